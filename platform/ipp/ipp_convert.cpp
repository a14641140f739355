// Sample-type conversions: exact widening, saturating narrowing, and float to integer
// with half-to-even or truncating rounding (both saturating).
#include "platform/ipp/ipp_convert.h"

#include "platform/ipp/ipp_core_detail.h"
#include "platform/ipp/ipp_simd.h"

#include <climits>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

using namespace zvipp::detail;

namespace {

// Integer samples to float, exact: one row of n samples (channels do not matter), built
// for AVX2 and the baseline, which widen several samples per instruction.
#define ZV_WIDEN_ROW(Ts)                                                                   \
  ZV_SIMD_CLONES void widenRowToFloat(const Ts* __restrict s, Ipp32f* __restrict d, int n) { \
    for (int i = 0; i < n; ++i) d[i] = static_cast<Ipp32f>(s[i]);                          \
  }
ZV_WIDEN_ROW(Ipp8u)
ZV_WIDEN_ROW(Ipp16u)
ZV_WIDEN_ROW(Ipp16s)
#undef ZV_WIDEN_ROW

#if defined(__SSE2__)
// Outputs at least this large go past the caches with streaming stores: the destination
// is not read into the cache first (a third less memory traffic for bytes to floats), and a
// plane this large would leave the caches before anyone read it back anyway.
constexpr std::size_t kStreamBytes = std::size_t(16) << 20;

// Sixteen samples from s widened to float and streamed to d (16-byte aligned).
template <class Ts>
ZV_FORCE_INLINE void streamSixteen(const Ts* s, Ipp32f* d) {
  const __m128i zero = _mm_setzero_si128();
  __m128i lo, hi;  // eight 16-bit samples each
  if constexpr (sizeof(Ts) == 1) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
    lo = _mm_unpacklo_epi8(v, zero);
    hi = _mm_unpackhi_epi8(v, zero);
  } else {
    lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
    hi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 8));
  }
  const auto widen = [&](__m128i eight, float* out) {
    __m128i a, b;
    if constexpr (std::is_signed_v<Ts>) {
      a = _mm_srai_epi32(_mm_unpacklo_epi16(eight, eight), 16);
      b = _mm_srai_epi32(_mm_unpackhi_epi16(eight, eight), 16);
    } else {
      a = _mm_unpacklo_epi16(eight, zero);
      b = _mm_unpackhi_epi16(eight, zero);
    }
    _mm_stream_ps(out, _mm_cvtepi32_ps(a));
    _mm_stream_ps(out + 4, _mm_cvtepi32_ps(b));
  };
  widen(lo, d);
  widen(hi, d + 8);
}

// One long row of n samples to float with streaming stores.
template <class Ts>
void streamRowToFloat(const Ts* s, Ipp32f* d, std::size_t n) {
  std::size_t i = 0;
  for (; i < n && (reinterpret_cast<std::uintptr_t>(d + i) & 15) != 0; ++i) d[i] = static_cast<Ipp32f>(s[i]);
  for (; i + 16 <= n; i += 16) streamSixteen(s + i, d + i);
  _mm_sfence();  // the streamed stores are seen before the caller's next ones
  for (; i < n; ++i) d[i] = static_cast<Ipp32f>(s[i]);
}
#endif

template <class Ts, class Td, int Ch>
IppStatus convertInt(const Ts* pSrc, int srcStep, Td* pDst, int dstStep, IppiSize roi) {
  ZV_IPP_RETURN_IF(check(roi, pSrc, pDst).steps(srcStep, dstStep));
  if constexpr (std::is_same_v<Td, Ipp32f> && sizeof(Ts) <= 2) {
    const int n = roi.width * Ch;
    // Rows without gaps on both sides go as one row (when its length fits an int).
    const bool gapless = srcStep == n * int(sizeof(Ts)) && dstStep == n * int(sizeof(Td));
#if defined(__SSE2__)
    if (gapless && std::size_t(dstStep) * std::size_t(roi.height) >= kStreamBytes) {
      streamRowToFloat(pSrc, pDst, std::size_t(n) * std::size_t(roi.height));
      return ippStsNoErr;
    }
#endif
    if (gapless && roi.height <= INT_MAX / n) {
      widenRowToFloat(pSrc, pDst, n * roi.height);
      return ippStsNoErr;
    }
    for (int y = 0; y < roi.height; ++y) widenRowToFloat(rowAt(pSrc, srcStep, y), rowAt(pDst, dstStep, y), n);
  } else if constexpr (std::is_floating_point_v<Td>) {
    mapRows<Ch, Ch>(pSrc, srcStep, pDst, dstStep, roi, [](Ts v, int) { return static_cast<Td>(v); });
  } else {
    // Widen to a type holding both ranges, then clamp.
    using Wide = std::conditional_t<(sizeof(Ts) < 4 && sizeof(Td) < 4), int, std::int64_t>;
    mapRows<Ch, Ch>(pSrc, srcStep, pDst, dstStep, roi,
                    [](Ts v, int) { return saturateInt<Td>(static_cast<Wide>(v)); });
  }
  return ippStsNoErr;
}

