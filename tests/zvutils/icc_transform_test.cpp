// The Little CMS layer on its own: the 16-bit host range through the transform, the
// cases with nothing to do, failures that leave the rows alone (both sample sizes), and
// display rows converted with their alpha untouched, all against the library's own
// transform over images of many rows (several threads share one transform).
#include "zvutils/icc_transform.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "tests/support/param_names.h"
#include "tests/zvutils/icc_test_profiles.h"

namespace {

using zvtest::ProfileBytes;
using zvtest::ReferenceTransform;

// Three hundred equal bytes are longer than the 128-byte ICC header but lack its signature, so the
// library cannot open them as a profile. The static vector keeps the pointer valid for each case
// that passes it on.
const ProfileBytes& garbageProfile() {
  static const ProfileBytes bytes(300, 0x33);
  return bytes;
}

// ---- 16-bit host range --------------------------------------------------------------

struct RangeCase {
  // Samples in the host's 16-bit scale: in fills the rows, out is what must stand there after the
  // call.
  std::uint16_t in, out;
};

class IccSixteenBitRange : public ::testing::TestWithParam<RangeCase> {};

// Identical profiles: every host value returns, except 32768 (and above) which comes
// back as 32767.
TEST_P(IccSixteenBitRange, IdenticalProfilesKeepTheHostRange) {
  const RangeCase c = GetParam();
  // One row of five RGB pixels, 15 equal samples. The row length passed below is 3 * 2 * 5 = 30
  // bytes, so there is no padding.
  std::vector<std::uint16_t> rows(3 * 5, c.in);
  const ProfileBytes& p = zvtest::srgbProfile();
  // Success is 1. Returning early because the profiles match, with the rows left alone, would fail
  // the last two cases: 40000 has to come back as 32767.
  ASSERT_EQ(iccConvert(p.data(), int(p.size()), p.data(), int(p.size()), rows.data(), false, 3 * 2 * 5, 5, 1),
            1);
  for (std::uint16_t v : rows) EXPECT_EQ(v, c.out);
}

INSTANTIATE_TEST_SUITE_P(Values, IccSixteenBitRange,
                         ::testing::Values(RangeCase{0, 0}, RangeCase{1, 1}, RangeCase{128, 128},
                                           RangeCase{16384, 16384}, RangeCase{32767, 32767},
                                           RangeCase{32768, 32767}, RangeCase{40000, 32767}), zvtest::ParamName());

// ---- agreement with the library's transform ------------------------------------------

class IccRows : public ::testing::TestWithParam<std::tuple<bool, int>> {};

// Converts an image in place and compares it with a reference fed from a copy taken beforehand.
// Pair 0 passes a null source, which stands for sRGB on both sides; pair 1 starts from the
// linear-light profile.
TEST_P(IccRows, MatchLibraryTransformWithinOneLevel) {
  const auto [eightBit, pair] = GetParam();
  const ProfileBytes* src = pair == 0 ? nullptr : &zvtest::linearProfile();
  const ProfileBytes* dst = &zvtest::wideProfile();
  const int width = 123, height = 77, sampleBytes = eightBit ? 1 : 2;
  // Six spare bytes make each row longer than its samples: 375 bytes in 8-bit, 744 in 16-bit. The
  // even padding keeps 16-bit samples at even offsets in each row.
  const int rowBytes = width * 3 * sampleBytes + 6;
  std::vector<std::uint8_t> rows(std::size_t(rowBytes) * height);
  std::mt19937 gen(17);
  for (int y = 0; y < height; ++y)
    for (int i = 0; i < width * 3; ++i) {
      if (eightBit) {
        rows[std::size_t(y) * rowBytes + i] = std::uint8_t(gen() & 255);
      } else {
        // The modulus gives 0 to 32768 inclusive, so the one value that has to be limited to 32767
        // can occur as well.
        const std::uint16_t v = std::uint16_t(gen() % 32769);
        std::memcpy(&rows[std::size_t(y) * rowBytes + 2 * i], &v, 2);
      }
    }
  const std::vector<std::uint8_t> before = rows;
  ASSERT_EQ(iccConvert(src ? src->data() : nullptr, src ? int(src->size()) : 0, dst->data(), int(dst->size()),
                       rows.data(), eightBit, rowBytes, width, height),
            1);
  const ReferenceTransform ref(src, dst, eightBit);
  // The largest difference is gathered over the whole image and judged once at the end, instead of
  // failing pixel by pixel.
  int worst = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const std::size_t at = std::size_t(y) * rowBytes + std::size_t(x) * 3 * sampleBytes;
      if (eightBit) {
        std::uint8_t out[3];
        ref.rgb8(&before[at], out);
        for (int c = 0; c < 3; ++c) worst = std::max(worst, std::abs(rows[at + c] - out[c]));
      } else {
        std::uint16_t in[3], out[3], got[3];
        std::memcpy(in, &before[at], 6);
        std::memcpy(got, &rows[at], 6);
        // The library's samples span 0 to 65535, the host's 0 to 32768. Limiting and then doubling
        // turns 20000 into 40000 and 32768 into 65534; without the limit, 32768 * 2 would wrap to
        // 0 in 16 bits.
        for (int c = 0; c < 3; ++c) in[c] = std::uint16_t(std::min<unsigned>(in[c], 32767) * 2);
        ref.rgb16(in, out);
        // Halving returns the library's result to the host scale, so 65535 becomes 32767.
        for (int c = 0; c < 3; ++c) worst = std::max(worst, std::abs(int(got[c]) - int(out[c] >> 1)));
      }
    }
    // The padding behind each row is not touched.
    for (int i = width * 3 * sampleBytes; i < rowBytes; ++i)
      ASSERT_EQ(rows[std::size_t(y) * rowBytes + i], before[std::size_t(y) * rowBytes + i]);
  }
  EXPECT_LE(worst, 1);
}

