// Shift-averaged JPEG re-compression export of the adjustment engine. Nothing here throws.
#pragma once

#include "zvutils/export.h"

// Filters the first three samples of each pixel in place (is16bit: 16-bit host samples,
// else 8-bit; pixelStep and rowStride in samples). colourCode bits 0..3: subsampling
// (0 none, 1 4:2:2, other both directions); bits 4..7 zero: YCbCr coding, else RGB.
// shiftStep 1, 2, 3, 4, 8 average 64, 16, 9, 4, 1 grid offsets; reserved is not used.
// Returns the number of offsets averaged (failed round trips are left out; 0 leaves the
// image unchanged, as does a step below 1); -3 when no image is described (16-bit samples
// at an odd address included); an engine code
// e thrown inside gives e - 1000 (-599 for a missing stream buffer), any other exception
// -1000, with the image unchanged.
ZV_EXPORT int zvKoblet(int is16bit, void* pixels, int pixelStep, int rowStride, int width, int height,
                       unsigned char quality, int colourCode, int shiftStep, int reserved) noexcept;
