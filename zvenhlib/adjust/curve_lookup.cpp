// Nine-point power curves over the linear-interpolation lookup primitive.
#include "zvenhlib/adjust/curve_lookup.h"

#include <cmath>
#include <vector>

#include "platform/ipp/ipp_core.h"
#include "zvenhlib/adjust/row_bands.h"
#include "zvutils/ipp_status.h"

namespace zv::adjust {

// Each early return leaves usable false. With top 2 and exponent 0.5, entry 2 has level 0.5 and
// value sqrt(0.25) * 2 = 1. A negative exponent makes entry 0 infinite, so the table is refused.
PowerCurve::PowerCurve(float top, float exponent) {
  if (!(top > 0.0f) || !std::isfinite(top)) return;
  for (int i = 0; i < 9; ++i) {
    levels[i] = float(i) * top * 0.125f;
    values[i] = std::pow(float(i) * 0.125f, exponent) * top;
    if (!std::isfinite(values[i])) return;
    // Catches a top so small that neighbouring levels round to the same number, or so large that i
    // * top overflows and two levels are infinite.
    if (i > 0 && !(levels[i] > levels[i - 1])) return;
  }
  usable = true;
}

bool applyPowerCurve(GIMG<float>& plane, float top, float exponent) {
  const PowerCurve curve(top, exponent);
  if (!curve.usable) return false;
  const int w = plane.roiWidth;
  // The factor 8 only weighs the work for the band split: 512 x 64 samples reach 2^18 and are
  // split, one row fewer stays on the calling thread.
  forRowBands(plane.roiHeight, std::size_t(w) * 8, [&](int y0, int rows) {
    zv::checkIpp(ippiLUT_Linear_32f_C1IR(plane.row(y0), plane.step, {w, rows}, curve.values, curve.levels, 9));
  });
  plane.status = ippStsNoErr;
  return true;
}

float topOfRows(const std::vector<float>& tops) {
  float top = tops.empty() ? 0.0f : tops[0];
  // A NaN in the first entry stays the result, while a later one is skipped, because comparisons
  // with NaN are false.
  for (std::size_t b = 1; b < tops.size(); ++b) top = tops[b] > top ? tops[b] : top;
  return top;
}

namespace {

// T = |D| + 1e-12 into magnitude and D := D / T for row y; the row's largest T.
float splitMagnitudeRow(GIMG<float>& detail, GIMG<float>& magnitude, int y) {
  const int w = detail.roiWidth;
  float* d = detail.row(y);
  float* m = magnitude.row(y);
  for (int x = 0; x < w; ++x) {
    // The small addend keeps the division defined: D = 0 gives sign 0 rather than NaN. For D =
    // -0.25 it is lost in rounding and the sign is exactly -1.
    m[x] = std::fabs(d[x]) + 1e-12f;
    d[x] = d[x] / m[x];
  }
  float top = 0.0f;
  zv::checkIpp(ippiMax_32f_C1R(m, magnitude.step, {w, 1}, &top));
  return top;
}

float splitMagnitudes(GIMG<float>& detail, GIMG<float>& t) {
  const int h = detail.roiHeight;
  // One slot per row, so bands on different threads never write the same element.
  std::vector<float> tops(static_cast<std::size_t>(h), 0.0f);
  forRowBands(h, std::size_t(detail.roiWidth) * 2, [&](int y0, int rows) {
    for (int y = y0; y < y0 + rows; ++y) tops[std::size_t(y)] = splitMagnitudeRow(detail, t, y);
  });
  return topOfRows(tops);
}

}  // namespace

float planeTop(const GIMG<float>& plane) {
  const int w = plane.roiWidth, h = plane.roiHeight;
  if (w <= 0 || h <= 0) return 0.0f;
  // Sized with the same height and work per row as the call below; a different figure there could
  // give band numbers past the end.
  std::vector<float> tops(static_cast<std::size_t>(rowBandCount(h, std::size_t(w))), 0.0f);
  forIndexedRowBands(h, std::size_t(w), [&](int b, int y0, int rows) {
    zv::checkIpp(ippiMax_32f_C1R(plane.row(y0), plane.step, {w, rows}, &tops[std::size_t(b)]));
  });
  return topOfRows(tops);
}

// With top 2, exponent 0.5 and strength 1.5, D = -0.5 becomes T = 0.5, bent to 1, and ends as
// -1.5.
void boostDetail(GIMG<float>& detail, float exponent, float strength) {
  const int w = detail.roiWidth, h = detail.roiHeight;
  GIMG<float> t(w, h);
  // The inner call runs first, filling t and leaving the signs in detail. If the curve is
  // unusable, t stays unbent and the detail is just scaled by strength.
  applyPowerCurve(t, splitMagnitudes(detail, t), exponent);
  forRowBands(h, std::size_t(w), [&](int y0, int rows) {
    for (int y = y0; y < y0 + rows; ++y) {
      float* d = detail.row(y);
      const float* m = t.row(y);
      for (int x = 0; x < w; ++x) d[x] = d[x] * m[x] * strength;
    }
  });
}

// The row needs at least one pixel, as the first sample is read unconditionally.
float detailRowTop(const GIMG<float>& detail, int y) {
  const int w = detail.roiWidth;
  const float* d = detail.row(y);
  // Every T is above 0 (the detail of finite samples is finite), so the order of the
  // comparisons does not matter: the largest, as the maximum primitive finds it.
  float top = std::fabs(d[0]) + 1e-12f;
  for (int x = 1; x < w; ++x) {
    const float m = std::fabs(d[x]) + 1e-12f;
    top = m > top ? m : top;
  }
  return top;
}

// The top must already cover every row of detail, so this can start only once the whole detail
// plane is made. The detail itself is left unchanged.
void addBentDetail(GIMG<float>& plane, const GIMG<float>& detail, float top, float exponent, float strength) {
  const int w = detail.roiWidth, h = detail.roiHeight;
  const PowerCurve curve(top, exponent);
  const int rowStep = int(std::size_t(w) * sizeof(float));
  // Per row, in rows of the band's own: T and the signs, the curve on T, the bent detail
  // added.
  forRowBands(h, std::size_t(w) * 10, [&](int y0, int rows) {
    // Allocated inside the band, so threads share no scratch rows and a band reuses its own from
    // row to row.
    std::vector<float> magnitude(static_cast<std::size_t>(w)), sign(static_cast<std::size_t>(w));
    float* m = magnitude.data();
    float* sg = sign.data();
    for (int y = y0; y < y0 + rows; ++y) {
      const float* d = detail.row(y);
      for (int x = 0; x < w; ++x) {
        m[x] = std::fabs(d[x]) + 1e-12f;
        sg[x] = d[x] / m[x];
      }
      if (curve.usable) zv::checkIpp(ippiLUT_Linear_32f_C1IR(m, rowStep, {w, 1}, curve.values, curve.levels, 9));
      float* p = plane.row(y);
      for (int x = 0; x < w; ++x) p[x] = p[x] + sg[x] * m[x] * strength;
    }
  });
}

}  // namespace zv::adjust
