// Hue-lightness-saturation conversion of interleaved float RGB (hexcone model).
// All three components run 0..1: H is the hue as a fraction of a turn in [0, 1)
// (0 red, 1/3 green, 2/3 blue), L = (max + min) / 2, S = (max - min) / (max + min) for
// L <= 0.5, else (max - min) / (2 - max - min); greys get H = S = 0. The inverse is the
// classic m1/m2 construction. src and dst may be the same image (in-place use).
#pragma once

#include "platform/ipp/ippdefs.h"

[[nodiscard]] IppStatus ippiRGBToHLS_32f_C3R(const Ipp32f* pSrc, int srcStep, Ipp32f* pDst, int dstStep, IppiSize roiSize);
[[nodiscard]] IppStatus ippiHLSToRGB_32f_C3R(const Ipp32f* pSrc, int srcStep, Ipp32f* pDst, int dstStep, IppiSize roiSize);
