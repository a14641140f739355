// BilateralGrid: cross bilateral smoothing of a float plane on a grid of spatial cells
// x value bins. Every pixel of the image is added into the cell of its position and of
// its guide value, the grid is blurred and normalised, and each pixel reads its result
// back by trilinear interpolation at its own position and guide value, so pixels mix
// only with pixels near in space and near in guide value.
#pragma once

#include <memory>

#include "zvenhlib/grid/grid_core.h"
#include "zvenhlib/grid/grid_geometry.h"
#include "zvutils/img.h"

class BilateralGrid {
public:
  BilateralGrid() = default;
  // Never throws: a damaged guard found here is recorded (zv::takeEngineError gives
  // ERR_GUARD_BYTE) and the arrays are freed all the same. Call release() to have it
  // thrown.
  ~BilateralGrid();
  BilateralGrid(const BilateralGrid&) = delete;
  BilateralGrid& operator=(const BilateralGrid&) = delete;

  // 5 (nothing changed) when spatialSampling < 2, the plane is empty or the range is
  // not a finite [min, max] with min <= max; otherwise sizes the grid for planes of
  // w x h and returns 0. Buffers are kept when the geometry, the plane size and the
  // history flag are unchanged, else released (see release()) and reallocated. Grid
  // arrays that cannot be allocated throw ERR_BAND_ALLOC (1), planes ERR_IMAGE_ALLOC.
  // The next filter() does not blend with the previous grid.
  int setup(int w, int h, float rangeMin, float rangeMax, int spatialSampling,
            float rangeSampling, int keepPrevious);

  // Replaces every pixel of image by its smoothed value, binned by guide. 2 (image
  // untouched) when the guide's size differs from the image's or the grid was not set
  // up for the image's full size; else 0. image and guide may be the same plane. With
  // keepPrevious, every run but the first after setup blends the new grid with the
  // previous one: blend * previous + (1 - blend) * current, blend clamped to 0..1.
  int filter(GIMG<float>& image, const GIMG<float>& guide, float blend);
  // The same with the values read from `values` and the result written into `out`
  // instead of back into the values (any two of the three planes may be one); 2 (out
  // untouched) when a size differs. rowDone, when given, gets every row of out once it
  // is written.
  int filter(const GIMG<float>& values, const GIMG<float>& guide, GIMG<float>& out, float blend,
             const zv::grid::RowDone& rowDone = {});
  int apply(GIMG<float>* values, GIMG<float>* guide, float historyWeight) {
    return filter(*values, *guide, historyWeight);
  }

  // The two halves of filter(): splat, blur and normalise; interpolate.
  void buildGrid(const GIMG<float>& image, const GIMG<float>& guide);
  void interpGrid(GIMG<float>& image, const GIMG<float>& guide, const zv::grid::RowDone& rowDone = {});

  // Frees every array and plane; throws ERR_GUARD_BYTE (104) afterwards when the guard
  // behind any grid array was overwritten. The grid is not set up afterwards.
  void release();

  int gridWidth() const { return geom_.gw; }
  int gridHeight() const { return geom_.gh; }
  int gridDepth() const { return geom_.gd; }
  float rangeSampling() const { return geom_.rangeSampling; }
  bool isSetUp() const { return !values_.empty(); }
  // The normalised grid after a filter() (cells of gridWidth x gridHeight x gridDepth,
  // the value index fastest); also lets tests reach the guard behind it.
  float* valueGrid() const { return values_.data(); }
  std::size_t cellCount() const { return values_.cells(); }

private:
  bool freeAll() noexcept;  // false when a guard was damaged

  zv::grid::GridGeometry geom_;
  zv::grid::GuardedArray weights_, values_, scratch_, previous_;
  int width_ = 0, height_ = 0;
  float min_ = 0.0f, max_ = 0.0f;
  int s_ = 0;
  float r_ = 0.0f;
  int keepPrevious_ = 0;
  int fresh_ = 1;
};
