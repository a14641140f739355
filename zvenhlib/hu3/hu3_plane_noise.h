// Noise measurements of a single float plane built on the luma noise estimator: the
// plain histogram estimate, the estimate with its noise shape, and a two-scale record
// (full and half resolution) in the layout of the six-float noise estimate. Nothing in
// the engines calls them; they serve experiments and tests of the pipeline settings.
#pragma once

#include "zvutils/img.h"

// *out = histogram estimate of the plane's noise (5 x 5 mask): 1, or 0 when the plane is
// missing or empty (*out untouched).
int hu3EstimatePlane(GIMG<float>* plane, float* out);

// out[0] = estimate, out[1] = noise shape (0 .. 1.5) of the plane: 1, or 0 as above.
int estimateImageNoise(GIMG<float>* plane, float out[2]);

// From a one-level Gaussian pyramid of the plane: out[0] = out[3] = mean of the half-size
// level; out[1], out[2] = 1.5 x estimate and shape of the full-size level; out[4], out[5]
// the same of the half-size level: 1, or 0 when the plane is missing or empty.
int hu3EstimateTwoScale(GIMG<float>* plane, float out[6]);
inline int estimatePyramidNoise(GIMG<float>* plane, float out[6]) { return hu3EstimateTwoScale(plane, out); }
