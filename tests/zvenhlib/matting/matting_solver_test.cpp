// The matting solver: band and window counts, the compressed rows it hands the solver,
// the window affinities, size limits, level rescale, write-back, sharpening, progress
// kicks, the mended faults (stray known bytes, bad levels, missing buffers, a system
// without constraints), the sisters against their live routines, and the alpha error on
// composites of two photographs with both solvers.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <omp.h>
#include <unistd.h>

#include <algorithm>
#include <thread>
#include <iterator>
#include <fstream>
#include <filesystem>
#include <cstdlib>
#include <chrono>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <limits>
#include <string>
#include <vector>

#include "platform/ipp/ipp_gauss_fixed.h"
#include "platform/mkl/mkl_test_hooks.h"
#include "tests/support/child_process.h"
#include "testkit/matting_composite.h"
#include "tests/support/kick_counter.h"
#include "tests/support/param_names.h"
#include "testkit/png_rgb.h"
#include "tests/support/temp_folder.h"
#include "zvenhlib/matting/matting_solver.h"
#include "zvenhlib/matting/matting_window.h"
#include "zvutils/engine_errors.h"
#include "zvutils/progress.h"

namespace {

using zvtest::KickCounter;
using Plane = GIMG<unsigned char>;

// A small scene: three colour planes of a smooth pattern and a mask, all `width` a row.
struct Scene {
  int width, height;
  std::vector<unsigned char> r, g, b, known, mask;
  // Colours are cast to a byte, so wide scenes wrap round: x = 40, y = 0 gives 320 in the red
  // plane, stored as 64. Known pixels start as 0 in the left half and 255 in the right, so a solve
  // has both values to spread from.
  Scene(int w, int h) : width(w), height(h), r(w * h), g(w * h), b(w * h), known(w * h, 255), mask(w * h, 0) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const int i = y * w + x;
        r[i] = static_cast<unsigned char>(40 + 7 * x + 3 * y);
        g[i] = static_cast<unsigned char>(200 - 5 * x + (x * y) % 17);
        b[i] = static_cast<unsigned char>(90 + 11 * ((x + 2 * y) % 9));
        mask[i] = x < w / 2 ? 0 : 255;
      }
  }
  const unsigned char* planes[3] = {};
  // Fills the pointers again at each call, so they point into this object's own vectors even after
  // a Scene was copied. The returned array lives in the Scene and must not outlive it.
  const unsigned char* const* p() {
    planes[0] = r.data();
    planes[1] = g.data();
    planes[2] = b.data();
    return planes;
  }
  // Sets both planes together: solveTile takes the known mask and the alpha mask as separate
  // arguments, while solve is given the mask alone and has to find the unknown pixels from its
  // values.
  void unknown(int x, int y) {
    known[y * width + x] = 0;
    mask[y * width + x] = 127;
  }
};

// ---- windows ----

class UniformWindow : public ::testing::TestWithParam<double> {};

// In a window of one colour the deviations from the mean are zero, so the colour term drops out
// and 1/9 is left whatever the epsilon. The comparison is made in float because the mean of nine
// equal doubles may still be off in its last bits.
TEST_P(UniformWindow, AllEightyOneAffinitiesAreOneNinth) {
  double I[3][9], V[9][9];
  for (int i = 0; i < 9; ++i) {
    I[0][i] = 37 / 255.0;
    I[1][i] = 200 / 255.0;
    I[2][i] = 1.0;
  }
  matting::windowAffinities(I, GetParam(), V);
  for (int i = 0; i < 9; ++i)
    for (int j = 0; j < 9; ++j) EXPECT_EQ(float(V[i][j]), float(1.0 / 9.0)) << i << "," << j;
}

INSTANTIATE_TEST_SUITE_P(Epsilons, UniformWindow, ::testing::Values(1e-7, 1e-3, 10.0), zvtest::ParamName());

// The three channels follow different patterns (0, 29, 58...; 0, 71, 142, 213, 29...; 0, 13, 52,
// 117, 208...), so the window's colours do not lie on one line and the covariance is a full one.
TEST(WindowAffinities, RowsSumToOneAndTheMatrixIsSymmetric) {
  double I[3][9], V[9][9];
  for (int i = 0; i < 9; ++i) {
    I[0][i] = (i * 29 % 255) / 255.0;
    I[1][i] = (i * 71 % 255) / 255.0;
    I[2][i] = (i * i * 13 % 255) / 255.0;
  }
  matting::windowAffinities(I, 1e-7, V);
  for (int i = 0; i < 9; ++i) {
    double sum = 0;
    for (int j = 0; j < 9; ++j) {
      sum += V[i][j];
      EXPECT_NEAR(V[i][j], V[j][i], 1e-9);
    }
    EXPECT_NEAR(sum, 1.0, 1e-6) << "J sums to 0 along a row: only the 1/9 terms remain";
  }
}

// The image is 4 wide and the window starts at column 1, so a gatherer that took the window's
// width for the row step, or forgot the offset, would pick up other values. The steps are in
// bytes: 12 for the packed rows, 4 for a plane, 16 for the floats.
TEST(WindowGatherers, AgreeWithEachOther) {
  unsigned char rgb[3 * 12];
  unsigned char planes[3][4 * 3];
  float fl[4 * 3];
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x)
      for (int k = 0; k < 3; ++k) {
        const unsigned char v = static_cast<unsigned char>(17 * x + 61 * y + 97 * k);
        rgb[y * 12 + x * 3 + k] = v;
        planes[k][y * 4 + x] = v;
        // Halving a byte is exact in float, so the checks below can ask for equality. The nine
        // values of the window differ from one another (17x + 61y, halved), so equal values at the
        // same index also prove the same pixel order.
        if (k == 0) fl[y * 4 + x] = v * 0.5f;
      }
  double window[27], bytes[9], widened[9];
  float floats[9];
  matting::gatherWindowRGB(rgb + 3, 12, window);
  for (int k = 0; k < 3; ++k) {
    matting::gatherWindowBytes(planes[k] + 1, 4, bytes);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(window[k * 9 + i], bytes[i]);
  }
  matting::gatherWindow(fl + 1, 4 * sizeof(float), floats);
  matting::gatherWindowWidened(fl + 1, 4 * sizeof(float), widened);
  int idx[9];
  // The indices are asked for by the window's centre, (2, 1), while the gatherers above take a
  // pointer to its top left pixel, column 1 of row 0. Both name the same nine pixels.
  matting::windowPixelIndices(2, 1, 4, idx);
  for (int i = 0; i < 9; ++i) {
    EXPECT_EQ(double(floats[i]), widened[i]);
    EXPECT_EQ(floats[i], fl[idx[i]]);
  }
}

// ---- the system ----

