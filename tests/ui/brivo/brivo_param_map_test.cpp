// Parameter table against the shared record layout, record <-> map round trips of every
// code, and the random parameters of "I Feel Lucky!".
#include "plugin/params/param_sets.h"  // ahead of Qt: a member is named like Qt's "slots" macro

namespace {
// Takes the index unchecked, so callers must pass a valid slot. It sits above the Qt headers
// because Qt's macro would otherwise blank out the member name; tests below reach the shared table
// through this function.
const zv::ParamSlot& sharedSlot(int index) {
  return zv::paramSet(zv::Product::Brivo).slots[static_cast<std::size_t>(index)];
}
std::size_t sharedRecordSize() { return zv::paramSet(zv::Product::Brivo).recordSize; }
}  // namespace

#include "tests/support/param_names.h"
#include "ui/brivo/brivo_param_map.h"

#include <cmath>
#include <cstring>
#include <set>
#include <string>

#include <gtest/gtest.h>

namespace {

using brivo::ParamInfo;
using brivo::Record;

// Copies the bytes with memcpy, so offset, counted in bytes, may point at memory not typed as an
// integer.
std::int32_t int32At(const Record& r, int offset) {
  std::int32_t v;
  std::memcpy(&v, r.bytes + offset, 4);
  return v;
}

double doubleAt(const Record& r, int offset) {
  double v;
  std::memcpy(&v, r.bytes + offset, 8);
  return v;
}

// ---- the table agrees with the record the shim and the host exchange ---------------

TEST(ParamTable, SlotsKindsDefaultsAndRangesMatchTheSharedRecord) {
  // Both sizes are asserted, not just expected, because the loop below indexes the shared table
  // with positions taken from this one.
  ASSERT_EQ(sharedRecordSize(), static_cast<std::size_t>(brivo::kRecordSize));
  ASSERT_EQ(brivo::params().size(), 20u);
  std::set<std::string> codes;
  for (std::size_t i = 0; i < brivo::params().size(); ++i) {
    const ParamInfo& p = brivo::params()[i];
    SCOPED_TRACE(p.code);
    // A parameter's slot number is its position in the table, which lets other tests turn a slot
    // into a byte offset.
    EXPECT_EQ(p.slot, static_cast<int>(i));
    const zv::ParamSlot& s = sharedSlot(p.slot);
    // Integer slots take eight bytes as well, so the offset needs no lookup: slot 3 starts at byte
    // 24.
    EXPECT_EQ(s.offset, 8 * p.slot);
    EXPECT_EQ(s.kind == zv::SlotKind::Int32, p.isInt);
    EXPECT_DOUBLE_EQ(s.defaultValue, p.defaultValue);
    // Played-back steps and presets are held to the controls' ranges.
    EXPECT_DOUBLE_EQ(s.minimum, p.minimum);
    EXPECT_DOUBLE_EQ(s.maximum, p.maximum);
    EXPECT_LE(p.minimum, p.defaultValue);
    EXPECT_GE(p.maximum, p.defaultValue);
    EXPECT_TRUE(codes.insert(p.code).second) << "duplicate code";
  }
  // An unknown code yields null, so a caller that isn't sure of its code has to check before
  // dereferencing.
  EXPECT_EQ(brivo::paramInfo("NOPE"), nullptr);
}

// The shared buffer starts uninitialised and is compared as raw bytes. LoadDefaultParams must
// therefore fill all of it, including the upper halves of the integer slots, and Record::defaults
// must leave the same bytes there.
TEST(ParamTable, DefaultRecordIsTheSharedDefaultRecord) {
  unsigned char shared[brivo::kRecordSize];
  zv::LoadDefaultParams(zv::paramSet(zv::Product::Brivo), shared);
  const Record r = Record::defaults();
  EXPECT_EQ(0, std::memcmp(r.bytes, shared, sizeof shared));
}

// ---- record <-> map -----------------------------------------------------------------

struct RoundTripCase {
  const char* code;
  double stored;    // written into the record (integer slots: truncated on writing)
  double mapValue;  // what the map shows
};

class RecordMapRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

// Puts one value into a default record, reads it through the map, then writes the map into a
// second record and compares the two byte for byte. A value landing in the wrong slot shows up
// either as a non-default neighbour or as a byte difference.
TEST_P(RecordMapRoundTrip, ValueSurvivesBothWaysAndTouchesNoOtherSlot) {
  const RoundTripCase& c = GetParam();
  const ParamInfo* info = brivo::paramInfo(c.code);
  ASSERT_NE(info, nullptr);
  Record in = Record::defaults();
  brivo::setRecordValue(in.params(), *info, c.stored);

  brivo::ParamMap map;
  map.fromRecord(in.params());
  EXPECT_DOUBLE_EQ(map.value(c.code), c.mapValue);
  for (const ParamInfo& p : brivo::params()) {
    if (p.slot != info->slot) {
      EXPECT_DOUBLE_EQ(map.value(p.code), p.defaultValue) << p.code;
    }
  }

  // Back into a record that starts with other values everywhere.
  Record out;
  // Zero matters as the filler. toRecord leaves the upper four bytes of an integer slot alone, so
  // they stay zero here and match the default record only because that one holds zeros there too.
  std::memset(out.bytes, 0, sizeof out.bytes);
  map.toRecord(out.params());
  EXPECT_EQ(0, std::memcmp(in.bytes, out.bytes, sizeof in.bytes));
}

// LAEQS 60 lies above the 50 at which the panel's slider stops, and MODE -3 is negative: the map
// carries both unchanged, as it doesn't clamp.
INSTANTIATE_TEST_SUITE_P(
    EveryCode, RecordMapRoundTrip,
    ::testing::Values(RoundTripCase{"MODE", 1, 1}, RoundTripCase{"MODE", 2, 2}, RoundTripCase{"MODE", -3, -3},
                      RoundTripCase{"LAEQ", 0.37, 0.37}, RoundTripCase{"LAEQS", 60, 60},
                      RoundTripCase{"LK", -3.25, -3.25}, RoundTripCase{"LB", 1.5, 1.5},
                      RoundTripCase{"LHT", 0.125, 0.125}, RoundTripCase{"LSD", 0.2, 0.2}, RoundTripCase{"DK", 3.5, 3.5},
                      RoundTripCase{"DG", 0, 0}, RoundTripCase{"DT", 0.21, 0.21}, RoundTripCase{"DS", 12.5, 12.5},
                      RoundTripCase{"DSP", 2.75, 2.75}, RoundTripCase{"SAEQ", 0.9, 0.9},
                      RoundTripCase{"SAEQS", 17, 17}, RoundTripCase{"SK", 0.1, 0.1}, RoundTripCase{"SB", 3.99, 3.99},
                      RoundTripCase{"HUE", -0.075, -0.075}, RoundTripCase{"NT", 2.5, 2.5},
                      RoundTripCase{"NK", 0.33, 0.33}, RoundTripCase{"NM", 1, 1}),
    [](const auto& info) {
      // MODE appears three times, and test names must be unique within a suite, so the index is
      // added: MODE_0, MODE_1, MODE_2.
      std::string n = std::string(info.param.code) + "_" + std::to_string(info.index);
      return n;
    });

struct IntegerCase {
  const char* code;
  double mapValue;
  std::int32_t stored;
};

class MapToIntegerSlot : public ::testing::TestWithParam<IntegerCase> {};

TEST_P(MapToIntegerSlot, TruncatesTowardZeroIntoTheFirstFourBytes) {
  const IntegerCase& c = GetParam();
  const ParamInfo* info = brivo::paramInfo(c.code);
  Record r;
  std::memset(r.bytes, 0x5A, sizeof r.bytes);  // the upper four bytes must stay as they were
  brivo::ParamMap map;
  map.setValue(c.code, c.mapValue);
  map.toRecord(r.params());
  EXPECT_EQ(int32At(r, 8 * info->slot), c.stored);
  for (int i = 4; i < 8; ++i)
    EXPECT_EQ(r.bytes[8 * info->slot + i], 0x5A);
}

// -1.5 gives -1, so the conversion cuts toward zero and doesn't round down. NAN becomes 0 and 1e12
// stops at the largest 32-bit integer; a plain C++ cast is undefined for both, so toRecord has to
// treat them separately.
INSTANTIATE_TEST_SUITE_P(Cases, MapToIntegerSlot,
                         ::testing::Values(IntegerCase{"MODE", 1.0, 1}, IntegerCase{"MODE", 1.99, 1},
                                           IntegerCase{"MODE", -1.5, -1}, IntegerCase{"MODE", 0.4, 0},
                                           IntegerCase{"NM", 1.0, 1}, IntegerCase{"NM", 2.7, 2},
                                           IntegerCase{"NM", NAN, 0}, IntegerCase{"NM", 1e12, 2147483647}),
                         zvtest::ParamName());

// A new map already holds an entry for each of the 20 parameters, and setting an unknown code is
// dropped without adding a twenty-first.
TEST(ParamMap, UnknownCodesGetNoEntry) {
  brivo::ParamMap map;
  map.setValue("XYZ", 3.0);
  EXPECT_FALSE(map.values().contains("XYZ"));
  EXPECT_EQ(map.values().size(), 20);
}

// ---- random parameters -------------------------------------------------------------

const char* const kKeptByRandom[] = {"LHT", "LSD", "DSP", "HUE", "NT", "NK", "NM"};

// Sets the seven slots that the random parameters keep, plus MODE, which they clear, so one start
// record shows both effects.
Record unusualRecord() {
  Record r = Record::defaults();
  r.setValue("MODE", 1);
  r.setValue("LHT", 0.17);
  r.setValue("LSD", 0.03);
  r.setValue("DSP", 3.3);
  r.setValue("HUE", -0.05);
  r.setValue("NT", 1.234);
  r.setValue("NK", 0.1);
  r.setValue("NM", 1);
  return r;
}

class RandomParams : public ::testing::TestWithParam<std::uint32_t> {};

TEST_P(RandomParams, InRangeTwoDecimalsKeptSlotsAndReproducible) {
  const std::uint32_t seed = GetParam();
  const Record before = unusualRecord();
  Record a = before;
  brivo::makeRandomParams(a.params(), seed);
  // The second run starts from the same record as the first, because the kept slots come from the
  // input and not from the seed.
  Record b = before;
  brivo::makeRandomParams(b.params(), seed);
  EXPECT_EQ(0, std::memcmp(a.bytes, b.bytes, sizeof a.bytes)) << "same seed, same parameters";

  // MODE is slot 0, hence offset 0. It was 1 before the call, so a zero here means the call wrote
  // it.
  EXPECT_EQ(int32At(a, 0), 0) << "MODE";
  for (const char* code : kKeptByRandom)
    EXPECT_EQ(a.value(code), before.value(code)) << code;
  const std::set<std::string> kept(std::begin(kKeptByRandom), std::end(kKeptByRandom));
  for (const ParamInfo& p : brivo::params()) {
    // Skipping the two integer slots and the six kept doubles leaves twelve of the 20 parameters
    // to check, the same twelve that the seed 1 test lists.
    if (p.isInt || kept.count(p.code))
      continue;
    const double v = doubleAt(a, 8 * p.slot);
    EXPECT_GE(v, p.minimum) << p.code;
    EXPECT_LE(v, p.maximum) << p.code;
    // Two-decimal values have no exact binary form: 0.29 * 100 comes out slightly below 29. The
    // tolerance absorbs that but still catches a third decimal.
    EXPECT_NEAR(v * 100.0, std::round(v * 100.0), 1e-9) << p.code << " has more than two decimals";
  }
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomParams, ::testing::Values(0u, 1u, 2u, 123u, 500u, 998u, 999u),
                                              zvtest::ParamName());

TEST(RandomParams, SeedOneFollowsTheClassic15BitSequence) {
  // Seed 1 of the classic 15-bit generator draws 41, 18467, 6334, 26500, 19169, 15724, ...
  Record r = Record::defaults();
  brivo::makeRandomParams(r.params(), 1);
  struct Expected {
    const char* code;
    double value;
  } const expected[] = {{"LAEQ", 0.56}, {"LAEQS", 3.43}, {"LK", 1.92},  {"LB", -0.41},  {"DK", 3.24}, {"DG", 0.89},
                        {"DT", 0.2},    {"DS", 10.22},   {"SAEQ", 0.36}, {"SAEQS", 9.13}, {"SK", 2.34}, {"SB", 0.25}};
  // The values depend on how many numbers are drawn and in which order, so an added or reordered
  // draw changes the parameters after it, and saved seeds would give other pictures.
  for (const Expected& e : expected)
    EXPECT_DOUBLE_EQ(r.value(e.code), e.value) << e.code;
}

// LAEQS is drawn from a low range up to 4 or a high one up to 50. If one uniform draw covered 1 to
// 50, about 940 of the 1000 seeds would land above 4; even odds give about 500, and the limits
// leave 100 either way.
TEST(RandomParams, RegionsFallInEitherRangeWithEvenOdds) {
  int upper = 0;
  std::set<std::string> distinct;
  for (std::uint32_t seed = 0; seed < 1000; ++seed) {
    Record r = Record::defaults();
    brivo::makeRandomParams(r.params(), seed);
    const double laeqs = r.value("LAEQS");
    ASSERT_GE(laeqs, 1.0);
    ASSERT_LE(laeqs, 50.0);
    // The comparison adds 1 or 0, and a value of exactly 4 counts as the lower range.
    upper += laeqs > 4.0;
    distinct.insert(std::to_string(laeqs));
  }
  EXPECT_GT(upper, 400);
  EXPECT_LT(upper, 600);
  EXPECT_GT(distinct.size(), 500u) << "seeds must give different parameters";
}

// The limit matches the loop above, which runs through seeds 0 to 999.
TEST(RandomParams, TimeOfDaySeedIsAMillisecond) { EXPECT_LT(brivo::timeOfDaySeed(), 1000u); }

}  // namespace
