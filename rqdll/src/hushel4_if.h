// Exports of the noise-reduction engine proper. Nothing here throws.
#pragma once

#include "zvenhlib/hu4/hu4_noise_estimate.h"
#include "zvutils/export.h"

// Measures the noise of a host image (types 1 and 3) and writes the six floats of out:
// 1 written; 0 with the defaults {1e-5 x 5, 0.3} in out (when given) for an image
// smaller than 148 x 148, a type other than 1 and 3, a missing pointer, a non-positive
// size or unusable rows; an engine code e thrown inside gives e - 1000, any other
// exception -1000, out keeping the defaults. The image's rows are only read.
ZV_EXPORT int zvHu4NoiseEst(PSImage* image, Hu4NoiseEstimate* out) noexcept;
