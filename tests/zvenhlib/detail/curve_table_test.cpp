// The rendering curves: what each does to known samples, the cases where a curve must
// leave its image alone, the continuation beyond the table's last level (no jump there,
// and samples below it exactly as the plain table look-up gives them), and the saturation
// and hue turn through the polar form.
#include "zvenhlib/detail/curve_table.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/ipp/ipp_core.h"
#include "testkit/float_plane.h"
#include "tests/support/param_names.h"

namespace {

using zvtest::makePlane;

// A one-row plane of the given samples.
std::unique_ptr<GIMG<float>> rowOf(const std::vector<float>& v) {
  return makePlane(int(v.size()), 1, [&](int x, int) { return v[std::size_t(x)]; });
}

// Samples spread over [low, high].
std::unique_ptr<GIMG<float>> ramp(float low, float high, int n = 401) {
  return makePlane(n, 1, [&](int x, int) { return low + (high - low) * float(x) / float(n - 1); });
}

TEST(DetailCurve, AnAmountBelowMinusPointNineNineRemovesTheLayer) {
  auto p = ramp(-0.5f, 0.5f);
  CurveTable().detailCurve(*p, 0.3f, -0.995f, 0.18f, -0.75f, 0.75f, 3.0f);
  for (int x = 0; x < p->roiWidth; ++x) ASSERT_EQ(p->row(0)[x], 0.0f);
}

TEST(DetailCurve, NeutralSettingsLeaveEvenOutOfRangeSamplesAlone) {
  auto p = rowOf({-2.0f, -0.1f, 0.0f, 0.3f, 1.5f});
  auto before = zvtest::copyPlane(*p);
  CurveTable().detailCurve(*p, 0.0009f, -0.0009f, 0.18f, -0.75f, 0.75f, 3.0f);
  EXPECT_EQ(zvtest::maxAbsDifference(*p, *before), 0.0f);
}

// Without boost the layer is multiplied by the gain, clamped to the range first; the
// samples beyond the last level (0.7016) follow the same line, so 0.70 and 0.71 land
// next to each other instead of 2.1 and 0.71.
TEST(DetailCurve, WithoutBoostTheLayerIsScaledByTheGainUpToTheClamp) {
  auto p = rowOf({-0.9f, -0.3f, 0.0f, 0.2f, 0.70f, 0.71f, 0.75f, 0.9f});
  CurveTable t;
  t.detailCurve(*p, 0.0f, 2.0f / 3.0f, 0.18f, -0.75f, 0.75f, 3.0f);  // gain 3
  const float expected[] = {-2.25f, -0.9f, 0.0f, 0.6f, 2.1f, 2.13f, 2.25f, 2.25f};
  for (int x = 0; x < 8; ++x) EXPECT_NEAR(p->row(0)[x], expected[x], 2e-5f) << x;
  EXPECT_NEAR(t.levels[30], -0.75f + 30 * 1.5f / 31, 1e-5f);
  EXPECT_LT(t.levels[30], 0.71f);
}

TEST(DetailCurve, ANegativeAmountLowersTheGainToAmountPlusOne) {
  auto p = rowOf({-0.4f, 0.1f, 0.5f});
  CurveTable().detailCurve(*p, 0.0f, -0.5f, 0.18f, -0.75f, 0.75f, 3.0f);
  EXPECT_NEAR(p->row(0)[0], -0.2f, 1e-5f);
  EXPECT_NEAR(p->row(0)[1], 0.05f, 1e-5f);
  EXPECT_NEAR(p->row(0)[2], 0.25f, 1e-5f);
}

// A positive boost raises samples below the knee (gain x knee) above the line g x and
// lowers those above it; a negative boost does the opposite. Odd symmetric.
struct BoostCase {
  const char* name;
  float boost;
  int belowKneeSign;  // sign of (curve - g x) below the knee; the opposite above it
};

class DetailCurveBoost : public ::testing::TestWithParam<BoostCase> {};

TEST_P(DetailCurveBoost, BendsRoundTheKnee) {
  const BoostCase& c = GetParam();
  const float gain = 1.0f, knee = 0.18f;
  const std::vector<float> v = {0.05f, 0.1f, 0.3f, 0.5f, -0.05f, -0.3f};
  auto p = rowOf(v);
  CurveTable().detailCurve(*p, c.boost, 0.0f, knee, -0.75f, 0.75f, 3.0f);
  for (std::size_t i = 0; i < v.size(); ++i) {
    const float x = v[i], y = p->row(0)[int(i)];
    const int side = std::fabs(x) < gain * knee ? c.belowKneeSign : -c.belowKneeSign;
    EXPECT_GT(side * (std::fabs(y) - std::fabs(gain * x)), 1e-3f) << x;
    EXPECT_EQ(std::signbit(y), std::signbit(x)) << x;
    const float q = c.boost > 0 ? 1.0f / (2 * c.boost + 1) : 1.0f - c.boost;
    const float formula = std::copysign(gain * knee * std::pow(std::fabs(x) / knee, q), x);
    // the table's cubic is coarsest where the power curve is steepest, next to 0
    EXPECT_NEAR(y, formula, 6e-3f) << x;
  }
}

INSTANTIATE_TEST_SUITE_P(Boosts, DetailCurveBoost,
                         ::testing::Values(BoostCase{"positive", 0.8f, 1}, BoostCase{"negative", -0.8f, -1}),
                         zvtest::ParamName());

// Below the last level the mapping is exactly the plain cubic look-up of the table; the
// continuation joins it without a step.
TEST(DetailCurve, BelowTheLastLevelExactlyTheTableAndNoStepAfterIt) {
  auto p = ramp(-0.75f, 0.75f, 3001);
  auto original = zvtest::copyPlane(*p);
  CurveTable t;
  t.detailCurve(*p, 0.6f, 0.5f, 0.15f, -0.75f, 0.75f, 2.0f);
  auto table = zvtest::copyPlane(*original);
  EXPECT_EQ(ippStsNoErr, ippiLUT_Cubic_32f_C1IR(table->data, table->step, table->roiSize(), t.values, t.levels, CurveTable::kPoints));
  float lastBelow = 0, firstAbove = 0;
  for (int x = 0; x < p->roiWidth; ++x) {
    const float in = original->row(0)[x];
    if (in < t.levels[30]) {
      ASSERT_EQ(p->row(0)[x], table->row(0)[x]) << in;
      lastBelow = p->row(0)[x];
    } else if (firstAbove == 0) {
      firstAbove = p->row(0)[x];
    }
  }
  EXPECT_NEAR(firstAbove, lastBelow, 2e-3f);
  EXPECT_GT(firstAbove, lastBelow);
}

TEST(ToneCurve, ContrastOfMinusOneGivesAFlatMiddleGrey) {
  auto p = ramp(-1.0f, 2.0f);
  CurveTable().toneCurve(*p, 0.4f, -1.0f, 1.5f, 0.35f);
  for (int x = 0; x < p->roiWidth; ++x) ASSERT_EQ(p->row(0)[x], 0.5f);
}

TEST(ToneCurve, NeutralSettingsLeaveTheBaseAlone) {
  auto p = rowOf({-0.2f, 0.3f, 1.4f});
  auto before = zvtest::copyPlane(*p);
  CurveTable().toneCurve(*p, 0.001f, -0.001f, 1.5f, 0.35f);
  EXPECT_EQ(zvtest::maxAbsDifference(*p, *before), 0.0f);
}

// Brightness bends the base by x^q; contrast moves it round the knee 0.35 c.
struct ToneCase {
  const char* name;
  float brightness, contrast;
  float x, expected;
};

class ToneCurvePoints : public ::testing::TestWithParam<ToneCase> {};

TEST_P(ToneCurvePoints, MapsAsTheFormulaSays) {
  const ToneCase& c = GetParam();
  auto p = rowOf({c.x});
  CurveTable().toneCurve(*p, c.brightness, c.contrast, 1.5f, 0.35f);
  EXPECT_NEAR(p->row(0)[0], c.expected, 2e-3f);
}

INSTANTIATE_TEST_SUITE_P(
    Points, ToneCurvePoints,
    ::testing::Values(
        // q = 1 / 1.75: 0.25^q
        ToneCase{"brighter", 0.5f, 0.0f, 0.25f, float(std::pow(0.25, 1 / 1.75))},
        // q = 1.75
        ToneCase{"darker", -0.5f, 0.0f, 0.25f, float(std::pow(0.25, 1.75))},
        // k = 0.175: (0.6 - k) / (1 - 2k)
        ToneCase{"moreContrast", 0.0f, 0.5f, 0.6f, (0.6f - 0.175f) / 0.65f},
        // below the knee: the line through the knee with slope 0.01^q / 0.01 = 1
        ToneCase{"moreContrastBelowKnee", 0.0f, 0.5f, 0.1f, 0.1f - 0.175f},
        // k = 0.175: (1 - 2k) x + k
        ToneCase{"lessContrast", 0.0f, -0.5f, 0.6f, 0.65f * 0.6f + 0.175f},
        // beyond the last level (1.0839) up to the clamp at 1.1, on the same curve
        ToneCase{"lessContrastAtTheClamp", 0.0f, -0.5f, 1.3f, 0.65f * 1.1f + 0.175f},
        ToneCase{"clampedBelow", 0.0f, -0.5f, -0.3f, 0.175f}),
    zvtest::ParamName());

TEST(ProtectCurve, NeutralProtectionsDoNotClamp) {
  auto p = rowOf({-0.2f, 0.5f, 1.3f});
  CurveTable().protectCurve(*p, 0.0009f, -0.0009f);
  EXPECT_EQ(p->row(0)[0], -0.2f);
  EXPECT_EQ(p->row(0)[2], 1.3f);
}

TEST(ProtectCurve, HighlightsAndShadowsAreCompressedAndTheResultClamped) {
  auto p = rowOf({-0.5f, 0.1f, 0.5f, 0.9f, 1.6f});
  CurveTable().protectCurve(*p, 0.5f, 0.5f);  // exponents 1/2
  const float* r = p->row(0);
  EXPECT_EQ(r[0], 0.0f);
  EXPECT_NEAR(r[1], 0.25f - (std::sqrt(1.15f) - 1.0f), 2e-3f);
  EXPECT_NEAR(r[2], 0.5f, 1e-4f);
  EXPECT_NEAR(r[3], std::sqrt(1.15f) - 1.0f + 0.75f, 2e-3f);
  EXPECT_EQ(r[4], 1.0f) << "sqrt(1.85) - 0.25 is above 1";
}

TEST(ProtectCurve, OnlyTheHighlightInUseKeepsShadowsAndStillClamps) {
  auto p = rowOf({-0.3f, 0.1f, 0.9f});
  CurveTable().protectCurve(*p, 0.0f, 1.0f);
  EXPECT_EQ(p->row(0)[0], 0.0f);
  EXPECT_NEAR(p->row(0)[1], 0.1f, 1e-4f);
  EXPECT_NEAR(p->row(0)[2], std::pow(1.15f, 1.0f / 3.0f) - 0.25f, 2e-3f);
}

// Chroma pairs at several angles, including ones next to +-pi.
struct ChromaPlanes {
  std::unique_ptr<GIMG<float>> c1, c2;
};
ChromaPlanes chromaCircle() {
  const int n = 64;
  ChromaPlanes c;
  c.c1 = makePlane(n, 2, [&](int x, int y) { return (0.05f + 0.1f * y) * std::cos(6.2831853f * x / n + 0.01f); });
  c.c2 = makePlane(n, 2, [&](int x, int y) { return (0.05f + 0.1f * y) * std::sin(6.2831853f * x / n + 0.01f); });
  return c;
}

TEST(SaturationHue, NeutralSettingsGiveBackTheChromaUpToThePolarRoundTrip) {
  ChromaPlanes c = chromaCircle();
  auto c1 = zvtest::copyPlane(*c.c1), c2 = zvtest::copyPlane(*c.c2);
  CurveTable().saturationHue(*c.c1, *c.c2, 0, 0, 0);
  EXPECT_LT(zvtest::maxAbsDifference(*c.c1, *c1), 1e-6f);
  EXPECT_LT(zvtest::maxAbsDifference(*c.c2, *c2), 1e-6f);
}

TEST(SaturationHue, SaturationOfMinusOneMakesTheTileGrey) {
  ChromaPlanes c = chromaCircle();
  CurveTable().saturationHue(*c.c1, *c.c2, -1.0f, 0.3f, 0.5f);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < c.c1->roiWidth; ++x) {
      ASSERT_EQ(c.c1->row(y)[x], 0.0f);
      ASSERT_EQ(c.c2->row(y)[x], 0.0f);
    }
}

