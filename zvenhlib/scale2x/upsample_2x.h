// Guided 2x up-sampling of 8-bit (or float) single-plane images, in practice the alpha:
// the even-even fine positions take the coarse samples, then the odd-odd positions (centre
// pass) and the two kinds of mid-edge positions are weighted means of four neighbours, each
// weight falling exponentially with the colour difference, in full-resolution guide planes,
// between the new pixel and that neighbour. So alpha edges follow colour edges.
//
// Working size w = min(coarse width, fine width / 2), h likewise. Fine positions left as
// they were: the odd columns of row 0, the odd rows of column 0, the last column 2w - 1 and
// the last row 2h - 1 (and beyond, for odd fine sizes). The centre results of coarse row
// h - 1 and column w - 1, which the mid-edge passes read but no pass computes, are the
// rounded mean (ties to even; float: the mean) of their two coarse neighbours.
#pragma once

#include "zvutils/img.h"

// 1 done; 0 when imageCount or guideCount is above 4, imageCount below 1 or an image is
// missing (nothing written then). Work images are guarded: 102/112/113 before anything is
// written, 103 for a damaged guard row at the end.
int CUpSampleZV2X(IMG<unsigned char, 1>* coarse[], IMG<unsigned char, 1>* fine[], int imageCount,
                  IMG<unsigned char, 1>* guide[], int guideCount, float sigma);
// Float images: the summed colour difference is not limited and its weight interpolates 13
// knots; the weight past the last knot is the last knot's. guideCount must be 1 to 4.
int CUpSampleZV2X(IMG<float, 1>* coarse[], IMG<float, 1>* fine[], int imageCount, IMG<float, 1>* guide[],
                  int guideCount, float sigma);

namespace upsample2x {
// The 8-bit weight table entry of a summed difference: trunc(max(255 exp(-i / (2 sigma)), 1)),
// where a value below 1.4 counts as 1.
unsigned char tableWeight(int i, double sigma);
// The float overload's weight of a summed difference e (piecewise linear over 13 knots).
float knotWeight(float e, float sigma);
}  // namespace upsample2x
