// General 2-D correlation with an anchored kernel (float, and integer with a
// divisor) and box means. Each output row is accumulated kernel row by kernel row
// and tap by tap over the whole row, so the inner loops are contiguous.
#include "ipp_filter_2d.h"

#include "ipp_filter_util.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

using namespace zvipp::filters;

namespace {

IppStatus checkMask(const void* kernel, IppiSize size, IppiPoint anchor) {
  if (!kernel) return ippStsNullPtrErr;
  if (size.width <= 0 || size.height <= 0) return ippStsSizeErr;
  if (anchor.x < 0 || anchor.x >= size.width || anchor.y < 0 || anchor.y >= size.height)
    return ippStsAnchorErr;
  return ippStsNoErr;
}

// acc[x] (+)= sum_{j,i} k[j][i] * src(x + i - ax, y + j - ay) for one output row.
template <class Acc, class T, class K>
ZV_FORCE_INLINE void correlateRow(Acc* __restrict acc, int width, const T* src, int srcStep,
                                  int y, const K* kernel, IppiSize ks, IppiPoint anchor) {
  bool first = true;
  for (int j = 0; j < ks.height; ++j) {
    const T* line = rowAt(src, srcStep, y + j - anchor.y) - anchor.x;
    for (int i = 0; i < ks.width; ++i) {
      const Acc k = Acc(kernel[j * ks.width + i]);
      const T* __restrict s = line + i;
      if (first) {
        for (int x = 0; x < width; ++x) acc[x] = k * Acc(s[x]);
        first = false;
      } else {
        for (int x = 0; x < width; ++x) acc[x] += k * Acc(s[x]);
      }
    }
  }
}

// sum / divisor rounded to nearest, ties to even, for divisor > 0 and |sum| < 2^31:
// the double quotient of two such integers is never rounded across an integer, so
// its floor is the floor division; the remainder then decides the rounding.
ZV_FORCE_INLINE int32_t divideHalfEven(int32_t sum, double divisor, int32_t idivisor) {
  const int32_t q = int32_t(std::floor(double(sum) / divisor));
  const int64_t twice = 2 * (int64_t(sum) - int64_t(q) * idivisor);
  return q + int32_t((twice > idivisor) | ((twice == idivisor) & (q & 1)));
}

// acc (=, or += when not first) the taps of one kernel row over a line of sums; a row
// whose taps mirror each other (tap i = tap taps - 1 - i) takes the two samples of a tap
// pair added first.
ZV_FORCE_INLINE void kernelRowInto(const int32_t* __restrict line, const Ipp32s* k, int taps, int width,
                                   int32_t* __restrict acc, bool first) {
  bool mirrored = true;
  for (int i = 0; i < taps / 2; ++i) mirrored &= k[i] == k[taps - 1 - i];
  if (mirrored && taps > 1) {
    for (int i = 0; i < taps / 2; ++i) {
      const int32_t t = k[i];
      const int32_t* __restrict a = line + i;
      const int32_t* __restrict b = line + taps - 1 - i;
      if (first && i == 0) {
        for (int x = 0; x < width; ++x) acc[x] = t * (a[x] + b[x]);
      } else {
        for (int x = 0; x < width; ++x) acc[x] += t * (a[x] + b[x]);
      }
    }
    if (taps % 2 != 0) {
      const int32_t t = k[taps / 2];
      const int32_t* __restrict c = line + taps / 2;
      for (int x = 0; x < width; ++x) acc[x] += t * c[x];
    }
    return;
  }
  for (int i = 0; i < taps; ++i) {
    const int32_t t = k[i];
    const int32_t* __restrict s = line + i;
    if (first && i == 0) {
      for (int x = 0; x < width; ++x) acc[x] = t * s[x];
    } else {
      for (int x = 0; x < width; ++x) acc[x] += t * s[x];
    }
  }
}

// Whether row j of the kernel equals row height - 1 - j for every j.
bool rowsMirrored(const Ipp32s* kernel, IppiSize ks) {
  for (int j = 0; j < ks.height / 2; ++j)
    for (int i = 0; i < ks.width; ++i)
      if (kernel[j * ks.width + i] != kernel[(ks.height - 1 - j) * ks.width + i]) return false;
  return true;
}

// One output row with 32-bit sums (the caller checked they cannot overflow). A kernel
// whose rows mirror each other takes each pair of source lines added first, then the
// pair's one kernel row (the same integer sum, with half the multiplies); pair is a
// line of width + ks.width - 1 sums.
template <class T>
ZV_FORCE_INLINE void filterRow32(const T* src, int srcStep, int y, T* __restrict d, int width,
                                 const Ipp32s* kernel, IppiSize ks, IppiPoint anchor,
                                 int divisor, bool mirrored, int32_t* __restrict acc, int32_t* __restrict pair) {
  bool first = true;
  const int pairs = mirrored ? ks.height / 2 : 0, wide = width + ks.width - 1;
  for (int j = 0; j < pairs; ++j) {
    const T* __restrict top = rowAt(src, srcStep, y + j - anchor.y) - anchor.x;
    const T* __restrict bottom = rowAt(src, srcStep, y + ks.height - 1 - j - anchor.y) - anchor.x;
    for (int x = 0; x < wide; ++x) pair[x] = int32_t(top[x]) + int32_t(bottom[x]);
    kernelRowInto(pair, kernel + j * ks.width, ks.width, width, acc, first);
    first = false;
  }
  for (int j = pairs; j < ks.height - pairs; ++j) {
    const T* line = rowAt(src, srcStep, y + j - anchor.y) - anchor.x;
    for (int i = 0; i < ks.width; ++i) {
      const int32_t k = kernel[j * ks.width + i];
      const T* __restrict s = line + i;
      if (first) {
        for (int x = 0; x < width; ++x) acc[x] = k * int32_t(s[x]);
        first = false;
      } else {
        for (int x = 0; x < width; ++x) acc[x] += k * int32_t(s[x]);
      }
    }
  }
  // A negative divisor divides the negated sum by its magnitude.
  const int32_t sign = divisor < 0 ? -1 : 1;
  const int32_t magnitude = divisor < 0 ? -divisor : divisor;
  if (isPowerOfTwo(magnitude)) {
    const int bits = log2Exact(magnitude);
    for (int x = 0; x < width; ++x)
      d[x] = saturateTo<T>(shiftRoundHalfEven(int64_t(sign) * acc[x], bits));
  } else {
    const double md = magnitude;
    for (int x = 0; x < width; ++x)
      d[x] = saturateTo<T>(divideHalfEven(sign * acc[x], md, magnitude));
  }
}

#define ZV_FILTER_ROW32(T)                                                                  \
  ZV_SIMD_CLONES void filterRow32Of(const T* src, int srcStep, int y, T* d, int width,     \
                                    const Ipp32s* kernel, IppiSize ks, IppiPoint anchor,   \
                                    int divisor, bool mirrored, int32_t* acc, int32_t* pair) { \
    filterRow32(src, srcStep, y, d, width, kernel, ks, anchor, divisor, mirrored, acc, pair); \
  }
ZV_FILTER_ROW32(Ipp8u)
ZV_FILTER_ROW32(Ipp16s)
#undef ZV_FILTER_ROW32

template <class T>
IppStatus filterInteger(const T* pSrc, int srcStep, T* pDst, int dstStep, IppiSize roi,
                        const Ipp32s* pKernel, IppiSize ks, IppiPoint anchor, int divisor) {
  ZV_CHECK(checkImages(pSrc, srcStep, pDst, dstStep, roi));
  ZV_CHECK(checkMask(pKernel, ks, anchor));
  if (divisor == 0) return ippStsDivByZeroErr;
  // 32-bit sums when no sum can overflow them (nor its negation), else 64-bit.
  int64_t bound = 0;
  for (int i = 0; i < ks.width * ks.height; ++i) bound += std::abs(int64_t(pKernel[i]));
  bound *= std::is_same_v<T, Ipp8u> ? 255 : 32768;
  if (bound < (int64_t(1) << 31) && divisor != std::numeric_limits<int>::min()) {
    std::vector<int32_t> acc(roi.width), pair(std::size_t(roi.width) + std::size_t(ks.width) - 1);
    const bool mirrored = rowsMirrored(pKernel, ks);
    for (int y = 0; y < roi.height; ++y)
      filterRow32Of(pSrc, srcStep, y, rowAt(pDst, dstStep, y), roi.width, pKernel, ks, anchor,
                    divisor, mirrored, acc.data(), pair.data());
    return ippStsNoErr;
  }
  std::vector<int64_t> acc(roi.width);
  const bool shift = isPowerOfTwo(divisor);
  const int bits = shift ? log2Exact(divisor) : 0;
  for (int y = 0; y < roi.height; ++y) {
    correlateRow(acc.data(), roi.width, pSrc, srcStep, y, pKernel, ks, anchor);
    T* d = rowAt(pDst, dstStep, y);
    if (shift) {
      for (int x = 0; x < roi.width; ++x) d[x] = saturateTo<T>(shiftRoundHalfEven(acc[x], bits));
    } else {
      for (int x = 0; x < roi.width; ++x) d[x] = saturateTo<T>(divRoundHalfEven(acc[x], divisor));
    }
  }
  return ippStsNoErr;
}

// Box means of 8u and 16s samples with 32-bit sums and the quotient through float (masks
// of fewer than 512 samples keep every sum below 2^24): the column sums of the mask's
// rows, then the window sum of W columns (W known at compile time for the small masks, so
// that the row loop vectorises).
// sum / count rounded to nearest, ties to even, for 0 < count and |sum| < 2^24: the float
// quotient is then off by less than the distance 1 / count from any integer it is not, so
// its floor is the floor division.
ZV_FORCE_INLINE int32_t divideSmallHalfEven(int32_t sum, float count, int32_t icount) {
  // Truncation, then one step down for a negative quotient that was not whole (a floor
  // without the library call, so that the loop vectorises).
  int32_t q = int32_t(float(sum) / count);
  q = q * icount > sum ? q - 1 : q;
  const int32_t twice = 2 * (sum - q * icount);
  return q + (twice > icount ? 1 : twice == icount ? (q & 1) : 0);
}

// Window sums of W adjacent column sums into sums[0 .. width) (W known for the small masks).
template <int W>
ZV_FORCE_INLINE void windowSums(const int32_t* __restrict column, int32_t* __restrict sums, int width, int w) {
  if constexpr (W == 3) {
    for (int x = 0; x < width; ++x) sums[x] = column[x] + column[x + 1] + column[x + 2];
  } else if constexpr (W == 5) {
    for (int x = 0; x < width; ++x) sums[x] = column[x] + column[x + 1] + column[x + 2] + column[x + 3] + column[x + 4];
  } else {
    for (int x = 0; x < width; ++x) sums[x] = column[x];
    for (int i = 1; i < w; ++i)
      for (int x = 0; x < width; ++x) sums[x] += column[x + i];
  }
}

template <class T>
ZV_FORCE_INLINE void boxRows32(const T* pSrc, int srcStep, T* pDst, int dstStep, IppiSize roi, IppiSize mask,
                               IppiPoint anchor, int32_t* __restrict column, int32_t* __restrict sums) {
  const int wide = roi.width + mask.width - 1;
  const int32_t icount = mask.width * mask.height;
  const float count = float(icount);
  constexpr int32_t lo = std::numeric_limits<T>::lowest(), hi = std::numeric_limits<T>::max();
  for (int y = 0; y < roi.height; ++y) {
    for (int x = 0; x < wide; ++x) column[x] = 0;
    for (int j = 0; j < mask.height; ++j) {
      const T* __restrict s = rowAt(pSrc, srcStep, y + j - anchor.y) - anchor.x;
      for (int x = 0; x < wide; ++x) column[x] += int32_t(s[x]);
    }
    if (mask.width == 3) windowSums<3>(column, sums, roi.width, 3);
    else if (mask.width == 5) windowSums<5>(column, sums, roi.width, 5);
    else windowSums<0>(column, sums, roi.width, mask.width);
    for (int x = 0; x < roi.width; ++x) sums[x] = divideSmallHalfEven(sums[x], count, icount);
    T* __restrict d = rowAt(pDst, dstStep, y);
    for (int x = 0; x < roi.width; ++x) d[x] = T(std::min(hi, std::max(lo, sums[x])));
  }
}
ZV_SIMD_CLONES void boxRows32Of(const Ipp8u* s, int ss, Ipp8u* d, int ds, IppiSize roi, IppiSize mask, IppiPoint a,
                                int32_t* column, int32_t* sums) {
  boxRows32(s, ss, d, ds, roi, mask, a, column, sums);
}
ZV_SIMD_CLONES void boxRows32Of(const Ipp16s* s, int ss, Ipp16s* d, int ds, IppiSize roi, IppiSize mask, IppiPoint a,
                                int32_t* column, int32_t* sums) {
  boxRows32(s, ss, d, ds, roi, mask, a, column, sums);
}

// 8u box means of N x N (3 or 5, the video kernels' error smoothing): the column sums in
// 16-bit lanes (at most 25 x 255) carried from row to row (the row entering added, the row
// leaving taken away), the window sum of N columns, and the division by the odd count,
// which the compiler turns into a multiply, rounded to nearest (an odd count has no ties).
template <int N>
ZV_FORCE_INLINE void boxRows8uSquare(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep, IppiSize roi,
                                     IppiPoint anchor, std::uint16_t* __restrict column) {
  constexpr int count = N * N;
  const int wide = roi.width + N - 1;
  for (int x = 0; x < wide; ++x) column[x] = 0;
  for (int j = 0; j < N; ++j) {
    const Ipp8u* __restrict s = rowAt(pSrc, srcStep, j - anchor.y) - anchor.x;
    for (int x = 0; x < wide; ++x) column[x] = std::uint16_t(column[x] + s[x]);
  }
  for (int y = 0; y < roi.height; ++y) {
    if (y > 0) {
      const Ipp8u* __restrict in = rowAt(pSrc, srcStep, y + N - 1 - anchor.y) - anchor.x;
      const Ipp8u* __restrict out = rowAt(pSrc, srcStep, y - 1 - anchor.y) - anchor.x;
      for (int x = 0; x < wide; ++x) column[x] = std::uint16_t(column[x] + in[x] - out[x]);
    }
    Ipp8u* __restrict d = rowAt(pDst, dstStep, y);
    for (int x = 0; x < roi.width; ++x) {
      std::uint16_t sum = column[x];
      for (int i = 1; i < N; ++i) sum = std::uint16_t(sum + column[x + i]);
      // Nearest of sum / count in one division: (2 sum + count) / (2 count), below 2^16.
      d[x] = Ipp8u(std::uint16_t(2 * sum + count) / std::uint16_t(2 * count));
    }
  }
}
ZV_SIMD_CLONES void boxRows8u3(const Ipp8u* s, int ss, Ipp8u* d, int ds, IppiSize roi, IppiPoint a,
                               std::uint16_t* column) {
  boxRows8uSquare<3>(s, ss, d, ds, roi, a, column);
}
ZV_SIMD_CLONES void boxRows8u5(const Ipp8u* s, int ss, Ipp8u* d, int ds, IppiSize roi, IppiPoint a,
                               std::uint16_t* column) {
  boxRows8uSquare<5>(s, ss, d, ds, roi, a, column);
}

// Box sums: vertical running sum of the mask's rows, then a horizontal window sum.
template <class T, class Acc>
IppStatus boxFilter(const T* pSrc, int srcStep, T* pDst, int dstStep, IppiSize roi,
                    IppiSize mask, IppiPoint anchor) {
  ZV_CHECK(checkImages(pSrc, srcStep, pDst, dstStep, roi));
  ZV_CHECK(checkMask(pSrc, mask, anchor));
  if constexpr (std::is_same_v<T, Ipp8u>) {
    if (mask.width == mask.height && (mask.width == 3 || mask.width == 5)) {
      std::vector<std::uint16_t> column(std::size_t(roi.width + mask.width - 1));
      if (mask.width == 3) boxRows8u3(pSrc, srcStep, pDst, dstStep, roi, anchor, column.data());
      else boxRows8u5(pSrc, srcStep, pDst, dstStep, roi, anchor, column.data());
      return ippStsNoErr;
    }
  }
  if constexpr (std::is_same_v<T, Ipp8u> || std::is_same_v<T, Ipp16s>) {
    if (int64_t(mask.width) * mask.height < 512) {
      std::vector<int32_t> column(std::size_t(roi.width + mask.width - 1)), sums(std::size_t(roi.width));
      boxRows32Of(pSrc, srcStep, pDst, dstStep, roi, mask, anchor, column.data(), sums.data());
      return ippStsNoErr;
    }
  }
  const int wide = roi.width + mask.width - 1;
  std::vector<Acc> column(wide);
  const int64_t count = int64_t(mask.width) * mask.height;
  for (int y = 0; y < roi.height; ++y) {
    for (int x = 0; x < wide; ++x) column[x] = 0;
    for (int j = 0; j < mask.height; ++j) {
      const T* s = rowAt(pSrc, srcStep, y + j - anchor.y) - anchor.x;
      for (int x = 0; x < wide; ++x) column[x] += Acc(s[x]);
    }
    T* d = rowAt(pDst, dstStep, y);
    for (int x = 0; x < roi.width; ++x) {
      Acc sum = 0;
      for (int i = 0; i < mask.width; ++i) sum += column[x + i];
      if constexpr (std::is_floating_point_v<T>) {
        d[x] = T(sum / Acc(count));
      } else {
        d[x] = saturateTo<T>(divRoundHalfEven(sum, count));
      }
    }
  }
  return ippStsNoErr;
}

}  // namespace

