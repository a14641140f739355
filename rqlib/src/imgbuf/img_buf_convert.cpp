// Element-type conversions of the image records: integer to float is exact, float to
// integer rounds to nearest (half to even) and saturates, 16-bit to 8-bit saturates.
// Destinations follow the target rule.
#include "img_buf_p3.h"
#include "img_ipp_dispatch.h"
#include "zvutils/ipp_status.h"

using imgbuf_detail::roi;

// The destination is sized like this record, then the whole image is converted in one call. Source
// and destination each pass their own step, so the two element types may pad their rows
// differently.
template <class T, int C>
template <class U>
  requires imgbuf_detail::kConvertible<T, U, C>
void ImgBuf<T, C>::convertTo(ImgBuf<U, C>& dst) const {
  // Has to come before dst.data and dst.step are read, because a resize may change both.
  dst.resize(size);
  zv::checkIpp(imgbuf_detail::convertRoi<T, U, C>(data, step, dst.data, dst.step, roi(size)));
}

// Converts plane by plane as one-channel images. The three planes of a record share a single step,
// so only the plane pointer changes between iterations.
template <class T>
template <class U>
  requires imgbuf_detail::kConvertible<T, U, 1>
void ImgBufP3<T>::convertTo(ImgBufP3<U>& dst) const {
  dst.resize(size);
  for (int i = 0; i < 3; ++i)
    zv::checkIpp(imgbuf_detail::convertRoi<T, U, 1>(plane[i], step, dst.plane[i], dst.step, roi(size)));
}

// The template bodies live in this source file, so other sources can link only the pairs
// instantiated below; a new pair needs a line here as well as a match in kConvertible.
#define IMGBUF_CONVERT(S, D, C) template void ImgBuf<S, C>::convertTo<D>(ImgBuf<D, C>&) const;
#define IMGBUF_CONVERT_P3(S, D) template void ImgBufP3<S>::convertTo<D>(ImgBufP3<D>&) const;

IMGBUF_CONVERT(unsigned char, float, 1)
IMGBUF_CONVERT(unsigned char, short, 1)
IMGBUF_CONVERT(short, unsigned char, 1)
IMGBUF_CONVERT(short, float, 1)
IMGBUF_CONVERT(unsigned short, float, 1)
IMGBUF_CONVERT(float, unsigned char, 1)
IMGBUF_CONVERT(float, short, 1)
IMGBUF_CONVERT(float, unsigned short, 1)
IMGBUF_CONVERT(short, float, 3)
IMGBUF_CONVERT(unsigned short, float, 3)
IMGBUF_CONVERT(float, short, 3)
IMGBUF_CONVERT(float, unsigned short, 3)

IMGBUF_CONVERT_P3(unsigned char, float)
IMGBUF_CONVERT_P3(unsigned char, short)
IMGBUF_CONVERT_P3(short, unsigned char)
IMGBUF_CONVERT_P3(short, float)
IMGBUF_CONVERT_P3(unsigned short, float)
IMGBUF_CONVERT_P3(float, unsigned char)
IMGBUF_CONVERT_P3(float, short)
IMGBUF_CONVERT_P3(float, unsigned short)
