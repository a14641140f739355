// Transposes of image ROIs: dst(x, y) = src(y, x). roiSize is the source size, so dst
// is roiSize.height wide and roiSize.width tall. In-place forms need a square ROI.
#pragma once

#include "platform/ipp/ippdefs.h"

// Declares the transposes by sample type and channel count, each as a pair: a form with separate
// source and destination, and an in-place form with one pointer and one step. Steps count bytes
// whatever the sample type, and dropping the returned status draws a compiler warning.
[[nodiscard]] IppStatus ippiTranspose_8u_C1R(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep,
                                             IppiSize roiSize);
// A 4 x 2 ROI would turn into 2 x 4 and reach two rows below itself, hence the square.
[[nodiscard]] IppStatus ippiTranspose_8u_C1IR(Ipp8u* pSrcDst, int srcDstStep, IppiSize roiSize);
// For a 640 x 480 ROI, source rows hold 1920 bytes and destination rows 1440.
[[nodiscard]] IppStatus ippiTranspose_8u_C3R(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep,
                                             IppiSize roiSize);
[[nodiscard]] IppStatus ippiTranspose_8u_C3IR(Ipp8u* pSrcDst, int srcDstStep, IppiSize roiSize);
[[nodiscard]] IppStatus ippiTranspose_8u_C4R(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep,
                                             IppiSize roiSize);
[[nodiscard]] IppStatus ippiTranspose_8u_C4IR(Ipp8u* pSrcDst, int srcDstStep, IppiSize roiSize);
[[nodiscard]] IppStatus ippiTranspose_16u_C1R(const Ipp16u* pSrc, int srcStep, Ipp16u* pDst, int dstStep,
                                              IppiSize roiSize);
[[nodiscard]] IppStatus ippiTranspose_16u_C1IR(Ipp16u* pSrcDst, int srcDstStep, IppiSize roiSize);
[[nodiscard]] IppStatus ippiTranspose_16s_C1R(const Ipp16s* pSrc, int srcStep, Ipp16s* pDst, int dstStep,
                                              IppiSize roiSize);
[[nodiscard]] IppStatus ippiTranspose_16s_C1IR(Ipp16s* pSrcDst, int srcDstStep, IppiSize roiSize);
[[nodiscard]] IppStatus ippiTranspose_32f_C1R(const Ipp32f* pSrc, int srcStep, Ipp32f* pDst, int dstStep,
                                              IppiSize roiSize);
[[nodiscard]] IppStatus ippiTranspose_32f_C1IR(Ipp32f* pSrcDst, int srcDstStep, IppiSize roiSize);
// A pixel takes 12 bytes here, so a 100 x 50 ROI fills destination rows of 600 bytes.
[[nodiscard]] IppStatus ippiTranspose_32f_C3R(const Ipp32f* pSrc, int srcStep, Ipp32f* pDst, int dstStep,
                                              IppiSize roiSize);
[[nodiscard]] IppStatus ippiTranspose_32f_C3IR(Ipp32f* pSrcDst, int srcDstStep, IppiSize roiSize);
