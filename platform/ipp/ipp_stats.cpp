// Statistics over image ROIs. Integer sums are exact (64-bit); float sums accumulate
// in double over eight interleaved lanes, which keeps them accurate and vectorisable
// while giving the same result on every run.
#include "platform/ipp/ipp_stats.h"

#include "platform/ipp/ipp_core_detail.h"
#include "platform/ipp/ipp_simd.h"

#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(ZV_HAVE_AVX2_KERNELS)
#include <immintrin.h>
#endif

using namespace zvipp::detail;

namespace {

// Sum of |a - b| over a block of bytes: sixteen at a time through the vector
// sum-of-absolute-differences (two 64-bit partial sums kept across rows). A row's last
// few samples, when the row has 16 or more, go through its last 16 bytes with the samples
// already counted masked to zero on both sides (a zero difference); shorter rows by hand.
#if defined(__SSE2__)
alignas(16) constexpr Ipp8u kTailMask[32] = {0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,
                                             0,    0,    0,    0,    0,    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                             0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

// The sum of the last `keep` (1..15) of the 16 bytes at a and b.
inline __m128i tailSad(const Ipp8u* a, const Ipp8u* b, int keep) {
  // Sliding the load by keep places the 0xFF run at the end: keep = 3 loads table bytes 3..18,
  // which are thirteen zeros followed by three 0xFF, so only the last three byte pairs survive the
  // masking.
  const __m128i m = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kTailMask + keep));
  const __m128i va = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a)), m);
  const __m128i vb = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(b)), m);
  // The result holds two partial sums, one for each group of eight bytes, in the low and high
  // 64-bit halves; callers add them to an accumulator of the same layout.
  return _mm_sad_epu8(va, vb);
}
#endif

// Exact integer result. The vector accumulator and the scalar tail are kept apart during the scan
// and joined at the end; without SSE2 the scalar loop does the whole row.
inline std::int64_t absDiffSum8u(const Ipp8u* a, int as, const Ipp8u* b, int bs, IppiSize roi) {
  std::int64_t tail = 0;
#if defined(__SSE2__)
  // Two 64-bit counters. One block adds at most 8 * 255 = 2040 to either of them, so they can run
  // across all rows without being flushed.
  __m128i acc = _mm_setzero_si128();
#endif
  for (int y = 0; y < roi.height; ++y) {
    const Ipp8u* ra = rowAt(a, as, y);
    const Ipp8u* rb = rowAt(b, bs, y);
    int x = 0;
#if defined(__SSE2__)
    for (; x + 16 <= roi.width; x += 16) {
      const __m128i va = _mm_loadu_si128(reinterpret_cast<const __m128i*>(ra + x));
      const __m128i vb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rb + x));
      acc = _mm_add_epi64(acc, _mm_sad_epu8(va, vb));
    }
    // For width 37 the loop above stops at x = 32; the load then starts at 21 and keep = 5 counts
    // bytes 32..36 once. The width test is essential: in a narrower row, width - 16 would be
    // negative and the load would start before the row.
    if (x < roi.width && roi.width >= 16) {
      acc = _mm_add_epi64(acc, tailSad(ra + roi.width - 16, rb + roi.width - 16, roi.width - x));
      x = roi.width;
    }
#endif
    // With SSE2 this runs for rows under 16 samples only, since x already equals the width
    // otherwise.
    for (; x < roi.width; ++x) tail += ra[x] > rb[x] ? ra[x] - rb[x] : rb[x] - ra[x];
  }
#if defined(__SSE2__)
  // Joins the low and high partial sums with the scalar part.
  tail += _mm_cvtsi128_si64(acc) + _mm_cvtsi128_si64(_mm_unpackhi_epi64(acc, acc));
#endif
  return tail;
}

