// Copies of image ROIs: plain, masked, channel moves, planar <-> interleaved and
// copies into a larger image with replicated borders.
#include "platform/ipp/ipp_copy.h"

#include <type_traits>

#include "platform/ipp/ipp_core_detail.h"
#include "platform/ipp/ipp_simd.h"

#include <algorithm>
#include <cstring>

#if defined(ZV_HAVE_AVX2_KERNELS)
#include <immintrin.h>
#endif

using namespace zvipp::detail;

namespace {

// Plain copy of Ch-sample pixels; Used < Ch leaves the remaining samples of dst alone.
template <class T, int Ch, int Used = Ch>
IppStatus copyImage(const T* pSrc, int srcStep, T* pDst, int dstStep, IppiSize roi) {
  ZV_IPP_RETURN_IF(check(roi, pSrc, pDst).steps(srcStep, dstStep));
  if constexpr (Ch == Used) {
    const std::size_t rowBytes = static_cast<std::size_t>(roi.width) * Ch * sizeof(T);
    // Rows that follow each other without a gap on both sides are one block: one call
    // lets the library pick its copy for the whole size (streaming stores for a large one).
    if (std::size_t(srcStep) == rowBytes && std::size_t(dstStep) == rowBytes) {
      std::memmove(pDst, pSrc, rowBytes * std::size_t(roi.height));
      return ippStsNoErr;
    }
    for (int y = 0; y < roi.height; ++y) std::memmove(rowAt(pDst, dstStep, y), rowAt(pSrc, srcStep, y), rowBytes);
  } else {
    mapRows<Ch, Used>(pSrc, srcStep, pDst, dstStep, roi, [](T v, int) { return v; });
  }
  return ippStsNoErr;
}

// Samples SrcCh apart to samples DstCh apart, Used samples per pixel (channel moves).
template <class T, int SrcCh, int DstCh, int Used>
IppStatus copyChannels(const T* pSrc, int srcStep, T* pDst, int dstStep, IppiSize roi) {
  ZV_IPP_RETURN_IF(check(roi, pSrc, pDst).steps(srcStep, dstStep));
  for (int y = 0; y < roi.height; ++y) {
    const T* s = rowAt(pSrc, srcStep, y);
    T* d = rowAt(pDst, dstStep, y);
    for (int x = 0; x < roi.width; ++x)
      for (int c = 0; c < Used; ++c) d[x * DstCh + c] = s[x * SrcCh + c];
  }
  return ippStsNoErr;
}

// One-sample pixels: a select per sample, which vectorises (the candidate sets' sorted
// insertions run many of these over small blocks).
template <class T>
ZV_FORCE_INLINE void copyMaskedRows(const T* pSrc, int srcStep, T* pDst, int dstStep, IppiSize roi,
                                    const Ipp8u* pMask, int maskStep) {
  for (int y = 0; y < roi.height; ++y) {
    const T* s = rowAt(pSrc, srcStep, y);
    const Ipp8u* m = rowAt(pMask, maskStep, y);
    T* d = rowAt(pDst, dstStep, y);
    for (int x = 0; x < roi.width; ++x) {
      const T keep = d[x], take = s[x];
      d[x] = m[x] != 0 ? take : keep;
    }
  }
}
#define ZV_COPYM_ROWS(T)                                                                               \
  ZV_SIMD_CLONES void copyMaskedRowsOf(const T* s, int ss, T* d, int ds, IppiSize r, const Ipp8u* m, int ms) { \
    copyMaskedRows(s, ss, d, ds, r, m, ms);                                                           \
  }
ZV_COPYM_ROWS(Ipp8u)
ZV_COPYM_ROWS(Ipp16u)
ZV_COPYM_ROWS(Ipp16s)
ZV_COPYM_ROWS(Ipp32f)
#undef ZV_COPYM_ROWS

template <class T, int Ch>
IppStatus copyMasked(const T* pSrc, int srcStep, T* pDst, int dstStep, IppiSize roi, const Ipp8u* pMask,
                     int maskStep) {
  ZV_IPP_RETURN_IF(check(roi, pSrc, pDst, pMask).steps(srcStep, dstStep, maskStep));
  if constexpr (Ch == 1) {
    copyMaskedRowsOf(pSrc, srcStep, pDst, dstStep, roi, pMask, maskStep);
    return ippStsNoErr;
  }
  for (int y = 0; y < roi.height; ++y) {
    const T* __restrict s = rowAt(pSrc, srcStep, y);
    const Ipp8u* __restrict m = rowAt(pMask, maskStep, y);
    T* __restrict d = rowAt(pDst, dstStep, y);
    for (int x = 0; x < roi.width; ++x)
      for (int c = 0; c < Ch; ++c) d[x * Ch + c] = m[x] ? s[x * Ch + c] : d[x * Ch + c];
  }
  return ippStsNoErr;
}

// Planes to three-sample pixels: the compiler interleaves the rows in vectors once it
// knows the planes and the pixels apart.
template <class T>
ZV_FORCE_INLINE void planarToPixelRows(const T* const pSrc[3], int srcStep, T* pDst, int dstStep, IppiSize roi) {
  for (int y = 0; y < roi.height; ++y) {
    const T* __restrict s0 = rowAt(pSrc[0], srcStep, y);
    const T* __restrict s1 = rowAt(pSrc[1], srcStep, y);
    const T* __restrict s2 = rowAt(pSrc[2], srcStep, y);
    T* __restrict d = rowAt(pDst, dstStep, y);
    for (int x = 0; x < roi.width; ++x) {
      d[3 * x] = s0[x];
      d[3 * x + 1] = s1[x];
      d[3 * x + 2] = s2[x];
    }
  }
}
ZV_SIMD_CLONES void planarToPixelRows8u(const Ipp8u* const pSrc[3], int srcStep, Ipp8u* pDst, int dstStep,
                                        IppiSize roi) {
  planarToPixelRows(pSrc, srcStep, pDst, dstStep, roi);
}

template <class T>
IppStatus planarToPixel(const T* const pSrc[3], int srcStep, T* pDst, int dstStep, IppiSize roi) {
  if (!pSrc) return ippStsNullPtrErr;
  ZV_IPP_RETURN_IF(check(roi, pSrc[0], pSrc[1], pSrc[2], pDst).steps(srcStep, dstStep));
  if constexpr (std::is_same_v<T, Ipp8u>)
    planarToPixelRows8u(pSrc, srcStep, pDst, dstStep, roi);
  else
    planarToPixelRows(pSrc, srcStep, pDst, dstStep, roi);
  return ippStsNoErr;
}

#if defined(ZV_HAVE_AVX2_KERNELS)
// Shuffle masks of plane k: from each 16-byte third of 16 pixels the bytes 3 i + k that
// fall into it, in order, the other places zero (-1).
struct PlaneMasks {
  __m128i part[3];
};
PlaneMasks planeMasks(int k) {
  alignas(16) signed char m[3][16];
  for (int part = 0; part < 3; ++part)
    for (int i = 0; i < 16; ++i) {
      const int from = 3 * i + k - 16 * part;
      m[part][i] = char(from >= 0 && from < 16 ? from : -1);
    }
  return PlaneMasks{{_mm_load_si128(reinterpret_cast<const __m128i*>(m[0])),
                     _mm_load_si128(reinterpret_cast<const __m128i*>(m[1])),
                     _mm_load_si128(reinterpret_cast<const __m128i*>(m[2]))}};
}
ZV_AVX2_TARGET inline __m128i planeOf(const PlaneMasks& k, __m128i a, __m128i b, __m128i c) {
  return _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(a, k.part[0]), _mm_shuffle_epi8(b, k.part[1])),
                      _mm_shuffle_epi8(c, k.part[2]));
}

