// Median filters of the image records: square and cross medians chosen by a type code,
// float planes filtered through 16 bits, and the separable medians. The outer ring of
// the mask's radius keeps the plane's values.
#include <stdexcept>
#include <utility>

#include "img_buf_p3.h"
#include "img_ipp_dispatch.h"
#include "platform/ipp/ipp_median.h"
#include "zvutils/ipp_status.h"

namespace {

// Type code -> radius (0: the type filters nothing).
int medianRadius(int type) {
  // Types 1 and 2 share radius 1; medianInterior tells them apart by shape, a 3 x 3 cross for 1
  // and the full 3 x 3 square for 2. Type 3 gives a 5 x 5 square, type 4 a 7 x 7 one.
  switch (type) {
    case 1: case 2: return 1;
    case 3: return 2;
    case 4: return 3;
    default: return 0;
  }
}

// Median of work written into the interior of p (work holds a copy of p).
template <class T>
void medianInterior(ImgPlane<T> p, ImgPlane<const T> work, int type) {
  const int r = medianRadius(type);
  const int w = p.size.width;
  const int h = p.size.height;
  // One interior pixel needs more than 2r samples each way, so type 4 needs at least 7 x 7.
  // Smaller planes stay as they are, and roi never gets a zero or negative side.
  if (r == 0 || w <= 2 * r || h <= 2 * r) return;
  const IppiSize roi{w - 2 * r, h - 2 * r};
  // Both pointers start at (r, r), so the windows of the first and last interior pixels reach
  // exactly to the plane's edge and not past it.
  const T* src = work.row(r) + r;
  T* dst = p.row(r) + r;
  if (type == 1) {
    if constexpr (std::is_same_v<T, short>) zv::checkIpp(ippiFilterMedianCross_16s_C1R(src, work.step, dst, p.step, roi, ippMskSize3x3));
    else zv::checkIpp(ippiFilterMedianCross_8u_C1R(src, work.step, dst, p.step, roi, ippMskSize3x3));
  } else {
    const IppiSize mask{2 * r + 1, 2 * r + 1};
    const IppiPoint anchor{r, r};
    if constexpr (std::is_same_v<T, short>) zv::checkIpp(ippiFilterMedian_16s_C1R(src, work.step, dst, p.step, roi, mask, anchor));
    else zv::checkIpp(ippiFilterMedian_8u_C1R(src, work.step, dst, p.step, roi, mask, anchor));
  }
}

template <class T>
void medianPlane(ImgPlane<T> p, ImgBuf<T, 1>& work, int type) {
  // Leaves before work is touched: a type that filters nothing neither resizes nor overwrites the
  // caller's work plane.
  if (medianRadius(type) == 0) return;
  work.resize(p.size);
  // The whole plane is copied, ring included, because windows at the interior's edge read the ring
  // and each median must see unfiltered neighbours while p is being written.
  zv::checkIpp(imgbuf_detail::copyRoi<T, 1>(p.data, p.step, work.data, work.step, imgbuf_detail::roi(p.size)));
  medianInterior<T>(p, std::as_const(work).plane(), type);
}

// 1-D median pass over the interior of border b: vertical (along columns) or horizontal.
template <class T>
void medianPass(ImgPlane<const T> src, ImgPlane<T> dst, int b, bool vertical, int length) {
  const int w = src.size.width;
  const int h = src.size.height;
  // The border is b on all four sides whatever the direction, so both passes of separableMedian
  // cover the same interior. The length must not exceed 2b + 1, or the window reads outside the
  // plane.
  const IppiSize roi{w - 2 * b, h - 2 * b};
  const T* s = src.row(b) + b;
  T* d = dst.row(b) + b;
  if (vertical) {
    // Mask names are width x height: 1x3 is one column of three rows. Any length other than 3
    // selects the 5-tap mask.
    const IppiMaskSize mask = length == 3 ? ippMskSize1x3 : ippMskSize1x5;
    if constexpr (std::is_same_v<T, short>) zv::checkIpp(ippiFilterMedianVert_16s_C1R(s, src.step, d, dst.step, roi, mask));
    else zv::checkIpp(ippiFilterMedianVert_8u_C1R(s, src.step, d, dst.step, roi, mask));
  } else {
    const IppiMaskSize mask = length == 3 ? ippMskSize3x1 : ippMskSize5x1;
    if constexpr (std::is_same_v<T, short>) zv::checkIpp(ippiFilterMedianHoriz_16s_C1R(s, src.step, d, dst.step, roi, mask));
    else zv::checkIpp(ippiFilterMedianHoriz_8u_C1R(s, src.step, d, dst.step, roi, mask));
  }
}

// Border strips into work, first pass image -> work, second pass work -> image.
template <class T>
int separableMedian(ImgBuf<T, 1>& img, ImgBuf<T, 1>& work, int b, bool firstVertical, int firstLength,
                    int secondLength) {
  if (&work == &img) throw std::invalid_argument("separable median: work plane is the image");
  work.resize(img.size);
  // Too small or empty images still report 1 and keep their samples, though work has already been
  // resized.
  if (img.data == nullptr || img.size.width <= 2 * b || img.size.height <= 2 * b) return 1;
  // The first pass writes only work's interior, but the second reads b samples beyond it. With b =
  // 2 and a horizontal 5-tap second pass, output x = 2 reads x = 0..4, where 0 and 1 come from
  // these strips.
  img.copyBorderTo(work, b, b);
  medianPass<T>(std::as_const(img).plane(), work.plane(), b, firstVertical, firstLength);
  // Runs across the first direction and puts the result back into the image, whose outer b samples
  // neither pass writes.
  medianPass<T>(std::as_const(work).plane(), img.plane(), b, !firstVertical, secondLength);
  return 1;
}

}  // namespace

