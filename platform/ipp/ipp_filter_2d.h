// General two-dimensional filters and box means over a ROI. Kernels are row-major
// (kernelSize.width taps per row) and applied as a correlation anchored at
// `anchor`: dst(x, y) = sum_{j,i} k[j][i] * src(x + i - anchor.x, y + j - anchor.y).
// Integer forms sum in integers and divide by the divisor rounding to nearest with
// ties to even, then saturate. Box means of integer data round the same way.
// Sobel responses are centred 3x3 correlations with
//   horizontal edges:  1  2  1 /  0 0 0 / -1 -2 -1   (row above minus row below)
//   vertical edges:   -1  0  1 / -2 0 2 / -1  0  1   (right column minus left)
#pragma once

#include "ipp_filter_types.h"

[[nodiscard]] IppStatus ippiFilter_32f_C1R(const Ipp32f* pSrc, int srcStep, Ipp32f* pDst, int dstStep,
                             IppiSize dstRoiSize, const Ipp32f* pKernel, IppiSize kernelSize,
                             IppiPoint anchor);
[[nodiscard]] IppStatus ippiFilter_8u_C1R(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep,
                            IppiSize dstRoiSize, const Ipp32s* pKernel, IppiSize kernelSize,
                            IppiPoint anchor, int divisor);
[[nodiscard]] IppStatus ippiFilter_16s_C1R(const Ipp16s* pSrc, int srcStep, Ipp16s* pDst, int dstStep,
                             IppiSize dstRoiSize, const Ipp32s* pKernel, IppiSize kernelSize,
                             IppiPoint anchor, int divisor);

[[nodiscard]] IppStatus ippiFilterBox_8u_C1R(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep,
                               IppiSize dstRoiSize, IppiSize maskSize, IppiPoint anchor);
[[nodiscard]] IppStatus ippiFilterBox_16s_C1R(const Ipp16s* pSrc, int srcStep, Ipp16s* pDst, int dstStep,
                                IppiSize dstRoiSize, IppiSize maskSize, IppiPoint anchor);
[[nodiscard]] IppStatus ippiFilterBox_32f_C1R(const Ipp32f* pSrc, int srcStep, Ipp32f* pDst, int dstStep,
                                IppiSize dstRoiSize, IppiSize maskSize, IppiPoint anchor);

[[nodiscard]] IppStatus ippiFilterSobelHoriz_32f_C1R(const Ipp32f* pSrc, int srcStep, Ipp32f* pDst, int dstStep,
                                       IppiSize dstRoiSize);
[[nodiscard]] IppStatus ippiFilterSobelVert_32f_C1R(const Ipp32f* pSrc, int srcStep, Ipp32f* pDst, int dstStep,
                                      IppiSize dstRoiSize);
