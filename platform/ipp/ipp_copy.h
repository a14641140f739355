// Copies of image ROIs: plain, masked, channel out of / into interleaved pixels,
// planar <-> interleaved, and copies that replicate the edges into a border.
// Channel forms address the chosen channel: pSrc of C3C1R/C4C1R points at that channel
// of pixel 0; pDst of C1C3R/C1C4R likewise, and the other channels stay untouched.
#pragma once

#include "platform/ipp/ippdefs.h"

#define ZV_IPP_COPY_DECL(name, Ts, Td) \
  [[nodiscard]] IppStatus name(const Ts* pSrc, int srcStep, Td* pDst, int dstStep, IppiSize roiSize);

// plain
ZV_IPP_COPY_DECL(ippiCopy_8u_C1R, Ipp8u, Ipp8u)
ZV_IPP_COPY_DECL(ippiCopy_8u_C3R, Ipp8u, Ipp8u)
ZV_IPP_COPY_DECL(ippiCopy_8u_C4R, Ipp8u, Ipp8u)
ZV_IPP_COPY_DECL(ippiCopy_8u_AC4R, Ipp8u, Ipp8u)   // channels 0..2 of 4, alpha untouched
ZV_IPP_COPY_DECL(ippiCopy_16u_C1R, Ipp16u, Ipp16u)
ZV_IPP_COPY_DECL(ippiCopy_16u_C3R, Ipp16u, Ipp16u)
ZV_IPP_COPY_DECL(ippiCopy_16u_C4R, Ipp16u, Ipp16u)
ZV_IPP_COPY_DECL(ippiCopy_16u_AC4R, Ipp16u, Ipp16u)
ZV_IPP_COPY_DECL(ippiCopy_16s_C1R, Ipp16s, Ipp16s)
ZV_IPP_COPY_DECL(ippiCopy_16s_C3R, Ipp16s, Ipp16s)
ZV_IPP_COPY_DECL(ippiCopy_16s_C4R, Ipp16s, Ipp16s)
ZV_IPP_COPY_DECL(ippiCopy_16s_AC4R, Ipp16s, Ipp16s)
ZV_IPP_COPY_DECL(ippiCopy_32f_C1R, Ipp32f, Ipp32f)
ZV_IPP_COPY_DECL(ippiCopy_32f_C3R, Ipp32f, Ipp32f)
ZV_IPP_COPY_DECL(ippiCopy_32f_C4R, Ipp32f, Ipp32f)
ZV_IPP_COPY_DECL(ippiCopy_32f_AC4R, Ipp32f, Ipp32f)

// channel moves
ZV_IPP_COPY_DECL(ippiCopy_8u_C3C1R, Ipp8u, Ipp8u)
ZV_IPP_COPY_DECL(ippiCopy_8u_C4C1R, Ipp8u, Ipp8u)
ZV_IPP_COPY_DECL(ippiCopy_8u_C1C3R, Ipp8u, Ipp8u)
ZV_IPP_COPY_DECL(ippiCopy_8u_C1C4R, Ipp8u, Ipp8u)
ZV_IPP_COPY_DECL(ippiCopy_16u_C3C1R, Ipp16u, Ipp16u)
ZV_IPP_COPY_DECL(ippiCopy_16u_C4C1R, Ipp16u, Ipp16u)
ZV_IPP_COPY_DECL(ippiCopy_16u_C1C3R, Ipp16u, Ipp16u)
ZV_IPP_COPY_DECL(ippiCopy_16u_C1C4R, Ipp16u, Ipp16u)
ZV_IPP_COPY_DECL(ippiCopy_16s_C3C1R, Ipp16s, Ipp16s)
ZV_IPP_COPY_DECL(ippiCopy_16s_C4C1R, Ipp16s, Ipp16s)
ZV_IPP_COPY_DECL(ippiCopy_16s_C1C3R, Ipp16s, Ipp16s)
ZV_IPP_COPY_DECL(ippiCopy_16s_C1C4R, Ipp16s, Ipp16s)
ZV_IPP_COPY_DECL(ippiCopy_32f_C3C1R, Ipp32f, Ipp32f)
ZV_IPP_COPY_DECL(ippiCopy_32f_C4C1R, Ipp32f, Ipp32f)
ZV_IPP_COPY_DECL(ippiCopy_32f_C1C3R, Ipp32f, Ipp32f)
ZV_IPP_COPY_DECL(ippiCopy_32f_C1C4R, Ipp32f, Ipp32f)
// channels 0..2 of four-channel pixels to three-channel pixels and back (alpha untouched)
ZV_IPP_COPY_DECL(ippiCopy_8u_AC4C3R, Ipp8u, Ipp8u)
ZV_IPP_COPY_DECL(ippiCopy_8u_C3AC4R, Ipp8u, Ipp8u)
ZV_IPP_COPY_DECL(ippiCopy_16u_AC4C3R, Ipp16u, Ipp16u)
ZV_IPP_COPY_DECL(ippiCopy_16u_C3AC4R, Ipp16u, Ipp16u)

