// The math-kernel-library stand-in: the symmetric product and the triangular and diagonal
// solves against dense arithmetic, the reverse-communication conjugate gradient against a
// reference preconditioned CG written here (same iterates after k steps), against
// CHOLMOD's direct solution (high iteration caps), its residual stopping rule on squared
// norms, its requests and parameter checks, thread-count independence, and the aligned
// allocator.
#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <set>
#include <vector>

#include "platform/mkl/mkl_rci.h"
#include "platform/mkl/mkl_service.h"
#include "platform/mkl/mkl_spblas.h"
#include "platform/mkl/mkl_test_hooks.h"
#include "tests/support/cholmod_solve.h"
#include "tests/support/param_names.h"
#include "testkit/sparse_systems.h"

namespace {

using zvtest::Upper;
using zvtest::denseProduct;
using zvtest::randomSpd;
using zvtest::randomVector;
using zvtest::referencePcg;
using zvtest::relativeError;

// The conjugate gradient driven through the reverse-communication calls, as the engines
// drive it: Jacobi preconditioner, residual test at `tolerance`, at most `cap` steps.
struct RciRun {
  // Holds the code that ended the loop, 0 when a stopping test was met and -1 when the iteration
  // cap ran out, and the step count reported by dcg_get.
  int request = 0, iterations = 0;
  // Both are squared residual norms, so a ratio of 1e-5 here is a drop of about 3.2e-3 in the norm
  // itself.
  double initialNorm2 = 0, finalNorm2 = 0;
};

// `x` carries the starting guess in and the last iterate out, so a caller that needs its start
// again must pass a copy.
RciRun runRci(const Upper& a, const std::vector<double>& b, std::vector<double>& x, int cap, double tolerance,
              bool preconditioned = true) {
  const MKL_INT n = a.n;
  MKL_INT ipar[128], request = 0;
  double dpar[128];
  // Four work vectors of length n lie end to end. Request 1 reads the first and writes the product
  // to the second; request 3 reads the third and writes the preconditioned result to the fourth.
  std::vector<double> tmp(4 * std::size_t(n));
  dcg_init(&n, x.data(), b.data(), &request, ipar, dpar, tmp.data());
  EXPECT_EQ(request, 0);
  // These settings must follow dcg_init, which fills both parameter arrays with defaults, and
  // precede dcg_check, which validates them. The residual test is switched on and the user test
  // off, so request 2 is not expected and the loop has no branch for it.
  ipar[4] = cap;
  ipar[8] = 1;
  ipar[9] = 0;
  ipar[10] = preconditioned ? 1 : 0;
  dpar[0] = tolerance;
  dcg_check(&n, x.data(), b.data(), &request, ipar, dpar, tmp.data());
  EXPECT_EQ(request, 0);
  const double one = 1.0;
  const char upper = 'U', plain = 'N';
  // Diagonal matrix, non-unit diagonal, one-based indices. With unit scaling the solve divides by
  // the diagonal of `a`, which is the Jacobi preconditioner.
  const char diagonal[6] = {'D', 'L', 'N', 'F', ' ', ' '};
  for (;;) {
    dcg(&n, x.data(), b.data(), &request, ipar, dpar, tmp.data());
    if (request == 1) {
      mkl_dcsrsymv(&upper, &n, a.values.data(), a.rowStart.data(), a.columns.data(), tmp.data(), tmp.data() + n);
    } else if (request == 3) {
      // With ipar[10] at 0 the solver must not ask for a preconditioner, so such a request fails
      // the test.
      EXPECT_TRUE(preconditioned);
      // This call wants separate arrays of row begins and row ends. Row i ends where row i + 1
      // begins, so the same array shifted by one serves as the ends.
      mkl_dcsrsv(&plain, &n, &one, diagonal, a.values.data(), a.columns.data(), a.rowStart.data(),
                 a.rowStart.data() + 1, tmp.data() + 2 * n, tmp.data() + 3 * n);
    } else {
      break;
    }
  }
  RciRun r;
  // Saved before dcg_get, which is handed the same variable.
  r.request = request;
  MKL_INT it = 0;
  dcg_get(&n, x.data(), b.data(), &request, ipar, dpar, tmp.data(), &it);
  r.iterations = it;
  r.initialNorm2 = dpar[2];
  r.finalNorm2 = dpar[4];
  return r;
}

// ---- sparse products and solves ----------------------------------------------------------

TEST(SparseSymmetricProduct, MatchesTheDenseProductFromEitherTriangle) {
  const Upper a = randomSpd(300, 4, 1);
  const std::vector<double> x = randomVector(300, 2);
  std::vector<double> y(300);
  const MKL_INT n = 300;
  mkl_dcsrsymv("U", &n, a.values.data(), a.rowStart.data(), a.columns.data(), x.data(), y.data());
  const std::vector<double> expected = denseProduct(a, x);
  // The bound is absolute for small entries and relative for large ones, so values near zero don't
  // demand impossible accuracy.
  for (int i = 0; i < 300; ++i) ASSERT_NEAR(y[i], expected[i], 1e-12 * (1 + std::fabs(expected[i])));
  // The same matrix as its lower triangle (the transpose of the rows above).
  std::vector<std::vector<std::pair<int, double>>> lower(300);
  // Each stored entry (i, j) moves to row j, column i. For example, zero-based entry (2, 5)
  // becomes {2, v} in lower[5], while a diagonal entry stays in its own row.
  for (int i = 0; i < 300; ++i)
    for (int k = a.rowStart[i] - 1; k < a.rowStart[i + 1] - 1; ++k) lower[a.columns[k] - 1].push_back({i, a.values[k]});
  std::vector<double> values;
  std::vector<int> rowStart, columns;
  for (int i = 0; i < 300; ++i) {
    rowStart.push_back(int(values.size()) + 1);
    std::sort(lower[i].begin(), lower[i].end());
    for (auto [j, v] : lower[i]) {
      values.push_back(v);
      columns.push_back(j + 1);
    }
  }
  // The closing entry marks the end of the last row; without it the row's length could not be
  // found.
  rowStart.push_back(int(values.size()) + 1);
  std::vector<double> yl(300);
  mkl_dcsrsymv("L", &n, values.data(), rowStart.data(), columns.data(), x.data(), yl.data());
  for (int i = 0; i < 300; ++i) ASSERT_NEAR(yl[i], expected[i], 1e-12 * (1 + std::fabs(expected[i])));
}

TEST(SparseSolve, DiagonalDescriptionDividesByTheDiagonal) {
  const Upper a = randomSpd(50, 3, 4);
  const std::vector<double> x = randomVector(50, 5);
  std::vector<double> y(50);
  const MKL_INT n = 50;
  const double alpha = 2.0;
  mkl_dcsrsv("N", &n, &alpha, "DLNF", a.values.data(), a.columns.data(), a.rowStart.data(), a.rowStart.data() + 1,
             x.data(), y.data());
  // Relies on the diagonal being the first stored entry of each row of the upper triangle. The
  // comparison allows a few units in the last place, so the order of scaling and division doesn't
  // matter.
  for (int i = 0; i < 50; ++i) EXPECT_DOUBLE_EQ(y[i], 2.0 * x[i] / a.values[a.rowStart[i] - 1]);
}

struct TriangularCase {
  const char* name;
  // `trans` selects the system: 'N' solves U y = x and 'T' solves U^T y = x, both from the same
  // stored upper triangle.
  char trans, tri;
};

class SparseTriangularSolve : public ::testing::TestWithParam<TriangularCase> {};

// The upper triangle (or its transpose) solved, then multiplied back.
TEST_P(SparseTriangularSolve, SolvesTheStoredTriangle) {
  const TriangularCase& c = GetParam();
  const Upper a = randomSpd(60, 3, 6);
  const std::vector<double> x = randomVector(60, 7);
  std::vector<double> y(60);
  const MKL_INT n = 60;
  const double alpha = 1.0;
  const char descr[6] = {'T', 'U', 'N', 'F', ' ', ' '};
  mkl_dcsrsv(&c.trans, &n, &alpha, descr, a.values.data(), a.columns.data(), a.rowStart.data(),
             a.rowStart.data() + 1, x.data(), y.data());
  std::vector<double> back(60, 0.0);
  for (int i = 0; i < 60; ++i)
    for (int k = a.rowStart[i] - 1; k < a.rowStart[i + 1] - 1; ++k) {
      const int j = a.columns[k] - 1;
      // Untransposed, row i gathers from y[j]. Transposed, the stored entry (i, j) acts as (j, i),
      // so it scatters y[i] into back[j].
      if (c.trans == 'N')
        back[i] += a.values[k] * y[j];
      else
        back[j] += a.values[k] * y[i];
    }
  for (int i = 0; i < 60; ++i) ASSERT_NEAR(back[i], x[i], 1e-10);
}

INSTANTIATE_TEST_SUITE_P(Forms, SparseTriangularSolve,
                         ::testing::Values(TriangularCase{"upper", 'N', 'U'}, TriangularCase{"upperTransposed", 'T', 'U'}),
                         zvtest::ParamName());

// ---- the conjugate gradient -----------------------------------------------------------------

struct SystemCase {
  const char* name;
  int n, perRow;
  // Seeds the matrix; the tests add 1 to 4 to it for their vectors, so these differ from one
  // another.
  unsigned seed;
};

class ConjugateGradient : public ::testing::TestWithParam<SystemCase> {};

TEST_P(ConjugateGradient, HighCapReachesTheDirectSolution) {
  const SystemCase& c = GetParam();
  const Upper a = randomSpd(c.n, c.perRow, c.seed);
  const std::vector<double> b = randomVector(c.n, c.seed + 1);
  const std::vector<double> exact = zvtest::cholmodSolve(c.n, a.values, a.rowStart, a.columns, b);
  ASSERT_EQ(int(exact.size()), c.n);
  std::vector<double> x(c.n, 0.0);
  // The tolerance applies to squared norms, so 1e-28 asks for a residual 1e-14 times the initial
  // one. Request 0 then also shows that this was reached before the 5000-step cap.
  const RciRun run = runRci(a, b, x, 5000, 1e-28);
  EXPECT_EQ(run.request, 0);
  EXPECT_LT(relativeError(x, exact), 1e-6);
}

TEST_P(ConjugateGradient, CapKGivesTheReferenceIterateAfterKSteps) {
  const SystemCase& c = GetParam();
  const Upper a = randomSpd(c.n, c.perRow, c.seed);
  const std::vector<double> b = randomVector(c.n, c.seed + 2);
  const std::vector<double> start = randomVector(c.n, c.seed + 3);
  for (int k : {1, 3, 7}) {
    std::vector<double> x = start;
    // With tolerance 0 only an exactly zero residual could stop the run early, so the cap decides
    // and the iterate after k steps can be compared.
    const RciRun run = runRci(a, b, x, k, 0.0);
    EXPECT_EQ(run.request, -1) << "maximum iterations reached";
    EXPECT_EQ(run.iterations, k);
    const std::vector<double> ref = referencePcg(a, b, start, k, nullptr);
    EXPECT_LT(relativeError(x, ref), 1e-10) << k;
  }
}

// The residual test compares squared norms: it stops at the first step j with
// ||r_j||^2 <= tolerance * ||r_0||^2.
TEST_P(ConjugateGradient, StopsAtTheFirstStepWhoseSquaredResidualMeetsTheTolerance) {
  const SystemCase& c = GetParam();
  const Upper a = randomSpd(c.n, c.perRow, c.seed);
  const std::vector<double> b = randomVector(c.n, c.seed + 4);
  std::vector<double> norms;
  referencePcg(a, b, std::vector<double>(c.n, 0.0), 60, &norms);
  const double tolerance = 1e-5;
  int expected = -1;
  for (std::size_t j = 1; j < norms.size(); ++j)
    if (norms[j] <= tolerance * norms[0]) {
      expected = int(j);
      break;
    }
  // Guards against a reference run that doesn't meet the tolerance within its 60 steps, which
  // would leave nothing to compare.
  ASSERT_GT(expected, 0);
  std::vector<double> x(c.n, 0.0);
  const RciRun run = runRci(a, b, x, 500, tolerance);
  EXPECT_EQ(run.request, 0);
  EXPECT_EQ(run.iterations, expected);
  EXPECT_LE(run.finalNorm2, tolerance * run.initialNorm2);
  EXPECT_NEAR(run.initialNorm2, norms[0], 1e-9 * norms[0]);
}

INSTANTIATE_TEST_SUITE_P(Systems, ConjugateGradient,
                         ::testing::Values(SystemCase{"n200", 200, 3, 11}, SystemCase{"n2000", 2000, 5, 12},
                                           SystemCase{"n5000", 5000, 2, 13}),
                         zvtest::ParamName());

TEST(ConjugateGradientThreads, OneAndEightThreadsGiveTheSameBits) {
  const Upper a = randomSpd(70000, 2, 21);
  const std::vector<double> b = randomVector(70000, 22);
  auto run = [&](int threads) {
    omp_set_num_threads(threads);
    std::vector<double> x(70000, 0.0);
    runRci(a, b, x, 25, 0.0);
    return x;
  };
  // The thread count is process-wide, so it is put back after the runs for the tests that follow.
  const int before = omp_get_max_threads();
  const std::vector<double> one = run(1), eight = run(8);
  omp_set_num_threads(before);
  // Exact equality, with no tolerance: floating-point sums depend on their order, so the solver's
  // sums must not be grouped by thread count.
  EXPECT_EQ(one, eight);
}

TEST(ConjugateGradientRequests, UserTestAndNoPreconditioner) {
  const Upper a = randomSpd(40, 2, 31);
  const std::vector<double> b = randomVector(40, 32);
  std::vector<double> x(40, 0.0);
  const MKL_INT n = 40;
  MKL_INT ipar[128], request = 0;
  double dpar[128];
  std::vector<double> tmp(160);
  // No parameters are changed after this call, so the run shows the defaults: user test on,
  // preconditioner off.
  dcg_init(&n, x.data(), b.data(), &request, ipar, dpar, tmp.data());
  EXPECT_EQ(ipar[4], 40) << "default cap min(150, n)";
  EXPECT_EQ(dpar[0], 1e-6);
  int users = 0, products = 0, preconditioners = 0;
  for (;;) {
    dcg(&n, x.data(), b.data(), &request, ipar, dpar, tmp.data());
    if (request == 1) {
      ++products;
      mkl_dcsrsymv("U", &n, a.values.data(), a.rowStart.data(), a.columns.data(), tmp.data(), tmp.data() + 40);
    } else if (request == 2) {
      // The cap of 40 is far off, so this break ends the run. The fifth user request comes after
      // the initial product and five step products, hence six in all.
      if (++users == 5) break;  // the caller's own test decides to stop
    } else if (request == 3) {
      ++preconditioners;
    } else {
      break;
    }
  }
  EXPECT_EQ(users, 5);
  EXPECT_EQ(products, 6) << "one for the initial residual, one per step";
  EXPECT_EQ(preconditioners, 0);
  MKL_INT it = 0;
  dcg_get(&n, x.data(), b.data(), &request, ipar, dpar, tmp.data(), &it);
  EXPECT_EQ(it, 5);
}

TEST(ConjugateGradientRequests, AZeroResidualIsDoneAtOnce) {
  const Upper a = randomSpd(30, 2, 41);
  const std::vector<double> b(30, 0.0);
  std::vector<double> x(30, 0.0);
  // The start is already exact. Zero is not greater than 0 * 0, so the residual test holds even at
  // tolerance 0 and no step is taken, which would otherwise divide zero by zero.
  const RciRun run = runRci(a, b, x, 10, 0.0);
  EXPECT_EQ(run.request, 0);
  EXPECT_EQ(run.iterations, 0);
}

TEST(ConjugateGradientChecks, InitAndCheckRefuseInconsistentParameters) {
  double x[4] = {}, b[4] = {}, tmp[16], dpar[128];
  // `request` starts at a value none of the checks expects, so a call that failed to write it
  // would show.
  MKL_INT ipar[128], request = 7;
  const MKL_INT zero = 0, four = 4, five = 5;
  dcg_init(&zero, x, b, &request, ipar, dpar, tmp);
  EXPECT_EQ(request, -10000);
  dcg_init(&four, x, b, &request, ipar, dpar, tmp);
  ASSERT_EQ(request, 0);
  dcg_check(&five, x, b, &request, ipar, dpar, tmp);
  EXPECT_EQ(request, -1100) << "n differs from the one of dcg_init";
  dpar[0] = -1.0;
  dcg_check(&four, x, b, &request, ipar, dpar, tmp);
  EXPECT_EQ(request, -1100);
  // Restores a valid tolerance, so that the next check meets only the missing stopping tests.
  dpar[0] = 1e-6;
  ipar[7] = ipar[8] = ipar[9] = 0;
  dcg_check(&four, x, b, &request, ipar, dpar, tmp);
  EXPECT_EQ(request, -1001) << "no stopping test: corrected";
  EXPECT_EQ(ipar[7], 1);
  EXPECT_EQ(ipar[8], 1);
}

// ---- aligned allocation ------------------------------------------------------------------------

TEST(AlignedAllocation, BlocksAreAlignedAndTheHookFails) {
  // Sizes 1, 33 and 1000 are not multiples of 32, so alignment can't come from the size alone.
  for (std::size_t size : {std::size_t(1), std::size_t(33), std::size_t(1000)}) {
    void* p = mkl_malloc(size, 32);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % 32, 0u);
    mkl_free(p);
  }
  EXPECT_EQ(mkl_malloc(0, 32), nullptr);
  // Makes the next two allocations fail. Both must be used up here, or the remainder would hit a
  // later allocation; the third call shows that normal service resumes.
  zvMklFailAllocations(2);
  EXPECT_EQ(mkl_malloc(8, 32), nullptr);
  EXPECT_EQ(mkl_malloc(8, 32), nullptr);
  void* p = mkl_malloc(8, 32);
  EXPECT_NE(p, nullptr);
  mkl_free(p);
  mkl_free(nullptr);
  MKL_Free_Buffers();
}

}  // namespace
