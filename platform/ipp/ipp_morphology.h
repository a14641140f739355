// Grey-level morphology: rectangular local maximum / minimum anchored at `anchor`,
// and the 3x3 erosion (minimum) and dilation (maximum) centred on each pixel. All
// read the mask's reach outside the ROI. The in-place forms (C1IR) work on the
// original values, as if from a copy.
#pragma once

#include "ipp_filter_types.h"

[[nodiscard]] IppStatus ippiFilterMax_8u_C1R(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep,
                               IppiSize dstRoiSize, IppiSize maskSize, IppiPoint anchor);
[[nodiscard]] IppStatus ippiFilterMin_8u_C1R(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep,
                               IppiSize dstRoiSize, IppiSize maskSize, IppiPoint anchor);
[[nodiscard]] IppStatus ippiFilterMax_16s_C1R(const Ipp16s* pSrc, int srcStep, Ipp16s* pDst, int dstStep,
                                IppiSize dstRoiSize, IppiSize maskSize, IppiPoint anchor);
[[nodiscard]] IppStatus ippiFilterMin_16s_C1R(const Ipp16s* pSrc, int srcStep, Ipp16s* pDst, int dstStep,
                                IppiSize dstRoiSize, IppiSize maskSize, IppiPoint anchor);
[[nodiscard]] IppStatus ippiFilterMax_32f_C1R(const Ipp32f* pSrc, int srcStep, Ipp32f* pDst, int dstStep,
                                IppiSize dstRoiSize, IppiSize maskSize, IppiPoint anchor);
[[nodiscard]] IppStatus ippiFilterMin_32f_C1R(const Ipp32f* pSrc, int srcStep, Ipp32f* pDst, int dstStep,
                                IppiSize dstRoiSize, IppiSize maskSize, IppiPoint anchor);

[[nodiscard]] IppStatus ippiErode3x3_8u_C1R(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep,
                              IppiSize roiSize);
[[nodiscard]] IppStatus ippiDilate3x3_8u_C1R(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep,
                               IppiSize roiSize);
[[nodiscard]] IppStatus ippiErode3x3_32f_C1R(const Ipp32f* pSrc, int srcStep, Ipp32f* pDst, int dstStep,
                               IppiSize roiSize);
[[nodiscard]] IppStatus ippiDilate3x3_32f_C1R(const Ipp32f* pSrc, int srcStep, Ipp32f* pDst, int dstStep,
                                IppiSize roiSize);
[[nodiscard]] IppStatus ippiErode3x3_8u_C1IR(Ipp8u* pSrcDst, int srcDstStep, IppiSize roiSize);
[[nodiscard]] IppStatus ippiDilate3x3_8u_C1IR(Ipp8u* pSrcDst, int srcDstStep, IppiSize roiSize);
[[nodiscard]] IppStatus ippiErode3x3_32f_C1IR(Ipp32f* pSrcDst, int srcDstStep, IppiSize roiSize);
[[nodiscard]] IppStatus ippiDilate3x3_32f_C1IR(Ipp32f* pSrcDst, int srcDstStep, IppiSize roiSize);
