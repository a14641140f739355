// How far a solved alpha lies from a true one: the mean absolute difference (0..255) over
// the pixels the trimap left open (neither 0 nor 255) inside a rectangle, the pixels a
// matting run computes.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace zvmatuk {

struct AlphaError {
  double mean = 0.0;
  std::int64_t pixels = 0;  // open pixels counted
};

// Planes of `width` bytes a row; the rectangle [x0, x1) x [y0, y1) lies inside them.
inline AlphaError alphaError(const std::vector<std::uint8_t>& alpha, const std::vector<std::uint8_t>& truth,
                             const std::vector<std::uint8_t>& trimap, int width, int x0, int y0, int x1, int y1) {
  AlphaError e;
  std::int64_t sum = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const std::size_t i = std::size_t(y) * std::size_t(width) + std::size_t(x);
      if (trimap[i] == 0 || trimap[i] == 255) continue;
      sum += std::abs(int(alpha[i]) - int(truth[i]));
      ++e.pixels;
    }
  if (e.pixels) e.mean = double(sum) / double(e.pixels);
  return e;
}

}  // namespace zvmatuk
