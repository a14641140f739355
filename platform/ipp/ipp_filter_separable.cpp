// Row and column filters (correlation anchored at the given tap) with float and
// integer kernels. Odd kernels of up to 17 taps run a kernel with the tap count
// fixed at compile time (all taps in registers, pixels vectorised, built for AVX2
// and the baseline); other lengths accumulate tap by tap over the whole row.
// Sums always run from tap 0 upwards, so every path gives the same result.
// Integer kernels on 8u data with 16-bit taps also have an AVX2 path that sums tap
// pairs by 16-bit multiply-add into 32-bit lanes over lines interleaved once, and rounds
// in the same loop (the integer sums are exact, so the bytes are those of the other paths).
#include "ipp_filter_separable.h"

#include "ipp_filter_util.h"
#include "ipp_simd.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#ifdef ZV_HAVE_AVX2_KERNELS
#include <immintrin.h>
#endif

namespace zvipp::filters {
namespace {

// acc[x] = sum_t taps[t] * s[x + t * tapStride] for a compile-time tap count.
// (The index pack runs over taps 1 .. N-1.)
template <class Acc, class T, size_t... I>
ZV_FORCE_INLINE void fixedTaps(const T* __restrict s, std::ptrdiff_t tapStride,
                               Acc* __restrict acc, int width, const Acc* taps,
                               std::index_sequence<I...>) {
  const Acc k0 = taps[0];
  const Acc k[] = {taps[I + 1]...};
  for (int x = 0; x < width; ++x) {
    Acc sum = k0 * Acc(s[x]);
    ((sum += k[I] * Acc(s[x + std::ptrdiff_t(I + 1) * tapStride])), ...);
    acc[x] = sum;
  }
}

// Returns false when the tap count has no fixed kernel.
template <class Acc, class T>
ZV_FORCE_INLINE bool fixedLine(const T* s, std::ptrdiff_t tapStride, Acc* acc, int width,
                               const Acc* taps, int n) {
  switch (n) {
#define ZV_TAPS(N) \
  case N:          \
    fixedTaps<Acc, T>(s, tapStride, acc, width, taps, std::make_index_sequence<N - 1>()); \
    return true;
    ZV_TAPS(3) ZV_TAPS(5) ZV_TAPS(7) ZV_TAPS(9) ZV_TAPS(11) ZV_TAPS(13) ZV_TAPS(15) ZV_TAPS(17)
#undef ZV_TAPS
    default:
      return false;
  }
}

ZV_SIMD_CLONES bool fixedLineOf(const Ipp32f* s, std::ptrdiff_t st, float* acc, int w,
                                const float* k, int n) {
  return fixedLine(s, st, acc, w, k, n);
}
ZV_SIMD_CLONES bool fixedLineOf(const Ipp16s* s, std::ptrdiff_t st, float* acc, int w,
                                const float* k, int n) {
  return fixedLine(s, st, acc, w, k, n);
}
ZV_SIMD_CLONES bool fixedLineOf(const Ipp8u* s, std::ptrdiff_t st, float* acc, int w,
                                const float* k, int n) {
  return fixedLine(s, st, acc, w, k, n);
}
ZV_SIMD_CLONES bool fixedLineOf(const Ipp8u* s, std::ptrdiff_t st, int32_t* acc, int w,
                                const int32_t* k, int n) {
  return fixedLine(s, st, acc, w, k, n);
}

IppStatus checkKernel(const void* kernel, int kernelSize, int anchor) {
  if (!kernel) return ippStsNullPtrErr;
  if (kernelSize <= 0) return ippStsSizeErr;
  if (anchor < 0 || anchor >= kernelSize) return ippStsAnchorErr;
  return ippStsNoErr;
}

// How one integer sum becomes an output sample.
struct RoundReciprocal8u {  // 8u: reciprocal multiply or rounding shift, ties to even
  int divisor;
  int shift;
  float reciprocal;
  explicit RoundReciprocal8u(int d)
      : divisor(d), shift(isPowerOfTwo(d) ? log2Exact(d) : -1), reciprocal(1.0f / float(d)) {}
};

// Accumulates kernelSize taps of `lines(k)` (pointer to the samples aligned with
// output 0 for tap k) into acc[0..width).
template <class Acc, class T, class Lines>
inline void accumulate(Acc* acc, int width, const Acc* taps, int kernelSize, Lines lines) {
  if (kernelSize > 1) {
    // Taps lie a fixed distance apart (one sample or one row): the fixed kernels.
    const auto first = reinterpret_cast<const char*>(lines(0));
    const std::ptrdiff_t bytes = reinterpret_cast<const char*>(lines(1)) - first;
    if (bytes % std::ptrdiff_t(sizeof(T)) == 0 &&
        fixedLineOf(lines(0), bytes / std::ptrdiff_t(sizeof(T)), acc, width, taps, kernelSize))
      return;
  }
  {
    const T* s = lines(0);
    const Acc k = taps[0];
    for (int x = 0; x < width; ++x) acc[x] = k * Acc(s[x]);
  }
  for (int t = 1; t < kernelSize; ++t) {
    const T* s = lines(t);
    const Acc k = taps[t];
    for (int x = 0; x < width; ++x) acc[x] += k * Acc(s[x]);
  }
}

// Rounds to nearest, ties to even, for |v| <= 2^22: adding and removing 1.5 * 2^23
// leaves no fraction bits (default rounding mode, kept by the compiler).
ZV_FORCE_INLINE float roundHalfEvenSmall(float v) {
  constexpr float kMagic = 12582912.0f;
  return (v + kMagic) - kMagic;
}

ZV_SIMD_CLONES void finish8uReciprocal(const int32_t* __restrict acc, Ipp8u* __restrict d,
                                       int width, float reciprocal) {
  for (int x = 0; x < width; ++x) {
    const float v = std::min(std::max(float(acc[x]) * reciprocal, -1.0f), 256.0f);
    const int32_t r = int32_t(roundHalfEvenSmall(v));
    d[x] = Ipp8u(std::min(std::max(r, 0), 255));
  }
}

// Ties away from zero: truncate, then step outwards when the exact fraction
// v - trunc(v) reaches one half (|v| is clamped below 2^24 first).
ZV_SIMD_CLONES void finish16sHalfAway(const float* __restrict acc, Ipp16s* __restrict d,
                                      int width) {
  for (int x = 0; x < width; ++x) {
    const float v = std::min(std::max(acc[x], -40000.0f), 40000.0f);
    const int32_t t = int32_t(v);
    const float f = v - float(t);
    const int32_t r = t + int32_t(f >= 0.5f) - int32_t(f <= -0.5f);
    d[x] = Ipp16s(std::min(std::max(r, -32768), 32767));
  }
}

inline void finish8u(const int32_t* acc, Ipp8u* d, int width, const RoundReciprocal8u& r) {
  if (r.shift >= 0) {
    for (int x = 0; x < width; ++x)
      d[x] = saturateTo<Ipp8u>(shiftRoundHalfEven(acc[x], r.shift));
  } else {
    finish8uReciprocal(acc, d, width, r.reciprocal);
  }
}

// Direction-neutral driver: `lineOf(y, t)` gives the source samples for output row
// y and tap t, already shifted to output column 0.
template <class LineOf>
IppStatus filter32f(Ipp32f* pDst, int dstStep, IppiSize roi, const Ipp32f* kernel, int n,
                    LineOf lineOf) {
  for (int y = 0; y < roi.height; ++y) {
    Ipp32f* d = rowAt(pDst, dstStep, y);
    accumulate<float, Ipp32f>(d, roi.width, kernel, n, [&](int t) { return lineOf(y, t); });
  }
  return ippStsNoErr;
}

#ifdef ZV_HAVE_AVX2_KERNELS
constexpr int kPairedMaxTaps = 32;

// Taps of at most kPairedMaxTaps that fit 16 bits: a sum of n products of a byte and
// such a tap stays far inside 32 bits.
bool pairableTaps(const Ipp32s* kernel, int n) {
  if (n < 1 || n > kPairedMaxTaps) return false;
  return std::all_of(kernel, kernel + n, [](Ipp32s k) { return k >= -32768 && k <= 32767; });
}

// Both taps of a pair in one 32-bit lane: the even tap in the low half.
ZV_AVX2_TARGET inline __m256i tapPair(Ipp32s even, Ipp32s odd) {
  return _mm256_set1_epi32(int32_t((uint32_t(uint16_t(odd)) << 16) | uint16_t(even)));
}

// Pair lines: out[i] holds a[i] in its low and b[i] in its high 16 bits (b null: zero),
// the operand of a 16-bit multiply-add by a tap pair. Each source line is interleaved
// once, so the sums below need no shuffles.
ZV_AVX2_TARGET void pairLines(const Ipp8u* a, const Ipp8u* b, int32_t* out, int count) {
  int i = 0;
  const __m128i z = _mm_setzero_si128();
  for (; i + 16 <= count; i += 16) {
    const __m128i va = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i));
    const __m128i vb = b ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i)) : z;
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_cvtepu8_epi16(_mm_unpacklo_epi8(va, vb)));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i + 8), _mm256_cvtepu8_epi16(_mm_unpackhi_epi8(va, vb)));
  }
  for (; i < count; ++i) out[i] = int32_t(a[i]) | (b ? int32_t(b[i]) << 16 : 0);
}