INSTANTIATE_TEST_SUITE_P(Sizes, IccRows,
                         ::testing::Combine(::testing::Bool(), ::testing::Values(0, 1)), zvtest::ParamName());

// ---- nothing to do, failures ---------------------------------------------------------

struct NoWorkCase {
  // The name is more than a label: its prefix selects the garbage or grey profile in the test
  // body, so renaming a case can change what it tests.
  const char* name;
  // False passes a null pointer for that profile.
  bool srcSet, dstSet;
  // 0 means the real size of the chosen profile; another value, such as -1, is passed on
  // unchanged.
  int srcSize, dstSize;
  int width, height;
  // 1 when there was nothing to do, 0 when the conversion failed. The rows must be unchanged in
  // both cases.
  int expected;
};

class IccNoConversion : public ::testing::TestWithParam<std::tuple<bool, NoWorkCase>> {};

TEST_P(IccNoConversion, RowsStayAsTheyWere) {
  const auto [eightBit, c] = GetParam();
  const ProfileBytes& wide = zvtest::wideProfile();
  // Without a matching prefix the source is sRGB and the destination wide-gamut, a pair that would
  // really change the rows if a conversion ran.
  const ProfileBytes& src = std::string(c.name).find("garbage_source") == 0 ? garbageProfile()
                            : std::string(c.name).find("grey_source") == 0  ? zvtest::greyProfile()
                                                                            : zvtest::srgbProfile();
  const ProfileBytes& dst = std::string(c.name).find("garbage_destination") == 0 ? garbageProfile()
                            : std::string(c.name).find("grey_destination") == 0  ? zvtest::greyProfile()
                                                                                 : wide;
  // Six rows of 24 bytes, enough for four 16-bit RGB pixels each. The 8-bit runs keep the same row
  // length and use only half of it.
  std::vector<std::uint8_t> rows(6 * 4 * 3 * 2, 0);
  // 7 and 256 share no factor, so all 144 bytes differ and a moved or swapped byte shows up.
  for (std::size_t i = 0; i < rows.size(); ++i) rows[i] = std::uint8_t(i * 7 + 1);
  const std::vector<std::uint8_t> before = rows;
  EXPECT_EQ(iccConvert(c.srcSet ? src.data() : nullptr, c.srcSize ? c.srcSize : int(src.size()),
                       c.dstSet ? dst.data() : nullptr, c.dstSize ? c.dstSize : int(dst.size()), rows.data(),
                       eightBit, 4 * 3 * 2, c.width, c.height),
            c.expected);
  EXPECT_EQ(rows, before);
}

