// Base/detail split helpers: the one- or two-pass bilateral smoothing and plane copies.
#include "zvenhlib/adjust/base_detail.h"

#include <new>

#include "platform/ipp/ipp_core.h"
#include "zvenhlib/grid/bilateral_grid.h"
#include "zvutils/engine_errors.h"

namespace zv::adjust {

void copyPlane(const GIMG<float>& src, GIMG<float>& dst) {
  dst.status = ippiCopy_32f_C1R(src.data, src.step, dst.data, dst.step, src.roiSize());
}

void subtractBase(const GIMG<float>& base, GIMG<float>& detail) {
  // Reversed operands: srcDst = srcDst - src.
  detail.status = ippiSub_32f_C1IR(base.data, base.step, detail.data, detail.step, base.roiSize());
}

std::unique_ptr<GIMG<float>> makeDetailPlane(int w, int h) {
  try {
    return std::make_unique<GIMG<float>>(w, h);
  } catch (const std::bad_alloc&) {
    throw ERR_HOST_BUFFER;
  }
}

void smoothBase(GIMG<float>& plane, int radius, float threshold) {
  const int w = plane.roiWidth, h = plane.roiHeight;
  BilateralGrid grid;
  if (threshold < 0.05f) {
    // Results are not checked: a refused grid leaves the plane as it is.
    grid.setup(w, h, 0.0f, 1.0f, radius, threshold, 0);
    grid.filter(plane, plane, 0.0f);
    return;
  }
  GIMG<float> first(w, h);
  copyPlane(plane, first);
  grid.setup(w, h, 0.0f, 1.0f, radius, threshold, 0);
  grid.filter(first, plane, 0.0f);
  grid.setup(w, h, 0.0f, 1.0f, radius, 0.25f * threshold, 0);
  grid.filter(plane, first, 0.0f);
}

}  // namespace zv::adjust