// Three-sample byte pixels to planes, 16 pixels (48 bytes) at a time through byte
// shuffles (the compiler does not gather a stride of 3 itself); a row's last pixels as
// its last 16 again (each output byte is a copy of its own input byte, so writing a
// sample twice writes it alike). Rows of 16 pixels or more.
ZV_AVX2_TARGET void pixelToPlanarRow8u(const Ipp8u* s, Ipp8u* d0, Ipp8u* d1, Ipp8u* d2, int width) {
  static const PlaneMasks k0 = planeMasks(0), k1 = planeMasks(1), k2 = planeMasks(2);
  for (int x = 0;; x += 16) {
    const int at = std::min(x, width - 16);
    const Ipp8u* p = s + 3 * at;
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 32));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d0 + at), planeOf(k0, a, b, c));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d1 + at), planeOf(k1, a, b, c));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d2 + at), planeOf(k2, a, b, c));
    if (at == width - 16) break;
  }
}
#endif

template <class T>
IppStatus pixelToPlanar(const T* pSrc, int srcStep, T* const pDst[3], int dstStep, IppiSize roi) {
  if (!pDst) return ippStsNullPtrErr;
  ZV_IPP_RETURN_IF(check(roi, pSrc, pDst[0], pDst[1], pDst[2]).steps(srcStep, dstStep));
#if defined(ZV_HAVE_AVX2_KERNELS)
  if constexpr (std::is_same_v<T, Ipp8u>) {
    if (roi.width >= 16 && zvipp::haveAvx2()) {
      for (int y = 0; y < roi.height; ++y)
        pixelToPlanarRow8u(rowAt(pSrc, srcStep, y), rowAt(pDst[0], dstStep, y), rowAt(pDst[1], dstStep, y),
                           rowAt(pDst[2], dstStep, y), roi.width);
      return ippStsNoErr;
    }
  }
#endif
  for (int y = 0; y < roi.height; ++y) {
    const T* s = rowAt(pSrc, srcStep, y);
    T* d0 = rowAt(pDst[0], dstStep, y);
    T* d1 = rowAt(pDst[1], dstStep, y);
    T* d2 = rowAt(pDst[2], dstStep, y);
    for (int x = 0; x < roi.width; ++x) {
      d0[x] = s[3 * x];
      d1[x] = s[3 * x + 1];
      d2[x] = s[3 * x + 2];
    }
  }
  return ippStsNoErr;
}

