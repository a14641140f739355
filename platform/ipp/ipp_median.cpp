// Median filters. Every output row is computed for many pixels at once with
// element-wise min/max over arrays, which the compiler turns into SIMD code:
//  - 3x3 squares: each column of three is sorted once, then the median is
//    med3(max of lows, med3 of middles, min of highs) over three adjacent columns;
//  - odd squares 5x5 to 11x11: each column is sorted once (shared by K outputs), then
//    a selection network merges the K sorted columns (odd-even merges with every
//    exchange that cannot reach the middle rank removed);
//  - crosses and 1-D masks (3, 5 or 9 samples): pruned exchange networks;
//  - every other mask: forgetful selection. A working set of rank + 2 samples
//    loses its minimum and maximum (neither can be the wanted rank) each time a
//    new sample joins; the last few are sorted. Costs O(n^2) min/max per pixel
//    but no branches, and the working set stays in the first-level cache.
#include "ipp_median.h"

#include "ipp_filter_util.h"
#include "loop_hints.h"
#include "ipp_median_networks.h"

#include <algorithm>
#include <utility>
#include <vector>

using namespace zvipp::filters;


namespace {

using zvipp::filters::networks::exchange;
using zvipp::filters::networks::lower;
using zvipp::filters::networks::upper;

template <class T>
ZV_FORCE_INLINE void sortPair(T* __restrict a, T* __restrict b, int len) {
  for (int j = 0; j < len; ++j) {
    const T x = a[j];
    const T y = b[j];
    a[j] = lower(x, y);
    b[j] = upper(x, y);
  }
}

// Forgetful selection over one block of `len` pixels: sample i of pixel j is
// planes[i][x0 + j]; `work` holds `first` slots of `stride` samples.
template <class T>
ZV_FORCE_INLINE void selectBlock(const T* const* planes, int n, int rank, int first, T* work,
                                 int stride, int x0, T* out, int len) {
  auto slot = [&](int i) { return work + size_t(i) * stride; };
  int s = first;
  for (int i = 0; i < s; ++i) std::copy_n(planes[i] + x0, len, slot(i));
  int t = rank;
  for (int next = s; next < n; ++next) {
    // Lows to the front half, highs to the back half, then the extremes out.
    const int half = s / 2;
    for (int i = 0; i < half; ++i) sortPair(slot(i), slot(s - 1 - i), len);
    for (int i = 1; i < (s + 1) / 2; ++i) sortPair(slot(0), slot(i), len);
    for (int i = half; i < s - 1; ++i) sortPair(slot(i), slot(s - 1), len);
    std::copy_n(planes[next] + x0, len, slot(0));  // the minimum leaves, a sample joins
    --s;                                            // the maximum leaves
    --t;
  }
  // Odd-even transposition sort of the few that remain.
  for (int pass = 0; pass < s; ++pass)
    for (int i = pass & 1; i + 1 < s; i += 2) sortPair(slot(i), slot(i + 1), len);
  std::copy_n(slot(t), len, out);
}

#define ZV_SELECT_BLOCK(T)                                                                  \
  ZV_SIMD_CLONES void selectBlockOf(const T* const* planes, int n, int rank, int first,     \
                                    T* work, int stride, int x0, T* out, int len) {         \
    selectBlock(planes, n, rank, first, work, stride, x0, out, len);                        \
  }
ZV_SELECT_BLOCK(Ipp8u)
ZV_SELECT_BLOCK(Ipp16s)
ZV_SELECT_BLOCK(Ipp32f)
#undef ZV_SELECT_BLOCK

// Selects, for each of `count` pixels, the sample of rank `rank` (0-based, in
// ascending order) among the n samples planes[i][x], i = 0..n-1.
template <class T>
class RankSelector {
 public:
  static constexpr int kBlock = 256 / sizeof(T);

