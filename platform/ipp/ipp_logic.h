// Bitwise operations on 8-bit image ROIs (masks of 0/255 mostly).
#pragma once

#include "platform/ipp/ippdefs.h"

// Replaces each byte x by 255 - x, so a 0/255 mask is inverted and a second call restores the
// image.
[[nodiscard]] IppStatus ippiNot_8u_C1IR(Ipp8u* pSrcDst, int srcDstStep, IppiSize roiSize);
[[nodiscard]] IppStatus ippiNot_8u_C1R(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep, IppiSize roiSize);

// Works on bits, not on truth values: 1 and 2 give 0.
[[nodiscard]] IppStatus ippiAnd_8u_C1R(const Ipp8u* pSrc1, int src1Step, const Ipp8u* pSrc2, int src2Step,
                                       Ipp8u* pDst, int dstStep, IppiSize roiSize);
// The result replaces the second image; the first is only read.
[[nodiscard]] IppStatus ippiAnd_8u_C1IR(const Ipp8u* pSrc, int srcStep, Ipp8u* pSrcDst, int srcDstStep,
                                        IppiSize roiSize);
// Value 255 leaves the image as it is, 0 clears it.
[[nodiscard]] IppStatus ippiAndC_8u_C1IR(Ipp8u value, Ipp8u* pSrcDst, int srcDstStep, IppiSize roiSize);
// For 0/255 masks this is the union, and And is the intersection.
[[nodiscard]] IppStatus ippiOr_8u_C1R(const Ipp8u* pSrc1, int src1Step, const Ipp8u* pSrc2, int src2Step,
                                      Ipp8u* pDst, int dstStep, IppiSize roiSize);
[[nodiscard]] IppStatus ippiOr_8u_C1IR(const Ipp8u* pSrc, int srcStep, Ipp8u* pSrcDst, int srcDstStep,
                                       IppiSize roiSize);
[[nodiscard]] IppStatus ippiOrC_8u_C1IR(Ipp8u value, Ipp8u* pSrcDst, int srcDstStep, IppiSize roiSize);
// Equal samples give 0, so non-zero bytes mark where the sources differ.
[[nodiscard]] IppStatus ippiXor_8u_C1R(const Ipp8u* pSrc1, int src1Step, const Ipp8u* pSrc2, int src2Step,
                                       Ipp8u* pDst, int dstStep, IppiSize roiSize);
[[nodiscard]] IppStatus ippiXor_8u_C1IR(const Ipp8u* pSrc, int srcStep, Ipp8u* pSrcDst, int srcDstStep,
                                        IppiSize roiSize);
// Applying the same value twice restores the image; value 255 equals ippiNot.
[[nodiscard]] IppStatus ippiXorC_8u_C1IR(Ipp8u value, Ipp8u* pSrcDst, int srcDstStep, IppiSize roiSize);
