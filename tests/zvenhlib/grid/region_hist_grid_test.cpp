// Tests of the regional histogram equalisation: the per-cell clip, flatten, weight and
// mapping steps, the linear mapping at amount 0, pinned end points, spreading that grows
// with amount and clip factor, out-of-range values, refusals and guards.
#include "zvenhlib/grid/region_hist_grid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>
#include <vector>

#include "grid_test_support.h"
#include "platform/ipp/ipp_core.h"
#include "tests/support/param_names.h"
#include "zvutils/engine_errors.h"

using gridtest::makePlane;

// ---- per-cell steps ------------------------------------------------------------------

struct ClipCase {
  // Histogram of one cell before clipping. It must not be empty, because PrintTo dereferences the
  // largest element.
  std::vector<float> bins;
  // Runs from 1 (no clipping) down to 0 (flat histogram); the rule for the limit changes at 0.8,
  // so cases sit on both sides of it.
  float clipFactor;
  // Bins after clipping, with the evenly shared excess already added to the peak bin too.
  std::vector<float> expected;
};
// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ClipCase. The first case prints as "8bins_peak10_clip1".
void PrintTo(const ClipCase& c, std::ostream* os) {
  *os << c.bins.size() << "bins_peak" << *std::max_element(c.bins.begin(), c.bins.end()) << "_clip" << c.clipFactor;
}
class ClipCellTest : public ::testing::TestWithParam<ClipCase> {};

TEST_P(ClipCellTest, LimitsPeaksAndSpreadsTheExcessEvenly) {
  // A copy, since clipCell rewrites the bins in place and the parameter itself is const.
  ClipCase c = GetParam();
  // Taken before the call because clipping may only move counts between bins: the total must come
  // out the same.
  const float before = std::accumulate(c.bins.begin(), c.bins.end(), 0.0f);
  zv::grid::clipCell(c.bins.data(), int(c.bins.size()), c.clipFactor, 12.0f);
  // The tolerance is absolute up to 1 and relative above it, so a peak of 550 may be off by about
  // 0.55 and a small bin by 0.001.
  for (std::size_t k = 0; k < c.bins.size(); ++k)
    EXPECT_NEAR(c.bins[k], c.expected[k], 1e-3f * std::max(1.0f, c.expected[k])) << k;
  EXPECT_NEAR(std::accumulate(c.bins.begin(), c.bins.end(), 0.0f), before, 1e-3f * before);
}

namespace {
// The height replaces the floor at that index and is not added to it. In an expected result it is
// therefore limit plus share: 7.5 + 0.3125 = 7.8125, and 7.8125 + 7 * 0.3125 gives back the
// original sum of 10.
std::vector<float> spike(int n, int at, float height, float floor = 0.0f) {
  std::vector<float> v(n, floor);
  v[at] = height;
  return v;
}
}  // namespace

// In the 0.9 case with 104 bins, 0.8 m is 92.31, so L = 907.69 * 0.5 + 92.31 = 546.15. The excess
// of 453.85 spread over 104 bins is 4.3639 each, which leaves the peak at 550.5178.
INSTANTIATE_TEST_SUITE_P(
    Cases, ClipCellTest,
    ::testing::Values(
        // clip factor 1 never clips, below or above the mean limit
        ClipCase{spike(8, 2, 10.0f), 1.0f, spike(8, 2, 10.0f)},
        ClipCase{spike(104, 50, 1000.0f), 1.0f, spike(104, 50, 1000.0f)},
        // plain limit: m = 10 / 8 * 12 = 15, L = 7.5, excess 2.5 over 8 bins
        ClipCase{spike(8, 2, 10.0f), 0.5f, spike(8, 2, 7.8125f, 0.3125f)},
        // above 0.8 but the peak below m: plain limit 0.9 m = 108, nothing clipped
        ClipCase{spike(8, 2, 80.0f), 0.9f, spike(8, 2, 80.0f)},
        // above 0.8 with the peak above m: L = (1000 - 0.8 m) * 0.5 + 0.8 m, m = 115.38
        ClipCase{spike(104, 3, 1000.0f), 0.9f, spike(104, 3, 550.5178f, 4.3639f)},
        // clip factor 0: everything becomes the mean
        ClipCase{spike(4, 0, 8.0f), 0.0f, std::vector<float>(4, 2.0f)}), zvtest::ParamName());

