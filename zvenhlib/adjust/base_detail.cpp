// Base/detail split helpers: the one- or two-pass bilateral smoothing and plane copies.
#include "zvenhlib/adjust/base_detail.h"

#include <algorithm>
#include <new>

#include "platform/ipp/ipp_core.h"
#include "zvenhlib/adjust/row_bands.h"
#include "zvenhlib/grid/bilateral_grid.h"
#include "zvutils/engine_errors.h"
#include "zvutils/ipp_status.h"

namespace zv::adjust {

void copyPlane(const GIMG<float>& src, GIMG<float>& dst) {
  const int w = src.roiWidth;
  forRowBands(src.roiHeight, std::size_t(w), [&](int y0, int rows) {
    zv::checkIpp(ippiCopy_32f_C1R(src.row(y0), src.step, dst.row(y0), dst.step, {w, rows}));
  });
  dst.status = ippStsNoErr;
}

void subtractBase(const GIMG<float>& base, GIMG<float>& detail) {
  // Reversed operands: srcDst = srcDst - src.
  const int w = base.roiWidth;
  forRowBands(base.roiHeight, std::size_t(w), [&](int y0, int rows) {
    zv::checkIpp(ippiSub_32f_C1IR(base.row(y0), base.step, detail.row(y0), detail.step, {w, rows}));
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

bool smoothBase(GIMG<float>& plane, int radius, float threshold, const std::function<void(int)>& rowDone,
                SmoothingGrids* grids) {
  return smoothBase(plane, plane, radius, threshold, rowDone, grids);
}

bool smoothBase(const GIMG<float>& values, GIMG<float>& plane, int radius, float threshold,
                const std::function<void(int)>& rowDone, SmoothingGrids* grids) {
  const int w = plane.roiWidth, h = plane.roiHeight;
  SmoothingGrids local;
  SmoothingGrids& g = grids ? *grids : local;
  // Both set-ups of the two passes refuse alike (the bin width plays no part in that).
  if (g.first.setup(w, h, 0.0f, 1.0f, radius, threshold, 0) != 0) return false;
  if (threshold < 0.05f) return g.first.filter(values, values, plane, 0.0f, rowDone) == 0;
  // The first pass smooths the values guided by themselves into a plane of its own (the
  // guide of the second pass), which smooths the values into the plane.
  GIMG<float> first(w, h);
  g.first.filter(values, values, first, 0.0f);
  g.second.setup(w, h, 0.0f, 1.0f, radius, 0.25f * threshold, 0);
  return g.second.filter(values, first, plane, 0.0f, rowDone) == 0;
}

void splitWithGrid(const GIMG<float>& prefiltered, GIMG<float>& plane, GIMG<float>& detail, int radius,
                   float threshold, const std::function<void(int)>& rowDone, SmoothingGrids* grids) {
  const int w = plane.roiWidth;
  // Reversed operands: detail = detail - base.
  const auto subtractRow = [&](int y) {
    zv::checkIpp(ippiSub_32f_C1IR(plane.row(y), plane.step, detail.row(y), detail.step, {w, 1}));
    if (rowDone) rowDone(y);
  };
  if (!smoothBase(prefiltered, plane, radius, threshold, subtractRow, grids)) {
    forRowBands(plane.roiHeight, std::size_t(w) * 2, [&](int y0, int rows) {
      for (int y = y0; y < y0 + rows; ++y) {
        if (&prefiltered != &plane) std::copy(prefiltered.row(y), prefiltered.row(y) + w, plane.row(y));
        subtractRow(y);
      }
    });
  }
  detail.status = ippStsNoErr;
}

}  // namespace zv::adjust
