// Scripting descriptors of every product: write order and types, read round trip,
// a foreign key stops the reading, edge-smoothing integers, the show decision.
#include "plugin/params/script_params.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <cstring>
#include <string>
#include <vector>

#include "platform/hostapi/descriptor_store.h"
#include "platform/hostapi/host_handles.h"
#include "tests/support/param_names.h"
#include "tests/support/script_host.h"

namespace {

using zv::Product;
using zvhost::DescriptorItem;

using HostFixture = zvtest::ScriptHost;

// Packs four characters with the first in the highest byte, so klq_ becomes 0x6B6C715F. The step
// through uint8_t keeps a negative char from spreading its sign into the higher bytes. The text
// must have at least four characters.
DescriptorKeyID keyOf(const char* s) {
  return (DescriptorKeyID(std::uint8_t(s[0])) << 24) | (DescriptorKeyID(std::uint8_t(s[1])) << 16) |
         (DescriptorKeyID(std::uint8_t(s[2])) << 8) | DescriptorKeyID(std::uint8_t(s[3]));
}

// The reverse of keyOf, used to make lists and failure messages readable; each cast keeps only the
// low 8 bits of the shifted key.
std::string keyText(DescriptorKeyID k) {
  return {char(k >> 24), char(k >> 16), char(k >> 8), char(k)};
}

struct OrderCase {
  Product product;
  std::vector<std::string> keys;  // expected write order
  // Keys that must be written as integers; any other written key has to be a float.
  std::vector<std::string> intKeys;
};

class WriteOrder : public ::testing::TestWithParam<OrderCase> {};

// Writes the defaults over an empty descriptor and lists what the host then holds. The lists are
// compared whole, so a missing, extra or misplaced key fails the test. A successful write also
// marks the dialog as optional for playback.
TEST_P(WriteOrder, KeysAreWrittenInProductOrderWithTheirTypes) {
  const auto& c = GetParam();
  const auto& set = zv::paramSet(c.product);
  HostFixture host;
  std::vector<unsigned char> rec(set.recordSize);
  zv::LoadDefaultParams(set, rec.data());
  Handle old = zvhost::makeDescriptor({});
  host.desc.descriptor = old;
  ASSERT_EQ(zv::WriteScriptParameters(set, &host.record, rec.data()), noErr);
  ASSERT_NE(host.desc.descriptor, nullptr);
  EXPECT_EQ(host.desc.recordInfo, plugInDialogOptional);
  auto items = zvhost::descriptorItems(host.desc.descriptor);
  std::vector<std::string> got;
  for (const auto& it : items) {
    got.push_back(keyText(it.key));
    // The type is checked per item, since a matching key order alone would not show a number sent
    // with the wrong procedure.
    bool isInt = std::find(c.intKeys.begin(), c.intKeys.end(), keyText(it.key)) != c.intKeys.end();
    EXPECT_EQ(it.type, isInt ? typeInteger : typeFloat) << keyText(it.key);
  }
  EXPECT_EQ(got, c.keys);
}

// The order is part of what is pinned, so a new key belongs at its exact place here, and in the
// second list too if it travels as an integer. The case name takes three letters of the first key
// plus the index, which keeps names distinct.
INSTANTIATE_TEST_SUITE_P(
    Products, WriteOrder,
    ::testing::Values(
        OrderCase{Product::Brivo,
                  {"kmod", "klq_", "klqs", "klk_", "klb_", "klht", "klsd", "kdk_", "kdg_", "kdt_",
                   "kds_", "kdsp", "kseq", "ksqs", "ksk_", "ksb_", "khue", "knt_", "knk_", "knm_"},
                  {"kmod", "knm_"}},
        OrderCase{Product::Plenio,
                  {"omd_", "scs_", "sfsz", "ftbt", "dtk_", "dtbt", "dtlg", "dtsm", "dtth", "lk__",
                   "lb__", "sat_", "stbt", "dmd_", "dinv", "dk__", "dsmp", "dt__", "ds__", "eftn"},
                  {"omd_", "scs_", "dmd_", "dinv"}},
        OrderCase{Product::Finora,
                  {"kdk_", "kdg_", "kdk1", "kdg1", "kdk2", "kdg2", "klb_", "klk_", "ktcr", "ktcg",
                   "ktcb", "klsd", "klht", "kdi_", "kdr_", "ksk_", "ksb_", "khue"},
                  {}},
        OrderCase{Product::Hushel,
                  {"rmd_", "mst_", "asn_", "ahn_", "NRB_", "ngd_", "acc_", "mag_", "mdb_", "aag_"},
                  {"rmd_"}},
        OrderCase{Product::Koblet,
                  {"mdj_", "MCM_", "msp_", "mrd_", "aer_", "aec_", "mns_", "acb_", "ans_", "mag_"},
                  {}},
        OrderCase{Product::Glemo,
                  {"CIT_", "CRD_", "CTH_", "ESP_", "ERD_", "ELA_", "TKT_", "TBT_", "TRN_"},
                  {"CIT_", "CRD_", "ELA_"}}),
    [](const auto& info) { return keyText(zv::paramSet(info.param.product).firstKey).substr(0, 3) +
                                  std::to_string(info.index); });

class RoundTrip : public ::testing::TestWithParam<Product> {};

// Fills each slot with a value, writes the record to a descriptor and reads that into a second
// record. Because the second starts from defaults, a key that is lost on the way shows as a
// difference unless its value equals the default.
TEST_P(RoundTrip, WrittenValuesReadBackIntoAFreshRecord) {
  const auto& set = zv::paramSet(GetParam());
  HostFixture host;
  std::vector<unsigned char> rec(set.recordSize);
  zv::LoadDefaultParams(set, rec.data());
  int n = 0;
  for (const auto& s : set.slots) {
    // Unbounded slots get values that change with n: -1.25, -0.75, -0.25 and so on for floats, and
    // 3, 4, 5 for the others. The floats are sums of powers of two and so exact.
    double v = s.kind == zv::SlotKind::Float ? -1.25 + 0.5 * n : 3 + n;
    // Inside the parameter's range where it has one: values beyond it are held to it.
    if (std::isfinite(s.minimum) && std::isfinite(s.maximum))
      v = s.kind == zv::SlotKind::Float ? s.minimum + (s.maximum - s.minimum) * (n % 5 + 1) / 7.0 : s.maximum;
    // A bounded float lands between 1/7 and 5/7 of its range, so for a range of 0 to 4 and n = 2
    // it is 4 * 3 / 7, about 1.71. Other bounded kinds take their maximum, which also shows that
    // the limit itself is accepted.
    zv::setSlotValue(s, rec.data(), v);
    ++n;
  }
  ASSERT_EQ(zv::WriteScriptParameters(set, &host.record, rec.data()), noErr);
  std::vector<unsigned char> back(set.recordSize);
  zv::LoadDefaultParams(set, back.data());
  bool show = true;
  host.desc.playInfo = plugInDialogDisplay;
  EXPECT_EQ(zv::ReadScriptParameters(set, &host.record, back.data(), &show), noErr);
  // The comparison covers the whole record, padding included, and so relies on LoadDefaultParams
  // setting the same padding bytes in both.
  EXPECT_EQ(back, rec);
  EXPECT_TRUE(show);
  EXPECT_EQ(host.desc.descriptor, nullptr);  // consumed and disposed
}

INSTANTIATE_TEST_SUITE_P(Products, RoundTrip,
                         ::testing::Values(Product::Brivo, Product::Plenio, Product::Finora, Product::Hushel,
                                           Product::Koblet, Product::Glemo), zvtest::ParamName());

// A played-back step is outside input: values beyond a parameter's range are held to
// it and values that are not numbers give the parameter's default, so that a damaged
// step cannot turn the image black or white and call it a success.
struct RangeCase {
  const char* label;
  Product product;
  const char* key;
  double value;  // sent with the float or integer procedure, as the slot is exchanged
  double stored;
};
class ReadScriptRange : public ::testing::TestWithParam<RangeCase> {};

// Sends one value through a descriptor and looks at what is stored. The expected figure is the
// limit that was passed, the default for NaN, or the value itself when it is in range.
TEST_P(ReadScriptRange, ValuesAreHeldToTheParametersRange) {
  const RangeCase& c = GetParam();
  const auto& set = zv::paramSet(c.product);
  const zv::ParamSlot& slot = *set.find(keyOf(c.key));
  HostFixture host;
  // The item must be made with the type the slot is exchanged in, since a value of another type is
  // not stored at all. truncateToInt32 gives a defined integer for any double.
  const DescriptorItem item = slot.kind == zv::SlotKind::Float
                                  ? zvhost::floatItem(slot.key, c.value)
                                  : zvhost::intItem(slot.key, zv::truncateToInt32(c.value));
  // The first key goes in front because a descriptor without it makes the reader return
  // errAEParamMissed, and this test expects noErr.
  host.desc.descriptor = zvhost::makeDescriptor({zvhost::floatItem(set.firstKey, 0.0), item});
  std::vector<unsigned char> rec(set.recordSize);
  zv::LoadDefaultParams(set, rec.data());
  bool show = true;
  EXPECT_EQ(zv::ReadScriptParameters(set, &host.record, rec.data(), &show), noErr);
  EXPECT_EQ(zv::slotValue(slot, rec.data()), c.stored);
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Examples: klht 5.0 is cut to 0.2, khue -1.0 is raised to -0.1, and kdt_ 0.2 stays. The limits
// are the parameters' own, so a changed range needs a change here. The last two cases show that a
// parameter without limits keeps 12.5 as sent but still replaces NaN by its default.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadScriptRange,
    ::testing::Values(RangeCase{"contrastNaN", Product::Brivo, "klk_", kNaN, 0.0},
                      RangeCase{"highlightFive", Product::Brivo, "klht", 5.0, 0.2},
                      RangeCase{"shadowOne", Product::Brivo, "klsd", 1.0, 0.2},
                      RangeCase{"boostMinusInfinity", Product::Brivo, "kdg_", -kInf, 1.0},
                      RangeCase{"regionsZero", Product::Brivo, "klqs", 0.0, 1.0},
                      RangeCase{"saturationHuge", Product::Brivo, "ksk_", 1e30, 4.0},
                      RangeCase{"hueBelow", Product::Brivo, "khue", -1.0, -0.1},
                      RangeCase{"modeSeven", Product::Brivo, "kmod", 7.0, 1.0},
                      RangeCase{"hushelNegative", Product::Brivo, "knm_", -1.0, 0.0},
                      RangeCase{"inRangeKept", Product::Brivo, "kdt_", 0.2, 0.2},
                      RangeCase{"glemoBoostZero", Product::Glemo, "TBT_", 0.0, 0.25},
                      RangeCase{"glemoStrengthNine", Product::Glemo, "CIT_", 9.0, 8.0},
                      RangeCase{"glemoRadiusTwo", Product::Glemo, "CRD_", 2.0, 4.0},
                      RangeCase{"kobletSharpenTwelve", Product::Koblet, "msp_", 12.5, 3.0},
                      RangeCase{"hushelRedBelow", Product::Hushel, "NRB_", -2.0, -1.0},
                      // A product without a program here (so no controls) keeps finite values.
                      RangeCase{"unboundedKeepsFinite", Product::Plenio, "dtbt", 12.5, 12.5},
                      RangeCase{"unboundedNaNGivesDefault", Product::Koblet, "mrd_", kNaN, 0.8}),
    zvtest::ParamName());

// The items are read in order: klq_ is stored as 0.5, mst_ is not a key of Brivo and ends the
// reading with readErr, and klk_ keeps its default 0.0 instead of 2.0. A caller that gets this
// error therefore holds a partly changed record.
TEST(ReadScript, AForeignKeyStopsTheReadingAndKeepsEarlierValues) {
  const auto& set = zv::paramSet(Product::Brivo);
  HostFixture host;
  host.desc.descriptor = zvhost::makeDescriptor({zvhost::floatItem(zvFourCC("klq_"), 0.5),
                                                 zvhost::floatItem(zvFourCC("mst_"), 9.0),  // noise reduction's
                                                 zvhost::floatItem(zvFourCC("klk_"), 2.0)});
  std::vector<unsigned char> rec(set.recordSize);
  zv::LoadDefaultParams(set, rec.data());
  bool show = true;
  EXPECT_EQ(zv::ReadScriptParameters(set, &host.record, rec.data(), &show), readErr);
  EXPECT_EQ(zv::slotValue(*set.find(zvFourCC("klq_")), rec.data()), 0.5);
  EXPECT_EQ(zv::slotValue(*set.find(zvFourCC("klk_")), rec.data()), 0.0);  // not read
  // show began as true, so the dialog decision was still made although the reading ended in an
  // error.
  EXPECT_FALSE(show);
}

// The error does not mean that the record is untouched: msp_ is stored all the same. 3.0 is also
// the upper limit pinned for this key in the range cases, so it passes unchanged.
TEST(ReadScript, MissingFirstKeyIsReportedAndValuesAreStillUsed) {
  const auto& set = zv::paramSet(Product::Koblet);
  HostFixture host;
  host.desc.descriptor = zvhost::makeDescriptor({zvhost::floatItem(zvFourCC("msp_"), 3.0)});
  std::vector<unsigned char> rec(set.recordSize);
  zv::LoadDefaultParams(set, rec.data());
  bool show = true;
  EXPECT_EQ(zv::ReadScriptParameters(set, &host.record, rec.data(), &show), errAEParamMissed);
  EXPECT_EQ(zv::slotValue(*set.find(zvFourCC("msp_")), rec.data()), 3.0);
}

// kmod travels as an integer, so the float item is passed over without an error and the default 0
// stays. The sent 1.0 would be a valid mode, which leaves the type as the only reason for not
// storing it.
TEST(ReadScript, AValueOfTheWrongTypeIsNotStored) {
  const auto& set = zv::paramSet(Product::Brivo);
  HostFixture host;
  host.desc.descriptor = zvhost::makeDescriptor(
      {zvhost::floatItem(zvFourCC("klq_"), 0.5), zvhost::floatItem(zvFourCC("kmod"), 1.0)});
  std::vector<unsigned char> rec(set.recordSize);
  zv::LoadDefaultParams(set, rec.data());
  bool show = false;
  EXPECT_EQ(zv::ReadScriptParameters(set, &host.record, rec.data(), &show), noErr);
  EXPECT_EQ(zv::slotValue(*set.find(zvFourCC("kmod")), rec.data()), 0.0);
}

// back is the whole number expected in the descriptor, before the reader applies a control's
// range.
struct EdgeCase {
  double stored;
  double back;
};
class EdgeIntegers : public ::testing::TestWithParam<EdgeCase> {};

// These three Glemo parameters can hold fractions in the record but are exchanged as integers, so
// a fraction is lost in the round trip. For CRD_, 3.7 is written as 3 and then raised to its
// minimum 4; for CIT_, 1e12 is written as 2147483647 and cut to 8.
TEST_P(EdgeIntegers, TravelAsWholeNumbers) {
  const auto& set = zv::paramSet(Product::Glemo);
  HostFixture host;
  std::vector<unsigned char> rec(set.recordSize);
  zv::LoadDefaultParams(set, rec.data());
  // All three keys get the same value, so that one expected number serves for every integer item
  // of the descriptor.
  for (const char* k : {"CIT_", "CRD_", "ELA_"})
    zv::setSlotValue(*set.find(keyOf(k)), rec.data(), GetParam().stored);
  ASSERT_EQ(zv::WriteScriptParameters(set, &host.record, rec.data()), noErr);
  for (const auto& item : zvhost::descriptorItems(host.desc.descriptor)) {
    if (item.type == typeInteger) {
      // The writer does not apply the ranges: the descriptor carries the truncated number even
      // where the reader will change it.
      EXPECT_EQ(item.intValue, static_cast<int32>(GetParam().back));
    }
  }
  std::vector<unsigned char> back(set.recordSize);
  zv::LoadDefaultParams(set, back.data());
  bool show = true;
  zv::ReadScriptParameters(set, &host.record, back.data(), &show);
  // Read back as whole numbers, then held to each control's range.
  for (const char* k : {"CIT_", "CRD_", "ELA_"}) {
    const zv::ParamSlot& slot = *set.find(keyOf(k));
    // The expected value is clamped with the slot's own limits, as the three controls have
    // different ranges and one figure could not fit them all.
    EXPECT_EQ(zv::slotValue(slot, back.data()), std::clamp(GetParam().back, slot.minimum, slot.maximum)) << k;
  }
}

INSTANTIATE_TEST_SUITE_P(Values, EdgeIntegers,
                         ::testing::Values(EdgeCase{8.0, 8.0}, EdgeCase{3.7, 3.0}, EdgeCase{-2.9, -2.0},
                                           EdgeCase{1e12, 2147483647.0},
                                           EdgeCase{std::numeric_limits<double>::quiet_NaN(), 0.0}),
                         zvtest::ParamName());

// The reader has to accept khue in its own right and not only keys found in terminologyOrder. The
// value -0.0125 lies above the lower limit of -0.1, so the range check leaves it alone and the
// comparison can be exact.
TEST(ReadScript, HueRoundTripsThoughTheTerminologyOmitsIt) {
  const auto& set = zv::paramSet(Product::Brivo);
  HostFixture host;
  std::vector<unsigned char> rec(set.recordSize);
  zv::LoadDefaultParams(set, rec.data());
  zv::setSlotValue(*set.find(zvFourCC("khue")), rec.data(), -0.0125);
  zv::WriteScriptParameters(set, &host.record, rec.data());
  std::vector<unsigned char> back(set.recordSize);
  zv::LoadDefaultParams(set, back.data());
  bool show = true;
  zv::ReadScriptParameters(set, &host.record, back.data(), &show);
  EXPECT_EQ(zv::slotValue(*set.find(zvFourCC("khue")), back.data()), -0.0125);
}

struct ShowCase {
  const char* label;
  bool descriptor;
  int32 playInfo;
  // What show holds before the call; it must survive when there is no descriptor.
  bool preset;
  bool expect;
};
class ShowDecision : public ::testing::TestWithParam<ShowCase> {};

// With a descriptor, only plugInDialogDisplay gives true; the silent and the no-display settings
// both give false. Without one playInfo is ignored, so in firstRunKeepsPreset the preset true
// stays although playInfo says not to display.
TEST_P(ShowDecision, PlayInfoDecidesOnlyWithADescriptor) {
  const auto& c = GetParam();
  const auto& set = zv::paramSet(Product::Hushel);
  HostFixture host;
  host.desc.playInfo = c.playInfo;
  if (c.descriptor) host.desc.descriptor = zvhost::makeDescriptor({zvhost::floatItem(zvFourCC("mst_"), 1.0)});
  // The record may stay zeroed, as only show is examined here.
  std::vector<unsigned char> rec(set.recordSize);
  bool show = c.preset;
  zv::ReadScriptParameters(set, &host.record, rec.data(), &show);
  EXPECT_EQ(show, c.expect);
}

INSTANTIATE_TEST_SUITE_P(Cases, ShowDecision,
                         ::testing::Values(ShowCase{"playbackDialogOff", true, plugInDialogDontDisplay, true, false},
                                           ShowCase{"playbackDialogOn", true, plugInDialogDisplay, false, true},
                                           ShowCase{"playbackSilent", true, plugInDialogSilent, true, false},
                                           ShowCase{"firstRunKeepsPreset", false, plugInDialogDontDisplay, true, true}),
                         zvtest::ParamName());

// Two hosts without support: one has no descriptor parameters at all, the other has a descriptor
// but no read procedures. Both count as success, so a filter can still run there with the
// parameters it already has.
TEST(ScriptParams, MissingDescriptorSupportReadsAndWritesNothing) {
  const auto& set = zv::paramSet(Product::Brivo);
  // The value 7 in each byte reveals any write to the record, even one that would only put
  // defaults there.
  std::vector<unsigned char> rec(set.recordSize, 7);
  FilterRecord none{};
  bool show = true;
  EXPECT_EQ(zv::ReadScriptParameters(set, &none, rec.data(), &show), noErr);
  EXPECT_EQ(zv::WriteScriptParameters(set, &none, rec.data()), noErr);
  HostFixture host;
  host.desc.readDescriptorProcs = nullptr;
  host.desc.descriptor = zvhost::makeDescriptor({zvhost::floatItem(zvFourCC("klq_"), 0.5)});
  EXPECT_EQ(zv::ReadScriptParameters(set, &host.record, rec.data(), &show), noErr);
  // The handle is disposed only after it has been read, so here it still belongs to the host.
  EXPECT_NE(host.desc.descriptor, nullptr);  // untouched
  EXPECT_EQ(rec, std::vector<unsigned char>(set.recordSize, 7));
  EXPECT_TRUE(show);
}

// A write that cannot open a new descriptor must leave the old one in place, since disposing of it
// first would lose the recorded step. The dialog is then marked as required, where a successful
// write marks it optional.
TEST(WriteScript, HostWithoutWriteDescriptorGivesParamMissedAndKeepsTheOld) {
  const auto& set = zv::paramSet(Product::Brivo);
  HostFixture host;
  // The procedure table is copied so that the failing entry stays within this test and other tests
  // keep the working one. The copy has to live until the call is over, because the host record
  // only points to it.
  WriteDescriptorProcs failing = *zvhost::descriptorWriteProcs();
  // A lambda without captures converts to the plain function pointer that the table needs; its
  // null result plays a host that cannot open a descriptor.
  failing.openWriteDescriptorProc = []() -> PIWriteDescriptor { return nullptr; };
  host.desc.writeDescriptorProcs = &failing;
  Handle old = zvhost::makeDescriptor({zvhost::floatItem(zvFourCC("klq_"), 0.5)});
  host.desc.descriptor = old;
  std::vector<unsigned char> rec(set.recordSize);
  EXPECT_EQ(zv::WriteScriptParameters(set, &host.record, rec.data()), errAEParamMissed);
  // Comparing the handles shows that the old descriptor was not swapped for another one.
  EXPECT_EQ(host.desc.descriptor, old);
  EXPECT_EQ(host.desc.recordInfo, plugInDialogRequired);
}

}  // namespace
