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
    T* row = reinterpret_cast<T*>(buffer + y * step);
    for (int x = 0; x < f.width; ++x) {
      row[4 * x] = 0;
      for (int c = 0; c < 3; ++c) row[4 * x + 1 + c] = static_cast<T>(f.at(x, y, c));
    }
  }
}

// A frame of width x height from packed pixels (4 x width samples a row).
template <class T>
RgbFrame fromArgb(const T* pixels, int width, int height, int depth) {
  RgbFrame f(width, height, depth);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      for (int c = 0; c < 3; ++c)
        f.at(x, y, c) = static_cast<std::uint16_t>(pixels[(std::size_t(y) * width + x) * 4 + 1 + c]);
  return f;
}

}  // namespace zvvideo
