// Tests of the saturation chain: the five-point curve, the mode switches, the regional
// equalisation switch and the curve on grey planes.
#include "zvenhlib/adjust/saturation_stage.h"

#include <gtest/gtest.h>

#include "adjust_test_support.h"
#include "tests/support/param_names.h"

struct CurveCase {
  float gain, offset, lowKnee, highKnee;
  float levels[5], values[5];
};
void PrintTo(const CurveCase& c, std::ostream* os) {
  *os << "gain" << c.gain << "_offset" << c.offset << "_knees" << c.lowKnee << "_" << c.highKnee;
}
class BuildCurveTest : public ::testing::TestWithParam<CurveCase> {};

TEST_P(BuildCurveTest, FivePointsFollowGainOffsetAndKnees) {
  const CurveCase c = GetParam();
  SaturationStage s;
  s.gain = c.gain;
  s.curveOffset = c.offset;
  s.lowKnee = c.lowKnee;
  s.highKnee = c.highKnee;
  s.buildCurve(0.25f, 0.25f);
  EXPECT_EQ(s.curvePoints, 5);
  for (int i = 0; i < 5; ++i) {
    EXPECT_NEAR(s.curveLevels[i], c.levels[i], 1e-6f) << i;
    EXPECT_NEAR(s.curveValues[i], c.values[i], 1e-6f) << i;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BuildCurveTest,
    ::testing::Values(
        CurveCase{2.0f, 0.0f, 0.1f, 0.1f, {0.0f, 0.3f, 0.5f, 0.7f, 1.0f}, {0.025f, 0.1f, 0.5f, 0.9f, 0.975f}},
        CurveCase{1.0f, 0.1f, 0.2f, 0.1f, {0.0f, 0.1f, 0.5f, 0.8f, 1.0f}, {0.05f, 0.2f, 0.6f, 0.9f, 0.975f}},
        CurveCase{0.5f, 0.0f, 0.1f, 0.1f, {0.0f, 0.1f, 0.5f, 0.9f, 1.0f}, {0.0f, 0.3f, 0.5f, 0.7f, 1.0f}},
        CurveCase{0.5f, -0.1f, 0.2f, 0.2f, {0.0f, 0.2f, 0.5f, 0.8f, 1.0f}, {0.0f, 0.25f, 0.4f, 0.55f, 1.0f}}),
    zvtest::ParamName());

TEST(SaturationStageTest, ModeOneWithNeutralSettingsDoesNothing) {
  auto p = adjtest::makePlane(20, 10, [](int x, int y) { return (x + 20 * y) / 200.0f; });
  auto in = adjtest::copyPlane(*p);
  SaturationStage s;  // stage mode 1, gain 1, offset 0, detail gain 1, boost 1
  ASSERT_EQ(s.stageMode, 1);
  ASSERT_EQ(s.process(*p), 0);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 20; ++x) EXPECT_EQ(p->row(y)[x], in->row(y)[x]);
}

TEST(SaturationStageTest, ModeOneAppliesTheStepwiseCurve) {
  auto p = adjtest::makePlane(5, 1, [](int x, int) { return std::array<float, 5>{0.05f, 0.35f, 0.55f, 0.8f, 1.0f}[x]; });
  SaturationStage s;
  s.gain = 2.0f;
  s.lowKnee = 0.1f;
  s.highKnee = 0.1f;
  ASSERT_EQ(s.process(*p), 0);
  // levels 0, 0.3, 0.5, 0.7, 1; values 0.025, 0.1, 0.5, 0.9, (0.975); 1.0 lies outside
  const float expected[5] = {0.025f, 0.1f, 0.5f, 0.9f, 1.0f};
  for (int x = 0; x < 5; ++x) EXPECT_NEAR(p->row(0)[x], expected[x], 1e-6f) << x;
}

TEST(SaturationStageTest, ModeTwoAppliesTheCurveInTheLogDomain) {
  // Knees 0 and a gain just below 1: levels 0, 0, 0.5, 1, 1 with values 0, ~0, 0.5, ~1.
  // In the log2(1 + S) domain 0.75 lies in [0.5, 1) and gets 0.5 (2^0.5 - 1 back in
  // the plane), 0.263 in [0, 0.5) gets ~0, and 1 lies outside the table.
  const float in[3] = {std::pow(2.0f, 0.75f) - 1.0f, 0.2f, 1.0f};
  const float expected[3] = {std::sqrt(2.0f) - 1.0f, 0.0f, 1.0f};
  auto p = adjtest::makePlane(3, 1, [&](int x, int) { return in[x]; });
  SaturationStage s;
  s.stageMode = 2;
  s.gain = 0.99999f;
  ASSERT_EQ(s.process(*p), 0);
  for (int x = 0; x < 3; ++x) EXPECT_NEAR(p->row(0)[x], expected[x], 1e-4f) << x;
}

TEST(SaturationStageTest, RegionalEqualisationRunsOnlyAboveItsThresholds) {
  struct Case {
    float amount;
    int region;
    bool runs;
  } cases[] = {{0.01f, 20, false}, {0.5f, 3, false}, {0.5f, 6, true}};
  for (const Case& c : cases) {
    auto p = adjtest::makePlane(48, 48, [](int x, int y) { return 0.3f + 0.004f * float((x * 7 + y * 3) % 50); });
    auto in = adjtest::copyPlane(*p);
    SaturationStage s;
    s.stageMode = 0;
    s.adaptiveSaturation = c.amount;
    s.saturationRegion = c.region;
    ASSERT_EQ(s.process(*p), 0);
    double diff = 0;
    for (int y = 0; y < 48; ++y)
      for (int x = 0; x < 48; ++x) diff = std::max(diff, double(std::fabs(p->row(y)[x] - in->row(y)[x])));
    if (c.runs)
      EXPECT_GT(diff, 0.01) << c.amount << " " << c.region;
    else
      EXPECT_EQ(diff, 0.0) << c.amount << " " << c.region;
  }
}
