// Resizing of image planes and interleaved images.
//
// ippiResize_*: the source region srcRoi of an image of srcSize is scaled by xFactor,
// yFactor into the dstRoiSize pixels at pDst. Destination pixel (x, y) samples the
// source region at (x / xFactor, y / yFactor), measured in pixels from the region's
// top-left sample (the mapping of the classic resize call: no half-pixel shift). Reads
// never leave srcRoi: taps beyond its edges repeat the edge samples.
//
// ippiResizeSqrPixel_32f_C1R: pixel-area model. Pixel i covers [i, i + 1); destination
// point (x + 0.5, y + 0.5) of dstRoi maps to source point ((x + 0.5 - xShift) / xFactor,
// (y + 0.5 - yShift) / yFactor) of srcRoi (both measured from the region origins).
// Nearest neighbour takes the source pixel containing that point, so factor 1/f with
// shift 0.5 picks source pixel f * x.
//
// Kernels: nearest neighbour; linear (bilinear); cubic = Catmull-Rom (a = -0.5); super
// sampling = area average (factors <= 1; larger factors fall back to linear); Lanczos =
// 3 lobes. Integer outputs round half up and saturate.
#pragma once

#include "platform/ipp/ippdefs.h"

enum {
  IPPI_INTER_NN      = 1,
  IPPI_INTER_LINEAR  = 2,
  IPPI_INTER_CUBIC   = 4,
  IPPI_INTER_SUPER   = 8,
  IPPI_INTER_LANCZOS = 16,
};

#define ZV_IPP_RESIZE_DECL(name, T)                                                                     \
  [[nodiscard]] IppStatus name(const T* pSrc, IppiSize srcSize, int srcStep, IppiRect srcRoi, T* pDst, int dstStep, \
                 IppiSize dstRoiSize, double xFactor, double yFactor, int interpolation);

ZV_IPP_RESIZE_DECL(ippiResize_8u_C1R, Ipp8u)
ZV_IPP_RESIZE_DECL(ippiResize_8u_C3R, Ipp8u)
ZV_IPP_RESIZE_DECL(ippiResize_8u_C4R, Ipp8u)
ZV_IPP_RESIZE_DECL(ippiResize_16u_C1R, Ipp16u)
ZV_IPP_RESIZE_DECL(ippiResize_16s_C1R, Ipp16s)
ZV_IPP_RESIZE_DECL(ippiResize_32f_C1R, Ipp32f)

#undef ZV_IPP_RESIZE_DECL

// Work-buffer size for ippiResizeSqrPixel_* (written to *pSize; may be 0).
[[nodiscard]] IppStatus ippiResizeGetBufSize(IppiRect srcRoi, IppiRect dstRoi, int nChannel, int interpolation, int* pSize);

[[nodiscard]] IppStatus ippiResizeSqrPixel_32f_C1R(const Ipp32f* pSrc, IppiSize srcSize, int srcStep, IppiRect srcRoi, Ipp32f* pDst,
                                     int dstStep, IppiRect dstRoi, double xFactor, double yFactor, double xShift,
                                     double yShift, int interpolation, Ipp8u* pBuffer);
