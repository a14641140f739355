// A product's preset rows made from its columns and its table of controls: which
// attribute a row is written under, the range and default it takes from its control, the
// integer slots no control holds, the columns' order and a column without a control.
#include "ui/zv_preset_schema.h"

#include <cmath>
#include <stdexcept>
#include <tuple>

#include <gtest/gtest.h>

#include "tests/support/param_names.h"

namespace {

// Two controls, the first with an attribute of its own, slots out of table order.
constexpr ZvParamRow<int> kControls[] = {
    {"AA", 2, 0, "A", -1, 1, 0.25, "tip a", "Attr_A"},
    {"BB", 0, 0, "B", 0, 5, 3, "tip b"},
};

// Stands for an open bound: a column not held to its range gets minus and plus infinity in place
// of its control's limits.
constexpr double kInf = INFINITY;

// A row's fields, compared at once and printed readably.
auto fieldsOf(const PresetParam& p) {
  // Converting to std::string makes the comparison go by content and lets a failure print the
  // text. A field left out of this tuple is not compared by the tests that use it.
  return std::tuple(p.attribute.toStdString(), p.code.toStdString(), p.slot, p.isInt, p.minimum, p.maximum,
                    p.defaultValue, p.readAsInt);
}

// The column is the input and the remaining fields are the row expected from it. The name only
// labels the case.
struct RowCase {
  const char* name;
  ZvPresetColumn column;
  const char* attribute;
  int slot;
  bool isInt;
  double minimum, maximum, defaultValue;
  bool readAsInt;
};

// The first three cases show the order of choice for the attribute: the column's own, then the
// control's, then the code. The slot is the control's stored one and not its position, so AA,
// first in the table, gives 2. MD has no control and lives on its integer slot, with a range from
// 0 to intMaximum and a default of 0.
const RowCase kRowCases[] = {
    {"ColumnAttributeFirst", {.code = "AA", .attribute = "Alpha"}, "Alpha", 2, false, -1, 1, 0.25, false},
    {"ControlAttributeNext", {.code = "AA"}, "Attr_A", 2, false, -1, 1, 0.25, false},
    {"CodeLast", {.code = "BB"}, "BB", 0, false, 0, 5, 3, false},
    {"KeptAsRead", {.code = "BB", .heldToRange = false}, "BB", 0, false, -kInf, kInf, 3, false},
    {"ReadAsInteger", {.code = "BB", .readAsInt = true}, "BB", 0, false, 0, 5, 3, true},
    {"IntegerSlot", {.code = "MD", .attribute = "Mode", .intSlot = 1, .intMaximum = 2}, "Mode", 1, true, 0, 2, 0,
     false},
    {"IntegerSlotUnderItsCode", {.code = "MD", .intSlot = 1, .intMaximum = 1}, "MD", 1, true, 0, 1, 0, false},
};

class PresetSchemaRow : public ::testing::TestWithParam<RowCase> {};

TEST_P(PresetSchemaRow, TakesItsControlOrItsOwnSlot) {
  const RowCase& c = GetParam();
  // The spans are spelled out because template deduction does not convert an array to a span. The
  // second one views the single column inside the case, without a copy.
  const auto schema = presetSchemaOf(PresetSchema{}, std::span<const ZvParamRow<int>>(kControls),
                                     std::span<const ZvPresetColumn>(&c.column, 1));
  ASSERT_EQ(schema->params.size(), 1u);
  EXPECT_EQ(fieldsOf(schema->params[0]), fieldsOf(PresetParam{QLatin1String(c.attribute), QLatin1String(c.column.code),
                                                              c.slot, c.isInt, c.minimum, c.maximum, c.defaultValue,
                                                              c.readAsInt}));
}

INSTANTIATE_TEST_SUITE_P(Columns, PresetSchemaRow, ::testing::ValuesIn(kRowCases), zvtest::ParamName());

TEST(PresetSchemaOf, RowsFollowTheColumnsAndTheHeaderStays) {
  // The order BB, MD, AA matches neither the control table nor the slot numbers, so only following
  // the columns can produce it. MD in the middle shows that a row without a control keeps its
  // place too.
  const ZvPresetColumn columns[] = {{.code = "BB"}, {.code = "MD", .intSlot = 1, .intMaximum = 1}, {.code = "AA"}};
  PresetSchema format{.productElement = QStringLiteral("ZelvoTest"),
                      .versionText = QStringLiteral("1.2.3"),
                      .recordSize = 24,
                      .ownAttributes = {QStringLiteral("CAMERA")},
                      .currentFrom = 2,
                      .readsGoodFor = false};
  // A row already present in the format must not survive: three columns have to give three rows,
  // not four.
  format.params.push_back(PresetParam{QStringLiteral("Stale"), QStringLiteral("ST"), 5});
  const auto schema = presetSchemaOf(format, std::span<const ZvParamRow<int>>(kControls), columns);
  ASSERT_EQ(schema->params.size(), 3u);
  EXPECT_EQ(schema->params[0].code, QLatin1String("BB"));
  EXPECT_EQ(schema->params[1].code, QLatin1String("MD"));
  EXPECT_EQ(schema->params[2].code, QLatin1String("AA"));
  EXPECT_EQ(schema->productElement, QLatin1String("ZelvoTest"));
  EXPECT_EQ(schema->versionText, QLatin1String("1.2.3"));
  EXPECT_EQ(schema->recordSize, 24);
  EXPECT_EQ(schema->ownAttributes, QStringList{QStringLiteral("CAMERA")});
  EXPECT_EQ(schema->currentFrom, 2);
  EXPECT_FALSE(schema->readsGoodFor);
}

TEST(PresetSchemaOf, AColumnWithoutAControlIsRefused) {
  // ZZ matches no control and names no integer slot, so there is no range or default to take. The
  // valid AA before it does not rescue the schema: the whole call throws.
  const ZvPresetColumn columns[] = {{.code = "AA"}, {.code = "ZZ"}};
  EXPECT_THROW(presetSchemaOf(PresetSchema{}, std::span<const ZvParamRow<int>>(kControls), columns),
               std::invalid_argument);
}

TEST(PresetSchemaOf, WithoutColumnsEveryControlIsWrittenUnderItsCode) {
  // The slots run against the table order, so a result sorted by slot would fail the loop below,
  // which expects the rows in table order with each control's own slot.
  constexpr ZvSliderSpec sliders[] = {
      {"S1", 1, "One", "%5.2f", 0, 2, 1, "tip"},
      {"S0", 0, "Zero", "%5.2f", -3, 3, -1, "tip"},
  };
  // With the columns argument left out, each control gives one row, held to its own range and
  // using its code as the attribute.
  const auto schema = presetSchemaOf(PresetSchema{.recordSize = 16}, std::span<const ZvSliderSpec>(sliders));
  ASSERT_EQ(schema->params.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    const ZvSliderSpec& c = sliders[i];
    EXPECT_EQ(fieldsOf(schema->params[i]), fieldsOf(PresetParam{QLatin1String(c.code), QLatin1String(c.code), c.slot,
                                                                false, c.minimum, c.maximum, c.defaultValue}));
  }
}

}  // namespace
