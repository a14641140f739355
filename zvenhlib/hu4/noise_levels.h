// Noise model of one plane (values 0..1): the noise level at mid-grey and its straight-
// line extrapolations in sqrt(value) to black and to white, each from the flat pixels of
// an intensity band.
#pragma once

#include "zvutils/img.h"

// black, mid, white; a plane with fewer than 100 usable mid-band pixels gets the level
// of its 0.1..0.9 band for all three (0.005 below 30 pixels there). Returns 1.
int estimateNoiseLevels(const GIMG<float>& plane, float* black, float* mid, float* white);
