// Halo-free edge sharpness of the luma.
#include "zvenhlib/glemo/edge_sharpness.h"

#include <algorithm>
#include <cmath>

#include "zvenhlib/glemo/plane_ops.h"
#include "zvutils/threading/parallel.h"

namespace zv::glemo {

// Scales the luma's deviation from its own Gaussian in place; the blur and, when steepening, the 3
// x 3 bounds are finished before the first row is written, so no pixel sees a neighbour's new
// value.
void shapeEdgeSharpness(GIMG<float>& luma, float sharpness, float radius) {
  if (std::fabs(sharpness - 1.0f) < 1e-4f) return;
  const int w = luma.roiWidth, h = luma.roiHeight;
  GIMG<float> base(w, h);
  gaussianPlane(luma, base, std::max(radius, 0.3f));
  const float gain = sharpness - 1.0f;
  if (gain < 0.0f) {
    parallelFor(0, h, [&](int y) {
      float* l = luma.row(y);
      const float* b = base.row(y);
      // For a sharpness in 0..1 the result stays between l and b, so it needs no bounds: at 0.25,
      // a sample of 0.8 over a base of 0.6 becomes 0.65.
      for (int x = 0; x < w; ++x) l[x] += gain * (l[x] - b[x]);
    });
    return;
  }
  GIMG<float> lo(w, h), hi(w, h);
  localRange3x3(luma, lo, hi);
  parallelFor(0, h, [&](int y) {
    float* l = luma.row(y);
    const float* b = base.row(y);
    const float* mn = lo.row(y);
    const float* mx = hi.row(y);
    for (int x = 0; x < w; ++x) l[x] = std::clamp(l[x] + gain * (l[x] - b[x]), mn[x], mx[x]);
  });
}

}  // namespace zv::glemo
