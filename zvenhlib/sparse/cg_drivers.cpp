// The conjugate gradient drivers: the solver's requests answered with the symmetric
// product and the diagonal solve of the caller's arrays; one progress kick every 21 calls
// of the solver. Both answers run across the threads with the bytes of the library's
// one-thread routines.
#include "zvenhlib/sparse/cg_drivers.h"

#include <algorithm>
#include <cstddef>
#include <new>
#include <vector>

#include "platform/mkl/mkl_rci.h"
#include "platform/mkl/mkl_service.h"
#include "platform/mkl/mkl_spblas.h"
#include "zvutils/progress.h"

namespace {

constexpr int kCgStepsPerKick = 21;
constexpr int kParallelRows = 1 << 14;  // shorter systems stay on the calling thread

enum class Preconditioner { Jacobi, None };

// The symmetric product and the diagonal solve over the caller's upper triangle, across
// the threads and with the bytes of the library's one-thread mirrored product: there y[j]
// is its stored row's sum, then each mirrored entry a_ij x_i added in ascending row i.
// Here each block of rows [r0, r1) is one task that walks the rows from the first one
// reaching into the block (its halo) to r1 - 1: a row's stored sum is taken just before
// the first mirrored entry lands on it, so every y[j] sees the same additions in the
// same order, and a row is read again a few hundred rows after its sum, from the cache.
class SymmetricRows {
public:
  // False when there is no memory for the diagonal (the library's routines serve).
  bool build(int n, const double* values, const int* rowStart, const int* columns) {
    try {
      n_ = n;
      values_ = values, rowStart_ = rowStart, columns_ = columns;
      diagonal_.assign(std::size_t(n), 0.0);
      // Blocks of rows, and for each the first row with an entry at or beyond its start:
      // the rows that reach a block are found from the running maximum of the columns.
      const int rows = std::max(kMinBlockRows, (n + kBlocks - 1) / kBlocks);
      blockStart_.clear();
      for (int r = 0; r < n; r += rows) blockStart_.push_back(r);
      blockStart_.push_back(n);
      haloStart_.assign(blockStart_.size() - 1, 0);
      std::size_t block = 1;  // the next block whose halo start is open
      int reach = -1;         // the largest column of the rows so far
      for (int i = 0; i < n; ++i) {
        bool diagonalSeen = false;
        for (int k = rowStart[i] - 1; k < rowStart[i + 1] - 1; ++k) {
          const int j = columns[k] - 1;
          if (j == i && !diagonalSeen) diagonal_[std::size_t(i)] = values[k], diagonalSeen = true;
          reach = std::max(reach, j);
        }
        for (; block + 1 < blockStart_.size() && blockStart_[block] <= i; ++block) haloStart_[block] = blockStart_[block];
        for (; block + 1 < blockStart_.size() && reach >= blockStart_[block]; ++block) haloStart_[block] = i;
      }
      return true;
    } catch (const std::bad_alloc&) {
      return false;
    }
  }

  void multiply(const double* x, double* y) const {
    const int blocks = int(haloStart_.size());
#pragma omp parallel for schedule(dynamic, 1) if (n_ >= kParallelRows)
    for (int b = 0; b < blocks; ++b) multiplyBlock(b, x, y);
  }

  // x / a_ii, as the diagonal solve with a scale of 1 (a missing diagonal divides by 0).
  void divideByDiagonal(const double* x, double* y) const {
#pragma omp parallel for schedule(static) if (n_ >= kParallelRows)
    for (int i = 0; i < n_; ++i) y[i] = x[i] / diagonal_[std::size_t(i)];
  }

private:
  static constexpr int kBlocks = 64;          // enough for unequal rows on 8 to 16 threads
  static constexpr int kMinBlockRows = 4096;  // a block's halo stays a small share of it

  double storedSum(int i, const double* x) const {
    double s = 0.0;
    for (int k = rowStart_[i] - 1; k < rowStart_[i + 1] - 1; ++k) {
      const int j = columns_[k] - 1;
      if (j >= i) s += values_[k] * x[j];
    }
    return s;
  }

  void multiplyBlock(int b, const double* x, double* y) const {
    const int r0 = blockStart_[std::size_t(b)], r1 = blockStart_[std::size_t(b) + 1];
    int summed = r0;  // rows [r0, summed) hold their stored sum (and what has landed since)
    for (int i = haloStart_[std::size_t(b)]; i < r1; ++i) {
      const double xi = x[i];
      for (int k = rowStart_[i] - 1; k < rowStart_[i + 1] - 1; ++k) {
        const int j = columns_[k] - 1;
        if (j <= i || j < r0 || j >= r1) continue;
        for (; summed <= j; ++summed) y[summed] = storedSum(summed, x);
        y[j] += values_[k] * xi;
      }
    }
    for (; summed < r1; ++summed) y[summed] = storedSum(summed, x);
  }

