// The guided 2x upsampler that brings a smoothed pyramid level back up one level without
// blurring across the edges of its fine guide, and its range-weight table.
#pragma once

#include "zvenhlib/detail/polyphase.h"

// Joint-bilateral 2x upsampling: each fine plane gets its coarse plane's samples at the
// even-even positions, then the odd-odd centres, then the horizontal and vertical
// mid-points, each a mean of four known neighbours weighted by how close the fine guides
// are there (T[d] = floor(65535 exp(-d / (2 sigma))), d the sum of the guides' absolute
// differences). Samples no pass reaches (odd columns of row 0, odd rows of column 0, the
// last row and column, and beyond) take the nearest computed sample. Up to 6 planes and 4
// guides of the fine planes' size; 0 (nothing written) for more guides or no plane, else 1.
int guidedUpsample2x(PlaneU16* const coarse[], PlaneU16* const fine[], int planeCount, PlaneU16* const guides[],
                     int guideCount, float sigma);

// The range-weight table of guidedUpsample2x: 65536 entries from 65535 down to 1.
void rangeWeightTable(float sigma, unsigned short table[65536]);
