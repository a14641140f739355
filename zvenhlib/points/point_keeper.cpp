// Points that stand out of the input's noise and of a flat surround, found on the input's
// channel sum, and copied back over the denoised result where the denoiser changed them by
// more than it changes the noise at their level, with the halo round them; one-pixel points
// of a photograph, hot pixels, are left to the denoiser.
#include "zvenhlib/points/point_keeper.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include <boost/math/distributions/chi_squared.hpp>
#include <boost/math/distributions/normal.hpp>
#include <boost/math/distributions/students_t.hpp>

#include "zvutils/host_formats.h"

namespace zv::points {

namespace {

constexpr float kMadToSigma = 1.4826f;
constexpr float kSqrt3 = 1.7320508f;
constexpr float kSumRange = 3.0f * 255.0f;  // the channel sum's range on the 8-bit scale

// Sample c of pixel x in a row of 8- or 16-bit samples.
inline unsigned sampleOf(const unsigned char* row, bool sixteen, int x, int c) {
  if (!sixteen) return row[3 * x + c];
  unsigned short v;
  std::memcpy(&v, row + 2 * (3 * x + c), sizeof v);
  return v;
}

const unsigned char* rowOf(const PSImage& image, int y) {
  return static_cast<const unsigned char*>(image.data) + std::ptrdiff_t(y) * image.rowBytes;
}

// The channel sum of pixel x of a row on the 8-bit scale.
inline float pixelSum(const unsigned char* row, bool sixteen, int x) {
  const float scale = sixteen ? 255.0f / 32768.0f : 1.0f;
  return scale * float(sampleOf(row, sixteen, x, 0) + sampleOf(row, sixteen, x, 1) + sampleOf(row, sixteen, x, 2));
}

// The channel sum of every pixel on the 8-bit scale.
std::vector<float> channelSum(const PSImage& image) {
  const bool sixteen = image.type == PS_RGB16;
  std::vector<float> sum(std::size_t(image.width) * image.height);
#pragma omp parallel for schedule(static)
  for (int y = 0; y < image.height; ++y) {
    const unsigned char* row = rowOf(image, y);
    for (int x = 0; x < image.width; ++x) sum[std::size_t(y) * image.width + x] = pixelSum(row, sixteen, x);
  }
  return sum;
}

// Whether a channel of pixel x sits at either end of its range, where the noise is cut off.
bool clippedAt(const unsigned char* row, bool sixteen, int x) {
  const unsigned top = sixteen ? 32768u : 255u;
  for (int c = 0; c < 3; ++c) {
    const unsigned v = sampleOf(row, sixteen, x, c);
    if (v == 0 || v >= top) return true;
  }
  return false;
}

// The levels that Gaussian noise, Student's t of `dof` degrees of freedom (a deviation
// measured against a spread estimated from few samples) and a chi-square of `dof` degrees
// exceed with probability `alpha`.
double normalUpperQuantile(double alpha) {
  return boost::math::quantile(boost::math::complement(boost::math::normal_distribution<double>(), alpha));
}

double studentUpperQuantile(double dof, double alpha) {
  return boost::math::quantile(boost::math::complement(boost::math::students_t_distribution<double>(dof), alpha));
}

double chiSquareUpperQuantile(int dof, double alpha) {
  return boost::math::quantile(boost::math::complement(boost::math::chi_squared_distribution<double>(dof), alpha));
}

float medianInPlace(std::vector<float>& v) {
  const auto mid = v.begin() + std::ptrdiff_t(v.size() / 2);
  std::nth_element(v.begin(), mid, v.end());
  return *mid;
}

// The noise of the channel sum at each level of the input: per band of levels the median
// absolute diagonal detail (a - b - c + d) / 2 of its 2 x 2 cells, which carries the noise
// at full strength and no plane or ramp; cells with a clipped sample are left out, and on a
// large image every k-th cell is read (a median of a million cells is as good). Given the
// denoiser's result, the details are those of the input less the result: what the denoiser
// took at each level of the input. A band with too few cells, or where clipping left out
// more cells than it kept (those kept are then the ones whose noise stayed clear of the
// clip, and read it low), takes the nearest measured band's noise; with none measured the
// noise reads 0 and the surround's spread alone stands for it.
class LevelNoise {
public:
  static constexpr std::size_t kMaxCells = std::size_t(1) << 20;