// finish8u on eight sums, before saturation (the packs saturate). The conversion to
// integers rounds to nearest, ties to even, as roundHalfEvenSmall does; no clamp is
// needed first, since paired sums times a reciprocal stay below 2^31 in magnitude and
// whatever lies past 0..255 saturates alike.
ZV_AVX2_TARGET inline __m256i roundedSums(__m256i v, const RoundReciprocal8u& r) {
  if (r.shift > 0) {
    const __m256i half1 = _mm256_set1_epi32((1 << (r.shift - 1)) - 1);
    const __m256i odd = _mm256_and_si256(_mm256_srai_epi32(v, r.shift), _mm256_set1_epi32(1));
    return _mm256_srai_epi32(_mm256_add_epi32(_mm256_add_epi32(v, half1), odd), r.shift);
  }
  if (r.shift == 0) return v;
  return _mm256_cvtps_epi32(_mm256_mul_ps(_mm256_cvtepi32_ps(v), _mm256_set1_ps(r.reciprocal)));
}

// One output row of width >= 16 from the pair line of each tap pair (pairLine[p] + x:
// the pairs for output x), in blocks of 16, the last one flush with the row's end
// (outputs computed twice are equal). P > 0: that many pairs, unrolled with the lines
// and taps held in registers; P == 0: pairCount of them.
template <int P>
ZV_AVX2_TARGET inline void pairedRow(const int32_t* const* pairLine, const __m256i* pairs, int pairCount, Ipp8u* d,
                                     int width, const RoundReciprocal8u& r) {
  constexpr int kHeld = P > 0 ? P : 1;
  const int count = P > 0 ? P : pairCount;
  const int32_t* line[kHeld];
  __m256i tap[kHeld];
  if constexpr (P > 0)
    for (int p = 0; p < P; ++p) line[p] = pairLine[p], tap[p] = pairs[p];
  for (int x = 0;; x += 16) {
    if (x > width - 16) x = width - 16;
    __m256i lo = _mm256_setzero_si256(), hi = _mm256_setzero_si256();
    for (int p = 0; p < count; ++p) {
      const int32_t* q = (P > 0 ? line[p] : pairLine[p]) + x;
      const __m256i k = P > 0 ? tap[p] : pairs[p];
      lo = _mm256_add_epi32(lo, _mm256_madd_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(q)), k));
      hi = _mm256_add_epi32(hi, _mm256_madd_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(q + 8)), k));
    }
    const __m256i words =
        _mm256_permute4x64_epi64(_mm256_packs_epi32(roundedSums(lo, r), roundedSums(hi, r)), 0xD8);
    const __m128i bytes = _mm_packus_epi16(_mm256_castsi256_si128(words), _mm256_extracti128_si256(words, 1));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x), bytes);
    if (x == width - 16) return;
  }
}

