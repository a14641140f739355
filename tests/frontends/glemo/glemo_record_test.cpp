// The edge-smoothing record: its table (codes, offsets, labels, sections, formats, ranges,
// defaults and tool tips as the product shows them), the panel order of each section, and
// the random settings: inside the slider ranges with two decimals, below and above the
// defaults about equally often.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "frontends/glemo/glemo_record.h"
#include "tests/support/param_names.h"

namespace {

using glemo::Section;

// Holds a second, hand-written copy of the parameter table and checks the product's table against
// it, so a change to either side fails until both agree. Each row runs as its own case and is
// looked up by code; the slot found there also indexes the values of a Record, which ties the
// slider table to the stored record. The remaining tests check the section lists and draw
// thousands of random records, judging them by the limits in the product's table.
struct Row {
  const char* name;  // the code
  int offset;
  Section section;
  const char* caption;  // the slider's label
  const char* format;
  double minimum, maximum, defaultValue;
};

class GlemoRecordTable : public ::testing::TestWithParam<Row> {};

TEST_P(GlemoRecordTable, SlotAsTheProductShowsIt) {
  const Row& r = GetParam();
  const ZvSliderSpec* p = glemo::paramInfo(r.name);
  ASSERT_NE(p, nullptr);
  // Values are doubles, so a byte offset is eight times the slot: TRN at offset 64 has to be slot
  // 8.
  EXPECT_EQ(8 * p->slot, r.offset);
  const auto codes = glemo::sectionCodes(r.section);
  // Compares text rather than pointers. Only membership counts here; the order within a section
  // has its own test below.
  EXPECT_NE(std::find_if(codes.begin(), codes.end(), [&](const char* c) { return std::string(c) == r.name; }),
            codes.end());
  EXPECT_STREQ(p->label, r.caption);
  EXPECT_STREQ(p->format, r.format);
  // Compared without tolerance, so a limit that had passed through float, such as 0.7, would fail.
  EXPECT_EQ(p->minimum, r.minimum);
  EXPECT_EQ(p->maximum, r.maximum);
  EXPECT_EQ(p->defaultValue, r.defaultValue);
  // The default is kept in the slider table and in Record::defaults(); both must match the row.
  EXPECT_EQ(glemo::Record::defaults().values[p->slot], r.defaultValue);
}

// Rows follow the slot order, which is not the panel order: CRD is slot 1 but stands third in its
// section.
INSTANTIATE_TEST_SUITE_P(Slots, GlemoRecordTable,
                         ::testing::Values(Row{"CIT", 0, Section::Clean, "Strength", "%5.0f", 0, 8, 0},
                                           Row{"CRD", 8, Section::Clean, "Radius", "%5.0f", 4, 25, 8},
                                           Row{"CTH", 16, Section::Clean, "Threshold", "%5.2f", 0, 1.5, 0.5},
                                           Row{"ESP", 24, Section::Edges, "Sharpness", "%5.2f", 0, 3, 1.0},
                                           Row{"ERD", 32, Section::Edges, "Radius", "%5.2f", 0.7, 4, 1.5},
                                           Row{"ELA", 40, Section::Edges, "Accent", "%5.0f", 0, 5, 0},
                                           Row{"TKT", 48, Section::Texture, "Texture", "%5.2f", 0, 1, 0},
                                           Row{"TBT", 56, Section::Texture, "Boost", "%5.2f", 0.25, 4, 1.0},
                                           Row{"TRN", 64, Section::Texture, "Size", "%5.2f", 0.8, 6, 2.0}),
                         zvtest::ParamName());

TEST(GlemoRecord, ToolTipsAreTheProductsOwnTexts) {
  // The texts must match byte for byte, including spelling and the space before a line break.
  EXPECT_STREQ(glemo::paramInfo("CIT")->toolTip,
               "Overal strength of the effect. Affects both image clarity and edge smoothness.");
  EXPECT_STREQ(glemo::paramInfo("TBT")->toolTip,
               "A value >1 boosts small texture. A value <1 suppresses \nweak texture while keep the strong unchanged.");
  EXPECT_STREQ(glemo::paramInfo("CRD")->toolTip,
               "Radius of effect in pixels. A higher value will produce a flatter effect. \nUsed together with "
               "Strength and Threshold.");
  for (const ZvSliderSpec& p : glemo::params()) EXPECT_GT(std::strlen(p.toolTip), 20u) << p.code;
}

TEST(GlemoRecord, SectionsListTheirSlidersTopToBottom) {
  const char* const keys[3] = {"tab1Sliders", "tab2Sliders", "tab3Sliders"};
  const char* const headers[3] = {"&Clean", "&Edges", "&Texture"};
  for (int s = 0; s < glemo::kSectionCount; ++s) {
    EXPECT_STREQ(glemo::sections()[std::size_t(s)].settingsKey, keys[s]);
    EXPECT_STREQ(glemo::sections()[std::size_t(s)].header, headers[s]);
    EXPECT_EQ(glemo::sections()[std::size_t(s)].expandedByDefault, s == 0);
  }
  const char* const expected[3][3] = {{"CIT", "CTH", "CRD"}, {"ELA", "ERD", "ESP"}, {"TKT", "TBT", "TRN"}};
  for (int s = 0; s < glemo::kSectionCount; ++s) {
    // The cast needs the Section values to run from 0 in the same order as sections().
    const auto codes = glemo::sectionCodes(static_cast<Section>(s));
    // Stops the test here, because the loop below would read past the end of a shorter list.
    ASSERT_EQ(codes.size(), 3u);
    for (int i = 0; i < 3; ++i) {
      EXPECT_STREQ(codes[std::size_t(i)], expected[s][i]);
    }
  }
}

TEST(GlemoRandom, RecordsStayInsideTheSliderRangesWithTwoDecimals) {
  int below[glemo::kParamCount] = {}, above[glemo::kParamCount] = {};
  constexpr int kSeeds = 4000;
  for (std::uint32_t seed = 0; seed < kSeeds; ++seed) {
    glemo::Record r;
    // The multiplier spreads consecutive seeds apart; the seeds are fixed, so a failure can be
    // repeated.
    glemo::makeRandomParams(&r, seed * 7919u);
    for (const ZvSliderSpec& p : glemo::params()) {
      const double v = r.values[p.slot];
      ASSERT_GE(v, p.minimum) << p.code << " seed " << seed;
      ASSERT_LE(v, p.maximum) << p.code << " seed " << seed;
      // Needs a tolerance because most two-decimal values have no exact double: 0.29 * 100 gives
      // 28.999999999999996.
      ASSERT_NEAR(v * 100, std::round(v * 100), 1e-9) << p.code << " " << v;
      // A value equal to the default counts on neither side, so the two shares may add up to less
      // than one.
      if (v < p.defaultValue) ++below[p.slot];
      if (v > p.defaultValue) ++above[p.slot];
    }
  }
  // The slots with a coin fall on either side of their default about equally often.
  for (const char* code : {"CTH", "CRD", "ESP", "ERD", "TBT", "TRN"}) {
    const int slot = glemo::paramInfo(code)->slot;
    // Allows 1800 to 2200 of the 4000 records. CIT, ELA and TKT are left out because their default
    // is also their minimum, so nothing can fall below it.
    EXPECT_NEAR(double(below[slot]) / kSeeds, 0.5, 0.05) << code;
    EXPECT_NEAR(double(above[slot]) / kSeeds, 0.5, 0.05) << code;
  }
}

TEST(GlemoRandom, TheSameSeedGivesTheSameRecord) {
  glemo::Record a, b;
  glemo::makeRandomParams(&a, 321);
  glemo::makeRandomParams(&b, 321);
  // Compares the bytes of the whole array, so even 0.0 against -0.0 would count as a difference.
  EXPECT_EQ(std::memcmp(a.values, b.values, sizeof a.values), 0);
  glemo::makeRandomParams(&b, 322);
  EXPECT_NE(std::memcmp(a.values, b.values, sizeof a.values), 0);
}

}  // namespace
