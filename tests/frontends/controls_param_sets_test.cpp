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
  std::string label;
};

// What each slot of a product is, written here from the products' own tables of scripting
// keys and controls rather than read from the code: the key recorded for it, the code the
// program knows its control by (null: a slot without a control; the JPEG-artefact program
// names its controls by the module's keys), its kind, the control's range and default, the
// terminology name of the key (null: the terminology leaves the key out) and the control's
// caption. Two keys, codes or slots swapped between rows of the same range and default
// would replay one control's value into the other, or have the engine read one slider's
// value for the other (it reads the record by code); only a table like this tells.
struct ExpectedSlot {
  char key[5];
  const char* code;
  int slot;
  zv::SlotKind kind;
  double minimum, maximum, defaultValue;
  const char* terminologyName;
  const char* caption;
};

constexpr zv::SlotKind F = zv::SlotKind::Float;
constexpr zv::SlotKind I = zv::SlotKind::Int32;
constexpr zv::SlotKind ID = zv::SlotKind::IntAsDouble;

const std::vector<ExpectedSlot> kBrivoSlots = {
    {"kmod", "MODE", 0, I, 0, 1, 0, "Details mode", "Process details independent \nof exposure"},
    {"klq_", "LAEQ", 1, F, 0, 1, 0, "Adaptive Exposure", "Adaptive Exposure"},
    {"klqs", "LAEQS", 2, F, 1, 50, 4, "Exp Range", "Regions"},
    {"klk_", "LK", 3, F, -4, 4, 0, "Contrast", "Contrast"},
    {"klb_", "LB", 4, F, -4, 4, 0, "Brightness", "Brightness"},
    {"klht", "LHT", 5, F, 0, 0.2, 0.02, "Highlight", "Highlight"},
    {"klsd", "LSD", 6, F, 0, 0.2, 0.02, "Shadow", "Shadow"},
    {"kdk_", "DK", 7, F, 0, 4, 1, "Details", "Strength"},
    {"kdg_", "DG", 8, F, 0.25, 4, 1, "Details boost", "Boost"},
    {"kdt_", "DT", 9, F, 0.02, 0.25, 0.15, "Details threshold", "Threshold"},
    {"kds_", "DS", 10, F, 10, 50, 25, "Details radius", "Radius"},
    {"kdsp", "DSP", 11, F, 0, 4, 1, "Sharpen", "Sharpen"},
    {"kseq", "SAEQ", 12, F, 0, 1, 0, "Adaptive Saturation", "Adaptive Satuation"},
    {"ksqs", "SAEQS", 13, F, 1, 50, 1, "Sat Range", "Regions"},
    {"ksk_", "SK", 14, F, 0, 4, 1, "Saturation", "Saturation"},
    {"ksb_", "SB", 15, F, 0.25, 4, 1, "Saturation boost", "Saturation Boost"},
    {"khue", "HUE", 16, F, -0.1, 0.1, 0, nullptr, "Hue"},
    {"knt_", "NT", 17, F, 0, 4, 0, "Noise threshold", "Suppression"},
    {"knk_", "NK", 18, F, 0, 1, 0.75, "Noise Suppression", "Amount"},
    {"knm_", "NM", 19, I, 0, 1, 0, "Use Zelvo Hushel", "Use Zelvo Hushel"},
};