#if defined(ZV_HAVE_AVX2_KERNELS) && defined(__SSE2__)
// The same, 32 bytes at a time first (the motion searches' block distances).
ZV_AVX2_TARGET std::int64_t absDiffSum8uAvx2(const Ipp8u* a, int as, const Ipp8u* b, int bs, IppiSize roi) {
  // A row below 32 bytes never fills a 256-bit block, so the 16-byte version handles it. Past this
  // line the width is at least 32, which the unguarded tail load further down relies on.
  if (roi.width < 32) return absDiffSum8u(a, as, b, bs, roi);
  __m256i acc = _mm256_setzero_si256();
  // Second accumulator, for the 16-byte blocks and masked tails; the wide one is folded into it
  // after the last row.
  __m128i acc16 = _mm_setzero_si128();
  for (int y = 0; y < roi.height; ++y) {
    const Ipp8u* ra = rowAt(a, as, y);
    const Ipp8u* rb = rowAt(b, bs, y);
    int x = 0;
    for (; x + 32 <= roi.width; x += 32) {
      const __m256i va = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(ra + x));
      const __m256i vb = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rb + x));
      acc = _mm256_add_epi64(acc, _mm256_sad_epu8(va, vb));
    }
    // Fewer than 32 bytes remain, so at most one 16-byte block fits and an if is enough.
    if (x + 16 <= roi.width) {
      const __m128i va = _mm_loadu_si128(reinterpret_cast<const __m128i*>(ra + x));
      const __m128i vb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rb + x));
      acc16 = _mm_add_epi64(acc16, _mm_sad_epu8(va, vb));
      x += 16;
    }
    // Width 57 goes as 32 bytes, then 16, leaving x = 48 and keep = 9. The load at width - 16 = 41
    // stays inside the row because the width is at least 32.
    if (x < roi.width) acc16 = _mm_add_epi64(acc16, tailSad(ra + roi.width - 16, rb + roi.width - 16, roi.width - x));
  }
  // Folds four 64-bit partial sums into two by adding the upper 128 bits to the lower; the return
  // line then adds the remaining pair.
  acc16 = _mm_add_epi64(acc16, _mm_add_epi64(_mm256_castsi256_si128(acc), _mm256_extracti128_si256(acc, 1)));
  return _mm_cvtsi128_si64(acc16) + _mm_cvtsi128_si64(_mm_unpackhi_epi64(acc16, acc16));
}
#endif

// Changing this number regroups the floating-point additions and so can alter the last bits of
// float sums. Extremes and integer sums do not depend on it.
constexpr int kLanes = 8;

// Sums of each of the first Used channels of Ch-sample pixels.
template <class T, int Ch>
void sumChannels(const T* p, int step, IppiSize roi, double out[Ch]) {
  // Three strategies: a single float channel uses interleaved lanes, several float channels use
  // one double per channel, and integers use 64-bit counters. The caller must have validated the
  // pointers and ROI, as nothing is checked here.
  if constexpr (std::is_floating_point_v<T>) {
    if constexpr (Ch == 1) {
      // lane[k] collects the columns with x % 8 == k over all rows. Floating-point addition is not
      // associative, so the compiler may not regroup a single running sum by itself; the grouping
      // is written out instead.
      double lane[kLanes] = {};
      for (int y = 0; y < roi.height; ++y) {
        const T* r = rowAt(p, step, y);
        int x = 0;
        for (; x + kLanes <= roi.width; x += kLanes)
          for (int k = 0; k < kLanes; ++k) lane[k] += static_cast<double>(r[x + k]);
        // The remainder keeps the same column-to-lane rule: with width 10, columns 8 and 9 go to
        // lanes 0 and 1.
        for (; x < roi.width; ++x) lane[x % kLanes] += static_cast<double>(r[x]);
      }
      // The lanes are added in fixed order, which is part of what makes the result repeatable.
      double s = 0.0;
      for (int k = 0; k < kLanes; ++k) s += lane[k];
      out[0] = s;
    } else {
      double acc[Ch] = {};
      for (int y = 0; y < roi.height; ++y) {
        const T* r = rowAt(p, step, y);
        for (int x = 0; x < roi.width; ++x)
          for (int c = 0; c < Ch; ++c) acc[c] += static_cast<double>(r[x * Ch + c]);
      }
      for (int c = 0; c < Ch; ++c) out[c] = acc[c];
    }
  } else {
    // Integer totals stay exact here; the conversion to double at the end is exact as well while
    // the magnitude does not exceed 2^53.
    std::int64_t acc[Ch] = {};
    for (int y = 0; y < roi.height; ++y) {
      const T* r = rowAt(p, step, y);
      // Row subtotals do not change the result, because integer addition gives the same total in
      // any grouping.
      std::int64_t rowAcc[Ch] = {};
      for (int x = 0; x < roi.width; ++x)
        for (int c = 0; c < Ch; ++c) rowAcc[c] += r[x * Ch + c];
      for (int c = 0; c < Ch; ++c) acc[c] += rowAcc[c];
    }
    for (int c = 0; c < Ch; ++c) out[c] = static_cast<double>(acc[c]);
  }
}

