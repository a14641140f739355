// In-place ARGB colour conversion (see argb_in_place.h). The 8-bit form works pixel by
// pixel: a band of rows' colour channels is gathered into packed RGB work rows, converted
// there by the platform and put back, so alpha is never touched and no read leaves the
// frame.
#include "argb_in_place.h"

#include <algorithm>

#include "frame_rows.h"
#include "imgbuf/img_buf_colour.h"
#include "platform/ipp/ipp_copy.h"
#include "platform/ipp/ipp_ycbcr.h"
#include "zvutils/ipp_status.h"

namespace {

enum class Direction { ToYCbCr, ToRgb };

// Rows converted per band of the 8-bit form: the work rows stay small.
constexpr int kBandRows = 32;

bool usable(const void* buffer, int rowStep, int width, int height, int sampleBytes) {
  return buffer != nullptr && width >= 0 && height >= 0 && rowStep >= 4LL * sampleBytes * width;
}

int convert8(unsigned char* frame, int rowStep, int width, int height, Direction direction) {
  if (width == 0 || height == 0) return 1;
  ImgBuf<unsigned char, 3> band;
  band.alloc(width, std::min(height, kBandRows));
  for (int y0 = 0; y0 < height; y0 += kBandRows) {
    const IppiSize rows{width, std::min(kBandRows, height - y0)};
    unsigned char* colour = frameio_detail::rowAt(frame, rowStep, y0) + 1;
    zv::checkIpp(ippiCopy_8u_AC4C3R(colour, rowStep, band.data, band.step, rows));
    if (direction == Direction::ToYCbCr) zv::checkIpp(ippiRGBToYCbCr_8u_C3R(band.data, band.step, band.data, band.step, rows));
    else zv::checkIpp(ippiYCbCrToRGB_8u_C3R(band.data, band.step, band.data, band.step, rows));
    zv::checkIpp(ippiCopy_8u_C3AC4R(band.data, band.step, colour, rowStep, rows));
  }
  return 1;
}

int convertInPlace(int sampleType, void* buffer, int rowStep, int width, int height, Direction direction) {
  switch (sampleType) {
    case 0:
      if (!usable(buffer, rowStep, width, height, 1)) return 0;
      return convert8(static_cast<unsigned char*>(buffer), rowStep, width, height, direction);
    case 1: {
      auto* pixels = static_cast<unsigned short*>(buffer);
      const ImgSize size(width, height);
      return direction == Direction::ToYCbCr ? argb16RgbToYCbCrInPlace(pixels, rowStep, size)
                                             : argb16YCbCrToRgbInPlace(pixels, rowStep, size);
    }
    case 2:
      return usable(buffer, rowStep, width, height, 2) ? 1 : 0;
    default:
      return 0;
  }
}

}  // namespace

int argbRgbToYCbCrInPlace(int sampleType, void* buffer, int rowStep, int width, int height) {
  return convertInPlace(sampleType, buffer, rowStep, width, height, Direction::ToYCbCr);
}

int argbYCbCrToRgbInPlace(int sampleType, void* buffer, int rowStep, int width, int height) {
  return convertInPlace(sampleType, buffer, rowStep, width, height, Direction::ToRgb);
}