  RankSelector(int n, int rank) : n_(n), rank_(rank), first_(std::min(n, rank + 2)) {
    work_.resize(size_t(first_) * kBlock);
  }

  void run(const T* const* planes, T* out, int count) {
    for (int x0 = 0; x0 < count; x0 += kBlock) {
      const int len = std::min(kBlock, count - x0);
      selectBlockOf(planes, n_, rank_, first_, work_.data(), kBlock, x0, out + x0, len);
    }
  }

 private:
  int n_;
  int rank_;
  int first_;
  std::vector<T> work_;
};

// Median of a 3x3 square from its three sorted columns: the median of the largest low,
// the middle of the middles and the smallest high.
template <class T>
ZV_FORCE_INLINE T medianOfColumnRanks(const T* lo, const T* mid, const T* hi) {
  const T l = upper(upper(lo[0], lo[1]), lo[2]);
  const T h = lower(lower(hi[0], hi[1]), hi[2]);
  T m0 = mid[0], m1 = mid[1];
  exchange(m0, m1);
  const T m = lower(upper(m0, mid[2]), m1);  // med3 of the middles
  T l2 = l, m2 = m;
  exchange(l2, m2);
  return lower(upper(l2, h), m2);  // med3(l, m, h)
}

// 3x3 square median of one row; a, b, c are the rows above, at and below the
// output row, pointing at the column left of output 0.
template <class T>
ZV_FORCE_INLINE void median3x3Row(const T* __restrict a, const T* __restrict b,
                                  const T* __restrict c, T* __restrict out, int width,
                                  T* __restrict lo, T* __restrict mid, T* __restrict hi) {
  const int wide = width + 2;
  for (int x = 0; x < wide; ++x) {
    T p = a[x], q = b[x], r = c[x];
    exchange(p, q);  // p <= q
    exchange(q, r);  // r is the maximum
    exchange(p, q);  // p <= q <= r
    lo[x] = p;
    mid[x] = q;
    hi[x] = r;
  }
  for (int x = 0; x < width; ++x) out[x] = medianOfColumnRanks(lo + x, mid + x, hi + x);
}

// The same for two output rows from the four rows a..d above, at and below them; the pair
// of rows the two share (b, c) is sorted once per column. Samples of 16 and 32 bits sort each
// output's three columns again from the rows, all in registers: loads from the first-level
// cache cost less than storing the columns' ranks and reading them back (16s: 4.7 -> 3.95 ms
// on 4096 x 4096). Bytes, 32 to a vector, keep the ranks in lines of a chunk of pixels: their
// sorts are the larger cost there (the register form is 4 % slower).
constexpr int kMedian3Chunk = 256;

template <class T>
ZV_FORCE_INLINE void sortColumnPair(T p, T q, T b, T c, T& lo0, T& mid0, T& hi0, T& lo1, T& mid1,
                                    T& hi1) {
  const T s = lower(b, c), t = upper(b, c);
  lo0 = lower(p, s);
  hi0 = upper(p, t);
  mid0 = upper(s, lower(p, t));  // med3(p, s, t) with s <= t
  lo1 = lower(q, s);
  hi1 = upper(q, t);
  mid1 = upper(s, lower(q, t));
}

template <class T>
ZV_FORCE_INLINE void median3x3TwoRowsInRegisters(const T* __restrict a, const T* __restrict b,
                                                 const T* __restrict c, const T* __restrict d,
                                                 T* __restrict out0, T* __restrict out1,
                                                 int width) {
  for (int x = 0; x < width; ++x) {
    T lo0[3], mid0[3], hi0[3], lo1[3], mid1[3], hi1[3];
    for (int o = 0; o < 3; ++o)
      sortColumnPair(a[x + o], d[x + o], b[x + o], c[x + o], lo0[o], mid0[o], hi0[o], lo1[o],
                     mid1[o], hi1[o]);
    out0[x] = medianOfColumnRanks(lo0, mid0, hi0);
    out1[x] = medianOfColumnRanks(lo1, mid1, hi1);
  }
}

// `lines` holds six lines of kMedian3Chunk + 2 samples.
template <class T>
ZV_FORCE_INLINE void median3x3TwoRowsInLines(const T* __restrict a, const T* __restrict b,
                                             const T* __restrict c, const T* __restrict d,
                                             T* __restrict out0, T* __restrict out1, int width,
                                             T* __restrict lines) {
  constexpr int n = kMedian3Chunk + 2;
  T* __restrict lo0 = lines;
  T* __restrict mid0 = lines + n;
  T* __restrict hi0 = lines + 2 * n;
  T* __restrict lo1 = lines + 3 * n;
  T* __restrict mid1 = lines + 4 * n;
  T* __restrict hi1 = lines + 5 * n;
  for (int x0 = 0; x0 < width; x0 += kMedian3Chunk) {
    const int len = std::min(kMedian3Chunk, width - x0);
    for (int x = 0; x < len + 2; ++x)
      sortColumnPair(a[x0 + x], d[x0 + x], b[x0 + x], c[x0 + x], lo0[x], mid0[x], hi0[x], lo1[x],
                     mid1[x], hi1[x]);
    for (int x = 0; x < len; ++x) out0[x0 + x] = medianOfColumnRanks(lo0 + x, mid0 + x, hi0 + x);
    for (int x = 0; x < len; ++x) out1[x0 + x] = medianOfColumnRanks(lo1 + x, mid1 + x, hi1 + x);
  }
}

template <class T>
ZV_FORCE_INLINE void median3x3TwoRows(const T* a, const T* b, const T* c, const T* d, T* out0,
                                      T* out1, int width, T* lines) {
  if constexpr (sizeof(T) == 1)
    median3x3TwoRowsInLines(a, b, c, d, out0, out1, width, lines);
  else
    median3x3TwoRowsInRegisters(a, b, c, d, out0, out1, width);
}

// K x K square median (K = 5, 7, 9 or 11) of one row; rows[0..K-1] are the source
// rows, pointing at the column K/2 left of output 0; `lines` holds K scratch lines
// of `stride` >= width + K - 1 samples: line r gets rank r of each sorted column.
template <class T, int K, size_t... I>
ZV_FORCE_INLINE T selectSortedColumns(const T* __restrict s, int stride, int x,
                                      std::index_sequence<I...>) {
  using namespace zvipp::filters::networks;
  if constexpr (K == 5)
    return medianOfSortedColumns5<T>(s[(I % K) * stride + x + int(I / K)]...);
  else if constexpr (K == 7)
    return medianOfSortedColumns7<T>(s[(I % K) * stride + x + int(I / K)]...);
  else if constexpr (K == 9)
    return medianOfSortedColumns9<T>(s[(I % K) * stride + x + int(I / K)]...);
  else
    return medianOfSortedColumns11<T>(s[(I % K) * stride + x + int(I / K)]...);
}

template <class T, int K, size_t... I>
ZV_FORCE_INLINE void sortColumns(const T* const* rows, T* lines, int stride, int wide,
                                 std::index_sequence<I...>) {
  using namespace zvipp::filters::networks;
  if constexpr (K == 5)
    sortColumns5<T>(rows[I]..., (lines + I * stride)..., wide);
  else if constexpr (K == 7)
    sortColumns7<T>(rows[I]..., (lines + I * stride)..., wide);
  else if constexpr (K == 9)
    sortColumns9<T>(rows[I]..., (lines + I * stride)..., wide);
  else
    sortColumns11<T>(rows[I]..., (lines + I * stride)..., wide);
}

template <class T, int K>
ZV_FORCE_INLINE void medianSquareRow(const T* const* rows, T* __restrict out, int width,
                                     T* __restrict lines, int stride) {
  sortColumns<T, K>(rows, lines, stride, width + K - 1, std::make_index_sequence<K>());
  const T* __restrict s = lines;
  // The output never overlaps the scratch lines.
ZV_IVDEP
  for (int x = 0; x < width; ++x)
    out[x] = selectSortedColumns<T, K>(s, stride, x, std::make_index_sequence<K * K>());
}

// Median of N = 3, 5 or 9 samples planes[i][x] per pixel, by exchange network.
template <class T, int N, size_t... I>
ZV_FORCE_INLINE void medianPlanesRow(const T* const* planes, T* __restrict out, int width,
                                     std::index_sequence<I...>) {
  using namespace zvipp::filters::networks;
  const T* __restrict p[N] = {planes[I]...};
  for (int x = 0; x < width; ++x) {
    if constexpr (N == 3)
      out[x] = median3<T>(p[I][x]...);
    else if constexpr (N == 5)
      out[x] = median5<T>(p[I][x]...);
    else
      out[x] = median9<T>(p[I][x]...);
  }
}

#define ZV_ROW_KERNELS(T)                                                                   \
  ZV_SIMD_CLONES void median3x3RowOf(const T* a, const T* b, const T* c, T* out, int width, \
                                     T* lo, T* mid, T* hi) {                                \
    median3x3Row(a, b, c, out, width, lo, mid, hi);                                         \
  }                                                                                         \
  ZV_SIMD_CLONES void median3x3TwoRowsOf(const T* a, const T* b, const T* c, const T* d,    \
                                         T* out0, T* out1, int width, T* lines) {           \
    median3x3TwoRows(a, b, c, d, out0, out1, width, lines);                                 \
  }                                                                                         \
  ZV_SIMD_CLONES void medianSquareRowOf(const T* const* rows, int k, T* out, int width,    \
                                        T* lines, int stride) {                             \
    switch (k) {                                                                            \
      case 5: medianSquareRow<T, 5>(rows, out, width, lines, stride); break;                \
      case 7: medianSquareRow<T, 7>(rows, out, width, lines, stride); break;                \
      case 9: medianSquareRow<T, 9>(rows, out, width, lines, stride); break;                \
      default: medianSquareRow<T, 11>(rows, out, width, lines, stride); break;              \
    }                                                                                       \
  }
ZV_ROW_KERNELS(Ipp8u)
ZV_ROW_KERNELS(Ipp16s)
ZV_ROW_KERNELS(Ipp32f)
#undef ZV_ROW_KERNELS

#define ZV_PLANE_KERNELS(T)                                                                 \
  ZV_SIMD_CLONES void medianPlanesRowOf(const T* const* planes, int n, T* out, int width) { \
    if (n == 3)                                                                             \
      medianPlanesRow<T, 3>(planes, out, width, std::make_index_sequence<3>());             \
    else if (n == 5)                                                                        \
      medianPlanesRow<T, 5>(planes, out, width, std::make_index_sequence<5>());             \
    else                                                                                    \
      medianPlanesRow<T, 9>(planes, out, width, std::make_index_sequence<9>());             \
  }
ZV_PLANE_KERNELS(Ipp8u)
ZV_PLANE_KERNELS(Ipp16s)
ZV_PLANE_KERNELS(Ipp32f)
#undef ZV_PLANE_KERNELS

template <class T>
IppStatus medianRect(const T* src, int srcStep, T* dst, int dstStep, IppiSize roi,
                     IppiSize mask, IppiPoint anchor) {
  ZV_CHECK(checkImages(src, srcStep, dst, dstStep, roi));
  if (mask.width <= 0 || mask.height <= 0) return ippStsMaskSizeErr;
  if (anchor.x < 0 || anchor.x >= mask.width || anchor.y < 0 || anchor.y >= mask.height)
    return ippStsAnchorErr;
  const int w = roi.width;
  if (mask.width == 3 && mask.height == 3) {
    std::vector<T> scratch(std::max(6 * size_t(kMedian3Chunk + 2), 3 * size_t(w + 2)));
    T* lines = scratch.data();
    const auto src0 = [&](int r) { return rowAt(src, srcStep, r) - anchor.x; };
    int y = 0;
    for (; y + 1 < roi.height; y += 2) {
      const int top = y - anchor.y;
      median3x3TwoRowsOf(src0(top), src0(top + 1), src0(top + 2), src0(top + 3), rowAt(dst, dstStep, y),
                         rowAt(dst, dstStep, y + 1), w, lines);
    }
    for (; y < roi.height; ++y) {
      const int top = y - anchor.y;
      median3x3RowOf(rowAt(src, srcStep, top) - anchor.x, rowAt(src, srcStep, top + 1) - anchor.x,
                     rowAt(src, srcStep, top + 2) - anchor.x, rowAt(dst, dstStep, y), w, lines,
                     lines + (w + 2), lines + 2 * (w + 2));
    }
    return ippStsNoErr;
  }
  const bool networkSquare = mask.width == mask.height && (mask.width == 5 || mask.width == 7 ||
                                                           mask.width == 9 || mask.width == 11);
  if (networkSquare) {
    const int k = mask.width;
    const int stride = (w + k - 1 + 15) & ~15;
    std::vector<T> scratch(size_t(k) * stride);
    for (int y = 0; y < roi.height; ++y) {
      const T* rows[11];
      for (int j = 0; j < k; ++j) rows[j] = rowAt(src, srcStep, y + j - anchor.y) - anchor.x;
      medianSquareRowOf(rows, k, rowAt(dst, dstStep, y), w, scratch.data(), stride);
    }
    return ippStsNoErr;
  }
  const int n = mask.width * mask.height;
  if ((mask.width == 1 || mask.height == 1) && (n == 3 || n == 5)) {
    const T* planes[5];
    for (int y = 0; y < roi.height; ++y) {
      for (int i = 0; i < n; ++i) {
        const int dx = mask.height == 1 ? i : 0;
        const int dy = mask.height == 1 ? 0 : i;
        planes[i] = rowAt(src, srcStep, y + dy - anchor.y) + dx - anchor.x;
      }
      medianPlanesRowOf(planes, n, rowAt(dst, dstStep, y), w);
    }
    return ippStsNoErr;
  }
  RankSelector<T> selector(n, n / 2);
  std::vector<const T*> planes(n);
  for (int y = 0; y < roi.height; ++y) {
    for (int j = 0; j < mask.height; ++j) {
      const T* line = rowAt(src, srcStep, y + j - anchor.y) - anchor.x;
      for (int i = 0; i < mask.width; ++i) planes[j * mask.width + i] = line + i;
    }
    selector.run(planes.data(), rowAt(dst, dstStep, y), w);
  }
  return ippStsNoErr;
}

// Offsets (dx, dy) of a mask's samples, centred on the output pixel.
struct Offset {
  int dx, dy;
};

template <class T>
IppStatus medianOffsets(const T* src, int srcStep, T* dst, int dstStep, IppiSize roi,
                        const Offset* offsets, int n) {
  const T* planes[9];
  for (int y = 0; y < roi.height; ++y) {
    for (int i = 0; i < n; ++i)
      planes[i] = rowAt(src, srcStep, y + offsets[i].dy) + offsets[i].dx;
    medianPlanesRowOf(planes, n, rowAt(dst, dstStep, y), roi.width);
  }
  return ippStsNoErr;
}

template <class T>
IppStatus medianCross(const T* src, int srcStep, T* dst, int dstStep, IppiSize roi,
                      IppiMaskSize mask) {
  ZV_CHECK(checkImages(src, srcStep, dst, dstStep, roi));
  static constexpr Offset cross3[] = {{0, -1}, {-1, 0}, {0, 0}, {1, 0}, {0, 1}};
  static constexpr Offset cross5[] = {{0, -2}, {0, -1}, {-2, 0}, {-1, 0}, {0, 0},
                                      {1, 0},  {2, 0},  {0, 1},  {0, 2}};
  if (mask == ippMskSize3x3) return medianOffsets(src, srcStep, dst, dstStep, roi, cross3, 5);
  if (mask == ippMskSize5x5) return medianOffsets(src, srcStep, dst, dstStep, roi, cross5, 9);
  return ippStsMaskSizeErr;
}

int lineLength(IppiMaskSize mask) {
  switch (mask) {
    case ippMskSize1x3:
    case ippMskSize3x1:
      return 3;
    case ippMskSize1x5:
    case ippMskSize5x1:
      return 5;
    default:
      return 0;
  }
}

template <class T>
IppStatus medianLine(const T* src, int srcStep, T* dst, int dstStep, IppiSize roi,
                     IppiMaskSize mask, bool vertical) {
  ZV_CHECK(checkImages(src, srcStep, dst, dstStep, roi));
  const int n = lineLength(mask);
  if (n == 0) return ippStsMaskSizeErr;
  Offset offsets[5];
  for (int i = 0; i < n; ++i)
    offsets[i] = vertical ? Offset{0, i - n / 2} : Offset{i - n / 2, 0};
  return medianOffsets(src, srcStep, dst, dstStep, roi, offsets, n);
}

}  // namespace