// out must have room for Ch values, one per channel; the check sees just the pointer, not its
// extent.
template <class T, int Ch>
IppStatus sum(const T* p, int step, IppiSize roi, Ipp64f* out) {
  ZV_IPP_RETURN_IF(check(roi, p, out).steps(step));
  sumChannels<T, Ch>(p, step, roi, out);
  return ippStsNoErr;
}

// Uses the same accumulation as sum, then divides in place, so out briefly holds the totals.
template <class T, int Ch>
IppStatus mean(const T* p, int step, IppiSize roi, Ipp64f* out) {
  ZV_IPP_RETURN_IF(check(roi, p, out).steps(step));
  sumChannels<T, Ch>(p, step, roi, out);
  // Widening the width first makes the product a double multiplication. A 70000 x 70000 ROI has
  // 4.9e9 pixels, which would overflow int.
  const double n = static_cast<double>(roi.width) * roi.height;
  for (int c = 0; c < Ch; ++c) out[c] /= n;
  return ippStsNoErr;
}

// Extreme of one row, over lanes so that float rows vectorise too.
template <class T, bool Min>
T rowExtreme(const T* r, int n) {
  // On equal values the second argument is returned. Callers pass the candidate first and the
  // value held so far second.
  auto better = [](T a, T b) {
    if constexpr (Min) return a < b ? a : b;
    else return a > b ? a : b;
  };
  T lane[kLanes];
  // Seeding with a real sample needs no type-specific limit and keeps rows shorter than eight
  // valid: untouched lanes just hold r[0], and counting it repeatedly cannot change an extreme. It
  // requires n >= 1.
  for (int k = 0; k < kLanes; ++k) lane[k] = r[0];
  int x = 0;
  for (; x + kLanes <= n; x += kLanes)
    for (int k = 0; k < kLanes; ++k) lane[k] = better(r[x + k], lane[k]);
  // Leftovers may all go to lane 0, since the grouping does not affect a minimum or maximum.
  for (; x < n; ++x) lane[0] = better(r[x], lane[0]);
  T m = lane[0];
  for (int k = 1; k < kLanes; ++k) m = better(lane[k], m);
  return m;
}

