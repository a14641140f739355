// The video driver's frames as the noise measures of the engine layer read and write them
// (zvenhlib/noise_measure/rgb_samples.h): the frame's rows, unpadded, and its top value.
#pragma once

#include "tools/video/rgb_frame.h"
#include "zvenhlib/noise_measure/rgb_samples.h"

namespace zvvideo {

inline zv::noise::RgbSamples samplesOf(const RgbFrame& f) {
  return {f.samples.data(), f.width, f.height, std::ptrdiff_t(f.width) * 3, f.maxValue()};
}

inline zv::noise::MutableRgbSamples writableSamplesOf(RgbFrame& f) {
  return {f.samples.data(), f.width, f.height, std::ptrdiff_t(f.width) * 3, f.maxValue()};
}

}  // namespace zvvideo
