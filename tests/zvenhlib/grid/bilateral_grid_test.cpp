// Tests of the cross bilateral grid: geometry, constant planes, edges kept, guide
// clamping, history blending, refusals, guards and allocation failures, and the
// smoothing of a photograph against a brute-force cross bilateral filter.
#include "zvenhlib/grid/bilateral_grid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

#include "grid_test_support.h"
#include "platform/ipp/ipp_core.h"
#include "tests/support/param_names.h"
#include "zvenhlib/grid/grid_geometry.h"
#include "zvutils/engine_errors.h"

using gridtest::makePlane;

// ---- geometry --------------------------------------------------------------------

struct GeometryCase {
  int w, h;
  float min, max;
  int s;
  float r;
  int gw, gh, gd;
};

class GridGeometryTest : public ::testing::TestWithParam<GeometryCase> {};

TEST_P(GridGeometryTest, SizesFollowTheCellAndBinRules) {
  const GeometryCase c = GetParam();
  BilateralGrid grid;
  ASSERT_EQ(grid.setup(c.w, c.h, c.min, c.max, c.s, c.r, 0), 0);
  EXPECT_EQ(grid.gridWidth(), c.gw);
  EXPECT_EQ(grid.gridHeight(), c.gh);
  EXPECT_EQ(grid.gridDepth(), c.gd);
  EXPECT_EQ(grid.cellCount(), std::size_t(c.gw) * c.gh * c.gd);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GridGeometryTest,
    ::testing::Values(
        // 2048 tile, cells of 25, bins of 0.1
        GeometryCase{2048, 2048, 0.0f, 1.0f, 25, 0.1f, 86, 86, 14},
        // 100 bins of 0.01 only with the product n * r in single precision (double: 105)
        GeometryCase{200, 120, 0.0f, 1.0f, 16, 0.01f, 17, 12, 104},
        // r not short of the range: no fifth bin
        GeometryCase{100, 60, 0.0f, 1.0f, 16, 0.25f, 11, 8, 8},
        // range not a multiple of r: one bin more
        GeometryCase{64, 64, 0.0f, 1.0f, 32, 0.3f, 6, 6, 8},
        // plane smaller than one cell
        GeometryCase{5, 3, 0.0f, 1.0f, 50, 0.5f, 5, 5, 6},
        // the smallest cell size
        GeometryCase{9, 9, 0.0f, 1.0f, 2, 0.25f, 9, 9, 8}), zvtest::ParamName());

TEST(GridGeometryClampTest, TooSmallOrZeroBinWidthsStayWithinTheEightBitIndex) {
  for (float r : {0.0f, -0.1f, 1e-6f, 1.0f / 300.0f, 1.0f / 252.0f, NAN, INFINITY}) {
    BilateralGrid grid;
    ASSERT_EQ(grid.setup(40, 30, 0.0f, 1.0f, 8, r, 0), 0) << r;
    EXPECT_LE(grid.gridDepth(), zv::grid::kMaxBins) << r;
    EXPECT_GE(grid.gridDepth(), 5) << r;
    // The clamped grid still smooths a constant plane to itself.
    auto p = makePlane(40, 30, [](int, int) { return 0.37f; });
    ASSERT_EQ(grid.filter(*p, *p, 0.0f), 0);
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 40; ++x) ASSERT_NEAR(p->row(y)[x], 0.37f, 1e-5f) << r;
  }
  EXPECT_EQ(zv::grid::GridGeometry::make(40, 30, 0.0f, 1.0f, 8, 1e-6f).gd, 256);
}