// The result is q * bin + (1 - q) * share, so q = 0.5 gives 20 + 5 = 25 at the peak and 0 + 5 = 5
// elsewhere. The share is divided by the four inner bins, yet the outermost bins receive it as
// well, so unlike clipping this step does not keep the sum.
TEST(FlattenCellTest, MovesTowardsTheUniformShareOfTheInnerBins) {
  struct Case {
    float q;
    float expectPeak, expectOther;
  };
  // 8 bins, one of 40: sum 40, uniform share 40 / (8 - 4) = 10.
  for (const Case& c : {Case{0.0f, 10.0f, 10.0f}, Case{1.0f, 40.0f, 0.0f}, Case{0.5f, 25.0f, 5.0f}}) {
    // Rebuilt for each q because flattenCell works in place.
    std::vector<float> bins = spike(8, 3, 40.0f);
    zv::grid::flattenCell(bins.data(), 8, c.q);
    EXPECT_FLOAT_EQ(bins[3], c.expectPeak) << c.q;
    EXPECT_FLOAT_EQ(bins[0], c.expectOther) << c.q;
    EXPECT_FLOAT_EQ(bins[7], c.expectOther) << c.q;
  }
}

// The weight follows a bell curve e around the centre bin: 1 + contrast * e for positive contrast,
// 1 - contrast * (1 - e) for negative. Either way it stays at 1 or above in these cases.
TEST(BinWeightTest, ContrastFavoursBinsNearOrFarFromTheCentre) {
  struct Case {
    int k;
    float centre, contrast, expected, tol;
  };
  // Bin 52 is the centre of 104 bins at 0.5. Bin 0 lies 52 / 15.6 = 3.33 widths away, where the
  // squared exponent leaves e near 1.5e-5, hence the 1e-4 tolerance. The last case rounds 60.32 to
  // bin 60, slightly less than one width out, hence 0.02. Contrast 0 has to give exactly 1.
  const Case cases[] = {
      {52, 0.5f, 0.0f, 1.0f, 0.0f},   {3, 0.4f, 0.0f, 1.0f, 0.0f},
      {52, 0.5f, 2.0f, 3.0f, 1e-6f},  // at the centre: 1 + contrast
      {0, 0.5f, 2.0f, 1.0f, 1e-4f},   // far away: 1
      {52, 0.5f, -2.0f, 1.0f, 1e-6f}, // negative contrast: 1 at the centre
      {0, 0.5f, -2.0f, 3.0f, 1e-4f},  // and 1 - contrast far away
      // one width (0.3 of the 0.6 * 104 above the centre) away: e = exp(-1)
      {int(0.4f * 104 + 0.6f * 104 * 0.3f + 0.5f), 0.4f, 1.0f, 1.0f + std::exp(-1.0f), 0.02f},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(zv::grid::binWeight(c.k, 104, c.centre, c.contrast, 0.3f), c.expected, c.tol)
        << c.k << " " << c.contrast;
}

// mapCell turns counts into output levels in place, as a running sum of weighted counts. Two bins
// at each end are padding and hold the end levels.
TEST(MapCellTest, UniformCellMapsLinearlyBetweenBottomAndTop) {
  const int gd = 14;
  std::vector<float> bins(gd, 3.0f), w(gd, 1.0f);
  // The span is a fraction of the range left above bottom, not of the full range: top = 0.1 + 0.8
  // * 0.9 = 0.82.
  const float bottom = 0.1f, span = 0.8f, top = bottom + span * (1.0f - bottom);
  zv::grid::mapCell(bins.data(), gd, w.data(), bottom, span);
  EXPECT_NEAR(bins[0], bottom, 1e-6f);
  EXPECT_NEAR(bins[1], bottom, 1e-6f);
  // Each inner bin includes its own count, so with ten inner bins bin 2 already stands at 0.1 +
  // 0.72 * 1 / 10 = 0.172 and bin 11 reaches top.
  for (int k = 2; k <= gd - 3; ++k)
    EXPECT_NEAR(bins[k], bottom + (top - bottom) * float(k - 1) / float(gd - 4), 1e-6f) << k;
  EXPECT_NEAR(bins[gd - 2], top, 1e-6f);
  EXPECT_NEAR(bins[gd - 1], top, 1e-6f);
}

// ---- whole grid ------------------------------------------------------------------------

struct LinearCase {
  float bottom, span, clipFactor, contrast;
};
// The clip factor differs from case to case but is absent from the expected line: at amount 0 it
// must have no influence.
class AmountZeroTest : public ::testing::TestWithParam<LinearCase> {};

TEST_P(AmountZeroTest, MapsLinearlyFromBottomToTop) {
  const LinearCase c = GetParam();
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> u(0.0f, 1.0f);
  // Wide noise on the left and a narrow band on the right give the cells very different
  // histograms, so a linear result shows that none of them bends the mapping.
  auto p = makePlane(120, 90, [&](int x, int) { return x < 60 ? u(rng) : 0.3f + 0.1f * u(rng); });
  auto in = gridtest::copyPlane(*p);
  RegionHistGrid grid;
  ASSERT_EQ(grid.setup(120, 90, 0.0f, 1.0f, 30, 0.01f, c.bottom, c.span, c.contrast, 0.4f, 0), 0);
  // 100 bins of width 0.01 over 0..1, plus the two padding bins at each end.
  ASSERT_EQ(grid.gridDepth(), 104);
  ASSERT_EQ(grid.apply(*p, 0.0f, 0.0f, c.clipFactor), 0);
  if (c.contrast != 0.0f) return;  // weights bend the line; only the flat case is linear
  // Worked for the first case: an input of 0.3 becomes 0.05 + 0.9025 * 0.3 = 0.32075.
  for (int y = 0; y < 90; ++y)
    for (int x = 0; x < 120; ++x)
      ASSERT_NEAR(p->row(y)[x], c.bottom + c.span * (1.0f - c.bottom) * in->row(y)[x], 2e-5f)
          << x << "," << y;
}

INSTANTIATE_TEST_SUITE_P(Cases, AmountZeroTest,
                         ::testing::Values(LinearCase{0.05f, 0.95f, 0.05f, 0.0f},
                                           LinearCase{0.0f, 1.0f, 1.0f, 0.0f},
                                           LinearCase{0.2f, 0.5f, 0.5f, 0.0f}), zvtest::ParamName());

struct EndCase {
  float amount, clipFactor, contrast, bottom, span;
};
class EndPointTest : public ::testing::TestWithParam<EndCase> {};

// Exact 0 and 1 must hit the end levels whatever the amount, clip factor or contrast, and no other
// pixel may leave that interval.
TEST_P(EndPointTest, ZeroMapsToBottomAndOneToTop) {
  const EndCase c = GetParam();
  std::mt19937 rng(5);
  std::uniform_real_distribution<float> u(0.3f, 0.7f);
  // In a row, one pixel in any 11 neighbours is 0, so each 20-pixel cell holds some zeros; ones
  // come every 13 pixels unless a zero takes the place. The rest stays within 0.3..0.7, well away
  // from the end bins.
  auto p = makePlane(100, 80, [&](int x, int y) {
    if ((x * 7 + y * 3) % 11 == 0) return 0.0f;
    if ((x * 5 + y * 2) % 13 == 0) return 1.0f;
    return u(rng);
  });
  // apply overwrites its plane, so the input is kept to tell which pixels were 0 or 1.
  auto in = gridtest::copyPlane(*p);
  RegionHistGrid grid;
  ASSERT_EQ(grid.setup(100, 80, 0.0f, 1.0f, 20, 0.01f, c.bottom, c.span, c.contrast, 0.4f, 0), 0);
  ASSERT_EQ(grid.apply(*p, c.amount, 0.0f, c.clipFactor), 0);
  const float top = c.bottom + c.span * (1.0f - c.bottom);
  for (int y = 0; y < 80; ++y)
    for (int x = 0; x < 100; ++x) {
      const float v = in->row(y)[x], o = p->row(y)[x];
      // Exact comparison is fine here: these values were stored as literals and only copied.
      if (v == 0.0f) {
        ASSERT_NEAR(o, c.bottom, 1e-5f);
      } else if (v == 1.0f) {
        ASSERT_NEAR(o, top, 1e-5f);
      }
      // Checked for the pixels in between as well, since contrast weights and blending between
      // cells must not overshoot the end levels.
      ASSERT_GE(o, c.bottom - 1e-5f);
      ASSERT_LE(o, top + 1e-5f);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, EndPointTest,
                         ::testing::Values(EndCase{1.0f, 1.0f, 0.0f, 0.05f, 0.95f},
                                           EndCase{1.0f, 0.05f, 1.0f, 0.05f, 0.9f},
                                           EndCase{0.6f, 0.3f, -1.5f, 0.0f, 1.0f},
                                           EndCase{0.995f, 1.0f, 2.0f, 0.1f, 0.8f}), zvtest::ParamName());

namespace {
// Standard deviation of the equalised output of a narrow band of values.
double spreadAfter(float amount, float clipFactor) {
  std::mt19937 rng(21);
  std::uniform_real_distribution<float> u(0.45f, 0.55f);
  auto p = makePlane(100, 100, [&](int, int) { return u(rng); });
  RegionHistGrid grid;
  // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that returns
  // a value.
  EXPECT_EQ(grid.setup(100, 100, 0.0f, 1.0f, 25, 0.01f, 0.0f, 1.0f, 0.0f, 0.5f, 0), 0);
  EXPECT_EQ(grid.apply(*p, amount, 0.0f, clipFactor), 0);
  double s = 0, sq = 0;
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 100; ++x) {
      s += p->row(y)[x];
      // Widened before multiplying: the variance is a small difference of two numbers near 0.25,
      // about 0.0008 for the unspread band.
      sq += double(p->row(y)[x]) * p->row(y)[x];
    }
  const double mean = s / 1e4;
  // The band is centred on 0.5 and the output covers 0..1, so spreading should widen it without
  // shifting it.
  EXPECT_NEAR(mean, 0.5, 0.05);
  return std::sqrt(sq / 1e4 - mean * mean);
}
}  // namespace

TEST(RegionHistGridTest, EqualisationSpreadsANarrowBandMoreWithAmountAndClipFactor) {
  // Standard deviation of a uniform band of width 0.1, about 0.029. A uniform spread over the full
  // 0..1 would give about 0.289, so the bound of 0.15 below asks for roughly half of that.
  const double inputSd = 0.1 / std::sqrt(12.0);
  const double none = spreadAfter(0.0f, 1.0f);
  const double half = spreadAfter(0.5f, 1.0f);
  const double full = spreadAfter(1.0f, 1.0f);
  const double clipped = spreadAfter(1.0f, 0.05f);
  EXPECT_NEAR(none, inputSd, 0.002);  // linear over 0..1
  EXPECT_GT(half, none * 1.5);
  EXPECT_GT(full, half * 1.2);
  EXPECT_GT(full, 0.15);              // plain regional equalisation
  EXPECT_LT(clipped, full * 0.8);     // a low clip limit holds the contrast back
  EXPECT_GT(clipped, none);
}

TEST(RegionHistGridTest, ValuesOutsideTheRangeReadTheEndBins) {
  // The three values alternate along rows and columns, so cells mix both kinds of outlier with
  // valid pixels. Unclamped, 1.5 would index 150 bins up in a grid 104 deep, and -0.5 would index
  // below zero.
  auto p = makePlane(60, 60, [](int x, int y) { return (x + y) % 3 == 0 ? 1.5f : ((x + y) % 3 == 1 ? -0.5f : 0.5f); });
  RegionHistGrid grid;
  ASSERT_EQ(grid.setup(60, 60, 0.0f, 1.0f, 15, 0.01f, 0.05f, 0.95f, 0.0f, 0.4f, 0), 0);
  ASSERT_EQ(grid.apply(*p, 1.0f, 0.0f, 1.0f), 0);
  const float top = 0.05f + 0.95f * 0.95f;
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 60; ++x) {
      const float o = p->row(y)[x];
      ASSERT_TRUE(std::isfinite(o));
      if ((x + y) % 3 == 0) {
        ASSERT_NEAR(o, top, 1e-5f);
      } else if ((x + y) % 3 == 1) {
        ASSERT_NEAR(o, 0.05f, 1e-5f);
      }
    }
}

