// Defaults of the settings records and the rules that decide whether a new value counts
// as a change (float settings against their thresholds, int settings on any difference).
#include "frames/rez_settings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "tests/support/param_names.h"

namespace {

TEST(RezSettings, DefaultsAreTheEngineDefaults) {
  const Rez2XParams x;
  EXPECT_EQ(x.errorScale, 4.0f);
  EXPECT_EQ(x.errorScaleOrig, 0.0f);
  EXPECT_EQ(x.temporalBalance, 0.65f);
  EXPECT_EQ(x.unsharpAmount, 1.1f);
  EXPECT_EQ(x.edgeEnhance, 1.1f);
  EXPECT_EQ(x.candidatesKept, 3);
  EXPECT_EQ(x.chromaMedianLevel, 1);
  EXPECT_EQ(x.chromaMode, 0);
  EXPECT_EQ(x.grain, 0);
  const RezDIParams d;
  EXPECT_EQ(d.fieldOrder, 1);
  EXPECT_EQ(d.diListSize, 2);
  EXPECT_EQ(d.diSigma, 4.0f);
  EXPECT_EQ(d.diOwnWeight, 0.03f);
  EXPECT_EQ(d.diTemporalBalance, 0.65f);
  // Two default-built records must give an empty mask.
  EXPECT_EQ(rez2XChangedFields(x, Rez2XParams{}), 0u);
  EXPECT_EQ(rezDIChangedFields(d, RezDIParams{}), 0u);
}

// One edit to a default record and the exact bit mask it must produce. The edit is a plain
// function pointer, so the lambdas in the table can't capture anything.
struct Change2XRow {
  std::string name;
  void (*edit)(Rez2XParams&);
  unsigned expected;
};

// Float rows come in pairs that bracket a field's threshold from the default. For temporalBalance,
// 0.65 to 0.68 (0.03) is no change and 0.65 to 0.75 (0.10) is one, so the threshold lies between.
// The 3.8 row checks that a decrease counts as well. The NaN row rules out a bare "difference >
// threshold" test, which is false for NaN and would report no change.
const Change2XRow kChange2X[] = {
    {"errorScale_4_05_unchanged", [](Rez2XParams& p) { p.errorScale = 4.05f; }, 0u},
    {"errorScale_4_2_changed", [](Rez2XParams& p) { p.errorScale = 4.2f; }, REZ2X_ERROR_SCALE},
    {"errorScale_3_8_changed", [](Rez2XParams& p) { p.errorScale = 3.8f; }, REZ2X_ERROR_SCALE},
    {"errorScaleOrig_0_05_unchanged", [](Rez2XParams& p) { p.errorScaleOrig = 0.05f; }, 0u},
    {"errorScaleOrig_0_2_changed", [](Rez2XParams& p) { p.errorScaleOrig = 0.2f; }, REZ2X_ERROR_SCALE_ORIG},
    {"temporalBalance_0_68_unchanged", [](Rez2XParams& p) { p.temporalBalance = 0.68f; }, 0u},
    {"temporalBalance_0_75_changed", [](Rez2XParams& p) { p.temporalBalance = 0.75f; }, REZ2X_TEMPORAL_BALANCE},
    {"unsharpAmount_1_11_unchanged", [](Rez2XParams& p) { p.unsharpAmount = 1.11f; }, 0u},
    {"unsharpAmount_1_15_changed", [](Rez2XParams& p) { p.unsharpAmount = 1.15f; }, REZ2X_UNSHARP_AMOUNT},
    {"edgeEnhance_1_09_unchanged", [](Rez2XParams& p) { p.edgeEnhance = 1.09f; }, 0u},
    {"edgeEnhance_1_0_changed", [](Rez2XParams& p) { p.edgeEnhance = 1.0f; }, REZ2X_EDGE_ENHANCE},
    {"candidatesKept_plus1", [](Rez2XParams& p) { p.candidatesKept = 4; }, REZ2X_CANDIDATES_KEPT},
    {"chromaMedianLevel_0", [](Rez2XParams& p) { p.chromaMedianLevel = 0; }, REZ2X_CHROMA_MEDIAN_LEVEL},
    {"chromaMode_1", [](Rez2XParams& p) { p.chromaMode = 1; }, REZ2X_CHROMA_MODE},
    {"grain_1", [](Rez2XParams& p) { p.grain = 1; }, REZ2X_GRAIN},
    {"errorScale_nan_changed",
     [](Rez2XParams& p) { p.errorScale = std::numeric_limits<float>::quiet_NaN(); }, REZ2X_ERROR_SCALE},
    {"two_fields",
     [](Rez2XParams& p) {
       // Bits of separate fields are combined with OR, so one call can report several changes.
       p.grain = 5;
       p.errorScale = 5.0f;
     },
     REZ2X_GRAIN | REZ2X_ERROR_SCALE},
};

class Rez2XChange : public ::testing::TestWithParam<Change2XRow> {};

TEST_P(Rez2XChange, CountsOnlyDifferencesAboveTheThreshold) {
  const Rez2XParams stored;
  Rez2XParams incoming;
  GetParam().edit(incoming);
  // Comparing the whole mask also catches a bit set for a field that the row didn't edit.
  EXPECT_EQ(rez2XChangedFields(stored, incoming), GetParam().expected);
}

// GoogleTest needs unique parameter names made of letters, digits and underscores, hence 4_05 for
// 4.05.
INSTANTIATE_TEST_SUITE_P(Fields, Rez2XChange, ::testing::ValuesIn(kChange2X), zvtest::ParamName());

struct ChangeDIRow {
  std::string name;
  void (*edit)(RezDIParams&);
  unsigned expected;
};

// Thresholds differ by field: diOwnWeight already changes at 0.015 (0.03 to 0.045), while
// diTemporalBalance ignores 0.05 (0.65 to 0.6). The diSigma step from 4.0f to 4.1f counts here, so
// its threshold must be below 0.0999999.
const ChangeDIRow kChangeDI[] = {
    {"diOwnWeight_0_035_unchanged", [](RezDIParams& p) { p.diOwnWeight = 0.035f; }, 0u},
    {"diOwnWeight_0_045_changed", [](RezDIParams& p) { p.diOwnWeight = 0.045f; }, REZDI_OWN_WEIGHT},
    {"diSigma_4_04_unchanged", [](RezDIParams& p) { p.diSigma = 4.04f; }, 0u},
    {"diSigma_4_1_changed", [](RezDIParams& p) { p.diSigma = 4.1f; }, REZDI_SIGMA},
    {"diTemporalBalance_0_6_unchanged", [](RezDIParams& p) { p.diTemporalBalance = 0.6f; }, 0u},
    {"diTemporalBalance_0_75_changed", [](RezDIParams& p) { p.diTemporalBalance = 0.75f; }, REZDI_TEMPORAL_BALANCE},
    {"fieldOrder_0", [](RezDIParams& p) { p.fieldOrder = 0; }, REZDI_FIELD_ORDER},
    {"diListSize_3", [](RezDIParams& p) { p.diListSize = 3; }, REZDI_LIST_SIZE},
};

class RezDIChange : public ::testing::TestWithParam<ChangeDIRow> {};

TEST_P(RezDIChange, CountsOnlyDifferencesAboveTheThreshold) {
  const RezDIParams stored;
  RezDIParams incoming;
  GetParam().edit(incoming);
  EXPECT_EQ(rezDIChangedFields(stored, incoming), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Fields, RezDIChange, ::testing::ValuesIn(kChangeDI), zvtest::ParamName());

// The stored values are floats: 4.1f lies 0.0999999 above 4.0f, inside the threshold 0.1.
TEST(RezSettings, FloatBoundaries) {
  EXPECT_FALSE(rezFloatChanged(4.0f, 4.1f, 0.1));
  // With a threshold of 0.0, equal values must still be unchanged, so a difference equal to the
  // threshold doesn't count.
  EXPECT_FALSE(rezFloatChanged(1.0f, 1.0f, 0.0));
  // The next float after 1.0f is about 0.00000012 away, enough to exceed a zero threshold.
  EXPECT_TRUE(rezFloatChanged(1.0f, std::nextafter(1.0f, 2.0f), 0.0));
  EXPECT_TRUE(rezFloatChanged(1.0f, std::numeric_limits<float>::infinity(), 0.1));
}

TEST(RezSettings, AnyIntDifferenceCounts) {
  Rez2XParams stored;
  // Near the int32_t maximum, neighbouring values round to the same float, so a comparison made in
  // float would miss this difference of 1.
  stored.candidatesKept = std::numeric_limits<int32_t>::max();
  Rez2XParams incoming = stored;
  incoming.candidatesKept = std::numeric_limits<int32_t>::max() - 1;
  EXPECT_EQ(rez2XChangedFields(stored, incoming), REZ2X_CANDIDATES_KEPT);
  RezDIParams di;
  RezDIParams di2 = di;
  // Goes down from 2 to 1, where the table row goes up to 3.
  di2.diListSize = di.diListSize - 1;
  EXPECT_EQ(rezDIChangedFields(di, di2), REZDI_LIST_SIZE);
}

}  // namespace
