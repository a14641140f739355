// Tests of the lightness chain: brightness gamma and curve, detail boost against a
// reference built from the split, constant tiles, regional exposure switches and
// unusable curves.
#include "zvenhlib/adjust/tone_stage.h"

#include <gtest/gtest.h>

#include <random>

#include "adjust_test_support.h"
#include "zvenhlib/adjust/base_detail.h"
#include "zvenhlib/adjust/curve_lookup.h"
#include "platform/ipp/ipp_filters.h"
#include "zvenhlib/grid/bilateral_grid.h"
#include "tests/support/param_names.h"

namespace {

ToneStage quietStage() {
  ToneStage t;
  t.exposureAmount = 0.0f;
  t.brightness = 0.0f;
  t.detailThreshold = 0.0f;
  t.detailStrength = 1.0f;
  t.invDetailBoost = 1.0f;
  t.detailRadius = 8;
  return t;
}

std::unique_ptr<GIMG<float>> texturedPlane(int w, int h) {
  std::mt19937 rng(17);
  std::uniform_real_distribution<float> u(-0.05f, 0.05f);
  return adjtest::makePlane(w, h, [&](int x, int y) {
    return (x < w / 2 ? 0.3f : 0.7f) + 0.1f * std::sin(0.3f * float(y)) + u(rng);
  });
}

}  // namespace

struct GammaCase {
  float brightness, gamma;
};
class BrightnessGammaTest : public ::testing::TestWithParam<GammaCase> {};

TEST_P(BrightnessGammaTest, GammaFollowsTheBrightness) {
  EXPECT_NEAR(ToneStage::brightnessGamma(GetParam().brightness), GetParam().gamma, 1e-6f);
}

INSTANTIATE_TEST_SUITE_P(Cases, BrightnessGammaTest,
                         ::testing::Values(GammaCase{1.0f, 7.0f / 9.0f}, GammaCase{-1.0f, 2.0f},
                                           GammaCase{0.0f, 1.0f}, GammaCase{4.0f, 1.0f / 9.0f},
                                           GammaCase{-4.0f, 5.0f}, GammaCase{0.45f, 0.9f}), zvtest::ParamName());

class BrightnessCurveTest : public ::testing::TestWithParam<float> {};

TEST_P(BrightnessCurveTest, CurveMatchesTheNinePointTable) {
  const float b = GetParam();
  const std::vector<float> inputs = {0.0f, 0.01f, 0.1f, 0.25f, 0.5f, 0.77f, 0.9f, 0.999f, 1.0f};
  auto p = adjtest::makePlane(int(inputs.size()), 1, [&](int x, int) { return inputs[x]; });
  ToneStage t = quietStage();
  t.brightness = b;
  t.applyBrightness(*p);
  const double g = ToneStage::brightnessGamma(b);
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    const float out = p->row(0)[i];
    EXPECT_NEAR(out, adjtest::powerCurve(inputs[i], 1.001, g), 2e-6) << inputs[i];
    if (inputs[i] > 0.0f && inputs[i] < 1.0f) {
      if (g < 1.0) {
        EXPECT_GT(out, inputs[i]);
      } else {
        EXPECT_LT(out, inputs[i]);
      }
    }
  }
  EXPECT_EQ(p->row(0)[0], 0.0f);
  EXPECT_NEAR(p->row(0)[inputs.size() - 1], 1.0f, 0.003f);  // inside the table, close to 1
}

INSTANTIATE_TEST_SUITE_P(Cases, BrightnessCurveTest, ::testing::Values(1.0f, -1.0f, 2.5f, -3.0f), zvtest::ParamName());

TEST(ToneStageTest, UnusableBrightnessCurveLeavesThePlane) {
  // Brightness above 4.5 gives a negative gamma: 0^gamma is infinite, the table is
  // refused rather than filling the plane with infinities.
  auto p = adjtest::makePlane(10, 3, [](int x, int y) { return (x + 10 * y) / 30.0f; });
  auto in = adjtest::copyPlane(*p);
  ToneStage t = quietStage();
  t.brightness = 6.0f;
  ASSERT_EQ(t.process(*p), 0);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 10; ++x) EXPECT_EQ(p->row(y)[x], in->row(y)[x]);
}

struct ConstantCase {
  float value;
  bool baseFirst;
  float strength, invBoost, threshold;
};
class ConstantDetailTest : public ::testing::TestWithParam<ConstantCase> {};

