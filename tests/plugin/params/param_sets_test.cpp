// Product parameter records: sizes, default bytes at their offsets, slots that
// stay inside the record without overlapping.
#include "plugin/params/param_sets.h"
#include "tests/support/param_names.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <vector>

namespace {

using zv::Product;

// The offset counts bytes from the start of the record. isInt chooses between reading 4 bytes as
// an integer and 8 as a double; value holds either kind, as a double represents every 32-bit
// integer exactly.
struct DefaultCase {
  const char* label;
  Product product;
  std::size_t offset;
  bool isInt;
  double value;
};

class DefaultBytes : public ::testing::TestWithParam<DefaultCase> {};

TEST_P(DefaultBytes, DefaultsStandAtTheirOffsets) {
  const DefaultCase& c = GetParam();
  const auto& set = zv::paramSet(c.product);
  // The filler makes a default that was never written visible: with a zeroed record the cases that
  // expect 0 would pass even if nothing had been stored.
  std::vector<unsigned char> rec(set.recordSize, 0xAB);
  zv::LoadDefaultParams(set, rec.data());
  if (c.isInt) {
    std::int32_t v;
    // The bytes are copied out because the buffer is a plain byte vector; reading it through a
    // cast pointer would break the aliasing rules.
    std::memcpy(&v, rec.data() + c.offset, 4);
    EXPECT_EQ(v, static_cast<std::int32_t>(c.value));
  } else {
    double d;
    std::memcpy(&d, rec.data() + c.offset, 8);
    EXPECT_EQ(d, c.value);
  }
}

// The offsets are written out as numbers and not looked up in the slots, so a field that moves is
// noticed even when the slot table and the defaults move together.
INSTANTIATE_TEST_SUITE_P(
    Products, DefaultBytes,
    ::testing::Values(DefaultCase{"brivoMode", Product::Brivo, 0, true, 0},
                      DefaultCase{"brivoExpRange", Product::Brivo, 16, false, 4.0},
                      DefaultCase{"brivoHighlight", Product::Brivo, 40, false, 0.02},
                      DefaultCase{"brivoThreshold", Product::Brivo, 72, false, 0.15},
                      DefaultCase{"brivoRadius", Product::Brivo, 80, false, 25.0},
                      DefaultCase{"brivoNoiseSuppression", Product::Brivo, 144, false, 0.75},
                      DefaultCase{"brivoHushel", Product::Brivo, 152, true, 0},
                      DefaultCase{"plenioDetailsBoost", Product::Plenio, 32, false, 1.0},
                      DefaultCase{"plenioDetailsSize", Product::Plenio, 40, false, 0.2},
                      DefaultCase{"plenioContrast", Product::Plenio, 72, false, 1.0},
                      DefaultCase{"plenioEdgeOnBlack", Product::Plenio, 100, true, 0},
                      DefaultCase{"plenioReduceWeak", Product::Plenio, 120, false, 10.0},
                      DefaultCase{"finoraDeblurRadius", Product::Finora, 112, false, 0.85},
                      DefaultCase{"hushelStrength", Product::Hushel, 8, false, 0},
                      DefaultCase{"kobletSmoothColor", Product::Koblet, 8, false, 2.0},
                      DefaultCase{"kobletEdgeThreshold", Product::Koblet, 56, false, 0.05},
                      DefaultCase{"glemoCleanRadius", Product::Glemo, 8, false, 8.0},
                      DefaultCase{"glemoTextureSize", Product::Glemo, 64, false, 2.0},
                      DefaultCase{"matukFirst", Product::Matuk, 0, true, 1},
                      DefaultCase{"matukHardness", Product::Matuk, 8, false, 2.0}),
    zvtest::ParamName());

class RecordShape : public ::testing::TestWithParam<Product> {};

// Marks every byte with the index of the slot that covers it. A byte met twice is an overlap; one
// still at -1 after all slots is padding, which the defaults must set to zero over the 0xAB
// filler. Whole-record comparisons depend on that, as leftover bytes would make equal parameters
// look different.
TEST_P(RecordShape, SlotsFillTheRecordWithoutOverlapAndPaddingIsZero) {
  const auto& set = zv::paramSet(GetParam());
  EXPECT_EQ(set.recordSize, zv::recordSize(GetParam()));
  std::vector<int> owner(set.recordSize, -1);
  for (std::size_t i = 0; i < set.slots.size(); ++i) {
    const auto& s = set.slots[i];
    std::size_t width = s.kind == zv::SlotKind::Int32 ? 4 : 8;
    // This has to be fatal, as the loop below would otherwise write past the end of owner.
    ASSERT_LE(s.offset + width, set.recordSize);
    for (std::size_t b = s.offset; b < s.offset + width; ++b) {
      EXPECT_EQ(owner[b], -1) << "byte " << b;
      owner[b] = static_cast<int>(i);
    }
  }
  std::vector<unsigned char> rec(set.recordSize, 0xAB);
  zv::LoadDefaultParams(set, rec.data());
  for (std::size_t b = 0; b < set.recordSize; ++b) {
    if (owner[b] < 0) {
      EXPECT_EQ(rec[b], 0) << "padding byte " << b;
    }
  }
  // Every written and listed key has a slot; the first key is one of them.
  for (auto k : set.writeOrder) EXPECT_NE(set.find(k), nullptr);
  // The check runs one way only: each listed key needs a slot, but a slot missing from a list is
  // not reported.
  for (auto k : set.terminologyOrder) EXPECT_NE(set.find(k), nullptr);
  EXPECT_NE(set.find(set.firstKey), nullptr);
}

INSTANTIATE_TEST_SUITE_P(All, RecordShape, ::testing::ValuesIn(zv::kAllProducts), zvtest::ParamName());

struct TruncCase {
  double in;
  std::int32_t out;
};
class Truncation : public ::testing::TestWithParam<TruncCase> {};
// Fractions are dropped, not rounded, so -2.7 gives -2. The limits must be tested before the
// conversion, because casting a double that does not fit, or a NaN, to an integer is undefined in
// C++: 1e12 becomes 2147483647 and NaN becomes 0.
TEST_P(Truncation, TowardZeroClampedNanAsZero) { EXPECT_EQ(zv::truncateToInt32(GetParam().in), GetParam().out); }
INSTANTIATE_TEST_SUITE_P(Values, Truncation,
                         ::testing::Values(TruncCase{3.99, 3}, TruncCase{-2.7, -2}, TruncCase{0.5, 0},
                                           TruncCase{1e12, 2147483647}, TruncCase{-1e12, -2147483647 - 1},
                                           TruncCase{std::numeric_limits<double>::quiet_NaN(), 0},
                                           TruncCase{std::numeric_limits<double>::infinity(), 2147483647}),
                         zvtest::ParamName());

}  // namespace
