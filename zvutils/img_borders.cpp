// Border operations on images and raw planes: replication of the outer strips from the
// nearest inner row or column, strip copies between images of one size, strip fills,
// and copyExtendTo (copy into a larger image and extend its edges).
// Strip widths are clamped to the image so that a bad width cannot write outside it.
#include <algorithm>
#include <cstring>

#include "platform/ipp/ipp_copy.h"
#include "platform/ipp/ipp_set.h"
#include "zvutils/img.h"
#include "zvutils/ipp_status.h"

namespace {

template <class T>
inline T* rowAt(T* data, int step, int y) {
  return reinterpret_cast<T*>(reinterpret_cast<char*>(data) + std::ptrdiff_t(y) * step);
}
template <class T>
inline const T* rowAt(const T* data, int step, int y) {
  return reinterpret_cast<const T*>(reinterpret_cast<const char*>(data) + std::ptrdiff_t(y) * step);
}

// Rows first (top strip from row `top`, bottom strip from row h - bottom - 1), then in
// every row the left columns from column `left` and the right columns from w - right - 1.
template <class T, int C>
void replicate(T* data, int step, int w, int h, int top, int bottom, int left, int right) {
  if (!data || w <= 0 || h <= 0) return;
  top = std::clamp(top, 0, h - 1);
  bottom = std::clamp(bottom, 0, h - 1);
  left = std::clamp(left, 0, w - 1);
  right = std::clamp(right, 0, w - 1);
  const std::size_t rowBytes = std::size_t(w) * C * sizeof(T);
  for (int y = 0; y < top; ++y) std::memcpy(rowAt(data, step, y), rowAt(data, step, top), rowBytes);
  const int lastRow = h - bottom - 1;
  for (int y = h - bottom; y < h; ++y)
    std::memcpy(rowAt(data, step, y), rowAt(data, step, lastRow), rowBytes);
  if (left == 0 && right == 0) return;
  const int lastCol = w - right - 1;
  for (int y = 0; y < h; ++y) {
    T* r = rowAt(data, step, y);
    T src[C];
    std::memcpy(src, r + std::size_t(left) * C, sizeof src);
    for (int x = 0; x < left; ++x)
      for (int c = 0; c < C; ++c) r[x * C + c] = src[c];
    std::memcpy(src, r + std::size_t(lastCol) * C, sizeof src);
    for (int x = w - right; x < w; ++x)
      for (int c = 0; c < C; ++c) r[std::size_t(x) * C + c] = src[c];
  }
}

// Copies one w x h block (C1 samples of T) with the matching primitive.
[[nodiscard]] inline IppStatus copyBlock(const unsigned char* s, int ss, unsigned char* d, int ds, IppiSize sz) {
  return ippiCopy_8u_C1R(s, ss, d, ds, sz);
}
[[nodiscard]] inline IppStatus copyBlock(const short* s, int ss, short* d, int ds, IppiSize sz) {
  return ippiCopy_16s_C1R(s, ss, d, ds, sz);
}
[[nodiscard]] inline IppStatus copyBlock(const unsigned short* s, int ss, unsigned short* d, int ds, IppiSize sz) {
  return ippiCopy_16u_C1R(s, ss, d, ds, sz);
}
[[nodiscard]] inline IppStatus copyBlock(const float* s, int ss, float* d, int ds, IppiSize sz) {
  return ippiCopy_32f_C1R(s, ss, d, ds, sz);
}

// Copies the strips top, bottom, left, right (in this order) of a w x h plane; a strip
// of width 0 or less is skipped.
template <class T>
[[nodiscard]] IppStatus copyStrips(const T* src, int srcStep, T* dst, int dstStep, int w, int h, int top,
                     int bottom, int left, int right) {
  IppStatus st = ippStsNoErr;
  if (!src || !dst || w <= 0 || h <= 0) return st;
  top = std::min(top, h);
  bottom = std::min(bottom, h);
  left = std::min(left, w);
  right = std::min(right, w);
  if (top > 0) zv::checkIpp(st = copyBlock(src, srcStep, dst, dstStep, {w, top}));
  if (bottom > 0)
    zv::checkIpp(st = copyBlock(rowAt(src, srcStep, h - bottom), srcStep, rowAt(dst, dstStep, h - bottom),
                                dstStep, {w, bottom}));
  if (left > 0) zv::checkIpp(st = copyBlock(src, srcStep, dst, dstStep, {left, h}));
  if (right > 0) zv::checkIpp(st = copyBlock(src + (w - right), srcStep, dst + (w - right), dstStep, {right, h}));
  return st;
}

}  // namespace