TEST(MattingSystem, OneUnknownPixelGivesNineWindowsAndTwentyFiveRows) {
  // The unknown pixel lies far enough inside that its surroundings are not cut off: the nine 3 x 3
  // windows holding it have centres in columns 4 to 6 and rows 3 to 5, and together cover columns
  // 3 to 7 and rows 2 to 6, which is 25 pixels.
  Scene s(11, 9);
  s.unknown(5, 4);
  MattingSolver solver;
  std::int64_t n = 0;
  std::vector<int> rowStart, columns;
  // The observer sees the system on its way to the solver and copies it, so that it can be checked
  // after solveTile has returned. An ASSERT inside the lambda leaves only the lambda, not the
  // test.
  solver.systemObserver = [&](std::int64_t size, const int* rs, const int* cols, const float* vf, const double*) {
    n = size;
    ASSERT_NE(vf, nullptr);
    rowStart.assign(rs, rs + size + 1);
    // Row starts count from 1, so the start after the last row is the number of entries plus one;
    // hence the minus one here and in the size check below.
    columns.assign(cols, cols + rs[size] - 1);
  };
  KickCounter counter;
  ASSERT_EQ(solver.solveTile(s.p(), s.width, s.width, s.height, s.known.data(), s.width, s.mask.data(), s.width), 0);
  EXPECT_EQ(counter.kicks(), 8);
  EXPECT_EQ(solver.entryRoom, 9 * 50) << "9 windows";
  EXPECT_EQ(n, 25);
  ASSERT_EQ(rowStart.size(), 26u);
  EXPECT_EQ(rowStart[0], 1);
  EXPECT_EQ(rowStart[25], int(columns.size()) + 1);
  // Just the upper triangle is stored: a row begins with its own column and the columns then rise
  // strictly, which also rules out doubled entries. rowStart[j] counts from 1, so used as a plain
  // index it already names the entry after the diagonal.
  for (int j = 0; j < 25; ++j) {
    EXPECT_EQ(columns[rowStart[j] - 1], j + 1) << "row " << j << " starts with its diagonal";
    for (int k = rowStart[j]; k < rowStart[j + 1] - 1; ++k) EXPECT_LT(columns[k - 1], columns[k]);
  }
  // Band pixels other than the unknown one keep their value.
  for (int y = 0; y < s.height; ++y)
    for (int x = 0; x < s.width; ++x)
      if (!(x == 5 && y == 4)) {
        EXPECT_EQ(s.mask[y * s.width + x], x < s.width / 2 ? 0 : 255);
      }
  EXPECT_NE(s.mask[4 * s.width + 5], 127) << "the unknown pixel was written";
}

// The system assembled the plain way: every window in row-major order adds its affinities
// (float) to the pixel pairs and degrees, the band (within two pixels of an unknown one) is
// numbered row-major, and each row holds its pairs by column.
struct PlainSystem {
  // Both arrays count from 1, as the solver's do, so they can be compared with the observed ones
  // directly.
  std::vector<int> rowStart, columns;
  std::vector<float> values;
};

PlainSystem plainSystem(const Scene& s) {
  const int w = s.width, h = s.height;
  // True when a pixel within `reach` in both directions passes the test. Clamping at the border
  // only repeats pixels that are within reach anyway, so it cannot find a false neighbour.
  const auto near = [&](int x, int y, int reach, auto&& test) {
    for (int dy = -reach; dy <= reach; ++dy)
      for (int dx = -reach; dx <= reach; ++dx)
        if (test(std::clamp(x + dx, 0, w - 1), std::clamp(y + dy, 0, h - 1))) return true;
    return false;
  };
  const auto unknownAt = [&](int x, int y) { return s.known[std::size_t(y * w + x)] == 0; };
  // The map's order does the sorting: pairs come out by first pixel and then by second, which is
  // the row and column order of the compressed rows, since the band is numbered in pixel order
  // too.
  std::map<std::pair<int, int>, float> pairs;
  std::vector<float> degree(std::size_t(w * h), 0.0f);
  for (int y = 1; y < h - 1; ++y)
    for (int x = 1; x < w - 1; ++x) {
      // Only windows that hold an unknown pixel count: a centre within one pixel of it. Their own
      // pixels are then within two, so the pixels of a pair are in the band numbered below.
      if (!near(x, y, 1, unknownAt)) continue;
      double I[3][9], V[9][9];
      const std::vector<unsigned char>* planes[3] = {&s.r, &s.g, &s.b};
      for (int k = 0; k < 3; ++k) matting::gatherWindowBytes(planes[k]->data() + (y - 1) * w + (x - 1), w, I[k]);
      matting::windowAffinities(I, 1e-7, V);
      int p[9];
      matting::windowPixelIndices(x, y, w, p);
      for (int i = 0; i < 9; ++i)
        for (int j = 0; j < 9; ++j) {
          // The degree takes the whole row of the window's matrix, so it must come before the skip
          // of the lower triangle. The sums are kept in float and in this order because the test
          // compares them bit for bit, and float sums depend on the order.
          degree[std::size_t(p[i])] += float(V[i][j]);
          if (p[i] > p[j]) continue;
          // try_emplace leaves an existing entry alone and reports it as not fresh, so a pair's
          // first affinity is stored once and later ones are added to it.
          const auto [at, fresh] = pairs.try_emplace({p[i], p[j]}, float(V[i][j]));
          if (!fresh) at->second += float(V[i][j]);
        }
    }
  // Band numbers run in row-major order from 0; -1 marks a pixel outside the band, which gets no
  // row.
  std::vector<int> unknownOf(std::size_t(w * h), -1);
  int n = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (near(x, y, 2, unknownAt)) unknownOf[std::size_t(y * w + x)] = n++;
  PlainSystem sys;
  auto pair = pairs.begin();
  for (int pixel = 0; pixel < w * h; ++pixel) {
    const int j = unknownOf[std::size_t(pixel)];
    if (j < 0) continue;
    sys.rowStart.push_back(int(sys.columns.size()) + 1);
    const float knownWeight = s.known[std::size_t(pixel)] != 0 ? 255.0f : 0.0f;
    const std::size_t first = sys.columns.size();
    // One iterator walks the map alongside the pixels. This works because pairs start only at band
    // pixels: a pair belonging to a skipped pixel would hold the iterator there and leave the
    // later rows without entries.
    for (; pair != pairs.end() && pair->first.first == pixel; ++pair) {
      const int k = unknownOf[std::size_t(pair->first.second)];
      sys.columns.push_back(k + 1);
      // The diagonal is the degree without the pixel's affinity to itself, plus 255 for a known
      // pixel; other entries are the negated affinity. A known pixel in a single window of one
      // colour gets 255 + 1 - 1/9, about 255.89, beside entries of about -0.11.
      sys.values.push_back(k == j ? knownWeight + degree[std::size_t(pixel)] - pair->second : -pair->second);
    }
    // A row must not be empty: without a pair it still gets its diagonal, here just the known
    // weight.
    if (sys.columns.size() == first) {
      sys.columns.push_back(j + 1);
      sys.values.push_back(knownWeight);
    }
  }
  // The closing start, one past the last entry, gives the last row its end.
  sys.rowStart.push_back(int(sys.columns.size()) + 1);
  return sys;
}

struct AssemblyCase {
  const char* name;
  int width, height;
  int threads;
};

class MattingAssembly : public ::testing::TestWithParam<AssemblyCase> {};

