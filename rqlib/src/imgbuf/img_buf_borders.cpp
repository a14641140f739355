// Border handling of the image records: copying border strips into another record and
// replicating the valid area outward into its margins. Strips that would leave the
// records are refused (std::invalid_argument) rather than overrun.
#include <algorithm>
#include <stdexcept>

#include "img_buf_p3.h"
#include "img_ipp_dispatch.h"
#include "zvutils/ipp_status.h"

namespace imgbuf_detail {

// Rows first (full width), then columns over all rows: each corner block ends up with
// the corner sample of the valid area and no margin sample is left unwritten.
template <class T>
void replicateBorders(ImgPlane<T> p, int top, int bottom, int left, int right) {
  if (top < 0 || bottom < 0 || left < 0 || right < 0)
    throw std::invalid_argument("fillBorders: negative margin");
  const int w = p.size.width;
  const int h = p.size.height;
  if ((top | bottom) != 0 && static_cast<long long>(top) + bottom >= h)
    throw std::invalid_argument("fillBorders: top and bottom margins leave no valid row");
  if ((left | right) != 0 && static_cast<long long>(left) + right >= w)
    throw std::invalid_argument("fillBorders: left and right margins leave no valid column");
  if (p.data == nullptr) return;

  const IppiSize oneRow{w, 1};
  for (int y = 0; y < top; ++y) zv::checkIpp(copyRoi<T, 1>(p.row(top), p.step, p.row(y), p.step, oneRow));
  for (int y = h - bottom; y < h; ++y)
    zv::checkIpp(copyRoi<T, 1>(p.row(h - bottom - 1), p.step, p.row(y), p.step, oneRow));
  if (left > 0 || right > 0) {
    for (int y = 0; y < h; ++y) {
      T* r = p.row(y);
      if (left > 0) std::fill(r, r + left, r[left]);
      if (right > 0) std::fill(r + w - right, r + w, r[w - right - 1]);
    }
  }
}

}  // namespace imgbuf_detail

template <class T, int C>
void ImgBuf<T, C>::copyBorderTo(ImgBuf& dst, int leftRight, int topBottom) const
  requires(C == 1)
{
  const int w = size.width;
  const int h = size.height;
  if (leftRight < 0 || topBottom < 0 || leftRight > w || topBottom > h)
    throw std::invalid_argument("copyBorderTo: border strips do not fit the image");
  if (dst.size.width < w || dst.size.height < h)
    throw std::invalid_argument("copyBorderTo: destination smaller than the image");
  if (&dst == this || data == nullptr) return;

  const ImgPlane<const T> s = plane();
  const ImgPlane<T> d = dst.plane();
  // A zero-wide strip has nothing to copy (the copy would refuse its empty size).
  if (topBottom > 0) {
    const IppiSize rows{w, topBottom};
    zv::checkIpp(imgbuf_detail::copyRoi<T, 1>(s.row(0), step, d.row(0), dst.step, rows));
    zv::checkIpp(imgbuf_detail::copyRoi<T, 1>(s.row(h - topBottom), step, d.row(h - topBottom), dst.step, rows));
  }
  if (leftRight > 0) {
    const IppiSize cols{leftRight, h};
    zv::checkIpp(imgbuf_detail::copyRoi<T, 1>(s.row(0), step, d.row(0), dst.step, cols));
    zv::checkIpp(imgbuf_detail::copyRoi<T, 1>(s.row(0) + (w - leftRight), step, d.row(0) + (w - leftRight),
                                              dst.step, cols));
  }
}

template <class T, int C>
void ImgBuf<T, C>::fillBorders(int top, int bottom, int left, int right)
  requires(C == 1)
{
  imgbuf_detail::replicateBorders(plane(), top, bottom, left, right);
}

// Same result as fillBorders: the corner blocks take the nearest corner sample of the
// valid area instead of whatever the margins held before.
template <class T, int C>
void ImgBuf<T, C>::extendBorders(int left, int right, int top, int bottom)
  requires(C == 1)
{
  imgbuf_detail::replicateBorders(plane(), top, bottom, left, right);
}

template <class T>
void ImgBufP3<T>::fillBorders(int top, int bottom, int left, int right) {
  for (int i = 0; i < 3; ++i) imgbuf_detail::replicateBorders(planeRef(i), top, bottom, left, right);
}

#define IMGBUF_BORDER_INSTANCES(T)                                      \
  template void ImgBuf<T, 1>::copyBorderTo(ImgBuf<T, 1>&, int, int) const; \
  template void ImgBuf<T, 1>::fillBorders(int, int, int, int);          \
  template void ImgBuf<T, 1>::extendBorders(int, int, int, int);        \
  template void ImgBufP3<T>::fillBorders(int, int, int, int);

IMGBUF_BORDER_INSTANCES(unsigned char)
IMGBUF_BORDER_INSTANCES(short)
IMGBUF_BORDER_INSTANCES(unsigned short)
IMGBUF_BORDER_INSTANCES(float)