ZV_AVX2_TARGET void filter8uPairedRow(const int32_t* const* pairLine, const __m256i* pairs, int pairCount, Ipp8u* d,
                                      int width, const RoundReciprocal8u& r) {
  switch (pairCount) {
#define ZV_PAIRS(P) \
  case P:           \
    return pairedRow<P>(pairLine, pairs, pairCount, d, width, r);
    ZV_PAIRS(1) ZV_PAIRS(2) ZV_PAIRS(3) ZV_PAIRS(4) ZV_PAIRS(5) ZV_PAIRS(6) ZV_PAIRS(7) ZV_PAIRS(8) ZV_PAIRS(9)
#undef ZV_PAIRS
    default:
      return pairedRow<0>(pairLine, pairs, pairCount, d, width, r);
  }
}

// Along a row the taps are neighbouring samples: one pair line of the row with itself
// one sample on serves every tap pair, shifted by the pair's first tap. Across rows
// tap t reads source row y + t (counted from the first row read), so a ring of n pair
// lines (row r with row r + 1) serves every output row, each line made once.
template <class LineOf>
ZV_AVX2_TARGET void filter8uPaired(Ipp8u* pDst, int dstStep, IppiSize roi, const Ipp32s* kernel, int n,
                                   const RoundReciprocal8u& r, bool alongRows, LineOf lineOf) {
  const int pairCount = (n + 1) / 2;
  __m256i pairs[kPairedMaxTaps / 2];
  for (int t = 0; t < n; t += 2) pairs[t / 2] = tapPair(kernel[t], t + 1 < n ? kernel[t + 1] : 0);
  const int32_t* pairLine[kPairedMaxTaps / 2];
  if (alongRows) {
    // Samples 0 .. width + n - 2 of each row are read; the last one's partner is zero.
    const int count = roi.width + n - 1;
    std::vector<int32_t> line(count);
    for (int p = 0; p < pairCount; ++p) pairLine[p] = line.data() + 2 * p;
    for (int y = 0; y < roi.height; ++y) {
      const Ipp8u* s = lineOf(y, 0);
      pairLines(s, s + 1, line.data(), count - 1);
      line[count - 1] = s[count - 1];
      filter8uPairedRow(pairLine, pairs, pairCount, rowAt(pDst, dstStep, y), roi.width, r);
    }
    return;
  }
  // Rows 0 .. height + n - 2 are read; the last one's partner is zero.
  const int lastRow = roi.height + n - 2;
  const auto sourceRow = [&](int row) {
    return row < roi.height ? lineOf(row, 0) : lineOf(roi.height - 1, row - roi.height + 1);
  };
  std::vector<int32_t> ring(std::size_t(n) * roi.width);
  const auto slot = [&](int row) { return ring.data() + std::size_t(row % n) * roi.width; };
  const auto makeLine = [&](int row) {
    pairLines(sourceRow(row), row < lastRow ? sourceRow(row + 1) : nullptr, slot(row), roi.width);
  };
  for (int row = 0; row < n - 1; ++row) makeLine(row);
  for (int y = 0; y < roi.height; ++y) {
    makeLine(y + n - 1);
    for (int p = 0; p < pairCount; ++p) pairLine[p] = slot(y + 2 * p);
    filter8uPairedRow(pairLine, pairs, pairCount, rowAt(pDst, dstStep, y), roi.width, r);
  }
}