// The solver hands the direct solve exactly the plainly assembled system (same entries,
// same float sums in the same order), whatever the threads and however many batches of
// window rows the image takes.
TEST_P(MattingAssembly, SystemIsThePlainAssembly) {
  const AssemblyCase& c = GetParam();
  Scene s(c.width, c.height);
  for (int y = 0; y < c.height; ++y)  // a wavy band and a few separate specks
    for (int x = 0; x < c.width; ++x) {
      // The band is seven pixels wide and swings by up to five about the middle column. In the 40
      // x 30 scene it stays within columns 12 to 28, so the one speck there, at (5, 7), forms a
      // part of the system not joined to it.
      const int edge = c.width / 2 + int(6.0 * std::sin(y * 0.3));
      if (std::abs(x - edge) <= 3 || (x % 37 == 5 && y % 23 == 7)) s.unknown(x, y);
    }
  const PlainSystem expected = plainSystem(s);
  PlainSystem seen;
  MattingSolver solver;
  solver.systemObserver = [&](std::int64_t size, const int* rs, const int* cols, const float* vf, const double*) {
    ASSERT_NE(vf, nullptr);
    seen.rowStart.assign(rs, rs + size + 1);
    seen.columns.assign(cols, cols + rs[size] - 1);
    seen.values.assign(vf, vf + rs[size] - 1);
  };
  const int before = omp_get_max_threads();
  omp_set_num_threads(c.threads);
  const int rc = solver.solveTile(s.p(), s.width, s.width, s.height, s.known.data(), s.width, s.mask.data(), s.width);
  // The thread count outlives the test, so it is put back before the first ASSERT, which could
  // leave the test early.
  omp_set_num_threads(before);
  ASSERT_EQ(rc, 0);
  // The structure is compared before the values, so a difference in the band or in the pairing
  // shows as such and not as a long list of wrong numbers.
  EXPECT_EQ(seen.rowStart, expected.rowStart);
  EXPECT_EQ(seen.columns, expected.columns);
  ASSERT_EQ(seen.values.size(), expected.values.size());
  for (std::size_t e = 0; e < seen.values.size(); ++e) ASSERT_EQ(seen.values[e], expected.values[e]) << "entry " << e;
}

// The first two cases differ only in the thread count, so a failure of one alone points at the
// order in which threads add their sums; the tall case adds the batches.
INSTANTIATE_TEST_SUITE_P(Scenes, MattingAssembly,
                         ::testing::Values(AssemblyCase{"smallOneThread", 40, 30, 1},
                                           AssemblyCase{"smallEightThreads", 40, 30, 8},
                                           AssemblyCase{"tallManyBatchesEightThreads", 700, 120, 8}),
                         zvtest::ParamName());

// No window is centred on the border, so the corner pixel belongs to a single one, centred at (1,
// 1). The known pixels are all 255 here, and the limit of 250 leaves room for the solver's error
// and for the truncation to a byte.
TEST(MattingSystem, CornerPixelIsSolved) {
  Scene s(8, 8);
  std::fill(s.mask.begin(), s.mask.end(), 255);
  s.unknown(0, 0);
  MattingSolver solver;
  ASSERT_EQ(solver.solveTile(s.p(), s.width, s.width, s.height, s.known.data(), s.width, s.mask.data(), s.width), 0);
  EXPECT_GE(s.mask[0], 250) << "surrounded by kept pixels";
}

// One case has no unknown pixel; the other two have one, but a side of 2, in which no 3 x 3 window
// fits.
struct NothingCase {
  const char* name;
  int width, height;
  bool anyUnknown;
};

class NothingToSolve : public ::testing::TestWithParam<NothingCase> {};