  int n_ = 0;
  const double* values_ = nullptr;
  const int* rowStart_ = nullptr;
  const int* columns_ = nullptr;
  std::vector<int> blockStart_, haloStart_;
  std::vector<double> diagonal_;
};

int runCg(int n, const double* values, const int* rowStart, const int* columns, const double* b, double* x,
          double* tmp, int maxIterations, double tolerance, Preconditioner preconditioner, bool kicks,
          const std::atomic<bool>* stop, bool* brokeDown = nullptr) {
  if (brokeDown) *brokeDown = false;
  MKL_INT ipar[128];
  double dpar[128];
  MKL_INT request = 0;
  const MKL_INT size = n;
  auto done = [](int result) {
    MKL_Free_Buffers();
    return result;
  };
  dcg_init(&size, x, b, &request, ipar, dpar, tmp);
  if (request != 0) return done(-1);
  ipar[4] = maxIterations;
  ipar[8] = 1;   // the solver's residual test
  ipar[9] = 0;   // no test of ours
  if (preconditioner == Preconditioner::Jacobi) ipar[10] = 1;
  dpar[0] = tolerance;
  dcg_check(&size, x, b, &request, ipar, dpar, tmp);
  if (request != 0) return done(-1);
  const double one = 1.0;
  const char upper = 'U', plain = 'N';
  const char diagonalOnly[6] = {'D', 'L', 'N', 'F', ' ', ' '};
  SymmetricRows rows;
  const bool ownRows = rows.build(n, values, rowStart, columns);
  for (int calls = 0;;) {
    dcg(&size, x, b, &request, ipar, dpar, tmp);
    if (kicks && ++calls == kCgStepsPerKick) {
      progressKick();
      calls = 0;
    }
    if (request <= 0 || (stop && stop->load(std::memory_order_relaxed))) {
      // 0 converged, -1 at the iteration limit; below, the solver could not go on.
      if (brokeDown) *brokeDown = request < -1;
      MKL_INT iterations = 0;
      dcg_get(&size, x, b, &request, ipar, dpar, tmp, &iterations);
      return done(iterations);
    }
    if (request == 1) {
      if (ownRows)
        rows.multiply(tmp, tmp + n);
      else
        mkl_dcsrsymv(&upper, &size, values, rowStart, columns, tmp, tmp + n);
    } else if (request == 3) {
      if (ownRows)
        rows.divideByDiagonal(tmp + 2 * std::ptrdiff_t(n), tmp + 3 * std::ptrdiff_t(n));
      else
        mkl_dcsrsv(&plain, &size, &one, diagonalOnly, values, columns, rowStart, rowStart + 1,
                   tmp + 2 * std::ptrdiff_t(n), tmp + 3 * std::ptrdiff_t(n));
    } else if (request != 2) {
      return done(-1);
    }
  }
}

}  // namespace

int solveCG(int n, const double values[], const int rowStart[], const int columns[], const double b[], double x[],
            double tmp[],
            int maxIterations, double tolerance) {
  return runCg(n, values, rowStart, columns, b, x, tmp, maxIterations, tolerance, Preconditioner::Jacobi, true,
               nullptr);
}

int solveCGWithStop(int n, const double values[], const int rowStart[], const int columns[], const double b[],
                    double x[], double tmp[], int maxIterations, double tolerance, const std::atomic<bool>& stop) {
  return runCg(n, values, rowStart, columns, b, x, tmp, maxIterations, tolerance, Preconditioner::Jacobi, true,
               &stop);
}

int solveCGTellingBreakdown(int n, const double values[], const int rowStart[], const int columns[], const double b[],
                            double x[], double tmp[], int maxIterations, double tolerance,
                            const std::atomic<bool>* stop, bool& brokeDown) {
  return runCg(n, values, rowStart, columns, b, x, tmp, maxIterations, tolerance, Preconditioner::Jacobi, true, stop,
               &brokeDown);
}

int solveCGPlain(int n, const double values[], const int rowStart[], const int columns[], const double b[],
                 double x[], double tmp[],
                 int maxIterations, double tolerance) {
  return runCg(n, values, rowStart, columns, b, x, tmp, std::min(n, maxIterations), tolerance, Preconditioner::None,
               false, nullptr);
}