// Whether the bytes the filter reads and those it writes share an address.
template <class LineOf>
bool sourceMeetsDestination(const Ipp8u* pDst, int dstStep, IppiSize roi, int n, LineOf lineOf) {
  const auto lo = [](const Ipp8u* p) { return reinterpret_cast<std::uintptr_t>(p); };
  std::uintptr_t first = lo(lineOf(0, 0)), last = first;
  for (const Ipp8u* p : {lineOf(0, n - 1), lineOf(roi.height - 1, 0), lineOf(roi.height - 1, n - 1)}) {
    first = std::min(first, lo(p));
    last = std::max(last, lo(p));
  }
  last += std::uintptr_t(roi.width);
  const std::uintptr_t dFirst = lo(pDst);
  const std::uintptr_t dLast = lo(rowAt(pDst, dstStep, roi.height - 1)) + std::uintptr_t(roi.width);
  return first < dLast && dFirst < last;
}
#endif

template <class LineOf>
IppStatus filter8u(Ipp8u* pDst, int dstStep, IppiSize roi, const Ipp32s* kernel, int n,
                   int divisor, bool alongRows, LineOf lineOf) {
  if (divisor == 0) return ippStsDivByZeroErr;
  const RoundReciprocal8u r(divisor);
#ifdef ZV_HAVE_AVX2_KERNELS
  if (roi.width >= 16 && zvipp::haveAvx2() && pairableTaps(kernel, n) &&
      !sourceMeetsDestination(pDst, dstStep, roi, n, lineOf)) {
    filter8uPaired(pDst, dstStep, roi, kernel, n, r, alongRows, lineOf);
    return ippStsNoErr;
  }
#endif
  std::vector<int32_t> acc(roi.width);
  for (int y = 0; y < roi.height; ++y) {
    accumulate<int32_t, Ipp8u>(acc.data(), roi.width, kernel, n,
                               [&](int t) { return lineOf(y, t); });
    finish8u(acc.data(), rowAt(pDst, dstStep, y), roi.width, r);
  }
  return ippStsNoErr;
}