TEST_P(NothingToSolve, ReturnsFourAndTouchesNothing) {
  const NothingCase& c = GetParam();
  Scene s(c.width, c.height);
  if (c.anyUnknown) s.unknown(0, 0);
  const std::vector<unsigned char> before = s.mask;
  MattingSolver solver;
  KickCounter counter;
  // Code 4 comes back before the first progress kick and before any write. Callers see it as a
  // return value, unlike the solver's failures, which are thrown.
  EXPECT_EQ(solver.solveTile(s.p(), s.width, s.width, s.height, s.known.data(), s.width, s.mask.data(), s.width), 4);
  EXPECT_EQ(s.mask, before);
  EXPECT_EQ(counter.kicks(), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, NothingToSolve,
                         ::testing::Values(NothingCase{"allKnown", 9, 9, false}, NothingCase{"twoWide", 2, 9, true},
                                           NothingCase{"twoHigh", 9, 2, true}),
                         zvtest::ParamName());

// The known mask and the alpha mask are left out in turn, with an unknown pixel present, so the 4
// comes from the missing buffer and not from having nothing to solve.
TEST(MattingSystem, MissingBuffersReturnFour) {
  Scene s(9, 9);
  s.unknown(4, 4);
  const std::vector<unsigned char> before = s.mask;
  MattingSolver solver;
  EXPECT_EQ(solver.solveTile(s.p(), s.width, s.width, s.height, nullptr, s.width, s.mask.data(), s.width), 4);
  EXPECT_EQ(solver.solveTile(s.p(), s.width, s.width, s.height, s.known.data(), s.width, nullptr, s.width), 4);
  EXPECT_EQ(s.mask, before);
}

// Known-mask bytes other than 0 and 255 count as known: the arrays match the indexing.
TEST(MattingSystem, StrayKnownBytesAreKnown) {
  Scene a(12, 12), b(12, 12);
  for (int y = 4; y < 7; ++y)
    for (int x = 4; x < 8; ++x) {
      a.unknown(x, y);
      b.unknown(x, y);
    }
  for (std::size_t i = 0; i < b.known.size(); ++i)
    if (b.known[i] == 255) b.known[i] = static_cast<unsigned char>(1 + i % 254);
  MattingSolver sa, sb;
  ASSERT_EQ(sa.solveTile(a.p(), 12, 12, 12, a.known.data(), 12, a.mask.data(), 12), 0);
  ASSERT_EQ(sb.solveTile(b.p(), 12, 12, 12, b.known.data(), 12, b.mask.data(), 12), 0);
  EXPECT_EQ(sa.unknownCount, sb.unknownCount);
  EXPECT_EQ(a.mask, b.mask);
}

// With nothing known no diagonal gets the known weight and the rows sum to zero, so any constant
// alpha solves the system: it is singular. Rounding decides whether the factorisation notices, so
// both a normal return and the factorisation's code are accepted. What must hold either way is
// that no solver handle stays open.
TEST(MattingSystem, NoConstraintEndsInTheSolverNotACrash) {
  Scene s(10, 10);
  std::fill(s.known.begin(), s.known.end(), 0);
  std::fill(s.mask.begin(), s.mask.end(), 127);
  MattingSolver solver;
  try {
    solver.solveTile(s.p(), 10, 10, 10, s.known.data(), 10, s.mask.data(), 10);
  } catch (int code) {
    EXPECT_EQ(code, ERR_PARDISO_FACTOR);
  }
  EXPECT_EQ(zvMklPardisoLiveHandles(), 0);
}

TEST(MattingSystem, OutOfMemoryInTheSolverIs125AndReleasesEverything) {
  Scene s(9, 9);
  s.unknown(4, 4);
  MattingSolver solver;
  // The hook makes the solver report a lack of memory at PARDISO's phase 22, the numerical
  // factorisation, when the system has already been built and its buffers are in use.
  zvMklPardisoOutOfMemoryAt(22);
  int code = 0;
  try {
    solver.solveTile(s.p(), 9, 9, 9, s.known.data(), 9, s.mask.data(), 9);
  } catch (int c) {
    code = c;
  }
  EXPECT_EQ(code, ERR_PARDISO_MEMORY);
  // Checked while the solver object is still alive: the buffers have to be released on the way out
  // of the failed solve, not just by the destructor.
  EXPECT_FALSE(solver.solution || solver.knownValue || solver.values || solver.diagSum);
}

// A system whose numbers are not numbers (seen through the seam, as a failing solver
// would leave them) fails the solve, on either road, and leaves the mask as it was: the
// gradients' answer of no numbers became an alpha of 0, with the solve counted as done.
struct SolverCase {
  // The three values of useDirect choose the road: 0 the conjugate gradients, 1 the factorisation,
  // 2 the factorisation with the gradients beside it.
  const char* name;
  unsigned char useDirect;
};

class SolveWithoutNumbers : public ::testing::TestWithParam<SolverCase> {};

TEST_P(SolveWithoutNumbers, FailsAndWritesNothing) {
  Scene s(9, 9);
  s.unknown(4, 4);
  s.unknown(5, 4);
  const std::vector<unsigned char> before = s.mask;
  MattingSolver solver;
  solver.useDirect = GetParam().useDirect;
  // The cast away from const is deliberate: the pointers lead to the arrays about to be solved, so
  // the NaN reaches the solver. Either precision may be passed, with the other pointer null. Entry
  // 0 is the diagonal of the first row.
  solver.systemObserver = [](std::int64_t, const int*, const int*, const float* vf, const double* vd) {
    if (vf) const_cast<float*>(vf)[0] = std::numeric_limits<float>::quiet_NaN();
    if (vd) const_cast<double*>(vd)[0] = std::numeric_limits<double>::quiet_NaN();
  };
  int code = 0;
  try {
    solver.solveTile(s.p(), 9, 9, 9, s.known.data(), 9, s.mask.data(), 9);
  } catch (int c) {
    code = c;
  }
  // Which code is thrown depends on the road: a factorisation can refuse the NaN itself, while
  // otherwise the result is found to be unusable. A code of 0 would mean that the solve passed as
  // done.
  EXPECT_TRUE(code == ERR_SOLVE || code == ERR_PARDISO_FACTOR) << code;
  EXPECT_EQ(s.mask, before);
  EXPECT_FALSE(solver.solution || solver.values || solver.diagSum);
}

INSTANTIATE_TEST_SUITE_P(Solvers, SolveWithoutNumbers,
                         ::testing::Values(SolverCase{"conjugateGradients", 0}, SolverCase{"direct", 1},
                                           SolverCase{"directWithGradientsAlongside", 2}),
                         zvtest::ParamName());

// ---- the factorisation with the conjugate gradients alongside ----

// A photograph's colour planes, everything known and CUT: the start of a scene's masks.
void splitScene(const RgbImage& photo, std::vector<unsigned char> (&planes)[3], std::vector<unsigned char>& known,
                std::vector<unsigned char>& mask) {
  // The photograph is packed as R, G, B per pixel: plane k takes byte 3i + k, so the green of
  // pixel 2 is byte 7. The masks get their size from the first plane.
  for (int k = 0; k < 3; ++k) {
    planes[k].resize(std::size_t(photo.width) * std::size_t(photo.height));
    for (std::size_t i = 0; i < planes[k].size(); ++i) planes[k][i] = photo.rgb[3 * i + std::size_t(k)];
  }
  known.assign(planes[0].size(), 255);
  mask.assign(planes[0].size(), 0);
}

// A ring of 37,000 unknowns on a photograph: KEEP inside, CUT outside.
struct RingScene {
  static constexpr int kSide = 300;
  RgbImage photo;
  std::vector<unsigned char> planes[3], known, mask;
  RingScene() : photo(cropRgb(loadPngRgb(ZV_TEST_DATA_DIR "/astronaut.png"), 100, 100, kSide, kSide)) {
    splitScene(photo, planes, known, mask);
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x) {
        // The ring is the square from 20 to 279 without the one from 60 to 239: 260 x 260 - 180 x
        // 180 = 35,200 pixels to compute, above the 32,768 that `solved` checks for. The frame
        // outside keeps the 0 of splitScene.
        const bool inner = x >= 60 && x < 240 && y >= 60 && y < 240;
        const bool ring = !inner && x >= 20 && x < 280 && y >= 20 && y < 280;
        if (ring) known[std::size_t(y) * kSide + x] = 0, mask[std::size_t(y) * kSide + x] = 127;
        if (inner) mask[std::size_t(y) * kSide + x] = 255;
      }
  }
  // The mask after one solve of `useDirect`, or the code it threw.
  std::vector<unsigned char> solved(unsigned char useDirect, int& thrown) const {
    // Works on a copy and with a new solver, so the scene can be shared by several tests and runs,
    // and no state passes from one road to the next. `thrown` is reset at each call; when it is
    // not 0 the returned mask is no solution.
    std::vector<unsigned char> out = mask;
    const unsigned char* p[3] = {planes[0].data(), planes[1].data(), planes[2].data()};
    MattingSolver solver;
    solver.useDirect = useDirect;
    thrown = 0;
    try {
      solver.solveTile(p, kSide, kSide, kSide, known.data(), kSide, out.data(), kSide);
      EXPECT_GE(solver.unknownCount, 32768) << "large enough for the second thread";
    } catch (int code) {
      thrown = code;
    }
    return out;
  }
};

struct AlongsideCase {
  const char* name;
  bool factorFails;  // the factorisation is made to fail
  int threads;
};

// The factorisation beside the gradients runs out of memory: the gradients stop and the
// factorisation runs again alone, as without their system, and gives its mask.
TEST(DirectAlongside, OutOfMemoryBesideTheGradientsFactorsAgainAlone) {
  static const RingScene scene;
  ASSERT_GT(scene.photo.width, 0);
  const int before = omp_get_max_threads();
  omp_set_num_threads(8);
  int thrown = 0;
  // The expected mask is made before the hook is set, or this solve would run out of memory as
  // well.
  const std::vector<unsigned char> expected = scene.solved(1, thrown);
  ASSERT_EQ(thrown, 0);
  zvMklPardisoOutOfMemoryAt(22);
  const std::vector<unsigned char> alongside = scene.solved(2, thrown);
  // The hook is global to the process, so it is cleared before the checks and cannot reach a later
  // test.
  zvMklPardisoOutOfMemoryAt(0);
  omp_set_num_threads(before);
  EXPECT_EQ(thrown, 0);
  EXPECT_EQ(alongside, expected);
  EXPECT_EQ(zvMklPardisoLiveHandles(), 0);
}

class DirectAlongside : public ::testing::TestWithParam<AlongsideCase> {};

