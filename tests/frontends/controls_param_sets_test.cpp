// Every slider product's controls against the host side's parameter table: the programs'
// rows (code, record slot, range, default) and the shim's slots (key, byte offset, kind,
// default, range) describe one record, so each row must find its slot with the same
// default and range, and every slot but the ones without a control must have its row.
#include "plugin/params/param_sets.h"  // ahead of Qt: a member is named like Qt's "slots" macro

#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace {
std::vector<zv::ParamSlot> slotsOf(zv::Product product) {
  const auto& all = zv::paramSet(product).slots;
  return {all.begin(), all.end()};
}
}  // namespace

#include <gtest/gtest.h>

#include "frontends/finora/finora_record.h"
#include "frontends/glemo/glemo_record.h"
#include "frontends/hushel/hushel_record.h"
#include "frontends/koblet/koblet_record.h"
#include "ui/brivo/brivo_param_map.h"

namespace {

// A control as the program knows it.
struct ControlRow {
  std::string code;
  int slot;
  bool int32Slot;
  double minimum, maximum, defaultValue;
};

template <class Row>
std::vector<ControlRow> rowsOf(std::span<const Row> rows) {
  std::vector<ControlRow> out;
  for (const Row& r : rows) {
    bool isInt = false;
    if constexpr (requires { r.isInt; }) isInt = r.isInt;
    if constexpr (requires { r.int32Slot; }) isInt = r.int32Slot;
    out.push_back({r.code, r.slot, isInt, r.minimum, r.maximum, r.defaultValue});
  }
  return out;
}

struct ProductControls {
  const char* name;
  zv::Product product;
  std::vector<ControlRow> (*rows)();
  std::size_t recordSize;  // the program's record
  // Slots the program keeps without a control (the noise product's mode), by byte offset.
  std::vector<int> slotsWithoutControl;
};

const ProductControls kProducts[] = {
    {"brivo", zv::Product::Brivo, [] { return rowsOf(brivo::params()); }, brivo::kRecordSize, {}},
    {"finora", zv::Product::Finora, [] { return rowsOf(finora::params()); }, finora::kRecordSize, {}},
    {"glemo", zv::Product::Glemo, [] { return rowsOf(glemo::params()); }, glemo::kRecordSize, {}},
    {"hushel", zv::Product::Hushel, [] { return rowsOf(hushel::params()); }, hushel::kRecordSize, {0}},
    {"koblet", zv::Product::Koblet, [] { return rowsOf(koblet::params()); }, koblet::kRecordSize, {}},
};

class ControlsAgainstParamSet : public ::testing::TestWithParam<ProductControls> {};

TEST_P(ControlsAgainstParamSet, EveryControlHasItsSlotWithTheSameKindDefaultAndRange) {
  const ProductControls& p = GetParam();
  const zv::ProductParamSet& set = zv::paramSet(p.product);
  ASSERT_EQ(set.product, p.product);
  EXPECT_EQ(set.recordSize, p.recordSize);

  const std::vector<zv::ParamSlot> table = slotsOf(p.product);
  std::set<int> covered(p.slotsWithoutControl.begin(), p.slotsWithoutControl.end());
  std::set<std::string> codes;
  for (const ControlRow& row : p.rows()) {
    SCOPED_TRACE(row.code);
    EXPECT_TRUE(codes.insert(row.code).second) << "duplicate code";
    const int offset = 8 * row.slot;
    const zv::ParamSlot* slot = nullptr;
    for (const zv::ParamSlot& s : table)
      if (s.offset == offset) slot = &s;
    ASSERT_NE(slot, nullptr) << "no slot at offset " << offset;
    EXPECT_TRUE(covered.insert(offset).second) << "two controls on offset " << offset;
    EXPECT_NE(slot->key, 0u) << "a control without a scripting key";
    EXPECT_EQ(slot->kind == zv::SlotKind::Int32, row.int32Slot);
    EXPECT_DOUBLE_EQ(slot->defaultValue, row.defaultValue);
    // Played-back descriptors and presets are held to the control's range.
    EXPECT_DOUBLE_EQ(slot->minimum, row.minimum);
    EXPECT_DOUBLE_EQ(slot->maximum, row.maximum);
    EXPECT_LE(row.minimum, row.defaultValue);
    EXPECT_GE(row.maximum, row.defaultValue);
  }
  std::set<DescriptorKeyID> keys;
  for (const zv::ParamSlot& s : table) {
    EXPECT_TRUE(covered.count(s.offset)) << "slot at offset " << s.offset << " has no control";
    if (s.key != 0) {
      EXPECT_TRUE(keys.insert(s.key).second) << "duplicate key at offset " << s.offset;
    }
    EXPECT_LE(s.offset + 8u, set.recordSize);
  }
}

INSTANTIATE_TEST_SUITE_P(Products, ControlsAgainstParamSet, ::testing::ValuesIn(kProducts),
                         [](const ::testing::TestParamInfo<ProductControls>& info) { return std::string(info.param.name); });

}  // namespace
