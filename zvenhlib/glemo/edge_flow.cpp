// Edge directions from the luma's structure tensor and the line average along them.
#include "zvenhlib/glemo/edge_flow.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "zvenhlib/glemo/plane_ops.h"
#include "zvutils/parallel.h"

namespace zv::glemo {

namespace {

// Bilinear sample with coordinates held inside the plane.
inline float sampleAt(const GIMG<float>& p, float x, float y) {
  x = std::clamp(x, 0.0f, float(p.roiWidth - 1));
  y = std::clamp(y, 0.0f, float(p.roiHeight - 1));
  const int x0 = int(x), y0 = int(y);
  const int x1 = std::min(x0 + 1, p.roiWidth - 1), y1 = std::min(y0 + 1, p.roiHeight - 1);
  const float fx = x - float(x0), fy = y - float(y0);
  const float* r0 = p.row(y0);
  const float* r1 = p.row(y1);
  const float top = r0[x0] + fx * (r0[x1] - r0[x0]);
  const float bottom = r1[x0] + fx * (r1[x1] - r1[x0]);
  return top + fy * (bottom - top);
}

// Central-difference gradient products of the luma into the three tensor planes.
void tensorOf(const GIMG<float>& luma, GIMG<float>& j11, GIMG<float>& j12, GIMG<float>& j22) {
  const int w = luma.roiWidth, h = luma.roiHeight;
  parallelFor(0, h, [&](int y) {
    const float* up = luma.row(std::max(y - 1, 0));
    const float* mid = luma.row(y);
    const float* down = luma.row(std::min(y + 1, h - 1));
    float* a = j11.row(y);
    float* b = j12.row(y);
    float* c = j22.row(y);
    for (int x = 0; x < w; ++x) {
      const float gx = 0.5f * (mid[std::min(x + 1, w - 1)] - mid[std::max(x - 1, 0)]);
      const float gy = 0.5f * (down[x] - up[x]);
      a[x] = gx * gx;
      b[x] = gx * gy;
      c[x] = gy * gy;
    }
  });
}

}  // namespace

EdgeDirection edgeDirection(float j11, float j12, float j22, float edgeFloor) {
  const float trace = j11 + j22;
  if (!(trace > 1e-12f)) return {1.0f, 0.0f, 0.0f};
  const float diff = j11 - j22;
  const float root = std::sqrt(diff * diff + 4.0f * j12 * j12);
  const float coherence = std::min(1.0f, root / trace);
  // The gradient runs at half the angle of (diff, 2 j12); the edge across it.
  const float theta = 0.5f * std::atan2(2.0f * j12, diff);
  const float floor2 = edgeFloor * edgeFloor;
  return {-std::sin(theta), std::cos(theta), coherence * coherence * trace / (trace + floor2)};
}

void smoothAlongEdges(GIMG<float>* const planes[3], float length, float gradientScale, float tensorScale,
                      float edgeFloor) {
  if (!(length >= 0.3f)) return;
  const int w = planes[0]->roiWidth, h = planes[0]->roiHeight;
  GIMG<float> j11(w, h), j12(w, h), j22(w, h);
  {
    GIMG<float> smoothLuma(w, h);
    gaussianPlane(*planes[0], smoothLuma, gradientScale);
    tensorOf(smoothLuma, j11, j12, j22);
  }
  for (GIMG<float>* j : {&j11, &j12, &j22}) gaussianPlane(*j, *j, tensorScale);

  const int reach = std::max(1, int(std::ceil(2.0f * std::min(length, 64.0f))));
  std::vector<float> taps(2 * reach + 1);
  for (int k = -reach; k <= reach; ++k) taps[k + reach] = std::exp(-0.5f * float(k * k) / (length * length));

  GIMG<float> before0(w, h), before1(w, h), before2(w, h);
  GIMG<float>* before[3] = {&before0, &before1, &before2};
  for (int c = 0; c < 3; ++c) copyPlane(*planes[c], *before[c]);

  parallelFor(0, h, [&](int y) {
    const float* a = j11.row(y);
    const float* b = j12.row(y);
    const float* c = j22.row(y);
    float* out[3] = {planes[0]->row(y), planes[1]->row(y), planes[2]->row(y)};
    for (int x = 0; x < w; ++x) {
      const EdgeDirection e = edgeDirection(a[x], b[x], c[x], edgeFloor);
      if (e.clarity < 1e-3f) continue;
      float sum[3] = {0, 0, 0}, weight = 0.0f;
      for (int k = -reach; k <= reach; ++k) {
        const float t = taps[k + reach];
        const float sx = float(x) + float(k) * e.tx, sy = float(y) + float(k) * e.ty;
        for (int p = 0; p < 3; ++p) sum[p] += t * sampleAt(*before[p], sx, sy);
        weight += t;
      }
      for (int p = 0; p < 3; ++p) {
        const float along = sum[p] / weight;
        out[p][x] += e.clarity * (along - out[p][x]);
      }
    }
  });
}

}  // namespace zv::glemo
