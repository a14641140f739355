// Seeded random three-plane frames of the video image library: every sample of every plane
// drawn uniformly from [lo, hi].
#pragma once

#include <random>

#include "imgbuf/img_buf_p3.h"

namespace zvtest {

template <class T>
ImgBufP3<T> randomFrame(int w, int h, unsigned seed, int lo, int hi) {
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> d(lo, hi);
  ImgBufP3<T> f;
  f.resize(w, h);
  for (int i = 0; i < 3; ++i)
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) f.at(i, x, y) = T(d(rng));
  return f;
}

}  // namespace zvtest
