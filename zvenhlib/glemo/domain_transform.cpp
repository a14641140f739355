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

// Recursions along one diagonal direction: (x, y) follows (x - lean, y - 1), lean +1 for the
// diagonal, -1 for the anti-diagonal. Lines x - lean y = const are independent, so threads
// take bands of them; inside a band each row is one contiguous run.
void smoothDiagonals(GIMG<float>* const planes[], int count, const GIMG<float>& distance, float feedbackLog,
                     int lean) {
  const int w = distance.roiWidth, h = distance.roiHeight;
  if (w < 2 || h < 2) return;
  // Line index d = x - lean y, shifted to start at 0.
  const int first = lean > 0 ? -(h - 1) : 0;
  const int lines = w + h - 1;
  const int bands = (lines + kColumnChunk - 1) / kColumnChunk;
  parallelFor(0, bands, [&](int band) {
    const int d0 = first + band * kColumnChunk, d1 = d0 + kColumnChunk;
    float weights[kColumnChunk];
    // The run of row y inside the band that has a neighbour in row y - 1 (forward).
    auto run = [&](int y, int from, int to, int& x0, int& n) {
      x0 = std::max(d0 + lean * y, from);
      n = std::min(d1 + lean * y, to) - x0;
    };
    const int fromX = lean > 0 ? 1 : 0, toX = lean > 0 ? w : w - 1;
    for (int y = 1; y < h; ++y) {
      int x0, n;
      run(y, fromX, toX, x0, n);
      if (n <= 0) continue;
      linkWeights(distance.row(y) + x0, feedbackLog, weights, n);
      for (int c = 0; c < count; ++c) {
        float* v = planes[c]->row(y) + x0;
        const float* before = planes[c]->row(y - 1) + x0 - lean;
        for (int x = 0; x < n; ++x) v[x] += weights[x] * (before[x] - v[x]);
      }
    }
    // Backward: (x, y) follows (x + lean, y + 1), whose link is stored at that pixel.
    const int backFrom = lean > 0 ? 0 : 1, backTo = lean > 0 ? w - 1 : w;
    for (int y = h - 2; y >= 0; --y) {
      int x0, n;
      run(y, backFrom, backTo, x0, n);
      if (n <= 0) continue;
      linkWeights(distance.row(y + 1) + x0 + lean, feedbackLog, weights, n);
      for (int c = 0; c < count; ++c) {
        float* v = planes[c]->row(y) + x0;
        const float* after = planes[c]->row(y + 1) + x0 + lean;
        for (int x = 0; x < n; ++x) v[x] += weights[x] * (after[x] - v[x]);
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
  for (GIMG<float>* p : {&d.diagonal, &d.antiDiagonal})
    parallelFor(0, p->roiHeight, [&](int y) { std::fill_n(p->row(y), p->roiWidth, std::sqrt(2.0f)); });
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
    float* diagonal = d.diagonal.row(y);
    for (int x = 1; x < w; ++x) diagonal[x] += k * std::fabs(g[x] - above[x - 1]);
    float* anti = d.antiDiagonal.row(y);
    for (int x = 0; x + 1 < w; ++x) anti[x] += k * std::fabs(g[x] - above[x + 1]);
  });
}

void transformSmooth(GIMG<float>* const planes[], int count, const TransformDistances& d, float sigmaSpace) {
  if (!(sigmaSpace > 0.0f) || count <= 0) return;
  // Four directions where the transform has two: each gets half the variance.
  const float perDirection = sigmaSpace / std::sqrt(2.0f);
  for (int i = 0; i < kTransformIterations; ++i) {
    const float feedbackLog = -std::sqrt(2.0f) / iterationSigma(perDirection, i, kTransformIterations);
    smoothRows(planes, count, d.horizontal, feedbackLog);
    smoothColumns(planes, count, d.vertical, feedbackLog);
    smoothDiagonals(planes, count, d.diagonal, feedbackLog, +1);
    smoothDiagonals(planes, count, d.antiDiagonal, feedbackLog, -1);
  }
}

}  // namespace zv::glemo
