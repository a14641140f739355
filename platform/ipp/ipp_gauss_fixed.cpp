// Fixed 3x3 and 5x5 Gaussian masks. The 5x5 mask is symmetric but not separable:
// per column the rows combine into three weighted sums (outer, inner, centre
// column weights), and the output adds five of them - all contiguous row passes.
#include "ipp_gauss_fixed.h"

#include "ipp_filter_util.h"
#include "loop_hints.h"

#include <type_traits>
#include <vector>

using namespace zvipp::filters;

namespace {

// Integer sum -> sample, by the fixed rules of each mask.
// 8u sums are at most 255 * 571, so (sum + 286) * 29382 stays below 2^32.
inline Ipp8u finish5x5(int32_t sum, Ipp8u*) {
  // 29382 / 2^24 is just under 1 / 571 and 286 is about half of 571, so this divides with rounding
  // to nearest and no division. Sum 285 gives 571 * 29382, just below 2^24, hence 0; sum 286 gives
  // 1. The largest sum, 145605, gives 255, so the narrowing cast loses nothing.
  return Ipp8u((uint32_t(sum + 286) * 29382u) >> 24);
}
// The unnamed pointer argument carries no data and selects the overload: an Ipp8u* prefers the
// plain function above, the 16-bit types land here.
template <class T>
inline T finish5x5(int32_t sum, T*) {
  // The product needs 64 bits, since a 16u sum can reach 65535 * 571. For sum 571 the total is
  // 6443524762, and the shift gives 1. Signed sums rely on the shift being arithmetic, so -571
  // gives -1.
  return saturateTo<T>((int64_t(sum) * 7521834 + 2148557548LL) >> 32);
}

// 8u sums are at most 16 * 255 (and the rounding's 8 more): 16 bits, twice the lanes.
inline Ipp8u finish3x3(uint16_t sum, Ipp8u*) {
  // Bit 4 of the sum is the lowest bit of the truncated quotient. Adding it to 7 lifts a tie over
  // the next multiple of 16 only when that quotient is odd: 24 (1.5) becomes 32 >> 4 = 2, while 40
  // (2.5) becomes 47 >> 4 = 2.
  return Ipp8u(uint16_t(sum + 7 + ((sum >> 4) & 1)) >> 4);
}
// The same rounding in 32 bits, which also holds for negative sums: -8 (-0.5) has bit 4 set, so
// the total is 0 and the result 0.
template <class T>
inline T finish3x3(int32_t sum, T*) {
  return saturateTo<T>((sum + 7 + ((sum >> 4) & 1)) >> 4);
}

// Two passes per row: vertical 1 2 1 sums into col, then the same weights across col. Row y of dst
// is written before row y + 1 reads row y of src, so the images must not overlap.
template <class T>
ZV_FORCE_INLINE void gauss3x3(const T* src, int srcStep, T* dst, int dstStep, IppiSize roi) {
  const int w = roi.width;
  using Sum = std::conditional_t<sizeof(T) == 1, uint16_t, int32_t>;
  // One entry per source column from -1 to w, allocated once and overwritten for each row.
  std::vector<Sum> col(w + 2);
  for (int y = 0; y < roi.height; ++y) {
    // The row pointers start one pixel to the left, so col[x] belongs to source column x - 1 and
    // the output at x is centred on col[x + 1].
    const T* a = rowAt(src, srcStep, y - 1) - 1;
    const T* b = rowAt(src, srcStep, y) - 1;
    const T* c = rowAt(src, srcStep, y + 1) - 1;
ZV_IVDEP
    for (int x = 0; x < w + 2; ++x) col[x] = Sum(Sum(a[x]) + 2 * Sum(b[x]) + Sum(c[x]));
    T* d = rowAt(dst, dstStep, y);
ZV_IVDEP
    for (int x = 0; x < w; ++x)
      d[x] = finish3x3(Sum(col[x] + 2 * col[x + 1] + col[x + 2]), static_cast<T*>(nullptr));
  }
}

// The mask has just three different columns, as it is mirrored left to right. Their weights add up
// to 30 (outer), 128 (inner) and 255 (centre), and 2 * 30 + 2 * 128 + 255 = 571, the divisor in
// finish5x5. A changed weight must keep these totals in step with the divisor and the 16-bit
// limits below.
template <class T>
ZV_FORCE_INLINE void gauss5x5(const T* src, int srcStep, T* dst, int dstStep, IppiSize roi) {
  const int w = roi.width;
  // 8-bit column sums stay below 2^16 (at most 255 * 255): half the lines' bytes.
  using Sum = std::conditional_t<sizeof(T) == 1, uint16_t, int32_t>;
  std::vector<Sum> outer(w + 4), inner(w + 4), centre(w + 4);
  for (int y = 0; y < roi.height; ++y) {
    // Starting two pixels to the left makes index x stand for source column x - 2, so the output
    // at x has its centre at x + 2.
    const T* r0 = rowAt(src, srcStep, y - 2) - 2;
    const T* r1 = rowAt(src, srcStep, y - 1) - 2;
    const T* r2 = rowAt(src, srcStep, y) - 2;
    const T* r3 = rowAt(src, srcStep, y + 1) - 2;
    const T* r4 = rowAt(src, srcStep, y + 2) - 2;
ZV_IVDEP
    for (int x = 0; x < w + 4; ++x) {
      // Rows at equal distance from the centre share their weights, so adding them first saves
      // multiplications.
      const int32_t v0 = int32_t(r0[x]) + int32_t(r4[x]);
      const int32_t v1 = int32_t(r1[x]) + int32_t(r3[x]);
      const int32_t v2 = r2[x];
      outer[x] = Sum(2 * v0 + 7 * v1 + 12 * v2);
      inner[x] = Sum(7 * v0 + 31 * v1 + 52 * v2);
      centre[x] = Sum(12 * v0 + 52 * v1 + 127 * v2);
    }
    T* d = rowAt(dst, dstStep, y);
ZV_IVDEP
    for (int x = 0; x < w; ++x) {
      // Each pair of 8-bit column sums still fits 16 bits (at most 255 * 256).
      const Sum outerPair = Sum(outer[x] + outer[x + 4]), innerPair = Sum(inner[x + 1] + inner[x + 3]);
      // The full sum can reach 145605 for 8-bit samples, so the two pairs and the centre are
      // widened before they are added.
      const int32_t sum = int32_t(outerPair) + int32_t(innerPair) + int32_t(centre[x + 2]);
      d[x] = finish5x5(sum, static_cast<T*>(nullptr));
    }
  }
}

// The float twin of gauss3x3, with the same column offsets and the same ban on overlapping images;
// results are neither rounded to integers nor saturated.
ZV_SIMD_CLONES void gauss3x3f(const Ipp32f* src, int srcStep, Ipp32f* dst, int dstStep, IppiSize roi) {
  const int w = roi.width;
  std::vector<float> col(w + 2);
  for (int y = 0; y < roi.height; ++y) {
    const Ipp32f* a = rowAt(src, srcStep, y - 1) - 1;
    const Ipp32f* b = rowAt(src, srcStep, y) - 1;
    const Ipp32f* c = rowAt(src, srcStep, y + 1) - 1;
ZV_IVDEP
    for (int x = 0; x < w + 2; ++x) col[x] = a[x] + 2.0f * b[x] + c[x];
    Ipp32f* d = rowAt(dst, dstStep, y);
ZV_IVDEP
    for (int x = 0; x < w; ++x) d[x] = (col[x] + 2.0f * col[x + 1] + col[x + 2]) * 0.0625f;
  }
}

// The float twin of gauss5x5: same three column sums and offsets, with a real division by 571 at
// the end.
ZV_SIMD_CLONES void gauss5x5f(const Ipp32f* src, int srcStep, Ipp32f* dst, int dstStep, IppiSize roi) {
  const int w = roi.width;
  std::vector<float> outer(w + 4), inner(w + 4), centre(w + 4);
  for (int y = 0; y < roi.height; ++y) {
    const Ipp32f* r0 = rowAt(src, srcStep, y - 2) - 2;
    const Ipp32f* r1 = rowAt(src, srcStep, y - 1) - 2;
    const Ipp32f* r2 = rowAt(src, srcStep, y) - 2;
    const Ipp32f* r3 = rowAt(src, srcStep, y + 1) - 2;
    const Ipp32f* r4 = rowAt(src, srcStep, y + 2) - 2;
ZV_IVDEP
    for (int x = 0; x < w + 4; ++x) {
      const float v0 = r0[x] + r4[x];
      const float v1 = r1[x] + r3[x];
      const float v2 = r2[x];
      outer[x] = 2.0f * v0 + 7.0f * v1 + 12.0f * v2;
      inner[x] = 7.0f * v0 + 31.0f * v1 + 52.0f * v2;
      centre[x] = 12.0f * v0 + 52.0f * v1 + 127.0f * v2;
    }
    Ipp32f* d = rowAt(dst, dstStep, y);
ZV_IVDEP
    for (int x = 0; x < w; ++x)
      d[x] = (outer[x] + outer[x + 4] + inner[x + 1] + inner[x + 3] + centre[x + 2]) / 571.0f;
  }
}

// Wraps the templates in plain functions for one sample type, so that ZV_SIMD_CLONES is applied to
// concrete functions. The overloads share a name, and gaussInteger picks one by its pointer type.
#define ZV_GAUSS_KERNELS(T)                                                                \
  ZV_SIMD_CLONES void gauss3x3Of(const T* src, int srcStep, T* dst, int dstStep, IppiSize roi) { \
    gauss3x3(src, srcStep, dst, dstStep, roi);                                             \
  }                                                                                        \
  ZV_SIMD_CLONES void gauss5x5Of(const T* src, int srcStep, T* dst, int dstStep, IppiSize roi) { \
    gauss5x5(src, srcStep, dst, dstStep, roi);                                             \
  }
ZV_GAUSS_KERNELS(Ipp8u)
ZV_GAUSS_KERNELS(Ipp16s)
ZV_GAUSS_KERNELS(Ipp16u)
#undef ZV_GAUSS_KERNELS

template <class T>
IppStatus gaussInteger(const T* src, int srcStep, T* dst, int dstStep, IppiSize roi,
                       IppiMaskSize mask) {
  ZV_CHECK(checkImages(src, srcStep, dst, dstStep, roi));
  if (mask == ippMskSize3x3) {
    gauss3x3Of(src, srcStep, dst, dstStep, roi);
  } else if (mask == ippMskSize5x5) {
    gauss5x5Of(src, srcStep, dst, dstStep, roi);
  } else {
    // An unsupported mask is refused before a pixel of dst is written.
    return ippStsMaskSizeErr;
  }
  return ippStsNoErr;
}

}  // namespace