// The mask is the one the direct solve gives, or when the factorisation fails the one
// the conjugate gradients give alone: the old fallback's result, on one thread too
// (where the failure is still thrown for the caller's fallback).
TEST_P(DirectAlongside, GivesTheMaskOfTheDirectSolveOrOfItsFallback) {
  const AlongsideCase& c = GetParam();
  static const RingScene scene;
  ASSERT_GT(scene.photo.width, 0);
  const int before = omp_get_max_threads();
  omp_set_num_threads(c.threads);
  int thrown = 0;
  // The failure is set up for the reference too: the direct solve alone must throw, which proves
  // that the hook works on this scene. Only then is the expected mask taken from the gradients.
  zvMklPardisoNotPositive(c.factorFails ? 1 : 0);
  std::vector<unsigned char> expected = scene.solved(1, thrown);
  ASSERT_EQ(thrown, c.factorFails ? ERR_PARDISO_FACTOR : 0) << "this ring factors";
  if (c.factorFails) expected = scene.solved(0, thrown);
  ASSERT_EQ(thrown, 0);
  // Set again right before the solve under test, so that it meets the failure whatever the
  // reference solves have used up.
  zvMklPardisoNotPositive(c.factorFails ? 1 : 0);
  const std::vector<unsigned char> alongside = scene.solved(2, thrown);
  zvMklPardisoNotPositive(0);
  omp_set_num_threads(before);
  // With one thread nothing runs beside the factorisation, so there is no gradients' answer to
  // fall back on and the code reaches the caller. The mask is not compared in that case.
  if (c.factorFails && c.threads == 1) {
    EXPECT_EQ(thrown, ERR_PARDISO_FACTOR) << "one thread: as the direct solve alone";
  } else {
    EXPECT_EQ(thrown, 0);
    EXPECT_EQ(alongside, expected);
    EXPECT_NE(alongside, scene.mask) << "something was solved";
  }
  EXPECT_EQ(zvMklPardisoLiveHandles(), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, DirectAlongside,
                         ::testing::Values(AlongsideCase{"factored8", false, 8},
                                           AlongsideCase{"notPositive8", true, 8},
                                           AlongsideCase{"notPositive2", true, 2},
                                           AlongsideCase{"notPositive1", true, 1}),
                         zvtest::ParamName());

// Eight squares of 10,000 unknowns on a photograph, KEEP left and CUT right of them: eight
// independent blocks, which the direct solve factors side by side.
struct SquaresScene {
  static constexpr int kSide = 512, kSquare = 100;
  RgbImage photo;
  std::vector<unsigned char> planes[3], known, mask;
  SquaresScene() : photo(loadPngRgb(ZV_TEST_DATA_DIR "/astronaut.png")) {
    splitScene(photo, planes, known, mask);
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x) {
        const std::size_t at = std::size_t(y) * kSide + x;
        mask[at] = x < kSide / 2 ? 255 : 0;
        // The squares repeat every 120 pixels from 16 on, 100 wide with gaps of 20, so the bands,
        // two pixels wider on each side, do not touch. For x below 16 the remainder is negative
        // and would pass the test against kSquare (x = 3 gives -13), so the range test is needed.
        // The upper limits cut off a fifth column, which would begin at 496, and a third row at
        // 256.
        const int cx = (x - 16) % 120, cy = (y - 16) % 120;
        if (x >= 16 && y >= 16 && x < 16 + 4 * 120 && y < 16 + 2 * 120 && cx < kSquare && cy < kSquare)
          known[at] = 0, mask[at] = 127;
      }
  }
};

