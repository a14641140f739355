// RegionHistGrid: regional, contrast-limited histogram equalisation of a float plane.
// A value histogram is built per spatial cell, clipped and optionally flattened,
// blurred across neighbouring cells, turned into a cumulative tone mapping per cell
// and read back by trilinear interpolation: each pixel takes the tone its
// neighbourhood's histogram gives its value.
#pragma once

#include <cstdint>
#include <memory>

#include "zvenhlib/grid/grid_core.h"
#include "zvenhlib/grid/grid_geometry.h"
#include "zvutils/img.h"

namespace zv::grid {

// Per-cell steps over one cell's n bins (kept apart from the loops that run them).
// Clip: limit L = clipFactor * m with m = sum / n * clipMultiplier, but above a clip
// factor of 0.8 and when the highest bin exceeds m the limit runs from 0.8 m up to that
// bin (clip factor 1: no clipping); the excess is spread evenly over all n bins.
void clipCell(float* bins, int n, float clipFactor, float clipMultiplier);
// Flatten towards uniform: bin := q * bin + (1 - q) * sum / (n - 2 pZ - 2).
void flattenCell(float* bins, int n, float q);
// Weight of bin k in the cumulative mapping: contrast > 0 favours bins near the centre
// value (steeper mid-tones), contrast < 0 those far from it.
float binWeight(int k, int gd, float centre, float contrast, float widthFactor);
// Cumulative mapping of one cell: afterwards each bin holds the tone, between bottom and
// bottom + span * (1 - bottom), of the values in that bin.
void mapCell(float* bins, int gd, const float* weights, float bottom, float span);

}  // namespace zv::grid

class RegionHistGrid {
public:
  RegionHistGrid() = default;
  // Never throws; a damaged guard is recorded (ERR_GUARD_BYTE) as for BilateralGrid.
  ~RegionHistGrid();
  RegionHistGrid(const RegionHistGrid&) = delete;
  RegionHistGrid& operator=(const RegionHistGrid&) = delete;

  // As BilateralGrid::setup (5 for a cell size below 2, an empty plane or a bad range;
  // ERR_BAND_ALLOC for grid arrays; bin widths limited to 256 bins), and stores the
  // tone range (bottom, span), contrast and centre of the mapping.
  int setup(int w, int h, float rangeMin, float rangeMax, int spatialSampling,
            float rangeSampling, float bottom, float span, float contrast, float centre,
            int historyOn);
  // Replaces plane by its regional tone mapping. amount (0..1) is how far each cell's
  // histogram stays itself rather than flattened; clipFactor limits its peaks (1: no
  // limit). 2 (plane untouched) when not set up for the plane's size; else 0. rowDone,
  // when given, gets every row of the plane once it is mapped.
  int apply(GIMG<float>& plane, float amount, float historyWeight, float clipFactor,
            const zv::grid::RowDone& rowDone = {});
  int apply(GIMG<float>* plane, float amount, float historyWeight, float clipFactor) {
    return apply(*plane, amount, historyWeight, clipFactor);
  }

  // Frees everything; throws ERR_GUARD_BYTE afterwards when a guard was overwritten.
  void release();

  int gridWidth() const { return geom_.gw; }
  int gridHeight() const { return geom_.gh; }
  int gridDepth() const { return geom_.gd; }
  bool isSetUp() const { return !hist_.empty(); }
  float* histGrid() const { return hist_.data(); }
  std::size_t cellCount() const { return hist_.cells(); }

  float widthFactor = 0.3f;
  float clipMultiplier = 12.0f;

private:
  // Planes of at least this many pixels are counted in a single order (float counts of
  // one cell stay exact below it).
  static constexpr std::int64_t kExactCounts = std::int64_t(1) << 24;

  void build(const GIMG<float>& plane, float amount);
  // Adds one per pixel of plane into the cell and bin of its value (hist holds 0.25
  // everywhere).
  void countPixels(const GIMG<float>& plane, float* hist) const;
  void slice(GIMG<float>& plane, const zv::grid::RowDone& rowDone);
  bool freeAll() noexcept;

  zv::grid::GridGeometry geom_;
  zv::grid::GuardedArray hist_, scratch_, history_;
  int width_ = 0, height_ = 0;
  float min_ = 0.0f, max_ = 0.0f;
  int s_ = 0;
  float r_ = 0.0f;
  float clipFactor_ = 1.0f;
  float contrast_ = 0.0f;
  float centre_ = 0.5f;
  float bottom_ = 0.05f;
  float span_ = 0.95f;
  int historyOn_ = 0;
  int firstRun_ = 1;
};