template <class T, int C>
int ImgBuf<T, C>::median(int type)
  requires(C == 1)
{
  // Float samples take the 16-bit overload and come back. The whole plane makes the trip, even for
  // a type that filters nothing.
  if constexpr (std::is_same_v<T, float>) {
    ImgBuf<short, 1> s;
    convertTo(s);
    const int result = s.median(type);
    s.convertTo(*this);
    return result;
  } else {
    ImgBuf work;
    medianPlane<T>(plane(), work, type);
    return 1;
  }
}

template <class T, int C>
int ImgBuf<T, C>::median(int type, ImgBuf& work)
  requires(C == 1 && (std::is_same_v<T, short> || std::is_same_v<T, unsigned char>))
{
  if (&work == this) throw std::invalid_argument("median: work plane is the image");
  medianPlane<T>(plane(), work, type);
  return 1;
}

// Takes the median of the column medians, which can differ from the square median: columns
// (0,0,9), (0,0,9), (9,9,9) give 0, 0, 9 and so 0, while the median of all nine is 9.
template <class T, int C>
int ImgBuf<T, C>::median3Sep(ImgBuf& work)
  requires(C == 1 && std::is_same_v<T, unsigned char>)
{
  return separableMedian<T>(*this, work, 1, true, 3, 3);
}

template <class T, int C>
int ImgBuf<T, C>::median5Sep(ImgBuf& work)
  requires(C == 1 && (std::is_same_v<T, short> || std::is_same_v<T, unsigned char>))
{
  return separableMedian<T>(*this, work, 2, true, 5, 5);
}

// Three taps down the columns, then five along the rows. The border is 2 for both passes because
// the longer one sets it.
template <class T, int C>
int ImgBuf<T, C>::median35Sep(ImgBuf& work)
  requires(C == 1 && (std::is_same_v<T, short> || std::is_same_v<T, unsigned char>))
{
  return separableMedian<T>(*this, work, 2, true, 3, 5);
}

// Rows first, then columns; swapping the order can change the result, so this is not
// interchangeable with median5Sep.
template <class T, int C>
int ImgBuf<T, C>::median5SepHV(ImgBuf& work)
  requires(C == 1 && std::is_same_v<T, short>)
{
  return separableMedian<T>(*this, work, 2, false, 5, 5);
}

template <class T>
int ImgBufP3<T>::median(int type)
  requires(std::is_same_v<T, short>)
{
  ImgBuf<short, 1> work;
  // The planes share one size, so the work plane sized for the first serves the other two.
  for (int i = 0; i < 3; ++i) medianPlane<short>(planeRef(i), work, type);
  return 1;
}

template <class T>
int ImgBufP3<T>::median(const int types[3])
  requires(std::is_same_v<T, float>)
{
  ImgBuf<short, 1> s;
  s.alloc(size);
  ImgBuf<short, 1> work;
  const IppiSize roi = imgbuf_detail::roi(size);
  for (int i = 0; i < 3; ++i) {
    // Each plane passes through s in turn, so it must be converted back before the next one
    // overwrites s. A plane whose type filters nothing is converted both ways too.
    zv::checkIpp(imgbuf_detail::convertRoi<float, short, 1>(plane[i], step, s.data, s.step, roi));
    medianPlane<short>(s.plane(), work, types[i]);
    zv::checkIpp(imgbuf_detail::convertRoi<short, float, 1>(s.data, s.step, plane[i], step, roi));
  }
  return 1;
}

// The bodies live in this source file, so other files can link only against the sample types
// listed here; a new type needs its own line.
template int ImgBuf<unsigned char, 1>::median(int);
template int ImgBuf<short, 1>::median(int);
template int ImgBuf<float, 1>::median(int);
template int ImgBuf<unsigned char, 1>::median(int, ImgBuf<unsigned char, 1>&);
template int ImgBuf<short, 1>::median(int, ImgBuf<short, 1>&);
template int ImgBuf<unsigned char, 1>::median3Sep(ImgBuf<unsigned char, 1>&);
template int ImgBuf<unsigned char, 1>::median5Sep(ImgBuf<unsigned char, 1>&);
template int ImgBuf<short, 1>::median5Sep(ImgBuf<short, 1>&);
template int ImgBuf<unsigned char, 1>::median35Sep(ImgBuf<unsigned char, 1>&);
template int ImgBuf<short, 1>::median35Sep(ImgBuf<short, 1>&);
template int ImgBuf<short, 1>::median5SepHV(ImgBuf<short, 1>&);
template int ImgBufP3<short>::median(int);
template int ImgBufP3<float>::median(const int[3]);
