// Test photographs as planes: the luma of a checked crop of a test photograph (float), its
// red, green and blue as signed 16-bit planes (8-bit samples x 128, the engines' plane
// scale), Gaussian noise of a fixed seed, a plain Gaussian blur, and PSNR for a given peak. Test programs that use it
// define ZV_TEST_DATA_DIR and link libpng.
#pragma once

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <type_traits>
#include <stdexcept>
#include <string>
#include <vector>

#include "testkit/float_plane.h"
#include "testkit/png_rgb.h"

namespace zvtest {

// BT.601 luma of the w x h crop at (x0, y0) of tests/data/<name>, in 0..scale.
// Throws when the photograph is missing or the crop leaves it.
inline std::unique_ptr<GIMG<float>> photoLuma(const std::string& name, int x0, int y0, int w, int h,
                                              float scale = 1.0f) {
  const RgbImage photo = loadPngRgb(std::string(ZV_TEST_DATA_DIR) + "/" + name);
  if (photo.width == 0) throw std::runtime_error("cannot read test photograph " + name);
  if (x0 < 0 || y0 < 0 || w <= 0 || h <= 0 || x0 + w > photo.width || y0 + h > photo.height)
    throw std::runtime_error("crop outside test photograph " + name);
  return makePlane(w, h, [&](int x, int y) {
    const unsigned char* p = photo.row(y0 + y) + 3 * (x0 + x);
    return (0.299f * p[0] + 0.587f * p[1] + 0.114f * p[2]) * (scale / 255.0f);
  });
}

// Red, green and blue of the w x h crop at (x0, y0) of tests/data/<name> as 16-bit planes
// of samples x 128. Throws when the photograph is missing or the crop leaves it.
struct PhotoPlanes16 {
  std::unique_ptr<GIMG<short>> rgb[3];
  GIMG<short>* planes[3] = {};
};
inline PhotoPlanes16 photoPlanes16(const std::string& name, int x0, int y0, int w, int h) {
  const RgbImage photo = loadPngRgb(std::string(ZV_TEST_DATA_DIR) + "/" + name);
  if (photo.width == 0) throw std::runtime_error("cannot read test photograph " + name);
  const RgbImage crop = cropRgb(photo, x0, y0, w, h);
  PhotoPlanes16 out;
  for (int k = 0; k < 3; ++k) {
    out.rgb[k] = std::make_unique<GIMG<short>>(w, h);
    out.planes[k] = out.rgb[k].get();
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) out.rgb[k]->row(y)[x] = short(crop.row(y)[3 * x + k] * 128);
  }
  return out;
}

// Adds N(0, sigma^2) noise to the plane's region; 16-bit samples are rounded and clamped to
// +-32767.
template <class T>
inline void addGaussianNoise(GIMG<T>& p, float sigma, unsigned seed) {
  static_assert(std::is_same_v<T, float> || std::is_same_v<T, short>, "float or 16-bit planes");
  std::mt19937 rng(seed);
  std::normal_distribution<float> n(0.0f, sigma);
  for (int y = 0; y < p.roiHeight; ++y)
    for (int x = 0; x < p.roiWidth; ++x) {
      T& v = p.row(y)[x];
      if constexpr (std::is_same_v<T, float>)
        v += n(rng);
      else
        v = short(std::clamp(std::lround(v + n(rng)), -32767L, 32767L));
    }
}

// Separable Gaussian blur of the plane's region (radius 4 unless given, edges replicated),
// rows first.
inline std::unique_ptr<GIMG<float>> gaussianBlur(const GIMG<float>& src, float sigma, int r = 4) {
  const int w = src.roiWidth, h = src.roiHeight;
  std::vector<float> k(std::size_t(2 * r + 1));
  float sum = 0;
  for (int i = -r; i <= r; ++i) sum += k[i + r] = std::exp(-float(i * i) / (2 * sigma * sigma));
  for (float& v : k) v /= sum;
  auto rows = makePlane(w, h, [&](int x, int y) {
    float a = 0;
    for (int i = -r; i <= r; ++i) a += k[i + r] * src.row(y)[std::clamp(x + i, 0, w - 1)];
    return a;
  });
  return makePlane(w, h, [&](int x, int y) {
    float a = 0;
    for (int i = -r; i <= r; ++i) a += k[i + r] * rows->row(std::clamp(y + i, 0, h - 1))[x];
    return a;
  });
}

// PSNR in dB of a against b (over a's region) for signals of the given peak.
template <class T>
inline double psnr(const GIMG<T>& a, const GIMG<T>& b, double peak = 1.0) {
  const double mse = meanSquaredError(a, b);
  return mse > 0 ? 10.0 * std::log10(peak * peak / mse) : 200.0;
}

}  // namespace zvtest