// The largest number of this process's threads that were running or ready to run at once
// (read from /proc/self/task every millisecond, the reading thread left out; a thread counts
// when two readings in a row find it so, which leaves out a thread woken only to end) while
// run() ran.
template <class Run>
int mostThreadsRunning(Run&& run) {
  std::atomic<bool> done{false};
  // A plain int is enough: only the sampler writes it, and it is read after join, which orders the
  // two.
  int most = 0;
  std::thread sampler([&] {
    // Taken inside the sampler thread, so it is the sampler's own id that is left out; the thread
    // that calls run() is counted.
    const std::string self = std::to_string(gettid());
    std::set<std::string> before;
    while (!done.load()) {
      std::set<std::string> running;
      for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        const std::string tid = task.path().filename().string();
        if (tid == self) continue;
        // A thread may end between the listing and the reading: its file then reads as
        // nothing (a stream would throw from the failing read).
        std::string text(512, '\0');
        // A failed open or read ends as an empty text, in which no bracket is found, so a thread
        // that has ended counts as not running.
        const int fd = ::open((task.path() / "stat").c_str(), O_RDONLY);
        const ssize_t got = fd < 0 ? -1 : ::read(fd, text.data(), text.size());
        if (fd >= 0) ::close(fd);
        text.resize(got > 0 ? std::size_t(got) : 0);
        // The last bracket is searched for, since a command's name may itself contain one. In "12
        // (a) b) R 1" the state is the R two places after the second bracket.
        const std::size_t close = text.rfind(')');  // the state follows the command's name
        if (close != std::string::npos && close + 2 < text.size() && text[close + 2] == 'R') running.insert(tid);
      }
      // Only ids found in this reading and in the one before count. The first reading has nothing
      // to compare with and adds 0.
      int both = 0;
      for (const std::string& tid : running) both += int(before.count(tid));
      most = std::max(most, both);
      before.swap(running);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  run();
  done.store(true);
  sampler.join();
  return most;
}

class DirectAlongsideThreads : public ::testing::TestWithParam<int> {};

// A solve given N threads runs at most N at once: the factorisation beside the gradients
// shares the count with them (each with the whole count ran up to 2N - 1). When the
// gradients' team is smaller than the one before it, the runtime wakes the extra threads
// of its pool once to end them, so up to N / 2 more are seen ready for a moment. Idle
// OpenMP threads must sleep for the count to mean anything, so the test runs itself again
// in a child with the passive wait policy where it is not set.
TEST_P(DirectAlongsideThreads, NoMoreThanGiven) {
  const int threads = GetParam();
  // The OpenMP runtime reads its environment when it starts, so setting the variable in this
  // process would come too late; a child has it from the beginning. It then takes the other
  // branch, so the test does not start itself over and over.
  const char* policy = std::getenv("OMP_WAIT_POLICY");
  if (!policy || std::string(policy) != "passive") {
    zvtest::TempFolder folder;
    // The suite and test names include the instantiation and the parameter, so the child runs this
    // one thread count only.
    const std::string filter = std::string("--gtest_filter=") +
                               ::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name() + "." +
                               ::testing::UnitTest::GetInstance()->current_test_info()->name();
    zvtest::ChildSetting setting;
    setting.extraEnv = {"OMP_WAIT_POLICY=passive"};
    // The link is resolved here, in the parent, so the child is started by the real path of this
    // test program.
    const zvtest::ProgramAnswer child =
        zvtest::runChild({std::filesystem::read_symlink("/proc/self/exe").string(), filter}, folder.path, 60000, setting);
    EXPECT_EQ(child.exitCode, 0) << child.out << child.err;
    return;
  }
  static const SquaresScene scene;
  ASSERT_GT(scene.photo.width, 0);
  const unsigned char* p[3] = {scene.planes[0].data(), scene.planes[1].data(), scene.planes[2].data()};
  std::vector<unsigned char> out = scene.mask;
  const int before = omp_get_max_threads();
  omp_set_num_threads(threads);
  const int most = mostThreadsRunning([&] {
    MattingSolver solver;
    solver.useDirect = 2;
    // The eight squares hold 80,000 unknown pixels, so the size is well above the limit checked
    // after the solve.
    solver.solveTile(p, SquaresScene::kSide, SquaresScene::kSide, SquaresScene::kSide, scene.known.data(),
                     SquaresScene::kSide, out.data(), SquaresScene::kSide);
    EXPECT_GE(solver.unknownCount, 32768) << "large enough for the factorisation beside the gradients";
  });
  omp_set_num_threads(before);
  // The limits are 3, 6 and 12 for 2, 4 and 8 threads, against 2N - 1 = 3, 7 and 15 for two full
  // teams; the cases with 4 and 8 threads tell the two apart.
  EXPECT_LE(most, threads + threads / 2);
  EXPECT_NE(out, scene.mask) << "something was solved";
}

INSTANTIATE_TEST_SUITE_P(Threads, DirectAlongsideThreads, ::testing::Values(2, 4, 8), zvtest::ParamName());

// ---- one-pass entry ----

struct SizeCase {
  // `expected` is the return code of computeAlpha: 2 for a pixel count out of range, 4 for nothing
  // to solve.
  const char* name;
  int width, height, expected;
};

class ComputeAlphaSizes : public ::testing::TestWithParam<SizeCase> {};

TEST_P(ComputeAlphaSizes, OutsideTenToTwentyFiveMillionIsTwo) {
  const SizeCase& c = GetParam();
  std::vector<unsigned char> plane(64, 100), trimap(64, 127);
  const unsigned char* planes[3] = {plane.data(), plane.data(), plane.data()};
  // Nothing is read for sizes out of range: the image may wrap a small buffer.
  Plane image(c.width, c.height, trimap.data(), c.width);
  MattingSolver solver;
  EXPECT_EQ(solver.computeAlpha(planes, c.width, c.width, c.height, image), c.expected);
}

// Nine pixels are one too few. Ten pass the size test, but in two rows no window fits, so the
// answer is 4, the same as solveTile gives. 25,000,001 is one above the limit.
INSTANTIATE_TEST_SUITE_P(Sizes, ComputeAlphaSizes,
                         ::testing::Values(SizeCase{"nine", 3, 3, 2}, SizeCase{"ten", 5, 2, 4},
                                           SizeCase{"above25M", 25000001, 1, 2}),
                         zvtest::ParamName());

TEST(LevelRescale, TenAndTwoHundred) {
  std::vector<unsigned char> v{10, 202, 201, 200, 9, 255, 0};
  Plane image(int(v.size()), 1, v.data(), int(v.size()));
  rescaleLevels(image, 10, 200);
  // Values at or below the low level become 0. The high level itself does not reach 255: 200 gives
  // 252 and 201 gives 254, and only 202 arrives at 255. The known mask depends on this.
  EXPECT_EQ(v, (std::vector<unsigned char>{0, 255, 254, 252, 0, 255, 0}));
}

TEST(LevelRescale, HighAtOrBelowLowChangesNothing) {
  std::vector<unsigned char> v{10, 100, 200};
  const std::vector<unsigned char> before = v;
  Plane image(3, 1, v.data(), 3);
  // Equal levels would make the range zero and reversed ones would make it negative; both leave
  // the data alone. The third call spans the full range, for which the rescale is the identity.
  rescaleLevels(image, 100, 100);
  rescaleLevels(image, 200, 10);
  rescaleLevels(image, 0, 255);
  EXPECT_EQ(v, before);
}

TEST(KnownMask, RescaledAndPlainForms) {
  std::vector<unsigned char> t{10, 202, 201, 200, 5, 255};
  std::vector<unsigned char> k(6), t2 = t, k2(6);
  Plane tri(6, 1, t.data(), 6), known(6, 1, k.data(), 6), tri2(6, 1, t2.data(), 6), known2(6, 1, k2.data(), 6);
  // With rescaling, a pixel is known when it ends as 0 or 255: 10 and 5 become 0, 202 and 255
  // become 255, but 201 and 200 stop at 254 and 252 and so stay unknown.
  buildKnownMask(tri, known, 10, 200, true);
  EXPECT_EQ(k, (std::vector<unsigned char>{255, 255, 0, 0, 255, 255}));
  // Without rescaling the levels are compared directly, so 200 and 201 count as known here, unlike
  // above. The second tri-map was copied before the first call, so both forms start from the same
  // values.
  buildKnownMask(tri2, known2, 10, 200, false);
  EXPECT_EQ(k2, (std::vector<unsigned char>{255, 255, 255, 255, 255, 255}));
  EXPECT_EQ(t2[2], 201) << "the plain form leaves the tri-map";
}

TEST(WriteBack, TruncatesAndSkipsKnownAndOutsidePixels) {
  // Band 0 means that the pixel has a place in the solution. Pixel 0 takes 254.9 as 254; pixel 1
  // is known and keeps its 7, yet uses up the 100; pixel 2 is outside the band and uses up
  // nothing; so pixel 3 gets 3.99 as 3. Skipping the known pixel's entry would shift the values
  // after it.
  std::vector<unsigned char> band{0, 0, 255, 0}, known{0, 255, 0, 0}, out{7, 7, 7, 7};
  const float solution[] = {254.9f, 100.0f, 3.99f};
  Plane b(4, 1, band.data(), 4), k(4, 1, known.data(), 4), o(4, 1, out.data(), 4);
  writeBackAlpha(solution, b, k, o);
  EXPECT_EQ(out, (std::vector<unsigned char>{254, 7, 7, 3}));
}

// `kicks` is the number of progress kicks for the whole of solve(); the same call on a tile alone
// gives 8 when something is solved.
struct KickCase {
  const char* name;
  int width, height;
  bool anyUnknown;
  int kicks;
};

class SolveKicks : public ::testing::TestWithParam<KickCase> {};

TEST_P(SolveKicks, PerPath) {
  const KickCase& c = GetParam();
  Scene s(std::max(c.width, 1), std::max(c.height, 1));
  if (c.anyUnknown) s.unknown(s.width / 2, s.height / 2);
  MattingSolver solver;
  KickCounter counter;
  // solve() answers 0 on all three paths: the codes 2 and 4 of the inner routines do not come
  // through, and the paths can be told apart here by their kicks.
  EXPECT_EQ(solver.solve(s.p(), s.width, c.width, c.height, s.mask.data(), s.width), 0);
  EXPECT_EQ(counter.kicks(), c.kicks);
}

// The third case has an unknown pixel but just nine pixels in all, below the lower size limit of
// ten, so it ends after a single kick.
INSTANTIATE_TEST_SUITE_P(Paths, SolveKicks,
                         ::testing::Values(KickCase{"solved", 12, 10, true, 10}, KickCase{"nothing", 12, 10, false, 2},
                                           KickCase{"outOfRange", 3, 3, true, 1}),
                         zvtest::ParamName());

TEST(SolveEntry, OnlyZeroAndTwoFiftyFiveAreKnownAndTheyKeepTheirValue) {
  Scene s(14, 12);
  for (int x = 5; x < 9; ++x) s.mask[6 * 14 + x] = 127;
  // This pixel lies among known zeros and away from the 127s, so it tests that a value in between
  // makes a pixel unknown on its own.
  s.mask[2 * 14 + 2] = 60;  // in between: computed as well
  const std::vector<unsigned char> before = s.mask;
  MattingSolver solver;
  EXPECT_EQ(solver.solve(s.p(), 14, 14, 12, s.mask.data(), 14), 0);
  for (std::size_t i = 0; i < before.size(); ++i)
    if (before[i] == 0 || before[i] == 255) {
      EXPECT_EQ(s.mask[i], before[i]) << i;
    }
  EXPECT_NE(s.mask[2 * 14 + 2], 60);
}

// ---- sharpening ----

// G + (a - G) E / 64 in the scaled 8-bit arithmetic, written out per pixel.
std::vector<unsigned char> referenceSharpen(const std::vector<unsigned char>& a, int w, int h, int gain) {
  std::vector<unsigned char> g(a.size());
  // The 5 x 5 filter reads two pixels on each side, so it runs on the inside only: 20 x 16 pixels
  // of a 24 x 20 image. The frame of g stays 0 and is not used.
  EXPECT_EQ(ippStsNoErr, ippiFilterGauss_8u_C1R(a.data() + 2 * w + 2, w, g.data() + 2 * w + 2, w, {w - 4, h - 4}, ippMskSize5x5));
  // Divides by 2^s and rounds halves to the even neighbour, then caps at 255. With s = 6, 96 (1.5)
  // and 160 (2.5) both give 2, and 32 (0.5) gives 0. Plain rounding up of halves would differ from
  // the fixed-point result by one.
  auto scaled = [](int v, int s) {
    const int r = (v + (1 << (s - 1)) - 1 + ((v >> s) & 1)) >> s;
    return std::min(r, 255);
  };
  std::vector<unsigned char> out = a;
  for (int y = 2; y < h - 2; ++y)
    for (int x = 2; x < w - 2; ++x) {
      int lo = 255, hi = 0;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
          lo = std::min<int>(lo, a[(y + dy) * w + x + dx]);
          hi = std::max<int>(hi, a[(y + dy) * w + x + dx]);
        }
      // The strength falls as the local 3 x 3 range grows. With gain 13 a flat place gets 13 + 64
      // = 77; a range of 255 gets just 64, which is a factor of one and gives back the pixel
      // itself.
      const int e = std::min(255, scaled((255 - (hi - lo)) * gain, 8) + 64);
      const int av = a[y * w + x], gv = g[y * w + x];
      // One of the two differences is zero, since negative ones are cut off; they stay apart
      // because the arithmetic is unsigned. With a = 200, g = 180 and e = 77 the raise is 1540 /
      // 64, rounded to 24, and the pixel becomes 204.
      const int d = scaled(std::max(0, gv - av) * e, 6), up = scaled(std::max(0, av - gv) * e, 6);
      out[y * w + x] = static_cast<unsigned char>(std::max(0, std::min(255, gv + up) - d));
    }
  return out;
}

struct SharpenCase {
  const char* name;
  float postFilter;
  int gain;  // -1: no sharpening
};

class Sharpening : public ::testing::TestWithParam<SharpenCase> {};

TEST_P(Sharpening, FollowsTheGainAndKeepsTheBorder) {
  const SharpenCase& c = GetParam();
  const int w = 24, h = 20;
  std::vector<unsigned char> a(w * h);
  // A slanted ramp, cut at 0 and 255, gives flat places and slopes in one image, so different
  // strengths occur.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) a[y * w + x] = static_cast<unsigned char>(std::clamp(12 * (x - 6) + 3 * y, 0, 255));
  a[10 * w + 12] = 0;  // a pixel beside a jump: large local range
  a[10 * w + 13] = 255;
  if (c.gain >= 0) {
    std::vector<unsigned char> got = a;
    Plane image(w, h, got.data(), w);
    MattingSolver solver;
    solver.postFilter = c.postFilter;
    solver.sharpenAlpha(image);
    EXPECT_EQ(got, referenceSharpen(a, w, h, c.gain));
    EXPECT_EQ(got[10 * w + 13], 255) << "a pixel of range 255 keeps its value";
  }
  // Through the one-pass entry on a tri-map with nothing to compute: sharpening only.
  Scene s(w, h);
  std::vector<unsigned char> tri = a;
  // Cut to 0 and 255 the tri-map has no unknown pixel, so the solve changes nothing and what
  // remains to be seen is the sharpening, which has to run on this path too.
  for (auto& v : tri) v = v < 128 ? 0 : 255;
  const std::vector<unsigned char> before = tri;
  MattingSolver solver;
  solver.postFilter = c.postFilter;
  solver.solve(s.p(), w, w, h, tri.data(), w);
  if (c.gain < 0)
    EXPECT_EQ(tri, before);
  else
    EXPECT_EQ(tri, referenceSharpen(before, w, h, c.gain));
}

// The gains fit 64 times the strength, capped at 255: 0.21 gives 13.44 and so 13, 3.0 gives 192,
// and 4.0 (256) and 9.0 both end at 255. At 0.2 the sharpening is still off.
INSTANTIATE_TEST_SUITE_P(Strengths, Sharpening,
                         ::testing::Values(SharpenCase{"p020", 0.2f, -1}, SharpenCase{"p021", 0.21f, 13},
                                           SharpenCase{"p300", 3.0f, 192}, SharpenCase{"p400", 4.0f, 255},
                                           SharpenCase{"p900", 9.0f, 255}),
                         zvtest::ParamName());

// In a 4 x 4 image no pixel has the two neighbours on each side that the 5 x 5 filter needs, so
// even a strong setting must leave it alone.
TEST(Sharpening, SmallImagesStayUnchanged) {
  std::vector<unsigned char> a{0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255};
  const std::vector<unsigned char> before = a;
  Plane image(4, 4, a.data(), 4);
  MattingSolver solver;
  solver.postFilter = 3.0f;
  solver.sharpenAlpha(image);
  EXPECT_EQ(a, before);
}

// ---- sisters ----

TEST(Sisters, RgbAndFloatBuildersAgreeWithThePlaneBuilder) {
  Scene s(16, 14);
  for (int y = 5; y < 9; ++y)
    for (int x = 6; x < 10; ++x) s.unknown(x, y);
  std::vector<unsigned char> rgb(s.width * s.height * 3);
  GIMG<float> fr(16, 14), fg(16, 14), fb(16, 14);
  GIMG<float>* fp[3] = {&fr, &fg, &fb};
  for (int y = 0; y < 14; ++y)
    for (int x = 0; x < 16; ++x) {
      const int i = y * 16 + x;
      rgb[3 * i] = s.r[i];
      rgb[3 * i + 1] = s.g[i];
      rgb[3 * i + 2] = s.b[i];
      fr.row(y)[x] = s.r[i] / 255.0f;
      fg.row(y)[x] = s.g[i] / 255.0f;
      fb.row(y)[x] = s.b[i] / 255.0f;
    }
  std::vector<unsigned char> centre = s.known;
  // The plane wraps `centre`, a copy of the known mask, because growBand changes it in place and
  // the scene's own mask has to stay as it is.
  Plane band(16, 14, centre.data(), 16);
  MattingSolver::growBand(band);
  MattingSolver live, fromRgb, fromFloat;
  std::int64_t nLive = 0, nRgb = 0, nFloat = 0;
  ASSERT_EQ(live.buildLaplacian(band, s.p(), 16, nLive), 0);
  ASSERT_EQ(fromRgb.buildLaplacianRGB(band, rgb.data(), 48, nRgb), 0);
  const GIMG<float>* const cfp[3] = {fp[0], fp[1], fp[2]};
  ASSERT_EQ(fromFloat.buildLaplacianFloat(band, cfp, nFloat), 0);
  EXPECT_EQ(nRgb, nLive);
  EXPECT_EQ(nFloat, nLive);
  // Room is counted in entries, 81 per window in the packed form and 50 in the live one, so
  // dividing by each gives the window count of both.
  EXPECT_EQ(fromRgb.entryRoom / 81, live.entryRoom / 50) << "same windows, 81 entries of room each";
  for (std::int64_t e = 0; e < nLive; ++e) {
    // The pixel pairs must agree entry by entry before the values mean anything, hence ASSERT
    // here. The packed builder reads the same bytes and must match exactly; the float builder
    // starts from rounded colours and gets a tolerance relative to the value, with a lower bound
    // for small ones.
    ASSERT_EQ(fromRgb.rowPixel[e], live.rowPixel[e]);
    ASSERT_EQ(fromRgb.colPixel[e], live.colPixel[e]);
    EXPECT_EQ(fromRgb.values[e], live.values[e]);
    EXPECT_NEAR(fromFloat.values[e], live.values[e], 2e-3 * std::max(1.0f, std::abs(live.values[e])));
  }
  // computeAlphaFloat against computeAlpha on the same tri-map.
  std::vector<unsigned char> t1 = s.mask, t2 = s.mask;
  Plane i1(16, 14, t1.data(), 16), i2(16, 14, t2.data(), 16);
  MattingSolver a1, a2;
  ASSERT_EQ(a1.computeAlpha(s.p(), 16, 16, 14, i1), 0);
  ASSERT_EQ(a2.computeAlphaFloat(cfp, 16, 14, i2), 0);
  for (std::size_t i = 0; i < t1.size(); ++i) EXPECT_NEAR(t1[i], t2[i], 2) << i;
}

// ---- quality on composites ----

// Two flat colours satisfy the colour-line model exactly: alpha comes back almost exactly.
TEST(CompositeQuality, FlatColoursAreRecovered) {
  RgbImage fg, bg;
  fg.width = bg.width = 96;
  fg.height = bg.height = 80;
  fg.rgb.assign(96 * 80 * 3, 0);
  bg.rgb.assign(96 * 80 * 3, 0);
  for (std::size_t i = 0; i < fg.rgb.size(); i += 3) {
    fg.rgb[i] = 230, fg.rgb[i + 1] = 40, fg.rgb[i + 2] = 30;
    bg.rgb[i] = 20, bg.rgb[i + 1] = 60, bg.rgb[i + 2] = 210;
  }
  const zvtest::MattingComposite comp = zvtest::makeMattingComposite(fg, bg);
  for (bool direct : {true, false}) {
    std::vector<unsigned char> alpha = comp.trimap;
    MattingSolver solver;
    solver.useDirect = direct;
    // Kept in a local variable so that the pointer array lives through the solve.
    const auto planes = comp.planes();
    solver.solve(planes.data(), comp.width, comp.width, comp.height, alpha.data(), comp.width);
    const double mae = comp.unknownMae(alpha);
    std::printf("flat colours, %s: mean absolute alpha error %.3f\n", direct ? "direct" : "CG", mae);
    EXPECT_LT(mae, 1.0);
  }
}

// ---- quality on composites of two photographs ----

struct QualityCase {
  // Despite its name, maeFloor is an upper limit: the mean absolute error, in levels of 0 to 255,
  // must stay below it.
  const char* name;
  bool direct;
  double maeFloor;
};

class CompositeQuality : public ::testing::TestWithParam<QualityCase> {};

TEST_P(CompositeQuality, UnknownRegionErrorBelowFloor) {
  const QualityCase& c = GetParam();
  const RgbImage fg = loadPngRgb(ZV_TEST_DATA_DIR "/astronaut.png");
  const RgbImage bg = loadPngRgb(ZV_TEST_DATA_DIR "/chelsea.png");
  ASSERT_GT(fg.width, 0);
  ASSERT_GT(bg.width, 0);
  // Both crops have the same size, 320 x 240, as the composite mixes them pixel by pixel. The
  // crops also put the two subjects over each other.
  const zvtest::MattingComposite comp = zvtest::makeMattingComposite(cropRgb(fg, 100, 60, 320, 240),
                                                                     cropRgb(bg, 60, 30, 320, 240));
  std::vector<unsigned char> alpha = comp.trimap;
  MattingSolver solver;
  solver.useDirect = c.direct ? 1 : 0;
  const auto planes = comp.planes();
  solver.solve(planes.data(), comp.width, comp.width, comp.height, alpha.data(), comp.width);
  const double mae = comp.unknownMae(alpha);
  std::printf("%s: %lld unknown, mean absolute alpha error %.3f\n", c.name, (long long)comp.unknownCount(), mae);
  // Kept with the test's results, so the error can be followed over time and not just checked
  // against the limit.
  RecordProperty("mae", std::to_string(mae));
  EXPECT_LT(mae, c.maeFloor);
}

INSTANTIATE_TEST_SUITE_P(Solvers, CompositeQuality,
                         ::testing::Values(QualityCase{"direct", true, 31.0},  // measured 29.87
                                           QualityCase{"conjugateGradient", false, 31.0}),  // measured 29.84
                         zvtest::ParamName());

}  // namespace

