// Small bright points (stars, specks of colour) through the denoiser. The engine's chroma
// stage keeps fine colour only where it stands out of the chroma noise at its coarser
// levels or where the finished luma has an edge above a fixed floor, so a point of one to
// three pixels loses much of its colour (and, on black, spreads it into a halo). A point
// that stands far out of the input's noise and of a flat surround is no noise: its pixels
// are taken back from the input, noise and all, which at that contrast no one sees. The
// ring of pixels round it is taken back only where the halo the denoiser left there is
// stronger than the input's noise; a fainter halo (under strong noise) is taken out of the
// result instead, so that no noise is copied back round the point.
#pragma once

#include "zvutils/host_records.h"

namespace zv::points {

struct PointKeeperSettings {
  int ringInner = 3;          // the surround: pixels at a Chebyshev distance of ringInner..ringOuter
  int ringOuter = 4;
  int footprint = 2;          // a point's pixels lie within this distance of its peak
  float detect = 10.0f;       // a peak stands out by this many times the noise ...
  float member = 4.0f;        // ... and its pixels by this many
  float halo = 2.0f;          // the ring round them is taken back where the denoiser's mean shift
                              //   there exceeds this many times one channel's noise (which
                              //   taking it back brings), else that shift is taken out: below
                              //   twice the noise that does as well and copies no noise
  float spreadFloor = 1.0f;   // 8-bit levels of the channel sum: a noiseless surround
  int noiseBands = 16;        // the noise is measured per band of levels of the channel sum ...
  int noiseCells = 256;       // ... on at least this many unclipped 2 x 2 cells
};

// Finds the points of `input` (a local maximum of the channel sum standing out of the
// median of its surround by `detect` times the noise there: the surround's robust spread,
// or the noise measured on the input at the surround's level where that is more) and
// copies their pixels from `input` into `result` (same size and type, PS_RGB8 or PS_RGB16
// rows; `result` holds the denoised image). Returns the number of peaks; 0, with `result`
// untouched, for other types or sizes.
int keepIsolatedPoints(const PSImage& input, PSImage& result, const PointKeeperSettings& settings = {});

}  // namespace zv::points
