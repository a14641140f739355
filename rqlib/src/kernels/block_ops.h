// Block operations of the video kernels, written once over the sample type: views of a
// block inside a plane, and the per-pixel steps the evaluators and candidate sets are
// made of (absolute difference, saturating sum, rounded mean with ties to even,
// saturating difference, compare into a 0/255 mask, masked copy, multiply-accumulate
// into float, weight scaling by w / 64, error offset, interior box means, cross median
// and fixed separable filters). Each runs the platform primitive over the block.
#pragma once

#include <algorithm>
#include <cassert>

#include "imgbuf/img_buf_p3.h"
#include "platform/ipp/ipp_arith.h"
#include "platform/ipp/ipp_compare.h"
#include "platform/ipp/ipp_copy.h"
#include "platform/ipp/ipp_filter_2d.h"
#include "platform/ipp/ipp_filter_separable.h"
#include "platform/ipp/ipp_median.h"
#include "platform/ipp/ipp_threshold.h"
#include "zvutils/ipp_status.h"

namespace vk {

using U8 = unsigned char;

// A block of a plane: its top-left sample, the plane's row step and the block's size.
template <class T>
using Block = ImgPlane<T>;

template <class T>
Block<T> blockOf(T* plane, int step, const ImgSize& planeSize, int x, int y, const ImgSize& size) {
  assert(x >= 0 && y >= 0 && x + size.width <= planeSize.width && y + size.height <= planeSize.height);
  (void)planeSize;
  return Block<T>{ImgPlane<T>{plane, step, planeSize}.row(y) + x, step, size};
}

// Block of `size` at (x, y) of a plane record, or of plane i of a three-plane record.
template <class T>
Block<const T> at(const ImgBuf<T, 1>& p, int x, int y, const ImgSize& size) {
  return blockOf<const T>(p.data, p.step, p.size, x, y, size);
}
template <class T>
Block<const T> at(const ImgBufP3<T>& p, int i, int x, int y, const ImgSize& size) {
  return blockOf<const T>(p.plane[i], p.step, p.size, x, y, size);
}
// The whole of a block-sized record, writable.
template <class T>
Block<T> whole(ImgBuf<T, 1>& p) {
  return Block<T>{p.data, p.step, p.size};
}
template <class T>
Block<T> whole(ImgBufP3<T>& p, int i) {
  return Block<T>{p.plane[i], p.step, p.size};
}
template <class T>
Block<const T> whole(const ImgBuf<T, 1>& p) {
  return Block<const T>{p.data, p.step, p.size};
}
template <class T>
Block<const T> whole(const ImgBufP3<T>& p, int i) {
  return Block<const T>{p.plane[i], p.step, p.size};
}

// The top-left `size` of a block that is at least that large.
template <class T>
Block<T> sized(Block<T> b, const ImgSize& size) {
  assert(b.size.width >= size.width && b.size.height >= size.height);
  b.size = size;
  return b;
}

template <class T>
Block<const T> asConst(Block<T> b) {
  return Block<const T>{b.data, b.step, b.size};
}

inline IppiSize roiOf(const ImgSize& s) { return IppiSize{s.width, s.height}; }

// The platform primitives of one sample type, so that each block operation below is
// written once: 8-bit samples saturate at 0 and 255, 16-bit ones at the short range.
template <class T>
struct Prim;
template <>
struct Prim<U8> {
  static constexpr auto absDiff = ippiAbsDiff_8u_C1R;
  static constexpr auto add = ippiAdd_8u_C1RSfs;
  static constexpr auto subInPlace = ippiSub_8u_C1IRSfs;
  static constexpr auto compare = ippiCompare_8u_C1R;
  static constexpr auto copyMasked = ippiCopy_8u_C1MR;
  static constexpr auto copy = ippiCopy_8u_C1R;
  static constexpr auto mulConst = ippiMulC_8u_C1IRSfs;
  static constexpr auto addConst = ippiAddC_8u_C1IRSfs;
  static constexpr auto subConst = ippiSubC_8u_C1IRSfs;
  static constexpr auto clipAbove = ippiThreshold_GT_8u_C1IR;
  static constexpr auto box = ippiFilterBox_8u_C1R;
  static constexpr auto medianCross = ippiFilterMedianCross_8u_C1R;
};
template <>
struct Prim<short> {
  static constexpr auto absDiff = ippiAbsDiff_16s_C1R;
  static constexpr auto add = ippiAdd_16s_C1RSfs;
  static constexpr auto subInPlace = ippiSub_16s_C1IRSfs;
  static constexpr auto compare = ippiCompare_16s_C1R;
  static constexpr auto copyMasked = ippiCopy_16s_C1MR;
  static constexpr auto copy = ippiCopy_16s_C1R;
  static constexpr auto mulConst = ippiMulC_16s_C1IRSfs;
  static constexpr auto addConst = ippiAddC_16s_C1IRSfs;
  static constexpr auto subConst = ippiSubC_16s_C1IRSfs;
  static constexpr auto clipAbove = ippiThreshold_GT_16s_C1IR;
  static constexpr auto box = ippiFilterBox_16s_C1R;
  static constexpr auto medianCross = ippiFilterMedianCross_16s_C1R;
};

// dst = |a - b|; 16-bit: saturated (-32768 apart gives 32767).
template <class T>
void absDiff(Block<const T> a, Block<const T> b, Block<T> dst) {
  zv::checkIpp(Prim<T>::absDiff(a.data, a.step, b.data, b.step, dst.data, dst.step, roiOf(dst.size)));
}

// dst = a + b, saturated.
template <class T>
void addSat(Block<const T> a, Block<const T> b, Block<T> dst) {
  zv::checkIpp(Prim<T>::add(a.data, a.step, b.data, b.step, dst.data, dst.step, roiOf(dst.size), 0));
}

// dst = (a + b) / 2 rounded, ties to even: (a + b + ((a + b) >> 1 & 1)) >> 1.
template <class T>
void mean(Block<const T> a, Block<const T> b, Block<T> dst) {
  zv::checkIpp(Prim<T>::add(a.data, a.step, b.data, b.step, dst.data, dst.step, roiOf(dst.size), 1));
}

// srcDst = max(0, srcDst - sub) (8-bit) or saturated to the 16-bit range.
template <class T>
void subSat(Block<const T> sub, Block<T> srcDst) {
  zv::checkIpp(Prim<T>::subInPlace(sub.data, sub.step, srcDst.data, srcDst.step, roiOf(srcDst.size), 0));
}

// mask = 255 where a < b (signed for 16-bit samples), else 0.
template <class T>
void lessMask(Block<const T> a, Block<const T> b, Block<U8> mask) {
  zv::checkIpp(Prim<T>::compare(a.data, a.step, b.data, b.step, mask.data, mask.step, roiOf(mask.size), ippCmpLess));
}

// dst = src where the mask is set.
template <class T>
void copyMasked(Block<const T> src, Block<T> dst, Block<const U8> mask) {
  zv::checkIpp(Prim<T>::copyMasked(src.data, src.step, dst.data, dst.step, roiOf(dst.size), mask.data, mask.step));
}

// dst = max(dst, src): src where it is the greater (mask a block-sized 8-bit scratch).
template <class T>
void maxInto(Block<const T> src, Block<T> dst, Block<U8> mask) {
  lessMask(asConst(dst), src, mask);
  copyMasked(src, dst, asConst(mask));
}

// dst = src over dst's size.
template <class T>
void copy(Block<const T> src, Block<T> dst) {
  zv::checkIpp(Prim<T>::copy(src.data, src.step, dst.data, dst.step, roiOf(dst.size)));
}

// srcDst = srcDst x w / 64, rounded with ties to even and saturated (64 stands for 1.0).
template <class T>
void scaleByWeight(Block<T> srcDst, T w) {
  zv::checkIpp(Prim<T>::mulConst(w, srcDst.data, srcDst.step, roiOf(srcDst.size), 6));
}

// srcDst = srcDst + c, saturated.
template <class T>
void addConstSat(Block<T> srcDst, T c) {
  zv::checkIpp(Prim<T>::addConst(c, srcDst.data, srcDst.step, roiOf(srcDst.size), 0));
}

// srcDst = (srcDst - c) / 2^scale, rounded with ties to even and saturated: 8-bit samples
// stop at 0, 16-bit ones go negative.
template <class T>
void subConstScaled(Block<T> srcDst, T c, int scale) {
  zv::checkIpp(Prim<T>::subConst(c, srcDst.data, srcDst.step, roiOf(srcDst.size), scale));
}

// srcDst = max(0, srcDst - c) (8-bit).
inline void subConstSat(Block<U8> srcDst, U8 c) { subConstScaled<U8>(srcDst, c, 0); }

// srcDst = min(srcDst, t).
template <class T>
void clipAbove(Block<T> srcDst, T t) {
  zv::checkIpp(Prim<T>::clipAbove(srcDst.data, srcDst.step, roiOf(srcDst.size), t));
}

// The offset an evaluator adds to its error planes, saturating; a zero offset skips the
// pass. Kept in this one place: whether the offset raises or lowers the errors is a
// single decision.
template <class T>
void applyErrorOffset(Block<T> srcDst, T off) {
  if (off != 0) addConstSat(srcDst, off);
}

// The n x n mean of src (n = 3 or 5), rounded to nearest with ties to even, written to
// dst's interior only: columns 2..w-3 and rows 2..h-3; dst's outer two rows and columns
// keep their values. src and dst have the same size and must not overlap.
template <class T>
void boxMeanInterior(Block<const T> src, Block<T> dst, int n) {
  assert((n == 3 || n == 5) && src.size.width == dst.size.width && src.size.height == dst.size.height);
  const IppiSize roi{dst.size.width - 4, dst.size.height - 4};
  if (roi.width <= 0 || roi.height <= 0) return;
  zv::checkIpp(Prim<T>::box(src.row(2) + 2, src.step, dst.row(2) + 2, dst.step, roi, IppiSize{n, n}, IppiPoint{n / 2, n / 2}));
}

// The median of each sample and its four direct neighbours, written to dst's columns
// 1..w-2 and rows 1..h-2; dst's outer row and column keep their values. src and dst have
// the same size and must not overlap.
template <class T>
void crossMedianInterior(Block<const T> src, Block<T> dst) {
  const IppiSize roi{dst.size.width - 2, dst.size.height - 2};
  if (roi.width <= 0 || roi.height <= 0) return;
  zv::checkIpp(Prim<T>::medianCross(src.row(1) + 1, src.step, dst.row(1) + 1, dst.step, roi, ippMskSize3x3));
}

// The 3 x 3 median of src, written to dst's columns 1..w-2 and rows 1..h-2; dst's outer
// row and column keep their values. src and dst have the same size and must not overlap.
inline void medianInterior3x3(Block<const U8> src, Block<U8> dst) {
  const IppiSize roi{dst.size.width - 2, dst.size.height - 2};
  if (roi.width <= 0 || roi.height <= 0) return;
  zv::checkIpp(ippiFilterMedian_8u_C1R(src.row(1) + 1, src.step, dst.row(1) + 1, dst.step, roi, IppiSize{3, 3}, IppiPoint{1, 1}));
}

// dst's ring of samples `inset` in from the edges = src's (planes of one size, at least
// 2 x inset + 1 on a side).
template <class T>
void copyRing(const ImgBuf<T, 1>& src, ImgBuf<T, 1>& dst, int inset) {
  const ImgSize s = src.size;
  const int first = inset, last = s.height - 1 - inset, width = s.width - 2 * inset;
  for (int y : {first, last}) std::copy(src.row(y) + inset, src.row(y) + inset + width, dst.row(y) + inset);
  for (int y = first + 1; y < last; ++y) {
    dst.row(y)[inset] = src.row(y)[inset];
    dst.row(y)[s.width - 1 - inset] = src.row(y)[s.width - 1 - inset];
  }
}

// dst's rows `rows` and columns `columns` (first, count) = src filtered by a float
// kernel centred on each sample, vertically (column pass) or horizontally (row pass);
// results rounded to nearest with ties to even and saturated. The filter reads
// size / 2 samples on either side of the region; the caller leaves them inside src.
struct Span {
  int first, count;
};
inline void filterColumns(Block<const U8> src, Block<U8> dst, Span rows, Span columns, const float* kernel,
                          int size) {
  if (rows.count <= 0 || columns.count <= 0) return;
  zv::checkIpp(ippiFilterColumn32f_8u_C1R(src.row(rows.first) + columns.first, src.step, dst.row(rows.first) + columns.first,
                                          dst.step, IppiSize{columns.count, rows.count}, kernel, size, size / 2));
}
inline void filterRows(Block<const U8> src, Block<U8> dst, Span rows, Span columns, const float* kernel, int size) {
  if (rows.count <= 0 || columns.count <= 0) return;
  zv::checkIpp(ippiFilterRow32f_8u_C1R(src.row(rows.first) + columns.first, src.step, dst.row(rows.first) + columns.first,
                                       dst.step, IppiSize{columns.count, rows.count}, kernel, size, size / 2));
}

// dst = mean(dst, other) x cw / 64 (cw 64 leaves it unscaled): the chroma term of the
// candidate evaluators from the distances of chroma planes 1 and 2.
inline void chromaTerm(Block<U8> dst, Block<const U8> other, U8 cw) {
  mean(asConst(dst), other, dst);
  if (cw != 64) scaleByWeight(dst, cw);
}

// acc += a x b (8-bit samples, exact products in float).
inline void addProduct(Block<const U8> a, Block<const U8> b, Block<float> acc) {
  zv::checkIpp(ippiAddProduct_8u32f_C1IR(a.data, a.step, b.data, b.step, acc.data, acc.step, roiOf(acc.size)));
}

}  // namespace vk