const std::vector<ExpectedSlot> kFinoraSlots = {
    {"kdk_", "DK", 0, F, -1, 1, 0, "Small Details", "Small Detail"},
    {"kdg_", "DG", 1, F, -1, 1, 0, "Small Boost", "Small Boost"},
    {"kdk1", "DK1", 2, F, -1, 1, 0, "Medium Details", "Medium Detail"},
    {"kdg1", "DG1", 3, F, -1, 1, 0, "Medium Boost", "Medium Boost"},
    {"kdk2", "DK2", 4, F, -1, 1, 0, "Large Details", "Large Detail"},
    {"kdg2", "DG2", 5, F, -1, 1, 0, "Large Boost", "Large Boost"},
    {"klb_", "LB", 6, F, -1, 1, 0, "Brightness", "Brightness"},
    {"klk_", "LK", 7, F, -1, 1, 0, "Contrast", "Contrast"},
    {"ktcr", "TCR", 8, F, -1, 1, 0, "Cyan-Red", "Cyan-Red"},
    {"ktcg", "TCG", 9, F, -1, 1, 0, "Magenta-Green", "Magenta-Green"},
    {"ktcb", "TCB", 10, F, -1, 1, 0, "Yellow-Blue", "Yellow-Blue"},
    {"klsd", "LSD", 11, F, 0, 1, 0, "Protect Shadow", "Protect Shadow"},
    {"klht", "LHT", 12, F, 0, 1, 0, "Protect Highlight", "Protect Highlight"},
    {"kdi_", "DI", 13, F, 0, 1, 0, "Deblur Strength", "Strength"},
    {"kdr_", "DR", 14, F, 0.6, 2, 0.85, "Deblur Radius", "Radius"},
    {"ksk_", "SK", 15, F, -1, 1, 0, "Saturation", "Saturation"},
    {"ksb_", "SB", 16, F, -1, 1, 0, "Saturation Boost", "Saturation Boost"},
    {"khue", "HUE", 17, F, -1, 1, 0, "Hue", "Hue"},
};

const std::vector<ExpectedSlot> kGlemoSlots = {
    {"CIT_", "CIT", 0, ID, 0, 8, 0, "Clean Strength", "Strength"},
    {"CRD_", "CRD", 1, ID, 4, 25, 8, "Clean Radius", "Radius"},
    {"CTH_", "CTH", 2, F, 0, 1.5, 0.5, "Clean Threshold", "Threshold"},
    {"ESP_", "ESP", 3, F, 0, 3, 1, "Edge Sharpness", "Sharpness"},
    {"ERD_", "ERD", 4, F, 0.7, 4, 1.5, "Edge Radius", "Radius"},
    {"ELA_", "ELA", 5, ID, 0, 5, 0, "Edge Accent", "Accent"},
    {"TKT_", "TKT", 6, F, 0, 1, 0, "Texture Strength", "Texture"},
    {"TBT_", "TBT", 7, F, 0.25, 4, 1, "Texture Boost", "Boost"},
    {"TRN_", "TRN", 8, F, 0.8, 6, 2, "Texture Size", "Size"},
};

// The mode slot has no control; its range is the shim's (none).
const std::vector<ExpectedSlot> kHushelSlots = {
    {"rmd_", nullptr, 0, I, 0, 0, 0, "Mode", nullptr},
    {"mst_", "MST", 1, F, 0, 1, 0, "Overall Strength", "Overall Strength"},
    {"NRB_", "NRB", 2, F, -1, 1, 0, "Adjust Red", "Adjust Color - Red"},
    {"ngd_", "NGD", 3, F, -1, 1, 0, "Adjust Blue", "Adjust Color - Blue"},
    {"asn_", "ASN", 4, F, -1, 1, 0, "Adjust Shadow", "Adjust Shadow"},
    {"ahn_", "AHN", 5, F, -1, 1, 0, "Adjust Highlight", "Adjust Highlight"},
    {"acc_", "ACC", 6, F, 0, 1, 0, "Clean Color", "Clean Color"},
    {"mag_", "MAG", 7, F, 0, 1, 0, "Recover Detail", "Recover Detail"},
    {"mdb_", "MDB", 8, F, 0, 1, 0, "Reduce Blur", "Reduce Blur"},
    {"aag_", "AAG", 9, F, 0, 1, 0, "Add Grain", "Add Grain"},
};

const std::vector<ExpectedSlot> kKobletSlots = {
    {"mdj_", "mdj_", 0, F, 0, 1, 0, "Reduce Artifacts", "Reduce Artifacts"},
    {"MCM_", "MCM_", 1, F, 0, 5, 2, "Smooth Color", "Smooth Color"},
    {"msp_", "msp_", 2, F, 1, 3, 1, "Sharpen", "Sharpen"},
    {"mrd_", "mrd_", 3, F, 0.3, 3, 0.8, "Sharp Radius", "Sharp Radius"},
    {"mns_", "mns_", 4, F, 0, 1, 0, "Luma Noise", "Luma Noise"},
    {"acb_", "acb_", 5, F, 0, 1, 0, "Color Noise", "Color Noise"},
    {"aer_", "aer_", 6, F, 0, 2, 0.5, "Clr Edge Radius", "Color Edge Radius"},
    {"aec_", "aec_", 7, F, 0, 0.5, 0.05, "Edge Treshold", "Edge Treshold"},
    {"ans_", "ans_", 8, F, 0, 2, 1, "Saturation", "Saturation"},
    {"mag_", "mag_", 9, F, 0, 1, 0, "Add Grain", "Add Grain"},
};

