// Source frames (see source_frame.h): the caller's picture is read into a buffer the
// frame owns for the call, converted into Y, Cb, Cr by the frame readers and its chroma
// filtered by the platform's medians.
#include "frames/source_frame.h"

#include <algorithm>

#include "frameio/frame_readers.h"
#include "frames/frame_codes.h"
#include "platform/ipp/ipp_median.h"
#include "zvutils/ipp_status.h"

namespace {

// One median of the given level from src into dst over roi (steps in bytes).
template <class T>
void medianOfLevel(const T* src, int srcStep, T* dst, int dstStep, IppiSize roi, int level) {
  if constexpr (sizeof(T) == 1) {
    if (level == 3) zv::checkIpp(ippiFilterMedian_8u_C1R(src, srcStep, dst, dstStep, roi, IppiSize{7, 7}, IppiPoint{3, 3}));
    else zv::checkIpp(ippiFilterMedianCross_8u_C1R(src, srcStep, dst, dstStep, roi, level == 1 ? ippMskSize3x3 : ippMskSize5x5));
  } else {
    if (level == 3) zv::checkIpp(ippiFilterMedian_16s_C1R(src, srcStep, dst, dstStep, roi, IppiSize{7, 7}, IppiPoint{3, 3}));
    else zv::checkIpp(ippiFilterMedianCross_16s_C1R(src, srcStep, dst, dstStep, roi, level == 1 ? ippMskSize3x3 : ippMskSize5x5));
  }
}

template <class T>
T* sampleAt(T* base, int step, int x, long long y) {
  return reinterpret_cast<T*>(reinterpret_cast<unsigned char*>(base) + y * step) + x;
}

template <class T>
const T* sampleAt(const T* base, int step, int x, long long y) {
  return reinterpret_cast<const T*>(reinterpret_cast<const unsigned char*>(base) + y * step) + x;
}

}  // namespace

template <class T>
int CFrameYUVfromARGB<T>::computeFrame() {
  if (sourceFn == nullptr) return REZ_NO_SOURCE_FN;
  ImgBuf<T, 1>* planes = this->planes;
  const int width = planes[0].width();
  const int height = planes[0].height();
  // Four samples a pixel; cleared so that a callback that fills too little leaves black,
  // not stale memory.
  ImgBuf<T, 1> picture;
  picture.alloc(4 * width, height);
  if (!picture.empty()) picture.fill(T(0));
  int format = 0;
  const int answer = sourceFn(user, this->time, reinterpret_cast<unsigned char*>(picture.data), picture.step, width,
                              height, &format);
  if (answer == REZ_CALLBACK_NO_FRAME) return REZ_NO_FRAME;
  if (answer == REZ_CALLBACK_REFUSED) return REZ_SOURCE_REFUSED;
  if (answer != 0) return REZ_SOURCE_FAILED;
  if (format != 1 && format != 2) return REZ_BAD_FORMAT;
  if (picture.empty()) return 0;

  ImgBufP3<T> work;
  if constexpr (sizeof(T) == 1)
    argbToYCbCr(picture.data, picture.step, width, height, 0, 0, planes[0], planes[1], planes[2], work);
  else
    argb16ToYCbCr(picture.data, picture.step, width, height, 0, 0, planes[0], planes[1], planes[2], work);
  if (chromaMedianLevel > 0) {
    chromaMedianLevel = std::min(chromaMedianLevel, 3);
    medianChroma(1, chromaMedianLevel, chromaPerField);
    medianChroma(2, chromaMedianLevel, chromaPerField);
  }
  return 0;
}

template <class T>
int CFrameYUVfromARGB<T>::medianChroma(int p, int level, int perField) {
  if (p < 0 || p >= this->planeCount || p >= CFrameP<T>::kPlanes) return REZ_OUT_OF_RANGE;
  if (level == 0) return 0;
  if (level < 0 || level > 3) return REZ_OUT_OF_RANGE;
  ImgBuf<T, 1>& plane = this->planes[p];
  const int w = plane.width();
  const int h = plane.height();
  const int r = level;
  const int columns = w - 2 * r;
  if (plane.empty() || columns <= 0) return 0;
  ImgBuf<T, 1> copy;
  plane.copyTo(copy);
  if (perField == 0) {
    if (h - 2 * r > 0)
      medianOfLevel<T>(sampleAt(copy.data, copy.step, r, r), copy.step, sampleAt(plane.data, plane.step, r, r),
                       plane.step, IppiSize{columns, h - 2 * r}, level);
    return 0;
  }
  // Each field as a picture of its own rows (twice the row step), from field row r.
  const int fieldRows = ((h - 1) >> 1) - 2 * r;
  if (fieldRows <= 0) return 0;
  for (int field = 0; field < 2; ++field) {
    const long long first = 2LL * r + field;
    medianOfLevel<T>(sampleAt(copy.data, copy.step, r, first), 2 * copy.step, sampleAt(plane.data, plane.step, r, first),
                     2 * plane.step, IppiSize{columns, fieldRows}, level);
  }
  return 0;
}

template class CFrameYUVfromARGB<unsigned char>;
template class CFrameYUVfromARGB<short>;
