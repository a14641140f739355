// Noise estimate of a host image: crop, colour conversion to luma, histogram estimate.
#include "zvenhlib/hu3/noise_estimate.h"

#include <memory>

#include "zvenhlib/hu3/luma_noise_estimator.h"
#include "zvutils/host_formats.h"
#include "zvutils/img.h"

namespace {
// A long side is cropped to its middle, the crop is converted in place so that plane 0 becomes
// luma, and one sigma measured there yields both noise figures. The output is written only after
// the last refusal.
constexpr int kCropMax = 2048;
}

// Dividing by 4 before doubling keeps the start even: length 2054 gives start 2, length 4096 gives
// 1024. A short side of 1023 gives 1020, and one below 4 gives 0.
NoiseCropSide noiseCropSide(int length) {
  if (length >= kCropMax) return {(length - kCropMax) / 4 * 2, kCropMax};
  return {0, length / 4 * 4};
}

NoiseCrop noiseCrop(int width, int height) {
  const NoiseCropSide x = noiseCropSide(width);
  const NoiseCropSide y = noiseCropSide(height);
  return {x.start, y.start, x.length, y.length};
}

int estimateHu3Noise(const void* pixels, int type, int rowBytes, int width, int height, float* out) {
  if (!pixels || !out || width <= 0 || height <= 0) return kNoiseEstimateRefused;
  if (psChannels(type) != 3 || !psRowsUsable(type, pixels, rowBytes, width)) return kNoiseEstimateRefused;

  NoiseCrop crop = noiseCrop(width, height);
  // One short side drops the crop on both, so a 5000 x 6 image is measured at its full width.
  if (crop.width < LumaNoiseEstimator::kMinSide || crop.height < LumaNoiseEstimator::kMinSide)
    crop = {0, 0, width, height};  // too small to crop: measure what there is

  std::unique_ptr<GIMG<float>> planes[3];
  if (psRegionToPlanes(type, pixels, rowBytes, width, height, crop.x, crop.y, crop.width, crop.height, planes) != 3)
    return kNoiseEstimateRefused;
  GIMG<float>* const p3[3] = {planes[0].get(), planes[1].get(), planes[2].get()};
  p3RGBToYCC(p3, false);

  LumaNoiseEstimator estimator;
  const float s = estimator.estimate(*planes[0]);
  const float lumaNoise = 1.4f * s;
  out[0] = estimator.meanLevel;
  out[1] = lumaNoise;
  out[2] = 0.0f;
  out[3] = estimator.meanLevel;
  // This is 0.49 sigma: a sigma of 0.01 gives 0.014 for luma and 0.0049 here.
  out[4] = 0.35f * lumaNoise;
  out[5] = 0.0f;
  return 1;
}