template <class Row>
std::vector<ControlRow> rowsOf(std::span<const Row> rows) {
  std::vector<ControlRow> out;
  for (const Row& r : rows) {
    bool isInt = false;
    if constexpr (requires { r.isInt; }) isInt = r.isInt;
    if constexpr (requires { r.int32Slot; }) isInt = r.int32Slot;
    out.push_back({r.code, r.slot, isInt, r.minimum, r.maximum, r.defaultValue, r.label});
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
  const std::vector<ExpectedSlot>* expected;
};

const ProductControls kProducts[] = {
    {"brivo", zv::Product::Brivo, [] { return rowsOf(brivo::params()); }, brivo::kRecordSize, {}, &kBrivoSlots},
    {"finora", zv::Product::Finora, [] { return rowsOf(finora::params()); }, finora::kRecordSize, {},
     &kFinoraSlots},
    {"glemo", zv::Product::Glemo, [] { return rowsOf(glemo::params()); }, glemo::kRecordSize, {}, &kGlemoSlots},
    {"hushel", zv::Product::Hushel, [] { return rowsOf(hushel::params()); }, hushel::kRecordSize, {0},
     &kHushelSlots},
    {"koblet", zv::Product::Koblet, [] { return rowsOf(koblet::params()); }, koblet::kRecordSize, {},
     &kKobletSlots},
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

// Each key of the expected table on its slot in the shim's table, with its kind, default,
// range and terminology name, and the program's control on that slot with its code,
// caption, range and default; no other key, no other control.
TEST_P(ControlsAgainstParamSet, EachScriptingKeyBelongsToItsSlotAndControl) {
  const ProductControls& p = GetParam();
  const zv::ProductParamSet& set = zv::paramSet(p.product);
  const std::vector<ControlRow> rows = p.rows();
  EXPECT_EQ(slotsOf(p.product).size(), p.expected->size());
  std::size_t controls = 0;
  for (const ExpectedSlot& e : *p.expected) {
    SCOPED_TRACE(e.key);
    const zv::ParamSlot* slot = set.find(zvFourCC(e.key));
    ASSERT_NE(slot, nullptr) << "no slot has the key";
    EXPECT_EQ(slot->offset, 8 * e.slot);
    EXPECT_EQ(slot->kind, e.kind);
    EXPECT_DOUBLE_EQ(slot->defaultValue, e.defaultValue);
    EXPECT_EQ(slot->name == nullptr, e.terminologyName == nullptr);
    if (slot->name && e.terminologyName) {
      EXPECT_STREQ(slot->name, e.terminologyName);
    }
    EXPECT_EQ(e.code == nullptr, e.caption == nullptr);
    if (!e.caption) continue;
    ++controls;
    EXPECT_DOUBLE_EQ(slot->minimum, e.minimum);
    EXPECT_DOUBLE_EQ(slot->maximum, e.maximum);
    const ControlRow* row = nullptr;
    for (const ControlRow& r : rows)
      if (r.slot == e.slot) row = &r;
    ASSERT_NE(row, nullptr) << "no control on slot " << e.slot;
    EXPECT_EQ(row->code, e.code) << "the control on slot " << e.slot;
    EXPECT_EQ(row->label, e.caption);
    EXPECT_EQ(row->int32Slot, e.kind == zv::SlotKind::Int32);
    EXPECT_DOUBLE_EQ(row->minimum, e.minimum);
    EXPECT_DOUBLE_EQ(row->maximum, e.maximum);
    EXPECT_DOUBLE_EQ(row->defaultValue, e.defaultValue);
  }
  EXPECT_EQ(rows.size(), controls);
}

INSTANTIATE_TEST_SUITE_P(Products, ControlsAgainstParamSet, ::testing::ValuesIn(kProducts),
                         [](const ::testing::TestParamInfo<ProductControls>& info) { return std::string(info.param.name); });

}  // namespace
