// BayesShrink's threshold of one subband from its quietest windows.
#include "zvenhlib/dtcwt/subband_noise.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <boost/math/special_functions/gamma.hpp>

namespace dtcwt_detail {

namespace {

constexpr int kMinWindows = 16;
constexpr double kQuietShare = 0.1;
// The quietest windows checked against the noise the tenth quantile reads (the 2nd, 3rd,
// 5th, ... 65th lowest), and the confidence of each check.
constexpr std::size_t kQuietestChecked = 64;
constexpr double kCheckConfidence = 0.05;

// The p quantile of the mean of n unit exponentials (the energies |c|^2 of complex
// Gaussian noise over their mean): Gamma(n, 1 / n).
double erlangMeanQuantile(int n, double p) { return boost::math::gamma_p_inv(double(n), p) / double(n); }

// The noise energy per part that the tenth-lowest window reads (noise2), lowered where the
// quietest windows lie below what noise of that energy lets them: a subband whose signal
// leaves fewer than a tenth of its windows quiet (a textured tile, a small photograph)
// reads its signal as noise at the tenth quantile, while its quietest windows still show
// the noise. The (j + 1)-th lowest of N windows has, at the check's confidence, at least
// a share of (j + 1) * q(j + 1, 5 %) / N of noise-alone windows below it, so the noise
// cannot exceed its energy over that share's quantile of a window's mean energy.
// lowest[0 .. count) are the lowest windows' energies in ascending order.
double checkedByTheQuietest(double noise2, const float* lowest, std::size_t count, std::size_t windows,
                            int samples) {
  for (std::size_t j = 1; j < count && j <= kQuietestChecked; j *= 2) {
    const double share = double(j + 1) * erlangMeanQuantile(int(j + 1), kCheckConfidence) / double(windows);
    noise2 = std::min(noise2, double(lowest[j]) / (2.0 * erlangMeanQuantile(samples, share)));
  }
  return noise2;
}

}  // namespace

float subbandNoiseThreshold(const GIMG<float>& magnitude) {
  const int w = magnitude.width, h = magnitude.height;
  const int side = std::min(w, h) >= 32 ? 4 : 2;
  const int across = w / side, down = h / side;
  if (across * down < kMinWindows) return 0.0f;
  std::vector<float> energy(std::size_t(across) * down);
  double total = 0.0;
  for (int j = 0; j < down; ++j)
    for (int i = 0; i < across; ++i) {
      double e = 0.0;
      for (int y = j * side; y < (j + 1) * side; ++y) {
        const float* row = magnitude.row(y) + i * side;
        for (int x = 0; x < side; ++x) e += double(row[x]) * row[x];
      }
      total += e;
      energy[std::size_t(j) * across + i] = float(e / (side * side));
    }
  const std::size_t k = std::size_t(kQuietShare * double(energy.size()));
  std::nth_element(energy.begin(), energy.begin() + std::ptrdiff_t(k), energy.end());
  // In order only as far as the check reads them.
  const std::size_t ordered = std::min(k, kQuietestChecked + 1);
  std::partial_sort(energy.begin(), energy.begin() + std::ptrdiff_t(ordered), energy.begin() + std::ptrdiff_t(k));
  const double quantile = erlangMeanQuantile(side * side, kQuietShare);
  // Per part of a coefficient: |c|^2 = 2 sigma^2 for noise alone.
  const double noise2 =
      checkedByTheQuietest(double(energy[k]) / (2.0 * quantile), energy.data(), ordered, energy.size(), side * side);
  const double all2 = total / (2.0 * double(across) * down * side * side);
  const double signal2 = all2 - noise2;
  if (!(signal2 > 0.0)) return kNoNoiseCap;
  return float(noise2 / std::sqrt(signal2));
}

}  // namespace dtcwt_detail
