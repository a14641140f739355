// Look-up tables over level arrays, and palettes indexed by the sample value.
// Ranges are half-open: level k covers pLevels[k] <= x < pLevels[k+1]. Samples below
// pLevels[0] or at/above pLevels[nLevels-1] stay unchanged. Stepwise (LUT) gives
// pValues[k]; linear interpolates between pValues[k] and pValues[k+1]; cubic uses the
// Lagrange cubic through the four nearest levels (k-1..k+2, moved inwards at the
// ends). A range whose levels do not increase is never entered, so nothing divides by
// a zero width. nLevels < 2 is a size error.
#pragma once

#include "platform/ipp/ippdefs.h"

[[nodiscard]] IppStatus ippiLUT_32f_C1IR(Ipp32f* pSrcDst, int srcDstStep, IppiSize roiSize,
                                         const Ipp32f* pValues, const Ipp32f* pLevels, int nLevels);
[[nodiscard]] IppStatus ippiLUT_32f_C1R(const Ipp32f* pSrc, int srcStep, Ipp32f* pDst, int dstStep,
                                        IppiSize roiSize, const Ipp32f* pValues, const Ipp32f* pLevels,
                                        int nLevels);
[[nodiscard]] IppStatus ippiLUT_Linear_32f_C1IR(Ipp32f* pSrcDst, int srcDstStep, IppiSize roiSize,
                                                const Ipp32f* pValues, const Ipp32f* pLevels, int nLevels);
[[nodiscard]] IppStatus ippiLUT_Linear_32f_C1R(const Ipp32f* pSrc, int srcStep, Ipp32f* pDst, int dstStep,
                                               IppiSize roiSize, const Ipp32f* pValues, const Ipp32f* pLevels,
                                               int nLevels);
[[nodiscard]] IppStatus ippiLUT_Cubic_32f_C1IR(Ipp32f* pSrcDst, int srcDstStep, IppiSize roiSize,
                                               const Ipp32f* pValues, const Ipp32f* pLevels, int nLevels);
[[nodiscard]] IppStatus ippiLUT_Cubic_32f_C1R(const Ipp32f* pSrc, int srcStep, Ipp32f* pDst, int dstStep,
                                              IppiSize roiSize, const Ipp32f* pValues, const Ipp32f* pLevels,
                                              int nLevels);

// Integer samples with 32-bit levels and values; results saturate to the sample type.
[[nodiscard]] IppStatus ippiLUT_8u_C1IR(Ipp8u* pSrcDst, int srcDstStep, IppiSize roiSize,
                                        const Ipp32s* pValues, const Ipp32s* pLevels, int nLevels);
[[nodiscard]] IppStatus ippiLUT_8u_C1R(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep,
                                       IppiSize roiSize, const Ipp32s* pValues, const Ipp32s* pLevels,
                                       int nLevels);
[[nodiscard]] IppStatus ippiLUT_16u_C1IR(Ipp16u* pSrcDst, int srcDstStep, IppiSize roiSize,
                                         const Ipp32s* pValues, const Ipp32s* pLevels, int nLevels);
[[nodiscard]] IppStatus ippiLUT_16u_C1R(const Ipp16u* pSrc, int srcStep, Ipp16u* pDst, int dstStep,
                                        IppiSize roiSize, const Ipp32s* pValues, const Ipp32s* pLevels,
                                        int nLevels);
[[nodiscard]] IppStatus ippiLUT_16s_C1IR(Ipp16s* pSrcDst, int srcDstStep, IppiSize roiSize,
                                         const Ipp32s* pValues, const Ipp32s* pLevels, int nLevels);
[[nodiscard]] IppStatus ippiLUT_16s_C1R(const Ipp16s* pSrc, int srcStep, Ipp16s* pDst, int dstStep,
                                        IppiSize roiSize, const Ipp32s* pValues, const Ipp32s* pLevels,
                                        int nLevels);
// Linear, integer samples: trunc(interpolated value + 0.5)
[[nodiscard]] IppStatus ippiLUT_Linear_8u_C1IR(Ipp8u* pSrcDst, int srcDstStep, IppiSize roiSize,
                                               const Ipp32s* pValues, const Ipp32s* pLevels, int nLevels);
[[nodiscard]] IppStatus ippiLUT_Linear_8u_C1R(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep,
                                              IppiSize roiSize, const Ipp32s* pValues, const Ipp32s* pLevels,
                                              int nLevels);
[[nodiscard]] IppStatus ippiLUT_Linear_16u_C1IR(Ipp16u* pSrcDst, int srcDstStep, IppiSize roiSize,
                                                const Ipp32s* pValues, const Ipp32s* pLevels, int nLevels);
[[nodiscard]] IppStatus ippiLUT_Linear_16u_C1R(const Ipp16u* pSrc, int srcStep, Ipp16u* pDst, int dstStep,
                                               IppiSize roiSize, const Ipp32s* pValues, const Ipp32s* pLevels,
                                               int nLevels);
[[nodiscard]] IppStatus ippiLUT_Linear_16s_C1IR(Ipp16s* pSrcDst, int srcDstStep, IppiSize roiSize,
                                                const Ipp32s* pValues, const Ipp32s* pLevels, int nLevels);
[[nodiscard]] IppStatus ippiLUT_Linear_16s_C1R(const Ipp16s* pSrc, int srcStep, Ipp16s* pDst, int dstStep,
                                               IppiSize roiSize, const Ipp32s* pValues, const Ipp32s* pLevels,
                                               int nLevels);

// dst = pTable[src & ((1 << nBitSize) - 1)]; the table holds 1 << nBitSize entries.
[[nodiscard]] IppStatus ippiLUTPalette_8u_C1R(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep,
                                IppiSize roiSize, const Ipp8u* pTable, int nBitSize);
[[nodiscard]] IppStatus ippiLUTPalette_16u_C1R(const Ipp16u* pSrc, int srcStep, Ipp16u* pDst, int dstStep,
                                 IppiSize roiSize, const Ipp16u* pTable, int nBitSize);
[[nodiscard]] IppStatus ippiLUTPalette_8u32u_C1R(const Ipp8u* pSrc, int srcStep, Ipp32u* pDst, int dstStep,
                                   IppiSize roiSize, const Ipp32u* pTable, int nBitSize);
[[nodiscard]] IppStatus ippiLUTPalette_16u32u_C1R(const Ipp16u* pSrc, int srcStep, Ipp32u* pDst, int dstStep,
                                    IppiSize roiSize, const Ipp32u* pTable, int nBitSize);
