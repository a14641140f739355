// Small helpers for the grid tests: planes from functions and from the test photograph.
#pragma once

#include <png.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "testkit/float_plane.h"
#include "zvutils/img.h"

namespace gridtest {

using zvtest::copyPlane;
using zvtest::makePlane;

// Grey levels 0..1 of a w x h crop at (x0, y0) of a test photograph; null when missing.
inline std::unique_ptr<GIMG<float>> photoLuma(const std::string& name, int x0, int y0, int w, int h) {
  const std::string path = std::string(ZV_TEST_DATA_DIR) + "/" + name;
  png_image img{};
  img.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&img, path.c_str())) return nullptr;
  img.format = PNG_FORMAT_GRAY;
  std::vector<unsigned char> buf(PNG_IMAGE_SIZE(img));
  if (!png_image_finish_read(&img, nullptr, buf.data(), 0, nullptr)) return nullptr;
  if (int(img.width) < x0 + w || int(img.height) < y0 + h) return nullptr;
  const int stride = int(img.width);
  return makePlane(w, h, [&](int x, int y) {
    return (float(buf[std::size_t(y0 + y) * stride + x0 + x]) + 0.49f) / 256.0f;
  });
}

inline double maxAbsDiff(const GIMG<float>& a, const GIMG<float>& b) {
  double m = 0.0;
  for (int y = 0; y < a.roiHeight; ++y)
    for (int x = 0; x < a.roiWidth; ++x) m = std::max(m, double(std::fabs(a.row(y)[x] - b.row(y)[x])));
  return m;
}

// PSNR in dB for signals of peak 1.
inline double psnr(const GIMG<float>& a, const GIMG<float>& b) {
  const double mse = zvtest::meanSquaredError(a, b);
  return mse > 0 ? 10.0 * std::log10(1.0 / mse) : 200.0;
}

}  // namespace gridtest
