// Internal: the two-pass separable filter pattern shared by every smoothing form.
// Vertical pass from the source into the work plane (rows r..h-1-r; the outer r rows of
// the work plane are the source's own rows), then the horizontal pass from the work
// plane into the target (columns r..w-1-r, all rows). A skipped direction is a whole
// copy. Planes too small for the kernel are copied in that direction.
#pragma once

#include <algorithm>
#include <type_traits>

#include "img_ipp_dispatch.h"
#include "platform/ipp/ipp_filter_separable.h"
#include "zvutils/ipp_status.h"

namespace imgbuf_detail {

// Float planes take float taps; 8-bit and 16-bit planes integer taps with a divisor.
template <class T>
using Tap = std::conditional_t<std::is_same_v<T, float>, float, int>;

template <class T>
struct Kernel1D {
  const Tap<T>* taps = nullptr;  // null: the direction is skipped
  int size = 0;
  int divisor = 1;
  int radius() const { return size / 2; }
};

template <class T>
[[nodiscard]] IppStatus columnFilter(const T* src, int srcStep, T* dst, int dstStep, IppiSize roi, const Kernel1D<T>& k) {
  if (roi.width <= 0 || roi.height <= 0) return ippStsNoErr;
  if constexpr (std::is_same_v<T, float>)
    return ippiFilterColumn_32f_C1R(src, srcStep, dst, dstStep, roi, k.taps, k.size, k.radius());
  else if constexpr (std::is_same_v<T, short>)
    return ippiFilterColumn_16s_C1R(src, srcStep, dst, dstStep, roi, k.taps, k.size, k.radius(), k.divisor);
  else
    return ippiFilterColumn_8u_C1R(src, srcStep, dst, dstStep, roi, k.taps, k.size, k.radius(), k.divisor);
}

template <class T>
[[nodiscard]] IppStatus rowFilter(const T* src, int srcStep, T* dst, int dstStep, IppiSize roi, const Kernel1D<T>& k) {
  if (roi.width <= 0 || roi.height <= 0) return ippStsNoErr;
  if constexpr (std::is_same_v<T, float>)
    return ippiFilterRow_32f_C1R(src, srcStep, dst, dstStep, roi, k.taps, k.size, k.radius());
  else if constexpr (std::is_same_v<T, short>)
    return ippiFilterRow_16s_C1R(src, srcStep, dst, dstStep, roi, k.taps, k.size, k.radius(), k.divisor);
  else
    return ippiFilterRow_8u_C1R(src, srcStep, dst, dstStep, roi, k.taps, k.size, k.radius(), k.divisor);
}

// Rows [first, first + count) of a plane (all of them by default).
struct RowRange {
  int first = 0;
  int count = -1;
};

// src -> work (vertical) -> dst (horizontal). src and dst may be the same plane; work
// must be a distinct plane of the same size. Where dst is not src and the horizontal
// pass runs, dst's outer columns take the source's values (as the in-place forms keep
// them). With `rows`, only those rows of work and dst are written, as the whole plane's
// pass writes them (the vertical pass still reads the source rows around them).
template <class T>
void separableSmooth(ImgPlane<const T> src, ImgPlane<T> work, ImgPlane<T> dst, const Kernel1D<T>& vertical,
                     const Kernel1D<T>& horizontal, RowRange rows = {}) {
  const int w = src.size.width;
  const int h = src.size.height;
  if (w <= 0 || h <= 0) return;
  const int r0 = std::clamp(rows.first, 0, h), r1 = rows.count < 0 ? h : std::clamp(r0 + rows.count, r0, h);
  if (r0 == r1) return;
  // Rows [a, b) of `from` into `to`, where the range holds any.
  const auto copyRows = [&](ImgPlane<const T> from, ImgPlane<T> to, int a, int b) {
    if (b > a) zv::checkIpp(copyRoi<T, 1>(from.row(a), from.step, to.row(a), to.step, IppiSize{w, b - a}));
  };
  const ImgPlane<const T> worked{work.data, work.step, work.size};

  const int rv = vertical.radius();
  if (vertical.taps != nullptr && h > 2 * rv) {
    copyRows(src, work, r0, std::min(r1, rv));
    copyRows(src, work, std::max(r0, h - rv), r1);
    const int f0 = std::max(r0, rv), f1 = std::min(r1, h - rv);
    if (f1 > f0)
      zv::checkIpp(columnFilter<T>(src.row(f0), src.step, work.row(f0), work.step, IppiSize{w, f1 - f0}, vertical));
  } else {
    copyRows(src, work, r0, r1);
  }

  const int rh = horizontal.radius();
  const int n = r1 - r0;
  if (horizontal.taps != nullptr) {
    const int side = std::min(rh, (w + 1) / 2);
    if (static_cast<const void*>(dst.data) != static_cast<const void*>(src.data) && side > 0) {
      zv::checkIpp(copyRoi<T, 1>(src.row(r0), src.step, dst.row(r0), dst.step, IppiSize{side, n}));
      zv::checkIpp(copyRoi<T, 1>(src.row(r0) + (w - side), src.step, dst.row(r0) + (w - side), dst.step, IppiSize{side, n}));
    }
    if (w > 2 * rh)
      zv::checkIpp(rowFilter<T>(work.row(r0) + rh, work.step, dst.row(r0) + rh, dst.step, IppiSize{w - 2 * rh, n}, horizontal));
  } else {
    copyRows(worked, dst, r0, r1);
  }
}

}  // namespace imgbuf_detail
