// The conjugate gradient drivers: the solver's requests answered with the symmetric
// product and the diagonal solve of the caller's arrays; one progress kick every 21 calls
// of the solver.
#include "zvenhlib/sparse/cg_drivers.h"

#include <algorithm>
#include <cstddef>

#include "platform/mkl/mkl_rci.h"
#include "platform/mkl/mkl_service.h"
#include "platform/mkl/mkl_spblas.h"
#include "zvutils/progress.h"

namespace {

constexpr int kCgStepsPerKick = 21;

enum class Preconditioner { Jacobi, None };

int runCg(int n, const double* values, const int* rowStart, const int* columns, const double* b, double* x,
          double* tmp, int maxIterations, double tolerance, Preconditioner preconditioner, bool kicks) {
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
  for (int calls = 0;;) {
    dcg(&size, x, b, &request, ipar, dpar, tmp);
    if (kicks && ++calls == kCgStepsPerKick) {
      progressKick();
      calls = 0;
    }
    if (request <= 0) {
      MKL_INT iterations = 0;
      dcg_get(&size, x, b, &request, ipar, dpar, tmp, &iterations);
      return done(iterations);
    }
    if (request == 1) {
      mkl_dcsrsymv(&upper, &size, values, rowStart, columns, tmp, tmp + n);
    } else if (request == 3) {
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
  return runCg(n, values, rowStart, columns, b, x, tmp, maxIterations, tolerance, Preconditioner::Jacobi, true);
}

int solveCGPlain(int n, const double values[], const int rowStart[], const int columns[], const double b[],
                 double x[], double tmp[],
                 int maxIterations, double tolerance) {
  return runCg(n, values, rowStart, columns, b, x, tmp, std::min(n, maxIterations), tolerance, Preconditioner::None,
               false);
}