  LevelNoise(const PSImage& image, const std::vector<float>& sum, const PSImage* result, int bands, int minCells)
      : sigma_(static_cast<std::size_t>(bands), 0.0f) {
    const int w = image.width, cellsX = image.width / 2, cellsY = image.height / 2;
    const bool sixteen = image.type == PS_RGB16;
    const std::size_t cells = std::size_t(cellsX) * cellsY, stride = std::max<std::size_t>(1, cells / kMaxCells);
    std::vector<std::vector<float>> perBand(static_cast<std::size_t>(bands));
    std::vector<std::size_t> leftOut(static_cast<std::size_t>(bands), 0);
    for (std::size_t k = 0; k < cells; k += stride) {
      const int i = int(k % std::size_t(cellsX)), j = int(k / std::size_t(cellsX));
      const unsigned char* upper = rowOf(image, 2 * j);
      const unsigned char* lower = rowOf(image, 2 * j + 1);
      const std::size_t p = std::size_t(2 * j) * w + 2 * i, q = p + std::size_t(w);
      const float a = sum[p], b = sum[p + 1], c = sum[q], d = sum[q + 1];
      const std::size_t band = std::size_t(bandOf(0.25f * (a + b + c + d)));
      if (clippedAt(upper, sixteen, 2 * i) || clippedAt(upper, sixteen, 2 * i + 1) ||
          clippedAt(lower, sixteen, 2 * i) || clippedAt(lower, sixteen, 2 * i + 1)) {
        ++leftOut[band];
        continue;
      }
      float detail = a - b - c + d;
      if (result) {
        const unsigned char* upperOut = rowOf(*result, 2 * j);
        const unsigned char* lowerOut = rowOf(*result, 2 * j + 1);
        detail -= pixelSum(upperOut, sixteen, 2 * i) - pixelSum(upperOut, sixteen, 2 * i + 1) -
                  pixelSum(lowerOut, sixteen, 2 * i) + pixelSum(lowerOut, sixteen, 2 * i + 1);
      }
      perBand[band].push_back(std::abs(detail) * 0.5f);
    }
    std::vector<bool> measured(static_cast<std::size_t>(bands), false);
    for (std::size_t b = 0; b < perBand.size(); ++b)
      if (perBand[b].size() >= std::size_t(minCells) && leftOut[b] <= perBand[b].size()) {
        sigma_[b] = kMadToSigma * medianInPlace(perBand[b]);
        measured[b] = true;
      }
    for (int b = 0; b < bands; ++b) {
      if (measured[std::size_t(b)]) continue;
      for (int d = 1; d < bands; ++d) {
        if (b + d < bands && measured[std::size_t(b + d)]) {
          sigma_[std::size_t(b)] = sigma_[std::size_t(b + d)];
          break;
        }
        if (b - d >= 0 && measured[std::size_t(b - d)]) {
          sigma_[std::size_t(b)] = sigma_[std::size_t(b - d)];
          break;
        }
      }
    }
  }

  float at(float level) const { return sigma_[std::size_t(bandOf(level))]; }
  float lowest() const { return *std::min_element(sigma_.begin(), sigma_.end()); }

private:
  int bandOf(float level) const {
    const int n = int(sigma_.size());
    return std::clamp(int(level * float(n) / kSumRange), 0, n - 1);
  }