#if defined(__SSE2__)
// Float samples to 8u/16u/16s, four at a time: clamp in float (max/min also send NaN to
// the lower bound, i.e. 0 for the unsigned types), convert with the current rounding
// mode (round to nearest even unless a caller changed MXCSR) or truncation, then pack
// with saturation. Returns how many samples it handled; the caller finishes the tail.
template <class Td, bool Nearest>
int convertRowSse2(const Ipp32f* s, Td* d, int n) {
  const __m128 lo = _mm_set1_ps(static_cast<float>(lowest<Td>()));
  const __m128 hi = _mm_set1_ps(static_cast<float>(highest<Td>()));
  auto toInt = [&](const Ipp32f* p) {
    __m128 v = _mm_loadu_ps(p);
    if constexpr (std::is_signed_v<Td>) v = _mm_and_ps(v, _mm_cmpord_ps(v, v));  // NaN -> 0
    v = _mm_min_ps(_mm_max_ps(v, lo), hi);
    return Nearest ? _mm_cvtps_epi32(v) : _mm_cvttps_epi32(v);
  };
  int i = 0;
  if constexpr (sizeof(Td) == 1) {
    for (; i + 16 <= n; i += 16) {
      const __m128i a = _mm_packs_epi32(toInt(s + i), toInt(s + i + 4));
      const __m128i b = _mm_packs_epi32(toInt(s + i + 8), toInt(s + i + 12));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_packus_epi16(a, b));
    }
  } else if constexpr (std::is_signed_v<Td>) {
    for (; i + 8 <= n; i += 8)
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_packs_epi32(toInt(s + i), toInt(s + i + 4)));
  } else {
    // No unsigned 32->16 pack in SSE2: shift into the signed range, pack, shift back.
    const __m128i bias32 = _mm_set1_epi32(32768);
    const __m128i bias16 = _mm_set1_epi16(static_cast<short>(0x8000));
    for (; i + 8 <= n; i += 8) {
      const __m128i a = _mm_sub_epi32(toInt(s + i), bias32);
      const __m128i b = _mm_sub_epi32(toInt(s + i + 4), bias32);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_xor_si128(_mm_packs_epi32(a, b), bias16));
    }
  }
  return i;
}
#endif

template <class Td, bool Nearest>
void convertFloatRows(const Ipp32f* pSrc, int srcStep, Td* pDst, int dstStep, IppiSize roi, int ch) {
  const int n = roi.width * ch;  // conversion is per sample: channels do not matter
  for (int y = 0; y < roi.height; ++y) {
    const Ipp32f* s = rowAt(pSrc, srcStep, y);
    Td* d = rowAt(pDst, dstStep, y);
    int i = 0;
#if defined(__SSE2__)
    if constexpr (sizeof(Td) <= 2) i = convertRowSse2<Td, Nearest>(s, d, n);
#endif
    for (; i < n; ++i) d[i] = floatToInt<Td, Nearest>(s[i]);
  }
}

template <class Td, int Ch>
IppStatus convertFloat(const Ipp32f* pSrc, int srcStep, Td* pDst, int dstStep, IppiSize roi, IppRoundMode mode) {
  ZV_IPP_RETURN_IF(check(roi, pSrc, pDst).steps(srcStep, dstStep));
  if (mode == ippRndNear)
    convertFloatRows<Td, true>(pSrc, srcStep, pDst, dstStep, roi, Ch);
  else if (mode == ippRndZero)
    convertFloatRows<Td, false>(pSrc, srcStep, pDst, dstStep, roi, Ch);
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
