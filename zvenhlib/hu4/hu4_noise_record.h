// The noise estimate of the noise-reduction engine as it crosses the library boundary
// (plain C).
#pragma once

#include <assert.h>

// Six floats crossing the library boundary; the noise-reduction export reads them back.
// Not the earlier engine's record of the same size (Hu3NoiseEstimate).
typedef struct Hu4NoiseEstimate {
  float sigmaY;      // luma noise; also the mid-grey level of the noise model
  float sigmaU;      // chroma noise, on the scale of sigmaY
  float sigmaV;
  float sigmaBlack;  // noise at black, on the scale of sigmaY
  float sigmaWhite;  // noise at white
  float tableBlend;  // blend point of the 3-D DCT threshold tables, always 0.3
} Hu4NoiseEstimate;
static_assert(sizeof(Hu4NoiseEstimate) == 24, "noise estimate layout");
