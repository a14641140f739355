// Fixed-mask Gaussians centred on each ROI pixel (reads 1 or 2 pixels around it).
//   3x3: (1 2 1)^T (1 2 1) / 16; integer result (sum + 7 + ((sum >> 4) & 1)) >> 4,
//        i.e. rounded to nearest with ties to even.
//   5x5: rows 2 7 12 7 2 / 7 31 52 31 7 / 12 52 127 52 12 / 7 31 52 31 7 / 2 7 12 7 2,
//        over 571; 8u result ((sum + 286) * 29382) >> 24, 16-bit results
//        (sum * 7521834 + 2148557548) >> 32 in 64 bits, then saturated.
// Float forms use the same weights divided by 16 or 571.
#pragma once

#include "ipp_filter_types.h"

[[nodiscard]] IppStatus ippiFilterGauss_8u_C1R(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep,
                                 IppiSize dstRoiSize, IppiMaskSize mask);
[[nodiscard]] IppStatus ippiFilterGauss_16s_C1R(const Ipp16s* pSrc, int srcStep, Ipp16s* pDst, int dstStep,
                                  IppiSize dstRoiSize, IppiMaskSize mask);
[[nodiscard]] IppStatus ippiFilterGauss_16u_C1R(const Ipp16u* pSrc, int srcStep, Ipp16u* pDst, int dstStep,
                                  IppiSize dstRoiSize, IppiMaskSize mask);
[[nodiscard]] IppStatus ippiFilterGauss_32f_C1R(const Ipp32f* pSrc, int srcStep, Ipp32f* pDst, int dstStep,
                                  IppiSize dstRoiSize, IppiMaskSize mask);
