// Colour twist: an affine 3 x 4 colour matrix applied per pixel,
// out_c = twist[c][0] in_0 + twist[c][1] in_1 + twist[c][2] in_2 + twist[c][3].
// Planar forms take three plane pointers sharing one row step.
#pragma once

#include "platform/ipp/ippdefs.h"

// Three float planes in place.
[[nodiscard]] IppStatus ippiColorTwist32f_32f_IP3R(Ipp32f* const pSrcDst[3], int srcDstStep, IppiSize roiSize,
                                     const Ipp32f twist[3][4]);
// Three float planes into three others (may be the same planes).
[[nodiscard]] IppStatus ippiColorTwist32f_32f_P3R(const Ipp32f* const pSrc[3], int srcStep, Ipp32f* const pDst[3], int dstStep,
                                    IppiSize roiSize, const Ipp32f twist[3][4]);
// Interleaved three-channel float, in place.
[[nodiscard]] IppStatus ippiColorTwist32f_32f_C3IR(Ipp32f* pSrcDst, int srcDstStep, IppiSize roiSize, const Ipp32f twist[3][4]);
