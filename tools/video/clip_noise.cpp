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

double filterSigmaFor(double noise) {
  // Measured on pans over a photograph with Gaussian noise of 0 to 20 levels, the estimate
  // reads 3.3 on the clean clip (its texture), 4.7 at noise 5, 7.4 at 10 and 13.1 at 20. A
  // sigma of the estimate itself gains 1-5 dB on the noisy input from noise 5 up in all
  // three filters; below, every sigma loses on some clip (the colour round trip alone costs
  // 0.6-0.9 dB at noise 2), and the frames are better left alone.
  constexpr double kLowest = 4.2;
  return noise < kLowest ? 0.0 : noise;
}

}  // namespace zvvideo
