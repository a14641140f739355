// Sample-type conversions of image ROIs. Widening is exact; integer narrowing saturates;
// float to integer rounds by IppRoundMode (ippRndNear: half to even, ippRndZero:
// truncation) and saturates (NaN gives 0).
#pragma once

#include "platform/ipp/ippdefs.h"

#define ZV_IPP_CVT_DECL(name, Ts, Td) \
  [[nodiscard]] IppStatus name(const Ts* pSrc, int srcStep, Td* pDst, int dstStep, IppiSize roiSize);
#define ZV_IPP_CVTR_DECL(name, Ts, Td) \
  [[nodiscard]] IppStatus name(const Ts* pSrc, int srcStep, Td* pDst, int dstStep, IppiSize roiSize, \
                 IppRoundMode roundMode);

// exact widening
ZV_IPP_CVT_DECL(ippiConvert_8u16u_C1R, Ipp8u, Ipp16u)
ZV_IPP_CVT_DECL(ippiConvert_8u16u_C3R, Ipp8u, Ipp16u)
ZV_IPP_CVT_DECL(ippiConvert_8u16s_C1R, Ipp8u, Ipp16s)
ZV_IPP_CVT_DECL(ippiConvert_8u16s_C3R, Ipp8u, Ipp16s)
ZV_IPP_CVT_DECL(ippiConvert_8u32s_C1R, Ipp8u, Ipp32s)
ZV_IPP_CVT_DECL(ippiConvert_8u32f_C1R, Ipp8u, Ipp32f)
ZV_IPP_CVT_DECL(ippiConvert_8u32f_C3R, Ipp8u, Ipp32f)
ZV_IPP_CVT_DECL(ippiConvert_8u32f_C4R, Ipp8u, Ipp32f)
ZV_IPP_CVT_DECL(ippiConvert_16u32f_C1R, Ipp16u, Ipp32f)
ZV_IPP_CVT_DECL(ippiConvert_16u32f_C3R, Ipp16u, Ipp32f)
ZV_IPP_CVT_DECL(ippiConvert_16u32f_C4R, Ipp16u, Ipp32f)
ZV_IPP_CVT_DECL(ippiConvert_16s32f_C1R, Ipp16s, Ipp32f)
ZV_IPP_CVT_DECL(ippiConvert_16s32f_C3R, Ipp16s, Ipp32f)
ZV_IPP_CVT_DECL(ippiConvert_16u32s_C1R, Ipp16u, Ipp32s)
ZV_IPP_CVT_DECL(ippiConvert_16s32s_C1R, Ipp16s, Ipp32s)
ZV_IPP_CVT_DECL(ippiConvert_32s32f_C1R, Ipp32s, Ipp32f)

// saturating integer narrowing
ZV_IPP_CVT_DECL(ippiConvert_16u8u_C1R, Ipp16u, Ipp8u)
ZV_IPP_CVT_DECL(ippiConvert_16u8u_C3R, Ipp16u, Ipp8u)
ZV_IPP_CVT_DECL(ippiConvert_16s8u_C1R, Ipp16s, Ipp8u)
ZV_IPP_CVT_DECL(ippiConvert_16s8u_C3R, Ipp16s, Ipp8u)
ZV_IPP_CVT_DECL(ippiConvert_16s16u_C1R, Ipp16s, Ipp16u)
ZV_IPP_CVT_DECL(ippiConvert_16u16s_C1R, Ipp16u, Ipp16s)
ZV_IPP_CVT_DECL(ippiConvert_32s8u_C1R, Ipp32s, Ipp8u)
ZV_IPP_CVT_DECL(ippiConvert_32s16s_C1R, Ipp32s, Ipp16s)
ZV_IPP_CVT_DECL(ippiConvert_32s16u_C1R, Ipp32s, Ipp16u)

// float to integer, rounding and saturating
ZV_IPP_CVTR_DECL(ippiConvert_32f8u_C1R, Ipp32f, Ipp8u)
ZV_IPP_CVTR_DECL(ippiConvert_32f8u_C3R, Ipp32f, Ipp8u)
ZV_IPP_CVTR_DECL(ippiConvert_32f8u_C4R, Ipp32f, Ipp8u)
ZV_IPP_CVTR_DECL(ippiConvert_32f16u_C1R, Ipp32f, Ipp16u)
ZV_IPP_CVTR_DECL(ippiConvert_32f16u_C3R, Ipp32f, Ipp16u)
ZV_IPP_CVTR_DECL(ippiConvert_32f16u_C4R, Ipp32f, Ipp16u)
ZV_IPP_CVTR_DECL(ippiConvert_32f16s_C1R, Ipp32f, Ipp16s)
ZV_IPP_CVTR_DECL(ippiConvert_32f16s_C3R, Ipp32f, Ipp16s)
ZV_IPP_CVTR_DECL(ippiConvert_32f32s_C1R, Ipp32f, Ipp32s)

#undef ZV_IPP_CVT_DECL
#undef ZV_IPP_CVTR_DECL
