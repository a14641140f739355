// Photographs for the JPEG re-compression tests: crops of the test photographs, a plain
// JPEG round trip of a whole image, PSNR between 8-bit RGB images, and the float planes
// the engine tilers make of 8-bit samples and back.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "testkit/png_rgb.h"
#include "zvutils/img.h"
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

struct RgbPlanes {
  std::unique_ptr<GIMG<float>> p[3];
  GIMG<float>& operator[](int i) { return *p[i]; }
};

// Sample v of channel i as (v + 0.49) / 256, as the tilers read 8-bit host images.
inline RgbPlanes planesFromRgb(const RgbImage& img) {
  RgbPlanes out;
  for (int i = 0; i < 3; ++i) {
    out.p[i] = std::make_unique<GIMG<float>>(img.width, img.height);
    for (int y = 0; y < img.height; ++y)
      for (int x = 0; x < img.width; ++x) out.p[i]->row(y)[x] = (float(img.row(y)[3 * x + i]) + 0.49f) / 256.0f;
  }
  return out;
}

// The way back: x 256, rounded, saturated.
inline RgbImage rgbFromPlanes(RgbPlanes& planes) {
  RgbImage out;
  out.width = planes[0].width;
  out.height = planes[0].height;
  out.rgb.resize(std::size_t(out.width) * out.height * 3);
  for (int i = 0; i < 3; ++i)
    for (int y = 0; y < out.height; ++y)
      for (int x = 0; x < out.width; ++x)
        out.row(y)[3 * x + i] = (unsigned char)std::clamp(std::lround(planes[i].row(y)[x] * 256.0f), 0L, 255L);
  return out;
}

}  // namespace jpegtest
