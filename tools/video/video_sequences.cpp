// Test sequences of the video driver (see video_sequences.h).
#include "tools/video/video_sequences.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <limits>
#include <numbers>
#include <random>
#include <stdexcept>

namespace zvvideo {

namespace {

// Makes test frames from a photograph, degrades them in known ways and scores a result against the
// truth. PanFrames cuts moving crops; coSitedHalf, gaussianBlur, interlaceFields and
// addGaussianNoise turn frames into inputs, while lanczos2x and lineAverage give the baselines.
// The blur and the doubling share filterAxis and stay in double through both passes, rounding once
// at the end. Neighbourhood filters go through clampIndex or an equivalent edge rule, so border
// samples are repeated and no read falls outside the frame.
int clampIndex(int v, int n) { return v < 0 ? 0 : (v >= n ? n - 1 : v); }

// The first crop's offset on one axis and a check that the last one stays inside.
int panStart(int photoLength, int cropLength, int step, int frames) {
  // The product is widened before multiplying so that a long pan cannot overflow int. With length
  // 400, crop 300 and step -10, 11 frames travel 100 and fit, starting at 100 and ending at 0; a
  // twelfth would travel 110 and throw.
  const long long travel = static_cast<long long>(std::abs(step)) * (frames - 1);
  if (travel > photoLength - cropLength) throw std::invalid_argument("the pan leaves the photograph");
  return step >= 0 ? 0 : photoLength - cropLength;
}

// One separable pass: out(i) = sum_k taps[k] in(i + k - origin), along x or y, edges
// replicated, kept in double.
std::vector<double> filterAxis(const std::vector<double>& in, int w, int h, bool alongX, const std::vector<double>& taps,
                               int origin) {
  std::vector<double> out(in.size());
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < 3; ++c) {
        double sum = 0.0;
        for (std::size_t k = 0; k < taps.size(); ++k) {
          const int d = int(k) - origin;
          const int xs = alongX ? clampIndex(x + d, w) : x, ys = alongX ? y : clampIndex(y + d, h);
          sum += taps[k] * in[(std::size_t(ys) * w + xs) * 3 + c];
        }
        out[(std::size_t(y) * w + x) * 3 + c] = sum;
      }
  return out;
}

RgbFrame rounded(const std::vector<double>& v, int w, int h, int depth) {
  RgbFrame out(w, h, depth);
  const double top = out.maxValue();
  // The clamp comes before the cast because converting an out-of-range double to an integer is
  // undefined, and Lanczos taps can overshoot at sharp edges.
  for (std::size_t i = 0; i < v.size(); ++i) out.samples[i] = static_cast<std::uint16_t>(std::clamp(std::round(v[i]), 0.0, top));
  return out;
}

double lanczos3(double x) {
  if (x == 0.0) return 1.0;
  if (std::fabs(x) >= 3.0) return 0.0;
  const double px = std::numbers::pi * x;
  return 3.0 * std::sin(px) * std::sin(px / 3.0) / (px * px);
}

// Doubles one axis: even outputs copy their input sample, odd ones interpolate halfway.
std::vector<double> doubleAxis(const std::vector<double>& in, int w, int h, bool alongX) {
  std::vector<double> half(6);
  double norm = 0.0;
  // The six taps sit at distances -2.5 to 2.5 from the point halfway between two samples. With
  // origin 2 they read inputs i - 2 to i + 3, so mid[i] lies between samples i and i + 1. Their
  // raw sum is not exactly 1, hence the division below, which keeps flat areas flat.
  for (int k = 0; k < 6; ++k) norm += half[k] = lanczos3(k - 2 - 0.5);
  for (double& t : half) t /= norm;
  const std::vector<double> mid = filterAxis(in, w, h, alongX, half, 2);
  const int ow = alongX ? 2 * w : w, oh = alongX ? h : 2 * h;
  std::vector<double> out(std::size_t(ow) * oh * 3);
  for (int y = 0; y < oh; ++y)
    for (int x = 0; x < ow; ++x) {
      const int i = alongX ? x : y;
      // Both sources use the same index: output 6 copies in[3], and output 7 takes mid[3], the
      // value between inputs 3 and 4.
      const std::size_t src = alongX ? (std::size_t(y) * w + x / 2) * 3 : (std::size_t(y / 2) * w + x) * 3;
      const std::vector<double>& from = (i % 2 == 0) ? in : mid;
      for (int c = 0; c < 3; ++c) out[(std::size_t(y) * ow + x) * 3 + c] = from[src + c];
    }
  return out;
}

std::vector<double> samplesOf(const RgbFrame& f) { return std::vector<double>(f.samples.begin(), f.samples.end()); }

}  // namespace

