// The edge-aware recursive smoothing: guide distances, then per iteration a forward and a
// backward recursion along every row and along every column.
#include "zvenhlib/glemo/domain_transform.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "zvutils/parallel.h"

namespace zv::glemo {

namespace {

// Columns handed to one thread in the column recursions: wide enough for whole cache
// lines and vector steps, narrow enough to share a tile among the threads.
constexpr int kColumnChunk = 64;

// One row: forward then backward recursion with link weights w[x] (w[0] unused).
void recurseRow(float* v, const float* w, int n) {
  for (int x = 1; x < n; ++x) v[x] += w[x] * (v[x - 1] - v[x]);
  for (int x = n - 2; x >= 0; --x) v[x] += w[x + 1] * (v[x + 1] - v[x]);
}

// weights = exp(feedbackLog x distance), over n entries.
void linkWeights(const float* distance, float feedbackLog, float* weights, int n) {
  for (int x = 0; x < n; ++x) weights[x] = std::exp(feedbackLog * distance[x]);
}

void smoothRows(GIMG<float>* const planes[], int count, const GIMG<float>& distance, float feedbackLog) {
  const int w = distance.roiWidth;
  parallelFor(0, distance.roiHeight, [&](int y) {
    std::vector<float> weights(static_cast<std::size_t>(w));
    linkWeights(distance.row(y), feedbackLog, weights.data(), w);
    for (int c = 0; c < count; ++c) recurseRow(planes[c]->row(y), weights.data(), w);
  });
}

void smoothColumns(GIMG<float>* const planes[], int count, const GIMG<float>& distance, float feedbackLog) {
  const int w = distance.roiWidth, h = distance.roiHeight;
  const int chunks = (w + kColumnChunk - 1) / kColumnChunk;
  parallelFor(0, chunks, [&](int chunk) {
    const int x0 = chunk * kColumnChunk, n = std::min(kColumnChunk, w - x0);
    float weights[kColumnChunk];
    for (int y = 1; y < h; ++y) {
      linkWeights(distance.row(y) + x0, feedbackLog, weights, n);
      for (int c = 0; c < count; ++c) {
        float* v = planes[c]->row(y) + x0;
        const float* above = planes[c]->row(y - 1) + x0;
        for (int x = 0; x < n; ++x) v[x] += weights[x] * (above[x] - v[x]);
      }
    }
    for (int y = h - 2; y >= 0; --y) {
      linkWeights(distance.row(y + 1) + x0, feedbackLog, weights, n);
      for (int c = 0; c < count; ++c) {
        float* v = planes[c]->row(y) + x0;
        const float* below = planes[c]->row(y + 1) + x0;
        for (int x = 0; x < n; ++x) v[x] += weights[x] * (below[x] - v[x]);
      }
    }
  });
}

}  // namespace

float iterationSigma(float sigmaSpace, int iteration, int iterations) {
  return sigmaSpace * std::sqrt(3.0f) * std::ldexp(1.0f, iterations - iteration - 1) /
         std::sqrt(std::ldexp(1.0f, 2 * iterations) - 1.0f);
}

void resetDistances(TransformDistances& d) {
  for (GIMG<float>* p : {&d.horizontal, &d.vertical})
    parallelFor(0, p->roiHeight, [&](int y) { std::fill_n(p->row(y), p->roiWidth, 1.0f); });
}

void addGuideDistances(TransformDistances& d, const GIMG<float>& guide, float sigmaSpace, float sigmaRange) {
  const int w = guide.roiWidth, h = guide.roiHeight;
  const float k = sigmaSpace / sigmaRange;
  parallelFor(0, h, [&](int y) {
    const float* g = guide.row(y);
    float* across = d.horizontal.row(y);
    for (int x = 1; x < w; ++x) across[x] += k * std::fabs(g[x] - g[x - 1]);
    if (y == 0) return;
    const float* above = guide.row(y - 1);
    float* down = d.vertical.row(y);
    for (int x = 0; x < w; ++x) down[x] += k * std::fabs(g[x] - above[x]);
  });
}

void transformSmooth(GIMG<float>* const planes[], int count, const TransformDistances& d, float sigmaSpace) {
  if (!(sigmaSpace > 0.0f) || count <= 0) return;
  for (int i = 0; i < kTransformIterations; ++i) {
    const float feedbackLog = -std::sqrt(2.0f) / iterationSigma(sigmaSpace, i, kTransformIterations);
    smoothRows(planes, count, d.horizontal, feedbackLog);
    smoothColumns(planes, count, d.vertical, feedbackLog);
  }
}

}  // namespace zv::glemo
