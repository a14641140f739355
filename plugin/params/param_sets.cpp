// The parameter tables of every product.
#include "plugin/params/param_sets.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace zv {

namespace {

// Ties each product's four-character scripting keys to byte offsets, storage kinds, defaults and
// ranges, and reads and writes parameter records through these tables. kSets joins a slot table
// with its key orders; paramSet picks the product's row, and find picks the slot in it. slotValue
// and setSlotValue then hide the storage kind behind a double, so that callers handle one number
// type. Offsets, record sizes and key lists are written out by hand: a slot that is added or moved
// has to be matched in the lists that name its key and in the size of the record.
constexpr DescriptorKeyID K(const char (&s)[5]) { return zvFourCC(s); }
constexpr SlotKind F = SlotKind::Float;
constexpr SlotKind I = SlotKind::Int32;
// Stored like F, as an 8-byte double, so slotValue and setSlotValue need no case of their own for
// it; the difference shows only in the descriptor exchange, which uses the integer procedures.
constexpr SlotKind ID = SlotKind::IntAsDouble;

// ---- adjustment (160 bytes; the ranges of the program's controls)
constexpr ParamSlot kBrivoSlots[] = {
    {K("kmod"), 0, I, "Details mode", "mode", 0, 0, 1},
    {K("klq_"), 8, F, "Adaptive Exposure", "Adaptive Exposure", 0, 0, 1},
    {K("klqs"), 16, F, "Exp Range", "Exposure adaptive balance size", 4.0, 1, 50},
    {K("klk_"), 24, F, "Contrast", "Contrast", 0, -4, 4},
    {K("klb_"), 32, F, "Brightness", "Brightness", 0, -4, 4},
    {K("klht"), 40, F, "Highlight", "highlight", 0.02, 0, 0.2},
    {K("klsd"), 48, F, "Shadow", "Shadow", 0.02, 0, 0.2},
    {K("kdk_"), 56, F, "Details", "Details", 1.0, 0, 4},
    {K("kdg_"), 64, F, "Details boost", "Details boost", 1.0, 0.25, 4},
    {K("kdt_"), 72, F, "Details threshold", "Details threshold", 0.15, 0.02, 0.25},
    {K("kds_"), 80, F, "Details radius", "Details radius", 25.0, 10, 50},
    {K("kdsp"), 88, F, "Sharpen", "Sharpen", 1.0, 0, 4},
    {K("kseq"), 96, F, "Adaptive Saturation", "Adaptive Saturation", 0, 0, 1},
    {K("ksqs"), 104, F, "Sat Range", "Saturation adatptive equalization size", 1.0, 1, 50},
    {K("ksk_"), 112, F, "Saturation", "Saturation", 1.0, 0, 4},
    {K("ksb_"), 120, F, "Saturation boost", "Saturation boost", 1.0, 0.25, 4},
    {K("khue"), 128, F, nullptr, nullptr, 0, -0.1, 0.1},
    {K("knt_"), 136, F, "Noise threshold", "Noise reduction threshold", 0, 0, 4},
    {K("knk_"), 144, F, "Noise Suppression", "Noise suppression", 0.75, 0, 1},
    {K("knm_"), 152, I, "Use Zelvo Hushel", "Use Zelvo Hushel", 0, 0, 1},
};
// WriteScriptParameters walks this list, so a key left out here would no longer be recorded,
// though a descriptor holding it could still be read. The order here is that of the record.
constexpr DescriptorKeyID kBrivoWrite[] = {
    K("kmod"), K("klq_"), K("klqs"), K("klk_"), K("klb_"), K("klht"), K("klsd"),
    K("kdk_"), K("kdg_"), K("kdt_"), K("kds_"), K("kdsp"), K("kseq"), K("ksqs"),
    K("ksk_"), K("ksb_"), K("khue"), K("knt_"), K("knk_"), K("knm_")};
// khue is left out because its slot has no terminology name, and kmod comes after kdsp instead of
// first. The other keys keep the record's order.
constexpr DescriptorKeyID kBrivoTerms[] = {
    K("klq_"), K("klqs"), K("klk_"), K("klb_"), K("klht"), K("klsd"), K("kdk_"),
    K("kdg_"), K("kdt_"), K("kds_"), K("kdsp"), K("kmod"), K("kseq"), K("ksqs"),
    K("ksk_"), K("ksb_"), K("knt_"), K("knk_"), K("knm_")};

// ---- simplification (144 bytes)
constexpr ParamSlot kPlenioSlots[] = {
    {K("omd_"), 0, I, "Output mode", " ", 0},
    {K("scs_"), 4, I, "Colorspace", " ", 0},
    {K("sfsz"), 8, F, "Simplify Size", " ", 0},
    {K("ftbt"), 16, F, "Feature Boost", " ", 0},
    {K("dtk_"), 24, F, "Details Strength", " ", 0},
    {K("dtbt"), 32, F, "Details Boost", "Boost weak", 1.0},
    {K("dtlg"), 40, F, "Details Size", " ", 0.2},
    {K("dtsm"), 48, F, "Remove Small", " ", 0},
    {K("dtth"), 56, F, "Remove Weak", " ", 0.1},
    {K("lb__"), 64, F, "Brightness", " ", 0},
    {K("lk__"), 72, F, "Contrast", " ", 1.0},
    {K("sat_"), 80, F, "Saturation", " ", 1.0},
    {K("stbt"), 88, F, "Saturation Boost", " ", 1.0},
    {K("dmd_"), 96, I, "Edge Type", " ", 0},
    {K("dinv"), 100, I, "Edge on black", " ", 0},
    {K("dk__"), 104, F, "Edge Strength", " ", 0},
    {K("dsmp"), 112, F, "Edge Simplify", " ", 0.3},
    {K("dt__"), 120, F, "Reduce Weak", " ", 10.0},
    {K("ds__"), 128, F, "Reduce Small", " ", 0.2},
    {K("eftn"), 136, F, "Fatten Edge", " ", 0},
};
// lk__ is written before lb__, though lb__ lies first in the record (64 against 72). The order of
// a list never decides where a value is stored: the offset comes from the slot that find returns.
constexpr DescriptorKeyID kPlenioWrite[] = {
    K("omd_"), K("scs_"), K("sfsz"), K("ftbt"), K("dtk_"), K("dtbt"), K("dtlg"),
    K("dtsm"), K("dtth"), K("lk__"), K("lb__"), K("sat_"), K("stbt"), K("dmd_"),
    K("dinv"), K("dk__"), K("dsmp"), K("dt__"), K("ds__"), K("eftn")};
// Differs from the write order in one pair: lb__ precedes lk__ here, as in the record.
constexpr DescriptorKeyID kPlenioTerms[] = {
    K("omd_"), K("scs_"), K("sfsz"), K("ftbt"), K("dtk_"), K("dtbt"), K("dtlg"),
    K("dtsm"), K("dtth"), K("lb__"), K("lk__"), K("sat_"), K("stbt"), K("dmd_"),
    K("dinv"), K("dk__"), K("dsmp"), K("dt__"), K("ds__"), K("eftn")};

// ---- detail (144 bytes, all floats)
constexpr ParamSlot kFinoraSlots[] = {
    {K("kdk_"), 0, F, "Small Details", " ", 0, -1, 1},      {K("kdg_"), 8, F, "Small Boost", " ", 0, -1, 1},
    {K("kdk1"), 16, F, "Medium Details", " ", 0, -1, 1},    {K("kdg1"), 24, F, "Medium Boost", " ", 0, -1, 1},
    {K("kdk2"), 32, F, "Large Details", " ", 0, -1, 1},     {K("kdg2"), 40, F, "Large Boost", " ", 0, -1, 1},
    {K("klb_"), 48, F, "Brightness", " ", 0, -1, 1},        {K("klk_"), 56, F, "Contrast", " ", 0, -1, 1},
    {K("ktcr"), 64, F, "Cyan-Red", " ", 0, -1, 1},          {K("ktcg"), 72, F, "Magenta-Green", " ", 0, -1, 1},
    {K("ktcb"), 80, F, "Yellow-Blue", " ", 0, -1, 1},       {K("klsd"), 88, F, "Protect Shadow", " ", 0, 0, 1},
    {K("klht"), 96, F, "Protect Highlight", " ", 0, 0, 1},  {K("kdi_"), 104, F, "Deblur Strength", " ", 0, 0, 1},
    {K("kdr_"), 112, F, "Deblur Radius", " ", 0.85, 0.6, 2}, {K("ksk_"), 120, F, "Saturation", " ", 0, -1, 1},
    {K("ksb_"), 128, F, "Saturation Boost", " ", 0, -1, 1}, {K("khue"), 136, F, "Hue", " ", 0, -1, 1},
};
// Used for both writing and terminology, so a change of order here alters both.
constexpr DescriptorKeyID kFinoraOrder[] = {
    K("kdk_"), K("kdg_"), K("kdk1"), K("kdg1"), K("kdk2"), K("kdg2"), K("klb_"), K("klk_"), K("ktcr"),
    K("ktcg"), K("ktcb"), K("klsd"), K("klht"), K("kdi_"), K("kdr_"), K("ksk_"), K("ksb_"), K("khue")};

// ---- noise reduction (80 bytes; the ranges of the program's controls)
constexpr ParamSlot kHushelSlots[] = {
    {K("rmd_"), 0, I, "Mode", " ", 0},
    {K("mst_"), 8, F, "Overall Strength", " ", 0, 0, 1},
    {K("NRB_"), 16, F, "Adjust Red", " ", 0, -1, 1},
    {K("ngd_"), 24, F, "Adjust Blue", " ", 0, -1, 1},
    {K("asn_"), 32, F, "Adjust Shadow", " ", 0, -1, 1},
    {K("ahn_"), 40, F, "Adjust Highlight", " ", 0, -1, 1},
    {K("acc_"), 48, F, "Clean Color", " ", 0, 0, 1},
    {K("mag_"), 56, F, "Recover Detail", " ", 0, 0, 1},
    {K("mdb_"), 64, F, "Reduce Blur", " ", 0, 0, 1},
    {K("aag_"), 72, F, "Add Grain", " ", 0, 0, 1},
};
// The shadow and highlight keys (offsets 32 and 40) are written before the red and blue ones (16
// and 24), so this list can't be replaced by a walk over the slots.
constexpr DescriptorKeyID kHushelWrite[] = {K("rmd_"), K("mst_"), K("asn_"), K("ahn_"), K("NRB_"),
                                            K("ngd_"), K("acc_"), K("mag_"), K("mdb_"), K("aag_")};
// The same sequence as the write order, except that rmd_ moves from the first place to the last.
constexpr DescriptorKeyID kHushelTerms[] = {K("mst_"), K("asn_"), K("ahn_"), K("NRB_"), K("ngd_"),
                                            K("acc_"), K("mag_"), K("mdb_"), K("aag_"), K("rmd_")};

// ---- JPEG artefacts (80 bytes, all floats; the ranges of the program's controls)
constexpr ParamSlot kKobletSlots[] = {
    {K("mdj_"), 0, F, "Reduce Artifacts", " ", 0, 0, 1},
    {K("MCM_"), 8, F, "Smooth Color", " ", 2.0, 0, 5},
    {K("msp_"), 16, F, "Sharpen", " ", 1.0, 1, 3},
    {K("mrd_"), 24, F, "Sharp Radius", " ", 0.8, 0.3, 3},
    {K("mns_"), 32, F, "Luma Noise", " ", 0, 0, 1},
    {K("acb_"), 40, F, "Color Noise", " ", 0, 0, 1},
    {K("aer_"), 48, F, "Clr Edge Radius", " ", 0.5, 0, 2},
    {K("aec_"), 56, F, "Edge Treshold", " ", 0.05, 0, 0.5},
    {K("ans_"), 64, F, "Saturation", " ", 1.0, 0, 2},
    {K("mag_"), 72, F, "Add Grain", " ", 0, 0, 1},
};
// Serves as write order and terminology order alike. The two edge keys, at offsets 48 and 56, come
// before the two noise keys at 32 and 40.
constexpr DescriptorKeyID kKobletOrder[] = {K("mdj_"), K("MCM_"), K("msp_"), K("mrd_"), K("aer_"),
                                            K("aec_"), K("mns_"), K("acb_"), K("ans_"), K("mag_")};

// ---- edge smoothing (72 bytes; three whole numbers exchanged as integers)
constexpr ParamSlot kGlemoSlots[] = {
    {K("CIT_"), 0, ID, "Clean Strength", " ", 0, 0, 8},       {K("CRD_"), 8, ID, "Clean Radius", " ", 8, 4, 25},
    {K("CTH_"), 16, F, "Clean Threshold", " ", 0.5, 0, 1.5},  {K("ESP_"), 24, F, "Edge Sharpness", "Boost weak", 1.0, 0, 3},
    {K("ERD_"), 32, F, "Edge Radius", " ", 1.5, 0.7, 4},      {K("ELA_"), 40, ID, "Edge Accent", " ", 0, 0, 5},
    {K("TKT_"), 48, F, "Texture Strength", " ", 0, 0, 1},     {K("TBT_"), 56, F, "Texture Boost", " ", 1.0, 0.25, 4},
    {K("TRN_"), 64, F, "Texture Size", " ", 2.0, 0.8, 6},
};
constexpr DescriptorKeyID kGlemoWrite[] = {K("CIT_"), K("CRD_"), K("CTH_"), K("ESP_"), K("ERD_"),
                                           K("ELA_"), K("TKT_"), K("TBT_"), K("TRN_")};
// CTH_ comes before CRD_, and the three edge keys run in reverse of the record: ELA_, ERD_, ESP_.
constexpr DescriptorKeyID kGlemoTerms[] = {K("CIT_"), K("CTH_"), K("CRD_"), K("ELA_"), K("ERD_"),
                                           K("ESP_"), K("TKT_"), K("TBT_"), K("TRN_")};

// ---- masking (16 bytes; its shim exchanges no descriptor values)
constexpr ParamSlot kMatukSlots[] = {
    {0, 0, I, nullptr, nullptr, 1},
    {K("Amnt"), 8, F, "Mask Hardness", "Mask hardness", 2.0},
};
// The slot at offset 0 has key 0 and so can't be listed; its default of 1 still reaches the record
// through LoadDefaultParams.
constexpr DescriptorKeyID kMatukTerms[] = {K("Amnt")};

constexpr std::uint32_t kSuite = zvFourCC("qj20");
constexpr std::uint32_t kMaskSuite = zvFourCC("qj30");

// The record size repeats what recordSize() in product.h returns, and both have to change
// together. The key after it is the one a reader asks for first, which need not lead the write
// order: Brivo has klq_ there but writes kmod first. The spans refer to the static tables above,
// so nothing is copied and they stay valid as long as the program runs. Matuk has an empty write
// order, so no value of its record would be put into a descriptor.
const ProductParamSet kSets[] = {
    {Product::Brivo, 160, K("klq_"), "Zelvo Brivo 4", "Zelvo Brivo 4 - exposure, details and color adjustment",
     "Zelvo Brivo 4 - exposure, details and color adjustment", kSuite, kBrivoSlots, kBrivoWrite, kBrivoTerms},
    {Product::Plenio, 144, K("omd_"), "Zelvo Plenio 3", "Zelvo Plenio 3", "Zelvo Plenio 3", kSuite, kPlenioSlots,
     kPlenioWrite, kPlenioTerms},
    {Product::Finora, 144, K("klk_"), "Zelvo Finora 2",
     "Zelvo Finora 2 - halo-free detail enhancement and sharpening",
     "Zelvo Finora 2 - halo-free detail enhancement and sharpening", kSuite, kFinoraSlots, kFinoraOrder,
     kFinoraOrder},
    {Product::Hushel, 80, K("mst_"), "Zelvo Hushel 4", "Zelvo Hushel 4", "Zelvo Hushel 4", kSuite, kHushelSlots,
     kHushelWrite, kHushelTerms},
    {Product::Koblet, 80, K("mdj_"), "Zelvo Koblet 4", "Zelvo Koblet 4", "Zelvo Koblet 4", kSuite, kKobletSlots,
     kKobletOrder, kKobletOrder},
    {Product::Glemo, 72, K("CIT_"), "Zelvo Glemo 3", "Zelvo Glemo 3", "Zelvo Glemo 3", kSuite, kGlemoSlots,
     kGlemoWrite, kGlemoTerms},
    {Product::Matuk, 16, K("Amnt"), "Zelvo Matuk 2", "Zelvo Labs plug in", "Zelvo Matuk - quick and easy masking",
     kMaskSuite, kMatukSlots, {}, kMatukTerms},
};

}  // namespace