TEST(RegionHistGridTest, RefusalsLeaveThePlaneUntouched) {
  RegionHistGrid grid;
  // A cell size of 1 is refused with a return code, not an exception, and leaves the grid unusable
  // for apply.
  EXPECT_EQ(grid.setup(40, 40, 0.0f, 1.0f, 1, 0.01f, 0.05f, 0.95f, 0.0f, 0.4f, 0), 5);
  auto p = makePlane(40, 40, [](int x, int) { return x / 40.0f; });
  auto ref = gridtest::copyPlane(*p);
  EXPECT_EQ(grid.apply(*p, 1.0f, 0.0f, 1.0f), 2);
  // The same object accepts a valid setup after a refusal. The height of 41 is deliberate: the 40
  // x 40 plane no longer matches, and apply answers with the same code 2 as for a grid without
  // setup.
  ASSERT_EQ(grid.setup(40, 41, 0.0f, 1.0f, 8, 0.01f, 0.05f, 0.95f, 0.0f, 0.4f, 0), 0);
  EXPECT_EQ(grid.apply(*p, 1.0f, 0.0f, 1.0f), 2);
  // Exactly zero, because a refused apply must not write a single pixel.
  EXPECT_EQ(gridtest::maxAbsDiff(*p, *ref), 0.0);
}

