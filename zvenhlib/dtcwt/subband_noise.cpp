// BayesShrink's threshold of one subband from its quietest windows.
#include "zvenhlib/dtcwt/subband_noise.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace dtcwt_detail {

namespace {

constexpr int kMinWindows = 16;
constexpr double kQuietShare = 0.1;
// The tenth quantile of the mean of n exponential energies (|c|^2 of complex Gaussian
// noise), over their mean: Gamma(n, 1 / n) at 0.1, for the windows of 16 and 4 samples.
constexpr double kQuantileOf16 = 0.6960;
constexpr double kQuantileOf4 = 0.4362;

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
  const double quantile = side == 4 ? kQuantileOf16 : kQuantileOf4;
  // Per part of a coefficient: |c|^2 = 2 sigma^2 for noise alone.
  const double noise2 = double(energy[k]) / (2.0 * quantile);
  const double all2 = total / (2.0 * double(across) * down * side * side);
  const double signal2 = all2 - noise2;
  if (!(signal2 > 0.0)) return kNoNoiseCap;
  return float(noise2 / std::sqrt(signal2));
}

}  // namespace dtcwt_detail
