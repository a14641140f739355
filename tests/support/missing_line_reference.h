// The missing-line estimate the deinterlacers start from, written plainly for tests: the
// kernel phase half way down inside, and over the three outer rows and columns the rounded
// line average (ties to even) of the field rows around each missing line, the last line
// the field's own last row.
#pragma once

#include "imgbuf/img_buf_p3.h"
#include "sr/phase_interpolation.h"

namespace zvtest {

inline int halfSumToEven(int a, int b) {
  const int s = a + b;
  return (s + ((s >> 1) & 1)) >> 1;
}

inline ImgBufP3<unsigned char> missingLineReference(const ImgBufP3<unsigned char>& f0) {
  const int w = f0.size.width, h = f0.size.height;
  ImgBufP3<unsigned char> e;
  e.resize(f0.size);
  const bool kernel = w >= 7 && h >= 7;
  if (kernel) interpolatePhase(f0, e, 0, 1);
  for (int k = 0; k < 3; ++k)
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        if (kernel && x >= 3 && y >= 3 && x < w - 3 && y < h - 3) continue;
        e.at(k, x, y) = static_cast<unsigned char>(
            y + 1 < h ? halfSumToEven(f0.at(k, x, y), f0.at(k, x, y + 1)) : f0.at(k, x, y));
      }
  return e;
}

}  // namespace zvtest
