// Base/detail split helpers: the one- or two-pass bilateral smoothing and plane copies.
#include "zvenhlib/adjust/base_detail.h"

#include <new>

#include "platform/ipp/ipp_core.h"
#include "zvenhlib/adjust/row_bands.h"
#include "zvenhlib/grid/bilateral_grid.h"
#include "zvutils/engine_errors.h"

namespace zv::adjust {

void copyPlane(const GIMG<float>& src, GIMG<float>& dst) {
  const int w = src.roiWidth;
  forRowBands(src.roiHeight, std::size_t(w), [&](int y0, int rows) {
    ippiCopy_32f_C1R(src.row(y0), src.step, dst.row(y0), dst.step, {w, rows});
  });
  dst.status = ippStsNoErr;
}

void subtractBase(const GIMG<float>& base, GIMG<float>& detail) {
  // Reversed operands: srcDst = srcDst - src.
  const int w = base.roiWidth;
  forRowBands(base.roiHeight, std::size_t(w), [&](int y0, int rows) {
    ippiSub_32f_C1IR(base.row(y0), base.step, detail.row(y0), detail.step, {w, rows});
  });
  detail.status = ippStsNoErr;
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
