// One-dimensional row and column filters over a ROI. The kernel is applied as a
// correlation: dst(x) = sum_k kernel[k] * src(x + k - anchor), so the filter reads
// `anchor` samples before and `kernelSize - 1 - anchor` samples after the ROI;
// the caller provides them.
//
// Integer kernels (Ipp32s taps) divide by `divisor`:
//  - 8u: sum in integers, times the single-precision reciprocal of the divisor,
//    rounded to nearest with ties to even (a power-of-two divisor is a rounding
//    shift, ties to even), saturated to 0..255;
//  - 16s: every tap divided by the divisor first, the sum formed in single
//    precision, rounded to nearest with ties AWAY from zero, saturated to 16 bits.
// Float kernels on 8u data (the 32f_8u forms) round to nearest, ties to even.
#pragma once

#include "ipp_filter_types.h"

[[nodiscard]] IppStatus ippiFilterRow_32f_C1R(const Ipp32f* pSrc, int srcStep, Ipp32f* pDst, int dstStep,
                                IppiSize dstRoiSize, const Ipp32f* pKernel, int kernelSize,
                                int xAnchor);
[[nodiscard]] IppStatus ippiFilterColumn_32f_C1R(const Ipp32f* pSrc, int srcStep, Ipp32f* pDst, int dstStep,
                                   IppiSize dstRoiSize, const Ipp32f* pKernel, int kernelSize,
                                   int yAnchor);

[[nodiscard]] IppStatus ippiFilterRow_8u_C1R(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep,
                               IppiSize dstRoiSize, const Ipp32s* pKernel, int kernelSize,
                               int xAnchor, int divisor);
[[nodiscard]] IppStatus ippiFilterColumn_8u_C1R(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep,
                                  IppiSize dstRoiSize, const Ipp32s* pKernel, int kernelSize,
                                  int yAnchor, int divisor);
[[nodiscard]] IppStatus ippiFilterRow_16s_C1R(const Ipp16s* pSrc, int srcStep, Ipp16s* pDst, int dstStep,
                                IppiSize dstRoiSize, const Ipp32s* pKernel, int kernelSize,
                                int xAnchor, int divisor);
[[nodiscard]] IppStatus ippiFilterColumn_16s_C1R(const Ipp16s* pSrc, int srcStep, Ipp16s* pDst, int dstStep,
                                   IppiSize dstRoiSize, const Ipp32s* pKernel, int kernelSize,
                                   int yAnchor, int divisor);

[[nodiscard]] IppStatus ippiFilterRow32f_8u_C1R(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep,
                                  IppiSize dstRoiSize, const Ipp32f* pKernel, int kernelSize,
                                  int xAnchor);
[[nodiscard]] IppStatus ippiFilterColumn32f_8u_C1R(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep,
                                     IppiSize dstRoiSize, const Ipp32f* pKernel, int kernelSize,
                                     int yAnchor);
