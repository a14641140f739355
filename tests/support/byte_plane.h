// 8-bit planes for engine tests (masks, trimaps, colour planes): a plane from a function
// of (x, y), random planes of a fixed seed, the rounded luma of a photograph crop, and
// the first pixel where two planes differ.
#pragma once

#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <string>

#include "zvutils/img.h"

namespace zvtest {

inline std::unique_ptr<GIMG<unsigned char>> makeBytePlane(int w, int h,
                                                          const std::function<int(int, int)>& f) {
  auto p = std::make_unique<GIMG<unsigned char>>(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) p->row(y)[x] = (unsigned char)f(x, y);
  return p;
}

// Samples uniform in 0..maxValue.
inline std::unique_ptr<GIMG<unsigned char>> randomBytePlane(int w, int h, unsigned seed,
                                                            int maxValue = 255) {
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> d(0, maxValue);
  return makeBytePlane(w, h, [&](int, int) { return d(rng); });
}

// "" when the regions of a and b (same size) hold the same samples, else where they differ.
inline std::string firstDifference(const IMG<unsigned char, 1>& a, const IMG<unsigned char, 1>& b) {
  for (int y = 0; y < a.roiHeight; ++y)
    for (int x = 0; x < a.roiWidth; ++x)
      if (a.row(y)[x] != b.row(y)[x]) {
        // Appended piece by piece: "literal" + string trips a false overlap warning of GCC 12.
        std::string where("(");
        where += std::to_string(x);
        where += ", ";
        where += std::to_string(y);
        where += "): ";
        where += std::to_string(a.row(y)[x]);
        where += " vs ";
        where += std::to_string(b.row(y)[x]);
        return where;
      }
  return "";
}

}  // namespace zvtest
