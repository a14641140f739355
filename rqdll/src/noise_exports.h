// Noise estimate export of the adjustment engine. Nothing here throws.
#pragma once

#include "zvutils/export.h"

// Measures the luma noise of a central crop of a host image (types 1, 3, 5, 6) and
// writes {mean level, 1.4 sigma, 0, mean level, 0.35 x 1.4 sigma, 0}: 1 written; -2 no
// image described or no three colour channels (out untouched); an engine code e thrown
// inside gives e - 1000, any other exception -1000.
ZV_EXPORT int zvHushelEstNoise(const void* pixels, int type, int rowBytes, int width, int height,
                               float* out) noexcept;
