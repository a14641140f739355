// The noise of a clip's first frames (see clip_noise.h).
#include "tools/video/clip_noise.h"

#include <algorithm>
#include <cstddef>

#include "zvenhlib/hu3/luma_noise_estimator.h"
#include "zvutils/img.h"

namespace zvvideo {

double measureClipNoise(const std::vector<const RgbFrame*>& frames) {
  std::vector<double> sigmas;
  LumaNoiseEstimator estimator;  // keeps its work planes from frame to frame
  for (const RgbFrame* f : frames) {
    if (f == nullptr || f->width < LumaNoiseEstimator::kMinSide || f->height < LumaNoiseEstimator::kMinSide) continue;
    GIMG<float> luma(f->width, f->height);
    const float scale = 1.0f / float(f->maxValue());
    for (int y = 0; y < f->height; ++y) {
      float* row = luma.row(y);
      const std::uint16_t* s = &f->samples[std::size_t(y) * 3 * f->width];
      for (int x = 0; x < f->width; ++x, s += 3) row[x] = (0.299f * s[0] + 0.587f * s[1] + 0.114f * s[2]) * scale;
    }
    sigmas.push_back(double(estimator.estimate(luma)) * f->maxValue());
  }
  if (sigmas.empty()) return 0.0;
  std::nth_element(sigmas.begin(), sigmas.begin() + std::ptrdiff_t(sigmas.size() / 2), sigmas.end());
  return sigmas[sigmas.size() / 2];
}

double filterSigmaFor(double noise, bool recursiveFilter) {
  // Measured on pans over a photograph with Gaussian noise of 0 to 20 levels, the estimate
  // reads 3.3 on the clean clip (its texture), 4.7 at noise 5, 7.4 at 10 and 13.1 at 20; on
  // a clip with moving leaves and a hand (tree.avi) 5.1 at noise 3, 5.9 at 5, 8.9 at 10 and
  // 14.4 at 20. Below 5.5 some clip loses at every sigma (the colour round trip alone costs
  // 0.6-0.9 dB at noise 2; the leaves at noise 3 lose 0.4-1.5 dB), and the frames are better
  // left alone. Above, the candidate filters gain most at about the estimate itself; the
  // recursive filter, whose sigma weighs each frame's difference, at 0.5-0.8 of it on the
  // moving clip (a full estimate smeared the leaves there: 38.3 dB against an input of
  // 39.1 at noise 5) and at the full estimate on the pans: 0.8 gains on both.
  constexpr double kLowest = 5.5;
  constexpr double kRecursiveScale = 0.8;
  if (noise < kLowest) return 0.0;
  return recursiveFilter ? kRecursiveScale * noise : noise;
}

}  // namespace zvvideo