RgbFrame gaussianBlur(const RgbFrame& frame, double sigma) {
  // Written as a negated comparison so that NaN is refused too.
  if (!(sigma > 0.0) || sigma > 50.0) throw std::invalid_argument("a blur sigma lies in (0, 50]");
  // Sigma 1 gives radius 3 and 7 taps; the upper limit of 50 gives radius 150 and 301 taps, which
  // bounds the work for each sample.
  const int r = int(std::ceil(3.0 * sigma));
  std::vector<double> taps(std::size_t(2 * r + 1));
  double norm = 0.0;
  for (int k = -r; k <= r; ++k) norm += taps[std::size_t(k + r)] = std::exp(-0.5 * k * k / (sigma * sigma));
  for (double& t : taps) t /= norm;
  const std::vector<double> across = filterAxis(samplesOf(frame), frame.width, frame.height, true, taps, r);
  return rounded(filterAxis(across, frame.width, frame.height, false, taps, r), frame.width, frame.height, frame.depth);
}

RgbFrame lanczos2x(const RgbFrame& frame) {
  // The second pass must be told the doubled width, since its input rows are already twice as
  // long.
  const std::vector<double> wide = doubleAxis(samplesOf(frame), frame.width, frame.height, true);
  return rounded(doubleAxis(wide, 2 * frame.width, frame.height, false), 2 * frame.width, 2 * frame.height,
                 frame.depth);
}

PanFrames::PanFrames(const zvhost::HostImage& photo, int frames, int dx, int dy, int depth)
    : frames_(frames), dx_(dx), dy_(dy), depth_(depth) {
  if (frames < 1 || (depth != 8 && depth != 16) || photo.width < 4 || photo.height < 4)
    throw std::invalid_argument("bad pan arguments");
  image_ = photo;
  // frame() scales from 0..255, so the kept copy is brought to that form before any crop is read.
  zvhost::changeDepth(&image_, 1);
  // Rounded down to even: a width of 402 gives 1206 / 4 = 301, then 300. The minimum side of 4
  // keeps the crop at 2 or more.
  width_ = (3 * image_.width / 4) & ~1;
  height_ = (3 * image_.height / 4) & ~1;
  x0_ = panStart(image_.width, width_, dx, frames);
  y0_ = panStart(image_.height, height_, dy, frames);
}

RgbFrame PanFrames::frame(int k) const {
  if (k < 0 || k >= frames_) throw std::invalid_argument("no such pan frame");
  RgbFrame f(width_, height_, depth_);
  for (int y = 0; y < height_; ++y) {
    for (int x = 0; x < width_; ++x) {
      for (int c = 0; c < 3; ++c) {
        // k dx never passes the margin panStart checked, and for a negative step x0_ starts at the
        // far side, so the coordinates stay inside the photograph.
        const unsigned v = image_.sample(x0_ + k * dx_ + x, y0_ + k * dy_ + y, c);
        // Adding 127 rounds to nearest before the integer division: 255 becomes 32767 and 128
        // becomes 16448.
        f.at(x, y, c) = static_cast<std::uint16_t>(depth_ == 8 ? v : (v * 32767 + 127) / 255);
      }
    }
  }
  return f;
}

std::vector<RgbFrame> panSequence(const zvhost::HostImage& photo, int frames, int dx, int dy, int depth) {
  const PanFrames pan(photo, frames, dx, dy, depth);
  std::vector<RgbFrame> out;
  out.reserve(frames);
  for (int k = 0; k < frames; ++k) out.push_back(pan.frame(k));
  return out;
}

RgbFrame coSitedHalf(const RgbFrame& frame) {
  RgbFrame out(frame.width / 2, frame.height / 2, frame.depth);
  static const int kTaps[3] = {1, 2, 1};
  for (int i = 0; i < out.height; ++i) {
    for (int j = 0; j < out.width; ++j) {
      for (int c = 0; c < 3; ++c) {
        int sum = 0;
        for (int a = 0; a < 3; ++a) {
          for (int b = 0; b < 3; ++b) {
            // For i = 0 the rows are -1, 0 and 1, and the first is clamped to 0, so row 0 counts
            // three parts to one of row 1.
            const int y = clampIndex(2 * i + a - 1, frame.height);
            const int x = clampIndex(2 * j + b - 1, frame.width);
            sum += kTaps[a] * kTaps[b] * frame.at(x, y, c);
          }
        }
        // The nine weights add up to 16, so adding 8 rounds halves up.
        out.at(j, i, c) = static_cast<std::uint16_t>((sum + 8) / 16);
      }
    }
  }
  return out;
}

RgbFrame interlaceFields(const RgbFrame& earlier, const RgbFrame& later, bool topFieldFirst) {
  // Starts as a copy of the frame that supplies the even rows; only the odd rows are then
  // overwritten. The bounds take the smaller of both sizes, so extra rows or columns keep the
  // copy's samples.
  RgbFrame f = topFieldFirst ? earlier : later;
  const RgbFrame& odd = topFieldFirst ? later : earlier;
  for (int y = 1; y < f.height && y < odd.height; y += 2) {
    std::copy_n(&odd.samples[std::size_t(y) * odd.width * 3], std::size_t(std::min(f.width, odd.width)) * 3,
                &f.samples[std::size_t(y) * f.width * 3]);
  }
  return f;
}

