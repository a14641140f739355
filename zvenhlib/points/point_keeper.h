// Small bright points (stars, specks of colour) through the denoiser. The engine's chroma
// stage keeps fine colour only where it stands out of the chroma noise at its coarser
// levels or where the finished luma has an edge above a fixed floor, so a point of one to
// three pixels loses much of its colour (and, on black, spreads it into a halo). A point
// that stands out of the input's noise (so far that noise does it once in a million pixels)
// and of its surround, and that the denoiser changed by more than taking that noise away
// explains, is no noise: its pixels are taken back from the input, noise and all. The ring
// of pixels round it is taken back only where the halo the denoiser left there is stronger
// than the input's noise; a fainter halo (under strong noise) is taken out of the result
// instead, so that no noise is copied back round the point.
#pragma once

#include "zvutils/host_records.h"

namespace zv::points {

struct PointKeeperSettings {
  int ringInner = 3;          // the surround: pixels at a Chebyshev distance of ringInner..ringOuter
  int ringOuter = 4;
  int footprint = 2;          // a point's pixels lie within this distance of its peak
  double falseAlarm = 1e-6;   // a peak stands out by as much as noise does this rarely a pixel ...
  float member = 4.0f;        // ... and its pixels by this many times the noise
  double keptAlike = 1e-2;    // a point the denoiser left as noise allows is taken as changed
                              //   this rarely ...
  float pays = 2.0f;          // ... and taken back where its mean squared change per sample
                              //   is over this many times one channel's noise variance: the
                              //   input's noise then costs less than the change (which
                              //   holds that noise too)
  float halo = 2.0f;          // the ring round them is taken back where the denoiser's mean shift
                              //   there exceeds this many times one channel's noise (which
                              //   taking it back brings), else that shift is taken out: below
                              //   twice the noise that does as well and copies no noise
  float spreadFloor = 1.0f;   // 8-bit levels of the channel sum: a noiseless surround
  int noiseBands = 16;        // the noise is measured per band of levels of the channel sum ...
  int noiseCells = 256;       // ... on at least this many unclipped 2 x 2 cells, and on no
                              //   fewer than clipping left out
};

// Finds the points of `input` (a local maximum of the channel sum standing out of the
// median of its surround as noise does at the rate `falseAlarm`: the noise there is the
// surround's robust spread, or the noise measured on the input at the surround's level
// where that is more; where nothing could be measured, the spread alone with the
// uncertainty of its few samples) and copies the pixels of those that the denoiser changed
// from `input` into `result` (same size and type, PS_RGB8 or PS_RGB16 rows; `result`
// holds the denoised image). Returns the number of peaks; 0, with `result` untouched, for
// other types or sizes.
int keepIsolatedPoints(const PSImage& input, PSImage& result, const PointKeeperSettings& settings = {});

}  // namespace zv::points