// Extreme over the ROI and the first position holding it in row-major order.
template <class T, bool Min>
IppStatus extremeIndex(const T* p, int step, IppiSize roi, T* pValue, int* pX, int* pY) {
  // pValue is required and checked; pX and pY are left out of the check because they are optional.
  ZV_IPP_RETURN_IF(check(roi, p, pValue).steps(step));
  T best = *p;
  int bestY = 0;
  for (int y = 0; y < roi.height; ++y) {
    const T m = rowExtreme<T, Min>(rowAt(p, step, y), roi.width);
    // The strict comparison keeps the earlier row on a tie. Relaxing it to <= or >= would report
    // the last such row and break the first-in-row-major rule.
    if (y == 0 || (Min ? m < best : m > best)) {
      best = m;
      bestY = y;
    }
  }
  // Only the row of the extreme is remembered during the scan, so the column is found by searching
  // that one row again from the left, which yields its first occurrence.
  const T* r = rowAt(p, step, bestY);
  // The search stops at the last column without comparing it: if no earlier sample equals best,
  // the extreme sits there. This also bounds the loop.
  int bestX = 0;
  while (bestX < roi.width - 1 && !(r[bestX] == best)) ++bestX;
  *pValue = best;
  // Either coordinate may be skipped by passing null; both are relative to the ROI's top-left
  // sample.
  if (pX) *pX = bestX;
  if (pY) *pY = bestY;
  return ippStsNoErr;
}

// Same row-by-row reduction as extremeIndex, without tracking the row.
template <class T, bool Min>
IppStatus extreme(const T* p, int step, IppiSize roi, T* pValue) {
  ZV_IPP_RETURN_IF(check(roi, p, pValue).steps(step));
  // p itself is row 0, so the loop starts at row 1 and a one-row ROI skips it.
  T best = rowExtreme<T, Min>(p, roi.width);
  for (int y = 1; y < roi.height; ++y) {
    const T m = rowExtreme<T, Min>(rowAt(p, step, y), roi.width);
    best = Min ? (m < best ? m : best) : (m > best ? m : best);
  }
  *pValue = best;
  return ippStsNoErr;
}

// Runs two complete passes, one per extreme, so the source must not change during the call if the
// pair is to be consistent.
template <class T>
IppStatus minMax(const T* p, int step, IppiSize roi, T* pMin, T* pMax) {
  // Both outputs are tested up front; otherwise a null pMax would be noticed only after pMin had
  // been written.
  if (!pMin || !pMax) return ippStsNullPtrErr;
  ZV_IPP_RETURN_IF(extreme<T, true>(p, step, roi, pMin));
  return extreme<T, false>(p, step, roi, pMax);
}

// L is the type of the levels, which may differ from the sample type: integer images use Ipp32s
// levels, float images Ipp32f.
template <class T, class L>
IppStatus histogramRange(const T* p, int step, IppiSize roi, Ipp32s* pHist, const L* pLevels, int nLevels) {
  ZV_IPP_RETURN_IF(check(roi, p, pHist, pLevels).steps(step));
  // n levels bound n - 1 bins, so fewer than two levels leave no bin to count into.
  if (nLevels < 2) return ippStsSizeErr;
  // Counts start from zero on each call rather than adding to earlier ones. With 5 levels,
  // pHist[0..3] are cleared and a fifth entry, if the caller has one, is not touched.
  for (int k = 0; k + 1 < nLevels; ++k) pHist[k] = 0;
  const LevelSearch<L> search(pLevels, nLevels);
  if constexpr (sizeof(T) == 1) {
    // A byte has just 256 values, so the bin of each is looked up once and the pixel loop becomes
    // a table read. The sample indexes the table directly, which relies on T being unsigned.
    int bin[256];
    for (int v = 0; v < 256; ++v) bin[v] = search.find(static_cast<T>(v));
    for (int y = 0; y < roi.height; ++y) {
      const T* r = rowAt(p, step, y);
      // A negative bin marks a sample outside the levels; it is skipped, so the counts may add up
      // to less than the number of pixels.
      for (int x = 0; x < roi.width; ++x)
        if (const int k = bin[r[x]]; k >= 0) ++pHist[k];
    }
  } else {
    // Wider samples are searched one by one, as a table over their values would be large or, for
    // floats, impossible.
    for (int y = 0; y < roi.height; ++y) {
      const T* r = rowAt(p, step, y);
      for (int x = 0; x < roi.width; ++x)
        if (const int k = search.find(r[x]); k >= 0) ++pHist[k];
    }
  }
  return ippStsNoErr;
}

