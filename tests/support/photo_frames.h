// Test photographs as frames of the video image library: a crop's full-range YCbCr as
// three 8-bit planes (or scaled into 16-bit planes), its co-sited decimation by 2, and
// the RGB PSNR of a frame against the photograph's frame. Test programs that use it
// define ZV_TEST_DATA_DIR and link libpng.
#pragma once

#include <algorithm>
#include <cmath>
#include <string>

#include "imgbuf/img_buf_p3.h"
#include "tests/support/png_rgb.h"

namespace zvtest {

// Full-range YCbCr (BT.601 weights) of the w x h crop at (x0, y0) of tests/data/<name>.
// Throws when the photograph is missing or the crop leaves it.
inline ImgBufP3<unsigned char> photoYCbCr(const std::string& name, int x0, int y0, int w, int h) {
  const RgbImage photo = cropRgb(loadPngRgb(std::string(ZV_TEST_DATA_DIR) + "/" + name), x0, y0, w, h);
  ImgBufP3<unsigned char> out;
  out.resize(w, h);
  const auto byte = [](double v) { return static_cast<unsigned char>(std::clamp(int(std::lround(v)), 0, 255)); };
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const unsigned char* p = photo.row(y) + 3 * x;
      const double r = p[0], g = p[1], b = p[2];
      out.at(0, x, y) = byte(0.299 * r + 0.587 * g + 0.114 * b);
      out.at(1, x, y) = byte(128 - 0.168736 * r - 0.331264 * g + 0.5 * b);
      out.at(2, x, y) = byte(128 + 0.5 * r - 0.418688 * g - 0.081312 * b);
    }
  return out;
}

// Every sample times `scale` in 16 bits (the engines' 16-bit planes use 128).
inline ImgBufP3<short> scaledTo16(const ImgBufP3<unsigned char>& f, int scale) {
  ImgBufP3<short> out;
  out.resize(f.size);
  for (int k = 0; k < 3; ++k)
    for (int y = 0; y < f.size.height; ++y)
      for (int x = 0; x < f.size.width; ++x) out.at(k, x, y) = short(f.at(k, x, y) * scale);
  return out;
}

// Plane k of a frame as a one-plane record, every sample times `scale` (1 for 8 bits, 128
// for the engines' 16-bit planes).
template <class T>
ImgBuf<T, 1> planeOf(const ImgBufP3<unsigned char>& f, int k, int scale) {
  ImgBuf<T, 1> out;
  out.resize(f.size);
  for (int y = 0; y < f.size.height; ++y)
    for (int x = 0; x < f.size.width; ++x) out.at(x, y) = T(f.at(k, x, y) * scale);
  return out;
}

// The samples at even columns and rows: the source a 2x upscaler should double back.
template <class T>
ImgBufP3<T> coSitedHalf(const ImgBufP3<T>& f) {
  ImgBufP3<T> out;
  out.resize(f.size.width / 2, f.size.height / 2);
  for (int k = 0; k < 3; ++k)
    for (int y = 0; y < out.size.height; ++y)
      for (int x = 0; x < out.size.width; ++x) out.at(k, x, y) = f.at(k, 2 * x, 2 * y);
  return out;
}

// PSNR in RGB (peak 255) over [x0, x1) x [y0, y1) of a YCbCr frame given sample by sample
// (`at(k, x, y)` in 8-bit units, any real value) against the YCbCr truth, both converted
// back to RGB without rounding.
template <class At>
double rgbPsnr(const ImgBufP3<unsigned char>& truth, At at, int x0, int y0, int x1, int y1) {
  const auto rgb = [](double y, double cb, double cr, double (&out)[3]) {
    out[0] = y + 1.402 * (cr - 128);
    out[1] = y - 0.344136 * (cb - 128) - 0.714136 * (cr - 128);
    out[2] = y + 1.772 * (cb - 128);
  };
  double se = 0;
  long n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      double a[3], b[3];
      rgb(at(0, x, y), at(1, x, y), at(2, x, y), a);
      rgb(truth.at(0, x, y), truth.at(1, x, y), truth.at(2, x, y), b);
      for (int k = 0; k < 3; ++k) {
        const double d = std::clamp(a[k], 0.0, 255.0) - std::clamp(b[k], 0.0, 255.0);
        se += d * d;
        ++n;
      }
    }
  return 10.0 * std::log10(255.0 * 255.0 / (se / double(n)));
}

}  // namespace zvtest
