// Helpers for the adjustment tests: tiles built from HLS values or a photograph, and
// reference curves.
#pragma once

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ipp/ipp_colour.h"
#include "testkit/float_plane.h"
#include "testkit/png_rgb.h"
#include "zvutils/img.h"

namespace adjtest {

// Tiles are built by calling a function for each pixel, which writes three interleaved floats
// straight into the row. The HLS, copy and photograph builders all go through that one loop, and
// HLS tiles are then converted to RGB in place. Results are read back as the HLS of one pixel or
// as the largest difference between two tiles.
struct Hls {
  float h, l, s;
};

inline std::unique_ptr<IMG3<float>> tileFromRgb(int w, int h,
                                                const std::function<void(int, int, float*)>& f) {
  auto t = std::make_unique<IMG3<float>>(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) f(x, y, t->row(y) + 3 * x);
  return t;
}

inline std::unique_ptr<IMG3<float>> tileFromHls(int w, int h, const std::function<Hls(int, int)>& f) {
  auto t = tileFromRgb(w, h, [&](int x, int y, float* p) {
    const Hls v = f(x, y);
    p[0] = v.h;
    p[1] = v.l;
    p[2] = v.s;
  });
  EXPECT_EQ(ippStsNoErr, ippiHLSToRGB_32f_C3R(t->data, t->step, t->data, t->step, t->roiSize()));
  return t;
}

inline std::unique_ptr<IMG3<float>> copyTile(const IMG3<float>& src) {
  return tileFromRgb(src.roiWidth, src.roiHeight, [&](int x, int y, float* p) {
    for (int c = 0; c < 3; ++c) p[c] = src.row(y)[3 * x + c];
  });
}

inline Hls hlsAt(const IMG3<float>& t, int x, int y) {
  float out[3];
  // The step of 12 bytes is one pixel of three 4-byte floats, enough for a region of 1 x 1.
  EXPECT_EQ(ippStsNoErr, ippiRGBToHLS_32f_C3R(t.row(y) + 3 * x, 12, out, 12, {1, 1}));
  return {out[0], out[1], out[2]};
}

// The size of a sets the loops, so b must be at least as large.
inline double maxAbsDiff(const IMG3<float>& a, const IMG3<float>& b) {
  double m = 0.0;
  for (int y = 0; y < a.roiHeight; ++y)
    for (int x = 0; x < 3 * a.roiWidth; ++x)
      m = std::max(m, double(std::fabs(a.row(y)[x] - b.row(y)[x])));
  return m;
}

// RGB crop of a test photograph, samples (v + 0.49) / 256; null when missing.
inline std::unique_ptr<IMG3<float>> photoTile(const std::string& name, int x0, int y0, int w, int h) {
  const RgbImage img = loadPngRgb(std::string(ZV_TEST_DATA_DIR) + "/" + name);
  if (img.rgb.empty()) return nullptr;
  if (img.width < x0 + w || img.height < y0 + h) return nullptr;
  return tileFromRgb(w, h, [&](int x, int y, float* p) {
    // For 8-bit samples, 0 becomes about 0.0019 and 255 about 0.998, strictly inside 0 to 1.
    for (int c = 0; c < 3; ++c) p[c] = (float(img.row(y0 + y)[std::size_t(x0 + x) * 3 + c]) + 0.49f) / 256.0f;
  });
}

using zvtest::copyPlane;
using zvtest::makePlane;

// The nine-point power curve evaluated directly in double: linear between the points
// (i top / 8, (i / 8)^e top); outside [0, top) unchanged.
inline double powerCurve(double x, double top, double e) {
  // This also keeps a top of 0 away from the division below.
  if (x < 0.0 || x >= top) return x;
  const double pos = x / top * 8.0;
  const int i = std::min(7, int(pos));
  const double f = pos - i;
  // With x 0.6, top 1 and e 0.5, pos is 4.8, so i is 4 and f 0.8; between 0.7071 and 0.7906 that
  // gives about 0.7739, just under the true root 0.7746.
  const double v0 = std::pow(i / 8.0, e) * top, v1 = std::pow((i + 1) / 8.0, e) * top;
  return v0 + f * (v1 - v0);
}

}  // namespace adjtest
