// Planes for engine tests: a float plane from a function of (x, y), a copy of a plane's
// region, and the mean squared difference and largest difference of two planes (float or
// 16-bit).
#pragma once

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

#include "zvutils/img.h"

namespace zvtest {

inline std::unique_ptr<GIMG<float>> makePlane(int w, int h, const std::function<float(int, int)>& f) {
  auto p = std::make_unique<GIMG<float>>(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) p->row(y)[x] = f(x, y);
  return p;
}

// A copy of the plane's region (any sample type).
template <class T>
inline std::unique_ptr<GIMG<T>> copyPlane(const GIMG<T>& src) {
  auto p = std::make_unique<GIMG<T>>(src.roiWidth, src.roiHeight);
  for (int y = 0; y < src.roiHeight; ++y) std::copy(src.row(y), src.row(y) + src.roiWidth, p->row(y));
  return p;
}

// Over the region of a (b at least as large), summed in double.
template <class T>
inline double meanSquaredError(const GIMG<T>& a, const GIMG<T>& b) {
  double se = 0.0;
  for (int y = 0; y < a.roiHeight; ++y)
    for (int x = 0; x < a.roiWidth; ++x) {
      const double d = double(a.row(y)[x]) - double(b.row(y)[x]);
      se += d * d;
    }
  return se / (double(a.roiWidth) * a.roiHeight);
}

// Largest absolute difference over the region of a (b at least as large).
template <class T>
inline float maxAbsDifference(const GIMG<T>& a, const GIMG<T>& b) {
  float m = 0.0f;
  for (int y = 0; y < a.roiHeight; ++y)
    for (int x = 0; x < a.roiWidth; ++x) m = std::max(m, std::fabs(float(a.row(y)[x]) - float(b.row(y)[x])));
  return m;
}

}  // namespace zvtest
