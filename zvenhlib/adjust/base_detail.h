// Edge-preserving base/detail helpers shared by the tone and saturation stages.
#pragma once

#include <functional>
#include <memory>

#include "zvenhlib/grid/bilateral_grid.h"
#include "zvutils/img.h"

namespace zv::adjust {

// The grids of the base smoothing's two passes (their bin widths differ).
struct SmoothingGrids {
  BilateralGrid first, second;
};

// Smooths plane in place with a cross bilateral grid over 0..1 with cells of `radius`
// pixels: one pass with bins of `threshold` below 0.05, else a pass with `threshold`
// into a copy (guided by the plane) and a second with threshold / 4 guided by that
// copy. A grid that refuses its set-up leaves the plane unchanged and gives false;
// otherwise rowDone (when given) gets every row of the smoothed plane as it is written.
// grids, when given, holds the grids of the two passes for the next plane of this size.
bool smoothBase(GIMG<float>& plane, int radius, float threshold, const std::function<void(int)>& rowDone = {},
                SmoothingGrids* grids = nullptr);
// The same with the plane to smooth read from `values` and the result written into
// `plane` (a refused grid leaves plane as it was).
bool smoothBase(const GIMG<float>& values, GIMG<float>& plane, int radius, float threshold,
                const std::function<void(int)>& rowDone, SmoothingGrids* grids);

// Base and detail from a detail plane holding the original and a plane to smooth
// (`prefiltered`, which may be plane itself): plane := its smoothing by smoothBase, and
// detail := detail - plane, each row as soon as its base is written, then rowDone(row)
// for that row (when given). A refused grid gives the base prefiltered as it is.
void splitWithGrid(const GIMG<float>& prefiltered, GIMG<float>& plane, GIMG<float>& detail, int radius,
                   float threshold, const std::function<void(int)>& rowDone = {}, SmoothingGrids* grids = nullptr);

// dst := src over the ROI (same sizes).
void copyPlane(const GIMG<float>& src, GIMG<float>& dst);

// detail := detail - base (detail held the original).
void subtractBase(const GIMG<float>& base, GIMG<float>& detail);

// Creates a plane of w x h; a record that cannot be created throws ERR_HOST_BUFFER,
// rows that cannot be had ERR_IMAGE_ALLOC.
std::unique_ptr<GIMG<float>> makeDetailPlane(int w, int h);

}  // namespace zv::adjust
