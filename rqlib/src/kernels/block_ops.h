// Block operations of the video kernels, written once over the sample type: views of a
// block inside a plane, and the per-pixel steps the evaluators and candidate sets are
// made of (absolute difference, saturating sum, rounded mean with ties to even,
// saturating difference, compare into a 0/255 mask, masked copy, multiply-accumulate
// into float). Each runs the platform primitive over the block; nothing allocates.
#pragma once

#include <cassert>
#include <type_traits>

#include "imgbuf/img_buf_p3.h"
#include "platform/ipp/ipp_arith.h"
#include "platform/ipp/ipp_compare.h"
#include "platform/ipp/ipp_copy.h"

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

template <class T>
Block<const T> asConst(Block<T> b) {
  return Block<const T>{b.data, b.step, b.size};
}

inline IppiSize roiOf(const ImgSize& s) { return IppiSize{s.width, s.height}; }

// dst = |a - b| (8-bit).
inline void absDiff(Block<const U8> a, Block<const U8> b, Block<U8> dst) {
  ippiAbsDiff_8u_C1R(a.data, a.step, b.data, b.step, dst.data, dst.step, roiOf(dst.size));
}

// dst = min(255, a + b).
inline void addSat(Block<const U8> a, Block<const U8> b, Block<U8> dst) {
  ippiAdd_8u_C1RSfs(a.data, a.step, b.data, b.step, dst.data, dst.step, roiOf(dst.size), 0);
}

// dst = (a + b) / 2 rounded, ties to even: (a + b + ((a + b) >> 1 & 1)) >> 1.
inline void mean(Block<const U8> a, Block<const U8> b, Block<U8> dst) {
  ippiAdd_8u_C1RSfs(a.data, a.step, b.data, b.step, dst.data, dst.step, roiOf(dst.size), 1);
}

// srcDst = max(0, srcDst - sub) (8-bit) or saturated to the 16-bit range.
template <class T>
void subSat(Block<const T> sub, Block<T> srcDst) {
  if constexpr (std::is_same_v<T, U8>)
    ippiSub_8u_C1IRSfs(sub.data, sub.step, srcDst.data, srcDst.step, roiOf(srcDst.size), 0);
  else
    ippiSub_16s_C1IRSfs(sub.data, sub.step, srcDst.data, srcDst.step, roiOf(srcDst.size), 0);
}

// mask = 255 where a < b (signed for 16-bit samples), else 0.
template <class T>
void lessMask(Block<const T> a, Block<const T> b, Block<U8> mask) {
  if constexpr (std::is_same_v<T, U8>)
    ippiCompare_8u_C1R(a.data, a.step, b.data, b.step, mask.data, mask.step, roiOf(mask.size), ippCmpLess);
  else
    ippiCompare_16s_C1R(a.data, a.step, b.data, b.step, mask.data, mask.step, roiOf(mask.size), ippCmpLess);
}

// dst = src where the mask is set.
template <class T>
void copyMasked(Block<const T> src, Block<T> dst, Block<const U8> mask) {
  if constexpr (std::is_same_v<T, U8>)
    ippiCopy_8u_C1MR(src.data, src.step, dst.data, dst.step, roiOf(dst.size), mask.data, mask.step);
  else
    ippiCopy_16s_C1MR(src.data, src.step, dst.data, dst.step, roiOf(dst.size), mask.data, mask.step);
}

// acc += a x b (8-bit samples, exact products in float).
inline void addProduct(Block<const U8> a, Block<const U8> b, Block<float> acc) {
  ippiAddProduct_8u32f_C1IR(a.data, a.step, b.data, b.step, acc.data, acc.step, roiOf(acc.size));
}

}  // namespace vk
