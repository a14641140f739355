// Weighted-least-squares smoothing: the assembled system (weights by the truncated
// exponent, flat guides, the diagonal), the clamps and the early return, reallocation and
// the allocation failure, the conjugate gradient against CHOLMOD's direct solution on
// photograph crops, and the cost of stopping at 30 iterations (floors measured).
#include "zvenhlib/detail/wls_solver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/mkl/mkl_test_hooks.h"
#include "tests/support/cholmod_solve.h"
#include "tests/support/param_names.h"
#include "testkit/photo_plane.h"

namespace {

using zvtest::makePlane;

// The assembled entries of row i: diagonal, right, lower (as stored).
std::vector<double> rowEntries(const WlsSolver& s, int i) {
  return std::vector<double>(s.values + s.rowStart[i] - 1, s.values + s.rowStart[i + 1] - 1);
}

// Assembles the system of a w x h guide without iterating.
void assemble(WlsSolver& s, int w, int h, const std::vector<double>& guide, double lambda, double alpha) {
  s.resize(w, h);
  std::vector<double> b(w * h, 0.5), x(w * h, 0.5);
  s.solve(b.data(), x.data(), w, h, lambda, alpha, guide.data(), 0);
}

TEST(IntegerPower, RepeatedSquaringWithReciprocalAndZero) {
  EXPECT_DOUBLE_EQ(integerPower(3.0, 0), 1.0);
  EXPECT_DOUBLE_EQ(integerPower(3.0, 1), 3.0);
  EXPECT_DOUBLE_EQ(integerPower(3.0, 5), 243.0);
  EXPECT_DOUBLE_EQ(integerPower(2.0, -3), 0.125);
  EXPECT_DOUBLE_EQ(integerPower(0.0, 0), 1.0);
}

TEST(WlsSystem, AlphaIsTruncatedToAnIntegerExponent) {
  const int w = 4, h = 3;
  std::vector<double> guide(w * h);
  for (int i = 0; i < w * h; ++i) guide[i] = std::log(0.8 * (i % 5) / 4.0 + 0.1);
  WlsSolver a, b, c;
  assemble(a, w, h, guide, 0.2, 1.2);
  assemble(b, w, h, guide, 0.2, 1.9);
  assemble(c, w, h, guide, 0.2, 0.5);
  for (int i = 0; i < w * h; ++i) {
    EXPECT_EQ(rowEntries(a, i), rowEntries(b, i)) << "row " << i;
    const std::vector<double> e = rowEntries(c, i);
    for (std::size_t k = 1; k < e.size(); ++k) {
      const bool rowEnd = k == 1 && i % w == w - 1;
      EXPECT_DOUBLE_EQ(e[k], rowEnd ? 0.0 : -0.2 / (1.0 + 1e-4)) << "row " << i << " entry " << k;
    }
  }
  // With exponent 1 the right neighbour's weight is -lambda / (|step| + epsilon).
  EXPECT_DOUBLE_EQ(rowEntries(a, 0)[1], -0.2 / (std::fabs(guide[1] - guide[0]) + 1e-4));
  EXPECT_DOUBLE_EQ(rowEntries(a, 0)[2], -0.2 / (std::fabs(guide[4] - guide[0]) + 1e-4));
}

TEST(WlsSystem, FlatGuideGivesLambdaOverEpsilonAndTheDiagonalSumsTheNeighbours) {
  const int w = 3, h = 3;
  WlsSolver s;
  assemble(s, w, h, std::vector<double>(9, std::log(0.5)), 0.1, 1.2);
  const double weight = -0.1 / 1e-4;
  // Corner (two neighbours), edge (three), centre (four).
  EXPECT_DOUBLE_EQ(rowEntries(s, 0)[0], 1.0 - 2 * weight);
  EXPECT_DOUBLE_EQ(rowEntries(s, 1)[0], 1.0 - 3 * weight);
  EXPECT_DOUBLE_EQ(rowEntries(s, 4)[0], 1.0 - 4 * weight);
  EXPECT_DOUBLE_EQ(rowEntries(s, 4)[1], weight);
  EXPECT_DOUBLE_EQ(rowEntries(s, 4)[2], weight);
  // The last row has no lower entry; a row's last pixel stores a right entry of 0.
  EXPECT_EQ(rowEntries(s, 7).size(), 2u);
  EXPECT_EQ(rowEntries(s, 2)[1], 0.0);
  EXPECT_EQ(rowEntries(s, 8).size(), 1u);
  EXPECT_EQ(s.rowStart[0], 1);
  EXPECT_EQ(s.columns[0], 1);
  EXPECT_EQ(s.columns[1], 2);
  EXPECT_EQ(s.columns[2], 4);
}

TEST(WlsSmoothTile, NoIterationsLeaveTheClampedGuess) {
  auto in = makePlane(5, 4, [](int x, int y) { return 0.3f * x - 0.2f; });
  auto out = makePlane(5, 4, [](int x, int y) { return 1.5f - 0.5f * y; });
  auto guide = makePlane(5, 4, [](int x, int y) { return 0.5f; });
  WlsSolver s;
  EXPECT_EQ(s.smoothTile(*in, *out, *guide, 0.1f, 1.2f, true, 0), 0);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 5; ++x) {
      EXPECT_EQ(out->row(y)[x], std::clamp(1.5f - 0.5f * y, 0.0f, 1.0f));
      EXPECT_EQ(in->row(y)[x], std::clamp(0.3f * x - 0.2f, 0.0f, 1.0f));
    }
}