template <class T, int C>
void IMG<T, C>::replicateBorder(int left, int top, int right, int bottom) {
  replicate<T, C>(data, step, roiWidth, roiHeight, top, bottom, left, right);
}

template <class T, int C>
void IMG<T, C>::copyBorderTo(IMG& dst, int leftRight, int topBottom) {
  status = copyStrips<T>(data, step, dst.data, dst.step, width, height, topBottom, topBottom,
                         leftRight, leftRight);
  dst.status = status;
}

template <class T, int C>
void IMG<T, C>::copyBorderTo(IMG& dst, int top, int bottom, int left, int right) {
  status = copyStrips<T>(data, step, dst.data, dst.step, width, height, top, bottom, left, right);
  dst.status = status;
}

template <class T, int C>
void IMG<T, C>::setBorder(T value, int leftRight, int topBottom) {
  const int w = width, h = height;
  if (w <= 0 || h <= 0) return;
  const int tb = std::clamp(topBottom, 0, h), lr = std::clamp(leftRight, 0, w);
  IppStatus st = ippStsNoErr;
  if (tb > 0) {
    zv::checkIpp(st = ippiSet_8u_C1R(value, data, step, {w, tb}));
    zv::checkIpp(st = ippiSet_8u_C1R(value, row(h - tb), step, {w, tb}));
  }
  if (lr > 0) {
    zv::checkIpp(st = ippiSet_8u_C1R(value, data, step, {lr, h}));
    zv::checkIpp(st = ippiSet_8u_C1R(value, data + (w - lr), step, {lr, h}));
  }
  status = st;
}

template <class T, int C>
bool IMG<T, C>::copyExtendTo(IMG& dst) {
  if (width < dst.width) {
    const int rows = std::min(height, dst.height);
    zv::checkIpp(dst.status = ippiCopy_32f_C1R(data, step, dst.data, dst.step, {width, rows}));
    replicateBorder32f(dst.data, dst.step, dst.width, dst.height, 0,
                       dst.height > height ? dst.height - height : 0, 0, dst.width - width);
  } else if (height < dst.height) {
    zv::checkIpp(dst.status = ippiCopy_32f_C1R(data, step, dst.data, dst.step, {dst.width, height}));
    if (height > 0) {
      const float* last = dst.row(height - 1);
      for (int y = height; y < dst.height; ++y)
        std::memcpy(dst.row(y), last, std::size_t(dst.width) * sizeof(float));
    }
  } else {
    zv::checkIpp(dst.status = ippiCopy_32f_C1R(data, step, dst.data, dst.step, {dst.width, dst.height}));
  }
  return true;
}

void replicateBorder32f(float* data, int step, int width, int height, int top, int bottom, int left,
                        int right) {
  replicate<float, 1>(data, step, width, height, top, bottom, left, right);
}
void replicateBorder8u(unsigned char* data, int step, int width, int height, int top, int bottom,
                       int left, int right) {
  replicate<unsigned char, 1>(data, step, width, height, top, bottom, left, right);
}
void replicateBorder8uC3(unsigned char* data, int step, int width, int height, int top, int bottom,
                         int left, int right) {
  replicate<unsigned char, 3>(data, step, width, height, top, bottom, left, right);
}

void copyBorder16s(const short* src, int srcStep, short* dst, int dstStep, int width, int height,
                   int leftRight, int topBottom) {
  // A failed strip copy throws inside; what is left is the last strip's success.
  (void)copyStrips<short>(src, srcStep, dst, dstStep, width, height, topBottom, topBottom, leftRight,
                          leftRight);
}

// Instances: replication for every image shape the engines use; strip copies for the
// single-channel shapes; fills for 8-bit planes; extension for float planes.
template void IMG<unsigned char, 1>::replicateBorder(int, int, int, int);
template void IMG<unsigned char, 3>::replicateBorder(int, int, int, int);
template void IMG<short, 1>::replicateBorder(int, int, int, int);
template void IMG<short, 3>::replicateBorder(int, int, int, int);
template void IMG<unsigned short, 1>::replicateBorder(int, int, int, int);
template void IMG<float, 1>::replicateBorder(int, int, int, int);
template void IMG<float, 3>::replicateBorder(int, int, int, int);
template void IMG<unsigned char, 1>::copyBorderTo(IMG&, int, int);
template void IMG<short, 1>::copyBorderTo(IMG&, int, int);
template void IMG<unsigned short, 1>::copyBorderTo(IMG&, int, int);
template void IMG<float, 1>::copyBorderTo(IMG&, int, int);
template void IMG<float, 1>::copyBorderTo(IMG&, int, int, int, int);
template void IMG<unsigned char, 1>::setBorder(unsigned char, int, int);
template bool IMG<float, 1>::copyExtendTo(IMG&);
