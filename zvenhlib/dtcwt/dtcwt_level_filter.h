// One level of the dual-tree wavelet transform for one tree: separable analysis
// (rows, then columns) into four half-size bands, and the matching synthesis. Three
// scratch bands are kept from the first use on.
#pragma once

#include <memory>

#include "zvenhlib/dtcwt/dtcwt_band.h"

// Status values of the level passes and of the transform built on them.
enum DtcwtStatus : int {
  DTCWT_OK = 0,
  DTCWT_BAD_SHAPE = 2,  // borders, band sizes or a plane that does not fit
  DTCWT_BAD_TREE = 4,   // a tree index other than 0 or 1
  DTCWT_FIR_FAILED = 6, // a filter pass failed (the direct passes never do)
  DTCWT_TRANSPOSE_FAILED = 7,
};

class DtcwtLevelFilter {
public:
  static constexpr int kBorder = 5;

  DtcwtLevelFilter();
  ~DtcwtLevelFilter();
  DtcwtLevelFilter(const DtcwtLevelFilter&) = delete;
  DtcwtLevelFilter& operator=(const DtcwtLevelFilter&) = delete;

  // Sizes the scratch bands for a level input (or synthesis output) of x's area;
  // kept when they already fit. Allocation failures throw. Returns 0.
  int prepare(const DtcwtBand& x);
  void release();

  // x (W x H, margins filled) into the tree's four bands of W/2 x H/2.
  int analyze(bool firstLevel, int rowTree, int colTree, DtcwtBand& x, DtcwtBand& b0,
              DtcwtBand& b1, DtcwtBand& b2, DtcwtBand& b3);
  // The four bands (margins filled) into y's area; y's margins are left as scratch.
  int synthesize(bool firstLevel, int rowTree, int colTree, DtcwtBand& b0, DtcwtBand& b1,
                 DtcwtBand& b2, DtcwtBand& b3, DtcwtBand& y);

private:
  static int checkShapes(const DtcwtBand& x, const DtcwtBand& b0, const DtcwtBand& b1,
                         const DtcwtBand& b2, const DtcwtBand& b3);

  std::unique_ptr<DtcwtBand> t_[3];
};
