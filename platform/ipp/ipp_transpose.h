// Transposes of image ROIs: dst(x, y) = src(y, x). roiSize is the source size, so dst
// is roiSize.height wide and roiSize.width tall. In-place forms need a square ROI.
#pragma once

#include "platform/ipp/ippdefs.h"

#define ZV_IPP_TRANSPOSE_DECL(T, suf, ch)                                                        \
  [[nodiscard]] IppStatus ippiTranspose_##suf##_##ch##R(const T* pSrc, int srcStep, T* pDst, int dstStep,      \
                                          IppiSize roiSize);                                     \
  [[nodiscard]] IppStatus ippiTranspose_##suf##_##ch##IR(T* pSrcDst, int srcDstStep, IppiSize roiSize);
ZV_IPP_TRANSPOSE_DECL(Ipp8u, 8u, C1)
ZV_IPP_TRANSPOSE_DECL(Ipp8u, 8u, C3)
ZV_IPP_TRANSPOSE_DECL(Ipp8u, 8u, C4)
ZV_IPP_TRANSPOSE_DECL(Ipp16u, 16u, C1)
ZV_IPP_TRANSPOSE_DECL(Ipp16s, 16s, C1)
ZV_IPP_TRANSPOSE_DECL(Ipp32f, 32f, C1)
ZV_IPP_TRANSPOSE_DECL(Ipp32f, 32f, C3)
#undef ZV_IPP_TRANSPOSE_DECL
