// Median filters over a ROI; they read the mask's reach outside the ROI.
//   FilterMedian:       rectangular mask of any size anchored at `anchor` (odd
//                       squares 3x3 to 11x11 and 1-D masks of 3 or 5 are the fast
//                       cases); for an even count the upper middle value is taken.
//   FilterMedianCross:  ippMskSize3x3 = centre and its 4 neighbours,
//                       ippMskSize5x5 = centre and +-1, +-2 along row and column.
//   FilterMedianVert / FilterMedianHoriz: 1-D medians of 3 or 5 samples centred on
//                       the pixel (mask codes 1x3/3x1 give 3, 1x5/5x1 give 5).
#pragma once

#include "ipp_filter_types.h"

[[nodiscard]] IppStatus ippiFilterMedian_8u_C1R(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep,
                                  IppiSize dstRoiSize, IppiSize maskSize, IppiPoint anchor);
[[nodiscard]] IppStatus ippiFilterMedian_16s_C1R(const Ipp16s* pSrc, int srcStep, Ipp16s* pDst, int dstStep,
                                   IppiSize dstRoiSize, IppiSize maskSize, IppiPoint anchor);
[[nodiscard]] IppStatus ippiFilterMedian_32f_C1R(const Ipp32f* pSrc, int srcStep, Ipp32f* pDst, int dstStep,
                                   IppiSize dstRoiSize, IppiSize maskSize, IppiPoint anchor);

[[nodiscard]] IppStatus ippiFilterMedianCross_8u_C1R(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep,
                                       IppiSize dstRoiSize, IppiMaskSize mask);
[[nodiscard]] IppStatus ippiFilterMedianCross_16s_C1R(const Ipp16s* pSrc, int srcStep, Ipp16s* pDst,
                                        int dstStep, IppiSize dstRoiSize, IppiMaskSize mask);

[[nodiscard]] IppStatus ippiFilterMedianVert_8u_C1R(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep,
                                      IppiSize dstRoiSize, IppiMaskSize mask);
[[nodiscard]] IppStatus ippiFilterMedianVert_16s_C1R(const Ipp16s* pSrc, int srcStep, Ipp16s* pDst,
                                       int dstStep, IppiSize dstRoiSize, IppiMaskSize mask);
[[nodiscard]] IppStatus ippiFilterMedianHoriz_8u_C1R(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep,
                                       IppiSize dstRoiSize, IppiMaskSize mask);
[[nodiscard]] IppStatus ippiFilterMedianHoriz_16s_C1R(const Ipp16s* pSrc, int srcStep, Ipp16s* pDst,
                                        int dstStep, IppiSize dstRoiSize, IppiMaskSize mask);
