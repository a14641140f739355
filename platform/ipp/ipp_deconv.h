// Lucy-Richardson deconvolution of one float plane with a square point-spread function.
//   f0 = src;  f(k+1) = f(k) * corr(K, src / max(conv(K, f(k)), threshold))
// conv is the convolution with the kernel, corr the correlation (the convolution with the
// flipped kernel); the threshold keeps the division away from zero and tiny values.
// Both read mirrored borders (reflect-101: ... 2 1 | 0 1 2 ... w-2 w-1 | w-2 w-3 ...)
// computed from the ROI itself, so nothing outside the ROI is read.
#pragma once

#include "platform/ipp/ippdefs.h"

struct IppiDeconvLR_32f_C1R;

// kernelSize x kernelSize kernel (odd size, copied), rows one after another; maxRoi bounds
// (roi width + kernelSize - 1, roi height + kernelSize - 1) of later calls.
[[nodiscard]] IppStatus ippiDeconvLRInitAlloc_32f_C1R(IppiDeconvLR_32f_C1R** ppDeconvLR, const Ipp32f* pKernel, int kernelSize,
                                        IppiSize maxRoi, Ipp32f threshold);
// numIter iterations from src into dst (different images) over roiSize.
[[nodiscard]] IppStatus ippiDeconvLR_32f_C1R(const Ipp32f* pSrc, int srcStep, Ipp32f* pDst, int dstStep, IppiSize roiSize,
                               int numIter, IppiDeconvLR_32f_C1R* pDeconvLR);
[[nodiscard]] IppStatus ippiDeconvLRFree_32f_C1R(IppiDeconvLR_32f_C1R* pDeconvLR);
