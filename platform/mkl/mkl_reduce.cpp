// Fixed-order reductions and element-wise updates of the conjugate gradient.
#include "platform/mkl/mkl_reduce.h"

#include <algorithm>

namespace zv::mkl {

namespace {
constexpr int kBlock = 2048;             // elements per partial sum
constexpr int kMaxBlocks = 1024;         // partial sums kept on the stack
constexpr int kParallelMin = 1 << 15;    // shorter vectors stay on the calling thread

// Sum of a[i] b[i] over [0, n) in four interleaved accumulators (a fixed order that the
// compiler can keep in vector registers), combined pairwise.
double blockDot(const double* a, const double* b, int n) {
  double s0 = 0, s1 = 0, s2 = 0, s3 = 0;
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    s0 += a[i] * b[i];
    s1 += a[i + 1] * b[i + 1];
    s2 += a[i + 2] * b[i + 2];
    s3 += a[i + 3] * b[i + 3];
  }
  for (; i < n; ++i) s0 += a[i] * b[i];
  return (s0 + s1) + (s2 + s3);
}

// Blocks grow for very long vectors so that their count fits the stack array; the block
// size depends on n only.
int blockSize(int n) { return std::max(kBlock, (n + kMaxBlocks - 1) / kMaxBlocks); }

// The partial sums of `blockSum(begin, count)` over the blocks, added in block order.
template <class BlockSum>
double blockedSum(int n, BlockSum blockSum) {
  const int block = blockSize(n);
  const int blocks = (n + block - 1) / block;
  double partial[kMaxBlocks];
#pragma omp parallel for schedule(static) if (n >= kParallelMin)
  for (int k = 0; k < blocks; ++k) {
    const int begin = k * block;
    partial[k] = blockSum(begin, std::min(block, n - begin));
  }
  double sum = 0.0;
  for (int k = 0; k < blocks; ++k) sum += partial[k];
  return sum;
}

}  // namespace

double dot(const double* a, const double* b, int n) {
  if (n <= 0) return 0.0;
  return blockedSum(n, [&](int begin, int count) { return blockDot(a + begin, b + begin, count); });
}

double stepAndResidualNorm(double alpha, const double* p, const double* ap, double* x, double* r, int n) {
  if (n <= 0) return 0.0;
  const double minusAlpha = -alpha;
  return blockedSum(n, [&](int begin, int count) {
    for (int i = begin; i < begin + count; ++i) {
      x[i] += alpha * p[i];
      r[i] += minusAlpha * ap[i];
    }
    return blockDot(r + begin, r + begin, count);
  });
}


void xpby(const double* z, double beta, double* p, int n) {
#pragma omp parallel for schedule(static) if (n >= kParallelMin)
  for (int i = 0; i < n; ++i) p[i] = z[i] + beta * p[i];
}

}  // namespace zv::mkl
