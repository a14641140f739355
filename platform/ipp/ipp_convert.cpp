// Sample-type conversions: exact widening, saturating narrowing, and float to integer
// with half-to-even or truncating rounding (both saturating).
#include "platform/ipp/ipp_convert.h"

#include "platform/ipp/ipp_core_detail.h"

using namespace zvipp::detail;

namespace {

template <class Ts, class Td, int Ch>
IppStatus convertInt(const Ts* pSrc, int srcStep, Td* pDst, int dstStep, IppiSize roi) {
  ZV_IPP_RETURN_IF(check(roi, pSrc, pDst).steps(srcStep, dstStep));
  if constexpr (std::is_floating_point_v<Td>) {
    mapRows<Ch, Ch>(pSrc, srcStep, pDst, dstStep, roi, [](Ts v, int) { return static_cast<Td>(v); });
  } else {
    // Widen to a type holding both ranges, then clamp.
    using Wide = std::conditional_t<(sizeof(Ts) < 4 && sizeof(Td) < 4), int, std::int64_t>;
    mapRows<Ch, Ch>(pSrc, srcStep, pDst, dstStep, roi,
                    [](Ts v, int) { return saturateInt<Td>(static_cast<Wide>(v)); });
  }
  return ippStsNoErr;
}

template <class Td, int Ch>
IppStatus convertFloat(const Ipp32f* pSrc, int srcStep, Td* pDst, int dstStep, IppiSize roi, IppRoundMode mode) {
  ZV_IPP_RETURN_IF(check(roi, pSrc, pDst).steps(srcStep, dstStep));
  if (mode == ippRndNear)
    mapRows<Ch, Ch>(pSrc, srcStep, pDst, dstStep, roi, [](Ipp32f v, int) { return floatToInt<Td, true>(v); });
  else if (mode == ippRndZero)
    mapRows<Ch, Ch>(pSrc, srcStep, pDst, dstStep, roi, [](Ipp32f v, int) { return floatToInt<Td, false>(v); });
  else
    return ippStsNotSupportedModeErr;
  return ippStsNoErr;
}

}  // namespace

#define ZV_CVT(name, Ts, Td, Ch) \
  IppStatus name(const Ts* s, int ss, Td* d, int ds, IppiSize r) { return convertInt<Ts, Td, Ch>(s, ss, d, ds, r); }
#define ZV_CVTR(name, Td, Ch)                                                          \
  IppStatus name(const Ipp32f* s, int ss, Td* d, int ds, IppiSize r, IppRoundMode m) { \
    return convertFloat<Td, Ch>(s, ss, d, ds, r, m);                                   \
  }

ZV_CVT(ippiConvert_8u16u_C1R, Ipp8u, Ipp16u, 1)
ZV_CVT(ippiConvert_8u16u_C3R, Ipp8u, Ipp16u, 3)
ZV_CVT(ippiConvert_8u16s_C1R, Ipp8u, Ipp16s, 1)
ZV_CVT(ippiConvert_8u16s_C3R, Ipp8u, Ipp16s, 3)
ZV_CVT(ippiConvert_8u32s_C1R, Ipp8u, Ipp32s, 1)
ZV_CVT(ippiConvert_8u32f_C1R, Ipp8u, Ipp32f, 1)
ZV_CVT(ippiConvert_8u32f_C3R, Ipp8u, Ipp32f, 3)
ZV_CVT(ippiConvert_8u32f_C4R, Ipp8u, Ipp32f, 4)
ZV_CVT(ippiConvert_16u32f_C1R, Ipp16u, Ipp32f, 1)
ZV_CVT(ippiConvert_16u32f_C3R, Ipp16u, Ipp32f, 3)
ZV_CVT(ippiConvert_16u32f_C4R, Ipp16u, Ipp32f, 4)
ZV_CVT(ippiConvert_16s32f_C1R, Ipp16s, Ipp32f, 1)
ZV_CVT(ippiConvert_16s32f_C3R, Ipp16s, Ipp32f, 3)
ZV_CVT(ippiConvert_16u32s_C1R, Ipp16u, Ipp32s, 1)
ZV_CVT(ippiConvert_16s32s_C1R, Ipp16s, Ipp32s, 1)
ZV_CVT(ippiConvert_32s32f_C1R, Ipp32s, Ipp32f, 1)
ZV_CVT(ippiConvert_16u8u_C1R, Ipp16u, Ipp8u, 1)
ZV_CVT(ippiConvert_16u8u_C3R, Ipp16u, Ipp8u, 3)
ZV_CVT(ippiConvert_16s8u_C1R, Ipp16s, Ipp8u, 1)
ZV_CVT(ippiConvert_16s8u_C3R, Ipp16s, Ipp8u, 3)
ZV_CVT(ippiConvert_16s16u_C1R, Ipp16s, Ipp16u, 1)
ZV_CVT(ippiConvert_16u16s_C1R, Ipp16u, Ipp16s, 1)
ZV_CVT(ippiConvert_32s8u_C1R, Ipp32s, Ipp8u, 1)
ZV_CVT(ippiConvert_32s16s_C1R, Ipp32s, Ipp16s, 1)
ZV_CVT(ippiConvert_32s16u_C1R, Ipp32s, Ipp16u, 1)
ZV_CVTR(ippiConvert_32f8u_C1R, Ipp8u, 1)
ZV_CVTR(ippiConvert_32f8u_C3R, Ipp8u, 3)
ZV_CVTR(ippiConvert_32f8u_C4R, Ipp8u, 4)
ZV_CVTR(ippiConvert_32f16u_C1R, Ipp16u, 1)
ZV_CVTR(ippiConvert_32f16u_C3R, Ipp16u, 3)
ZV_CVTR(ippiConvert_32f16u_C4R, Ipp16u, 4)
ZV_CVTR(ippiConvert_32f16s_C1R, Ipp16s, 1)
ZV_CVTR(ippiConvert_32f16s_C3R, Ipp16s, 3)
ZV_CVTR(ippiConvert_32f32s_C1R, Ipp32s, 1)
#undef ZV_CVT
#undef ZV_CVTR
