// A plain sliding-window DCT denoiser of one plane: every 8x8 window that lies inside the
// plane goes through the orthonormal 2-D DCT, its AC coefficients below the threshold are
// dropped, and each sample becomes the plain mean of the estimates of every window that
// covers it. It is the reference the block-matching 3-D DCT stages are measured against:
// given the same noise level, a sound 3-D DCT stage comes near it or beats it.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <limits>
#include <memory>
#include <numbers>
#include <type_traits>
#include <vector>

#include "zvutils/img.h"

namespace zvtest {

// Result of the sliding threshold of `plane` (threshold in sample units), as a new plane of
// the same type and size; integer results are rounded and kept within the type's range.
template <class T>
inline std::unique_ptr<GIMG<T>> slidingDctThreshold(const GIMG<T>& plane, double threshold) {
  std::array<std::array<double, 8>, 8> c{};
  for (int k = 0; k < 8; ++k)
    for (int n = 0; n < 8; ++n)
      c[k][n] = std::sqrt((k == 0 ? 1.0 : 2.0) / 8.0) * std::cos(std::numbers::pi * (2 * n + 1) * k / 16.0);
  const int w = plane.roiWidth, h = plane.roiHeight;
  std::vector<double> sum(std::size_t(w) * h, 0.0), count(sum.size(), 0.0);
  double block[8][8], half[8][8];
  for (int y = 0; y + 8 <= h; ++y)
    for (int x = 0; x + 8 <= w; ++x) {
      // Rows, then columns, forward; the threshold; back the same way.
      for (int v = 0; v < 8; ++v)
        for (int k = 0; k < 8; ++k) {
          double a = 0;
          for (int n = 0; n < 8; ++n) a += c[k][n] * double(plane.row(y + v)[x + n]);
          half[v][k] = a;
        }
      for (int k = 0; k < 8; ++k)
        for (int u = 0; u < 8; ++u) {
          double a = 0;
          for (int n = 0; n < 8; ++n) a += c[k][n] * half[n][u];
          block[k][u] = (k > 0 || u > 0) && std::fabs(a) < threshold ? 0.0 : a;
        }
      for (int v = 0; v < 8; ++v)
        for (int u = 0; u < 8; ++u) {
          double a = 0;
          for (int n = 0; n < 8; ++n) a += c[n][v] * block[n][u];
          half[v][u] = a;
        }
      for (int v = 0; v < 8; ++v)
        for (int u = 0; u < 8; ++u) {
          double a = 0;
          for (int n = 0; n < 8; ++n) a += c[n][u] * half[v][n];
          const std::size_t i = std::size_t(y + v) * w + x + u;
          sum[i] += a;
          count[i] += 1.0;
        }
    }
  auto out = std::make_unique<GIMG<T>>(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const std::size_t i = std::size_t(y) * w + x;
      const double v = count[i] > 0 ? sum[i] / count[i] : double(plane.row(y)[x]);
      if constexpr (std::is_floating_point_v<T>)
        out->row(y)[x] = T(v);
      else
        out->row(y)[x] = T(std::clamp<long>(std::lround(v), std::numeric_limits<T>::min(), std::numeric_limits<T>::max()));
    }
  return out;
}

}  // namespace zvtest
