// Edge-preserving smoothing of a whole signed 16-bit plane in place: the plane is cut into
// overlapping tiles (BlockProcPmPnT, 400 pixels, overlap 40, border 16), each tile is mapped
// from the plane's value range onto 0..1 and smoothed by a bilateral grid with itself as
// guide, and the tiles are blended back. Used for the chroma planes and the finished luma of
// the layered 3-D DCT noise reduction.
#pragma once

#include "zvutils/img.h"

// Which value range a plane is smoothed over. Chroma keeps its samples within +-0.64 of full
// scale (the largest chroma of the colour transform is 0.615), so the range is the plane's
// own minimum and maximum limited to that; a luma plane asks for its own range, so that
// highlights above 0.64 are not flattened.
enum class BilateralRange { ChromaLimits, PlaneRange };

inline constexpr float kChromaRangeLimit = 0.64f;
inline constexpr float kMinRangeSampling = 0.0040816325f;  // 1/245: at most 245 value bins

// Smooths the plane's ROI in place: value range [lo, hi] (see BilateralRange; samples /
// 32767), bins of max(1/245, amount / (hi - lo)) of the mapped range, cells of int(spacing)
// pixels. Samples no tile writes keep their values. A plane without a range (hi <= lo, a flat
// plane) or with cells below 2 pixels is left as it is. Returns 1. Throws ZvBase::ZVRC 7 when
// the tiler refuses the plane, 102 / 1 when images / grid arrays cannot be had.
int smoothPlaneBilateral(GIMG<short>* plane, float amount, float spacing,
                         BilateralRange range = BilateralRange::ChromaLimits);
