// Conversions: exact widening, saturating narrowing, and float to integer with both
// rounding modes, on random images and on a table of ties and out-of-range values.
#include <gtest/gtest.h>

#include <cmath>
#include <iomanip>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "platform/ipp/ipp_core.h"
#include "tests/platform/ipp/core_test_image.h"
#include "tests/support/param_names.h"

namespace {

using zvtest::Image;

using Case = zvtest::RoiCase;

// Gives the sample a conversion must store, for integer and float sources alike. The mode matters
// only for fractional values, so the integer cases can pass ippRndNear without changing anything.
template <class Ts, class Td>
Td refConvert(Ts v, int mode) {
  // Double holds each 32-bit integer and each float exactly, so nothing is rounded before the mode
  // is applied.
  const double d = static_cast<double>(v);
  if constexpr (std::is_floating_point_v<Td>) return static_cast<Td>(v);
  // Truncating first leaves a whole number, so the helper only has to saturate: 1.5 becomes 1,
  // -1.5 becomes -1, and 300 still ends at 255 for Ipp8u.
  if (mode == ippRndZero) return zvtest::refSaturateRound<Td>(std::trunc(d));
  return zvtest::refSaturateRound<Td>(d);
}

// Covers the primitives without a rounding argument: widening, where the value must survive
// exactly, and narrowing between integers, where it must saturate.
template <class Ts, class Td>
Case intCase(std::string name, IppStatus (*fn)(const Ts*, int, Td*, int, IppiSize), int ch) {
  return {name, [=](IppiSize roi, std::mt19937& rng) {
            Image<Ts> src(roi.width, roi.height, ch);
            Image<Td> dst(roi.width, roi.height, ch);
            src.randomize(rng);
            ASSERT_EQ(fn(src.ptr(), src.step(), dst.ptr(), dst.step(), roi), ippStsNoErr);
            for (int y = 0; y < roi.height; ++y)
              for (int x = 0; x < roi.width * ch; ++x)
                ASSERT_TRUE(zvtest::sameSample(dst.sample(x, y), refConvert<Ts, Td>(src.sample(x, y), ippRndNear)))
                    << +src.sample(x, y);
            EXPECT_TRUE(dst.paddingIntact());
          }};
}

// Random floats beyond the target range on both sides, half of them on exact halves.
template <class Td>
Case floatCase(std::string name, IppStatus (*fn)(const Ipp32f*, int, Td*, int, IppiSize, IppRoundMode), int ch,
               IppRoundMode mode) {
  return {name, [=](IppiSize roi, std::mt19937& rng) {
            Image<Ipp32f> src(roi.width, roi.height, ch);
            Image<Td> dst(roi.width, roi.height, ch);
            // The sums are made in double because max + 40 wouldn't fit in the target type. For
            // Ipp8u the inputs run from -40 to 295, so both ends saturate.
            const double lo = static_cast<double>(std::numeric_limits<Td>::lowest()) - 40.0;
            const double hi = static_cast<double>(std::numeric_limits<Td>::max()) + 40.0;
            src.randomize(rng, lo, hi);
            for (int y = 0; y < roi.height; ++y)
              for (int x = 0; x < roi.width * ch; x += 2) src.sample(x, y) = std::floor(src.sample(x, y)) + 0.5f;
            ASSERT_EQ(fn(src.ptr(), src.step(), dst.ptr(), dst.step(), roi, mode), ippStsNoErr);
            for (int y = 0; y < roi.height; ++y)
              for (int x = 0; x < roi.width * ch; ++x)
                ASSERT_EQ(dst.sample(x, y), (refConvert<Ipp32f, Td>(src.sample(x, y), mode))) << src.sample(x, y);
            EXPECT_TRUE(dst.paddingIntact());
          }};
}

class CoreConvertTest : public ::testing::TestWithParam<Case> {};
// A failed ASSERT in run ends only that size, and the loop goes on, so one run can report several
// sizes; the trace tells them apart.
TEST_P(CoreConvertTest, MatchesReference) {
  std::mt19937 rng(99);
  for (IppiSize roi : zvtest::oddSizes()) {
    SCOPED_TRACE(std::to_string(roi.width) + "x" + std::to_string(roi.height));
    GetParam().run(roi, rng);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Core, CoreConvertTest,
    ::testing::Values(
        intCase<Ipp8u, Ipp16u>("8u16u_C1R", ippiConvert_8u16u_C1R, 1),
        intCase<Ipp8u, Ipp16s>("8u16s_C1R", ippiConvert_8u16s_C1R, 1),
        intCase<Ipp8u, Ipp32f>("8u32f_C1R", ippiConvert_8u32f_C1R, 1),
        intCase<Ipp8u, Ipp32f>("8u32f_C3R", ippiConvert_8u32f_C3R, 3),
        intCase<Ipp16u, Ipp32f>("16u32f_C1R", ippiConvert_16u32f_C1R, 1),
        intCase<Ipp16u, Ipp32f>("16u32f_C3R", ippiConvert_16u32f_C3R, 3),
        intCase<Ipp16s, Ipp32f>("16s32f_C1R", ippiConvert_16s32f_C1R, 1),
        intCase<Ipp16s, Ipp32f>("16s32f_C3R", ippiConvert_16s32f_C3R, 3),
        intCase<Ipp16u, Ipp8u>("16u8u_C1R", ippiConvert_16u8u_C1R, 1),
        intCase<Ipp16s, Ipp8u>("16s8u_C1R", ippiConvert_16s8u_C1R, 1),
        intCase<Ipp16s, Ipp16u>("16s16u_C1R", ippiConvert_16s16u_C1R, 1),
        intCase<Ipp16u, Ipp16s>("16u16s_C1R", ippiConvert_16u16s_C1R, 1),
        intCase<Ipp32s, Ipp8u>("32s8u_C1R", ippiConvert_32s8u_C1R, 1),
        intCase<Ipp32s, Ipp16s>("32s16s_C1R", ippiConvert_32s16s_C1R, 1),
        floatCase<Ipp8u>("32f8u_C1R_Near", ippiConvert_32f8u_C1R, 1, ippRndNear),
        floatCase<Ipp8u>("32f8u_C1R_Zero", ippiConvert_32f8u_C1R, 1, ippRndZero),
        floatCase<Ipp8u>("32f8u_C3R_Near", ippiConvert_32f8u_C3R, 3, ippRndNear),
        floatCase<Ipp16u>("32f16u_C1R_Near", ippiConvert_32f16u_C1R, 1, ippRndNear),
        floatCase<Ipp16u>("32f16u_C3R_Zero", ippiConvert_32f16u_C3R, 3, ippRndZero),
        floatCase<Ipp16s>("32f16s_C1R_Near", ippiConvert_32f16s_C1R, 1, ippRndNear),
        floatCase<Ipp16s>("32f16s_C3R_Near", ippiConvert_32f16s_C3R, 3, ippRndNear),
        floatCase<Ipp16s>("32f16s_C1R_Zero", ippiConvert_32f16s_C1R, 1, ippRndZero),
        floatCase<Ipp32s>("32f32s_C1R_Near", ippiConvert_32f32s_C1R, 1, ippRndNear)),
    zvtest::ParamName());

// Single values where rounding and saturation rules show.
struct FloatValue {
  float in;
  // Expected results by rounding mode and target type, kept as int, which holds the values of all
  // three targets.
  int near8u, zero8u, near16s, zero16s, near16u;
};
void PrintTo(const FloatValue& c, std::ostream* os) {
  if (std::isinf(c.in))
    *os << (c.in < 0 ? "minusInf" : "inf");
  else
    *os << std::setprecision(9) << c.in;
}
class CoreConvertValueTest : public ::testing::TestWithParam<FloatValue> {};

TEST_P(CoreConvertValueTest, RoundsHalfToEvenOrTruncatesAndSaturates) {
  // A run of 37 equal samples goes through the vector loop and the scalar tail alike.
  constexpr int n = 37;
  const FloatValue& v = GetParam();
  const std::vector<float> in(n, v.in);
  const IppiSize row{n, 1};
  // Returns an AssertionResult so that one EXPECT_TRUE can name the first wrong sample. It is
  // generic because the three outputs have different element types.
  auto all = [&](const auto& out, int want) {
    for (int i = 0; i < n; ++i)
      if (static_cast<int>(out[i]) != want) return ::testing::AssertionFailure() << "sample " << i << " is " << +out[i];
    return ::testing::AssertionSuccess();
  };
  // No row expects 77, so samples that a first call leaves unwritten are noticed.
  std::vector<Ipp8u> u8(n, 77);
  std::vector<Ipp16s> s16(n, 77);
  std::vector<Ipp16u> u16(n, 77);
  ASSERT_EQ(ippiConvert_32f8u_C1R(in.data(), 4 * n, u8.data(), n, row, ippRndNear), ippStsNoErr);
  EXPECT_TRUE(all(u8, v.near8u));
  // The buffer is used again for the second mode, so each result has to be checked before the next
  // call overwrites it.
  ASSERT_EQ(ippiConvert_32f8u_C1R(in.data(), 4 * n, u8.data(), n, row, ippRndZero), ippStsNoErr);
  EXPECT_TRUE(all(u8, v.zero8u));
  ASSERT_EQ(ippiConvert_32f16s_C1R(in.data(), 4 * n, s16.data(), 2 * n, row, ippRndNear), ippStsNoErr);
  EXPECT_TRUE(all(s16, v.near16s));
  ASSERT_EQ(ippiConvert_32f16s_C1R(in.data(), 4 * n, s16.data(), 2 * n, row, ippRndZero), ippStsNoErr);
  EXPECT_TRUE(all(s16, v.zero16s));
  ASSERT_EQ(ippiConvert_32f16u_C1R(in.data(), 4 * n, u16.data(), 2 * n, row, ippRndNear), ippStsNoErr);
  EXPECT_TRUE(all(u16, v.near16u));
}

const float kInf = std::numeric_limits<float>::infinity();
// 2.5 is a tie and goes to 2, while the next float above it goes to 3. 255.5 rounds to 256, which
// fits the 16-bit types but saturates to 255 in Ipp8u. 32767.5 rounds to 32768, so Ipp16s stops at
// 32767 and Ipp16u takes it. Infinities end at the bounds and NaN becomes 0.
INSTANTIATE_TEST_SUITE_P(
    Core, CoreConvertValueTest,
    ::testing::Values(FloatValue{0.5f, 0, 0, 0, 0, 0}, FloatValue{1.5f, 2, 1, 2, 1, 2}, FloatValue{2.5f, 2, 2, 2, 2, 2},
                      FloatValue{2.5000002f, 3, 2, 3, 2, 3}, FloatValue{-0.5f, 0, 0, 0, 0, 0},
                      FloatValue{-1.5f, 0, 0, -2, -1, 0}, FloatValue{-2.7f, 0, 0, -3, -2, 0},
                      FloatValue{254.5f, 254, 254, 254, 254, 254}, FloatValue{255.5f, 255, 255, 256, 255, 256},
                      FloatValue{300.0f, 255, 255, 300, 300, 300}, FloatValue{32767.5f, 255, 255, 32767, 32767, 32768},
                      FloatValue{-32768.5f, 0, 0, -32768, -32768, 0}, FloatValue{65535.5f, 255, 255, 32767, 32767, 65535},
                      FloatValue{1e9f, 255, 255, 32767, 32767, 65535}, FloatValue{kInf, 255, 255, 32767, 32767, 65535},
                      FloatValue{-kInf, 0, 0, -32768, -32768, 0},
                      FloatValue{std::numeric_limits<float>::quiet_NaN(), 0, 0, 0, 0, 0}), zvtest::ParamName());

// The value 7 matches neither rounding mode used in these tests. The call must refuse it before
// writing: out keeps 9, where a conversion would have stored 1.
TEST(CoreConvert, UnknownRoundModeIsRejected) {
  const float in = 1.0f;
  Ipp8u out = 9;
  EXPECT_EQ(ippiConvert_32f8u_C1R(&in, 4, &out, 1, {1, 1}, static_cast<IppRoundMode>(7)), ippStsNotSupportedModeErr);
  EXPECT_EQ(out, 9);
}

}  // namespace

namespace {

// Planes whose float output passes the caches (16 MB and more, rows without gaps) take
// another path: every sample of such a plane, from a destination that starts off the
// vectors' alignment and a length that ends between them.
struct LargeCase {
  std::string name;
  std::function<void()> run;
};

template <class Ts>
LargeCase largeCase(std::string name, IppStatus (*fn)(const Ts*, int, Ipp32f*, int, IppiSize)) {
  return {name, [=] {
            // 4099 * 1024 * 4 = 16789504 bytes, just over 16 MB (16777216), and the odd width
            // leaves three samples after the last group of four or eight in a row.
            const IppiSize roi{4099, 1024};  // 16.8 MB of floats
            const std::size_t n = std::size_t(roi.width) * std::size_t(roi.height);
            std::vector<Ts> src(n);
            std::mt19937 rng(7);
            // The standard distribution isn't defined for 8-bit types, so values are drawn as int
            // over the full range of Ts and then cast back without loss.
            std::uniform_int_distribution<int> pick(std::numeric_limits<Ts>::lowest(), std::numeric_limits<Ts>::max());
            for (Ts& v : src) v = static_cast<Ts>(pick(rng));
            // The two extra floats are guards, one before and one after the plane; the checks at
            // the end show that both still hold -1.
            std::vector<Ipp32f> dst(n + 2, -1.0f);
            Ipp32f* out = dst.data() + 1;  // 4 bytes past the vector's alignment
            // Both steps equal the row size exactly. A gap between rows would no longer give the
            // contiguous plane that this test is about.
            ASSERT_EQ(fn(src.data(), roi.width * int(sizeof(Ts)), out, roi.width * 4, roi), ippStsNoErr);
            for (std::size_t i = 0; i < n; ++i)
              ASSERT_EQ(out[i], static_cast<Ipp32f>(src[i])) << "sample " << i;
            EXPECT_EQ(dst.front(), -1.0f);
            EXPECT_EQ(dst.back(), -1.0f);
          }};
}

class CoreConvertLargeTest : public ::testing::TestWithParam<LargeCase> {};
TEST_P(CoreConvertLargeTest, WholePlaneMatchesReference) { GetParam().run(); }

INSTANTIATE_TEST_SUITE_P(Core, CoreConvertLargeTest,
                         ::testing::Values(largeCase<Ipp8u>("8u32f", ippiConvert_8u32f_C1R),
                                           largeCase<Ipp16u>("16u32f", ippiConvert_16u32f_C1R),
                                           largeCase<Ipp16s>("16s32f", ippiConvert_16s32f_C1R)),
                         zvtest::ParamName());

}  // namespace