struct BinCase {
  float v, min, r;
  int bin;
};
class SplatBinTest : public ::testing::TestWithParam<BinCase> {};
TEST_P(SplatBinTest, IndexIsTheTruncatedCoordinatePlusTwo) {
  const BinCase c = GetParam();
  EXPECT_EQ(zv::grid::splatBin(c.v, c.min, 1.0f / c.r), c.bin);
}
INSTANTIATE_TEST_SUITE_P(Cases, SplatBinTest,
                         ::testing::Values(BinCase{1.0f, 0.0f, 0.01f, 102},  // first bin above the mapped range
                                           BinCase{0.0f, 0.0f, 0.01f, 2},
                                           BinCase{0.5f, 0.0f, 0.1f, 7},
                                           BinCase{0.2f, 0.0f, 0.1f, 4},
                                           BinCase{-0.5f, 0.0f, 0.1f, 0},    // saturates low
                                           BinCase{30.0f, 0.0f, 0.1f, 255},  // saturates high
                                           BinCase{NAN, 0.0f, 0.1f, 0}), zvtest::ParamName());

// ---- smoothing behaviour -----------------------------------------------------------

struct ConstantCase {
  int w, h, s;
  float r, value;
};
class ConstantPlaneTest : public ::testing::TestWithParam<ConstantCase> {};

TEST_P(ConstantPlaneTest, ConstantPlaneComesBackUnchangedIncludingBorders) {
  const ConstantCase c = GetParam();
  BilateralGrid grid;
  ASSERT_EQ(grid.setup(c.w, c.h, 0.0f, 1.0f, c.s, c.r, 0), 0);
  auto p = makePlane(c.w, c.h, [&](int, int) { return c.value; });
  ASSERT_EQ(grid.filter(*p, *p, 0.0f), 0);
  for (int y = 0; y < c.h; ++y)
    for (int x = 0; x < c.w; ++x) ASSERT_NEAR(p->row(y)[x], c.value, 2e-6f) << x << "," << y;
}

INSTANTIATE_TEST_SUITE_P(Cases, ConstantPlaneTest,
                         ::testing::Values(ConstantCase{64, 48, 16, 0.1f, 0.5f},
                                           ConstantCase{61, 37, 7, 0.05f, 0.0f},
                                           // the top of a range of whole bins: kept in the last inner bin
                                           ConstantCase{33, 70, 6, 0.01f, 1.0f},
                                           ConstantCase{40, 40, 8, 0.25f, 1.0f},
                                           ConstantCase{10, 10, 25, 0.25f, 0.731f},
                                           ConstantCase{128, 9, 2, 0.2f, 0.999f}), zvtest::ParamName());

TEST(BilateralGridTest, StepOfSeveralBinsIsKept) {
  // 0.2 against 0.8 with bins of 0.1: no pixel mixes across the step.
  for (bool vertical : {false, true}) {
    auto p = makePlane(60, 40, [&](int x, int y) { return (vertical ? y < 17 : x < 23) ? 0.2f : 0.8f; });
    auto ref = gridtest::copyPlane(*p);
    BilateralGrid grid;
    ASSERT_EQ(grid.setup(60, 40, 0.0f, 1.0f, 8, 0.1f, 0), 0);
    ASSERT_EQ(grid.filter(*p, *p, 0.0f), 0);
    EXPECT_LT(gridtest::maxAbsDiff(*p, *ref), 1e-6);
  }
}

TEST(BilateralGridTest, SmoothsNoiseWithinARegion) {
  std::mt19937 rng(7);
  std::normal_distribution<float> noise(0.0f, 0.02f);
  auto p = makePlane(96, 96, [&](int, int) { return 0.5f + noise(rng); });
  BilateralGrid grid;
  ASSERT_EQ(grid.setup(96, 96, 0.0f, 1.0f, 8, 0.1f, 0), 0);
  ASSERT_EQ(grid.filter(*p, *p, 0.0f), 0);
  double sum = 0, sq = 0;
  for (int y = 0; y < 96; ++y)
    for (int x = 0; x < 96; ++x) {
      sum += p->row(y)[x];
      sq += double(p->row(y)[x]) * p->row(y)[x];
    }
  const double mean = sum / (96 * 96);
  const double sd = std::sqrt(sq / (96 * 96) - mean * mean);
  EXPECT_NEAR(mean, 0.5, 0.005);
  EXPECT_LT(sd, 0.005);  // from 0.02
}