// Generates the levels into the caller's array and then counts with them, so bin limits follow the
// same rule as histogramRange.
template <class T>
IppStatus histogramEven(const T* p, int step, IppiSize roi, Ipp32s* pHist, Ipp32s* pLevels, int nLevels,
                        Ipp32s lower, Ipp32s upper) {
  // pLevels is written before histogramRange performs its checks, so it needs its own test. The
  // remaining pointers are checked there, which means the levels may already be filled in when an
  // error is returned.
  if (!pLevels) return ippStsNullPtrErr;
  // This also keeps the divisor nLevels - 1 from being zero.
  if (nLevels < 2) return ippStsSizeErr;
  // The product is formed in 64 bits because k * (upper - lower) can exceed 32. Division
  // truncates: 0 to 255 with 5 levels gives 0, 63, 127, 191, 255. The last level is exactly upper,
  // and samples equal to it fall outside the last bin.
  for (int k = 0; k < nLevels; ++k)
    pLevels[k] = static_cast<Ipp32s>(lower + static_cast<std::int64_t>(k) * (static_cast<std::int64_t>(upper) - lower) /
                                                 (nLevels - 1));
  return histogramRange<T, Ipp32s>(p, step, roi, pHist, pLevels, nLevels);
}

// Chooses among three routes by sample type: double lanes for floats, the byte kernels for Ipp8u,
// and a plain 64-bit loop for the 16-bit types.
template <class T>
IppStatus normDiffL1(const T* a, int as, const T* b, int bs, IppiSize roi, Ipp64f* out) {
  ZV_IPP_RETURN_IF(check(roi, a, b, out).steps(as, bs));
  if constexpr (std::is_floating_point_v<T>) {
    // Samples are widened to double before subtracting, so the difference is not first rounded to
    // float.
    double lane[kLanes] = {};
    for (int y = 0; y < roi.height; ++y) {
      const T* ra = rowAt(a, as, y);
      const T* rb = rowAt(b, bs, y);
      int x = 0;
      for (; x + kLanes <= roi.width; x += kLanes)
        for (int k = 0; k < kLanes; ++k)
          lane[k] += std::fabs(static_cast<double>(ra[x + k]) - static_cast<double>(rb[x + k]));
      // Leftover columns all join lane 0, unlike in sumChannels; the grouping is still fixed, so
      // repeated runs agree.
      for (; x < roi.width; ++x) lane[0] += std::fabs(static_cast<double>(ra[x]) - static_cast<double>(rb[x]));
    }
    double s = 0.0;
    for (int k = 0; k < kLanes; ++k) s += lane[k];
    *out = s;
  } else {
    // Bytes leave through one of the returns inside this block and never reach the loop below.
    if constexpr (std::is_same_v<T, Ipp8u>) {
#if defined(ZV_HAVE_AVX2_KERNELS) && defined(__SSE2__)
      // The processor is asked at run time because the AVX2 kernel may not be executed without
      // that support. Both kernels produce the same exact integer, so the choice affects speed
      // only.
      if (zvipp::haveAvx2()) {
        *out = static_cast<double>(absDiffSum8uAvx2(a, as, b, bs, roi));
        return ippStsNoErr;
      }
#endif
      *out = static_cast<double>(absDiffSum8u(a, as, b, bs, roi));
      return ippStsNoErr;
    }
    std::int64_t acc = 0;
    for (int y = 0; y < roi.height; ++y) {
      const T* ra = rowAt(a, as, y);
      const T* rb = rowAt(b, bs, y);
      std::int64_t rowAcc = 0;
      for (int x = 0; x < roi.width; ++x) {
        // Both operands are widened to int first: 16-bit samples differ by at most 65535, which
        // fits, whereas the difference would not fit the signed sample type.
        const int d = static_cast<int>(ra[x]) - static_cast<int>(rb[x]);
        rowAcc += d < 0 ? -d : d;
      }
      acc += rowAcc;
    }
    *out = static_cast<double>(acc);
  }
  return ippStsNoErr;
}

}  // namespace

