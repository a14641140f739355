// Terminology resources: the header bytes, the suite and event, and one
// parameter per key in the product's listing order, read back by a parser.
#include "plugin/params/terminology.h"
#include "tests/support/param_names.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using zv::Product;

// Reads the blob front to back, and each read first checks that enough bytes remain. A short blob
// therefore throws and fails the test instead of reading past the end.
class Reader {
public:
  explicit Reader(const std::vector<std::uint8_t>& b) : b_(b) {}
  // The low byte comes first, so the bytes 00 B0 read as 0xB000.
  std::uint16_t u16() {
    check(2);
    std::uint16_t v = static_cast<std::uint16_t>(b_[pos_] | (b_[pos_ + 1] << 8));
    pos_ += 2;
    return v;
  }
  std::string code() {  // stored little-endian: the last character comes first
    check(4);
    std::string s{char(b_[pos_ + 3]), char(b_[pos_ + 2]), char(b_[pos_ + 1]), char(b_[pos_])};
    pos_ += 4;
    return s;
  }
  // One length byte, then that many characters without a terminator; a lone zero byte is the empty
  // string.
  std::string pstring() {
    check(1);
    std::size_t n = b_[pos_++];
    check(n);
    std::string s(b_.begin() + pos_, b_.begin() + pos_ + n);
    pos_ += n;
    return s;
  }
  std::size_t pos() const { return pos_; }
  // Has no bounds check of its own, so the caller must know that the bytes are there.
  void skip(std::size_t n) { pos_ += n; }

private:
  void check(std::size_t n) {
    if (pos_ + n > b_.size()) throw std::out_of_range("terminology too short");
  }
  // Only a reference is held, so the vector must outlive the reader.
  const std::vector<std::uint8_t>& b_;
  std::size_t pos_ = 0;
};

struct TermCase {
  Product product;
  std::string suiteCode;
  std::string eventName;
  std::size_t params;
  std::string firstKey, firstName, firstType;
  std::string lastKey;
};
void PrintTo(const TermCase& c, std::ostream* os) { *os << c.eventName; }

class Terminology : public ::testing::TestWithParam<TermCase> {};

TEST_P(Terminology, LayoutReadsBackCompletely) {
  const auto& c = GetParam();
  const auto& set = zv::paramSet(c.product);
  std::vector<std::uint8_t> blob = zv::buildTerminology(set);
  // Must stop the test on failure, because the next statement copies eight bytes and skip(8) is
  // unchecked.
  ASSERT_GE(blob.size(), 8u);
  EXPECT_EQ(std::vector<std::uint8_t>(blob.begin(), blob.begin() + 8),
            (std::vector<std::uint8_t>{0x01, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00}));
  Reader r(blob);
  r.skip(8);
  EXPECT_EQ(r.u16(), 1);  // suites
  EXPECT_EQ(r.pstring(), "Zelvo Labs");
  EXPECT_EQ(r.pstring(), set.suiteDescription);
  EXPECT_EQ(r.code(), c.suiteCode);
  EXPECT_EQ(r.u16(), 1);  // level
  EXPECT_EQ(r.u16(), 1);  // version
  EXPECT_EQ(r.u16(), 1);  // events
  EXPECT_EQ(r.pstring(), c.eventName);
  EXPECT_EQ(r.pstring(), set.eventDescription);
  EXPECT_EQ(r.code(), c.suiteCode);
  EXPECT_EQ(r.code(), c.suiteCode);
  EXPECT_EQ(r.code(), "null");
  EXPECT_EQ(r.pstring(), "");
  EXPECT_EQ(r.u16(), 0);
  EXPECT_EQ(r.code(), "#ImR");
  EXPECT_EQ(r.pstring(), "");
  EXPECT_EQ(r.u16(), 0xB000);
  // Fatal on a mismatch, because this count drives the loop and a wrong one would read the
  // trailing words as parameters.
  ASSERT_EQ(r.u16(), c.params);
  std::vector<std::string> keys;
  for (std::size_t i = 0; i < c.params; ++i) {
    std::string name = r.pstring();
    std::string key = r.code();
    std::string type = r.code();
    std::string desc = r.pstring();
    EXPECT_EQ(r.u16(), 0);
    EXPECT_FALSE(name.empty());
    EXPECT_FALSE(desc.empty());
    // Only the first parameter is compared in full. The others must just have a name, a
    // description and a zero word, and the last one is also checked by its key.
    if (i == 0) {
      EXPECT_EQ(key, c.firstKey);
      EXPECT_EQ(name, c.firstName);
      EXPECT_EQ(type, c.firstType);
    }
    keys.push_back(key);
  }
  // Needs at least one parameter; with exactly one, as for Matuk, the first and last key are the
  // same.
  EXPECT_EQ(keys.back(), c.lastKey);
  EXPECT_EQ(r.u16(), 0);
  EXPECT_EQ(r.u16(), 0);
  EXPECT_EQ(r.u16(), 0);
  // Proves that nothing follows the three zero words.
  EXPECT_EQ(r.pos(), blob.size());
}

INSTANTIATE_TEST_SUITE_P(
    Products, Terminology,
    ::testing::Values(TermCase{Product::Brivo, "qj20", "Zelvo Brivo 4", 19, "klq_", "Adaptive Exposure", "doub", "knm_"},
                      TermCase{Product::Plenio, "qj20", "Zelvo Plenio 3", 20, "omd_", "Output mode", "long", "eftn"},
                      TermCase{Product::Finora, "qj20", "Zelvo Finora 2", 18, "kdk_", "Small Details", "doub", "khue"},
                      TermCase{Product::Hushel, "qj20", "Zelvo Hushel 4", 10, "mst_", "Overall Strength", "doub", "rmd_"},
                      TermCase{Product::Koblet, "qj20", "Zelvo Koblet 4", 10, "mdj_", "Reduce Artifacts", "doub", "mag_"},
                      TermCase{Product::Glemo, "qj20", "Zelvo Glemo 3", 9, "CIT_", "Clean Strength", "doub", "TRN_"},
                      TermCase{Product::Matuk, "qj30", "Zelvo Matuk 2", 1, "Amnt", "Mask Hardness", "doub", "Amnt"}),
    zvtest::ParamName());

TEST(Terminology, AdjustmentListsModeAsIntegerAndLeavesHueOut) {
  auto blob = zv::buildTerminology(zv::paramSet(Product::Brivo));
  std::string text(blob.begin(), blob.end());
  EXPECT_EQ(text.find("eukh"), std::string::npos);  // khue, little-endian
  std::size_t mode = text.find("Details mode");
  // Must be fatal: with npos, mode + 12 would wrap round to 11 and compare unrelated bytes.
  ASSERT_NE(mode, std::string::npos);
  // The name has 12 characters and its two codes follow with no padding, each reversed: "domk" is
  // kmod and "gnol" is long.
  EXPECT_EQ(text.substr(mode + 12, 8), std::string("domkgnol"));  // kmod, long
}

}  // namespace
