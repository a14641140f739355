// Test sequences of the video driver (see video_sequences.h).
#include "tools/video/video_sequences.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <stdexcept>

namespace zvvideo {

namespace {

int clampIndex(int v, int n) { return v < 0 ? 0 : (v >= n ? n - 1 : v); }

// The first crop's offset on one axis and a check that the last one stays inside.
int panStart(int photoLength, int cropLength, int step, int frames) {
  const long long travel = static_cast<long long>(std::abs(step)) * (frames - 1);
  if (travel > photoLength - cropLength) throw std::invalid_argument("the pan leaves the photograph");
  return step >= 0 ? 0 : photoLength - cropLength;
}

}  // namespace

std::vector<RgbFrame> panSequence(const zvhost::HostImage& photo, int frames, int dx, int dy, int depth) {
  if (frames < 1 || (depth != 8 && depth != 16) || photo.width < 4 || photo.height < 4)
    throw std::invalid_argument("bad pan arguments");
  zvhost::HostImage image = photo;
  zvhost::changeDepth(&image, 1);
  const int w = (3 * image.width / 4) & ~1;
  const int h = (3 * image.height / 4) & ~1;
  const int x0 = panStart(image.width, w, dx, frames);
  const int y0 = panStart(image.height, h, dy, frames);
  std::vector<RgbFrame> out;
  out.reserve(frames);
  for (int k = 0; k < frames; ++k) {
    RgbFrame f(w, h, depth);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        for (int c = 0; c < 3; ++c) {
          const unsigned v = image.sample(x0 + k * dx + x, y0 + k * dy + y, c);
          f.at(x, y, c) = static_cast<std::uint16_t>(depth == 8 ? v : (v * 32767 + 127) / 255);
        }
      }
    }
    out.push_back(std::move(f));
  }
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
            const int y = clampIndex(2 * i + a - 1, frame.height);
            const int x = clampIndex(2 * j + b - 1, frame.width);
            sum += kTaps[a] * kTaps[b] * frame.at(x, y, c);
          }
        }
        out.at(j, i, c) = static_cast<std::uint16_t>((sum + 8) / 16);
      }
    }
  }
  return out;
}

std::vector<RgbFrame> interlace(const std::vector<RgbFrame>& frames) {
  std::vector<RgbFrame> out;
  for (std::size_t k = 0; k + 1 < frames.size(); k += 2) {
    RgbFrame f = frames[k];
    const RgbFrame& bottom = frames[k + 1];
    for (int y = 1; y < f.height && y < bottom.height; y += 2) {
      std::copy_n(&bottom.samples[std::size_t(y) * bottom.width * 3], std::size_t(std::min(f.width, bottom.width)) * 3,
                  &f.samples[std::size_t(y) * f.width * 3]);
    }
    out.push_back(std::move(f));
  }
  return out;
}

void addGaussianNoise(RgbFrame& frame, double sigma, unsigned seed) {
  std::mt19937 rng(seed);
  std::normal_distribution<double> noise(0.0, sigma);
  const double top = frame.maxValue();
  for (std::uint16_t& s : frame.samples) s = static_cast<std::uint16_t>(std::clamp(std::round(s + noise(rng)), 0.0, top));
}

double lumaPsnr(const RgbFrame& a, const RgbFrame& b, int border) {
  if (a.width != b.width || a.height != b.height || a.depth != b.depth)
    throw std::invalid_argument("frames of different sizes or depths");
  if (border < 0 || a.width <= 2 * border || a.height <= 2 * border)
    throw std::invalid_argument("nothing inside the border");
  double sum = 0.0;
  for (int y = border; y < a.height - border; ++y) {
    for (int x = border; x < a.width - border; ++x) {
      const double la = 0.299 * a.at(x, y, 0) + 0.587 * a.at(x, y, 1) + 0.114 * a.at(x, y, 2);
      const double lb = 0.299 * b.at(x, y, 0) + 0.587 * b.at(x, y, 1) + 0.114 * b.at(x, y, 2);
      sum += (la - lb) * (la - lb);
    }
  }
  const double mse = sum / (double(a.width - 2 * border) * (a.height - 2 * border));
  if (mse == 0.0) return std::numeric_limits<double>::infinity();
  const double peak = a.maxValue();
  return 10.0 * std::log10(peak * peak / mse);
}

std::string psnrLine(double ours, const std::string& baselineName, double baseline) {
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
