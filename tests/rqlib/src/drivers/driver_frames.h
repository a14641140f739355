// Photographs as caller frames of the 2x drivers (8-bit, or 16-bit of 0..32767), frames
// whose top-left quarter holds a picture, and the driver of a frame's depth run in place.
#pragma once

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "drivers/upscale_2x_drivers.h"
#include "testkit/png_rgb.h"
#include "tools/video/rgb_frame.h"

namespace drivers_test {

using drivers::Upscale2xSettings;
using zvvideo::RgbFrame;

// Phase (0, 0) kept, the others refined; the 16-bit strengths are in its sample units.
inline const float kSigmas[4] = {0.0f, 6.0f, 6.0f, 6.0f};
inline const float kSigmas16[4] = {0.0f, 768.0f, 768.0f, 768.0f};
inline const float kOwnWeights[4] = {0.2f, 0.2f, 0.2f, 0.2f};

inline Upscale2xSettings settings(float amount, int depth, int showWeights = 0) {
  return Upscale2xSettings{depth == 8 ? kSigmas : kSigmas16, kOwnWeights, amount, 1.0f, 2.0f, 1, showWeights};
}

// A photograph as a frame of the given depth (16-bit: 0..32767).
inline RgbFrame photo(const std::string& name, int depth) {
  const RgbImage img = loadPngRgb(std::string(ZV_TEST_DATA_DIR) + "/" + name);
  RgbFrame f(img.width & ~1, img.height & ~1, depth);
  for (int y = 0; y < f.height; ++y)
    for (int x = 0; x < f.width; ++x)
      for (int c = 0; c < 3; ++c) {
        const int v = img.row(y)[3 * x + c];
        f.at(x, y, c) = std::uint16_t(depth == 8 ? v : (v * 32767 + 127) / 255);
      }
  return f;
}

// A caller frame of width x height: the w/2 x h/2 crop of `picture` at its top-left, random
// samples elsewhere (seeded).
inline RgbFrame callerFrame(const RgbFrame& picture, int width, int height, unsigned seed) {
  RgbFrame f(width, height, picture.depth);
  std::mt19937 rng(seed);
  for (auto& s : f.samples) s = std::uint16_t(rng() % (f.maxValue() + 1));
  for (int y = 0; y < height / 2; ++y)
    for (int x = 0; x < width / 2; ++x)
      for (int c = 0; c < 3; ++c) f.at(x, y, c) = picture.at(x, y, c);
  return f;
}

// Runs the driver of the frame's depth in place.
inline int enlarge(RgbFrame& f, const Upscale2xSettings& s) {
  if (f.depth == 8) {
    std::vector<unsigned char> bytes(f.samples.begin(), f.samples.end());
    const int r = drivers::upscale2xInPlaceRGB(bytes.data(), f.width, f.height, s);
    std::copy(bytes.begin(), bytes.end(), f.samples.begin());
    return r;
  }
  std::vector<short> samples(f.samples.begin(), f.samples.end());
  const int r = drivers::upscale2xInPlaceRGB16(samples.data(), f.width, f.height, s);
  std::transform(samples.begin(), samples.end(), f.samples.begin(), [](short v) { return std::uint16_t(v); });
  return r;
}

}  // namespace drivers_test
