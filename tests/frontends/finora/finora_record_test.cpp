// The detail record: its slots as the exchange block, the history and the preset files
// hold them, and how a record becomes the engine's arguments (the strength as whole
// iterations, the radius limited, the hue scaled in double precision).
#include "frontends/finora/finora_record.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tests/support/param_names.h"

namespace {

// The position in the table, the slot field and the index into Record::values are one number, so
// inserting or moving an entry shifts the meaning of every stored record after it.
TEST(FinoraRecord, EighteenSlotsInTheirOrder) {
  const char* codes[] = {"DK", "DG",  "DK1", "DG1", "DK2", "DG2", "LB", "LK", "TCR",
                         "TCG", "TCB", "LSD", "LHT", "DI",  "DR",  "SK", "SB", "HUE"};
  ASSERT_EQ(finora::params().size(), 18u);
  for (int i = 0; i < 18; ++i) {
    EXPECT_STREQ(finora::params()[std::size_t(i)].code, codes[i]);
    EXPECT_EQ(finora::params()[std::size_t(i)].slot, i);
    // Compares addresses: the lookup has to return the table's own entry, not a copy.
    EXPECT_EQ(finora::paramInfo(codes[i]), &finora::params()[std::size_t(i)]);
  }
  // The lookup is case-sensitive and answers null for a code it does not know, so a caller must
  // check before it dereferences.
  EXPECT_EQ(finora::paramInfo("dk"), nullptr);
  // Eighteen doubles of 8 bytes and nothing else; the window tests rely on this when they read the
  // current parameters as a plain array of doubles.
  EXPECT_EQ(sizeof(finora::Record), 144u);
}

TEST(FinoraRecord, RangesDefaultsAndTexts) {
  const finora::ParamInfo* dr = finora::paramInfo("DR");
  EXPECT_EQ(dr->minimum, 0.6);
  EXPECT_EQ(dr->maximum, 2.0);
  EXPECT_EQ(dr->defaultValue, 0.85);
  // Compared letter by letter; the slider test of the window expects the same text.
  EXPECT_STREQ(dr->toolTip, "Increase of decrease the radius of the blur.");
  EXPECT_EQ(dr->section, finora::Section::Deblur);
  EXPECT_EQ(finora::paramInfo("LSD")->minimum, 0.0);
  EXPECT_EQ(finora::paramInfo("LHT")->maximum, 1.0);
  EXPECT_STREQ(finora::paramInfo("DG2")->label, "Large Boost");
  EXPECT_STREQ(finora::paramInfo("LHT")->toolTip,
               "Protect from blowing out the highlights. Increasing this parameter increases the range of "
               "highlights protected.");
  const finora::Record r = finora::Record::defaults();
  // DR is the one setting whose neutral value is not zero: zero would lie below its minimum of
  // 0.6.
  for (const finora::ParamInfo& p : finora::params())
    EXPECT_EQ(r.values[p.slot], std::string(p.code) == "DR" ? 0.85 : 0.0) << p.code;
}

// Nearly every slot gets a value of its own, 0.01 for slot 0 up to 0.18 for slot 17, so two
// exchanged arguments show up as a mismatch.
TEST(FinoraProcArguments, EverySlotReachesItsArgument) {
  finora::Record r;
  for (int i = 0; i < 18; ++i) r.values[i] = 0.01 * (i + 1);
  // 0.5 * 20 gives exactly 10 iterations, where the loop's 0.14 would give 2.8 and mix truncation
  // into this test.
  r.values[13] = 0.5;  // DI
  r.values[14] = 1.25;  // DR
  const finora::ProcArguments a = finora::procArgumentsFor(r);
  // The record alternates detail and boost for each size, while the engine takes two arrays of
  // three: slot 2 goes to details[1] and slot 3 to boosts[1].
  EXPECT_EQ(a.details[0], 0.01f);
  EXPECT_EQ(a.boosts[0], 0.02f);
  EXPECT_EQ(a.details[1], 0.03f);
  EXPECT_EQ(a.boosts[1], 0.04f);
  EXPECT_EQ(a.details[2], 0.05f);
  EXPECT_EQ(a.boosts[2], 0.06f);
  EXPECT_EQ(a.brightness, 0.07f);
  EXPECT_EQ(a.contrast, 0.08f);
  EXPECT_EQ(a.colorToTone[0], 0.09f);
  EXPECT_EQ(a.colorToTone[1], float(0.01 * 10));
  EXPECT_EQ(a.colorToTone[2], float(0.01 * 11));
  EXPECT_EQ(a.protectShadow, float(0.01 * 12));
  EXPECT_EQ(a.protectHighlight, float(0.01 * 13));
  EXPECT_EQ(a.deblurIterations, 10);
  EXPECT_EQ(a.deblurRadius, 1.25f);
  EXPECT_EQ(a.saturation, float(0.01 * 16));
  EXPECT_EQ(a.saturationBoost, float(0.01 * 17));
  // Slot 17 holds 0.18, which times 0.2 is 0.036; the narrowing to float comes last.
  EXPECT_EQ(a.hue, float(0.01 * 18 * 0.2));
}

struct MappingCase {
  const char* name;
  const char* code;
  double value;
  // A double holds both an int and a float exactly, so one field serves every argument; a float
  // result must be written as double(float(x)) to compare equal.
  double expected;  // of the argument the code reaches
};

// Codes other than DI and DR read the hue, so a case for another slot needs its own branch here.
double argumentOf(const finora::ProcArguments& a, const std::string& code) {
  if (code == "DI") return a.deblurIterations;
  if (code == "DR") return a.deblurRadius;
  return a.hue;
}

class FinoraProcMapping : public ::testing::TestWithParam<MappingCase> {};

TEST_P(FinoraProcMapping, GivesTheEngineItsValue) {
  const MappingCase& c = GetParam();
  finora::Record r = finora::Record::defaults();
  r.setValue(c.code, c.value);
  EXPECT_EQ(argumentOf(finora::procArgumentsFor(r), c.code), c.expected);
}

// The strength is multiplied by 20 and cut toward zero: 0.399 gives 7.98, then 7. It stops at 20
// above, but -0.2 still gives -4. NaN and -1e300 need bounding before the conversion, since
// turning a double that does not fit into an int is undefined. The radius is limited only from
// above, so 0.1 passes although the table's minimum is 0.6.
INSTANTIATE_TEST_SUITE_P(
    Cases, FinoraProcMapping,
    ::testing::Values(MappingCase{"strengthOne", "DI", 1.0, 20}, MappingCase{"strengthSmall", "DI", 0.04, 0},
                      MappingCase{"strengthTruncated", "DI", 0.399, 7},
                      MappingCase{"strengthAboveRange", "DI", 3.0, 20},
                      MappingCase{"strengthNegative", "DI", -0.2, -4},
                      MappingCase{"strengthNaN", "DI", NAN, 0},
                      MappingCase{"strengthHuge", "DI", -1e300, -1000000},
                      MappingCase{"radiusLimited", "DR", 5.0, 2.0},
                      MappingCase{"radiusNoLowerLimit", "DR", 0.1, double(0.1f)},
                      MappingCase{"hueOne", "HUE", 1.0, double(float(0.2))},
                      MappingCase{"hueMinusOne", "HUE", -1.0, double(float(-0.2))},
                      // formed in double: float(0.09 * 0.2) is not float(0.09) * 0.2f
                      MappingCase{"hueInDouble", "HUE", 0.09, double(float(0.09 * 0.2))}),
    zvtest::ParamName());

// Checks the choice of test numbers, not the record: if the factors of the hueInDouble case
// change, change them here too.
TEST(FinoraProcArguments, HueProductIsFormedInDouble) {
  EXPECT_NE(float(0.09 * 0.2), float(0.09) * 0.2f) << "the case above would not tell the two apart";
}

}  // namespace
