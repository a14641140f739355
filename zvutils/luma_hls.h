// Luma and hue-lightness-saturation conversions of three float planes (values 0..1).
// HLS is the hexcone model of the primitive layer: H is the hue as a fraction of a
// turn (0 red, 1/3 green, 2/3 blue), L = (max + min)/2, S the hexcone saturation.
#pragma once

#include "zvutils/img.h"

// out = 0.299 r + 0.587 g + 0.114 b over out's region (one work plane of r's size).
// Throws 102 when the work plane cannot be had, std::invalid_argument when an input
// plane is smaller than out's region.
void rgbPlanesToLuma(const IMG<float, 1>& r, const IMG<float, 1>& g, const IMG<float, 1>& b,
                     IMG<float, 1>& out);
// The same with planes 0, 1, 2 as R, G, B.
void p3ToLuma(GIMG<float>* const planes[3], IMG<float, 1>& out);

// R, G, B planes to H, L, S planes in place over plane 0's region. Returns 1; throws 102
// when a work image cannot be had, std::invalid_argument when a plane is missing or
// smaller than plane 0's region.
int p3RGBToHLS(GIMG<float>* const planes[3]);
// H, L, S planes to R, G, B in place; every component is clamped to 0..1 first.
int p3HLSToRGB(GIMG<float>* const planes[3]);
