// Row and column filter pipelines: the row pipeline filters each of the ROI's rows
// into a row given by pointer and makes up the columns outside the ROI by a border
// mode; the column pipeline combines rows given by pointers, so the caller decides
// what lies above and below (output row y = sum_k kernel[k] * ppSrc[y + k]).
// Row kernels are correlations anchored at xAnchor. Work buffers come from the
// size queries. The 16s forms take 16-bit taps, sum in 32 bits and divide by the
// divisor rounding to nearest with ties to even, saturated to 16 bits.
#pragma once

#include "ipp_filter_types.h"

[[nodiscard]] IppStatus ippiFilterRowBorderPipelineGetBufferSize_32f_C1R(IppiSize roiSize, int kernelSize,
                                                           int* pBufferSize);
[[nodiscard]] IppStatus ippiFilterRowBorderPipelineGetBufferSize_16s_C1R(IppiSize roiSize, int kernelSize,
                                                           int* pBufferSize);
[[nodiscard]] IppStatus ippiFilterColumnPipelineGetBufferSize_32f_C1R(IppiSize roiSize, int kernelSize,
                                                        int* pBufferSize);
[[nodiscard]] IppStatus ippiFilterColumnPipelineGetBufferSize_16s_C1R(IppiSize roiSize, int kernelSize,
                                                        int* pBufferSize);

[[nodiscard]] IppStatus ippiFilterRowBorderPipeline_32f_C1R(const Ipp32f* pSrc, int srcStep, Ipp32f** ppDst,
                                              IppiSize roiSize, const Ipp32f* pKernel,
                                              int kernelSize, int xAnchor,
                                              IppiBorderType borderType, Ipp32f borderValue,
                                              Ipp8u* pBuffer);
[[nodiscard]] IppStatus ippiFilterRowBorderPipeline_16s_C1R(const Ipp16s* pSrc, int srcStep, Ipp16s** ppDst,
                                              IppiSize roiSize, const Ipp16s* pKernel,
                                              int kernelSize, int xAnchor,
                                              IppiBorderType borderType, Ipp16s borderValue,
                                              int divisor, Ipp8u* pBuffer);

[[nodiscard]] IppStatus ippiFilterColumnPipeline_32f_C1R(const Ipp32f** ppSrc, Ipp32f* pDst, int dstStep,
                                           IppiSize dstRoiSize, const Ipp32f* pKernel,
                                           int kernelSize, Ipp8u* pBuffer);
[[nodiscard]] IppStatus ippiFilterColumnPipeline_16s_C1R(const Ipp16s** ppSrc, Ipp16s* pDst, int dstStep,
                                           IppiSize dstRoiSize, const Ipp16s* pKernel,
                                           int kernelSize, int divisor, Ipp8u* pBuffer);
