// The noise record's conversions: engine levels and call arguments, absolute <-> relative
// with the image's noise estimate (round trips, another estimate, clamps), the helper
// curves at their ends, and the record's layout.
#include <gtest/gtest.h>

#include <cstddef>
#include <functional>

#include "frontends/hushel/hushel_record.h"
#include "tests/support/param_names.h"

namespace {

using hushel::Record;

// These tests pin the arithmetic between the slider values of a record, the levels and arguments
// for the engine, and the relative form that is tied to an image's noise estimate. The absolute
// record goes to relative with one estimate and back with the same or another one, and the results
// are compared with worked numbers. Both conversions write into a record the caller supplies and
// fill only part of it, so what that record held before matters.
Record recordOf(double mst, double nrb, double ngd, double asn, double ahn) {
  Record r;
  r.setValue("MST", mst);
  r.setValue("NRB", nrb);
  r.setValue("NGD", ngd);
  r.setValue("ASN", asn);
  r.setValue("AHN", ahn);
  return r;
}

// All five levels grow by the same scale, so their ratios to each other stay the same whatever the
// scale.
hushel::NoiseEstimate estimateOf(float scale) {
  hushel::NoiseEstimate n;
  const float levels[5] = {0.02f, 0.03f, 0.03f, 0.01f, 0.02f};
  for (int i = 0; i < 5; ++i) n.level[i] = levels[i] * scale;
  return n;
}

TEST(HushelRecord, LayoutIsTheExchangedOne) {
  // 80 bytes less the 8 before the values leave room for nine values of 8 bytes, and AAG sits in
  // the ninth.
  EXPECT_EQ(sizeof(Record), 80u);
  EXPECT_EQ(offsetof(Record, values), 8u);
  Record r;
  r.setValue("AAG", 0.5);
  // RMD is no slot of its own: setting it changes the mode, and 1.9 becomes 1, not 2.
  r.setValue("RMD", 1.9);
  EXPECT_EQ(r.values[8], 0.5) << "AAG is the last slot";
  EXPECT_EQ(r.mode, 1) << "the mode is truncated";
}

struct CurveCase {
  const char* name;
  float x;
  float f3, f7;
};

class HushelCurves : public ::testing::TestWithParam<CurveCase> {};

// Both curves are 1 + x up to zero and then steeper, 1 + 3x and 1 + 7x: 0.5 gives 2.5 and 4.5,
// while -0.5 gives 0.5 in both. The cases stand at the ends, at the bend and halfway along each
// branch, and the inverses have to follow the same bend.
TEST_P(HushelCurves, FactorsAndTheirInverses) {
  const CurveCase& c = GetParam();
  EXPECT_FLOAT_EQ(hushel::f3(c.x), c.f3);
  EXPECT_FLOAT_EQ(hushel::f7(c.x), c.f7);
  EXPECT_NEAR(hushel::g3(hushel::f3(c.x)), c.x, 1e-6);
  EXPECT_NEAR(hushel::g7(hushel::f7(c.x)), c.x, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Ends, HushelCurves,
                         ::testing::Values(CurveCase{"minusOne", -1.0f, 0.0f, 0.0f}, CurveCase{"zero", 0.0f, 1.0f, 1.0f},
                                           CurveCase{"half", 0.5f, 2.5f, 4.5f}, CurveCase{"one", 1.0f, 4.0f, 8.0f},
                                           CurveCase{"minusHalf", -0.5f, 0.5f, 0.5f}),
                         zvtest::ParamName());

TEST(HushelRecord, RelativeFormOfTheExampleAndBack) {
  const Record absolute = recordOf(0.5, 0.2, -0.5, 0.3, -0.2);
  // Starts as a copy because the conversion leaves the later slots as they are.
  Record relative = absolute;
  hushel::toRelativeParams(absolute, &relative, estimateOf(1));
  EXPECT_EQ(relative.mode, 1);
  // Strength 0.5 is the level 0.15 * 0.5 = 0.075, and 0.075 / 0.021 = 3.571, where 0.021 is the
  // estimate's 0.02 plus 0.001. NRB 0.2 has the factor 1.6, so 0.12 / 0.031 = 3.871.
  EXPECT_NEAR(relative.value("MST"), 3.571, 1e-3);
  EXPECT_NEAR(relative.value("NRB"), 3.871, 1e-3);
  EXPECT_NEAR(relative.value("NGD"), 1.210, 1e-3);
  EXPECT_NEAR(relative.value("ASN"), 6.199, 1e-3);
  EXPECT_NEAR(relative.value("AHN"), 0.800, 1e-3);

  Record back = relative;
  hushel::toAbsoluteParams(relative, &back, estimateOf(1));
  EXPECT_EQ(back.mode, 0);
  for (const char* code : {"MST", "NRB", "NGD", "ASN", "AHN"})
    EXPECT_NEAR(back.value(code), absolute.value(code), 1e-5) << code;

  // On an image with twice the noise the same relative preset gives more strength, 3.571 * 0.041 /
  // 0.15 = 0.976. ASN and AHN return unchanged because they depend on ratios between levels, which
  // doubling leaves alone.
  Record doubled = relative;
  hushel::toAbsoluteParams(relative, &doubled, estimateOf(2));
  EXPECT_NEAR(doubled.value("MST"), 0.976, 1e-3);
  EXPECT_NEAR(doubled.value("NRB"), 0.204, 1e-3);
  EXPECT_NEAR(doubled.value("NGD"), -0.496, 1e-3);
  EXPECT_NEAR(doubled.value("ASN"), 0.300, 1e-3);
  EXPECT_NEAR(doubled.value("AHN"), -0.200, 1e-3);
}

TEST(HushelRecord, ConversionsLeaveTheLaterSlotsAlone) {
  Record in = recordOf(0.5, 0, 0, 0, 0);
  for (const char* code : {"ACC", "MAG", "MDB", "AAG"}) in.setValue(code, 0.7);
  // Starts at zero, so a 0.7 copied by either conversion would show up. A caller who wants to keep
  // these slots has to begin with a copy of the source.
  Record out;
  hushel::toRelativeParams(in, &out, estimateOf(1));
  hushel::toAbsoluteParams(in, &out, estimateOf(1));
  for (const char* code : {"ACC", "MAG", "MDB", "AAG"}) EXPECT_EQ(out.value(code), 0.0) << code;
}

// At strength 0 the colour levels are 0 whatever their factors, so nothing is left to recover them
// from, and they come back as -1, the slider value for factor 0. ASN and AHN survive because their
// relative form does not contain the strength.
TEST(HushelRecord, WithoutStrengthTheColourFactorsAreLostOnTheWayBack) {
  const Record absolute = recordOf(0, 0.2, -0.5, 0.3, -0.2);
  Record relative = absolute;
  hushel::toRelativeParams(absolute, &relative, estimateOf(1));
  EXPECT_EQ(relative.value("MST"), 0.0);
  EXPECT_EQ(relative.value("NRB"), 0.0);
  EXPECT_EQ(relative.value("NGD"), 0.0);
  Record back = relative;
  hushel::toAbsoluteParams(relative, &back, estimateOf(1));
  EXPECT_NEAR(back.value("MST"), 6.7e-12, 1e-13);
  EXPECT_EQ(back.value("NRB"), -1.0);
  EXPECT_EQ(back.value("NGD"), -1.0);
  EXPECT_NEAR(back.value("ASN"), 0.3, 1e-5);
  EXPECT_NEAR(back.value("AHN"), -0.2, 1e-5);
}

// A relative record that converts to a value outside the slider's range, and the limit it must
// stop at.
struct ClampCase {
  const char* name;
  Record relative;
  const char* code;
  double expected;
};

class HushelAbsoluteClamps : public ::testing::TestWithParam<ClampCase> {};

TEST_P(HushelAbsoluteClamps, HeldToTheSliderRanges) {
  const ClampCase& c = GetParam();
  Record out;
  hushel::toAbsoluteParams(c.relative, &out, estimateOf(1));
  EXPECT_EQ(out.value(c.code), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HushelAbsoluteClamps,
    ::testing::Values(ClampCase{"strengthAboveOne", recordOf(50, 0, 0, 0, 0), "MST", 1.0},
                      ClampCase{"negativeStrength", recordOf(-3, 0, 0, 0, 0), "MST", 0.0},
                      ClampCase{"redAboveOne", recordOf(1, 500, 0, 0, 0), "NRB", 1.0},
                      ClampCase{"blueAboveOne", recordOf(1, 0, 500, 0, 0), "NGD", 1.0},
                      ClampCase{"shadowAboveOne", recordOf(1, 0, 0, 500, 0), "ASN", 1.0},
                      ClampCase{"highlightBelowMinusOne", recordOf(1, 0, 0, 0, -5), "AHN", -1.0}),
    zvtest::ParamName());

TEST(HushelRecord, EngineLevelsFollowStrengthAndFactors) {
  Record r = recordOf(1, 1, -1, 0.5, 0);
  r.setValue("MAG", 0.4);
  float e[6];
  hushel::toEngineParams(r, e);
  EXPECT_FLOAT_EQ(e[0], 0.15f);
  EXPECT_FLOAT_EQ(e[1], 0.0f) << "NGD -1 pairs with the first chroma level";
  EXPECT_FLOAT_EQ(e[2], 0.6f) << "NRB 1";
  EXPECT_FLOAT_EQ(e[3], 0.675f);
  EXPECT_FLOAT_EQ(e[4], 0.15f);
  EXPECT_FLOAT_EQ(e[5], 0.6f);
}

// Sets a few values on an otherwise zero record; whatever the case does not set must give zero
// arguments.
struct ArgumentCase {
  const char* name;
  std::function<void(Record&)> set;
  int medianMode;
  float chromaAmount, grain, deblur;
};

class HushelEngineArguments : public ::testing::TestWithParam<ArgumentCase> {};

TEST_P(HushelEngineArguments, FromTheRecord) {
  const ArgumentCase& c = GetParam();
  Record r;
  c.set(r);
  const hushel::EngineArguments a = hushel::engineArgumentsFor(r);
  EXPECT_EQ(a.medianMode, c.medianMode);
  // Compared exactly, so the expected values are computed in double and rounded to float once, as
  // in float(0.2 * 0.05).
  EXPECT_EQ(a.chromaAmount, c.chromaAmount);
  EXPECT_EQ(a.grain, c.grain);
  EXPECT_EQ(a.deblur, c.deblur);
  EXPECT_EQ(a.lumaSmooth, 0.0f);
  EXPECT_EQ(a.qualityMode, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HushelEngineArguments,
    ::testing::Values(ArgumentCase{"allZero", [](Record&) {}, 0, 0.0f, 0.0f, 0.0f},
                      ArgumentCase{"clean02", [](Record& r) { r.setValue("ACC", 0.2); }, 0, float(0.2 * 0.05), 0, 0},
                      ArgumentCase{"clean04", [](Record& r) { r.setValue("ACC", 0.4); }, 1, float(0.4 * 0.05), 0, 0},
                      ArgumentCase{"clean041", [](Record& r) { r.setValue("ACC", 0.41); }, 2, float(0.41 * 0.05), 0, 0},
                      ArgumentCase{"grainAndBlur",
                                   [](Record& r) {
                                     // AAG is scaled, 0.7 * 0.015 = 0.0105, while MDB is passed on
                                     // unscaled.
                                     r.setValue("AAG", 0.7);
                                     r.setValue("MDB", 0.3);
                                   },
                                   0, 0.0f, float(0.7 * 0.015), 0.3f}),
    zvtest::ParamName());

TEST(HushelRecord, AllZeroGivesZeroLevels) {
  const Record r;
  const hushel::EngineArguments a = hushel::engineArgumentsFor(r);
  for (float level : a.levels) EXPECT_EQ(level, 0.0f);
}

}  // namespace
