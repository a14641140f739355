// Separable 7-tap unsharp step: rows then columns of a Gaussian over a copy with a
// replicated 3-pixel frame, then blur + amount * (plane - blur). Rows are copied and
// filtered in one pass, the columns filtered and combined in a second.
#include "zvenhlib/adjust/unsharp_filter.h"

#include <algorithm>
#include <cmath>
#include <vector>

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

int UnsharpFilter::apply(GIMG<float>& plane) const { return apply(plane, false); }

int UnsharpFilter::apply(GIMG<float>& plane, bool clampToUnit) const {
  if (!(std::fabs(double(amount) - 1.0) > 0.001 && sigma > 0.4f)) return 0;
  const int w = plane.roiWidth, h = plane.roiHeight;
  if (w <= 0 || h <= 0) return 0;
  float k[7];
  kernel(sigma, k);
  // B holds the row-filtered plane with a 3-pixel frame. Each plane row is copied into a
  // row of its own with its ends replicated, which is all the row filter reads, and is
  // filtered into B while in cache.
  GIMG<float> b(w + 6, h + 6);
  const std::size_t rowWork = std::size_t(w) * 8;
  zv::adjust::forRowBands(h, rowWork, [&](int y0, int rows) {
    std::vector<float> row(std::size_t(w) + 6);
    const int rowStep = int(row.size() * sizeof(float));
    for (int y = y0; y < y0 + rows; ++y) {
      std::copy(plane.row(y), plane.row(y) + w, row.data() + 3);
      replicateBorder32f(row.data(), rowStep, w + 6, 1, 0, 0, 3, 3);
      ippiFilterRow_32f_C1R(row.data() + 3, rowStep, b.row(y + 3) + 3, b.step, {w, 1}, k, 7, 3);
    }
  });
  // The column filter reads three rows above and below: B's first and last rows repeat.
  replicateBorder32f(b.data + 3, b.step, w, h + 6, 3, 3, 0, 0);
  const float gain = amount;
  zv::adjust::forRowBands(h, rowWork, [&](int y0, int rows) {
    std::vector<float> blur(static_cast<std::size_t>(w));
    for (int y = y0; y < y0 + rows; ++y) {
      ippiFilterColumn_32f_C1R(b.row(y + 3) + 3, b.step, blur.data(), int(blur.size() * sizeof(float)), {w, 1}, k, 7,
                               3);
      float* p = plane.row(y);
      for (int x = 0; x < w; ++x) p[x] = blur[x] + (p[x] - blur[x]) * gain;
      if (clampToUnit) ippiThreshold_LTValGTVal_32f_C1IR(p, plane.step, {w, 1}, 0.0f, 0.0f, 1.0f, 1.0f);
    }
  });
  return 0;
}