TEST(WlsSmoothTile, OnePixelIsTheClampedInput) {
  for (float v : {-0.3f, 0.4f, 1.7f}) {
    auto in = makePlane(1, 1, [&](int, int) { return v; });
    auto out = makePlane(1, 1, [](int, int) { return 0.9f; });
    auto guide = makePlane(1, 1, [](int, int) { return 0.2f; });
    WlsSolver s;
    EXPECT_EQ(s.smoothTile(*in, *out, *guide, 0.5f, 1.2f, true, 30), 1);
    EXPECT_FLOAT_EQ(out->row(0)[0], std::clamp(v, 0.0f, 1.0f));
  }
}

TEST(WlsSmoothTile, ASizeChangeReallocates) {
  WlsSolver s;
  s.resize(4, 4);
  EXPECT_EQ(s.n, 16);
  EXPECT_EQ(s.capacity, 48);
  auto in = makePlane(5, 3, [](int x, int y) { return 0.1f * x; });
  auto out = zvtest::copyPlane(*in);
  auto guide = zvtest::copyPlane(*in);
  s.smoothTile(*in, *out, *guide, 0.1f, 1.2f, true, 5);
  EXPECT_EQ(s.width, 5);
  EXPECT_EQ(s.height, 3);
  EXPECT_EQ(s.n, 15);
  EXPECT_EQ(s.capacity, 45);
  s.resize(0, 7);  // ignored
  EXPECT_EQ(s.n, 15);
}

TEST(WlsSmoothTile, AllocationFailureThrows120WithNothingKept) {
  WlsSolver s;
  s.resize(8, 8);
  zvMklFailAllocations(1);
  int code = 0;
  try {
    s.resize(9, 9);
  } catch (int e) {
    code = e;
  }
  zvMklFailAllocations(0);
  EXPECT_EQ(code, 120);
  EXPECT_EQ(s.rhs, nullptr);
  EXPECT_EQ(s.work, nullptr);
  EXPECT_EQ(s.columns, nullptr);
  EXPECT_EQ(s.n, 0);
}

// ---- against the direct solution -------------------------------------------------------------

struct CropCase {
  const char* name;
  const char* file;
  int x, y, size;
  float lambda;
  double ceiling;  // relative L2 error of 30 iterations against the exact solution
};

// The system of a crop as smoothTile builds it (guide = the crop, log taken), its exact
// solution by CHOLMOD, and the iterate after `iterations` steps from the crop itself.
struct CropSystem {
  int n;
  std::vector<double> values, rhs, exact;
  std::vector<int> rowStart, columns;
};

