// The direct solver's phase interface: residuals of its solutions in both precisions and
// orderings, refinement steps within their limit, several right-hand sides, malformed
// matrices and phase orders refused with -1 (never read out of bounds), an indefinite
// matrix refused with -4, injected out-of-memory failures per phase, and the release.
#include <dlfcn.h>
#include <sys/resource.h>
#include <unistd.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <stdlib.h>
#include <omp.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/mkl/mkl_pardiso.h"
#include "platform/mkl/mkl_test_hooks.h"
#include "platform/win/system.h"
#include "tests/support/child_process.h"
#include "tests/support/param_names.h"
#include "tests/support/temp_folder.h"
#include "testkit/sparse_systems.h"

namespace {

using zvtest::Upper;

// One call sequence of the phase interface over a matrix, with the caller's settings.
struct Solver {
  void* pt[64] = {};
  MKL_INT iparm[64] = {};
  MKL_INT maxfct = 1, mnum = 1, mtype = 2, nrhs = 1, perm = 0, msglvl = 0, dummy = 0;

  Solver(int ordering, bool single, bool intoB, int refinement) {
    iparm[0] = 1;
    iparm[1] = ordering;
    iparm[5] = intoB ? 1 : 0;
    iparm[7] = refinement;
    iparm[27] = single ? 1 : 0;
  }
  ~Solver() { phase(-1, 0, nullptr, nullptr, nullptr, &dummy, &dummy); }

