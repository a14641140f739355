// Flood fill of 8-bit planes with zero tolerance: the region of pixels that equal the
// seed's value and connect to it (4-connected: across edges; 8-connected: also across
// corners) takes newVal, and its pixel count, value and bounding rectangle are reported.
// A scanline fill with an explicit stack of spans in the caller's buffer (no recursion);
// the buffer size that ippiFloodFillGetSize gives holds the stack of any region.
#pragma once

#include "platform/ipp/ippdefs.h"

struct IppiConnectedComp {
  Ipp64f area;      // pixels filled
  Ipp64f value[3];  // newVal, 0, 0
  IppiRect rect;    // bounding rectangle of the filled pixels
};

// Bytes of work buffer a fill of roiSize needs; ippStsSizeErr for an empty region or one
// whose buffer would not fit an int.
[[nodiscard]] IppStatus ippiFloodFillGetSize(IppiSize roiSize, int* pBufSize);

// ippStsOutOfRangeErr when the seed lies outside the region, ippStsStepErr for a step
// shorter than a row; nothing is written then.
[[nodiscard]] IppStatus ippiFloodFill_4Con_8u_C1IR(Ipp8u* pImage, int imageStep, IppiSize roiSize, IppiPoint seed,
                                     Ipp8u newVal, IppiConnectedComp* pRegion, Ipp8u* pBuffer);
[[nodiscard]] IppStatus ippiFloodFill_8Con_8u_C1IR(Ipp8u* pImage, int imageStep, IppiSize roiSize, IppiPoint seed,
                                     Ipp8u newVal, IppiConnectedComp* pRegion, Ipp8u* pBuffer);