template <class T, int Ch>
IppStatus copyReplicate(const T* pSrc, int srcStep, IppiSize srcRoi, T* pDst, int dstStep, IppiSize dstRoi,
                        int top, int left) {
  ZV_IPP_RETURN_IF(check(srcRoi, pSrc, pDst).steps(srcStep, dstStep));
  if (dstRoi.width <= 0 || dstRoi.height <= 0) return ippStsSizeErr;
  if (top < 0 || left < 0 || dstRoi.width < srcRoi.width + left || dstRoi.height < srcRoi.height + top)
    return ippStsSizeErr;
  const int right = dstRoi.width - srcRoi.width - left;
  for (int y = 0; y < dstRoi.height; ++y) {
    int sy = y - top;
    sy = sy < 0 ? 0 : (sy >= srcRoi.height ? srcRoi.height - 1 : sy);
    const T* s = rowAt(pSrc, srcStep, sy);
    T* d = rowAt(pDst, dstStep, y);
    for (int x = 0; x < left; ++x)
      for (int c = 0; c < Ch; ++c) d[x * Ch + c] = s[c];
    std::memmove(d + static_cast<std::ptrdiff_t>(left) * Ch, s, static_cast<std::size_t>(srcRoi.width) * Ch * sizeof(T));
    const T* last = s + static_cast<std::ptrdiff_t>(srcRoi.width - 1) * Ch;
    T* r = d + static_cast<std::ptrdiff_t>(left + srcRoi.width) * Ch;
    for (int x = 0; x < right; ++x)
      for (int c = 0; c < Ch; ++c) r[x * Ch + c] = last[c];
  }
  return ippStsNoErr;
}

template <class T>
IppStatus copyVector(const T* pSrc, T* pDst, int len) {
  if (!pSrc || !pDst) return ippStsNullPtrErr;
  if (len <= 0) return ippStsSizeErr;
  std::memmove(pDst, pSrc, static_cast<std::size_t>(len) * sizeof(T));
  return ippStsNoErr;
}

}  // namespace

#define ZV_COPY(name, T, ...) \
  IppStatus name(const T* s, int ss, T* d, int ds, IppiSize r) { return __VA_ARGS__(s, ss, d, ds, r); }