IppStatus ippiFilterMedian_8u_C1R(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep,
                                  IppiSize roi, IppiSize mask, IppiPoint anchor) {
  return medianRect(pSrc, srcStep, pDst, dstStep, roi, mask, anchor);
}
IppStatus ippiFilterMedian_16s_C1R(const Ipp16s* pSrc, int srcStep, Ipp16s* pDst, int dstStep,
                                   IppiSize roi, IppiSize mask, IppiPoint anchor) {
  return medianRect(pSrc, srcStep, pDst, dstStep, roi, mask, anchor);
}
IppStatus ippiFilterMedian_32f_C1R(const Ipp32f* pSrc, int srcStep, Ipp32f* pDst, int dstStep,
                                   IppiSize roi, IppiSize mask, IppiPoint anchor) {
  return medianRect(pSrc, srcStep, pDst, dstStep, roi, mask, anchor);
}

IppStatus ippiFilterMedianCross_8u_C1R(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep,
                                       IppiSize roi, IppiMaskSize mask) {
  return medianCross(pSrc, srcStep, pDst, dstStep, roi, mask);
}
IppStatus ippiFilterMedianCross_16s_C1R(const Ipp16s* pSrc, int srcStep, Ipp16s* pDst,
                                        int dstStep, IppiSize roi, IppiMaskSize mask) {
  return medianCross(pSrc, srcStep, pDst, dstStep, roi, mask);
}

IppStatus ippiFilterMedianVert_8u_C1R(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep,
                                      IppiSize roi, IppiMaskSize mask) {
  return medianLine(pSrc, srcStep, pDst, dstStep, roi, mask, true);
}
IppStatus ippiFilterMedianVert_16s_C1R(const Ipp16s* pSrc, int srcStep, Ipp16s* pDst,
                                       int dstStep, IppiSize roi, IppiMaskSize mask) {
  return medianLine(pSrc, srcStep, pDst, dstStep, roi, mask, true);
}
IppStatus ippiFilterMedianHoriz_8u_C1R(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep,
                                       IppiSize roi, IppiMaskSize mask) {
  return medianLine(pSrc, srcStep, pDst, dstStep, roi, mask, false);
}
IppStatus ippiFilterMedianHoriz_16s_C1R(const Ipp16s* pSrc, int srcStep, Ipp16s* pDst,
                                        int dstStep, IppiSize roi, IppiMaskSize mask) {
  return medianLine(pSrc, srcStep, pDst, dstStep, roi, mask, false);
}
