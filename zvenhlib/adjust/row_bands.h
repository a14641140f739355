// Splits a plane's rows into bands that run on several threads. The primitives are
// single-threaded; the core runs them band by band so that a large tile keeps every
// core busy, while a small one stays on the calling thread. Bands go to whichever
// thread is free, so a thread held up by other work on the machine delays only the band
// it holds, not a fixed share of the plane.
#pragma once

#include <cstddef>

#include "zvutils/threading/parallel.h"

namespace zv::adjust {

// Enough bands that the last ones to finish keep few threads waiting.
inline constexpr int kRowBands = 256;

// Bands the rows of a plane are split into (at most `limit`): 1 when it stays on the
// calling thread.
inline int rowBandCount(int h, std::size_t workPerRow, int limit = kRowBands) {
  if (h <= 0) return 0;
  if (std::size_t(h) * workPerRow < (std::size_t(1) << 18) || h < 2) return 1;
  return h < limit ? h : limit;
}

// Calls body(band, firstRow, rowCount) for the consecutive bands 0..rowBandCount-1
// covering rows 0..h-1.
template <class Body>
void forIndexedRowBands(int h, std::size_t workPerRow, Body&& body, int limit = kRowBands) {
  const int bands = rowBandCount(h, workPerRow, limit);
  if (bands == 0) return;
  if (bands == 1) {
    body(0, 0, h);
    return;
  }
  zv::parallelForDynamic(0, bands, [&](int b) {
    const int y0 = int(static_cast<long long>(h) * b / bands);
    const int y1 = int(static_cast<long long>(h) * (b + 1) / bands);
    if (y1 > y0) body(b, y0, y1 - y0);
  });
}

// Calls body(firstRow, rowCount) for consecutive bands covering rows 0..h-1.
template <class Body>
void forRowBands(int h, std::size_t workPerRow, Body&& body, int limit = kRowBands) {
  forIndexedRowBands(h, workPerRow, [&](int, int y0, int rows) { body(y0, rows); }, limit);
}

}  // namespace zv::adjust
