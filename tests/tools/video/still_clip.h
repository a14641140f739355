// Test support for the temporal filters' trial: the fur crop of a test photograph as a still
// clip with Gaussian noise of its own in every frame, the clip's measured noise, and the mean
// of the frames, which stands in for a filter that removes the noise.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/tools/video/pan_crops.h"
#include "tools/video/frame_samples.h"
#include "tools/video/video_sequences.h"
#include "zvenhlib/noise_measure/clip_noise.h"

namespace zvvideo_test {

constexpr int kStillFrames = 5;

struct StillClip {
  zvvideo::RgbFrame clean;
  std::vector<zvvideo::RgbFrame> noisy;
  zv::noise::ClipNoise noise;  // measured on the first three frames
};

// The fur crop kStillFrames times with Gaussian noise of `sigma`, a seed a frame.
inline StillClip stillClip(double sigma) {
  StillClip c;
  c.clean = panCrops(std::string(ZV_TEST_DATA_DIR) + "/chelsea.png", 1, 0, 0, 40, 60, 160, 120).at(0);
  for (int k = 0; k < kStillFrames; ++k) {
    c.noisy.push_back(c.clean);
    zvvideo::addGaussianNoise(c.noisy.back(), sigma, unsigned(20 + k));
  }
  c.noise = zv::noise::measureClipNoise(
      {zvvideo::samplesOf(c.noisy[0]), zvvideo::samplesOf(c.noisy[1]), zvvideo::samplesOf(c.noisy[2])});
  return c;
}

// Frame k as the mean of the kStillFrames frames `frames(j)` gives (j from 0).
template <class FramesAt>
zvvideo::RgbFrame meanOfStillFrames(const FramesAt& frames, int k) {
  zvvideo::RgbFrame out = frames(k);
  for (std::size_t i = 0; i < out.samples.size(); ++i) {
    double sum = 0.0;
    for (int j = 0; j < kStillFrames; ++j) sum += frames(j).samples[i];
    out.samples[i] = std::uint16_t(std::lround(sum / kStillFrames));
  }
  return out;
}

}  // namespace zvvideo_test
