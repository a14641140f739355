// Separable 7-tap unsharp step: rows then columns of a Gaussian over a copy with a
// replicated 3-pixel frame, then blur + amount * (plane - blur).
#include "zvenhlib/adjust/unsharp_filter.h"

#include <cmath>

#include "platform/ipp/ipp_core.h"
#include "platform/ipp/ipp_filters.h"
#include "zvenhlib/adjust/row_bands.h"

void UnsharpFilter::kernel(float sigma, float k[7]) {
  const float denom = 2.0f * sigma * sigma + 1e-8f;
  float sum = 0.0f;
  for (int i = -3; i <= 3; ++i) {
    k[i + 3] = std::exp(-float(i * i) / denom);
    sum += k[i + 3];
  }
  for (int i = 0; i < 7; ++i) k[i] /= sum;
}

int UnsharpFilter::apply(GIMG<float>& plane) const {
  if (!(std::fabs(double(amount) - 1.0) > 0.001 && sigma > 0.4f)) return 0;
  const int w = plane.roiWidth, h = plane.roiHeight;
  if (w <= 0 || h <= 0) return 0;
  float k[7];
  kernel(sigma, k);
  GIMG<float> a(w + 6, h + 6), b(w + 6, h + 6);
  const std::size_t rowWork = std::size_t(w) * 8;
  zv::adjust::forRowBands(h, rowWork, [&](int y0, int rows) {
    ippiCopy_32f_C1R(plane.row(y0), plane.step, a.row(y0 + 3) + 3, a.step, {w, rows});
  });
  replicateBorder32f(a.data, a.step, w + 6, h + 6, 3, 3, 3, 3);
  zv::adjust::forRowBands(h, rowWork, [&](int y0, int rows) {
    ippiFilterRow_32f_C1R(a.row(y0 + 3) + 3, a.step, b.row(y0 + 3) + 3, b.step, {w, rows}, k, 7, 3);
  });
  replicateBorder32f(b.data, b.step, w + 6, h + 6, 3, 3, 3, 3);
  zv::adjust::forRowBands(h, rowWork, [&](int y0, int rows) {
    ippiFilterColumn_32f_C1R(b.row(y0 + 3) + 3, b.step, a.row(y0 + 3) + 3, a.step, {w, rows}, k, 7, 3);
    const float gain = amount;
    for (int y = y0; y < y0 + rows; ++y) {
      float* p = plane.row(y);
      const float* blur = a.row(y + 3) + 3;
      for (int x = 0; x < w; ++x) p[x] = blur[x] + (p[x] - blur[x]) * gain;
    }
  });
  return 0;
}
