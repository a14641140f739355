// Edge sharpness of the luma: with detail = luma - Gaussian(luma, radius), the luma becomes
// luma + (sharpness - 1) x detail. Above 1 each pixel is then held inside the 3 x 3 range
// the luma had around it, so edges steepen without overshoot (no halos, no bright or dark
// rims); below 1 the luma blends towards its Gaussian and edges soften. 1 changes nothing.
#pragma once

#include "zvutils/img.h"

namespace zv::glemo {

void shapeEdgeSharpness(GIMG<float>& luma, float sharpness, float radius);

}  // namespace zv::glemo
