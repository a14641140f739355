// Noise model of a plane: the mid band's level, extrapolated linearly in sqrt(value)
// through the dark band's level to black and through the bright band's level to white,
// each clamped to 0.1..8 times the mid level. Single precision throughout.
#include "zvenhlib/hu4/noise_levels.h"

#include <algorithm>
#include <cmath>

#include "zvenhlib/hu4/noise_band_estimator.h"

namespace {

struct BandLevel {
  float level, meanLevel;
  int count;
};

BandLevel measureBand(const GIMG<float>& plane, float low, float high) {
  NoiseBandEstimator e(0.15f, low, high);
  const float level = e.estimate(plane);
  return {level, e.meanLevel, static_cast<int>(e.sampleCount)};
}

float clampToMid(float v, float mid) { return std::clamp(v, 0.1f * mid, 8.0f * mid); }

}  // namespace

int estimateNoiseLevels(const GIMG<float>& plane, float* black, float* mid, float* white) {
  const BandLevel wide = measureBand(plane, 0.1f, 0.9f);
  const float fallback = wide.count < 30 ? 0.005f : wide.level;

  const BandLevel m = measureBand(plane, 0.3f, 0.7f);
  if (m.count < 100) {
    *black = *mid = *white = fallback;
    return 1;
  }
  *mid = m.level;

  const BandLevel d = measureBand(plane, 0.1f, 0.4f);
  if (d.count > 50 && m.count < 3 * d.count)
    *black = clampToMid((d.level * m.meanLevel - m.level * d.meanLevel) / (std::fabs(m.meanLevel - d.meanLevel) + 1e-6f),
                        m.level);
  else
    *black = m.level;

  const BandLevel z = measureBand(plane, 0.6f, 0.9f);
  if (z.count > 50 && m.count < 3 * z.count) {
    const float a = std::fabs(z.meanLevel - m.meanLevel) + 1e-6f;
    *white = clampToMid((z.level - m.level) / a + (m.level * z.meanLevel - z.level * m.meanLevel) / a, m.level);
  } else {
    *white = m.level;
  }
  return 1;
}
