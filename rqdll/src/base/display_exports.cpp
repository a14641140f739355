// Display exports of the engine libraries: host images into display rows, with or without
// colour management (the library's base revision picks the order of steps).
#include "rqdll/src/base/display_exports.h"

#include "zvutils/display_conversion.h"
#include "zvutils/call_threads.h"

ZV_EXPORT int PSImage2QImage(const PSImage* img, unsigned char* dst, int dstRowBytes, int dstWidth,
                             int dstHeight, float scale) noexcept {
  const zv::CallThreads fitting((long long)dstWidth * dstHeight, zv::kLightBytesPerPixel);
  return zv::psImageToDisplay(img, dst, dstRowBytes, dstWidth, dstHeight, scale);
}

ZV_EXPORT int PSImageICC2QImage(const IccProfilePair* icc, const PSImage* img, unsigned char* dst,
                                int dstRowBytes, int dstWidth, int dstHeight, float scale) noexcept {
  const zv::CallThreads fitting((long long)dstWidth * dstHeight, zv::kLightBytesPerPixel);
  return zv::psImageIccToDisplay(icc, img, dst, dstRowBytes, dstWidth, dstHeight, scale);
}
