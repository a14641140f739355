// Small fixtures for the block-filter tests: planes of random or photographic content,
// Gaussian noise, PSNR, a brute-force patch distance and a scoped OpenMP thread count.
#pragma once

#include <omp.h>
#include <png.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "testkit/float_plane.h"
#include "platform/omp/thread_count_scope.h"
#include "zvutils/img.h"

namespace nltest {

using Plane = std::unique_ptr<GIMG<float>>;

using ThreadCount = zv::ThreadCountScope;

// Builds float planes for the filter tests and measures how far two of them differ. The plane
// builders start from makePlane, which allocates the plane and gives every sample in it a value,
// so no test reads unset memory. The random content and the noise come from a generator seeded on
// each call, so the same seed repeats the same plane. The comparisons read both planes at the same
// coordinates and check no sizes.
inline Plane makePlane(int w, int h, float value = 0.f) {
  auto p = std::make_unique<GIMG<float>>(w, h, zv::ImgAlloc::Plain);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) p->row(y)[x] = value;
  return p;
}

inline Plane randomPlane(int w, int h, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> u(0.f, 1.f);
  auto p = makePlane(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) p->row(y)[x] = u(rng);
  return p;
}

inline Plane copyPlane(const GIMG<float>& src) {
  auto p = makePlane(src.roiWidth, src.roiHeight);
  for (int y = 0; y < src.roiHeight; ++y)
    for (int x = 0; x < src.roiWidth; ++x) p->row(y)[x] = src.row(y)[x];
  return p;
}

// Adds in place without clamping, so samples may leave 0..1.
inline void addNoise(GIMG<float>& p, float sigma, unsigned seed) {
  std::mt19937 rng(seed);
  std::normal_distribution<float> n(0.f, sigma);
  for (int y = 0; y < p.roiHeight; ++y)
    for (int x = 0; x < p.roiWidth; ++x) p.row(y)[x] += n(rng);
}

inline double psnr(const GIMG<float>& a, const GIMG<float>& b) {
  const double mse = zvtest::meanSquaredError(a, b);
  // The peak is 1, so a mean squared error of 0.01 gives 20 dB, and equal planes give infinity.
  return 10.0 * std::log10(1.0 / mse);
}

inline double maxAbsDiff(const GIMG<float>& a, const GIMG<float>& b) {
  double m = 0.0;
  for (int y = 0; y < a.roiHeight; ++y)
    for (int x = 0; x < a.roiWidth; ++x)
      m = std::max(m, std::fabs(double(a.row(y)[x]) - double(b.row(y)[x])));
  return m;
}

// Sum over planes of the squared differences between the patches at (ax, ay), (bx, by).
inline double patchSsd(GIMG<float>* const* planes, int n, int ax, int ay, int bx, int by, int pw,
                       int ph) {
  // Nothing checks the bounds: both pw x ph patches must lie inside every plane.
  double s = 0.0;
  for (int c = 0; c < n; ++c)
    for (int r = 0; r < ph; ++r)
      for (int j = 0; j < pw; ++j) {
        const double d = double(planes[c]->row(ay + r)[ax + j]) - double(planes[c]->row(by + r)[bx + j]);
        s += d * d;
      }
  return s;
}

// Luma (BT.601 weights) of a w x h crop at (x0, y0) of an 8-bit RGB PNG, in 0..1.
inline Plane loadLumaCrop(const std::string& path, int x0, int y0, int w, int h) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) throw std::runtime_error("cannot read " + path);
  image.format = PNG_FORMAT_RGB;
  // The buffer size follows from the format, so the format has to be set first.
  std::vector<unsigned char> rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) throw std::runtime_error("bad PNG " + path);
  // Must come before the copy, which indexes rgb unchecked.
  if (int(image.width) < x0 + w || int(image.height) < y0 + h) throw std::runtime_error("crop outside " + path);
  auto p = makePlane(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Row stride 0 above means packed rows: in an image 100 wide, pixel (10, 2) starts at (2 *
      // 100 + 10) * 3 = 630.
      const unsigned char* px = &rgb[(std::size_t(y0 + y) * image.width + (x0 + x)) * 3];
      p->row(y)[x] = (0.299f * px[0] + 0.587f * px[1] + 0.114f * px[2]) / 255.f;
    }
  return p;
}

inline std::string dataPath(const char* name) { return std::string(ZV_TEST_DATA_DIR) + "/" + name; }

}  // namespace nltest
