// Small whole-plane helpers of the edge-smoothing tile: copies, an offset added to planes,
// the colour transform, a separable Gaussian with replicated borders (every row and column
// filtered the same way, so a tile's edge is treated like its inside), and the 3 x 3 local
// range. Rows run in parallel.
#pragma once

#include "zvutils/img.h"

namespace zv::glemo {

void copyPlane(const GIMG<float>& src, GIMG<float>& dst);
void addToPlanes(GIMG<float>* const planes[3], float offset);

// RGB <-> Y, Cb, Cr (0.299, 0.587, 0.114 luma; chroma 0.564 (B - Y) and 0.713 (R - Y),
// centred on 0), each the exact inverse of the other but for float rounding, so what the
// smoothing leaves as it was comes back as it was. The way back clamps RGB to 0..1.
void rgbToLumaChroma(GIMG<float>* const planes[3]);
void lumaChromaToRgb(GIMG<float>* const planes[3]);

// Gaussian of standard deviation sigma (pixels) over src into dst (both the same size; dst
// may be src). Taps reach 3 sigma; a sigma below 0.3 copies.
void gaussianPlane(const GIMG<float>& src, GIMG<float>& dst, float sigma);

// blurred += the part of (original - blurred) beyond +-floor (soft shrinkage): what sticks
// out of the blur by more than the floor comes back, weaker deviations stay blurred.
void restoreBeyond(const GIMG<float>& original, GIMG<float>& blurred, float floor);

// Per pixel the smallest and largest value of its 3 x 3 neighbourhood (borders replicated).
void localRange3x3(const GIMG<float>& src, GIMG<float>& lo, GIMG<float>& hi);

}  // namespace zv::glemo
