// Tests of the per-run settings: sharpen sigma per decimation, region sizes, the
// exposure shaping and the fixed saturation settings.
#include "tests/support/param_names.h"
#include "zvenhlib/adjust/stage_parameters.h"

#include <gtest/gtest.h>

#include <cmath>

struct SigmaCase {
  float sharpen;
  int decimation;
  float sigma;
};
class SharpenSigmaTest : public ::testing::TestWithParam<SigmaCase> {};
TEST_P(SharpenSigmaTest, SigmaFollowsGainAndDecimation) {
  EXPECT_NEAR(zv::adjust::sharpenSigmaFor(GetParam().sharpen, GetParam().decimation), GetParam().sigma, 1e-6f);
}
INSTANTIATE_TEST_SUITE_P(Cases, SharpenSigmaTest,
                         ::testing::Values(SigmaCase{2.0f, 4, 0.45f}, SigmaCase{2.0f, 1, 1.2f},
                                           SigmaCase{0.0f, 1, 2.2f}, SigmaCase{1.0f, 2, 0.45f},
                                           SigmaCase{4.0f, 2, 1.2f}, SigmaCase{0.5f, 0, 1.325f}), zvtest::ParamName());

struct RegionCase {
  float scale;
  int decimation, size;
};
class RegionSizeTest : public ::testing::TestWithParam<RegionCase> {};
TEST_P(RegionSizeTest, TruncatedScaledSizeAtLeastSix) {
  EXPECT_EQ(zv::adjust::regionSizeFor(GetParam().scale, GetParam().decimation), GetParam().size);
}
INSTANTIATE_TEST_SUITE_P(Cases, RegionSizeTest,
                         ::testing::Values(RegionCase{100.0f, 4, 25}, RegionCase{27.0f, 4, 6},
                                           RegionCase{50.9f, 1, 50}, RegionCase{10.0f, 1, 10},
                                           RegionCase{NAN, 1, 6}, RegionCase{-40.0f, 1, 6},
                                           RegionCase{1e30f, 1, 1000000000}), zvtest::ParamName());

TEST(ExposureShapingTest, AmountAndClipFactorFromTheSlider) {
  struct Case {
    float a, amount, clip;
  } cases[] = {{0.0f, 0.0f, 0.0f},
               {0.5f, 1.0f - std::exp(-5.0f), 0.15f},
               {0.1f, 1.0f - std::exp(-0.2f), 0.2f * (4e-4f + 0.1f)},
               {1.0f, 1.0f - std::exp(-20.0f), 1.0f},
               {2.0f, 1.0f, 1.0f}};
  for (const Case& c : cases) {
    EXPECT_NEAR(zv::adjust::exposureAmountFor(c.a), c.amount, 1e-6f) << c.a;
    EXPECT_NEAR(zv::adjust::exposureClipFactorFor(c.a), c.clip, 1e-6f) << c.a;
  }
}

TEST(StageParametersTest, EveryFieldOfARunIsSet) {
  HlsCore core;
  StageArguments a;
  a.adaptiveExposure = 0.5f;
  a.exposureRegionScale = 400.0f;
  a.contrast = 1.5f;
  a.brightness = -0.5f;
  a.highlight = 0.1f;
  a.shadow = 0.02f;
  a.detailThreshold = 0.08f;
  a.detailRadius = 30.0f;
  a.invDetailBoost = 0.5f;
  a.detailStrength = 2.0f;
  a.sharpen = 2.0f;
  a.adaptiveSaturation = 0.3f;
  a.saturationRegionScale = 90.0f;
  a.saturation = 1.2f;
  a.invSaturationBoost = 0.8f;
  a.hue = -0.05f;
  zv::adjust::setStageParameters(core, 2, 1, a);
  EXPECT_EQ(core.mode, 1);
  EXPECT_EQ(core.sharpenAmount, 2.0f);
  EXPECT_NEAR(core.sharpenSigma, 0.7f, 1e-6f);
  EXPECT_EQ(core.hue, -0.05f);
  EXPECT_EQ(core.tone.exposureRegion, 200);
  EXPECT_EQ(core.tone.detailRadius, 15);
  EXPECT_EQ(core.tone.contrast, 1.5f);
  EXPECT_EQ(core.tone.brightness, -0.5f);
  EXPECT_EQ(core.tone.highlight, 0.1f);
  EXPECT_EQ(core.tone.shadow, 0.02f);
  EXPECT_EQ(core.tone.detailThreshold, 0.08f);
  EXPECT_EQ(core.tone.detailStrength, 2.0f);
  EXPECT_EQ(core.tone.invDetailBoost, 0.5f);
  EXPECT_TRUE(core.tone.medianPrefilter);
  EXPECT_EQ(core.saturation.saturationRegion, 45);
  EXPECT_EQ(core.saturation.gain, 1.2f);
  EXPECT_EQ(core.saturation.invSaturationBoost, 0.8f);
  EXPECT_EQ(core.saturation.adaptiveSaturation, 0.3f);
  EXPECT_EQ(core.saturation.stageMode, 0);
  EXPECT_EQ(core.saturation.splitRadius, 10);
  EXPECT_EQ(core.saturation.historyWeight, 0.05f);
  EXPECT_EQ(core.saturation.highKnee, 0.1f);
  EXPECT_EQ(core.saturation.lowKnee, 0.1f);
  EXPECT_EQ(core.saturation.detailGain, 0.0f);
}
