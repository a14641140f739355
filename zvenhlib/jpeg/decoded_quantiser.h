// The quantiser steps a JPEG coding left in a plane as decoded, read from its pixels: at
// the coding's 8 x 8 block grid the decoded plane's DCT coefficients sit on multiples of
// each position's step (a lattice), up to the rounding of the decoded samples. Read by
// frequency band, so that a wavelet level can ask how much noise a coding of that
// fineness could have hidden in its dead zone. A plane whose blocks were not coded on
// this grid (an upsampled 4:2:0 chroma, a shifted crop, no JPEG at all) shows no lattice.
#pragma once

#include "zvutils/img.h"

namespace zv::jpeg {

// Bands of DCT positions by their larger index: 4 to 7 (the finest wavelet level's
// frequencies), 2 to 3 (the next), 1 (the one after).
inline constexpr int kQuantiserBands = 3;

struct DecodedQuantiser {
  // Per band, the mean square step over its positions whose coefficients sit on a lattice
  // (in the plane's units); -1 where no position of the band shows one.
  double meanSquareStep[kQuantiserBands] = {-1.0, -1.0, -1.0};
};

// The steps of `plane` (values in `unit`s of the coding: unit is one step of the coder's
// 8-bit samples in the plane's scale), its block grid starting at column gridX and row
// gridY (0 to 7). A position counts where at least 12 blocks hold it above one unit and
// the values' distance to their lattice stays small.
DecodedQuantiser decodedQuantiser(const GIMG<float>& plane, int gridX, int gridY, double unit);

}  // namespace zv::jpeg
