// Edge directions from the luma's structure tensor and the line average along them.
#include "zvenhlib/glemo/edge_flow.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "zvenhlib/glemo/plane_ops.h"
#include "zvutils/threading/parallel.h"

namespace zv::glemo {

namespace {

// Below this share the line average could not move a sample by a hundredth of a level.
constexpr float kLeastClarity = 0.01f;

// The Gaussian line average of the three planes through (x, y) along (tx, ty), sampled
// at whole pixels of the direction's major axis and linearly between the two pixels across
// it (two reads a plane a sample where a free position would need four); coordinates are
// held inside the plane. The weights q^(k^2) come from one exponential by recurrence.
void lineAverage(GIMG<float>* const planes[3], int x, int y, float tx, float ty, float length, int maxSteps,
                 float out[3]) {
  const int w = planes[0]->roiWidth, h = planes[0]->roiHeight;
  const bool xMajor = std::fabs(tx) >= std::fabs(ty);
  const float slope = xMajor ? ty / tx : tx / ty;  // within -1..1
  const float stepLength2 = 1.0f + slope * slope;
  const float q = std::exp(-0.5f * stepLength2 / (length * length));
  const int steps = std::min(maxSteps, int(std::ceil(2.0f * length / std::sqrt(stepLength2))));
  float sum[3] = {planes[0]->row(y)[x], planes[1]->row(y)[x], planes[2]->row(y)[x]};
  float weight = 1.0f, wk = 1.0f, rise = q;  // wk = q^(k^2), rise = q^(2k + 1)
  for (int k = 1; k <= steps; ++k) {
    wk *= rise;
    rise *= q * q;
    for (const int side : {-1, 1}) {
      const int major = (xMajor ? x : y) + side * k;
      const float minor = float(xMajor ? y : x) + float(side * k) * slope;
      const int limitMajor = xMajor ? w : h, limitMinor = xMajor ? h : w;
      const int m = std::clamp(major, 0, limitMajor - 1);
      const float mc = std::clamp(minor, 0.0f, float(limitMinor - 1));
      const int n0 = int(mc), n1 = std::min(n0 + 1, limitMinor - 1);
      const float f = mc - float(n0);
      for (int p = 0; p < 3; ++p) {
        float a, b;
        if (xMajor) {
          a = planes[p]->row(n0)[m];
          b = planes[p]->row(n1)[m];
        } else {
          a = planes[p]->row(m)[n0];
          b = planes[p]->row(m)[n1];
        }
        sum[p] += wk * (a + f * (b - a));
      }
      weight += wk;
    }
  }
  for (int p = 0; p < 3; ++p) out[p] = sum[p] / weight;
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
  if (!(root > 1e-12f)) return {1.0f, 0.0f, 0.0f};
  const float coherence = std::min(1.0f, root / trace);
  // The gradient runs at half the angle whose cosine and sine are diff / root and
  // 2 j12 / root (half-angle formulas, no trigonometry); the edge across it.
  const float c2 = diff / root;
  const float gx = std::sqrt(std::max(0.0f, 0.5f * (1.0f + c2)));
  const float gy = std::copysign(std::sqrt(std::max(0.0f, 0.5f * (1.0f - c2))), j12);
  const float floor2 = edgeFloor * edgeFloor;
  return {-gy, gx, coherence * coherence * trace / (trace + floor2)};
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

  const int maxSteps = int(std::ceil(2.0f * std::min(length, 64.0f)));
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
      if (e.clarity < kLeastClarity) continue;
      float along[3];
      lineAverage(before, x, y, e.tx, e.ty, length, maxSteps, along);
      for (int p = 0; p < 3; ++p) out[p][x] += e.clarity * (along[p] - out[p][x]);
    }
  });
}

}  // namespace zv::glemo