// Stamps out the sum and mean entry points of one integer type. The float versions are written by
// hand because their signatures carry an extra hint argument.
#define ZV_SUMMEAN(T, nameSum_C1R, nameSum_C3R, nameMean_C1R, nameMean_C3R)                                  \
  IppStatus nameSum_C1R(const T* p, int s, IppiSize r, Ipp64f* o) { return sum<T, 1>(p, s, r, o); }          \
  IppStatus nameSum_C3R(const T* p, int s, IppiSize r, Ipp64f o[3]) { return sum<T, 3>(p, s, r, o); }        \
  IppStatus nameMean_C1R(const T* p, int s, IppiSize r, Ipp64f* o) { return mean<T, 1>(p, s, r, o); }        \
  IppStatus nameMean_C3R(const T* p, int s, IppiSize r, Ipp64f o[3]) { return mean<T, 3>(p, s, r, o); }
ZV_SUMMEAN(Ipp8u, ippiSum_8u_C1R, ippiSum_8u_C3R, ippiMean_8u_C1R, ippiMean_8u_C3R)
ZV_SUMMEAN(Ipp16u, ippiSum_16u_C1R, ippiSum_16u_C3R, ippiMean_16u_C1R, ippiMean_16u_C3R)
ZV_SUMMEAN(Ipp16s, ippiSum_16s_C1R, ippiSum_16s_C3R, ippiMean_16s_C1R, ippiMean_16s_C3R)
#undef ZV_SUMMEAN
IppStatus ippiSum_32f_C1R(const Ipp32f* p, int s, IppiSize r, Ipp64f* o, IppHintAlgorithm) { return sum<Ipp32f, 1>(p, s, r, o); }
// The hint is unnamed and ignored; it has no influence on the accumulation.
IppStatus ippiSum_32f_C3R(const Ipp32f* p, int s, IppiSize r, Ipp64f o[3], IppHintAlgorithm) { return sum<Ipp32f, 3>(p, s, r, o); }
IppStatus ippiMean_32f_C1R(const Ipp32f* p, int s, IppiSize r, Ipp64f* o, IppHintAlgorithm) { return mean<Ipp32f, 1>(p, s, r, o); }
IppStatus ippiMean_32f_C3R(const Ipp32f* p, int s, IppiSize r, Ipp64f o[3], IppHintAlgorithm) { return mean<Ipp32f, 3>(p, s, r, o); }

// The names are matched by position, in the order min, max, min-max, min with index, max with
// index; swapping two arguments could still compile, with the functions doing each other's work.
#define ZV_MINMAX(T, nameMin_C1R, nameMax_C1R, nameMinMax_C1R, nameMinIndx_C1R, nameMaxIndx_C1R)             \
  IppStatus nameMin_C1R(const T* p, int s, IppiSize r, T* v) { return extreme<T, true>(p, s, r, v); }        \
  IppStatus nameMax_C1R(const T* p, int s, IppiSize r, T* v) { return extreme<T, false>(p, s, r, v); }       \
  IppStatus nameMinMax_C1R(const T* p, int s, IppiSize r, T* lo, T* hi) {                                    \
    return minMax<T>(p, s, r, lo, hi);                                                                       \
  }                                                                                                          \
  IppStatus nameMinIndx_C1R(const T* p, int s, IppiSize r, T* v, int* x, int* y) {                           \
    return extremeIndex<T, true>(p, s, r, v, x, y);                                                          \
  }                                                                                                          \
  IppStatus nameMaxIndx_C1R(const T* p, int s, IppiSize r, T* v, int* x, int* y) {                           \
    return extremeIndex<T, false>(p, s, r, v, x, y);                                                         \
  }
