// Photographs for the JPEG re-compression tests: crops of the test photographs, a plain
// JPEG round trip of a whole image, and PSNR between 8-bit RGB images.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/support/png_rgb.h"
#include "zvenhlib/jpeg/jpeg_round_trip.h"

namespace jpegtest {

inline RgbImage photoCrop(const char* name, int x, int y, int w, int h) {
  return cropRgb(loadPngRgb(std::string(ZV_TEST_DATA_DIR "/") + name), x, y, w, h);
}

// PSNR in dB for peak 255; 99 for equal images.
inline double psnr(const RgbImage& a, const RgbImage& b) {
  double se = 0.0;
  for (std::size_t i = 0; i < a.rgb.size(); ++i) {
    const double d = double(a.rgb[i]) - double(b.rgb[i]);
    se += d * d;
  }
  const double mse = se / double(a.rgb.size());
  return mse == 0.0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
}

// A plain JPEG round trip of the whole image (the image a host would hand over).
inline RgbImage jpegCompressed(const RgbImage& src, int quality, int colourCode) {
  RgbImage out = src;
  std::vector<unsigned char> stream(jpegStreamBufferSize(src.width * 3, src.height));
  EXPECT_TRUE(jpegRoundTrip(out.rgb.data(), out.width * 3, out.width, out.height, stream.data(), stream.size(),
                            (colourCode & 0xF0) == 0, colourCode & 0xF, quality));
  return out;
}

}  // namespace jpegtest