std::vector<RgbFrame> interlace(const std::vector<RgbFrame>& frames) {
  std::vector<RgbFrame> out;
  // Comparing k + 1 with the size also covers an empty list, where size() - 1 would wrap around.
  for (std::size_t k = 0; k + 1 < frames.size(); k += 2) out.push_back(interlaceFields(frames[k], frames[k + 1], true));
  return out;
}

RgbFrame lineAverage(const RgbFrame& frame, int parity) {
  RgbFrame out = frame;
  const int kept = parity & 1;
  // A single row with parity 1 has no kept row to average from, so it is returned unchanged.
  if (frame.height <= kept) return out;
  for (int y = 1 - kept; y < frame.height; y += 2) {
    // Row 0 has nothing above and uses row 1 twice; a last row that is not kept uses the row above
    // twice.
    const int above = y - 1 >= 0 ? y - 1 : y + 1;
    const int below = y + 1 < frame.height ? y + 1 : above;
    for (int x = 0; x < frame.width; ++x)
      for (int c = 0; c < 3; ++c) {
        const int sum = frame.at(x, above, c) + frame.at(x, below, c);
        // Rounds halves to the even value, so repeated averaging has no upward drift: a sum of 5
        // gives 2, a sum of 7 gives 4, and an even sum of 6 gives exactly 3.
        out.at(x, y, c) = static_cast<std::uint16_t>((sum + ((sum >> 1) & 1)) >> 1);
      }
  }
  return out;
}

void addGaussianNoise(RgbFrame& frame, double sigma, unsigned seed) {
  std::mt19937 rng(seed);
  std::normal_distribution<double> noise(0.0, sigma);
  const double top = frame.maxValue();
  // One draw is taken for each sample in storage order, so the same seed repeats the noise only
  // for frames of the same layout. The distribution's algorithm belongs to the standard library,
  // and another library may give other values.
  for (std::uint16_t& s : frame.samples) s = static_cast<std::uint16_t>(std::clamp(std::round(s + noise(rng)), 0.0, top));
}

namespace {

// Mean of squared differences of `values` (one or three a pixel) inside the border, as PSNR
// with the frames' peak.
template <class Values>
double psnrInside(const RgbFrame& a, const RgbFrame& b, int border, int perPixel, Values values) {
  if (a.width != b.width || a.height != b.height || a.depth != b.depth)
    throw std::invalid_argument("frames of different sizes or depths");
  if (border < 0 || a.width <= 2 * border || a.height <= 2 * border)
    throw std::invalid_argument("nothing inside the border");
  double sum = 0.0;
  for (int y = border; y < a.height - border; ++y) {
    for (int x = border; x < a.width - border; ++x) {
      for (int k = 0; k < perPixel; ++k) {
        const double d = values(a, x, y, k) - values(b, x, y, k);
        sum += d * d;
      }
    }
  }
  const double mse = sum / (double(perPixel) * double(a.width - 2 * border) * (a.height - 2 * border));
  // Equal frames would divide by zero in the logarithm's argument, so they are answered here.
  if (mse == 0.0) return std::numeric_limits<double>::infinity();
  const double peak = a.maxValue();
  return 10.0 * std::log10(peak * peak / mse);
}

}  // namespace

double lumaPsnr(const RgbFrame& a, const RgbFrame& b, int border) {
  return psnrInside(a, b, border, 1, [](const RgbFrame& f, int x, int y, int) {
    return 0.299 * f.at(x, y, 0) + 0.587 * f.at(x, y, 1) + 0.114 * f.at(x, y, 2);
  });
}

double rgbPsnr(const RgbFrame& a, const RgbFrame& b, int border) {
  return psnrInside(a, b, border, 3, [](const RgbFrame& f, int x, int y, int c) { return double(f.at(x, y, c)); });
}

std::string psnrLine(double ours, const std::string& baselineName, double baseline) {
  // The line is split on blanks by whoever reads it as tokens, so a blank inside the name would
  // shift the fields after it. The unsigned char parameter matters because isspace and isprint are
  // undefined for negative values.
  if (baselineName.empty() ||
      std::any_of(baselineName.begin(), baselineName.end(), [](unsigned char c) { return std::isspace(c) || !std::isprint(c); }))
    throw std::invalid_argument("a baseline name is one token without blanks");
  const auto number = [](double v) {
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", v);
    return std::string(text);
  };
  return "PSNR " + number(ours) + " dB baseline " + baselineName + " " + number(baseline) + " dB";
}

}  // namespace zvvideo