template <class LineOf>
IppStatus filter16s(Ipp16s* pDst, int dstStep, IppiSize roi, const Ipp32s* kernel, int n,
                    int divisor, LineOf lineOf) {
  if (divisor == 0) return ippStsDivByZeroErr;
  // Taps are divided first; the sum runs in single precision, ties away from zero.
  std::vector<float> taps(n);
  for (int t = 0; t < n; ++t) taps[t] = float(kernel[t]) / float(divisor);
  std::vector<float> acc(roi.width);
  for (int y = 0; y < roi.height; ++y) {
    accumulate<float, Ipp16s>(acc.data(), roi.width, taps.data(), n,
                              [&](int t) { return lineOf(y, t); });
    finish16sHalfAway(acc.data(), rowAt(pDst, dstStep, y), roi.width);
  }
  return ippStsNoErr;
}

template <class LineOf>
IppStatus filter32f8u(Ipp8u* pDst, int dstStep, IppiSize roi, const Ipp32f* kernel, int n,
                      LineOf lineOf) {
  std::vector<float> acc(roi.width);
  for (int y = 0; y < roi.height; ++y) {
    accumulate<float, Ipp8u>(acc.data(), roi.width, kernel, n,
                             [&](int t) { return lineOf(y, t); });
    Ipp8u* d = rowAt(pDst, dstStep, y);
    for (int x = 0; x < roi.width; ++x) d[x] = saturateRounded<Ipp8u>(std::nearbyint(acc[x]));
  }
  return ippStsNoErr;
}

template <class T>
auto rowLines(const T* src, int step, int anchor) {
  return [=](int y, int t) { return rowAt(src, step, y) + (t - anchor); };
}
template <class T>
auto columnLines(const T* src, int step, int anchor) {
  return [=](int y, int t) { return rowAt(src, step, y + t - anchor); };
}

}  // namespace
}  // namespace zvipp::filters

using namespace zvipp::filters;

