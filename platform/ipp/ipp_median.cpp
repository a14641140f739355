// Median filters. Every output row is computed for many pixels at once with
// element-wise min/max over arrays, which the compiler turns into SIMD code:
//  - 3x3 squares: each column of three is sorted once, then the median is
//    med3(max of lows, med3 of middles, min of highs) over three adjacent columns;
//  - every other mask: forgetful selection. A working set of rank + 2 samples
//    loses its minimum and maximum (neither can be the wanted rank) each time a
//    new sample joins; the last few are sorted. Costs O(n^2) min/max per pixel
//    but no branches, and the working set stays in the first-level cache.
#include "ipp_median.h"

#include "ipp_filter_util.h"

#include <algorithm>
#include <vector>

using namespace zvipp::filters;

namespace {

template <class T>
inline void sortPair(T* a, T* b, int len) {
  for (int j = 0; j < len; ++j) {
    const T x = a[j];
    const T y = b[j];
    a[j] = y < x ? y : x;
    b[j] = y < x ? x : y;
  }
}

// Selects, for each of `count` pixels, the sample of rank `rank` (0-based, in
// ascending order) among the n samples planes[i][x], i = 0..n-1.
template <class T>
class RankSelector {
 public:
  static constexpr int kBlock = 256 / sizeof(T);

  RankSelector(int n, int rank) : n_(n), rank_(rank) {
    first_ = std::min(n, rank + 2);
    work_.resize(size_t(first_) * kBlock);
  }

  void run(const T* const* planes, T* out, int count) {
    for (int x0 = 0; x0 < count; x0 += kBlock) {
      const int len = std::min(kBlock, count - x0);
      block(planes, x0, out + x0, len);
    }
  }

 private:
  T* slot(int i) { return work_.data() + size_t(i) * kBlock; }

  void block(const T* const* planes, int x0, T* out, int len) {
    int s = first_;
    for (int i = 0; i < s; ++i) std::copy_n(planes[i] + x0, len, slot(i));
    int t = rank_;
    for (int next = s; next < n_; ++next) {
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

  int n_;
  int rank_;
  int first_;
  std::vector<T> work_;
};

// 3x3 square median of one row; a, b, c are the rows above, at and below the
// output row, pointing at the column left of output 0.
template <class T>
void median3x3Row(const T* a, const T* b, const T* c, T* out, int width, T* lo, T* mid, T* hi) {
  const int wide = width + 2;
  for (int x = 0; x < wide; ++x) {
    const T p = a[x], q = b[x], r = c[x];
    const T pqLo = q < p ? q : p;
    const T pqHi = q < p ? p : q;
    lo[x] = r < pqLo ? r : pqLo;
    const T top = r < pqLo ? pqLo : r;  // the larger of r and min(p, q)
    hi[x] = top < pqHi ? pqHi : top;
    mid[x] = top < pqHi ? top : pqHi;
  }
  for (int x = 0; x < width; ++x) {
    T l = lo[x];
    l = l < lo[x + 1] ? lo[x + 1] : l;
    l = l < lo[x + 2] ? lo[x + 2] : l;
    T h = hi[x];
    h = hi[x + 1] < h ? hi[x + 1] : h;
    h = hi[x + 2] < h ? hi[x + 2] : h;
    const T m0 = mid[x], m1 = mid[x + 1], m2 = mid[x + 2];
    const T mLo = m1 < m0 ? m1 : m0;
    const T mHi = m1 < m0 ? m0 : m1;
    const T mTop = m2 < mLo ? mLo : m2;
    const T m = mHi < mTop ? mHi : mTop;  // med3(m0, m1, m2)
    // med3(l, m, h)
    const T a2 = m < l ? m : l;
    const T b2 = m < l ? l : m;
    const T c2 = h < a2 ? a2 : h;
    out[x] = b2 < c2 ? b2 : c2;
  }
}

template <class T>
IppStatus medianRect(const T* src, int srcStep, T* dst, int dstStep, IppiSize roi,
                     IppiSize mask, IppiPoint anchor) {
  ZV_CHECK(checkImages(src, srcStep, dst, dstStep, roi));
  if (mask.width <= 0 || mask.height <= 0) return ippStsMaskSizeErr;
  if (anchor.x < 0 || anchor.x >= mask.width || anchor.y < 0 || anchor.y >= mask.height)
    return ippStsAnchorErr;
  const int w = roi.width;
  if (mask.width == 3 && mask.height == 3) {
    std::vector<T> scratch(3 * size_t(w + 2));
    for (int y = 0; y < roi.height; ++y) {
      const int top = y - anchor.y;
      median3x3Row(rowAt(src, srcStep, top) - anchor.x, rowAt(src, srcStep, top + 1) - anchor.x,
                   rowAt(src, srcStep, top + 2) - anchor.x, rowAt(dst, dstStep, y), w,
                   scratch.data(), scratch.data() + (w + 2), scratch.data() + 2 * (w + 2));
    }
    return ippStsNoErr;
  }
  const int n = mask.width * mask.height;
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
  RankSelector<T> selector(n, n / 2);
  std::vector<const T*> planes(n);
  for (int y = 0; y < roi.height; ++y) {
    for (int i = 0; i < n; ++i)
      planes[i] = rowAt(src, srcStep, y + offsets[i].dy) + offsets[i].dx;
    selector.run(planes.data(), rowAt(dst, dstStep, y), roi.width);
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
