// Two-dimensional dual-tree complex wavelet transform of one float plane: four
// separable real trees (two filter banks along rows times two along columns), 1 to
// 7 levels, whose detail bands are combined pairwise into the real and imaginary
// parts of six oriented complex subbands per level.
#pragma once

#include <memory>
#include <vector>

#include "rqlib/src/imgbuf/img_types.h"
#include "zvenhlib/dtcwt/dtcwt_band.h"
#include "zvenhlib/dtcwt/dtcwt_level_filter.h"
#include "zvenhlib/dtcwt/dtcwt_tables.h"
#include "zvutils/img.h"

class CDTDWT2d {
public:
  static constexpr int kMaxLevels = 7;
  static constexpr int kBorder = 5;

  // Rounds the size up to a multiple of 2^(levels+1) and builds every band. Throws
  // ERR_WAVELET_LEVELS unless 1 <= levels <= 7 (a transform without a level could
  // not be run); band and image failures throw their own codes.
  CDTDWT2d(const ImgSize& size, int levels);
  ~CDTDWT2d();
  CDTDWT2d(const CDTDWT2d&) = delete;
  CDTDWT2d& operator=(const CDTDWT2d&) = delete;

  // Loads a plane (rows step bytes apart) into the input band and fills the rest
  // of the band periodically. 2, with nothing copied, when the plane is smaller
  // than half the band in either direction.
  int setInput(const float* data, int step, const ImgSize& size);
  // True when setInput would accept a plane of this size.
  bool fits(const ImgSize& size) const;
  int forward();
  // Rebuilds the input band from the bands (tree (1,1)'s reconstruction). With
  // recombine the detail bands are put back into their complex form afterwards.
  int inverse(bool recombine);

  // Subband image of orientation 0..5 at level < levels; treeZero selects the
  // part held by row tree 0 (the imaginary part), else row tree 1 (the real part).
  // At level == levels, orientations 0..3 give the four coarsest lowpass images.
  GIMG<float>* band(int level, int orientation, bool treeZero) const;

  // A' = (A + B)/sqrt2, B' = (A - B)/sqrt2 over A's area; its own inverse. 0.
  int combinePair(DtcwtBand& a, DtcwtBand& b);

  DtcwtBand& input() { return *input_; }
  const DtcwtBand& input() const { return *input_; }
  int levels() const { return levels_; }
  const ImgSize& paddedSize() const { return padded_; }
  DtcwtBand& treeBand(int level, int rowTree, int colTree, int b) const {
    return *bands_[index(level, rowTree, colTree, b)];
  }

private:
  static int index(int level, int i, int j, int b) { return ((level * 2 + i) * 2 + j) * 4 + b; }
  void combineLevels();

  ImgSize padded_;
  int levels_;
  std::unique_ptr<DtcwtBand> input_;
  std::vector<std::unique_ptr<DtcwtBand>> bands_;
  std::vector<std::unique_ptr<DtcwtLevelFilter>> filters_;
  std::unique_ptr<DtcwtBand> pair_;
};

// Magnitude sqrt(re^2 + im^2) of one complex subband over out's full size, read
// from the subband's area origin; with normalise, out's region is multiplied by
// dtcwtLevelNorm[level]. The caller gives an image of the subband's size. 1.
int subbandMagnitude(const CDTDWT2d& t, int level, int orientation, bool normalise,
                     GIMG<float>& out);

// Per-subband weight lookup: 1 outside the transform's levels, 0 for an
// orientation outside 0..5, else the (all-zero) weight table.
float dtcwtSubbandWeight(const CDTDWT2d& t, int level, int orientation, bool treeZero);
