// Whole-image copies, rectangle copies, plane moves and fills of the image records.
// Whole-image destinations follow the target rule (re-allocated only when their size
// differs); rectangle copies are checked against both records.
#include <stdexcept>

#include "img_buf_p3.h"
#include "img_ipp_dispatch.h"
#include "zvutils/ipp_status.h"

using imgbuf_detail::roi;

template <class T, int C>
void ImgBuf<T, C>::copyTo(ImgBuf& dst) const {
  // Copying a record onto itself ends here, so the copy call never gets one buffer as both source
  // and destination.
  if (&dst == this) return;
  dst.resize(size);
  zv::checkIpp(imgbuf_detail::copyRoi<T, C>(data, step, dst.data, dst.step, roi(size)));
}

// Places the rectangle at the top left corner of dst, which is never resized: a 20 x 8 rectangle
// at x = 10, y = 5 copied into a 64 x 64 image puts source sample (10, 5) at (0, 0) and leaves
// columns from 20 and rows from 8 as they were. Both size checks throw before anything is written.
template <class T, int C>
void ImgBuf<T, C>::copyRectTo(const ImgRect& rect, ImgBuf& dst) const
  requires(C == 1)
{
  if (!rect.inside(size)) throw std::invalid_argument("copyRectTo: rectangle outside the source image");
  if (dst.size.width < rect.width || dst.size.height < rect.height)
    throw std::invalid_argument("copyRectTo: destination smaller than the rectangle");
  // Leaves before a row address is formed for a rectangle that holds no samples.
  if (rect.width == 0 || rect.height == 0) return;
  // The offset rect.x counts samples, not bytes. The step handed on stays that of the full image,
  // since neighbouring rows of the rectangle are one full image row apart.
  const T* src = plane().row(rect.y) + rect.x;
  zv::checkIpp(imgbuf_detail::copyRoi<T, 1>(src, step, dst.data, dst.step, IppiSize{rect.width, rect.height}));
}

// Writes the current extent only; nothing is allocated or resized, so the record must have its
// size beforehand.
template <class T, int C>
void ImgBuf<T, C>::fill(T value)
  requires(C == 1)
{
  zv::checkIpp(imgbuf_detail::setRoi<T>(value, data, step, roi(size)));
}

template <class T>
void ImgBufP3<T>::copyTo(ImgBufP3& dst) const {
  if (&dst == this) return;
  dst.resize(size);
  for (int i = 0; i < 3; ++i)
    zv::checkIpp(imgbuf_detail::copyRoi<T, 1>(plane[i], step, dst.plane[i], dst.step, roi(size)));
}

template <class T>
void ImgBufP3<T>::copyPlaneTo(int index, ImgBuf<T, 1>& dst) const {
  // Checked ahead of the resize, so a bad index throws with dst untouched.
  if (index < 0 || index > 2) throw std::invalid_argument("copyPlaneTo: plane index out of range");
  dst.resize(size);
  zv::checkIpp(imgbuf_detail::copyRoi<T, 1>(plane[index], step, dst.data, dst.step, roi(size)));
}

// Planes 0, 1 and 2 become samples 0, 1 and 2 of each pixel of dst.
template <class T>
void ImgBufP3<T>::interleaveTo(ImgBuf<T, 3>& dst) const {
  dst.resize(size);
  // Follows the resize, so dst still takes over the size of an empty source. The IPP call is
  // skipped because IPP reports a size error for an empty region.
  if (size.area() == 0) return;
  const T* const src[3] = {plane[0], plane[1], plane[2]};
  // The IPP function is chosen at compile time by element type; the final else serves float, the
  // one remaining type instantiated below.
  if constexpr (std::is_same_v<T, unsigned char>) zv::checkIpp(ippiCopy_8u_P3C3R(src, step, dst.data, dst.step, roi(size)));
  else if constexpr (std::is_same_v<T, short>) zv::checkIpp(ippiCopy_16s_P3C3R(src, step, dst.data, dst.step, roi(size)));
  else if constexpr (std::is_same_v<T, unsigned short>) zv::checkIpp(ippiCopy_16u_P3C3R(src, step, dst.data, dst.step, roi(size)));
  else zv::checkIpp(ippiCopy_32f_P3C3R(src, step, dst.data, dst.step, roi(size)));
}

template <class T>
void ImgBufP3<T>::fill(T value) {
  for (int i = 0; i < 3; ++i) zv::checkIpp(imgbuf_detail::setRoi<T>(value, plane[i], step, roi(size)));
}

// Taking the array by reference keeps its length in the type, so an array of another length does
// not compile; values[i] fills plane i.
template <class T>
void ImgBufP3<T>::fill(const T (&values)[3]) {
  for (int i = 0; i < 3; ++i) zv::checkIpp(imgbuf_detail::setRoi<T>(values[i], plane[i], step, roi(size)));
}

// Three-channel images get copyTo only, as copyRectTo and fill are constrained to one channel.
#define IMGBUF_COPY_INSTANCES(T)                                                   \
  template void ImgBuf<T, 1>::copyTo(ImgBuf<T, 1>&) const;                         \
  template void ImgBuf<T, 3>::copyTo(ImgBuf<T, 3>&) const;                         \
  template void ImgBuf<T, 1>::copyRectTo(const ImgRect&, ImgBuf<T, 1>&) const;     \
  template void ImgBuf<T, 1>::fill(T);                                             \
  template void ImgBufP3<T>::copyTo(ImgBufP3<T>&) const;                           \
  template void ImgBufP3<T>::copyPlaneTo(int, ImgBuf<T, 1>&) const;                \
  template void ImgBufP3<T>::interleaveTo(ImgBuf<T, 3>&) const;                    \
  template void ImgBufP3<T>::fill(T);                                              \
  template void ImgBufP3<T>::fill(const T (&)[3]);

IMGBUF_COPY_INSTANCES(unsigned char)
IMGBUF_COPY_INSTANCES(short)
IMGBUF_COPY_INSTANCES(unsigned short)
IMGBUF_COPY_INSTANCES(float)
