// Statistics over image ROIs: sum and mean (as double), extremes with and without
// position (ties: the first in row-major order), histograms and L1 differences.
#pragma once

#include "platform/ipp/ippdefs.h"

// Accepted for call compatibility; every sum here is accumulated in double.
enum IppHintAlgorithm { ippAlgHintNone = 0, ippAlgHintFast = 1, ippAlgHintAccurate = 2 };

// The total is accumulated as a 64-bit integer and converted to double once at the end.
[[nodiscard]] IppStatus ippiSum_8u_C1R(const Ipp8u* pSrc, int srcStep, IppiSize roiSize, Ipp64f* pSum);
// Interleaved three-channel pixels: sum receives the totals in channel order and must have room
// for three values. roiSize counts pixels, not samples.
[[nodiscard]] IppStatus ippiSum_8u_C3R(const Ipp8u* pSrc, int srcStep, IppiSize roiSize, Ipp64f sum[3]);
// The sum divided by roiSize.width * roiSize.height, not rounded to an integer.
[[nodiscard]] IppStatus ippiMean_8u_C1R(const Ipp8u* pSrc, int srcStep, IppiSize roiSize, Ipp64f* pMean);
// The channels are averaged separately, and the divisor is the pixel count, not three times that.
[[nodiscard]] IppStatus ippiMean_8u_C3R(const Ipp8u* pSrc, int srcStep, IppiSize roiSize, Ipp64f mean[3]);
[[nodiscard]] IppStatus ippiSum_16u_C1R(const Ipp16u* pSrc, int srcStep, IppiSize roiSize, Ipp64f* pSum);
[[nodiscard]] IppStatus ippiSum_16u_C3R(const Ipp16u* pSrc, int srcStep, IppiSize roiSize, Ipp64f sum[3]);
[[nodiscard]] IppStatus ippiMean_16u_C1R(const Ipp16u* pSrc, int srcStep, IppiSize roiSize, Ipp64f* pMean);
[[nodiscard]] IppStatus ippiMean_16u_C3R(const Ipp16u* pSrc, int srcStep, IppiSize roiSize, Ipp64f mean[3]);
// Signed samples may cancel, so the total can be zero or negative for an image that is not blank.
[[nodiscard]] IppStatus ippiSum_16s_C1R(const Ipp16s* pSrc, int srcStep, IppiSize roiSize, Ipp64f* pSum);
[[nodiscard]] IppStatus ippiSum_16s_C3R(const Ipp16s* pSrc, int srcStep, IppiSize roiSize, Ipp64f sum[3]);
[[nodiscard]] IppStatus ippiMean_16s_C1R(const Ipp16s* pSrc, int srcStep, IppiSize roiSize, Ipp64f* pMean);
[[nodiscard]] IppStatus ippiMean_16s_C3R(const Ipp16s* pSrc, int srcStep, IppiSize roiSize, Ipp64f mean[3]);
// The hint may be omitted, which lets this be called with the same arguments as the integer
// versions.
[[nodiscard]] IppStatus ippiSum_32f_C1R(const Ipp32f* pSrc, int srcStep, IppiSize roiSize, Ipp64f* pSum,
                          IppHintAlgorithm hint = ippAlgHintNone);
// Accumulates one double per channel, whereas the C1R form spreads its single channel over
// interleaved partial sums.
[[nodiscard]] IppStatus ippiSum_32f_C3R(const Ipp32f* pSrc, int srcStep, IppiSize roiSize, Ipp64f sum[3],
                          IppHintAlgorithm hint = ippAlgHintNone);
// Shares its accumulation with ippiSum_32f_C1R, so it equals that function's result divided by the
// pixel count.
[[nodiscard]] IppStatus ippiMean_32f_C1R(const Ipp32f* pSrc, int srcStep, IppiSize roiSize, Ipp64f* pMean,
                           IppHintAlgorithm hint = ippAlgHintNone);
[[nodiscard]] IppStatus ippiMean_32f_C3R(const Ipp32f* pSrc, int srcStep, IppiSize roiSize, Ipp64f mean[3],
                           IppHintAlgorithm hint = ippAlgHintNone);

