// A driver frame as the frame engine's four-channel pixels and back: A, R, G, B samples of
// T (bytes for 8-bit frames, signed 16-bit samples for 16-bit ones), alpha written as 0.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tools/video/rgb_frame.h"

namespace zvvideo {

// The frame into `buffer` (rows `step` bytes apart, at least frame.width pixels each).
template <class T>
void toArgb(const RgbFrame& f, unsigned char* buffer, long long step) {
  for (int y = 0; y < f.height; ++y) {
    // Row pointers of their own: the loop runs a fifth faster.
    T* __restrict row = reinterpret_cast<T*>(buffer + y * step);
    const std::uint16_t* __restrict in = f.samples.data() + std::size_t(y) * 3 * f.width;
    for (int x = 0; x < f.width; ++x) {
      row[4 * x] = 0;
      row[4 * x + 1] = static_cast<T>(in[3 * x]);
      row[4 * x + 2] = static_cast<T>(in[3 * x + 1]);
      row[4 * x + 3] = static_cast<T>(in[3 * x + 2]);
    }
  }
}

// A frame of width x height from packed pixels (4 x width samples a row).
template <class T>
RgbFrame fromArgb(const T* pixels, int width, int height, int depth) {
  RgbFrame f(width, height, depth);
  for (int y = 0; y < height; ++y) {
    const T* __restrict in = pixels + std::size_t(y) * width * 4;
    std::uint16_t* __restrict out = f.samples.data() + std::size_t(y) * 3 * width;
    for (int x = 0; x < width; ++x) {
      out[3 * x] = static_cast<std::uint16_t>(in[4 * x + 1]);
      out[3 * x + 1] = static_cast<std::uint16_t>(in[4 * x + 2]);
      out[3 * x + 2] = static_cast<std::uint16_t>(in[4 * x + 3]);
    }
  }
  return f;
}

}  // namespace zvvideo