TEST(SaturationHue, SaturationScalesTheMagnitudeAndKeepsTheAngle) {
  ChromaPlanes c = chromaCircle();
  auto c1 = zvtest::copyPlane(*c.c1), c2 = zvtest::copyPlane(*c.c2);
  CurveTable().saturationHue(*c.c1, *c.c2, 0.25f, 0.0f, 0.0f);  // gain 0.25 * 2 + 1
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < c.c1->roiWidth; ++x) {
      EXPECT_NEAR(c.c1->row(y)[x], 1.5f * c1->row(y)[x], 1e-5f);
      EXPECT_NEAR(c.c2->row(y)[x], 1.5f * c2->row(y)[x], 1e-5f);
    }
}

// Hue 4 turns by 3.14: every angle wraps into range, so the chroma is (nearly) negated,
// never left unturned past pi.
TEST(SaturationHue, HueFourTurnsByPiAndWrapsTheAngles) {
  for (float hue : {4.0f, -4.0f}) {
    ChromaPlanes c = chromaCircle();
    auto c1 = zvtest::copyPlane(*c.c1), c2 = zvtest::copyPlane(*c.c2);
    CurveTable().saturationHue(*c.c1, *c.c2, 0, 0, hue);
    const float turn = hue * 3.14f * 0.25f;
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < c.c1->roiWidth; ++x) {
        const float a = c1->row(y)[x], b = c2->row(y)[x];
        EXPECT_NEAR(c.c1->row(y)[x], a * std::cos(turn) - b * std::sin(turn), 1e-5f) << hue;
        EXPECT_NEAR(c.c2->row(y)[x], a * std::sin(turn) + b * std::cos(turn), 1e-5f) << hue;
      }
  }
}

}  // namespace