// The extreme is returned in the image's own sample type, unlike sums and means, which are
// doubles.
[[nodiscard]] IppStatus ippiMin_8u_C1R(const Ipp8u* pSrc, int srcStep, IppiSize roiSize, Ipp8u* pMin);
[[nodiscard]] IppStatus ippiMax_8u_C1R(const Ipp8u* pSrc, int srcStep, IppiSize roiSize, Ipp8u* pMax);
// Both outputs are required: if either is null the call returns ippStsNullPtrErr and writes
// neither. It reads the ROI twice, so calling it costs about as much as separate min and max
// calls.
[[nodiscard]] IppStatus ippiMinMax_8u_C1R(const Ipp8u* pSrc, int srcStep, IppiSize roiSize, Ipp8u* pMin,
                                          Ipp8u* pMax);
// pIndexX and pIndexY receive the column and row counted from the ROI's top-left sample, starting
// at 0. Either may be null when it is not wanted; pMin is not optional.
[[nodiscard]] IppStatus ippiMinIndx_8u_C1R(const Ipp8u* pSrc, int srcStep, IppiSize roiSize, Ipp8u* pMin,
                                           int* pIndexX, int* pIndexY);
// Mirrors the minimum version. If the maximum occurs at (5, 0) and (2, 1), the result is x = 5, y
// = 0, because the earlier row wins over the smaller column.
[[nodiscard]] IppStatus ippiMaxIndx_8u_C1R(const Ipp8u* pSrc, int srcStep, IppiSize roiSize, Ipp8u* pMax,
                                           int* pIndexX, int* pIndexY);
[[nodiscard]] IppStatus ippiMin_16u_C1R(const Ipp16u* pSrc, int srcStep, IppiSize roiSize, Ipp16u* pMin);
[[nodiscard]] IppStatus ippiMax_16u_C1R(const Ipp16u* pSrc, int srcStep, IppiSize roiSize, Ipp16u* pMax);
// As for 8-bit images, both result pointers must be non-null.
[[nodiscard]] IppStatus ippiMinMax_16u_C1R(const Ipp16u* pSrc, int srcStep, IppiSize roiSize, Ipp16u* pMin,
                                           Ipp16u* pMax);
[[nodiscard]] IppStatus ippiMinIndx_16u_C1R(const Ipp16u* pSrc, int srcStep, IppiSize roiSize, Ipp16u* pMin,
                                            int* pIndexX, int* pIndexY);
[[nodiscard]] IppStatus ippiMaxIndx_16u_C1R(const Ipp16u* pSrc, int srcStep, IppiSize roiSize, Ipp16u* pMax,
                                            int* pIndexX, int* pIndexY);
[[nodiscard]] IppStatus ippiMin_16s_C1R(const Ipp16s* pSrc, int srcStep, IppiSize roiSize, Ipp16s* pMin);
[[nodiscard]] IppStatus ippiMax_16s_C1R(const Ipp16s* pSrc, int srcStep, IppiSize roiSize, Ipp16s* pMax);
[[nodiscard]] IppStatus ippiMinMax_16s_C1R(const Ipp16s* pSrc, int srcStep, IppiSize roiSize, Ipp16s* pMin,
                                           Ipp16s* pMax);
// The comparison is signed, so the most negative sample is reported, not the one nearest zero.
[[nodiscard]] IppStatus ippiMinIndx_16s_C1R(const Ipp16s* pSrc, int srcStep, IppiSize roiSize, Ipp16s* pMin,
                                            int* pIndexX, int* pIndexY);
[[nodiscard]] IppStatus ippiMaxIndx_16s_C1R(const Ipp16s* pSrc, int srcStep, IppiSize roiSize, Ipp16s* pMax,
                                            int* pIndexX, int* pIndexY);
[[nodiscard]] IppStatus ippiMin_32f_C1R(const Ipp32f* pSrc, int srcStep, IppiSize roiSize, Ipp32f* pMin);
[[nodiscard]] IppStatus ippiMax_32f_C1R(const Ipp32f* pSrc, int srcStep, IppiSize roiSize, Ipp32f* pMax);
[[nodiscard]] IppStatus ippiMinMax_32f_C1R(const Ipp32f* pSrc, int srcStep, IppiSize roiSize, Ipp32f* pMin,
                                           Ipp32f* pMax);
// The position is found by exact equality with the reported value, without a tolerance.
[[nodiscard]] IppStatus ippiMinIndx_32f_C1R(const Ipp32f* pSrc, int srcStep, IppiSize roiSize, Ipp32f* pMin,
                                            int* pIndexX, int* pIndexY);