const ParamSlot* ProductParamSet::find(DescriptorKeyID key) const {
  // 0 marks a slot without a scripting key. Without this test a search for 0 would find Matuk's
  // first slot.
  if (key == 0) return nullptr;
  for (const ParamSlot& s : slots)
    if (s.key == key) return &s;
  return nullptr;
}

const ProductParamSet& paramSet(Product product) {
  for (const ProductParamSet& s : kSets)
    if (s.product == product) return s;
  // A reference has to name some set, so a value that matches no row gets the first one, Brivo's.
  // The listed products each have a row and don't come here.
  return kSets[0];
}

// The record must be at least as large as the set's record size, since the offset is applied
// without a check. A 32-bit value fits a double exactly, so nothing is lost on the way out.
double slotValue(const ParamSlot& slot, const void* record) {
  const auto* p = static_cast<const unsigned char*>(record) + slot.offset;
  if (slot.kind == SlotKind::Int32) {
    std::int32_t v;
    // Copied bytewise because the record is raw memory: reading it through a cast pointer would
    // need proper alignment and an object of that type there.
    std::memcpy(&v, p, 4);
    return v;
  }
  double d;
  std::memcpy(&d, p, 8);
  return d;
}

void setSlotValue(const ParamSlot& slot, void* record, double value) {
  auto* p = static_cast<unsigned char*>(record) + slot.offset;
  if (slot.kind == SlotKind::Int32) {
    // The fraction is dropped, not rounded: 1.9 is stored as 1.
    std::int32_t v = truncateToInt32(value);
    // Just 4 bytes may be written. In Plenio's record omd_ at 0 and scs_ at 4 are neighbours, so
    // an 8-byte write to the first would destroy the second.
    std::memcpy(p, &v, 4);
  } else {
    std::memcpy(p, &value, 8);
  }
}

void LoadDefaultParams(const ProductParamSet& set, void* record) {
  // Clears the bytes that no slot covers: Brivo's kmod fills bytes 0 to 3 and klq_ begins at 8, so
  // 4 to 7 would otherwise keep old contents.
  std::memset(record, 0, set.recordSize);
  for (const ParamSlot& s : set.slots) setSlotValue(s, record, s.defaultValue);
}

double clampParamValue(double value, double minimum, double maximum, double defaultValue) {
  // NaN compares false with both limits and would pass the next line unchanged. Infinity also
  // gives the default rather than the nearer limit. For klqs (1 to 50, default 4), 75 becomes 50,
  // 0.5 becomes 1 and NaN becomes 4.
  if (!std::isfinite(value)) return defaultValue;
  return value < minimum ? minimum : value > maximum ? maximum : value;
}

std::int32_t truncateToInt32(double value) {
  // Must come first, as NaN fails both comparisons below and would reach the cast.
  if (std::isnan(value)) return 0;
  // Converting a double outside the integer's range is undefined in C++, so both ends are settled
  // before the cast. Inside the range the cast cuts toward zero: -2.7 gives -2.
  if (value >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
  if (value <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(value);
}

}  // namespace zv
