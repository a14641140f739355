// A picture as the noise measures read it: rows of R, G, B samples in 16-bit storage, 8-bit
// (0..255) or 16-bit (0..32767) by their top value, each row `rowSamples` samples after the
// one before. The samples stay the caller's.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zv::noise {

struct RgbSamples {
  const std::uint16_t* samples = nullptr;
  int width = 0;
  int height = 0;
  std::ptrdiff_t rowSamples = 0;  // at least 3 * width
  int top = 255;                  // 255 or 32767

  const std::uint16_t* row(int y) const { return samples + std::ptrdiff_t(y) * rowSamples; }
};

// The same for samples written in place (a frame blended or noise added).
struct MutableRgbSamples {
  std::uint16_t* samples = nullptr;
  int width = 0;
  int height = 0;
  std::ptrdiff_t rowSamples = 0;
  int top = 255;

  std::uint16_t* row(int y) const { return samples + std::ptrdiff_t(y) * rowSamples; }
  RgbSamples view() const { return {samples, width, height, rowSamples, top}; }
};

}  // namespace zv::noise