[[nodiscard]] IppStatus ippiMaxIndx_32f_C1R(const Ipp32f* pSrc, int srcStep, IppiSize roiSize, Ipp32f* pMax,
                                            int* pIndexX, int* pIndexY);

// pHist[k] counts pixels with pLevels[k] <= x < pLevels[k+1], k = 0..nLevels-2.
[[nodiscard]] IppStatus ippiHistogramRange_8u_C1R(const Ipp8u* pSrc, int srcStep, IppiSize roiSize,
                                    Ipp32s* pHist, const Ipp32s* pLevels, int nLevels);
// pLevels holds nLevels limits but pHist needs only nLevels - 1 entries, which are reset at the
// start of the call. Samples below the first level or at or above the last are not counted.
// nLevels below 2 gives ippStsSizeErr.
[[nodiscard]] IppStatus ippiHistogramRange_16u_C1R(const Ipp16u* pSrc, int srcStep, IppiSize roiSize,
                                     Ipp32s* pHist, const Ipp32s* pLevels, int nLevels);
// Levels are signed as well, so bins may lie below zero or straddle it.
[[nodiscard]] IppStatus ippiHistogramRange_16s_C1R(const Ipp16s* pSrc, int srcStep, IppiSize roiSize,
                                     Ipp32s* pHist, const Ipp32s* pLevels, int nLevels);
// Takes its levels as floats, in line with the samples; there is no evenly spaced counterpart for
// float images here.
[[nodiscard]] IppStatus ippiHistogramRange_32f_C1R(const Ipp32f* pSrc, int srcStep, IppiSize roiSize,
                                     Ipp32s* pHist, const Ipp32f* pLevels, int nLevels);
// As HistogramRange over nLevels evenly spaced levels from lowerLevel to upperLevel,
// written to pLevels (level k = lower + k * (upper - lower) / (nLevels - 1), integer).
[[nodiscard]] IppStatus ippiHistogramEven_8u_C1R(const Ipp8u* pSrc, int srcStep, IppiSize roiSize,
                                   Ipp32s* pHist, Ipp32s* pLevels, int nLevels,
                                   Ipp32s lowerLevel, Ipp32s upperLevel);
// pLevels is an output and needs room for nLevels values, one more than pHist. To count the sample
// value 65535 as well, upperLevel must be at least 65536, since the last limit is exclusive.
[[nodiscard]] IppStatus ippiHistogramEven_16u_C1R(const Ipp16u* pSrc, int srcStep, IppiSize roiSize,
                                    Ipp32s* pHist, Ipp32s* pLevels, int nLevels,
                                    Ipp32s lowerLevel, Ipp32s upperLevel);
// lowerLevel may be negative: -1000 to 1000 with 5 levels gives -1000, -500, 0, 500, 1000 and so
// four bins.
[[nodiscard]] IppStatus ippiHistogramEven_16s_C1R(const Ipp16s* pSrc, int srcStep, IppiSize roiSize,
                                    Ipp32s* pHist, Ipp32s* pLevels, int nLevels,
                                    Ipp32s lowerLevel, Ipp32s upperLevel);

// Sum of |src1 - src2| over the ROI.
[[nodiscard]] IppStatus ippiNormDiff_L1_8u_C1R(const Ipp8u* pSrc1, int src1Step, const Ipp8u* pSrc2,
                                               int src2Step, IppiSize roiSize, Ipp64f* pValue);
// The two images have separate steps but share one ROI size. The sum is kept in 64-bit integers
// and converted to double at the end.
[[nodiscard]] IppStatus ippiNormDiff_L1_16u_C1R(const Ipp16u* pSrc1, int src1Step, const Ipp16u* pSrc2,
                                                int src2Step, IppiSize roiSize, Ipp64f* pValue);
// Differences are taken in int, so the extreme pair -32768 and 32767 contributes its full 65535.
[[nodiscard]] IppStatus ippiNormDiff_L1_16s_C1R(const Ipp16s* pSrc1, int src1Step, const Ipp16s* pSrc2,
                                                int src2Step, IppiSize roiSize, Ipp64f* pValue);
// Differences are formed and summed in double; the hint is accepted but does not change the
// result.
[[nodiscard]] IppStatus ippiNormDiff_L1_32f_C1R(const Ipp32f* pSrc1, int src1Step, const Ipp32f* pSrc2,
                                  int src2Step, IppiSize roiSize, Ipp64f* pValue,
                                  IppHintAlgorithm hint = ippAlgHintNone);
