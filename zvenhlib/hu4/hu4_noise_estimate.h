// The noise estimate of the noise-reduction engine: the noise of the luma and the two
// chroma planes after the noise-normalising transform, with a black/white noise model,
// measured on every fourth pixel of the image where it is flat.
#pragma once

#include "zvenhlib/hu4/hu4_noise_record.h"
#include "zvutils/host_formats.h"

inline constexpr Hu4NoiseEstimate kHu4NoiseDefaults{1e-5f, 1e-5f, 1e-5f, 1e-5f, 1e-5f, 0.3f};

// The green plane's noise model and the gain of the normaliser built from it.
struct Hu4NoiseModel {
  float black, mid, white, gain;
};

// Writes the estimate (and, when asked, the model) and returns 1, or returns 0 with
// nothing written when the image is smaller than 148 x 148. The caller checks the buffer
// (types 1 and 3). Never writes the image. Throws 102 when a work image cannot be had.
int estimateHu4Noise(const PSImage& image, Hu4NoiseEstimate& out, Hu4NoiseModel* model = nullptr);
