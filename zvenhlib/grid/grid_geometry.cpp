// Grid geometry of the grid filters, with the bin width limited so that the 8-bit
// value index can address every bin.
#include "zvenhlib/grid/grid_geometry.h"

#include <cmath>

namespace zv::grid {

int rangeBinCount(float min, float max, float r) {
  const float range = max - min;
  // The quotient in double, the check of the product in single precision: only then
  // does a range of 1 with bins of 0.01 give exactly 100 bins.
  const double q = double(range) / double(r);
  int n = int(q);
  const float covered = float(n) * r;
  if (covered < range) ++n;
  return n;
}

GridGeometry GridGeometry::make(int w, int h, float min, float max, int s, float r) {
  GridGeometry g;
  g.gw = int((static_cast<long long>(w) + s - 1) / s) + 2 * kPadXY + 2;
  g.gh = int((static_cast<long long>(h) + s - 1) / s) + 2 * kPadXY + 2;
  const float range = max - min;
  const int maxCount = kMaxBins - 2 * kPadZ - 2;
  if (!(range > 0.0f)) {
    // An empty range needs one bin; any positive width serves.
    if (!(r > 0.0f) || !std::isfinite(r)) r = 1.0f;
  } else {
    // A zero, negative, non-finite or too small width would divide by zero or need
    // more bins than the 8-bit index addresses: widen it to the smallest that fits.
    const float least = range / float(maxCount);
    if (!(r >= least) || !std::isfinite(r)) r = least;
    for (int guard = 0; guard < 64 && rangeBinCount(min, max, r) > maxCount; ++guard)
      r = std::nextafter(r, INFINITY);
  }
  g.rangeSampling = r;
  g.gd = rangeBinCount(min, max, r) + 2 * kPadZ + 2;
  return g;
}

}  // namespace zv::grid