// Each case runs in both sample sizes. The short-stride case uses width 9 because its row exceeds
// the 24-byte stride even in 8-bit (27 bytes, and 54 in 16-bit); width 8 would still fit exactly.
INSTANTIATE_TEST_SUITE_P(
    Cases, IccNoConversion,
    ::testing::Combine(
        ::testing::Bool(),
        ::testing::Values(NoWorkCase{"both_null", false, false, 0, 0, 4, 6, 1},
                          NoWorkCase{"both_sizes_zero_marker", true, true, -1, -1, 4, 6, 1},
                          NoWorkCase{"zero_width", true, true, 0, 0, 0, 6, 1},
                          NoWorkCase{"zero_height", true, true, 0, 0, 4, 0, 1},
                          NoWorkCase{"garbage_source", true, true, 0, 0, 4, 6, 0},
                          NoWorkCase{"garbage_destination", true, true, 0, 0, 4, 6, 0},
                          NoWorkCase{"grey_destination", true, true, 0, 0, 4, 6, 0},
                          NoWorkCase{"grey_source", true, true, 0, 0, 4, 6, 0},
                          NoWorkCase{"stride_shorter_than_row", true, true, 0, 0, 9, 2, 0})),
    [](const auto& info) {
      // The sample size goes into the name because test names must be unique within the suite, and
      // each case appears twice.
      return std::string(std::get<0>(info.param) ? "8bit_" : "16bit_") + std::get<1>(info.param).name;
    });

// ---- display rows --------------------------------------------------------------------

TEST(IccDisplayRows, ColourBytesConvertedAlphaUntouched) {
  const ProfileBytes& wide = zvtest::wideProfile();
  const int width = 90, height = 45, rowBytes = width * 4 + 12;
  std::vector<std::uint8_t> rows(std::size_t(rowBytes) * height);
  std::mt19937 gen(23);
  for (auto& b : rows) b = std::uint8_t(gen() & 255);
  const std::vector<std::uint8_t> before = rows;
  ASSERT_EQ(iccConvertQImage(nullptr, 0, wide.data(), int(wide.size()), rows.data(), rowBytes, width, height), 1);
  const ReferenceTransform ref(nullptr, &wide, true);
  int worst = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const std::size_t at = std::size_t(y) * rowBytes + 4 * std::size_t(x);
      // Display pixels lie in memory as blue, green, red, alpha, so the first and third bytes are
      // swapped to give the reference its RGB order.
      const std::uint8_t in[3] = {before[at + 2], before[at + 1], before[at]};
      std::uint8_t out[3];
      ref.rgb8(in, out);
      worst = std::max({worst, std::abs(rows[at] - out[2]), std::abs(rows[at + 1] - out[1]),
                        std::abs(rows[at + 2] - out[0])});
      // Alpha must match exactly; the one-level tolerance is for colour bytes only.
      ASSERT_EQ(rows[at + 3], before[at + 3]);
    }
    for (int i = width * 4; i < rowBytes; ++i)
      ASSERT_EQ(rows[std::size_t(y) * rowBytes + i], before[std::size_t(y) * rowBytes + i]);
  }
  EXPECT_LE(worst, 1);
}

// The null source is sRGB, so the failure comes from the grey destination. The 16-byte rows hold
// exactly four pixels.
TEST(IccDisplayRows, FailureLeavesRowsAlone) {
  std::vector<std::uint8_t> rows(4 * 4 * 3, 9);
  const ProfileBytes& grey = zvtest::greyProfile();
  EXPECT_EQ(iccConvertQImage(nullptr, 0, grey.data(), int(grey.size()), rows.data(), 16, 4, 3), 0);
  EXPECT_EQ(rows, std::vector<std::uint8_t>(4 * 4 * 3, 9));
}

}  // namespace