IppStatus ippiFilterGauss_8u_C1R(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep,
                                 IppiSize roi, IppiMaskSize mask) {
  return gaussInteger(pSrc, srcStep, pDst, dstStep, roi, mask);
}

IppStatus ippiFilterGauss_16s_C1R(const Ipp16s* pSrc, int srcStep, Ipp16s* pDst, int dstStep,
                                  IppiSize roi, IppiMaskSize mask) {
  return gaussInteger(pSrc, srcStep, pDst, dstStep, roi, mask);
}

IppStatus ippiFilterGauss_16u_C1R(const Ipp16u* pSrc, int srcStep, Ipp16u* pDst, int dstStep,
                                  IppiSize roi, IppiMaskSize mask) {
  return gaussInteger(pSrc, srcStep, pDst, dstStep, roi, mask);
}

IppStatus ippiFilterGauss_32f_C1R(const Ipp32f* pSrc, int srcStep, Ipp32f* pDst, int dstStep,
                                  IppiSize roi, IppiMaskSize mask) {
  // Float images have their own dispatch because their kernels are separate functions, not
  // overloads of gauss3x3Of and gauss5x5Of.
  ZV_CHECK(checkImages(pSrc, srcStep, pDst, dstStep, roi));
  if (mask == ippMskSize3x3) {
    gauss3x3f(pSrc, srcStep, pDst, dstStep, roi);
  } else if (mask == ippMskSize5x5) {
    gauss5x5f(pSrc, srcStep, pDst, dstStep, roi);
  } else {
    return ippStsMaskSizeErr;
  }
  return ippStsNoErr;
}