namespace {

void writeRaw(const std::string& path, const std::vector<unsigned char>& bytes) {
  // An ASSERT needs a function that returns void, and it leaves only this helper: the calling test
  // goes on after a failed write.
  std::FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr) << path;
  ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
  std::fclose(f);
}

// The direct result against the independent closed-form reference in Python (SciPy).
TEST(ClosedFormReference, DirectSolveAgreesWithTheScipyReference) {
  const RgbImage fg = loadPngRgb(ZV_TEST_DATA_DIR "/astronaut.png");
  const RgbImage bg = loadPngRgb(ZV_TEST_DATA_DIR "/chelsea.png");
  const zvtest::MattingComposite comp =
      zvtest::makeMattingComposite(cropRgb(fg, 180, 40, 200, 150), cropRgb(bg, 120, 60, 200, 150));
  std::vector<unsigned char> alpha = comp.trimap;
  MattingSolver solver;
  const auto planes = comp.planes();
  solver.solve(planes.data(), comp.width, comp.width, comp.height, alpha.data(), comp.width);

  zvtest::TempFolder folder("zvmatting");
  ASSERT_FALSE(folder.path.empty());
  writeRaw(folder.path + "/red.raw", comp.red);
  writeRaw(folder.path + "/green.raw", comp.green);
  writeRaw(folder.path + "/blue.raw", comp.blue);
  writeRaw(folder.path + "/trimap.raw", comp.trimap);
  // The script gets the folder and the size, since the raw files carry no header. It leaves its
  // alpha as reference.raw in the same folder.
  const int rc = zvtest::runCommand({"/usr/bin/python3", ZV_MATTING_REFERENCE, folder.path, std::to_string(comp.width),
                                     std::to_string(comp.height)},
                                    300000);
  ASSERT_EQ(rc, 0) << "the reference needs python3-scipy (scripts/deps.sh)";
  std::vector<float> reference(comp.alpha.size());
  std::FILE* f = std::fopen((folder.path + "/reference.raw").c_str(), "rb");
  ASSERT_NE(f, nullptr);
  // A short file fails here, so a reference of another size or type is not compared as if it were
  // complete.
  ASSERT_EQ(std::fread(reference.data(), sizeof(float), reference.size(), f), reference.size());
  std::fclose(f);

  std::vector<double> differences;
  for (std::size_t i = 0; i < alpha.size(); ++i)
    if (comp.trimap[i] == 127) differences.push_back(std::abs(alpha[i] - double(reference[i])));
  ASSERT_FALSE(differences.empty());
  double mean = 0;
  for (double d : differences) mean += d;
  mean /= double(differences.size());
  std::sort(differences.begin(), differences.end());
  // Multiplied before dividing, as 99 / 100 would be 0 in integers. For 1,000 differences it is
  // index 990, and for a list that is not empty the index stays inside it.
  const double p99 = differences[differences.size() * 99 / 100];
  std::printf("against the SciPy reference: mean %.3f, 99th percentile %.3f over %zu pixels\n", mean, p99,
              differences.size());
  RecordProperty("mean", std::to_string(mean));
  RecordProperty("p99", std::to_string(p99));
  EXPECT_LT(mean, 0.35);  // measured 0.251
  EXPECT_LT(p99, 1.5);    // measured 0.976
}

}  // namespace
