// The table-driven panel's own behaviour beyond plain sliders: a 32-bit integer slot
// without a slider (its upper bytes zero or kept), a product's change of a value, the
// section frames, full-size-only sections with their zoom warning, the random settings
// of a product's record function, and the slot record the products' records derive from.
#include <cstdint>
#include <cstring>
#include <span>

#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QToolButton>
#include <gtest/gtest.h>

#include "tests/support/param_names.h"
#include "ui/zv_header_button.h"
#include "ui/zv_slider.h"
#include "ui/zv_table_panel.h"

namespace {

// Builds ZvTablePanel from small slider and section tables and checks it from three sides: the raw
// record, the map of values by code, and the widgets. The record is a row of 8-byte slots, and a
// slider row's slot number says where its value lives. Values enter through setParams,
// changeValue, Reset All or the random settings and must then agree on every side. The last test
// uses the same rows without the panel, through ZvSlotRecord.
const ZvSliderSpec kSliders[] = {
    {"MODE", 0, "", "", 0, 0, 0, "", true},
    {"AMT", 1, "Amount", "%5.2f", 0, 1, 0.5, "How much."},
    {"RAD", 2, "Radius", "%5.2f", 0.5, 2, 1.0, "How far."},
};
// MODE is listed in a section although it gets no slider. The second row also sets a top margin of
// 7 and marks the section as full-size only.
const ZvSectionSpec kSections[] = {
    {"&Main", "mainSliders", true, 'M', {"MODE", "AMT"}},
    {"&Far", "farSliders", false, 'F', {"RAD"}, 7, true},
};

// Lays out the panel's three slots as doubles for a record function. Slot 0 holds an integer, so
// drawFromSeed leaves it alone.
struct ThreeSlots {
  double values[3];
};

void drawFromSeed(ThreeSlots* r, std::uint32_t seed) {
  r->values[1] = seed / 100.0;
  r->values[2] += 0.25;  // the current value comes in
}

TEST(TablePanel, IntegerSlotHasNoSliderAndKeepsFourZeroBytesAfterTheTruncatedValue) {
  ZvTablePanel panel(kSliders, kSections, nullptr);
  EXPECT_EQ(panel.slider(QStringLiteral("MODE")), nullptr);
  ASSERT_NE(panel.slider(QStringLiteral("AMT")), nullptr);
  // Three slots of 8 bytes; the integer slot takes a full one although its value needs only 4.
  EXPECT_EQ(panel.recordSize(), 24);

  unsigned char bytes[24] = {};
  const std::int32_t given[2] = {7, -1};  // padding the panel must not keep
  std::memcpy(bytes, given, sizeof given);
  const double amount = 0.75;
  // Slot 1 starts at byte 8, right after the integer and its upper half.
  std::memcpy(bytes + 8, &amount, sizeof amount);
  panel.setParams(reinterpret_cast<const piParam*>(bytes));
  EXPECT_EQ(panel.paramMap().value(QStringLiteral("MODE")), 7.0);
  EXPECT_EQ(panel.paramMap().value(QStringLiteral("AMT")), 0.75);

  std::int32_t stored[2] = {};
  std::memcpy(stored, panel.record(), sizeof stored);
  EXPECT_EQ(stored[0], 7);
  // The -1 given above must come back as 0, because this row does not ask to keep its upper bytes.
  EXPECT_EQ(stored[1], 0);
}

// An integer slot whose upper bytes the product keeps: whatever the record brought stays
// there through a change of the value, a change of another slot and Reset All.
struct KeptBytesCase {
  const char* name;
  // Runs after the record is loaded; a plain function pointer is enough because the lambdas in the
  // table capture nothing.
  void (*act)(ZvTablePanel& panel);
  std::int32_t value;
};

class TablePanelKeptBytes : public ::testing::TestWithParam<KeptBytesCase> {};

TEST_P(TablePanelKeptBytes, UpperFourBytesStayAsReceived) {
  const ZvSliderSpec sliders[] = {
      {.code = "MODE", .slot = 0, .label = "", .format = "", .minimum = 0, .maximum = 1, .defaultValue = 0,
       .toolTip = "", .int32Slot = true, .keepsUpperBytes = true},
      kSliders[1],
  };
  // MODE belongs to no section here, yet its slot must still be loaded, changed and reset.
  const ZvSectionSpec sections[] = {{"&Main", "mainSliders", true, 'M', {"AMT"}}};
  ZvTablePanel panel(sliders, sections, nullptr);
  unsigned char bytes[16] = {};
  // The 3 lies above the row's maximum of 1, and the "received" case expects it back unclamped.
  // The second number is simply a non-zero pattern that would show any overwriting.
  const std::int32_t given[2] = {3, 0x5A5A5A5A};
  std::memcpy(bytes, given, sizeof given);
  panel.setParams(reinterpret_cast<const piParam*>(bytes));
  GetParam().act(panel);
  std::int32_t stored[2] = {};
  std::memcpy(stored, panel.record(), sizeof stored);
  EXPECT_EQ(stored[0], GetParam().value);
  EXPECT_EQ(stored[1], 0x5A5A5A5A);
}

// Reset All puts the default 0 into the lower half only, and a change to AMT leaves both halves of
// MODE as they were.
const KeptBytesCase kKeptBytes[] = {
    {"received", [](ZvTablePanel&) {}, 3},
    {"valueChanged", [](ZvTablePanel& p) { p.changeValue(QStringLiteral("MODE"), 1.0); }, 1},
    {"otherSlotChanged", [](ZvTablePanel& p) { p.changeValue(QStringLiteral("AMT"), 0.25); }, 3},
    {"resetAll", [](ZvTablePanel& p) { p.doResetAll(); }, 0},
};
INSTANTIATE_TEST_SUITE_P(Cases, TablePanelKeptBytes, ::testing::ValuesIn(kKeptBytes), zvtest::ParamName());

TEST(TablePanel, ChangeValueStoresAnnouncesAndPushesOnce) {
  ZvTablePanel panel(kSliders, kSections, nullptr);
  int announced = 0, pushed = 0;
  QObject::connect(&panel, &ZvParamPanel::paramsChanged, [&](const piParam*) { ++announced; });
  // Only command 1 counts as a push; any other command adds 0.
  QObject::connect(&panel, &ZvParamPanel::requestUndoRedo, [&](int cmd) { pushed += cmd == 1; });
  panel.changeValue(QStringLiteral("MODE"), 2.0);
  std::int32_t stored = 0;
  std::memcpy(&stored, panel.record(), sizeof stored);
  EXPECT_EQ(stored, 2);
  EXPECT_EQ(panel.paramMap().value(QStringLiteral("MODE")), 2.0);
  EXPECT_EQ(announced, 1);
  EXPECT_EQ(pushed, 1);
}

TEST(TablePanel, SectionFramesHoldTheirSlidersWithTheTablesSpacing) {
  const ZvSectionSpec spaced[] = {
      {.header = "&Main", .settingsKey = "mainSliders", .expandedByDefault = true, .shortcutKey = 0,
       .codes = {"AMT"}, .spacing = 4},
      {.header = "&Far", .settingsKey = "farSliders", .expandedByDefault = false, .shortcutKey = 0,
       .codes = {"RAD"}},
  };
  ZvTablePanel panel(kSliders, spaced, nullptr);
  EXPECT_EQ(panel.slider(QStringLiteral("AMT"))->parentWidget(), panel.sectionFrame(0));
  EXPECT_EQ(panel.slider(QStringLiteral("RAD"))->parentWidget(), panel.sectionFrame(1));
  EXPECT_EQ(panel.sectionFrame(0)->layout()->spacing(), 4);
  // The row gives no spacing, so the frame falls back to 2.
  EXPECT_EQ(panel.sectionFrame(1)->layout()->spacing(), 2);
}

TEST(TablePanel, RandomSettingsOfARecordFunctionStartFromTheCurrentValues) {
  ZvTablePanel panel(kSliders, kSections, ZvTablePanel::randomSettings(&drawFromSeed));
  // A fixed seed makes the draw repeatable: drawFromSeed turns 42 into 0.42 for AMT.
  panel.setSeedSource([] { return std::uint32_t(42); });
  panel.doRandParams();
  EXPECT_DOUBLE_EQ(panel.paramMap().value(QStringLiteral("AMT")), 0.42);
  // The function adds 0.25 to what it finds, so 1.25 proves that it was handed the current value
  // 1.0 and not an empty record.
  EXPECT_DOUBLE_EQ(panel.paramMap().value(QStringLiteral("RAD")), 1.25);
  EXPECT_DOUBLE_EQ(panel.slider(QStringLiteral("RAD"))->value(), 1.25);
}

TEST(TablePanel, SectionKeysAndTopMarginsComeFromTheTable) {
  ZvTablePanel panel(kSliders, kSections, nullptr);
  EXPECT_EQ(panel.slider(QStringLiteral("RAD"))->parentWidget()->layout()->contentsMargins().top(), 7);
  // The first section names no margin and gets 14.
  EXPECT_EQ(panel.slider(QStringLiteral("AMT"))->parentWidget()->layout()->contentsMargins().top(), 14);
  const bool before = panel.header(1)->isChecked();
  // The key toggles the section whose row names it and reports it as handled; 'X' is in no row, so
  // it is refused.
  EXPECT_TRUE(panel.handleKey('F'));
  EXPECT_NE(panel.header(1)->isChecked(), before);
  EXPECT_FALSE(panel.handleKey('X'));
}

struct ScaleCase {
  const char* name;
  double scale;
  bool usable;
};

class TablePanelScale : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(TablePanelScale, FullSizeOnlySlidersAndTheWarningFollowTheZoom) {
  const ScaleCase& c = GetParam();
  ZvTablePanel panel(kSliders, kSections, nullptr);
  // The warning exists because one section is full-size only, and the checks below would
  // dereference null without it.
  ASSERT_NE(panel.warningIcon(), nullptr);
  panel.setPreviewScale(c.scale);
  EXPECT_EQ(panel.slider(QStringLiteral("RAD"))->isEnabled(), c.usable);
  EXPECT_TRUE(panel.slider(QStringLiteral("AMT"))->isEnabled());
  // The panel is never shown, so isVisible() would be false in every case; isHidden() tells
  // whether the widget itself was hidden.
  EXPECT_EQ(panel.warningIcon()->isHidden(), c.usable);
  EXPECT_EQ(panel.warningLabel()->isHidden(), c.usable);
  EXPECT_EQ(panel.warningLabel()->text(), QStringLiteral("Preview must be greater than 50% !"));
}

// The limit is exclusive: 0.5 is still too small, and 0.51 is enough.
const ScaleCase kScales[] = {{"quarter", 0.25, false},
                             {"half", 0.5, false},
                             {"aboveHalf", 0.51, true},
                             {"full", 1.0, true},
                             {"double", 2.0, true}};
INSTANTIATE_TEST_SUITE_P(Zoom, TablePanelScale, ::testing::ValuesIn(kScales), zvtest::ParamName());

TEST(TablePanel, WithoutAFullSizeOnlySectionThereIsNoWarning) {
  const ZvSectionSpec plain[] = {{"&Main", "mainSliders", true, 0, {"AMT", "RAD"}}};
  ZvTablePanel panel(kSliders, plain, nullptr);
  EXPECT_EQ(panel.warningIcon(), nullptr);
  panel.setPreviewScale(0.25);
  EXPECT_TRUE(panel.slider(QStringLiteral("RAD"))->isEnabled());
}

// A record type as the products declare theirs.
std::span<const ZvSliderSpec> slotTable() { return std::span<const ZvSliderSpec>(kSliders).subspan(1); }
// Three slots but only two rows, since slotTable drops MODE; slot 0 therefore has no code and
// starts at 0. Passing the type to its own base lets defaults() return a TwoSlotRecord.
struct TwoSlotRecord : ZvSlotRecord<TwoSlotRecord, ZvSliderSpec, 3, &slotTable> {};

TEST(SlotRecord, DefaultsValuesAndUnknownCodes) {
  TwoSlotRecord r = TwoSlotRecord::defaults();
  EXPECT_EQ(r.values[0], 0.0);  // no row
  EXPECT_EQ(r.value("AMT"), 0.5);
  EXPECT_EQ(r.value("RAD"), 1.0);
  r.setValue("RAD", 1.5);
  EXPECT_EQ(r.values[2], 1.5);
  // An unknown code is no error: setting it is ignored and reading it gives 0.0.
  r.setValue("NONE", 9.0);
  EXPECT_EQ(r.value("NONE"), 0.0);
  // The base may add no data of its own, so that the record stays a bare array of doubles.
  EXPECT_EQ(sizeof r, 3 * sizeof(double));
}

}  // namespace
