// One picture of a video sequence as the video driver carries it: rows of width x 3
// samples R, G, B without padding, 8-bit (0..255) or 16-bit (0..32767, the frame
// engine's 16-bit colour), both held in 16-bit storage.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zvvideo {

struct RgbFrame {
  int width = 0;
  int height = 0;
  int depth = 8;  // 8 or 16
  std::vector<std::uint16_t> samples;

  RgbFrame() = default;
  RgbFrame(int w, int h, int d) : width(w), height(h), depth(d), samples(std::size_t(w) * h * 3, 0) {}
  int maxValue() const { return depth == 8 ? 255 : 32767; }
  std::uint16_t& at(int x, int y, int c) { return samples[(std::size_t(y) * width + x) * 3 + c]; }
  std::uint16_t at(int x, int y, int c) const { return samples[(std::size_t(y) * width + x) * 3 + c]; }
};

}  // namespace zvvideo
