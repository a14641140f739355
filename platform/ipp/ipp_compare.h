// Comparisons of image ROIs into 8-bit masks: 255 where "src1 op src2" (or
// "src op value") holds, else 0.
#pragma once

#include "platform/ipp/ippdefs.h"

#define ZV_IPP_CMP_DECL(T, suf)                                                                  \
  [[nodiscard]] IppStatus ippiCompare_##suf##_C1R(const T* pSrc1, int src1Step, const T* pSrc2, int src2Step,  \
                                    Ipp8u* pDst, int dstStep, IppiSize roiSize,                  \
                                    IppCmpOp ippCmpOp);                                          \
  [[nodiscard]] IppStatus ippiCompareC_##suf##_C1R(const T* pSrc, int srcStep, T value, Ipp8u* pDst,           \
                                     int dstStep, IppiSize roiSize, IppCmpOp ippCmpOp);
ZV_IPP_CMP_DECL(Ipp8u, 8u)
ZV_IPP_CMP_DECL(Ipp16u, 16u)
ZV_IPP_CMP_DECL(Ipp16s, 16s)
ZV_IPP_CMP_DECL(Ipp32f, 32f)
#undef ZV_IPP_CMP_DECL