namespace {

// Float rows accumulate straight into the destination row.
ZV_SIMD_CLONES void filterRows32f(const Ipp32f* src, int srcStep, Ipp32f* dst, int dstStep,
                                  IppiSize roi, const Ipp32f* kernel, IppiSize ks,
                                  IppiPoint anchor) {
  for (int y = 0; y < roi.height; ++y)
    correlateRow(rowAt(dst, dstStep, y), roi.width, src, srcStep, y, kernel, ks, anchor);
}

}  // namespace

IppStatus ippiFilter_32f_C1R(const Ipp32f* pSrc, int srcStep, Ipp32f* pDst, int dstStep,
                             IppiSize roi, const Ipp32f* pKernel, IppiSize ks,
                             IppiPoint anchor) {
  ZV_CHECK(checkImages(pSrc, srcStep, pDst, dstStep, roi));
  ZV_CHECK(checkMask(pKernel, ks, anchor));
  filterRows32f(pSrc, srcStep, pDst, dstStep, roi, pKernel, ks, anchor);
  return ippStsNoErr;
}

IppStatus ippiFilter_8u_C1R(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep,
                            IppiSize roi, const Ipp32s* pKernel, IppiSize ks, IppiPoint anchor,
                            int divisor) {
  return filterInteger(pSrc, srcStep, pDst, dstStep, roi, pKernel, ks, anchor, divisor);
}

