// The point-sampled copy of a host image that the noise estimate measures: every
// factor-th pixel from (16, 16) on, as interleaved signed 16-bit R, G, B on the engine's
// 15-bit scale (8-bit samples x 128, 16-bit samples capped at 32767).
#pragma once

#include <cstddef>
#include <vector>

#include "zvutils/host_formats.h"

struct DecimatedImage {
  std::vector<short> pixels;
  int rowBytes = 0;
  int width = 0, height = 0;
  short* row(int y) { return pixels.data() + std::size_t(y) * (rowBytes / 2); }
  const short* row(int y) const { return pixels.data() + std::size_t(y) * (rowBytes / 2); }
};

// Fills out and returns 1, or returns 0 when the copy would be smaller than 32 x 32
// ((side - 16) / factor - 1 each way) or the factor is not positive. Type 1 is read as
// 8-bit samples, any other type as three 16-bit samples a pixel; the caller checks the
// buffer. Rows are rowBytes = 16 floor(6 width / 16) + 16 apart.
int hu4DecPSImage(const PSImage& image, int factor, DecimatedImage& out);