TEST_P(ConstantDetailTest, DetailBoostLeavesAConstantTile) {
  const ConstantCase c = GetParam();
  auto p = adjtest::makePlane(40, 30, [&](int, int) { return c.value; });
  ToneStage t = quietStage();
  t.baseFirst = c.baseFirst;
  t.detailThreshold = c.threshold;
  t.detailStrength = c.strength;
  t.invDetailBoost = c.invBoost;
  ASSERT_TRUE(t.needsDetail());
  ASSERT_EQ(t.process(*p), 0);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) ASSERT_NEAR(p->row(y)[x], c.value, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Cases, ConstantDetailTest,
                         ::testing::Values(ConstantCase{0.3f, false, 3.0f, 0.5f, 0.1f},
                                           ConstantCase{0.5f, true, 0.0f, 2.0f, 0.04f},
                                           ConstantCase{1.0f, false, 2.0f, 1.0f, 0.25f},
                                           ConstantCase{0.0f, true, 4.0f, 0.3f, 0.0f}), zvtest::ParamName());

struct BoostCase {
  float strength, invBoost, threshold;
};
class DetailBoostTest : public ::testing::TestWithParam<BoostCase> {};

TEST_P(DetailBoostTest, ResultIsBasePlusBentScaledDetail) {
  const BoostCase c = GetParam();
  auto p = texturedPlane(64, 48);
  // Reference: the same split on a copy, then the curve on |detail| computed directly.
  ToneStage t = quietStage();
  t.detailThreshold = c.threshold;
  t.detailStrength = c.strength;
  t.invDetailBoost = c.invBoost;
  auto base = adjtest::copyPlane(*p);
  GIMG<float> detail(64, 48);
  t.splitBaseDetail(*base, detail);
  double top = 0.0;
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x) top = std::max(top, std::fabs(double(detail.row(y)[x])) + 1e-12);
  ASSERT_EQ(t.process(*p), 0);
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x) {
      const double d = detail.row(y)[x];
      const double bent = adjtest::powerCurve(std::fabs(d) + 1e-12, top, c.invBoost);
      const double expected = base->row(y)[x] + (d < 0 ? -1.0 : 1.0) * bent * c.strength;
      ASSERT_NEAR(p->row(y)[x], expected, 2e-5) << x << "," << y;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, DetailBoostTest,
                         ::testing::Values(BoostCase{2.0f, 1.0f, 0.1f},   // two smoothing passes
                                           BoostCase{1.0f, 0.5f, 0.03f},  // one pass
                                           BoostCase{0.0f, 1.0f, 0.05f},  // detail removed: the base
                                           BoostCase{1.5f, 2.0f, 0.0499f}), zvtest::ParamName());

TEST(ToneStageTest, SplitGivesBasePlusDetailEqualToTheInput) {
  for (float threshold : {0.02f, 0.0499f, 0.05f, 0.2f}) {
    auto p = texturedPlane(50, 40);
    auto in = adjtest::copyPlane(*p);
    ToneStage t = quietStage();
    t.detailThreshold = threshold;
    GIMG<float> d(50, 40);
    t.splitBaseDetail(*p, d);
    double rough = 0;
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 50; ++x) {
        ASSERT_NEAR(p->row(y)[x] + d.row(y)[x], in->row(y)[x], 1e-6f);
        rough = std::max(rough, double(std::fabs(d.row(y)[x])));
      }
    EXPECT_GT(rough, 0.01) << threshold;  // the texture went into the detail
  }
}

TEST(ToneStageTest, RegionalExposureRunsOnlyAboveItsThresholds) {
  struct Case {
    float amount;
    int region;
    bool runs;
  } cases[] = {{0.01f, 20, false}, {0.5f, 3, false}, {0.011f, 4, true}, {1.0f, 20, true}};
  for (const Case& c : cases) {
    auto p = texturedPlane(60, 40);
    auto in = adjtest::copyPlane(*p);
    ToneStage t = quietStage();
    t.exposureAmount = c.amount;
    t.exposureRegion = c.region;
    t.clipFactor = 1.0f;
    t.shadow = 0.1f;
    t.highlight = 0.1f;
    t.contrast = 0.0f;
    ASSERT_EQ(t.process(*p), 0);
    double diff = 0;
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 60; ++x) diff = std::max(diff, double(std::fabs(p->row(y)[x] - in->row(y)[x])));
    if (c.runs)
      EXPECT_GT(diff, 0.01) << c.amount << " " << c.region;
    else
      EXPECT_EQ(diff, 0.0) << c.amount << " " << c.region;
  }
}