#undef ZV_IPP_COPY_DECL

// masked: pixels whose mask byte is non-zero are copied, the others keep dst
#define ZV_IPP_COPYM_DECL(name, T) \
  [[nodiscard]] IppStatus name(const T* pSrc, int srcStep, T* pDst, int dstStep, IppiSize roiSize, \
                 const Ipp8u* pMask, int maskStep);
ZV_IPP_COPYM_DECL(ippiCopy_8u_C1MR, Ipp8u)
ZV_IPP_COPYM_DECL(ippiCopy_16u_C1MR, Ipp16u)
ZV_IPP_COPYM_DECL(ippiCopy_16s_C1MR, Ipp16s)
ZV_IPP_COPYM_DECL(ippiCopy_32f_C1MR, Ipp32f)
ZV_IPP_COPYM_DECL(ippiCopy_8u_C3MR, Ipp8u)
#undef ZV_IPP_COPYM_DECL

// planar (three planes, one step for all) <-> interleaved
#define ZV_IPP_P3C3_DECL(name, T) \
  [[nodiscard]] IppStatus name(const T* const pSrc[3], int srcStep, T* pDst, int dstStep, IppiSize roiSize);
#define ZV_IPP_C3P3_DECL(name, T) \
  [[nodiscard]] IppStatus name(const T* pSrc, int srcStep, T* const pDst[3], int dstStep, IppiSize roiSize);
ZV_IPP_P3C3_DECL(ippiCopy_8u_P3C3R, Ipp8u)
ZV_IPP_P3C3_DECL(ippiCopy_16u_P3C3R, Ipp16u)
ZV_IPP_P3C3_DECL(ippiCopy_16s_P3C3R, Ipp16s)
ZV_IPP_P3C3_DECL(ippiCopy_32f_P3C3R, Ipp32f)
ZV_IPP_C3P3_DECL(ippiCopy_8u_C3P3R, Ipp8u)
ZV_IPP_C3P3_DECL(ippiCopy_16u_C3P3R, Ipp16u)
ZV_IPP_C3P3_DECL(ippiCopy_16s_C3P3R, Ipp16s)
ZV_IPP_C3P3_DECL(ippiCopy_32f_C3P3R, Ipp32f)
#undef ZV_IPP_P3C3_DECL
#undef ZV_IPP_C3P3_DECL

// Copies src (srcRoiSize) into dst (dstRoiSize) at (leftBorderWidth, topBorderHeight)
// and fills the rest of dst by replicating the nearest edge pixel of src.
#define ZV_IPP_REPL_DECL(name, T) \
  [[nodiscard]] IppStatus name(const T* pSrc, int srcStep, IppiSize srcRoiSize, T* pDst, int dstStep, \
                 IppiSize dstRoiSize, int topBorderHeight, int leftBorderWidth);
ZV_IPP_REPL_DECL(ippiCopyReplicateBorder_8u_C1R, Ipp8u)
ZV_IPP_REPL_DECL(ippiCopyReplicateBorder_8u_C3R, Ipp8u)
ZV_IPP_REPL_DECL(ippiCopyReplicateBorder_8u_C4R, Ipp8u)
ZV_IPP_REPL_DECL(ippiCopyReplicateBorder_16u_C1R, Ipp16u)
ZV_IPP_REPL_DECL(ippiCopyReplicateBorder_16s_C1R, Ipp16s)
ZV_IPP_REPL_DECL(ippiCopyReplicateBorder_16s_C3R, Ipp16s)
ZV_IPP_REPL_DECL(ippiCopyReplicateBorder_32f_C1R, Ipp32f)
ZV_IPP_REPL_DECL(ippiCopyReplicateBorder_32f_C3R, Ipp32f)
#undef ZV_IPP_REPL_DECL

// 1-D copies
[[nodiscard]] IppStatus ippsCopy_8u(const Ipp8u* pSrc, Ipp8u* pDst, int len);
[[nodiscard]] IppStatus ippsCopy_16s(const Ipp16s* pSrc, Ipp16s* pDst, int len);
[[nodiscard]] IppStatus ippsCopy_16u(const Ipp16u* pSrc, Ipp16u* pDst, int len);
[[nodiscard]] IppStatus ippsCopy_32s(const Ipp32s* pSrc, Ipp32s* pDst, int len);
[[nodiscard]] IppStatus ippsCopy_32f(const Ipp32f* pSrc, Ipp32f* pDst, int len);
[[nodiscard]] IppStatus ippsCopy_32fc(const Ipp32fc* pSrc, Ipp32fc* pDst, int len);