TEST(RegionHistGridTest, ZeroBinWidthIsWidenedNotDividedBy) {
  RegionHistGrid grid;
  // Bottom 0, span 1 and amount 0 make the mapping the identity, so the check on the ramp further
  // down can compare with the input directly.
  ASSERT_EQ(grid.setup(40, 40, 0.0f, 1.0f, 8, 0.0f, 0.0f, 1.0f, 0.0f, 0.5f, 0), 0);
  EXPECT_LE(grid.gridDepth(), 256);
  auto p = makePlane(40, 40, [](int x, int) { return x / 40.0f; });
  ASSERT_EQ(grid.apply(*p, 0.0f, 0.0f, 1.0f), 0);
  for (int x = 0; x < 40; ++x) EXPECT_NEAR(p->row(7)[x], x / 40.0f, 1e-4f);
}

TEST(RegionHistGridTest, OverwrittenGuardIsReportedOnRelease) {
  RegionHistGrid grid;
  ASSERT_EQ(grid.setup(20, 20, 0.0f, 1.0f, 5, 0.1f, 0.0f, 1.0f, 0.0f, 0.5f, 1), 0);
  // The first element past the grid's own values, where the guard sits.
  grid.histGrid()[grid.cellCount()] = 1.0f;
  try {
    // The damage is reported by throwing an int, so the call has to be inside the try block.
    grid.release();
    FAIL() << "no exception";
  } catch (int e) {
    EXPECT_EQ(e, ERR_GUARD_BYTE);
  }
  // Release must finish clearing its state even when it throws.
  EXPECT_FALSE(grid.isSetUp());
}