CropSystem systemOf(const CropCase& c, int w, int h) {
  auto luma = zvtest::photoLuma(c.file, c.x, c.y, w, h);
  WlsSolver s;
  s.resize(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) s.guide[y * w + x] = std::log(0.8 * luma->row(y)[x] + 0.1);
  std::vector<double> b(w * h), x0(w * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b[y * w + x] = x0[y * w + x] = luma->row(y)[x];
  s.solve(b.data(), x0.data(), w, h, c.lambda, 1.2, s.guide, 0);
  CropSystem sys;
  sys.n = w * h;
  sys.values.assign(s.values, s.values + s.rowStart[sys.n] - 1);
  sys.rowStart.assign(s.rowStart, s.rowStart + sys.n + 1);
  sys.columns.assign(s.columns, s.columns + s.rowStart[sys.n] - 1);
  sys.rhs = b;
  sys.exact = zvtest::cholmodSolve(sys.n, sys.values, sys.rowStart, sys.columns, b);
  return sys;
}

double relativeL2(const std::vector<double>& x, const std::vector<double>& ref) {
  double d = 0, r = 0;
  for (std::size_t i = 0; i < x.size(); ++i) {
    d += (x[i] - ref[i]) * (x[i] - ref[i]);
    r += ref[i] * ref[i];
  }
  return std::sqrt(d / r);
}

class WlsAgainstDirect : public ::testing::TestWithParam<CropCase> {};

TEST_P(WlsAgainstDirect, HighCapReachesTheDirectSolution) {
  const CropCase& c = GetParam();
  const CropSystem sys = systemOf(c, 64, 64);
  ASSERT_EQ(int(sys.exact.size()), sys.n);
  std::vector<double> x = sys.rhs, work(4 * sys.n);
  const int it = WlsSolver::solveCgJacobi(sys.n, sys.values.data(), sys.rowStart.data(), sys.columns.data(),
                                          sys.rhs.data(), x.data(), work.data(), 20000, 1e-30);
  EXPECT_GT(it, 0);
  EXPECT_LT(relativeL2(x, sys.exact), 1e-6);
}

// What the decomposition's 30 iterations cost against the exact smoothing of one tile.
TEST_P(WlsAgainstDirect, ThirtyIterationsStayWithinTheMeasuredFloor) {
  const CropCase& c = GetParam();
  const int h = std::min(c.size, 288);
  auto luma = zvtest::photoLuma(c.file, c.x, c.y, c.size, h);
  const CropSystem sys = systemOf(c, c.size, h);
  ASSERT_EQ(int(sys.exact.size()), sys.n);
  auto in = zvtest::copyPlane(*luma), out = zvtest::copyPlane(*luma), guide = zvtest::copyPlane(*luma);
  WlsSolver s;
  ASSERT_EQ(s.smoothTile(*in, *out, *guide, c.lambda, 1.2f, true, 30), 1);
  std::vector<double> x(sys.n);
  for (int y = 0; y < h; ++y)
    for (int xx = 0; xx < c.size; ++xx) x[y * c.size + xx] = out->row(y)[xx];
  const double error = relativeL2(x, sys.exact);
  RecordProperty("relativeL2", std::to_string(error));
  EXPECT_LT(error, c.ceiling);
}

// Measured: 4.8e-4, 4.8e-3 (astronaut 384 x 384), 9.2e-4, 8.7e-3 (chelsea 384 x 288, the
// photograph is 300 rows tall).
INSTANTIATE_TEST_SUITE_P(
    Crops, WlsAgainstDirect,
    ::testing::Values(CropCase{"astronautSmall", "astronaut.png", 64, 64, 384, float(0.1 / 3.5), 6e-4},
                      CropCase{"astronautMedium", "astronaut.png", 64, 64, 384, float(0.6 / 3.5), 6e-3},
                      CropCase{"chelseaSmall", "chelsea.png", 40, 6, 384, float(0.1 / 3.5), 1.2e-3},
                      CropCase{"chelseaMedium", "chelsea.png", 40, 6, 384, float(0.6 / 3.5), 1.1e-2}),
    zvtest::ParamName());

}  // namespace