TEST(BilateralGridTest, GuideOutsideTheRangeActsAsTheNearestEnd) {
  std::mt19937 rng(3);
  std::uniform_real_distribution<float> u(0.0f, 1.0f);
  auto values = makePlane(50, 40, [&](int, int) { return u(rng); });
  auto guide = makePlane(50, 40, [&](int x, int y) { return ((x / 10 + y / 10) % 3) * 0.9f - 0.4f; });
  auto clamped = makePlane(50, 40, [&](int x, int y) { return std::clamp(guide->row(y)[x], 0.0f, 1.0f); });
  auto a = gridtest::copyPlane(*values);
  auto b = gridtest::copyPlane(*values);
  BilateralGrid grid;
  ASSERT_EQ(grid.setup(50, 40, 0.0f, 1.0f, 5, 0.1f, 0), 0);
  ASSERT_EQ(grid.filter(*a, *guide, 0.0f), 0);
  ASSERT_EQ(grid.filter(*b, *clamped, 0.0f), 0);
  EXPECT_EQ(gridtest::maxAbsDiff(*a, *b), 0.0);
}

TEST(BilateralGridTest, SeparateGuideSteersTheAveraging) {
  // Values are noise, the guide a clean step: the result is the regional mean of the
  // values on each side of the guide's step.
  auto values = makePlane(64, 32, [](int x, int y) { return ((x + y) % 2) ? 0.3f : 0.5f; });
  auto guide = makePlane(64, 32, [](int x, int) { return x < 32 ? 0.1f : 0.9f; });
  BilateralGrid grid;
  ASSERT_EQ(grid.setup(64, 32, 0.0f, 1.0f, 8, 0.1f, 0), 0);
  ASSERT_EQ(grid.filter(*values, *guide, 0.0f), 0);
  for (int y = 4; y < 28; ++y)
    for (int x = 4; x < 60; ++x) ASSERT_NEAR(values->row(y)[x], 0.4f, 0.03f) << x << "," << y;
}

// ---- history -----------------------------------------------------------------------

struct BlendCase {
  float blend, expected;
};
class HistoryBlendTest : public ::testing::TestWithParam<BlendCase> {};

TEST_P(HistoryBlendTest, SecondRunBlendsWithTheClampedWeight) {
  const BlendCase c = GetParam();
  BilateralGrid grid;
  ASSERT_EQ(grid.setup(32, 32, 0.0f, 1.0f, 8, 0.1f, 1), 0);
  auto first = makePlane(32, 32, [](int, int) { return 0.2f; });
  ASSERT_EQ(grid.filter(*first, *first, c.blend), 0);  // first run after set-up: no blend
  EXPECT_NEAR(first->row(10)[10], 0.2f, 1e-6f);
  auto second = makePlane(32, 32, [](int, int) { return 0.6f; });
  ASSERT_EQ(grid.filter(*second, *second, c.blend), 0);
  // The previous grid is empty around 0.6, so the result is (1 - blend) * 0.6.
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) ASSERT_NEAR(second->row(y)[x], c.expected, 1e-6f);
  // A set-up with the same arguments keeps the buffers and starts afresh.
  ASSERT_EQ(grid.setup(32, 32, 0.0f, 1.0f, 8, 0.1f, 1), 0);
  auto third = makePlane(32, 32, [](int, int) { return 0.6f; });
  ASSERT_EQ(grid.filter(*third, *third, c.blend), 0);
  EXPECT_NEAR(third->row(5)[5], 0.6f, 1e-6f);
}

INSTANTIATE_TEST_SUITE_P(Cases, HistoryBlendTest,
                         ::testing::Values(BlendCase{-0.5f, 0.6f}, BlendCase{0.0f, 0.6f},
                                           BlendCase{0.5f, 0.3f}, BlendCase{2.0f, 0.0f}), zvtest::ParamName());

TEST(BilateralGridTest, WithoutHistoryTheBlendWeightIsIgnored) {
  BilateralGrid grid;
  ASSERT_EQ(grid.setup(32, 32, 0.0f, 1.0f, 8, 0.1f, 0), 0);
  auto a = makePlane(32, 32, [](int, int) { return 0.2f; });
  ASSERT_EQ(grid.filter(*a, *a, 0.9f), 0);
  auto b = makePlane(32, 32, [](int, int) { return 0.6f; });
  ASSERT_EQ(grid.filter(*b, *b, 0.9f), 0);
  EXPECT_NEAR(b->row(3)[3], 0.6f, 1e-6f);
}

