// Statistics over image ROIs: sum and mean (as double), extremes with and without
// position (ties: the first in row-major order), histograms and L1 differences.
#pragma once

#include "platform/ipp/ippdefs.h"

// Accepted for call compatibility; every sum here is accumulated in double.
enum IppHintAlgorithm { ippAlgHintNone = 0, ippAlgHintFast = 1, ippAlgHintAccurate = 2 };

#define ZV_IPP_SUMMEAN_DECL(T, suf)                                                              \
  [[nodiscard]] IppStatus ippiSum_##suf##_C1R(const T* pSrc, int srcStep, IppiSize roiSize, Ipp64f* pSum);     \
  [[nodiscard]] IppStatus ippiSum_##suf##_C3R(const T* pSrc, int srcStep, IppiSize roiSize, Ipp64f sum[3]);    \
  [[nodiscard]] IppStatus ippiMean_##suf##_C1R(const T* pSrc, int srcStep, IppiSize roiSize, Ipp64f* pMean);   \
  [[nodiscard]] IppStatus ippiMean_##suf##_C3R(const T* pSrc, int srcStep, IppiSize roiSize, Ipp64f mean[3]);
ZV_IPP_SUMMEAN_DECL(Ipp8u, 8u)
ZV_IPP_SUMMEAN_DECL(Ipp16u, 16u)
ZV_IPP_SUMMEAN_DECL(Ipp16s, 16s)
#undef ZV_IPP_SUMMEAN_DECL
[[nodiscard]] IppStatus ippiSum_32f_C1R(const Ipp32f* pSrc, int srcStep, IppiSize roiSize, Ipp64f* pSum,
                          IppHintAlgorithm hint = ippAlgHintNone);
[[nodiscard]] IppStatus ippiSum_32f_C3R(const Ipp32f* pSrc, int srcStep, IppiSize roiSize, Ipp64f sum[3],
                          IppHintAlgorithm hint = ippAlgHintNone);
[[nodiscard]] IppStatus ippiMean_32f_C1R(const Ipp32f* pSrc, int srcStep, IppiSize roiSize, Ipp64f* pMean,
                           IppHintAlgorithm hint = ippAlgHintNone);
[[nodiscard]] IppStatus ippiMean_32f_C3R(const Ipp32f* pSrc, int srcStep, IppiSize roiSize, Ipp64f mean[3],
                           IppHintAlgorithm hint = ippAlgHintNone);

#define ZV_IPP_MINMAX_DECL(T, suf)                                                               \
  [[nodiscard]] IppStatus ippiMin_##suf##_C1R(const T* pSrc, int srcStep, IppiSize roiSize, T* pMin);          \
  [[nodiscard]] IppStatus ippiMax_##suf##_C1R(const T* pSrc, int srcStep, IppiSize roiSize, T* pMax);          \
  [[nodiscard]] IppStatus ippiMinMax_##suf##_C1R(const T* pSrc, int srcStep, IppiSize roiSize, T* pMin,        \
                                   T* pMax);                                                     \
  [[nodiscard]] IppStatus ippiMinIndx_##suf##_C1R(const T* pSrc, int srcStep, IppiSize roiSize, T* pMin,       \
                                    int* pIndexX, int* pIndexY);                                 \
  [[nodiscard]] IppStatus ippiMaxIndx_##suf##_C1R(const T* pSrc, int srcStep, IppiSize roiSize, T* pMax,       \
                                    int* pIndexX, int* pIndexY);
ZV_IPP_MINMAX_DECL(Ipp8u, 8u)
ZV_IPP_MINMAX_DECL(Ipp16u, 16u)
ZV_IPP_MINMAX_DECL(Ipp16s, 16s)
ZV_IPP_MINMAX_DECL(Ipp32f, 32f)
#undef ZV_IPP_MINMAX_DECL

// pHist[k] counts pixels with pLevels[k] <= x < pLevels[k+1], k = 0..nLevels-2.
[[nodiscard]] IppStatus ippiHistogramRange_8u_C1R(const Ipp8u* pSrc, int srcStep, IppiSize roiSize,
                                    Ipp32s* pHist, const Ipp32s* pLevels, int nLevels);
[[nodiscard]] IppStatus ippiHistogramRange_16u_C1R(const Ipp16u* pSrc, int srcStep, IppiSize roiSize,
                                     Ipp32s* pHist, const Ipp32s* pLevels, int nLevels);
[[nodiscard]] IppStatus ippiHistogramRange_16s_C1R(const Ipp16s* pSrc, int srcStep, IppiSize roiSize,
                                     Ipp32s* pHist, const Ipp32s* pLevels, int nLevels);
[[nodiscard]] IppStatus ippiHistogramRange_32f_C1R(const Ipp32f* pSrc, int srcStep, IppiSize roiSize,
                                     Ipp32s* pHist, const Ipp32f* pLevels, int nLevels);
// As HistogramRange over nLevels evenly spaced levels from lowerLevel to upperLevel,
// written to pLevels (level k = lower + k * (upper - lower) / (nLevels - 1), integer).
[[nodiscard]] IppStatus ippiHistogramEven_8u_C1R(const Ipp8u* pSrc, int srcStep, IppiSize roiSize,
                                   Ipp32s* pHist, Ipp32s* pLevels, int nLevels,
                                   Ipp32s lowerLevel, Ipp32s upperLevel);
[[nodiscard]] IppStatus ippiHistogramEven_16u_C1R(const Ipp16u* pSrc, int srcStep, IppiSize roiSize,
                                    Ipp32s* pHist, Ipp32s* pLevels, int nLevels,
                                    Ipp32s lowerLevel, Ipp32s upperLevel);
[[nodiscard]] IppStatus ippiHistogramEven_16s_C1R(const Ipp16s* pSrc, int srcStep, IppiSize roiSize,
                                    Ipp32s* pHist, Ipp32s* pLevels, int nLevels,
                                    Ipp32s lowerLevel, Ipp32s upperLevel);

// Sum of |src1 - src2| over the ROI.
#define ZV_IPP_NORMDIFF_DECL(T, suf)                                                             \
  [[nodiscard]] IppStatus ippiNormDiff_L1_##suf##_C1R(const T* pSrc1, int src1Step, const T* pSrc2,            \
                                        int src2Step, IppiSize roiSize, Ipp64f* pValue);
ZV_IPP_NORMDIFF_DECL(Ipp8u, 8u)
ZV_IPP_NORMDIFF_DECL(Ipp16u, 16u)
ZV_IPP_NORMDIFF_DECL(Ipp16s, 16s)
#undef ZV_IPP_NORMDIFF_DECL
[[nodiscard]] IppStatus ippiNormDiff_L1_32f_C1R(const Ipp32f* pSrc1, int src1Step, const Ipp32f* pSrc2,
                                  int src2Step, IppiSize roiSize, Ipp64f* pValue,
                                  IppHintAlgorithm hint = ippAlgHintNone);
