// Splits a plane's rows into bands that run on several threads. The primitives are
// single-threaded; the core runs them band by band so that a large tile keeps every
// core busy, while a small one stays on the calling thread. Bands go to whichever
// thread is free, so a thread held up by other work on the machine delays only the band
// it holds, not a fixed share of the plane.
#pragma once

#include <cstddef>

#include "zvutils/parallel.h"

namespace zv::adjust {

// Calls body(firstRow, rowCount) for consecutive bands covering rows 0..h-1.
template <class Body>
void forRowBands(int h, std::size_t workPerRow, Body&& body) {
  if (h <= 0) return;
  constexpr int kBands = 64;
  if (std::size_t(h) * workPerRow < (std::size_t(1) << 18) || h < 2) {
    body(0, h);
    return;
  }
  const int bands = h < kBands ? h : kBands;
  zv::parallelForDynamic(0, bands, [&](int b) {
    const int y0 = int(static_cast<long long>(h) * b / bands);
    const int y1 = int(static_cast<long long>(h) * (b + 1) / bands);
    if (y1 > y0) body(y0, y1 - y0);
  });
}

}  // namespace zv::adjust