  std::vector<float> sigma_;
};

// A point's peak and its surround: the surround's level, the noise that a point must stand
// out of there, the noise the denoiser took at that level (what it changes where it only
// takes noise away), and whether the point is a hot pixel (below).
struct Peak {
  int x, y;
  float level, noise, taken;
  bool hot;
};

// Whether the peak at (x, y) of the channel sum is one pixel wide: its four neighbours
// together hold under `share` of its excess over the surround's `level`.
bool oneWide(const std::vector<float>& sum, int w, int x, int y, float level, float share) {
  const std::size_t at = std::size_t(y) * w + x;
  const std::size_t row = std::size_t(w);
  const float neighbours = sum[at - 1] + sum[at + 1] + sum[at - row] + sum[at + row] - 4.0f * level;
  return neighbours < share * (sum[at] - level);
}

// The ring of one pixel round a point's members (pixels within `reach` of its peak that
// are no point's member and touch one of this point's): the mean of result - input over it
// per channel and its mean square per sample, in the samples' units.
struct HaloRing {
  std::vector<int> pixels;
  float meanShift[3] = {0.0f, 0.0f, 0.0f};
  double meanSquare = 0.0;
};

HaloRing haloRing(const PSImage& input, const PSImage& result, const std::vector<unsigned char>& keep,
                  const std::vector<int>& members, const Peak& p, int reach) {
  const int w = input.width, h = input.height;
  const bool sixteen = input.type == PS_RGB16;
  HaloRing ring;
  double sum[3] = {0.0, 0.0, 0.0};
  for (int y = std::max(0, p.y - reach); y <= std::min(h - 1, p.y + reach); ++y)
    for (int x = std::max(0, p.x - reach); x <= std::min(w - 1, p.x + reach); ++x) {
      if (keep[std::size_t(y) * w + x]) continue;
      const bool touches = std::any_of(members.begin(), members.end(), [&](int m) {
        return std::abs(m % w - x) <= 1 && std::abs(m / w - y) <= 1;
      });
      if (!touches) continue;
      ring.pixels.push_back(y * w + x);
      const unsigned char* in = rowOf(input, y);
      const unsigned char* out = rowOf(result, y);
      for (int c = 0; c < 3; ++c) {
        const double d = double(sampleOf(out, sixteen, x, c)) - double(sampleOf(in, sixteen, x, c));
        sum[c] += d;
        ring.meanSquare += d * d;
      }
    }
  if (ring.pixels.empty()) return ring;
  for (int c = 0; c < 3; ++c) ring.meanShift[c] = float(sum[c] / double(ring.pixels.size()));
  ring.meanSquare /= 3.0 * double(ring.pixels.size());
  return ring;
}

// What the denoiser did to a point's members, in units of the variance per sample of what
// it takes where it only takes noise away: the squared change of every sample (a
// chi-square of 3 m degrees of freedom there) and the squared mean change per channel (3
// degrees: a point dimmed or its colour moved as a whole).
struct MemberChange {
  double perSample = 0.0, whole = 0.0;
};

MemberChange memberChange(const PSImage& input, const PSImage& result, const std::vector<int>& members,
                          double channelNoise) {
  const int w = input.width;
  const bool sixteen = input.type == PS_RGB16;
  const double toLevels = sixteen ? 255.0 / 32768.0 : 1.0, variance = channelNoise * channelNoise;
  MemberChange out;
  double sum[3] = {0.0, 0.0, 0.0};
  for (int m : members) {
    const unsigned char* in = rowOf(input, m / w);
    const unsigned char* res = rowOf(result, m / w);
    for (int c = 0; c < 3; ++c) {
      const double d = (double(sampleOf(in, sixteen, m % w, c)) - double(sampleOf(res, sixteen, m % w, c))) * toLevels;
      out.perSample += d * d;
      sum[c] += d;
    }
  }
  for (double d : sum) out.whole += d * d;
  out.whole /= double(members.size()) * variance;
  out.perSample /= variance;
  return out;
}

// Pixel (x, y) of the result less a shift per channel, rounded and held to the range.
void shiftPixel(PSImage& result, int x, int y, const float shift[3], bool sixteen, float top) {
  unsigned char* row = static_cast<unsigned char*>(result.data) + std::ptrdiff_t(y) * result.rowBytes;
  for (int c = 0; c < 3; ++c) {
    const float v = std::clamp(std::round(float(sampleOf(row, sixteen, x, c)) - shift[c]), 0.0f, top);
    if (sixteen) {
      const unsigned short u = static_cast<unsigned short>(v);
      std::memcpy(row + 2 * (3 * x + c), &u, sizeof u);
    } else {
      row[3 * x + c] = static_cast<unsigned char>(v);
    }
  }
}

}  // namespace

int keepIsolatedPoints(const PSImage& input, PSImage& result, const PointKeeperSettings& s) {
  const int w = input.width, h = input.height, r = s.ringOuter;
  if ((input.type != PS_RGB8 && input.type != PS_RGB16) || w <= 2 * r || h <= 2 * r || result.width != w ||
      result.height != h || result.type != input.type)
    return 0;
  // Against the measured noise a peak stands out by the Gaussian deviation that noise
  // exceeds with the false-alarm rate; against the ring's spread alone, estimated from its
  // samples with a median absolute deviation's efficiency (0.37), by Student's t of as many
  // degrees of freedom (on black, where clipping leaves no cell to measure the noise on).
  const float detect = float(normalUpperQuantile(s.falseAlarm));
  const int ringSamples = (2 * r + 1) * (2 * r + 1) - (2 * s.ringInner - 1) * (2 * s.ringInner - 1);
  const float ringDetect = float(studentUpperQuantile(0.37 * ringSamples, s.falseAlarm));
  // The two tests of the denoiser's change share the rate of a point wrongly taken as changed.
  const double changeRate = 0.5 * s.keptAlike;
  const double wholeLimit = chiSquareUpperQuantile(3, changeRate);
  const std::vector<float> sum = channelSum(input);
  const LevelNoise levelNoise(input, sum, nullptr, s.noiseBands, s.noiseCells);
  const LevelNoise takenNoise(input, sum, &result, s.noiseBands, s.noiseCells);
  // No peak stands out of less than the lowest noise measured: most pixels are passed over
  // before their ring is sorted.
  const float quickFloor = detect * std::max(s.spreadFloor, levelNoise.lowest());
  auto at = [&](int x, int y) { return sum[std::size_t(y) * w + x]; };
  // Peaks of each row, gathered in row order.
  std::vector<std::vector<Peak>> rowPeaks(static_cast<std::size_t>(h));
#pragma omp parallel for schedule(dynamic, 16)
  for (int y = r; y < h - r; ++y) {
    std::vector<float> ring, deviation;
    for (int x = r; x < w - r; ++x) {
      const float centre = at(x, y);
      bool peak = true;
      for (int dy = -1; dy <= 1 && peak; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
          if (at(x + dx, y + dy) > centre) {
            peak = false;
            break;
          }
      if (!peak || centre - std::min({at(x - r, y), at(x + r, y), at(x, y - r), at(x, y + r)}) <= quickFloor)
        continue;
      ring.clear();
      for (int dy = -r; dy <= r; ++dy)
        for (int dx = -r; dx <= r; ++dx)
          if (std::max(std::abs(dx), std::abs(dy)) >= s.ringInner) ring.push_back(at(x + dx, y + dy));
      const float level = medianInPlace(ring);
      deviation.resize(ring.size());
      for (std::size_t i = 0; i < ring.size(); ++i) deviation[i] = std::abs(ring[i] - level);
      // The surround's own spread, or the noise measured at its level where that is more: a
      // surround that is flat by chance says nothing of the noise. What the surround holds
      // beyond the noise is texture, whose excursions are no Gaussian's: a peak stands out
      // of it by `surround` times as much besides, and of the surround's whole spread by at
      // most that many times.
      const float spread = std::max(s.spreadFloor, kMadToSigma * medianInPlace(deviation));
      const float measured = levelNoise.at(level);
      const float noise = std::max(spread, measured);
      const float texture = std::max(0.0f, spread - s.noiseSpread * measured);
      const float threshold = measured > 0.0f ? std::min(detect * noise + s.surround * texture, s.surround * noise)
                                              : ringDetect * noise;
      // A photograph comes through a lens, which spreads every point it draws over the
      // pixels next to it: a one-pixel point there is a hot pixel of the sensor. On a
      // surround whose noise clipping kept from being measured (black) the one-pixel points
      // are rather those of a drawn field, and the stage keeps them.
      if (centre - level > threshold)
        rowPeaks[std::size_t(y)].push_back({x, y, level, noise,
                                            measured > 0.0f ? std::max(s.spreadFloor, takenNoise.at(level)) : noise,
                                            measured > 0.0f && oneWide(sum, w, x, y, level, s.oneWide)});
    }
  }
  // The unit of the denoiser's change at a point is what it takes at the point's level
  // (where the input's noise could not be measured, the surround's spread): the input's
  // noise there also holds the photograph's own fine grain, which the denoiser keeps and
  // which on light noise is several times the noise. A point's pixels are taken back from
  // the input only where the denoiser changed them by more than taking the noise away
  // explains (beyond the chance keptAlike) and by over `pays` times what it takes per
  // sample, and a hot pixel never. The ring of one pixel round them is where the denoiser
  // spread the point's colour: round a point taken back, where its mean squared change per
  // sample is over `halo` times what the denoiser takes, the ring's input costs less than
  // the halo and is taken back; a fainter halo (under strong noise), or any round a point
  // left as the denoiser gave it, is taken out of the result by its mean shift, which
  // leaves the ring denoised.
  const bool sixteen = input.type == PS_RGB16;
  const float toLevels = sixteen ? 255.0f / 32768.0f : 1.0f;
  const float top = sixteen ? 32768.0f : 255.0f;
  std::vector<unsigned char> keep(std::size_t(w) * h, 0);
  std::vector<int> members;
  int found = 0;
  for (const std::vector<Peak>& peaks : rowPeaks)
    for (const Peak& p : peaks) {
      ++found;
      members.clear();
      for (int y = std::max(0, p.y - s.footprint); y <= std::min(h - 1, p.y + s.footprint); ++y)
        for (int x = std::max(0, p.x - s.footprint); x <= std::min(w - 1, p.x + s.footprint); ++x)
          if (at(x, y) - p.level > s.member * p.noise && !keep[std::size_t(y) * w + x]) members.push_back(y * w + x);
      if (members.empty()) continue;  // its pixels are another point's
      for (int m : members) keep[std::size_t(m)] = 1;
      const HaloRing ring = haloRing(input, result, keep, members, p, s.footprint + 1);
      const double taken = double(p.taken) / kSqrt3;
      const MemberChange change = memberChange(input, result, members, taken);
      const int samples = 3 * int(members.size());
      const bool changed = change.whole > wholeLimit || change.perSample > chiSquareUpperQuantile(samples, changeRate);
      const bool takeBack = changed && change.perSample > double(s.pays) * samples && !p.hot;
      if (!takeBack)
        for (int m : members) keep[std::size_t(m)] = 0;
      if (ring.pixels.empty()) continue;
      if (takeBack && ring.meanSquare * toLevels * toLevels > double(s.halo) * taken * taken) {
        for (int i : ring.pixels) keep[std::size_t(i)] = 1;
      } else {
        for (int i : ring.pixels) shiftPixel(result, i % w, i / w, ring.meanShift, sixteen, top);
      }
    }
  if (found == 0) return 0;
  const std::size_t pixelBytes = 3 * std::size_t(psBytesPerSample(input.type));
#pragma omp parallel for schedule(static)
  for (int y = 0; y < h; ++y) {
    const unsigned char* in = rowOf(input, y);
    unsigned char* out = static_cast<unsigned char*>(result.data) + std::ptrdiff_t(y) * result.rowBytes;
    for (int x = 0; x < w; ++x)
      if (keep[std::size_t(y) * w + x]) std::memcpy(out + x * pixelBytes, in + x * pixelBytes, pixelBytes);
  }
  return found;
}

}  // namespace zv::points
