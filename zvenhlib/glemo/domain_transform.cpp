// The edge-aware recursive smoothing: guide distances turned once into link feedback, then a
// forward and a backward recursion along every row, column and diagonal.
#include "zvenhlib/glemo/domain_transform.h"

#include <algorithm>
#include <cmath>

#include "platform/ipp/ipp_simd.h"
#include "zvutils/threading/parallel.h"

namespace zv::glemo {

namespace {

// Columns (or diagonal lines) handed to one thread in the column and diagonal recursions:
// wide enough for whole cache lines and vector steps, narrow enough to share a tile among
// the threads.
constexpr int kColumnChunk = 64;
constexpr int kMaxPlanes = 3;

// One row of every plane: forward then backward recursion with link feedback f[x] (f[0]
// unused); the planes' recursions run side by side, each a chain of its own.
void recurseRow(float* const v[], int count, const float* f, int n) {
  if (count == 3) {
    float* a = v[0];
    float* b = v[1];
    float* c = v[2];
    for (int x = 1; x < n; ++x) {
      a[x] += f[x] * (a[x - 1] - a[x]);
      b[x] += f[x] * (b[x - 1] - b[x]);
      c[x] += f[x] * (c[x - 1] - c[x]);
    }
    for (int x = n - 2; x >= 0; --x) {
      a[x] += f[x + 1] * (a[x + 1] - a[x]);
      b[x] += f[x + 1] * (b[x + 1] - b[x]);
      c[x] += f[x + 1] * (c[x + 1] - c[x]);
    }
    return;
  }
  for (int k = 0; k < count; ++k) {
    float* p = v[k];
    for (int x = 1; x < n; ++x) p[x] += f[x] * (p[x - 1] - p[x]);
    for (int x = n - 2; x >= 0; --x) p[x] += f[x + 1] * (p[x + 1] - p[x]);
  }
}

void smoothRows(GIMG<float>* const planes[], int count, const GIMG<float>& feedback) {
  const int w = feedback.roiWidth;
  parallelFor(0, feedback.roiHeight, [&](int y) {
    float* rows[kMaxPlanes];
    for (int c = 0; c < count; ++c) rows[c] = planes[c]->row(y);
    recurseRow(rows, count, feedback.row(y), w);
  });
}

// Row y of every plane follows row y - step (forward) or y + step (backward, step -1)
// shifted by `shift` columns, over the n columns from x0: v += f (neighbour - v).
ZV_FORCE_INLINE void followRow(GIMG<float>* const planes[], int count, int y, int neighbourY, int x0, int shift, int n,
                      const float* f) {
  for (int c = 0; c < count; ++c) {
    float* __restrict v = planes[c]->row(y) + x0;
    const float* __restrict o = planes[c]->row(neighbourY) + x0 + shift;
    for (int x = 0; x < n; ++x) v[x] += f[x] * (o[x] - v[x]);
  }
}

// The forward and backward sweeps of the n columns from x0.
ZV_SIMD_CLONES void sweepColumns(GIMG<float>* const planes[], int count, const GIMG<float>& feedback, int x0, int n) {
  const int h = feedback.roiHeight;
  for (int y = 1; y < h; ++y) followRow(planes, count, y, y - 1, x0, 0, n, feedback.row(y) + x0);
  for (int y = h - 2; y >= 0; --y) followRow(planes, count, y, y + 1, x0, 0, n, feedback.row(y + 1) + x0);
}

void smoothColumns(GIMG<float>* const planes[], int count, const GIMG<float>& feedback) {
  const int w = feedback.roiWidth;
  const int chunks = (w + kColumnChunk - 1) / kColumnChunk;
  parallelFor(0, chunks, [&](int chunk) {
    const int x0 = chunk * kColumnChunk;
    sweepColumns(planes, count, feedback, x0, std::min(kColumnChunk, w - x0));
  });
}

// The forward and backward sweeps of the lines d0 <= x - lean y < d1.
ZV_SIMD_CLONES void sweepDiagonalBand(GIMG<float>* const planes[], int count, const GIMG<float>& feedback, int lean,
                                      int d0, int d1) {
  const int w = feedback.roiWidth, h = feedback.roiHeight;
  // Forward: the columns of row y in the band that have a neighbour in row y - 1.
  const int fromX = lean > 0 ? 1 : 0, toX = lean > 0 ? w : w - 1;
  for (int y = 1; y < h; ++y) {
    const int x0 = std::max(d0 + lean * y, fromX), n = std::min(d1 + lean * y, toX) - x0;
    if (n > 0) followRow(planes, count, y, y - 1, x0, -lean, n, feedback.row(y) + x0);
  }
  // Backward: (x, y) follows (x + lean, y + 1), whose link is stored at that pixel.
  const int backFrom = lean > 0 ? 0 : 1, backTo = lean > 0 ? w - 1 : w;
  for (int y = h - 2; y >= 0; --y) {
    const int x0 = std::max(d0 + lean * y, backFrom), n = std::min(d1 + lean * y, backTo) - x0;
    if (n > 0) followRow(planes, count, y, y + 1, x0, lean, n, feedback.row(y + 1) + x0 + lean);
  }
}

// Recursions along one diagonal direction: (x, y) follows (x - lean, y - 1), lean +1 for the
// diagonal, -1 for the anti-diagonal. Lines x - lean y = const are independent, so threads
// take bands of them; inside a band each row is one contiguous run.
void smoothDiagonals(GIMG<float>* const planes[], int count, const GIMG<float>& feedback, int lean) {
  const int w = feedback.roiWidth, h = feedback.roiHeight;
  if (w < 2 || h < 2) return;
  const int first = lean > 0 ? -(h - 1) : 0;  // the smallest line index x - lean y
  const int bands = (w + h - 1 + kColumnChunk - 1) / kColumnChunk;
  parallelFor(0, bands, [&](int band) {
    const int d0 = first + band * kColumnChunk;
    sweepDiagonalBand(planes, count, feedback, lean, d0, d0 + kColumnChunk);
  });
}

// Four directions where the transform has two: each gets half the variance.
float perDirection(float sigmaSpace) { return sigmaSpace / std::sqrt(2.0f); }

}  // namespace

void resetLinks(TransformLinks& d) {
  for (GIMG<float>* p : {&d.horizontal, &d.vertical})
    parallelFor(0, p->roiHeight, [&](int y) { std::fill_n(p->row(y), p->roiWidth, 1.0f); });
  for (GIMG<float>* p : {&d.diagonal, &d.antiDiagonal})
    parallelFor(0, p->roiHeight, [&](int y) { std::fill_n(p->row(y), p->roiWidth, std::sqrt(2.0f)); });
}

void addGuideDistances(TransformLinks& d, const GIMG<float>& guide, float sigmaSpace, float sigmaRange) {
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

void distancesToFeedback(TransformLinks& d, float sigmaSpace) {
  const float feedbackLog = sigmaSpace > 0.0f ? -std::sqrt(2.0f) / perDirection(sigmaSpace) : -INFINITY;
  for (GIMG<float>* p : {&d.horizontal, &d.vertical, &d.diagonal, &d.antiDiagonal})
    parallelFor(0, p->roiHeight, [&](int y) {
      float* r = p->row(y);
      for (int x = 0; x < p->roiWidth; ++x) r[x] = std::exp(feedbackLog * r[x]);
    });
}

void transformSmooth(GIMG<float>* const planes[], int count, const TransformLinks& feedback) {
  if (count <= 0 || count > kMaxPlanes) return;
  smoothRows(planes, count, feedback.horizontal);
  smoothColumns(planes, count, feedback.vertical);
  smoothDiagonals(planes, count, feedback.diagonal, +1);
  smoothDiagonals(planes, count, feedback.antiDiagonal, -1);
}

}  // namespace zv::glemo