IppStatus ippiFilterRow_32f_C1R(const Ipp32f* pSrc, int srcStep, Ipp32f* pDst, int dstStep,
                                IppiSize roi, const Ipp32f* pKernel, int n, int xAnchor) {
  ZV_CHECK(checkImages(pSrc, srcStep, pDst, dstStep, roi));
  ZV_CHECK(checkKernel(pKernel, n, xAnchor));
  return filter32f(pDst, dstStep, roi, pKernel, n, rowLines(pSrc, srcStep, xAnchor));
}

IppStatus ippiFilterColumn_32f_C1R(const Ipp32f* pSrc, int srcStep, Ipp32f* pDst, int dstStep,
                                   IppiSize roi, const Ipp32f* pKernel, int n, int yAnchor) {
  ZV_CHECK(checkImages(pSrc, srcStep, pDst, dstStep, roi));
  ZV_CHECK(checkKernel(pKernel, n, yAnchor));
  return filter32f(pDst, dstStep, roi, pKernel, n, columnLines(pSrc, srcStep, yAnchor));
}

IppStatus ippiFilterRow_8u_C1R(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep,
                               IppiSize roi, const Ipp32s* pKernel, int n, int xAnchor,
                               int divisor) {
  ZV_CHECK(checkImages(pSrc, srcStep, pDst, dstStep, roi));
  ZV_CHECK(checkKernel(pKernel, n, xAnchor));
  return filter8u(pDst, dstStep, roi, pKernel, n, divisor, true, rowLines(pSrc, srcStep, xAnchor));
}

IppStatus ippiFilterColumn_8u_C1R(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep,
                                  IppiSize roi, const Ipp32s* pKernel, int n, int yAnchor,
                                  int divisor) {
  ZV_CHECK(checkImages(pSrc, srcStep, pDst, dstStep, roi));
  ZV_CHECK(checkKernel(pKernel, n, yAnchor));
  return filter8u(pDst, dstStep, roi, pKernel, n, divisor, false, columnLines(pSrc, srcStep, yAnchor));
}

IppStatus ippiFilterRow_16s_C1R(const Ipp16s* pSrc, int srcStep, Ipp16s* pDst, int dstStep,
                                IppiSize roi, const Ipp32s* pKernel, int n, int xAnchor,
                                int divisor) {
  ZV_CHECK(checkImages(pSrc, srcStep, pDst, dstStep, roi));
  ZV_CHECK(checkKernel(pKernel, n, xAnchor));
  return filter16s(pDst, dstStep, roi, pKernel, n, divisor, rowLines(pSrc, srcStep, xAnchor));
}

IppStatus ippiFilterColumn_16s_C1R(const Ipp16s* pSrc, int srcStep, Ipp16s* pDst, int dstStep,
                                   IppiSize roi, const Ipp32s* pKernel, int n, int yAnchor,
                                   int divisor) {
  ZV_CHECK(checkImages(pSrc, srcStep, pDst, dstStep, roi));
  ZV_CHECK(checkKernel(pKernel, n, yAnchor));
  return filter16s(pDst, dstStep, roi, pKernel, n, divisor,
                   columnLines(pSrc, srcStep, yAnchor));
}

IppStatus ippiFilterRow32f_8u_C1R(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep,
                                  IppiSize roi, const Ipp32f* pKernel, int n, int xAnchor) {
  ZV_CHECK(checkImages(pSrc, srcStep, pDst, dstStep, roi));
  ZV_CHECK(checkKernel(pKernel, n, xAnchor));
  return filter32f8u(pDst, dstStep, roi, pKernel, n, rowLines(pSrc, srcStep, xAnchor));
}

IppStatus ippiFilterColumn32f_8u_C1R(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep,
                                     IppiSize roi, const Ipp32f* pKernel, int n, int yAnchor) {
  ZV_CHECK(checkImages(pSrc, srcStep, pDst, dstStep, roi));
  ZV_CHECK(checkKernel(pKernel, n, yAnchor));
  return filter32f8u(pDst, dstStep, roi, pKernel, n, columnLines(pSrc, srcStep, yAnchor));
}