TEST(CurveLookupTest, DegenerateTablesLeaveThePlane) {
  auto p = adjtest::makePlane(5, 1, [](int x, int) { return 0.2f * x; });
  auto in = adjtest::copyPlane(*p);
  EXPECT_FALSE(zv::adjust::applyPowerCurve(*p, 0.0f, 0.5f));
  EXPECT_FALSE(zv::adjust::applyPowerCurve(*p, -1.0f, 0.5f));
  EXPECT_FALSE(zv::adjust::applyPowerCurve(*p, NAN, 0.5f));
  EXPECT_FALSE(zv::adjust::applyPowerCurve(*p, 1.0f, -1.0f));
  EXPECT_FALSE(zv::adjust::applyPowerCurve(*p, 1e-44f, 2.0f));  // levels collapse
  for (int x = 0; x < 5; ++x) EXPECT_EQ(p->row(0)[x], in->row(0)[x]);
  EXPECT_TRUE(zv::adjust::applyPowerCurve(*p, 1.0f, 1.0f));
  for (int x = 0; x < 5; ++x) EXPECT_NEAR(p->row(0)[x], in->row(0)[x], 1e-6f);
}

TEST(ToneStageTest, TwoSmoothingPassesFromAThresholdOfOneTwentieth) {
  // Reference passes built directly on the grid: one pass guided by the plane, or a pass
  // into a copy followed by a pass with a quarter of the bin width guided by that copy.
  auto onePass = [](const GIMG<float>& in, float r) {
    auto p = adjtest::copyPlane(in);
    BilateralGrid g;
    g.setup(p->roiWidth, p->roiHeight, 0.0f, 1.0f, 8, r, 0);
    g.filter(*p, *p, 0.0f);
    return p;
  };
  auto twoPasses = [](const GIMG<float>& in, float r) {
    auto p = adjtest::copyPlane(in);
    auto first = adjtest::copyPlane(in);
    BilateralGrid g;
    g.setup(p->roiWidth, p->roiHeight, 0.0f, 1.0f, 8, r, 0);
    g.filter(*first, *p, 0.0f);
    g.setup(p->roiWidth, p->roiHeight, 0.0f, 1.0f, 8, 0.25f * r, 0);
    g.filter(*p, *first, 0.0f);
    return p;
  };
  struct Case {
    float threshold;
    bool two;
  } cases[] = {{0.0499f, false}, {0.05f, true}, {0.02f, false}, {0.2f, true}};
  for (const Case& c : cases) {
    auto in = texturedPlane(48, 40);
    auto p = adjtest::copyPlane(*in);
    zv::adjust::smoothBase(*p, 8, c.threshold);
    auto expected = c.two ? twoPasses(*in, c.threshold) : onePass(*in, c.threshold);
    auto other = c.two ? onePass(*in, c.threshold) : twoPasses(*in, c.threshold);
    double same = 0, diff = 0;
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 48; ++x) {
        same = std::max(same, double(std::fabs(p->row(y)[x] - expected->row(y)[x])));
        diff = std::max(diff, double(std::fabs(p->row(y)[x] - other->row(y)[x])));
      }
    EXPECT_EQ(same, 0.0) << c.threshold;
    EXPECT_GT(diff, 1e-3) << c.threshold;
  }
}

TEST(ToneStageTest, MedianPrefilterOfALargePlaneMatchesOneWholePlaneMedian) {
  // 700 x 420 runs the 16-bit round trip and the cross median in row bands; the
  // reference runs them once over the whole plane, then the same smoothing.
  std::mt19937 rng(23);
  std::uniform_real_distribution<float> u(0.0f, 1.0f);
  const int w = 700, h = 420;
  auto in = adjtest::makePlane(w, h, [&](int x, int y) { return (x / 50 + y / 30) % 2 ? 0.8f * u(rng) : u(rng); });
  auto p = adjtest::copyPlane(*in);
  ToneStage t = quietStage();
  t.detailThreshold = 0.1f;
  t.detailRadius = 16;
  GIMG<float> d(w, h);
  t.splitBaseDetail(*p, d);

  GIMG<short> a(w, h), b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) a.row(y)[x] = b.row(y)[x] = short(std::lrint(in->row(y)[x] * 32767.0f));
  EXPECT_EQ(ippStsNoErr, ippiFilterMedianCross_16s_C1R(a.row(2) + 2, a.step, b.row(2) + 2, b.step, {w - 4, h - 4}, ippMskSize5x5));
  auto ref = adjtest::makePlane(w, h, [&](int x, int y) { return float(b.row(y)[x]) * 3.05185094e-05f; });
  zv::adjust::smoothBase(*ref, 16, 0.1f);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      ASSERT_EQ(p->row(y)[x], ref->row(y)[x]) << x << "," << y;
      ASSERT_NEAR(d.row(y)[x], in->row(y)[x] - ref->row(y)[x], 1e-7f);
    }
}
