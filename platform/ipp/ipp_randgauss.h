// Additive Gaussian noise with a caller-held seed: every sample of the ROI (row by row)
// gets N(mean, stdev) added. The sequence depends only on *pSeed, which is advanced so
// that the next call continues with fresh numbers. Integer forms round the noisy value
// half up and saturate.
#pragma once

#include "platform/ipp/ippdefs.h"

[[nodiscard]] IppStatus ippiAddRandGauss_Direct_32f_C1IR(Ipp32f* pSrcDst, int srcDstStep, IppiSize roiSize, Ipp32f mean,
                                           Ipp32f stdev, unsigned int* pSeed);
[[nodiscard]] IppStatus ippiAddRandGauss_Direct_16s_C1IR(Ipp16s* pSrcDst, int srcDstStep, IppiSize roiSize, Ipp16s mean,
                                           Ipp16s stdev, unsigned int* pSeed);
// channels 0..2 of four-channel pixels, the fourth left alone
[[nodiscard]] IppStatus ippiAddRandGauss_Direct_8u_AC4IR(Ipp8u* pSrcDst, int srcDstStep, IppiSize roiSize, Ipp8u mean,
                                           Ipp8u stdev, unsigned int* pSeed);
[[nodiscard]] IppStatus ippiAddRandGauss_Direct_16s_AC4IR(Ipp16s* pSrcDst, int srcDstStep, IppiSize roiSize, Ipp16s mean,
                                            Ipp16s stdev, unsigned int* pSeed);
