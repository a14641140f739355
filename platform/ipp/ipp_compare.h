// Comparisons of image ROIs into 8-bit masks: 255 where "src1 op src2" (or
// "src op value") holds, else 0.
#pragma once

#include "platform/ipp/ippdefs.h"

[[nodiscard]] IppStatus ippiCompare_8u_C1R(const Ipp8u* pSrc1, int src1Step, const Ipp8u* pSrc2, int src2Step,
                                           Ipp8u* pDst, int dstStep, IppiSize roiSize, IppCmpOp ippCmpOp);
[[nodiscard]] IppStatus ippiCompareC_8u_C1R(const Ipp8u* pSrc, int srcStep, Ipp8u value, Ipp8u* pDst,
                                            int dstStep, IppiSize roiSize, IppCmpOp ippCmpOp);
[[nodiscard]] IppStatus ippiCompare_16u_C1R(const Ipp16u* pSrc1, int src1Step, const Ipp16u* pSrc2,
                                            int src2Step, Ipp8u* pDst, int dstStep, IppiSize roiSize,
                                            IppCmpOp ippCmpOp);
[[nodiscard]] IppStatus ippiCompareC_16u_C1R(const Ipp16u* pSrc, int srcStep, Ipp16u value, Ipp8u* pDst,
                                             int dstStep, IppiSize roiSize, IppCmpOp ippCmpOp);
[[nodiscard]] IppStatus ippiCompare_16s_C1R(const Ipp16s* pSrc1, int src1Step, const Ipp16s* pSrc2,
                                            int src2Step, Ipp8u* pDst, int dstStep, IppiSize roiSize,
                                            IppCmpOp ippCmpOp);
[[nodiscard]] IppStatus ippiCompareC_16s_C1R(const Ipp16s* pSrc, int srcStep, Ipp16s value, Ipp8u* pDst,
                                             int dstStep, IppiSize roiSize, IppCmpOp ippCmpOp);
[[nodiscard]] IppStatus ippiCompare_32f_C1R(const Ipp32f* pSrc1, int src1Step, const Ipp32f* pSrc2,
                                            int src2Step, Ipp8u* pDst, int dstStep, IppiSize roiSize,
                                            IppCmpOp ippCmpOp);
[[nodiscard]] IppStatus ippiCompareC_32f_C1R(const Ipp32f* pSrc, int srcStep, Ipp32f value, Ipp8u* pDst,
                                             int dstStep, IppiSize roiSize, IppCmpOp ippCmpOp);