ZV_MINMAX(Ipp8u, ippiMin_8u_C1R, ippiMax_8u_C1R, ippiMinMax_8u_C1R, ippiMinIndx_8u_C1R, ippiMaxIndx_8u_C1R)
ZV_MINMAX(Ipp16u, ippiMin_16u_C1R, ippiMax_16u_C1R, ippiMinMax_16u_C1R, ippiMinIndx_16u_C1R,
          ippiMaxIndx_16u_C1R)
ZV_MINMAX(Ipp16s, ippiMin_16s_C1R, ippiMax_16s_C1R, ippiMinMax_16s_C1R, ippiMinIndx_16s_C1R,
          ippiMaxIndx_16s_C1R)
ZV_MINMAX(Ipp32f, ippiMin_32f_C1R, ippiMax_32f_C1R, ippiMinMax_32f_C1R, ippiMinIndx_32f_C1R,
          ippiMaxIndx_32f_C1R)
#undef ZV_MINMAX

IppStatus ippiHistogramRange_8u_C1R(const Ipp8u* p, int s, IppiSize r, Ipp32s* h, const Ipp32s* l, int n) {
  // T and L are deduced from the pointers, so the sample type decides whether the byte table or
  // the per-pixel search is used.
  return histogramRange(p, s, r, h, l, n);
}
IppStatus ippiHistogramRange_16u_C1R(const Ipp16u* p, int s, IppiSize r, Ipp32s* h, const Ipp32s* l, int n) {
  return histogramRange(p, s, r, h, l, n);
}
IppStatus ippiHistogramRange_16s_C1R(const Ipp16s* p, int s, IppiSize r, Ipp32s* h, const Ipp32s* l, int n) {
  return histogramRange(p, s, r, h, l, n);
}
IppStatus ippiHistogramRange_32f_C1R(const Ipp32f* p, int s, IppiSize r, Ipp32s* h, const Ipp32f* l, int n) {
  // The levels are floats here, so limits need not be whole numbers.
  return histogramRange(p, s, r, h, l, n);
}
IppStatus ippiHistogramEven_8u_C1R(const Ipp8u* p, int s, IppiSize r, Ipp32s* h, Ipp32s* l, int n, Ipp32s lo, Ipp32s hi) {
  // Unlike in the Range functions, l is an output here: it receives n levels.
  return histogramEven(p, s, r, h, l, n, lo, hi);
}
IppStatus ippiHistogramEven_16u_C1R(const Ipp16u* p, int s, IppiSize r, Ipp32s* h, Ipp32s* l, int n, Ipp32s lo, Ipp32s hi) {
  return histogramEven(p, s, r, h, l, n, lo, hi);
}
IppStatus ippiHistogramEven_16s_C1R(const Ipp16s* p, int s, IppiSize r, Ipp32s* h, Ipp32s* l, int n, Ipp32s lo, Ipp32s hi) {
  return histogramEven(p, s, r, h, l, n, lo, hi);
}

// Integer types only; the float version below takes the additional hint.
#define ZV_NORMDIFF(T, nameNormDiff_L1_C1R)                                                                  \
  IppStatus nameNormDiff_L1_C1R(const T* a, int as, const T* b, int bs, IppiSize r, Ipp64f* o) {             \
    return normDiffL1<T>(a, as, b, bs, r, o);                                                                \
  }
ZV_NORMDIFF(Ipp8u, ippiNormDiff_L1_8u_C1R)
ZV_NORMDIFF(Ipp16u, ippiNormDiff_L1_16u_C1R)
ZV_NORMDIFF(Ipp16s, ippiNormDiff_L1_16s_C1R)
#undef ZV_NORMDIFF
IppStatus ippiNormDiff_L1_32f_C1R(const Ipp32f* a, int as, const Ipp32f* b, int bs, IppiSize r, Ipp64f* o, IppHintAlgorithm) {
  // The hint is dropped here too, as in the float sums.
  return normDiffL1<Ipp32f>(a, as, b, bs, r, o);
}