  MKL_INT phase(MKL_INT which, MKL_INT n, const void* a, const MKL_INT* ia, const MKL_INT* ja, void* b, void* x) {
    MKL_INT error = 99;
    pardiso(pt, &maxfct, &mnum, &mtype, &which, &n, a, ia, ja, &perm, &nrhs, iparm, &msglvl, b, x, &error);
    return error;
  }
};

double relativeResidual(const Upper& a, const std::vector<double>& x, const std::vector<double>& b) {
  const std::vector<double> ax = zvtest::denseProduct(a, x);
  double r = 0, s = 0;
  for (std::size_t i = 0; i < b.size(); ++i) {
    r += (ax[i] - b[i]) * (ax[i] - b[i]);
    s += b[i] * b[i];
  }
  return std::sqrt(r / s);
}

struct SolveCase {
  const char* name;
  int ordering;
  bool single, intoB;
  double bound;
};

class DirectSolve : public ::testing::TestWithParam<SolveCase> {};

TEST_P(DirectSolve, ResidualIsSmallAndTheSolutionGoesWhereAsked) {
  const SolveCase& c = GetParam();
  const Upper a = zvtest::randomSpd(3000, 4, 5);
  const std::vector<double> b = zvtest::randomVector(a.n, 6);
  Solver s(c.ordering, c.single, c.intoB, 5);
  std::vector<double> x(a.n, 0.0), bIn = b;
  std::vector<float> af(a.values.begin(), a.values.end()), bf(b.begin(), b.end()), xf(a.n, 0.0f);
  const void* values = c.single ? static_cast<const void*>(af.data()) : a.values.data();
  void* bp = c.single ? static_cast<void*>(bf.data()) : bIn.data();
  void* xp = c.single ? static_cast<void*>(xf.data()) : x.data();
  ASSERT_EQ(s.phase(11, a.n, values, a.rowStart.data(), a.columns.data(), &s.dummy, &s.dummy), 0);
  ASSERT_EQ(s.phase(22, a.n, values, a.rowStart.data(), a.columns.data(), &s.dummy, &s.dummy), 0);
  EXPECT_GT(s.iparm[17], a.n) << "entries of the factor";
  ASSERT_EQ(s.phase(33, a.n, values, a.rowStart.data(), a.columns.data(), bp, xp), 0);
  EXPECT_LE(s.iparm[6], 5);
  std::vector<double> solution(a.n);
  for (int i = 0; i < a.n; ++i) {
    if (c.single)
      solution[i] = c.intoB ? bf[i] : xf[i];
    else
      solution[i] = c.intoB ? bIn[i] : x[i];
  }
  if (!c.intoB) {  // b is left as it was
    for (int i = 0; i < a.n; ++i) ASSERT_EQ(c.single ? double(bf[i]) : bIn[i], c.single ? double(float(b[i])) : b[i]);
  }
  EXPECT_LT(relativeResidual(a, solution, b), c.bound);
  EXPECT_EQ(zvMklPardisoLiveHandles(), 1);
}

INSTANTIATE_TEST_SUITE_P(Settings, DirectSolve,
                         ::testing::Values(SolveCase{"doubleNestedDissection", 3, false, false, 1e-13},
                                           SolveCase{"doubleAmdIntoB", 0, false, true, 1e-13},
                                           SolveCase{"singleNestedDissectionIntoB", 3, true, true, 2e-7},
                                           SolveCase{"singleMetisIntoX", 2, true, false, 2e-7}),
                         zvtest::ParamName());

// The 7-point Laplacian of a side^3 cube plus a small shift: its minimum-degree factor is
// dense, the kind of system nested dissection is for.
Upper cubeLaplacian(int side) {
  Upper a;
  a.n = side * side * side;
  a.rowStart.push_back(1);
  const auto index = [side](int x, int y, int z) { return (z * side + y) * side + x; };
  for (int z = 0; z < side; ++z)
    for (int y = 0; y < side; ++y)
      for (int x = 0; x < side; ++x) {
        a.values.push_back(6.01);
        a.columns.push_back(index(x, y, z) + 1);
        for (const int next : {x + 1 < side ? index(x + 1, y, z) : -1, y + 1 < side ? index(x, y + 1, z) : -1,
                               z + 1 < side ? index(x, y, z + 1) : -1})
          if (next >= 0) {
            a.values.push_back(-1.0);
            a.columns.push_back(next + 1);
          }
        a.rowStart.push_back(int(a.columns.size()) + 1);
      }
  return a;
}

struct OrderingCase {
  const char* name;
  Upper (*system)();
  bool dissectionPays;  // nested dissection gives a smaller factor than minimum degree
};

class DirectSolveOrdering : public ::testing::TestWithParam<OrderingCase> {};

// Nested dissection is used where it gives the cheaper factor (a cube) and minimum degree
// where nested dissection would only cost time and fill (a matting band's strip); both
// solve the system.
TEST_P(DirectSolveOrdering, NestedDissectionOnlyWhereItPays) {
  const Upper a = GetParam().system();
  const std::vector<double> b = zvtest::randomVector(a.n, 3);
  MKL_INT entries[2] = {};
  for (int k = 0; k < 2; ++k) {
    Solver s(k == 0 ? 0 : 3, false, false, 2);
    std::vector<double> bIn = b, x(a.n, 0.0);
    ASSERT_EQ(s.phase(12, a.n, a.values.data(), a.rowStart.data(), a.columns.data(), &s.dummy, &s.dummy), 0);
    entries[k] = s.iparm[17];
    ASSERT_EQ(s.phase(33, a.n, a.values.data(), a.rowStart.data(), a.columns.data(), bIn.data(), x.data()), 0);
    EXPECT_LT(relativeResidual(a, x, b), 1e-12);
  }
  if (GetParam().dissectionPays)
    EXPECT_LT(entries[1], entries[0] * 9 / 10) << "nested dissection's factor is smaller";
  else
    EXPECT_EQ(entries[1], entries[0]) << "minimum degree kept";
}

INSTANTIATE_TEST_SUITE_P(
    Systems, DirectSolveOrdering,
    ::testing::Values(OrderingCase{"cube", [] { return cubeLaplacian(24); }, true},
                      OrderingCase{"bandStrip", [] { return zvtest::gridLaplacian(32, 400, 2, 0.01); }, false}),
    zvtest::ParamName());

TEST(DirectSolveRefinement, NoStepsWhenNoneAreAllowedAndTwoRightHandSides) {
  const Upper a = zvtest::randomSpd(500, 3, 8);
  std::vector<double> b = zvtest::randomVector(a.n, 9), b2 = zvtest::randomVector(a.n, 10);
  std::vector<double> both(b);
  both.insert(both.end(), b2.begin(), b2.end());
  Solver s(3, false, true, 0);
  s.nrhs = 2;
  ASSERT_EQ(s.phase(13, a.n, a.values.data(), a.rowStart.data(), a.columns.data(), both.data(), &s.dummy), 0);
  EXPECT_EQ(s.iparm[6], 0);
  EXPECT_LT(relativeResidual(a, std::vector<double>(both.begin(), both.begin() + a.n), b), 1e-12);
  EXPECT_LT(relativeResidual(a, std::vector<double>(both.begin() + a.n, both.end()), b2), 1e-12);
}

TEST(DirectSolveRelease, ReleaseEmptiesTheHandle) {
  const Upper a = zvtest::randomSpd(50, 2, 3);
  {
    Solver s(3, false, false, 1);
    ASSERT_EQ(s.phase(12, a.n, a.values.data(), a.rowStart.data(), a.columns.data(), &s.dummy, &s.dummy), 0);
    EXPECT_NE(s.pt[0], nullptr);
    EXPECT_EQ(zvMklPardisoLiveHandles(), 1);
    EXPECT_EQ(s.phase(-1, a.n, nullptr, nullptr, nullptr, &s.dummy, &s.dummy), 0);
    EXPECT_EQ(s.pt[0], nullptr);
  }
  EXPECT_EQ(zvMklPardisoLiveHandles(), 0);
}

// A small well-formed matrix [[4, 1, 0], [1, 4, 1], [0, 1, 4]] and ways to break it.
struct MalformedCase {
  const char* name;
  int n;
  std::vector<MKL_INT> ia, ja;
  MKL_INT mtype, phase;
};

class DirectSolveRefuses : public ::testing::TestWithParam<MalformedCase> {};

TEST_P(DirectSolveRefuses, InconsistentInputIsMinusOne) {
  const MalformedCase& c = GetParam();
  const std::vector<double> values(16, 4.0);
  Solver s(3, false, true, 1);
  s.mtype = c.mtype;
  std::vector<double> b(8, 1.0);
  EXPECT_EQ(s.phase(c.phase, c.n, values.data(), c.ia.data(), c.ja.data(), b.data(), &s.dummy), -1);
  EXPECT_STRNE(zvMklPardisoMessage(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DirectSolveRefuses,
    ::testing::Values(MalformedCase{"nZero", 0, {1}, {1}, 2, 13}, MalformedCase{"nNegative", -3, {1}, {1}, 2, 13},
                      MalformedCase{"rowStartsFromZero", 3, {0, 2, 4, 5}, {1, 2, 2, 3, 3}, 2, 13},
                      MalformedCase{"rowWithoutEntries", 3, {1, 3, 3, 4}, {1, 2, 3}, 2, 13},
                      MalformedCase{"diagonalNotFirst", 3, {1, 3, 5, 6}, {1, 2, 3, 2, 3}, 2, 13},
                      MalformedCase{"columnsDescending", 3, {1, 4, 5, 6}, {1, 3, 2, 2, 3}, 2, 13},
                      MalformedCase{"columnBeyondN", 3, {1, 3, 5, 6}, {1, 2, 2, 9, 3}, 2, 13},
                      MalformedCase{"columnRepeated", 3, {1, 3, 5, 6}, {1, 1, 2, 3, 3}, 2, 13},
                      MalformedCase{"unsymmetricType", 3, {1, 3, 5, 6}, {1, 2, 2, 3, 3}, 11, 13},
                      MalformedCase{"factorBeforeAnalysis", 3, {1, 3, 5, 6}, {1, 2, 2, 3, 3}, 2, 22},
                      MalformedCase{"solveBeforeFactor", 3, {1, 3, 5, 6}, {1, 2, 2, 3, 3}, 2, 33},
                      MalformedCase{"unknownPhase", 3, {1, 3, 5, 6}, {1, 2, 2, 3, 3}, 2, 44}),
    zvtest::ParamName());

TEST(DirectSolveRefuses, IndefiniteMatrixIsMinusFourAtTheFactorisation) {
  // [[1, 2], [2, 1]]: eigenvalues 3 and -1.
  const std::vector<double> values{1.0, 2.0, 1.0};
  const std::vector<MKL_INT> ia{1, 3, 4}, ja{1, 2, 2};
  Solver s(3, false, true, 1);
  ASSERT_EQ(s.phase(11, 2, values.data(), ia.data(), ja.data(), &s.dummy, &s.dummy), 0);
  EXPECT_EQ(s.phase(22, 2, values.data(), ia.data(), ja.data(), &s.dummy, &s.dummy), -4);
  std::vector<double> b{1.0, 1.0};
  EXPECT_EQ(s.phase(33, 2, values.data(), ia.data(), ja.data(), b.data(), &s.dummy), -1) << "no factor to solve with";
}

// The one-based row a "not positive definite (pivot N)" message names; 0 without one.
int pivotRowOf(const std::string& why) {
  const std::size_t at = why.find("pivot ");
  return at == std::string::npos ? 0 : std::stoi(why.substr(at + 6));
}

// Blocks that share no entry, their rows interleaved round-robin into one matrix (each
// block's rows keep their order): global row of row r of block k in `rowOf[k][r]`.
struct BlockSystem {
  Upper whole;
  std::vector<std::vector<int>> rowOf;
};

BlockSystem interleave(const std::vector<Upper>& blocks) {
  BlockSystem s;
  s.rowOf.resize(blocks.size());
  std::vector<int> owner, local;
  for (int r = 0, placed = 1; placed; ++r) {
    placed = 0;
    for (std::size_t k = 0; k < blocks.size(); ++k)
      if (r < blocks[k].n) {
        s.rowOf[k].push_back(int(owner.size()));
        owner.push_back(int(k));
        local.push_back(r);
        placed = 1;
      }
  }
  s.whole.n = int(owner.size());
  s.whole.rowStart.push_back(1);
  for (int g = 0; g < s.whole.n; ++g) {
    const Upper& b = blocks[std::size_t(owner[std::size_t(g)])];
    const int r = local[std::size_t(g)];
    for (int e = b.rowStart[std::size_t(r)] - 1; e < b.rowStart[std::size_t(r) + 1] - 1; ++e) {
      s.whole.values.push_back(b.values[std::size_t(e)]);
      s.whole.columns.push_back(s.rowOf[std::size_t(owner[std::size_t(g)])][std::size_t(b.columns[std::size_t(e)] - 1)] + 1);
    }
    s.whole.rowStart.push_back(int(s.whole.columns.size()) + 1);
  }
  return s;
}

struct BlocksCase {
  const char* name;
  std::vector<Upper> (*blocks)();
  bool single;
  int minPieces, maxPieces;  // the split the analysis must make
  double agreement;   // largest difference to the blocks solved alone, relative to their largest value
};

class DirectSolveBlocks : public ::testing::TestWithParam<BlocksCase> {};

// A large matrix of independent blocks is split into pieces solved apart (a small one is
// not): its solution is the solution of every block solved alone, in the right rows.
TEST_P(DirectSolveBlocks, SolutionIsTheBlocksSolvedAlone) {
  const BlocksCase& c = GetParam();
  const std::vector<Upper> blocks = c.blocks();
  const BlockSystem s = interleave(blocks);
  const Upper& a = s.whole;
  const std::vector<double> b = zvtest::randomVector(a.n, 21);
  std::vector<float> af(a.values.begin(), a.values.end()), bf(b.begin(), b.end());
  std::vector<double> bd = b;
  Solver whole(3, c.single, true, 5);
  const void* values = c.single ? static_cast<const void*>(af.data()) : a.values.data();
  void* bp = c.single ? static_cast<void*>(bf.data()) : bd.data();
  ASSERT_EQ(whole.phase(11, a.n, values, a.rowStart.data(), a.columns.data(), &whole.dummy, &whole.dummy), 0);
  EXPECT_GE(zvMklPardisoLastPieceCount(), c.minPieces);
  EXPECT_LE(zvMklPardisoLastPieceCount(), c.maxPieces);
  ASSERT_EQ(whole.phase(23, a.n, values, a.rowStart.data(), a.columns.data(), bp, &whole.dummy), 0);
  EXPECT_LE(whole.iparm[6], 5);
  std::vector<double> solution(std::size_t(a.n));
  for (int i = 0; i < a.n; ++i) solution[std::size_t(i)] = c.single ? double(bf[std::size_t(i)]) : bd[std::size_t(i)];
  Upper solved = a;  // the matrix as the solver saw it
  if (c.single)
    for (double& v : solved.values) v = double(float(v));
  EXPECT_LT(relativeResidual(solved, solution, b), c.single ? 2e-6 : 1e-13);  // single: x rounded to float

  double largest = 0.0, worst = 0.0;
  MKL_INT entries = 0;
  for (std::size_t k = 0; k < blocks.size(); ++k) {
    const Upper& block = blocks[k];
    std::vector<double> part(std::size_t(block.n));
    for (int r = 0; r < block.n; ++r) part[std::size_t(r)] = b[std::size_t(s.rowOf[k][std::size_t(r)])];
    std::vector<float> partF(part.begin(), part.end()), valuesF(block.values.begin(), block.values.end());
    Solver alone(3, c.single, true, 5);
    ASSERT_EQ(alone.phase(13, block.n, c.single ? static_cast<const void*>(valuesF.data()) : block.values.data(),
                          block.rowStart.data(), block.columns.data(),
                          c.single ? static_cast<void*>(partF.data()) : part.data(), &alone.dummy),
              0);
    entries += alone.iparm[17];
    for (int r = 0; r < block.n; ++r) {
      const double mine = c.single ? double(partF[std::size_t(r)]) : part[std::size_t(r)];
      largest = std::max(largest, std::abs(mine));
      worst = std::max(worst, std::abs(mine - solution[std::size_t(s.rowOf[k][std::size_t(r)])]));
    }
  }
  EXPECT_LT(worst, c.agreement * largest);
  EXPECT_GT(whole.iparm[17], entries / 2) << "the factor entries of every piece are counted";
}

std::vector<Upper> equalStrips() { return std::vector<Upper>(12, zvtest::gridLaplacian(16, 64, 2, 0.01)); }
std::vector<Upper> unequalBlocks() {
  std::vector<Upper> blocks{zvtest::gridLaplacian(32, 300, 2, 0.01)};
  for (int k = 0; k < 5; ++k) blocks.push_back(zvtest::randomSpd(400, 3, 30 + unsigned(k)));
  for (int k = 0; k < 2; ++k) blocks.push_back(zvtest::gridLaplacian(16, 128, 1, 0.05));
  return blocks;
}
std::vector<Upper> smallBlocks() { return std::vector<Upper>(6, zvtest::gridLaplacian(8, 40, 2, 0.01)); }

INSTANTIATE_TEST_SUITE_P(Systems, DirectSolveBlocks,
                         ::testing::Values(BlocksCase{"equalStripsDouble", equalStrips, false, 2, 12, 1e-10},
                                           BlocksCase{"unequalBlocksSingle", unequalBlocks, true, 2, 15, 1e-6},
                                           BlocksCase{"smallBlocksNotSplit", smallBlocks, false, 1, 1, 1e-10}),
                         zvtest::ParamName());

// A block that is not positive definite fails the whole factorisation, and the message
// names a row of that block in the whole matrix's numbering.
TEST(DirectSolveBlocks, IndefiniteBlockFailsAndIsNamed) {
  std::vector<Upper> blocks(6, zvtest::gridLaplacian(16, 128, 2, 0.01));
  blocks[4] = zvtest::gridLaplacian(16, 128, 2, -0.5);
  const BlockSystem s = interleave(blocks);
  const Upper& a = s.whole;
  Solver whole(3, false, true, 1);
  ASSERT_EQ(whole.phase(11, a.n, a.values.data(), a.rowStart.data(), a.columns.data(), &whole.dummy, &whole.dummy), 0);
  ASSERT_GE(zvMklPardisoLastPieceCount(), 2);
  ASSERT_EQ(whole.phase(22, a.n, a.values.data(), a.rowStart.data(), a.columns.data(), &whole.dummy, &whole.dummy), -4);
  const std::string why = zvMklPardisoMessage();
  const int row = pivotRowOf(why) - 1;
  ASSERT_GE(row, 0) << why;
  const std::vector<int>& rows = s.rowOf[4];
  EXPECT_TRUE(std::find(rows.begin(), rows.end(), row) != rows.end()) << why;
}

struct CutCase {
  const char* name;
  int side, rows, radius;  // the band
  bool single;
  int minParts, maxParts;  // of the cut (0: not cut)
};

class DirectSolveCut : public ::testing::TestWithParam<CutCase> {};

// A large connected band is cut into parts factored apart around their separators (a
// small one is not, nor a strip so narrow that its separators' dense blocks would hold four
// times its whole factor): the solution is the whole system's, the same bytes on any threads.
TEST_P(DirectSolveCut, SolutionIsTheWholeSystemsOnAnyThreads) {
  const CutCase& c = GetParam();
  const Upper a = zvtest::gridLaplacian(c.side, c.rows, c.radius, 0.01);
  const std::vector<double> b = zvtest::randomVector(a.n, 17);
  const std::vector<float> af(a.values.begin(), a.values.end());
  const void* values = c.single ? static_cast<const void*>(af.data()) : a.values.data();
  const int outside = omp_get_max_threads();
  std::vector<std::vector<double>> solutions;
  for (const int threads : {1, 4}) {
    omp_set_num_threads(threads);
    std::vector<double> bd = b;
    std::vector<float> bf(b.begin(), b.end());
    void* bp = c.single ? static_cast<void*>(bf.data()) : bd.data();
    Solver s(3, c.single, true, 5);
    ASSERT_EQ(s.phase(11, a.n, values, a.rowStart.data(), a.columns.data(), &s.dummy, &s.dummy), 0);
    EXPECT_GE(zvMklPardisoLastDissectionParts(), c.minParts);
    EXPECT_LE(zvMklPardisoLastDissectionParts(), c.maxParts);
    ASSERT_EQ(s.phase(23, a.n, values, a.rowStart.data(), a.columns.data(), bp, &s.dummy), 0);
    EXPECT_GT(s.iparm[17], a.n) << "entries of the factor";
    std::vector<double> solution(std::size_t(a.n));
    for (int i = 0; i < a.n; ++i) solution[std::size_t(i)] = c.single ? double(bf[std::size_t(i)]) : bd[std::size_t(i)];
    solutions.push_back(solution);
  }
  omp_set_num_threads(outside);
  Upper solved = a;  // the matrix as the solver saw it
  if (c.single)
    for (double& v : solved.values) v = double(float(v));
  EXPECT_LT(relativeResidual(solved, solutions[0], b), c.single ? 2e-6 : 1e-13);  // single: x rounded to float
  EXPECT_TRUE(solutions[0] == solutions[1]) << "the solution depends on the threads";
}

INSTANTIATE_TEST_SUITE_P(Bands, DirectSolveCut,
                         ::testing::Values(CutCase{"bandDouble", 48, 1500, 2, false, 2, 16},
                                           CutCase{"bandSingle", 48, 1500, 2, true, 2, 16},
                                           CutCase{"radiusOneNotCut", 24, 3000, 1, false, 0, 0},
                                           CutCase{"smallBandNotCut", 16, 1000, 2, false, 0, 0}),
                         zvtest::ParamName());

// CHOLMOD's messages (here its warning that the matrix is not positive definite) go to
// standard error: standard output holds what the programs print as their result.
TEST(DirectSolveMessages, LibraryWarningsGoToStandardError) {
  const Upper a = zvtest::gridLaplacian(16, 64, 2, -0.5);
  Solver s(3, false, true, 1);
  ASSERT_EQ(s.phase(11, a.n, a.values.data(), a.rowStart.data(), a.columns.data(), &s.dummy, &s.dummy), 0);
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  const MKL_INT error = s.phase(22, a.n, a.values.data(), a.rowStart.data(), a.columns.data(), &s.dummy, &s.dummy);
  std::fflush(nullptr);
  const std::string err = ::testing::internal::GetCapturedStderr();
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(error, -4);
  EXPECT_EQ(out, "");
  EXPECT_NE(err.find("CHOLMOD warning"), std::string::npos) << err;
}

// The BLAS under CHOLMOD, found among the objects the process loaded: the library that
// defines dsyrk_ (libblas.so.3 through its alternative), and its threading.
struct LoadedBlas {
  std::string path;  // with its links resolved
  int parallel = -1; // openblas_get_parallel(): 0 one thread, 1 pthreads, 2 OpenMP; -1 not OpenBLAS
};

LoadedBlas loadedBlas() {
  LoadedBlas blas;
  void* const handle = dlopen("libblas.so.3", RTLD_NOW | RTLD_NOLOAD);
  if (!handle) return blas;
  void* const symbol = dlsym(handle, "dsyrk_");
  Dl_info info{};
  if (symbol && dladdr(symbol, &info) && info.dli_fname) {
    char resolved[PATH_MAX];
    blas.path = realpath(info.dli_fname, resolved) ? resolved : info.dli_fname;
    if (auto* parallel = reinterpret_cast<int (*)()>(dlsym(handle, "openblas_get_parallel"))) blas.parallel = parallel();
  }
  dlclose(handle);
  return blas;
}

// The factorisation's BLAS is OpenBLAS's OpenMP build (scripts/deps.sh pins it): its pthread
// build is not safe inside our parallel loops, and the reference BLAS is several times
// slower.
TEST(DirectSolveBlas, OpenBlasOpenMpBuildIsLoaded) {
  const Upper a = zvtest::gridLaplacian(64, 64, 2, 0.01);
  std::vector<double> b = zvtest::randomVector(a.n, 3);
  Solver s(3, false, true, 1);
  ASSERT_EQ(s.phase(13, a.n, a.values.data(), a.rowStart.data(), a.columns.data(), b.data(), &s.dummy), 0);
  const LoadedBlas blas = loadedBlas();
  EXPECT_NE(blas.path.find("openblas-openmp"), std::string::npos) << blas.path;
  EXPECT_EQ(blas.parallel, 2) << blas.path;
}

// A narrow band of the matting pattern: strips of level sets across it, so the analysis
// cuts it into parts that several threads factor at once.
Upper narrowBand() { return zvtest::gridLaplacian(48, 1500, 2, 0.01); }
Upper smallGrid() { return zvtest::gridLaplacian(64, 64, 2, 0.01); }

struct AddressSpaceCase {
  const char* name;
  Upper (*system)();
  int threads;       // the caller's OpenMP count
  int roomMb;        // address space left once the analysis is done
  MKL_INT expected;  // of the factorisation and solve
};

class DirectSolveAddressSpace : public ::testing::TestWithParam<AddressSpaceCase> {};

// Under an address-space limit that holds the factor but not the BLAS's work buffer (about
// 160 MB, which OpenBLAS maps at a thread's first call and retries for ever when it cannot)
// the factorisation answers -2 at once; with room it solves, on fewer threads than the
// caller's where the room holds fewer buffers than it has threads. The test runs itself
// again in a child that sets its own limit after the analysis, bounded by processor time.
TEST_P(DirectSolveAddressSpace, OutOfRoomIsMinusTwoNeverASpin) {
  const AddressSpaceCase& c = GetParam();
  const Upper a = c.system();
  std::vector<double> b = zvtest::randomVector(a.n, 9);
  const std::vector<double> rhs = b;
  if (!std::getenv("ZV_TEST_LIMITED_CHILD")) {
    zvtest::TempFolder folder;
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string filter = std::string("--gtest_filter=") + info->test_suite_name() + "." + info->name();
    zvtest::ChildSetting setting;
    setting.extraEnv = {"ZV_TEST_LIMITED_CHILD=1", "OMP_NUM_THREADS=" + std::to_string(c.threads)};
    const zvtest::ProgramAnswer child = zvtest::runChild(
        {std::filesystem::read_symlink("/proc/self/exe").string(), filter}, folder.path, 60000, setting);
    EXPECT_EQ(child.exitCode, 0) << "-2: killed past its processor time (a spin)\n" << child.out << child.err;
    return;
  }
  Solver s(3, false, true, 1);
  ASSERT_EQ(s.phase(11, a.n, a.values.data(), a.rowStart.data(), a.columns.data(), &s.dummy, &s.dummy), 0);
  const std::uint64_t mapped = zvwin::addressSpace().mapped;
  ASSERT_GT(mapped, 0u);
  const rlim_t bytes = rlim_t(mapped) + rlim_t(c.roomMb) * 1048576;
  const rlimit limit{bytes, bytes};
  ASSERT_EQ(setrlimit(RLIMIT_AS, &limit), 0);
  const MKL_INT error = s.phase(23, a.n, a.values.data(), a.rowStart.data(), a.columns.data(), b.data(), &s.dummy);
  ASSERT_EQ(error, c.expected) << zvMklPardisoMessage();
  if (error == 0) {
    EXPECT_LT(relativeResidual(a, b, rhs), 1e-10);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Limits, DirectSolveAddressSpace,
    ::testing::Values(AddressSpaceCase{"factorButNoBlasBuffer", smallGrid, 1, 40, -2},
                      AddressSpaceCase{"roomForBoth", smallGrid, 1, 1024, 0},
                      // Room for the cut's factor and two buffers, not eight: refused before.
                      AddressSpaceCase{"cutOnEightThreadsRoomForTwo", narrowBand, 8, 700, 0},
                      AddressSpaceCase{"cutOnEightThreadsRoomForNone", narrowBand, 8, 100, -2}),
    zvtest::ParamName());

struct CutRoadCase {
  const char* name;
  zvtest::Upper (*system)();
  bool cut;  // the road expected: the cut into parts, or the whole matrix
};

// A narrow band (strips of level sets across it), a compact square and a wide ring (rings
// of level sets around it, each a long dense separator) of the same matting pattern.
Upper compactSquare() {
  return zvtest::regionLaplacian(300, 300, 2, 0.01, [](int, int) { return true; });
}
Upper wideRing() {
  return zvtest::regionLaplacian(440, 330, 2, 0.01, [](int x, int y) {
    return !(x >= 110 && x < 330 && y >= 110 && y < 220);
  });
}

class DirectSolveCutRoad : public ::testing::TestWithParam<CutRoadCase> {};

// The cut is taken only where its parts' factors with their dense separator blocks hold at
// most half as many entries again as the whole matrix's factor (a narrow band: 1.3 times);
// otherwise (a compact square 5.4 times, a wide ring 3 times) the whole matrix is
// factored, and the factor holds no more entries than the whole analysis said.
TEST_P(DirectSolveCutRoad, CheaperOfTheCutAndTheWholeFactor) {
  const CutRoadCase& c = GetParam();
  const Upper a = c.system();
  ASSERT_GE(a.n, 65536) << "large enough to be weighed for a cut";
  std::vector<double> b = zvtest::randomVector(a.n, 5);
  const std::vector<double> rhs = b;
  Solver s(3, false, true, 2);
  ASSERT_EQ(s.phase(11, a.n, a.values.data(), a.rowStart.data(), a.columns.data(), &s.dummy, &s.dummy), 0);
  double cutEntries = 0.0, wholeEntries = 0.0;
  zvMklPardisoLastCutWeighed(&cutEntries, &wholeEntries);
  const int parts = zvMklPardisoLastDissectionParts();
  ASSERT_GT(cutEntries, 0.0);
  ASSERT_GT(wholeEntries, 0.0);
  if (c.cut) {
    EXPECT_GE(parts, 2);
    EXPECT_LE(cutEntries, 1.5 * wholeEntries);
  } else {
    EXPECT_EQ(parts, 0) << "cut: " << cutEntries << " entries against " << wholeEntries << " whole";
    EXPECT_GT(cutEntries, 1.5 * wholeEntries);
  }
  ASSERT_EQ(s.phase(23, a.n, a.values.data(), a.rowStart.data(), a.columns.data(), b.data(), &s.dummy), 0);
  EXPECT_LE(double(s.iparm[17]), c.cut ? cutEntries : wholeEntries);
  EXPECT_LT(relativeResidual(a, b, rhs), 1e-12);
}

INSTANTIATE_TEST_SUITE_P(Regions, DirectSolveCutRoad,
                         ::testing::Values(CutRoadCase{"narrowBandCut", narrowBand, true},
                                           CutRoadCase{"compactSquareWhole", compactSquare, false},
                                           CutRoadCase{"wideRingWhole", wideRing, false}),
                         zvtest::ParamName());

struct IndefiniteCutCase {
  const char* name;
  double shift;  // of the band's diagonal
};

class DirectSolveCutRefuses : public ::testing::TestWithParam<IndefiniteCutCase> {};

// A cut band that is not positive definite is refused with -4 and a row of the band named,
// whether a part fails (a large negative shift) or only the separators' system does (the
// graph Laplacian shifted just below zero: every part is positive definite, the whole not).
TEST_P(DirectSolveCutRefuses, NotPositiveIsMinusFourWithItsPivot) {
  const Upper a = zvtest::gridLaplacian(48, 1500, 2, GetParam().shift);
  Solver s(3, false, true, 1);
  ASSERT_EQ(s.phase(11, a.n, a.values.data(), a.rowStart.data(), a.columns.data(), &s.dummy, &s.dummy), 0);
  ASSERT_GE(zvMklPardisoLastDissectionParts(), 2);
  ASSERT_EQ(s.phase(22, a.n, a.values.data(), a.rowStart.data(), a.columns.data(), &s.dummy, &s.dummy), -4);
  const std::string why = zvMklPardisoMessage();
  const int row = pivotRowOf(why);
  EXPECT_GE(row, 1) << why;
  EXPECT_LE(row, a.n) << why;
}

INSTANTIATE_TEST_SUITE_P(Shifts, DirectSolveCutRefuses,
                         ::testing::Values(IndefiniteCutCase{"inAPart", -0.5},
                                           IndefiniteCutCase{"onlyAsAWhole", -1e-5}),
                         zvtest::ParamName());

struct ThreadCountCase {
  const char* name;
  double shift;      // of the grid Laplacian's diagonal: below zero it is indefinite
  MKL_INT expected;  // of the whole solve
};

class DirectSolveThreadCount : public ::testing::TestWithParam<ThreadCountCase> {};

// A lone piece is factored with the thread's OpenMP count at one (the BLAS follows it);
// the caller has its own count back after the phases, solved or failed.
TEST_P(DirectSolveThreadCount, CallersCountIsKept) {
  const ThreadCountCase& c = GetParam();
  const Upper a = zvtest::gridLaplacian(16, 64, 2, c.shift);
  std::vector<double> b = zvtest::randomVector(a.n, 4);
  const int outside = omp_get_max_threads();
  omp_set_num_threads(3);
  MKL_INT error = 0;
  int pieces = 0;
  {
    Solver s(3, false, true, 1);
    error = s.phase(13, a.n, a.values.data(), a.rowStart.data(), a.columns.data(), b.data(), &s.dummy);
    pieces = zvMklPardisoLastPieceCount();
  }
  const int after = omp_get_max_threads();
  omp_set_num_threads(outside);
  EXPECT_EQ(pieces, 1);
  EXPECT_EQ(error, c.expected);
  EXPECT_EQ(after, 3);
}

INSTANTIATE_TEST_SUITE_P(Phases, DirectSolveThreadCount,
                         ::testing::Values(ThreadCountCase{"solved", 0.01, 0},
                                           ThreadCountCase{"notPositive", -0.5, -4}),
                         zvtest::ParamName());

class DirectSolveOutOfMemory : public ::testing::TestWithParam<int> {};

TEST_P(DirectSolveOutOfMemory, InjectedAtOnePhaseOnly) {
  const int failing = GetParam();
  const Upper a = zvtest::randomSpd(200, 3, 4);
  std::vector<double> b = zvtest::randomVector(a.n, 5);
  Solver s(3, false, true, 1);
  zvMklPardisoOutOfMemoryAt(failing);
  for (int phase : {11, 22, 33}) {
    const MKL_INT e = s.phase(phase, a.n, a.values.data(), a.rowStart.data(), a.columns.data(),
                              phase == 33 ? static_cast<void*>(b.data()) : &s.dummy, &s.dummy);
    EXPECT_EQ(e, phase == failing ? -2 : 0) << phase;
    if (e) break;
  }
  // The hook is spent: the same sequence runs through now.
  Solver again(3, false, true, 1);
  EXPECT_EQ(again.phase(13, a.n, a.values.data(), a.rowStart.data(), a.columns.data(), b.data(), &again.dummy), 0);
}

INSTANTIATE_TEST_SUITE_P(Phases, DirectSolveOutOfMemory, ::testing::Values(11, 22, 33), zvtest::ParamName());

// Injected loss of definiteness: the next two factorisations report -4, the third runs.
TEST(DirectSolveNotPositive, InjectedFactorisations) {
  const Upper a = zvtest::randomSpd(200, 3, 4);
  zvMklPardisoNotPositive(2);
  for (const MKL_INT expected : {-4, -4, 0}) {
    Solver s(3, false, true, 1);
    ASSERT_EQ(s.phase(11, a.n, a.values.data(), a.rowStart.data(), a.columns.data(), &s.dummy, &s.dummy), 0);
    EXPECT_EQ(s.phase(22, a.n, a.values.data(), a.rowStart.data(), a.columns.data(), &s.dummy, &s.dummy), expected);
  }
}

}  // namespace