TEST(RegionHistGridTest, HistoryBlendsTheMappingOfEarlierRuns) {
  std::mt19937 rng(31);
  std::uniform_real_distribution<float> u(0.0f, 1.0f);
  auto a = makePlane(64, 48, [&](int x, int) { return x < 32 ? 0.2f + 0.2f * u(rng) : u(rng); });
  auto b = makePlane(64, 48, [&](int, int y) { return y < 24 ? 0.6f + 0.3f * u(rng) : u(rng); });
  // Works on a copy so that a and b can be reused, but takes the grid by reference because the
  // history lives in it from one call to the next.
  auto run = [&](const GIMG<float>& plane, RegionHistGrid& g, float weight) {
    auto p = gridtest::copyPlane(plane);
    EXPECT_EQ(g.apply(*p, 1.0f, weight, 1.0f), 0);
    return p;
  };
  // Reference result from a new grid without any earlier run.
  auto fresh = [&](const GIMG<float>& plane) {
    RegionHistGrid g;
    EXPECT_EQ(g.setup(64, 48, 0.0f, 1.0f, 16, 0.01f, 0.0f, 1.0f, 0.0f, 0.5f, 0), 0);
    return run(plane, g, 0.0f);
  };
  struct Case {
    float weight;
    // Weights of zero or below switch blending off, so the second run must match a grid that never
    // saw plane a.
    bool sameAsFreshB;
  } cases[] = {{0.0f, true}, {-1.0f, true}, {0.5f, false}, {1.0f, false}};
  for (const Case& c : cases) {
    RegionHistGrid g;
    ASSERT_EQ(g.setup(64, 48, 0.0f, 1.0f, 16, 0.01f, 0.0f, 1.0f, 0.0f, 0.5f, 1), 0);
    auto first = run(*a, g, c.weight);  // first run: no blending whatever the weight
    EXPECT_EQ(gridtest::maxAbsDiff(*first, *fresh(*a)), 0.0);
    auto second = run(*b, g, c.weight);
    // Planes a and b have their narrow bands in different places (left half, top half), so a
    // mapping carried over from a shows up clearly in b.
    const double d = gridtest::maxAbsDiff(*second, *fresh(*b));
    if (c.sameAsFreshB) {
      EXPECT_LT(d, 1e-6) << c.weight;
    } else {
      EXPECT_GT(d, 0.01) << c.weight;
    }
  }
  // Weight 1 keeps the first run's mapping: plane a again gives the first result.
  RegionHistGrid g;
  ASSERT_EQ(g.setup(64, 48, 0.0f, 1.0f, 16, 0.01f, 0.0f, 1.0f, 0.0f, 0.5f, 1), 0);
  auto first = run(*a, g, 1.0f);
  // The result is dropped; this run is only there to give plane b a chance to alter the stored
  // mapping.
  run(*b, g, 1.0f);
  auto third = run(*a, g, 1.0f);
  EXPECT_LT(gridtest::maxAbsDiff(*first, *third), 1e-6);
}

TEST(RegionHistGridTest, GridAllocationFailureThrowsOne) {
  RegionHistGrid grid;
  zvIppFailAllocations(1);
  try {
    // A failed allocation throws, unlike a bad cell size, which comes back as a return code.
    grid.setup(64, 64, 0.0f, 1.0f, 8, 0.01f, 0.0f, 1.0f, 0.0f, 0.5f, 0);
    FAIL() << "no exception";
  } catch (int e) {
    EXPECT_EQ(e, ERR_BAND_ALLOC);
  }
  // Switched off before the setup below, which has to succeed on the same object after the
  // failure.
  zvIppFailAllocations(0);
  EXPECT_FALSE(grid.isSetUp());
  ASSERT_EQ(grid.setup(64, 64, 0.0f, 1.0f, 8, 0.01f, 0.0f, 1.0f, 0.0f, 0.5f, 0), 0);
}