// ---- refusals, guards, allocation ----------------------------------------------------

TEST(BilateralGridTest, SetupRefusalsChangeNothing) {
  BilateralGrid grid;
  EXPECT_EQ(grid.setup(32, 32, 0.0f, 1.0f, 1, 0.1f, 0), 5);
  EXPECT_EQ(grid.setup(0, 32, 0.0f, 1.0f, 8, 0.1f, 0), 5);
  EXPECT_EQ(grid.setup(32, 32, 1.0f, 0.0f, 8, 0.1f, 0), 5);
  EXPECT_EQ(grid.setup(32, 32, 0.0f, NAN, 8, 0.1f, 0), 5);
  EXPECT_FALSE(grid.isSetUp());
  auto p = makePlane(32, 32, [](int x, int) { return x * 0.01f; });
  auto ref = gridtest::copyPlane(*p);
  EXPECT_EQ(grid.filter(*p, *p, 0.0f), 2);  // never set up
  EXPECT_EQ(gridtest::maxAbsDiff(*p, *ref), 0.0);

  ASSERT_EQ(grid.setup(32, 32, 0.0f, 1.0f, 2, 0.1f, 0), 0);
  EXPECT_EQ(grid.setup(64, 64, 0.0f, 1.0f, 1, 0.1f, 0), 5);  // keeps the earlier set-up
  EXPECT_EQ(grid.gridWidth(), 20);
  EXPECT_TRUE(grid.isSetUp());
}

TEST(BilateralGridTest, SizeMismatchLeavesTheImageUntouched) {
  BilateralGrid grid;
  ASSERT_EQ(grid.setup(32, 32, 0.0f, 1.0f, 8, 0.1f, 0), 0);
  auto p = makePlane(32, 32, [](int x, int) { return x * 0.01f; });
  auto ref = gridtest::copyPlane(*p);
  auto smallGuide = makePlane(31, 32, [](int, int) { return 0.5f; });
  EXPECT_EQ(grid.filter(*p, *smallGuide, 0.0f), 2);
  auto other = makePlane(32, 33, [](int, int) { return 0.5f; });
  EXPECT_EQ(grid.filter(*other, *other, 0.0f), 2);
  EXPECT_EQ(gridtest::maxAbsDiff(*p, *ref), 0.0);
  EXPECT_EQ(grid.apply(p.get(), p.get(), 0.0f), 0);
}

TEST(BilateralGridTest, OverwrittenGuardIsReportedByReleaseNotByTheDestructor) {
  zv::takeEngineError();
  {
    BilateralGrid grid;
    ASSERT_EQ(grid.setup(16, 16, 0.0f, 1.0f, 4, 0.25f, 0), 0);
    grid.valueGrid()[grid.cellCount()] = 0.0f;  // one float past the end
    EXPECT_THROW(
        {
          try {
            grid.release();
          } catch (int e) {
            EXPECT_EQ(e, ERR_GUARD_BYTE);
            throw;
          }
        },
        int);
    EXPECT_FALSE(grid.isSetUp());
  }
  EXPECT_EQ(zv::takeEngineError(), 0);  // released already: nothing left to report
  {
    BilateralGrid grid;
    ASSERT_EQ(grid.setup(16, 16, 0.0f, 1.0f, 4, 0.25f, 0), 0);
    grid.valueGrid()[grid.cellCount()] = 0.0f;
  }  // the destructor records instead of throwing
  EXPECT_EQ(zv::takeEngineError(), ERR_GUARD_BYTE);
  {
    BilateralGrid grid;
    ASSERT_EQ(grid.setup(16, 16, 0.0f, 1.0f, 4, 0.25f, 0), 0);
    grid.valueGrid()[grid.cellCount()] = 0.0f;
    // A set-up that reallocates releases first and reports the damage.
    EXPECT_THROW(grid.setup(32, 16, 0.0f, 1.0f, 4, 0.25f, 0), int);
  }
  EXPECT_EQ(zv::takeEngineError(), 0);
}

