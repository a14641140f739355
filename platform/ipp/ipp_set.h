// Fills of image ROIs and vectors with a constant: whole pixels (C1/C3/C4), one channel
// of four (C4CR: pDst points at that channel of pixel 0), and masked fills (mask != 0).
#pragma once

#include "platform/ipp/ippdefs.h"

// Shared by the plane fills and the one-channel fills of interleaved images: both take a single
// sample, so the signature alone does not tell how far apart the written samples lie.
#define ZV_IPP_SET1_DECL(name, T) [[nodiscard]] IppStatus name(T value, T* pDst, int dstStep, IppiSize roiSize);
// value decays to a pointer: it must refer to N readable samples in channel order, and null gives
// ippStsNullPtrErr.
#define ZV_IPP_SETN_DECL(name, T, N) \
  [[nodiscard]] IppStatus name(const T value[N], T* pDst, int dstStep, IppiSize roiSize);
// The mask holds one byte per pixel whatever the image's sample type, and has its own row step.
#define ZV_IPP_SETM_DECL(name, T) \
  [[nodiscard]] IppStatus name(T value, T* pDst, int dstStep, IppiSize roiSize, const Ipp8u* pMask, int maskStep);

// The roiSize of these fills is in pixels. For a plane that equals samples; for the interleaved
// forms further down, a row of width w spans w times the channel count.
ZV_IPP_SET1_DECL(ippiSet_8u_C1R, Ipp8u)
ZV_IPP_SET1_DECL(ippiSet_16u_C1R, Ipp16u)
ZV_IPP_SET1_DECL(ippiSet_16s_C1R, Ipp16s)
ZV_IPP_SET1_DECL(ippiSet_32s_C1R, Ipp32s)
ZV_IPP_SET1_DECL(ippiSet_32f_C1R, Ipp32f)

ZV_IPP_SETN_DECL(ippiSet_8u_C3R, Ipp8u, 3)
ZV_IPP_SETN_DECL(ippiSet_16u_C3R, Ipp16u, 3)
ZV_IPP_SETN_DECL(ippiSet_16s_C3R, Ipp16s, 3)
ZV_IPP_SETN_DECL(ippiSet_32f_C3R, Ipp32f, 3)
ZV_IPP_SETN_DECL(ippiSet_8u_C4R, Ipp8u, 4)
ZV_IPP_SETN_DECL(ippiSet_16u_C4R, Ipp16u, 4)
ZV_IPP_SETN_DECL(ippiSet_32f_C4R, Ipp32f, 4)

// one channel of four-channel pixels
ZV_IPP_SET1_DECL(ippiSet_8u_C4CR, Ipp8u)
ZV_IPP_SET1_DECL(ippiSet_16u_C4CR, Ipp16u)
ZV_IPP_SET1_DECL(ippiSet_32f_C4CR, Ipp32f)
// one channel of three-channel pixels
ZV_IPP_SET1_DECL(ippiSet_8u_C3CR, Ipp8u)
ZV_IPP_SET1_DECL(ippiSet_16u_C3CR, Ipp16u)
ZV_IPP_SET1_DECL(ippiSet_32f_C3CR, Ipp32f)

ZV_IPP_SETM_DECL(ippiSet_8u_C1MR, Ipp8u)
ZV_IPP_SETM_DECL(ippiSet_16u_C1MR, Ipp16u)
ZV_IPP_SETM_DECL(ippiSet_16s_C1MR, Ipp16s)
ZV_IPP_SETM_DECL(ippiSet_32f_C1MR, Ipp32f)

#undef ZV_IPP_SET1_DECL
#undef ZV_IPP_SETN_DECL
#undef ZV_IPP_SETM_DECL

// 1-D fills
[[nodiscard]] IppStatus ippsSet_8u(Ipp8u value, Ipp8u* pDst, int len);
// len is a number of samples, not bytes. A null pDst gives ippStsNullPtrErr and a len of zero or
// less gives ippStsSizeErr; in both cases nothing is written.
[[nodiscard]] IppStatus ippsSet_16s(Ipp16s value, Ipp16s* pDst, int len);
[[nodiscard]] IppStatus ippsSet_16u(Ipp16u value, Ipp16u* pDst, int len);
[[nodiscard]] IppStatus ippsSet_32s(Ipp32s value, Ipp32s* pDst, int len);
[[nodiscard]] IppStatus ippsSet_32f(Ipp32f value, Ipp32f* pDst, int len);
// The zero fills run through the same code as the constant fills, so they report the same errors
// for a null pointer or a non-positive length.
[[nodiscard]] IppStatus ippsZero_8u(Ipp8u* pDst, int len);
[[nodiscard]] IppStatus ippsZero_16s(Ipp16s* pDst, int len);
[[nodiscard]] IppStatus ippsZero_16u(Ipp16u* pDst, int len);
[[nodiscard]] IppStatus ippsZero_32s(Ipp32s* pDst, int len);
[[nodiscard]] IppStatus ippsZero_32f(Ipp32f* pDst, int len);
// len counts complex values, so 2 * len floats are cleared.
[[nodiscard]] IppStatus ippsZero_32fc(Ipp32fc* pDst, int len);
