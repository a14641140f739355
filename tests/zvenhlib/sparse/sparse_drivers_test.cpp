// The sparse solver drivers: results, thrown codes and progress kicks of the direct
// drivers (1x1 system, injected out-of-memory, an indefinite or malformed matrix, the
// release on every path); the conjugate gradient drivers at their limits, with few
// unknowns, against a plain Jacobi-PCG, bit for bit against the library's own routines at
// any thread count, and stopped from outside; and both on systems made from a photograph.
#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "platform/mkl/mkl_rci.h"
#include "platform/mkl/mkl_spblas.h"
#include "platform/mkl/mkl_test_hooks.h"
#include "tests/support/kick_counter.h"
#include "tests/support/param_names.h"
#include "testkit/png_rgb.h"
#include "testkit/sparse_systems.h"
#include "tests/support/temp_folder.h"
#include "zvenhlib/sparse/cg_drivers.h"
#include "zvenhlib/sparse/direct_drivers.h"
#include "zvutils/engine_errors.h"
#include "zvutils/progress.h"
#include "zvutils/trace.h"

namespace {

using zvtest::KickCounter;
using zvtest::Upper;

// A float copy of a matrix for the single-precision drivers.
struct FloatSystem {
  std::vector<float> values, b, x;
  std::vector<int> rowStart, columns;
  explicit FloatSystem(const Upper& a, const std::vector<double>& rhs)
      : values(a.values.begin(), a.values.end()), b(rhs.begin(), rhs.end()), x(a.n, 0.0f), rowStart(a.rowStart),
        columns(a.columns) {}
};

int thrownCode(const std::function<void()>& call) {
  try {
    call();
  } catch (int code) {
    return code;
  }
  return 0;
}

TEST(SolvePardiso, OneByOneGivesBOverDInBAndKicksThreeTimes) {
  float values[] = {4.0f}, b[] = {3.0f}, x[] = {0.0f};
  int rowStart[] = {1, 2}, columns[] = {1};
  KickCounter counter;
  EXPECT_EQ(solvePardiso(1, values, rowStart, columns, b, x, 1, 2), 0);
  EXPECT_FLOAT_EQ(b[0], 0.75f);
  EXPECT_EQ(counter.kicks(), 3);
  EXPECT_EQ(zvMklPardisoLiveHandles(), 0);
}

TEST(SolvePardiso, OutOfMemoryInTheFactorisationSkipsTheSolveAndReleases) {
  const Upper a = zvtest::randomSpd(300, 3, 41);
  FloatSystem s(a, zvtest::randomVector(a.n, 42));
  const std::vector<float> bBefore = s.b;
  KickCounter counter;
  zvMklPardisoOutOfMemoryAt(22);
  EXPECT_EQ(solvePardiso(a.n, s.values.data(), s.rowStart.data(), s.columns.data(), s.b.data(), s.x.data(), 1, 2), 1);
  EXPECT_EQ(s.b, bBefore) << "no phase 33";
  EXPECT_EQ(counter.kicks(), 1) << "only the analysis finished";
  EXPECT_EQ(zvMklPardisoLiveHandles(), 0) << "the release ran";
  zvMklPardisoOutOfMemoryAt(0);
}

// Each failing phase throws its own code, and the handle is released before the throw.
struct FailureCase {
  const char* name;
  int outOfMemoryPhase;  // 0: none, the matrix fails by itself
  bool indefinite, malformed;
  int expected;
};

class DirectFailures : public ::testing::TestWithParam<FailureCase> {};

TEST_P(DirectFailures, ThrowTheirPhaseCodeAndRelease) {
  const FailureCase& c = GetParam();
  // [[1, 2], [2, 1]] is indefinite; a second row starting at column 1 is malformed.
  float values[] = {c.indefinite ? 1.0f : 5.0f, 2.0f, c.indefinite ? 1.0f : 5.0f};
  int rowStart[] = {1, 3, 4};
  int columns[] = {1, 2, c.malformed ? 1 : 2};
  float b[] = {1.0f, 1.0f}, x[2] = {};
  double valuesD[] = {values[0], values[1], values[2]}, bD[] = {1.0, 1.0}, xD[2] = {};
  zvMklPardisoOutOfMemoryAt(c.outOfMemoryPhase);
  if (c.outOfMemoryPhase == 0) {
    EXPECT_EQ(thrownCode([&] { (void)solvePardiso(2, values, rowStart, columns, b, x, 1, 2); }), c.expected);
  }
  EXPECT_EQ(zvMklPardisoLiveHandles(), 0);
  // The double driver has no out-of-memory result: -2 throws as well.
  zvMklPardisoOutOfMemoryAt(c.outOfMemoryPhase);
  EXPECT_EQ(thrownCode([&] { (void)solvePardisoDouble(2, valuesD, rowStart, columns, bD, xD, 1, 2); }), c.expected);
  EXPECT_EQ(zvMklPardisoLiveHandles(), 0);
  zvMklPardisoOutOfMemoryAt(0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DirectFailures,
    ::testing::Values(FailureCase{"indefinite", 0, true, false, ERR_PARDISO_FACTOR},
                      FailureCase{"malformed", 0, false, true, ERR_PARDISO_ANALYSIS},
                      FailureCase{"doubleOutOfMemoryInAnalysis", 11, false, false, ERR_PARDISO_ANALYSIS},
                      FailureCase{"doubleOutOfMemoryInFactor", 22, false, false, ERR_PARDISO_FACTOR},
                      FailureCase{"doubleOutOfMemoryInSolve", 33, false, false, ERR_SOLVE}),
    zvtest::ParamName());

TEST(SolvePardiso, NonPositiveSizeIsAnAnalysisFailure) {
  float values[] = {1.0f}, b[] = {1.0f}, x[] = {0.0f};
  int rowStart[] = {1, 2}, columns[] = {1};
  EXPECT_EQ(thrownCode([&] { (void)solvePardiso(0, values, rowStart, columns, b, x, 1, 2); }), ERR_PARDISO_ANALYSIS);
  EXPECT_EQ(thrownCode([&] { (void)solvePardiso(-5, values, rowStart, columns, b, x, 1, 2); }), ERR_PARDISO_ANALYSIS);
}

// With the text trace on, a failed phase leaves the solver's explanation in the log (the
// results tell only out-of-memory apart); a solve that succeeds writes nothing.
struct TraceCase {
  const char* name;
  int outOfMemoryPhase;
  bool indefinite, malformed;
  const char* entry;  // expected in the log; "" for none
};

class DirectFailureTrace : public ::testing::TestWithParam<TraceCase> {
protected:
  void TearDown() override {
    setTrace(0, "/tmp/");
    zvMklPardisoOutOfMemoryAt(0);
  }
  zvtest::TempFolder folder;
  std::string log() const {
    std::ifstream in(folder.path + "/zvtrace_log.txt");
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
};

TEST_P(DirectFailureTrace, LogsThePhaseErrorAndWhy) {
  const TraceCase& c = GetParam();
  ASSERT_EQ(setTrace(1, folder.path.c_str()), 1);
  float values[] = {c.indefinite ? 1.0f : 5.0f, 2.0f, c.indefinite ? 1.0f : 5.0f};
  int rowStart[] = {1, 3, 4};
  int columns[] = {1, 2, c.malformed ? 1 : 2};
  float b[] = {1.0f, 1.0f}, x[2] = {};
  zvMklPardisoOutOfMemoryAt(c.outOfMemoryPhase);
  thrownCode([&] { (void)solvePardiso(2, values, rowStart, columns, b, x, 1, 2); });
  const std::string text = log();
  if (*c.entry) {
    EXPECT_NE(text.find(std::string(": pardiso\n -- ") + c.entry), std::string::npos) << text;
  } else {
    EXPECT_EQ(text.find("pardiso"), std::string::npos) << text;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DirectFailureTrace,
    ::testing::Values(TraceCase{"indefinite", 0, true, false, "phase 22: error -4: the matrix is not positive definite"},
                      TraceCase{"malformed", 0, false, true, "phase 11: error -1: "},
                      TraceCase{"outOfMemoryResult", 22, false, false, "phase 22: error -2: out of memory"},
                      TraceCase{"solved", 0, false, false, ""}),
    zvtest::ParamName());

TEST(SolvePardisoVariants, FlagOutOfCoreAndDoubleSolve) {
  const Upper a = zvtest::randomSpd(400, 3, 51);
  const std::vector<double> rhs = zvtest::randomVector(a.n, 52);
  const std::vector<double> exact = [&] {
    std::vector<double> v = rhs, x(a.n);
    Upper copy = a;
    EXPECT_EQ(solvePardisoDouble(a.n, copy.values.data(), copy.rowStart.data(), copy.columns.data(), v.data(),
                                 x.data(), 1, 2),
              1);
    EXPECT_EQ(v, rhs) << "the double driver leaves b";
    return x;
  }();
  EXPECT_LT(zvtest::relativeError(zvtest::denseProduct(a, exact), rhs), 1e-13);
  for (auto solver : {&solvePardisoFlag, &solvePardisoOutOfCore}) {
    FloatSystem s(a, rhs);
    EXPECT_EQ(solver(a.n, s.values.data(), s.rowStart.data(), s.columns.data(), s.b.data(), s.x.data(), 1, 2), 1);
    EXPECT_LT(zvtest::relativeError(std::vector<double>(s.b.begin(), s.b.end()), exact), 1e-5);
    FloatSystem t(a, rhs);
    zvMklPardisoOutOfMemoryAt(33);
    EXPECT_EQ(solver(a.n, t.values.data(), t.rowStart.data(), t.columns.data(), t.b.data(), t.x.data(), 1, 2), 0);
  }
  EXPECT_EQ(zvMklPardisoLiveHandles(), 0);
}

// ---- conjugate gradient ------------------------------------------------------------------

struct CgRun {
  int result;
  std::vector<double> x;
  int kicks;
};

CgRun runSolveCG(const Upper& a, const std::vector<double>& b, std::vector<double> x, int limit, double tolerance,
                 bool plain = false) {
  std::vector<double> tmp(4 * std::size_t(a.n));
  KickCounter counter;
  const int result = (plain ? solveCGPlain : solveCG)(a.n, a.values.data(), a.rowStart.data(), a.columns.data(),
                                                       b.data(), x.data(), tmp.data(), limit, tolerance);
  return {result, std::move(x), counter.kicks()};
}

TEST(SolveCG, AtItsLimitReturnsTheLimitAndTheReferenceIterate) {
  const Upper a = zvtest::randomSpd(2000, 4, 61);
  const std::vector<double> b = zvtest::randomVector(a.n, 62), start = zvtest::randomVector(a.n, 63);
  for (int limit : {1, 5, 17}) {
    const CgRun run = runSolveCG(a, b, start, limit, 0.0);
    EXPECT_EQ(run.result, limit);
    EXPECT_LT(zvtest::relativeError(run.x, zvtest::referencePcg(a, b, start, limit, nullptr)), 1e-10) << limit;
  }
}

// A run that ends at its limit or converges has an answer; one that stops because the
// matrix is not positive along its direction, or because its residual is no number, has
// none, and says so (the count alone reads as a run that stopped early).
TEST(SolveCG, TellsABreakdownFromTheLimit) {
  const Upper spd = zvtest::randomSpd(300, 4, 71);
  const std::vector<double> b = zvtest::randomVector(spd.n, 72);
  Upper indefinite;  // diag(1, -1) against b = (1, 1): the first direction has no curvature
  indefinite.n = 2;
  indefinite.values = {1.0, -1.0};
  indefinite.rowStart = {1, 2, 3};
  indefinite.columns = {1, 2};
  Upper noNumber = spd;
  noNumber.values[0] = std::numeric_limits<double>::quiet_NaN();
  struct Run {
    const Upper* a;
    std::vector<double> b;
    int limit;
    double tolerance;
    bool brokeDown;
  };
  for (const Run& r : {Run{&spd, b, 5, 0.0, false}, Run{&spd, b, 300, 1e-6, false},
                       Run{&indefinite, {1.0, 1.0}, 10, 1e-6, true}, Run{&noNumber, b, 10, 1e-6, true}}) {
    std::vector<double> x(std::size_t(r.a->n), 0.0), tmp(4 * std::size_t(r.a->n));
    bool brokeDown = !r.brokeDown;
    const int steps = solveCGTellingBreakdown(r.a->n, r.a->values.data(), r.a->rowStart.data(), r.a->columns.data(),
                                              r.b.data(), x.data(), tmp.data(), r.limit, r.tolerance, nullptr, brokeDown);
    EXPECT_GE(steps, 0);
    EXPECT_EQ(brokeDown, r.brokeDown) << r.a->n << " unknowns, limit " << r.limit;
  }
}

TEST(SolveCG, ThreeUnknownsTakeAtMostThreeStepsARun) {
  Upper a;
  a.n = 3;
  a.values = {4.0, 1.0, 0.5, 3.0, 1.0, 5.0};
  a.rowStart = {1, 4, 6, 7};
  a.columns = {1, 2, 3, 2, 3, 3};
  const std::vector<double> b{1.0, 2.0, 3.0};
  const CgRun first = runSolveCG(a, b, std::vector<double>(3, 0.5), 3, 1e-3);
  EXPECT_GE(first.result, 0);
  EXPECT_LE(first.result, 3);
  const CgRun second = runSolveCG(a, b, first.x, 3, 1e-5);
  EXPECT_GE(second.result, 0);
  EXPECT_LE(second.result, 3);
  EXPECT_LT(zvtest::relativeError(zvtest::denseProduct(a, second.x), b), 3.2e-3);
}

// With the preconditioner a run of k steps that ends at its limit calls the solver 2k + 2
// times: 20 steps are 42 calls (kicks after the 21st and the 42nd), 19 steps 40 calls.
TEST(SolveCG, KicksOnceEveryTwentyOneSolverCalls) {
  const Upper a = zvtest::randomSpd(500, 3, 71);
  const std::vector<double> b = zvtest::randomVector(a.n, 72), zero(a.n, 0.0);
  EXPECT_EQ(runSolveCG(a, b, zero, 20, 0.0).kicks, 2);
  EXPECT_EQ(runSolveCG(a, b, zero, 19, 0.0).kicks, 1);
  EXPECT_EQ(runSolveCG(a, b, zero, 20, 0.0, true).kicks, 0) << "the plain driver never kicks";
}

TEST(SolveCG, SetUpFailuresAreMinusOne) {
  const Upper a = zvtest::randomSpd(10, 2, 81);
  const std::vector<double> b(10, 1.0), x(10, 0.0);
  Upper empty = a;
  empty.n = 0;
  EXPECT_EQ(runSolveCG(empty, b, x, 10, 1e-5).result, -1) << "no unknowns";
  EXPECT_EQ(runSolveCG(a, b, x, -1, 1e-5).result, -1) << "negative limit";
  EXPECT_EQ(runSolveCG(a, b, x, 10, -1.0).result, -1) << "negative tolerance";
}

TEST(SolveCGPlain, StopsAtTheSmallerOfNAndItsLimitWithoutPreconditioner) {
  const Upper a = zvtest::randomSpd(30, 2, 91);
  const std::vector<double> b = zvtest::randomVector(a.n, 92), zero(a.n, 0.0);
  EXPECT_EQ(runSolveCG(a, b, zero, 1000, 0.0, true).result, 30);
  EXPECT_EQ(runSolveCG(a, b, zero, 7, 0.0, true).result, 7);
  // Converged, the plain and the preconditioned runs reach the same solution.
  const CgRun converged = runSolveCG(a, b, zero, 1000, 1e-28, true);
  const CgRun direct = runSolveCG(a, b, zero, 1000, 1e-28);
  EXPECT_LT(zvtest::relativeError(converged.x, direct.x), 1e-8);
}

// The driver's own product and diagonal solve give the bytes of the library's routines
// on one thread, whatever the threads: systems on the calling thread only, banded ones
// split into blocks, and blocks reached by rows far before them.
struct CgBitsCase {
  const char* name;
  int n;
  int farRows;        // rows given an entry near the matrix's end
  bool floatEntries;  // the entries off the diagonal rounded to floats (as the matting system's)
};

// The reverse-communication loop answered by the library's routines, as the driver did
// before it kept the product and the diagonal itself.
std::vector<double> libraryCg(const Upper& a, const std::vector<double>& b, std::vector<double> x, int steps) {
  const MKL_INT n = a.n;
  MKL_INT ipar[128], request = 0;
  double dpar[128];
  std::vector<double> tmp(4 * std::size_t(n));
  dcg_init(&n, x.data(), b.data(), &request, ipar, dpar, tmp.data());
  ipar[4] = steps;
  ipar[8] = 1;
  ipar[9] = 0;
  ipar[10] = 1;
  dpar[0] = 0.0;
  dcg_check(&n, x.data(), b.data(), &request, ipar, dpar, tmp.data());
  const double one = 1.0;
  const char diagonal[6] = {'D', 'L', 'N', 'F', ' ', ' '};
  for (;;) {
    dcg(&n, x.data(), b.data(), &request, ipar, dpar, tmp.data());
    if (request == 1)
      mkl_dcsrsymv("U", &n, a.values.data(), a.rowStart.data(), a.columns.data(), tmp.data(), tmp.data() + n);
    else if (request == 3)
      mkl_dcsrsv("N", &n, &one, diagonal, a.values.data(), a.columns.data(), a.rowStart.data(),
                 a.rowStart.data() + 1, tmp.data() + 2 * std::size_t(n), tmp.data() + 3 * std::size_t(n));
    else
      break;
  }
  return x;
}

// randomSpd with `count` rows spread over the first half joined to the last row (kept
// diagonally dominant).
Upper withFarEntries(Upper a, int count) {
  const int n = a.n;
  std::vector<std::vector<std::pair<int, double>>> rows(n);
  for (int i = 0; i < n; ++i)
    for (int k = a.rowStart[i] - 1; k < a.rowStart[i + 1] - 1; ++k) rows[i].push_back({a.columns[k] - 1, a.values[k]});
  for (int c = 0; c < count; ++c) {
    const int i = (c * (n / 2)) / std::max(1, count);
    if (rows[i].back().first == n - 1) continue;
    rows[i].push_back({n - 1, -0.25});
    rows[i][0].second += 0.25;
    rows[n - 1][0].second += 0.25;
  }
  Upper out;
  out.n = n;
  for (const auto& row : rows) {
    out.rowStart.push_back(int(out.values.size()) + 1);
    for (auto [j, v] : row) {
      out.columns.push_back(j + 1);
      out.values.push_back(v);
    }
  }
  out.rowStart.push_back(int(out.values.size()) + 1);
  return out;
}

class CgBits : public ::testing::TestWithParam<CgBitsCase> {};

TEST_P(CgBits, SameBytesAsTheLibraryRoutinesAtOneAndEightThreads) {
  const CgBitsCase& c = GetParam();
  Upper a = withFarEntries(zvtest::randomSpd(c.n, 4, 101), c.farRows);
  if (c.floatEntries)
    for (int i = 0; i < a.n; ++i)
      for (int k = a.rowStart[i]; k < a.rowStart[i + 1] - 1; ++k) a.values[k] = double(float(a.values[k]));
  const std::vector<double> b = zvtest::randomVector(a.n, 102), start = zvtest::randomVector(a.n, 103);
  const int before = omp_get_max_threads();
  omp_set_num_threads(1);
  const std::vector<double> reference = libraryCg(a, b, start, 30);
  for (int threads : {1, 8}) {
    omp_set_num_threads(threads);
    const CgRun run = runSolveCG(a, b, start, 30, 0.0);
    EXPECT_EQ(run.result, 30) << threads;
    EXPECT_EQ(run.x, reference) << threads << " threads";
  }
  omp_set_num_threads(before);
}

INSTANTIATE_TEST_SUITE_P(Systems, CgBits,
                         ::testing::Values(CgBitsCase{"callingThread", 3000, 0, false},
                                           CgBitsCase{"blocks", 60000, 0, false},
                                           CgBitsCase{"farRows", 60000, 9, false},
                                           CgBitsCase{"floatCallingThread", 3000, 0, true},
                                           CgBitsCase{"floatFarRows", 60000, 9, true}),
                         zvtest::ParamName());

TEST(SolveCG, AStopAlreadyGivenEndsAtTheFirstCallWithTheStart) {
  const Upper a = zvtest::randomSpd(500, 3, 111);
  const std::vector<double> b = zvtest::randomVector(a.n, 112), start = zvtest::randomVector(a.n, 113);
  std::vector<double> x = start, tmp(4 * std::size_t(a.n));
  const std::atomic<bool> stop{true};
  EXPECT_EQ(solveCGWithStop(a.n, a.values.data(), a.rowStart.data(), a.columns.data(), b.data(), x.data(), tmp.data(),
                            50, 0.0, stop),
            0);
  EXPECT_EQ(x, start);
}

// ---- systems made from a photograph -------------------------------------------------------

struct PhotoCase {
  const char* name;
  int x, y, width, height;
  double residualBound;   // relative residual of the direct solution, in double (measured 1.6e-6 .. 2.9e-6)
  double agreementBound;  // relative difference of the CG and direct solutions (measured 6.8e-5, 2.1e-3, 1.5e-3)
};

class PhotoSystems : public ::testing::TestWithParam<PhotoCase> {
protected:
  static const RgbImage& photo() {
    static const RgbImage image = loadPngRgb(ZV_TEST_DATA_DIR "/astronaut.png");
    return image;
  }
};

TEST_P(PhotoSystems, DirectResidualAndAgreementWithTheConjugateGradient) {
  const PhotoCase& c = GetParam();
  ASSERT_GT(photo().width, 0);
  const RgbImage crop = cropRgb(photo(), c.x, c.y, c.width, c.height);
  const zvtest::PhotoSystem sys = zvtest::photoLaplacian(crop.rgb.data(), c.width, c.height, 0.1, 1.0, 61);
  const Upper& a = sys.a;

  FloatSystem f(a, sys.b);
  ASSERT_EQ(solvePardiso(a.n, f.values.data(), f.rowStart.data(), f.columns.data(), f.b.data(), f.x.data(), 1, 2), 0);
  const std::vector<double> direct(f.b.begin(), f.b.end());
  // The matrix the solver saw is the float one: measure the residual against it.
  Upper rounded = a;
  for (double& v : rounded.values) v = double(float(v));
  std::vector<double> bRounded(sys.b.size());
  for (std::size_t i = 0; i < bRounded.size(); ++i) bRounded[i] = double(float(sys.b[i]));
  const double residual = zvtest::relativeError(zvtest::denseProduct(rounded, direct), bRounded);
  EXPECT_LT(residual, c.residualBound);

  // As the matting solver runs it: two runs of at most min(n, 500) steps from the same x.
  std::vector<double> x(a.n, 0.0), tmp(4 * std::size_t(a.n));
  Upper m = a;
  std::vector<double> b = sys.b;
  const int limit = std::min(a.n, 500);
  EXPECT_GE(solveCG(a.n, m.values.data(), m.rowStart.data(), m.columns.data(), b.data(), x.data(), tmp.data(), limit,
                    1e-3),
            0);
  EXPECT_GE(solveCG(a.n, m.values.data(), m.rowStart.data(), m.columns.data(), b.data(), x.data(), tmp.data(), limit,
                    1e-5),
            0);
  const double agreement = zvtest::relativeError(x, direct);
  EXPECT_LT(agreement, c.agreementBound);
  RecordProperty("residual", std::to_string(residual));
  RecordProperty("agreement", std::to_string(agreement));
  std::printf("%s: n %d, direct residual %.3g, CG vs direct %.3g\n", c.name, a.n, residual, agreement);
}

TEST_P(PhotoSystems, ConjugateGradientFollowsThePlainJacobiPcg) {
  const PhotoCase& c = GetParam();
  const RgbImage crop = cropRgb(photo(), c.x, c.y, c.width, c.height);
  const zvtest::PhotoSystem sys = zvtest::photoLaplacian(crop.rgb.data(), c.width, c.height, 0.1, 1.0, 61);
  const std::vector<double> start(sys.a.n, 0.25);
  const CgRun run = runSolveCG(sys.a, sys.b, start, 12, 0.0);
  EXPECT_EQ(run.result, 12);
  EXPECT_LT(zvtest::relativeError(run.x, zvtest::referencePcg(sys.a, sys.b, start, 12, nullptr)), 1e-10);
}

INSTANTIATE_TEST_SUITE_P(Astronaut, PhotoSystems,
                         ::testing::Values(PhotoCase{"face100x100", 180, 60, 100, 100, 4e-6, 1.5e-4},
                                           PhotoCase{"suit250x200", 100, 250, 250, 200, 4e-6, 3e-3},
                                           PhotoCase{"wide400x180", 50, 300, 400, 180, 4e-6, 3e-3}),
                         zvtest::ParamName());

}  // namespace