ZV_COPY(ippiCopy_8u_C1R, Ipp8u, copyImage<Ipp8u, 1>)
ZV_COPY(ippiCopy_8u_C3R, Ipp8u, copyImage<Ipp8u, 3>)
ZV_COPY(ippiCopy_8u_C4R, Ipp8u, copyImage<Ipp8u, 4>)
ZV_COPY(ippiCopy_8u_AC4R, Ipp8u, copyImage<Ipp8u, 4, 3>)
ZV_COPY(ippiCopy_16u_C1R, Ipp16u, copyImage<Ipp16u, 1>)
ZV_COPY(ippiCopy_16u_C3R, Ipp16u, copyImage<Ipp16u, 3>)
ZV_COPY(ippiCopy_16u_C4R, Ipp16u, copyImage<Ipp16u, 4>)
ZV_COPY(ippiCopy_16u_AC4R, Ipp16u, copyImage<Ipp16u, 4, 3>)
ZV_COPY(ippiCopy_16s_C1R, Ipp16s, copyImage<Ipp16s, 1>)
ZV_COPY(ippiCopy_16s_C3R, Ipp16s, copyImage<Ipp16s, 3>)
ZV_COPY(ippiCopy_16s_C4R, Ipp16s, copyImage<Ipp16s, 4>)
ZV_COPY(ippiCopy_16s_AC4R, Ipp16s, copyImage<Ipp16s, 4, 3>)
ZV_COPY(ippiCopy_32f_C1R, Ipp32f, copyImage<Ipp32f, 1>)
ZV_COPY(ippiCopy_32f_C3R, Ipp32f, copyImage<Ipp32f, 3>)
ZV_COPY(ippiCopy_32f_C4R, Ipp32f, copyImage<Ipp32f, 4>)
ZV_COPY(ippiCopy_32f_AC4R, Ipp32f, copyImage<Ipp32f, 4, 3>)

ZV_COPY(ippiCopy_8u_C3C1R, Ipp8u, copyChannels<Ipp8u, 3, 1, 1>)
ZV_COPY(ippiCopy_8u_C4C1R, Ipp8u, copyChannels<Ipp8u, 4, 1, 1>)
ZV_COPY(ippiCopy_8u_C1C3R, Ipp8u, copyChannels<Ipp8u, 1, 3, 1>)
ZV_COPY(ippiCopy_8u_C1C4R, Ipp8u, copyChannels<Ipp8u, 1, 4, 1>)
ZV_COPY(ippiCopy_16u_C3C1R, Ipp16u, copyChannels<Ipp16u, 3, 1, 1>)
ZV_COPY(ippiCopy_16u_C4C1R, Ipp16u, copyChannels<Ipp16u, 4, 1, 1>)
ZV_COPY(ippiCopy_16u_C1C3R, Ipp16u, copyChannels<Ipp16u, 1, 3, 1>)
ZV_COPY(ippiCopy_16u_C1C4R, Ipp16u, copyChannels<Ipp16u, 1, 4, 1>)
ZV_COPY(ippiCopy_16s_C3C1R, Ipp16s, copyChannels<Ipp16s, 3, 1, 1>)
ZV_COPY(ippiCopy_16s_C4C1R, Ipp16s, copyChannels<Ipp16s, 4, 1, 1>)
ZV_COPY(ippiCopy_16s_C1C3R, Ipp16s, copyChannels<Ipp16s, 1, 3, 1>)
ZV_COPY(ippiCopy_16s_C1C4R, Ipp16s, copyChannels<Ipp16s, 1, 4, 1>)
ZV_COPY(ippiCopy_32f_C3C1R, Ipp32f, copyChannels<Ipp32f, 3, 1, 1>)
ZV_COPY(ippiCopy_32f_C4C1R, Ipp32f, copyChannels<Ipp32f, 4, 1, 1>)
ZV_COPY(ippiCopy_32f_C1C3R, Ipp32f, copyChannels<Ipp32f, 1, 3, 1>)
ZV_COPY(ippiCopy_32f_C1C4R, Ipp32f, copyChannels<Ipp32f, 1, 4, 1>)
ZV_COPY(ippiCopy_8u_AC4C3R, Ipp8u, copyChannels<Ipp8u, 4, 3, 3>)
ZV_COPY(ippiCopy_8u_C3AC4R, Ipp8u, copyChannels<Ipp8u, 3, 4, 3>)
ZV_COPY(ippiCopy_16u_AC4C3R, Ipp16u, copyChannels<Ipp16u, 4, 3, 3>)
ZV_COPY(ippiCopy_16u_C3AC4R, Ipp16u, copyChannels<Ipp16u, 3, 4, 3>)
#undef ZV_COPY

