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

// src -> work (vertical) -> dst (horizontal). src and dst may be the same plane; work
// must be a distinct plane of the same size. Where dst is not src and the horizontal
// pass runs, dst's outer columns take the source's values (as the in-place forms keep
// them).
template <class T>
void separableSmooth(ImgPlane<const T> src, ImgPlane<T> work, ImgPlane<T> dst, const Kernel1D<T>& vertical,
                     const Kernel1D<T>& horizontal) {
  const int w = src.size.width;
  const int h = src.size.height;
  if (w <= 0 || h <= 0) return;
  const IppiSize whole{w, h};

  const int rv = vertical.radius();
  if (vertical.taps != nullptr && h > 2 * rv) {
    const IppiSize ring{w, rv};
    zv::checkIpp(copyRoi<T, 1>(src.row(0), src.step, work.row(0), work.step, ring));
    zv::checkIpp(copyRoi<T, 1>(src.row(h - rv), src.step, work.row(h - rv), work.step, ring));
    zv::checkIpp(columnFilter<T>(src.row(rv), src.step, work.row(rv), work.step, IppiSize{w, h - 2 * rv}, vertical));
  } else {
    zv::checkIpp(copyRoi<T, 1>(src.data, src.step, work.data, work.step, whole));
  }

  const int rh = horizontal.radius();
  if (horizontal.taps != nullptr) {
    const int side = std::min(rh, (w + 1) / 2);
    if (static_cast<const void*>(dst.data) != static_cast<const void*>(src.data) && side > 0) {
      zv::checkIpp(copyRoi<T, 1>(src.data, src.step, dst.data, dst.step, IppiSize{side, h}));
      zv::checkIpp(copyRoi<T, 1>(src.row(0) + (w - side), src.step, dst.row(0) + (w - side), dst.step, IppiSize{side, h}));
    }
    if (w > 2 * rh)
      zv::checkIpp(rowFilter<T>(work.row(0) + rh, work.step, dst.row(0) + rh, dst.step, IppiSize{w - 2 * rh, h}, horizontal));
  } else {
    zv::checkIpp(copyRoi<T, 1>(work.data, work.step, dst.data, dst.step, whole));
  }
}

}  // namespace imgbuf_detail
