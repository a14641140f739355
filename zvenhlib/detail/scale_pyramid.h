// ScalePyramid: two pyramids on 16-bit planes for the three-scale decomposition. A holds
// the luminance, each level a 3x3 Gaussian of the one above sampled at every second pixel;
// B holds the smoothed result at the same sizes (the caller writes it). Level i+1 is
// (ceil(w/2), ceil(h/2)) of B_i's size; an odd width or height repeats the last column or
// row. upsample brings a B level back up one level with the guided 2x upsampler.
#pragma once

#include <memory>

#include "zvenhlib/detail/polyphase.h"

class ScalePyramid {
public:
  static constexpr int kMaxLevels = 3;
  static constexpr float kRangeSigma = 1024.0f;

  int levelCount = -1;                                   // -1 when empty
  PlaneU16* luminanceLevels[kMaxLevels + 1] = {};        // A0 (the caller's), A1..A3 (owned)
  PlaneU16* resultLevels[kMaxLevels + 1] = {};           // B0 (the caller's), B1..B3 (owned)

  ScalePyramid() = default;
  ScalePyramid(const ScalePyramid&) = delete;
  ScalePyramid& operator=(const ScalePyramid&) = delete;

  // levels outside 0..3: 1 and nothing built. Otherwise releases earlier levels, records
  // A0 and B0 (same size) and builds the levels; 0. The new B levels hold the same samples
  // as the A levels of their size until the caller writes them (never undefined).
  int build(PlaneU16& a0, PlaneU16& b0, int levels);
  // B_{level-1} from B_level guided by A_{level-1}; level is reduced to the level count;
  // nothing below 1.
  void upsample(int level);
  void release();

  // dst = 3x3 Gaussian of src (rounded; src's one-sample frame unfiltered), every second
  // sample.
  static void reduce(const PlaneU16& src, PlaneU16& dst);

private:
  std::unique_ptr<PlaneU16> owned_[2][kMaxLevels + 1];
};
