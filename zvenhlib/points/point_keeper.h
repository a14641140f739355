// Small bright points (stars, specks of colour) through the denoiser. The engine's chroma
// stage keeps fine colour only where it stands out of the chroma noise at its coarser
// levels or where the finished luma has an edge above a fixed floor, so a point of one to
// three pixels loses much of its colour (and, on black, spreads it into a halo). A point
// that stands out of the input's noise (so far that noise does it once in a million pixels)
// and of its surround's texture, and that the denoiser changed by more than it changes the
// noise at that level, is no noise: its pixels are taken back from the input, noise and
// all. The ring of pixels round it is taken back only where the halo the denoiser left
// there is stronger than the input's noise; a fainter halo (under strong noise) is taken
// out of the result instead, so that no noise is copied back round the point. On a
// photograph (a surround whose noise could be measured) a point no wider than one pixel
// is no star a lens drew but a hot pixel of the sensor: it is left to the denoiser.
#pragma once

#include "zvutils/host_records.h"

namespace zv::points {

struct PointKeeperSettings {
  int ringInner = 3;          // the surround: pixels at a Chebyshev distance of ringInner..ringOuter
  int ringOuter = 4;
  int footprint = 2;          // a point's pixels lie within this distance of its peak
  double falseAlarm = 1e-6;   // a peak stands out by as much as noise does this rarely a pixel ...
  float noiseSpread = 1.2f;   // ... where the surround's spread is under this many times the
                              //   measured noise (56 samples of noise read up to that by
                              //   chance); beyond it the surround holds texture, ...
  float surround = 10.0f;     // ... out of which a peak stands this many times further, but
                              //   never by more than this many times the surround's spread
  float member = 4.0f;        // a point's pixels stand out by this many times the noise
  double keptAlike = 1e-2;    // a point the denoiser changed as it changes the noise at its
                              //   level (what it takes there) is taken as changed this
                              //   rarely ...
  float pays = 1.0f;          // ... and taken back where its mean squared change per sample
                              //   is over this many times what the denoiser takes per
                              //   sample: a point keeps much of its noise through the
                              //   denoiser, so its change is mostly what was done to it
  float halo = 2.5f;          // the ring round them is taken back where the mean squared change
                              //   per sample there exceeds this many times what the
                              //   denoiser takes, some 0.75 of the input's noise variance:
                              //   over twice that variance the ring's input costs less than
                              //   the halo; else the ring's mean shift is taken out
  float oneWide = 0.5f;       // a point whose four neighbours together hold under this share
                              //   of its peak's excess over the surround is one pixel wide: a
                              //   star a lens draws, even one as narrow as a Gaussian of 0.6
                              //   pixels, spreads a quarter of its peak or more into each
                              //   neighbour, a hot pixel nothing but noise; halfway between
                              //   tells them apart
  float spreadFloor = 1.0f;   // 8-bit levels of the channel sum: a noiseless surround
  int noiseBands = 16;        // the noise is measured per band of levels of the channel sum ...
  int noiseCells = 256;       // ... on at least this many unclipped 2 x 2 cells, and on no
                              //   fewer than clipping left out
};

// Finds the points of `input` (a local maximum of the channel sum standing out of the
// median of its surround as noise does at the rate `falseAlarm`: the noise there is the
// surround's robust spread, or the noise measured on the input at the surround's level
// where that is more; where nothing could be measured, the spread alone with the
// uncertainty of its few samples; and further out of what the surround's spread holds
// beyond that noise) and copies the pixels of those that the denoiser changed more than it
// changes the noise at their level, save the one-pixel points of a surround whose noise was
// measured, from `input` into `result` (same size and type, PS_RGB8
// or PS_RGB16 rows; `result` holds the denoised image). Returns the number of peaks; 0, with `result` untouched, for
// other types or sizes.
int keepIsolatedPoints(const PSImage& input, PSImage& result, const PointKeeperSettings& settings = {});

}  // namespace zv::points
