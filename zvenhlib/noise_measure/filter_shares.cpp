// The arithmetic of the temporal filters' trial of one frame (see filter_shares.h).
#include "zvenhlib/noise_measure/filter_shares.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "zvutils/threading/parallel.h"

namespace zv::noise {
namespace {

using Planes = std::array<float, 3>;

// Full-range BT.601, as the noise is measured.
inline Planes planesOf(float r, float g, float b) {
  const float y = 0.299f * r + 0.587f * g + 0.114f * b;
  return {y, (b - y) / 1.772f, (r - y) / 1.402f};
}
inline std::array<float, 3> rgbOf(const Planes& p) {
  return {p[0] + 1.402f * p[2], p[0] - 0.344136f * p[1] - 0.714136f * p[2], p[0] + 1.772f * p[1]};
}
// What an error of 1 in each plane adds to the squared error of the three RGB samples.
constexpr double kRgbPower[3] = {3.0, 0.344136 * 0.344136 + 1.772 * 1.772, 1.402 * 1.402 + 0.714136 * 0.714136};

// The noise added for the second run, as a share of the measured noise: small enough that the
// filter answers it as it answers a little more of the same noise, at least one level so that
// it outlives the rounding to samples.
constexpr double kProbeShare = 0.4;
constexpr double kLeastProbe = 1.0;
// A plan keeps a sigma whose blend gains at least this much on the trial frame.
constexpr double kLeastGain = 0.1;
// A band's share is set from at least this many pixels of the trial frame, else the input
// is kept there.
constexpr double kFewestPixels = 256.0;
// SplitMix64: a seeded sequence that is the same on every platform.
struct Sequence {
  std::uint64_t state;
  std::uint64_t next() {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  double uniform() { return (double(next() >> 11) + 0.5) * (1.0 / 9007199254740992.0); }
  // A pair of standard normal values (Box-Muller).
  std::array<double, 2> normals() {
    const double r = std::sqrt(-2.0 * std::log(uniform())), a = 6.283185307179586 * uniform();
    return {r * std::cos(a), r * std::sin(a)};
  }
};

}  // namespace

void addProbeNoise(const ClipNoise& noise, const MutableRgbSamples& f) {
  const double top = f.top, unit = top / 255.0;
  const int across = (f.width + 15) / 16, down = (f.height + 15) / 16;
  std::vector<int> band(std::size_t(across) * std::size_t(down));
  zv::parallelFor(0, down, [&](int j) {
    for (int i = 0; i < across; ++i) {
      double sum = 0.0;
      int count = 0;
      for (int y = 16 * j; y < std::min(f.height, 16 * j + 16); ++y)
        for (int x = 16 * i; x < std::min(f.width, 16 * i + 16); ++x, ++count) {
          const std::uint16_t* p = f.row(y) + std::size_t(x) * 3;
          sum += 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2];
        }
      band[std::size_t(j) * std::size_t(across) + std::size_t(i)] = noiseBandOf(sum / count / unit);
    }
  });
  // The bands are all read before the first sample changes.
  zv::parallelFor(0, f.height, [&](int y) {
    Sequence s{0x5EED0000ull + std::uint64_t(y)};
    for (int x = 0; x < f.width; ++x) {
      const int b = band[std::size_t(y / 16) * std::size_t(across) + std::size_t(x / 16)];
      const std::array<double, 2> n01 = s.normals(), n2 = s.normals();
      const double n[3] = {n01[0], n01[1], n2[0]};
      Planes d{};
      for (int p = 0; p < 3; ++p)
        d[std::size_t(p)] = float(n[p] * std::max(kProbeShare * noise.sigma[std::size_t(p)][std::size_t(b)], kLeastProbe) * unit);
      const std::array<float, 3> rgb = rgbOf(d);
      std::uint16_t* q = f.row(y) + std::size_t(x) * 3;
      for (int c = 0; c < 3; ++c) q[c] = std::uint16_t(std::clamp(std::lround(q[c] + rgb[std::size_t(c)]), 0L, long(top)));
    }
  });
}

TrialSums trialSums(const RgbSamples& input, const RgbSamples& probed, const RgbSamples& filtered,
                    const RgbSamples& answered) {
  const float toLevels = float(255.0 / input.top);
  std::vector<TrialSums> rows(std::size_t(input.height));
  zv::parallelFor(0, input.height, [&](int y) {
    TrialSums& r = rows[std::size_t(y)];
    for (int x = 0; x < input.width; ++x) {
      const std::size_t i = std::size_t(x) * 3;
      const auto planes = [&](const RgbSamples& f) {
        const std::uint16_t* s = f.row(y) + i;
        return planesOf(s[0] * toLevels, s[1] * toLevels, s[2] * toLevels);
      };
      const Planes in = planes(input), pr = planes(probed), fi = planes(filtered), an = planes(answered);
      const int b = noiseBandOf(fi[0]);
      r.pixels[std::size_t(b)] += 1.0;
      for (std::size_t p = 0; p < 3; ++p) {
        const double change = in[p] - fi[p], probe = pr[p] - in[p];
        r.change[p][std::size_t(b)] += change * change;
        r.answer[p][std::size_t(b)] += probe * (an[p] - fi[p]);
        r.probe[p][std::size_t(b)] += probe * probe;
      }
    }
  });
  TrialSums all;  // in row order: the same sums whatever the threads
  for (const TrialSums& r : rows) {
    for (std::size_t j = 0; j < std::size_t(kNoiseBands); ++j) {
      all.pixels[j] += r.pixels[j];
      for (std::size_t p = 0; p < 3; ++p) {
        all.change[p][j] += r.change[p][j];
        all.answer[p][j] += r.answer[p][j];
        all.probe[p][j] += r.probe[p][j];
      }
    }
  }
  return all;
}

namespace {

// The shares for one sigma and their estimated gain, and that gain as a share of the noise
// removed. With noise power S in a band, the filter's change A and its answer (divergence)
// v, blending a share w of it estimates the error as w^2 A + S - 2 S w (1 - v), least at
// w = S (1 - v) / A, where it gains S^2 (1 - v)^2 / A.
struct Shares {
  FilterPlan plan;
  double removed = 0.0;
};

Shares sharesOf(const ClipNoise& noise, const TrialSums& s, double sigma) {
  FilterPlan plan;
  plan.sigma = sigma;
  double noisePower = 0.0, gained = 0.0;
  for (std::size_t p = 0; p < 3; ++p)
    for (std::size_t j = 0; j < std::size_t(kNoiseBands); ++j) {
      const double power = s.pixels[j] * noise.sigma[p][j] * noise.sigma[p][j];
      noisePower += kRgbPower[p] * power;
      if (s.pixels[j] < kFewestPixels || s.probe[p][j] <= 0.0 || s.change[p][j] <= 0.0 || power <= 0.0) continue;
      const double answer = s.answer[p][j] / s.probe[p][j];
      const double w = std::clamp(power * (1.0 - answer) / s.change[p][j], 0.0, 1.0);
      plan.share[p][j] = float(w);
      gained += kRgbPower[p] * (2.0 * power * w * (1.0 - answer) - w * w * s.change[p][j]);
    }
  // Chroma far quieter than the luma at the level of pixels has lost its detail to the coding
  // (4:2:0 keeps a quarter of it), and what noise the coding left in it is too coarse for the
  // cells to read: it follows the luma, smoothed where the luma is.
  for (std::size_t p = 1; p < 3; ++p)
    for (std::size_t j = 0; j < std::size_t(kNoiseBands); ++j)
      if (noise.sigma[p][j] < kCodedChromaShare * noise.sigma[0][j]) plan.share[p][j] = plan.share[0][j];
  // Where noise cut off at black or white reads as more than the frame holds, the estimate can
  // see next to no error left: 20 dB at most.
  if (noisePower <= 0.0) return {plan, 0.0};
  plan.gain = 10.0 * std::log10(noisePower / std::max(noisePower - gained, 0.01 * noisePower));
  return {plan, gained / noisePower};
}

}  // namespace

std::vector<double> trialSigmas(const ClipNoise& noise) {
  const double most = noise.largest();
  if (most < kLeastTrialNoise) return {};
  // Each filter does best at about 0.9 of the luma noise on Gaussian noise; blended by band
  // and plane, more often at twice that, and colour noise under a clean luma at four times.
  std::vector<double> sigmas;
  for (const double times : {1.0, 2.0, 4.0}) sigmas.push_back(std::min(255.0, std::round(9.0 * most * times) / 10.0));
  return sigmas;
}

FilterPlan bestPlan(const ClipNoise& noise, const std::vector<double>& sigmas, const std::vector<TrialSums>& sums) {
  Shares best;
  for (std::size_t c = 0; c < sigmas.size() && c < sums.size(); ++c) {
    const Shares tried = sharesOf(noise, sums[c], sigmas[c]);
    if (tried.removed > best.removed) best = tried;
  }
  if (best.plan.gain < kLeastGain) return {};
  return best.plan;
}

void applyPlan(const FilterPlan& plan, const RgbSamples& input, const MutableRgbSamples& filtered) {
  const float top = float(input.top), toLevels = 255.0f / top;
  zv::parallelFor(0, input.height, [&](int y) {
    const std::uint16_t* const inRow = input.row(y);
    std::uint16_t* const filteredRow = filtered.row(y);
    for (int x = 0; x < input.width; ++x) {
      const std::size_t i = std::size_t(x) * 3;
      const std::uint16_t* in = inRow + i;
      std::uint16_t* f = filteredRow + i;
      const float luma = (0.299f * f[0] + 0.587f * f[1] + 0.114f * f[2]) * toLevels;
      const float at = std::clamp(float(noiseBandPosition(luma)) - 0.5f, 0.0f, float(kNoiseBands - 1));
      const int lo = std::min(int(at), kNoiseBands - 2);
      const float t = at - float(lo);
      Planes d = planesOf(float(f[0]) - in[0], float(f[1]) - in[1], float(f[2]) - in[2]);
      for (std::size_t p = 0; p < 3; ++p)
        d[p] *= plan.share[p][std::size_t(lo)] * (1.0f - t) + plan.share[p][std::size_t(lo) + 1] * t;
      const std::array<float, 3> rgb = rgbOf(d);
      // Rounded as lround rounds within 0..top, without its call per sample (max after min:
      // a value that is not a number goes to 0, as it went through lround).
      for (int c = 0; c < 3; ++c)
        f[c] = std::uint16_t(std::max(0.0, std::min(double(in[c] + rgb[std::size_t(c)]) + 0.5, double(top))));
    }
  });
}

}  // namespace zv::noise