IppStatus ippiFilter_16s_C1R(const Ipp16s* pSrc, int srcStep, Ipp16s* pDst, int dstStep,
                             IppiSize roi, const Ipp32s* pKernel, IppiSize ks, IppiPoint anchor,
                             int divisor) {
  return filterInteger(pSrc, srcStep, pDst, dstStep, roi, pKernel, ks, anchor, divisor);
}

IppStatus ippiFilterBox_8u_C1R(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep,
                               IppiSize roi, IppiSize mask, IppiPoint anchor) {
  return boxFilter<Ipp8u, int64_t>(pSrc, srcStep, pDst, dstStep, roi, mask, anchor);
}

IppStatus ippiFilterBox_16s_C1R(const Ipp16s* pSrc, int srcStep, Ipp16s* pDst, int dstStep,
                                IppiSize roi, IppiSize mask, IppiPoint anchor) {
  return boxFilter<Ipp16s, int64_t>(pSrc, srcStep, pDst, dstStep, roi, mask, anchor);
}

IppStatus ippiFilterBox_32f_C1R(const Ipp32f* pSrc, int srcStep, Ipp32f* pDst, int dstStep,
                                IppiSize roi, IppiSize mask, IppiPoint anchor) {
  return boxFilter<Ipp32f, double>(pSrc, srcStep, pDst, dstStep, roi, mask, anchor);
}

IppStatus ippiFilterSobelHoriz_32f_C1R(const Ipp32f* pSrc, int srcStep, Ipp32f* pDst, int dstStep,
                                       IppiSize roi) {
  static constexpr Ipp32f kHoriz[9] = {1, 2, 1, 0, 0, 0, -1, -2, -1};
  return ippiFilter_32f_C1R(pSrc, srcStep, pDst, dstStep, roi, kHoriz, {3, 3}, {1, 1});
}

IppStatus ippiFilterSobelVert_32f_C1R(const Ipp32f* pSrc, int srcStep, Ipp32f* pDst, int dstStep,
                                      IppiSize roi) {
  static constexpr Ipp32f kVert[9] = {-1, 0, 1, -2, 0, 2, -1, 0, 1};
  return ippiFilter_32f_C1R(pSrc, srcStep, pDst, dstStep, roi, kVert, {3, 3}, {1, 1});
}