#define ZV_COPYM(name, T, Ch)                                                                \
  IppStatus name(const T* s, int ss, T* d, int ds, IppiSize r, const Ipp8u* m, int ms) { \
    return copyMasked<T, Ch>(s, ss, d, ds, r, m, ms);                                      \
  }
ZV_COPYM(ippiCopy_8u_C1MR, Ipp8u, 1)
ZV_COPYM(ippiCopy_16u_C1MR, Ipp16u, 1)
ZV_COPYM(ippiCopy_16s_C1MR, Ipp16s, 1)
ZV_COPYM(ippiCopy_32f_C1MR, Ipp32f, 1)
ZV_COPYM(ippiCopy_8u_C3MR, Ipp8u, 3)
#undef ZV_COPYM

#define ZV_P3C3(name, T) \
  IppStatus name(const T* const s[3], int ss, T* d, int ds, IppiSize r) { return planarToPixel<T>(s, ss, d, ds, r); }
#define ZV_C3P3(name, T) \
  IppStatus name(const T* s, int ss, T* const d[3], int ds, IppiSize r) { return pixelToPlanar<T>(s, ss, d, ds, r); }
ZV_P3C3(ippiCopy_8u_P3C3R, Ipp8u)
ZV_P3C3(ippiCopy_16u_P3C3R, Ipp16u)
ZV_P3C3(ippiCopy_16s_P3C3R, Ipp16s)
ZV_P3C3(ippiCopy_32f_P3C3R, Ipp32f)
ZV_C3P3(ippiCopy_8u_C3P3R, Ipp8u)
ZV_C3P3(ippiCopy_16u_C3P3R, Ipp16u)
ZV_C3P3(ippiCopy_16s_C3P3R, Ipp16s)
ZV_C3P3(ippiCopy_32f_C3P3R, Ipp32f)
#undef ZV_P3C3
#undef ZV_C3P3

#define ZV_REPL(name, T, Ch)                                                                     \
  IppStatus name(const T* s, int ss, IppiSize sr, T* d, int ds, IppiSize dr, int top, int left) { \
    return copyReplicate<T, Ch>(s, ss, sr, d, ds, dr, top, left);                                 \
  }
ZV_REPL(ippiCopyReplicateBorder_8u_C1R, Ipp8u, 1)
ZV_REPL(ippiCopyReplicateBorder_8u_C3R, Ipp8u, 3)
ZV_REPL(ippiCopyReplicateBorder_8u_C4R, Ipp8u, 4)
ZV_REPL(ippiCopyReplicateBorder_16u_C1R, Ipp16u, 1)
ZV_REPL(ippiCopyReplicateBorder_16s_C1R, Ipp16s, 1)
ZV_REPL(ippiCopyReplicateBorder_16s_C3R, Ipp16s, 3)
ZV_REPL(ippiCopyReplicateBorder_32f_C1R, Ipp32f, 1)
ZV_REPL(ippiCopyReplicateBorder_32f_C3R, Ipp32f, 3)
#undef ZV_REPL

IppStatus ippsCopy_8u(const Ipp8u* s, Ipp8u* d, int n) { return copyVector(s, d, n); }
IppStatus ippsCopy_16s(const Ipp16s* s, Ipp16s* d, int n) { return copyVector(s, d, n); }
IppStatus ippsCopy_16u(const Ipp16u* s, Ipp16u* d, int n) { return copyVector(s, d, n); }
IppStatus ippsCopy_32s(const Ipp32s* s, Ipp32s* d, int n) { return copyVector(s, d, n); }
IppStatus ippsCopy_32f(const Ipp32f* s, Ipp32f* d, int n) { return copyVector(s, d, n); }
IppStatus ippsCopy_32fc(const Ipp32fc* s, Ipp32fc* d, int n) { return copyVector(s, d, n); }
