// Element-wise vector operations on real and complex float arrays.
#pragma once

#include "platform/ipp/ippdefs.h"

// pSrcDst[k] = pSrcDst[k] * pSrc[k] (complex product)
[[nodiscard]] IppStatus ippsMul_32fc_I(const Ipp32fc* pSrc, Ipp32fc* pSrcDst, int len);
// pDst[k] = pSrc1[k] * pSrc2[k] (complex product)
[[nodiscard]] IppStatus ippsMul_32fc(const Ipp32fc* pSrc1, const Ipp32fc* pSrc2, Ipp32fc* pDst, int len);
// complex by real: pSrcDst[k] = pSrcDst[k] * pSrc[k]
[[nodiscard]] IppStatus ippsMul_32f32fc_I(const Ipp32f* pSrc, Ipp32fc* pSrcDst, int len);
// complex by real: pDst[k] = pSrc1[k] * pSrc2[k]
[[nodiscard]] IppStatus ippsMul_32f32fc(const Ipp32f* pSrc1, const Ipp32fc* pSrc2, Ipp32fc* pDst, int len);
// pDst[k] = sqrt(re[k]^2 + im[k]^2) from separate real and imaginary arrays
[[nodiscard]] IppStatus ippsMagnitude_32f(const Ipp32f* pSrcRe, const Ipp32f* pSrcIm, Ipp32f* pDst, int len);
// pDst[k] = |pSrc[k]|
[[nodiscard]] IppStatus ippsMagnitude_32fc(const Ipp32fc* pSrc, Ipp32f* pDst, int len);
// pSrcDst[k] = pSrcDst[k] * val
[[nodiscard]] IppStatus ippsMulC_32f_I(Ipp32f val, Ipp32f* pSrcDst, int len);
// pSrcDst[k] = pSrcDst[k] / pSrc[k] (IEEE results; returns ippStsDivByZero when some
// divisor was 0)
[[nodiscard]] IppStatus ippsDiv_32f_I(const Ipp32f* pSrc, Ipp32f* pSrcDst, int len);
// pDst[k] = val / pSrc[k] (IEEE results; returns ippStsDivByZero when some divisor was 0)
[[nodiscard]] IppStatus ippsDivCRev_32f(const Ipp32f* pSrc, Ipp32f val, Ipp32f* pDst, int len);
// Magnitude sqrt(re^2 + im^2) and phase atan2(im, re) in (-pi, pi] of separate real and
// imaginary arrays, and back: re = magnitude cos(phase), im = magnitude sin(phase).
[[nodiscard]] IppStatus ippsCartToPolar_32f(const Ipp32f* pSrcRe, const Ipp32f* pSrcIm, Ipp32f* pDstMagn, Ipp32f* pDstPhase,
                              int len);
[[nodiscard]] IppStatus ippsPolarToCart_32f(const Ipp32f* pSrcMagn, const Ipp32f* pSrcPhase, Ipp32f* pDstRe, Ipp32f* pDstIm,
                              int len);