TEST(BilateralGridTest, GridAllocationFailureThrowsOneAndLeavesNoSetUp) {
  BilateralGrid grid;
  zvIppFailAllocations(2);  // the second grid array fails
  try {
    grid.setup(64, 64, 0.0f, 1.0f, 8, 0.1f, 1);
    FAIL() << "no exception";
  } catch (int e) {
    EXPECT_EQ(e, ERR_BAND_ALLOC);
  }
  zvIppFailAllocations(0);
  EXPECT_FALSE(grid.isSetUp());
  auto p = makePlane(64, 64, [](int, int) { return 0.5f; });
  EXPECT_EQ(grid.filter(*p, *p, 0.0f), 2);
  ASSERT_EQ(grid.setup(64, 64, 0.0f, 1.0f, 8, 0.1f, 1), 0);
  EXPECT_EQ(grid.filter(*p, *p, 0.0f), 0);
}

// ---- against a brute-force cross bilateral filter ------------------------------------

namespace {

// Exact cross bilateral filter with Gaussian weights in space and in guide value.
std::unique_ptr<GIMG<float>> bruteBilateral(const GIMG<float>& v, const GIMG<float>& g, float sigmaS,
                                            float sigmaR) {
  const int w = v.roiWidth, h = v.roiHeight;
  const int rad = int(std::ceil(3.0f * sigmaS));
  std::vector<float> spatial((2 * rad + 1) * (2 * rad + 1));
  for (int dy = -rad; dy <= rad; ++dy)
    for (int dx = -rad; dx <= rad; ++dx)
      spatial[(dy + rad) * (2 * rad + 1) + dx + rad] =
          std::exp(-float(dx * dx + dy * dy) / (2.0f * sigmaS * sigmaS));
  const float kr = -1.0f / (2.0f * sigmaR * sigmaR);
  return makePlane(w, h, [&](int x, int y) {
    const float gc = g.row(y)[x];
    double num = 0, den = 0;
    for (int yy = std::max(0, y - rad); yy <= std::min(h - 1, y + rad); ++yy)
      for (int xx = std::max(0, x - rad); xx <= std::min(w - 1, x + rad); ++xx) {
        const float d = g.row(yy)[xx] - gc;
        const float wt = spatial[(yy - y + rad) * (2 * rad + 1) + xx - x + rad] * std::exp(kr * d * d);
        num += wt * v.row(yy)[xx];
        den += wt;
      }
    return float(num / den);
  });
}

}  // namespace

TEST(BilateralGridTest, PhotographSmoothingMatchesTheExactFilter) {
  // A 160 x 160 crop of the photograph, its own guide, cells of 6 pixels and bins of
  // 0.1. The grid's splat, 1-2-1 blur and linear read-back act like Gaussians of about
  // 0.9 cell in space and in value. Measured: 45.6 dB against the exact filter with
  // those sigmas (32.7 dB between the input and the exact filter); floor 42 dB.
  auto photo = gridtest::photoLuma("astronaut.png", 180, 60, 160, 160);
  ASSERT_NE(photo, nullptr);
  auto guide = gridtest::copyPlane(*photo);
  auto out = gridtest::copyPlane(*photo);
  BilateralGrid grid;
  ASSERT_EQ(grid.setup(160, 160, 0.0f, 1.0f, 6, 0.1f, 0), 0);
  ASSERT_EQ(grid.filter(*out, *guide, 0.0f), 0);
  auto exact = bruteBilateral(*photo, *guide, 0.9f * 6.0f, 0.9f * 0.1f);
  const double p = gridtest::psnr(*out, *exact);
  const double unfiltered = gridtest::psnr(*photo, *exact);
  RecordProperty("psnr_grid_vs_exact", std::to_string(p));
  std::printf("grid vs exact: %.2f dB; input vs exact: %.2f dB\n", p, unfiltered);
  EXPECT_GT(p, 42.0);
  EXPECT_GT(p, unfiltered + 8.0);
}
