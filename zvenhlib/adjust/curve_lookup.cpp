// Nine-point power curves over the linear-interpolation lookup primitive.
#include "zvenhlib/adjust/curve_lookup.h"

#include <cmath>
#include <vector>

#include "platform/ipp/ipp_core.h"
#include "zvenhlib/adjust/row_bands.h"
#include "zvutils/parallel.h"

namespace zv::adjust {

bool applyPowerCurve(GIMG<float>& plane, float top, float exponent) {
  if (!(top > 0.0f) || !std::isfinite(top)) return false;
  float levels[9], values[9];
  for (int i = 0; i < 9; ++i) {
    levels[i] = float(i) * top * 0.125f;
    values[i] = std::pow(float(i) * 0.125f, exponent) * top;
    if (!std::isfinite(values[i])) return false;
    if (i > 0 && !(levels[i] > levels[i - 1])) return false;
  }
  const int w = plane.roiWidth;
  forRowBands(plane.roiHeight, std::size_t(w) * 8, [&](int y0, int rows) {
    ippiLUT_Linear_32f_C1IR(plane.row(y0), plane.step, {w, rows}, values, levels, 9);
  });
  plane.status = ippStsNoErr;
  return true;
}

float planeTop(const GIMG<float>& plane) {
  const int w = plane.roiWidth, h = plane.roiHeight;
  if (w <= 0 || h <= 0) return 0.0f;
  constexpr int kBands = 64;
  if (std::size_t(w) * std::size_t(h) < (std::size_t(1) << 18)) {
    float top = 0.0f;
    ippiMax_32f_C1R(plane.data, plane.step, plane.roiSize(), &top);
    return top;
  }
  const int bands = h < kBands ? h : kBands;
  std::vector<float> tops(static_cast<std::size_t>(bands), 0.0f);
  zv::parallelFor(0, bands, [&](int b) {
    const int y0 = int(static_cast<long long>(h) * b / bands);
    const int y1 = int(static_cast<long long>(h) * (b + 1) / bands);
    ippiMax_32f_C1R(plane.row(y0), plane.step, {w, y1 - y0}, &tops[std::size_t(b)]);
  });
  // Bands in row order with the primitive's own comparison between rows.
  float top = tops[0];
  for (int b = 1; b < bands; ++b) top = tops[std::size_t(b)] > top ? tops[std::size_t(b)] : top;
  return top;
}

void boostDetail(GIMG<float>& detail, float exponent, float strength) {
  const int w = detail.roiWidth, h = detail.roiHeight;
  GIMG<float> t(w, h);
  forRowBands(h, std::size_t(w) * 2, [&](int y0, int rows) {
    for (int y = y0; y < y0 + rows; ++y) {
      float* d = detail.row(y);
      float* m = t.row(y);
      for (int x = 0; x < w; ++x) {
        m[x] = std::fabs(d[x]) + 1e-12f;
        d[x] = d[x] / m[x];
      }
    }
  });
  applyPowerCurve(t, planeTop(t), exponent);
  forRowBands(h, std::size_t(w), [&](int y0, int rows) {
    for (int y = y0; y < y0 + rows; ++y) {
      float* d = detail.row(y);
      const float* m = t.row(y);
      for (int x = 0; x < w; ++x) d[x] = d[x] * m[x] * strength;
    }
  });
}

}  // namespace zv::adjust
