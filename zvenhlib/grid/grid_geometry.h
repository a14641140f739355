// Geometry shared by the grid filters: a plane of w x h pixels sampled into cells of
// s x s pixels and value bins of width r over [min, max], with two padding cells on
// every side of every axis. The value axis fastest, then x, then y.
#pragma once

#include <cstddef>

namespace zv::grid {

// Guard value written after the last cell of every grid array.
inline constexpr unsigned kGridGuard = 0x6D6D6D6Du;
// The value index of a pixel is kept in 8 bits, so no grid may hold more bins.
inline constexpr int kMaxBins = 256;
// Padding: one cell of margin plus the replicated border cell on each side.
inline constexpr int kPadXY = 1;
inline constexpr int kPadZ = 1;

struct GridGeometry {
  int gw = 0, gh = 0, gd = 0;
  float rangeSampling = 0.0f;  // the bin width actually used (see make)

  // ceil(w / s) + 4, ceil(h / s) + 4, n + 4 with n = trunc((max - min) / r) (difference
  // in single precision, quotient in double), plus 1 when n * r, formed in single
  // precision, falls short of max - min. A bin width that would need more than 256 bins
  // (zero and negative widths included) is widened to the smallest one that fits, so the
  // 8-bit value index can always address the grid; a non-finite width is replaced by
  // that smallest one as well.
  static GridGeometry make(int w, int h, float min, float max, int s, float r);

  std::size_t cells() const { return std::size_t(gw) * std::size_t(gh) * std::size_t(gd); }
};

// Number of value bins n for a range and a bin width, as described above.
int rangeBinCount(float min, float max, float r);

// Value coordinate of a sample, in bins from the range's lower end, plus `offset`
// padding bins: (v - min) * invR + offset, with invR = 1 / r in single precision.
inline float valueCoordinate(float v, float min, float invR, float offset) {
  return (v - min) * invR + offset;
}

// Value index of a splatted sample: trunc(c + pZ + 1), saturated to 0..255 like the
// 8-bit conversion it stands for (the grids further limit it to their own depth).
inline int splatBin(float v, float min, float invR) {
  const float z = valueCoordinate(v, min, invR, float(kPadZ + 1));
  if (!(z > 0.0f)) return 0;          // also NaN
  if (z >= 255.0f) return 255;
  return int(z);
}

}  // namespace zv::grid
