// Look-up tables: half-open ranges at both ends, stepwise and linear values against a
// scalar reference, degenerate level tables (no division, no NaN), the cubic table on
// a cubic polynomial, integer tables with saturation, and palettes.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "platform/ipp/ipp_core.h"
#include "tests/platform/ipp/core_test_image.h"
#include "tests/support/param_names.h"

namespace {

using zvtest::Image;

// Checks table look-ups, where a sample x belongs to range k when levels[k] <= x < levels[k + 1]
// and is left as it is when no range holds it. Fixed samples pin the range ends, random images are
// compared with the scalar refLut, and tables with repeated or decreasing levels check that empty
// ranges are skipped. Cubic, integer and palette look-ups have tests of their own. In-place calls
// overwrite their input, so the larger tests keep a copy of the source to compute the expected
// values from.
struct LutValue {
  float in, linear, step;
};
class CoreLutEndsTest : public ::testing::TestWithParam<LutValue> {};

// levels 0, 10, 20, 30 with values 100, 200, 150, 0
TEST_P(CoreLutEndsTest, RangesAreHalfOpenAndOutsideIsUnchanged) {
  const Ipp32f levels[4] = {0, 10, 20, 30}, values[4] = {100, 200, 150, 0};
  // The in-place calls start from the sample itself, while out starts at -7, a value no case
  // expects. The out-of-place call must therefore copy a sample lying outside the table; merely
  // skipping it would leave -7 and fail.
  Ipp32f lin = GetParam().in, stp = GetParam().in, out = -7;
  ASSERT_EQ(ippiLUT_Linear_32f_C1IR(&lin, 4, {1, 1}, values, levels, 4), ippStsNoErr);
  ASSERT_EQ(ippiLUT_32f_C1IR(&stp, 4, {1, 1}, values, levels, 4), ippStsNoErr);
  ASSERT_EQ(ippiLUT_Linear_32f_C1R(&GetParam().in, 4, &out, 4, {1, 1}, values, levels, 4), ippStsNoErr);
  EXPECT_FLOAT_EQ(lin, GetParam().linear);
  EXPECT_FLOAT_EQ(out, GetParam().linear);
  EXPECT_FLOAT_EQ(stp, GetParam().step);
}
// Linear at 9.5 gives 100 + 100 * 9.5 / 10 = 195, and at 25 gives 150 - 150 * 5 / 10 = 75. At 10
// the second range takes over with 200. At 30 no range is left, so the sample stays 30, and the
// last value, 0, serves only as the end point of the slope.
INSTANTIATE_TEST_SUITE_P(Core, CoreLutEndsTest,
                         ::testing::Values(LutValue{-1.0f, -1.0f, -1.0f}, LutValue{-1e-6f, -1e-6f, -1e-6f},
                                           LutValue{0.0f, 100.0f, 100.0f}, LutValue{5.0f, 150.0f, 100.0f},
                                           LutValue{9.5f, 195.0f, 100.0f}, LutValue{10.0f, 200.0f, 200.0f},
                                           LutValue{25.0f, 75.0f, 150.0f}, LutValue{29.0f, 15.0f, 150.0f},
                                           LutValue{30.0f, 30.0f, 30.0f}, LutValue{1e6f, 1e6f, 1e6f}),
                         zvtest::ParamName());

TEST(CoreLut, TopLevelJustAboveOneLeavesOneInTheTable) {
  // A top level of 1.001 makes 1.0 the last mapped sample; the top level itself is not.
  const Ipp32f levels[3] = {0.0f, 0.5f, 1.001f}, values[3] = {0.0f, 0.8f, 1.0f};
  // 1.0 falls in [0.5, 1.001) and maps to about 0.9996, just short of the last value. 1.001 equals
  // the top level and must come back bit for bit, hence the exact comparison.
  Ipp32f px[3] = {1.0f, 1.001f, 0.25f};
  ASSERT_EQ(ippiLUT_Linear_32f_C1IR(px, 12, {3, 1}, values, levels, 3), ippStsNoErr);
  EXPECT_NEAR(px[0], 0.8f + 0.2f * 0.5f / 0.501f, 1e-6f);
  EXPECT_EQ(px[1], 1.001f);
  EXPECT_NEAR(px[2], 0.4f, 1e-6f);
}

// Reference: first range holding x, linear interpolation in double.
float refLut(float x, const std::vector<float>& l, const std::vector<float>& v, bool linear) {
  // Writing k + 1 < size instead of k < size - 1 keeps the unsigned arithmetic from wrapping on an
  // empty table. A range with l[k] >= l[k + 1] can satisfy no x, so the division is never reached
  // with a zero width.
  for (std::size_t k = 0; k + 1 < l.size(); ++k)
    if (l[k] <= x && x < l[k + 1])
      return linear ? static_cast<float>(v[k] + (double(v[k + 1]) - v[k]) * (double(x) - l[k]) / (double(l[k + 1]) - l[k]))
                    : v[k];
  return x;
}

class CoreLutRandomTest : public ::testing::TestWithParam<bool> {};
TEST_P(CoreLutRandomTest, MatchesReferenceOnRandomImages) {
  const bool linear = GetParam();
  std::mt19937 rng(12);
  const std::vector<float> levels = {-3.0f, -1.0f, 0.0f, 0.25f, 2.0f, 7.5f, 8.0f};
  // The two neighbouring 3.0 values make [0.25, 2) flat, so a zero slope is covered as well as
  // rising and falling ones.
  const std::vector<float> values = {10.0f, -4.0f, 0.5f, 3.0f, 3.0f, -8.0f, 1.0f};
  for (IppiSize roi : zvtest::oddSizes()) {
    Image<Ipp32f> img(roi.width, roi.height);
    // The samples reach past both ends of the table, -3 and 8, so the unchanged path is exercised
    // too.
    img.randomize(rng, -5.0, 10.0);
    // Random samples would hardly ever hit a level. Row 0 cycles through all seven when the image
    // is wide enough, including the top level 8, which must stay unchanged.
    for (int x = 0; x < roi.width; ++x) img.at(x, 0) = levels[x % levels.size()];  // every level exactly
    const Image<Ipp32f> src = img;
    const auto fn = linear ? ippiLUT_Linear_32f_C1IR : ippiLUT_32f_C1IR;
    ASSERT_EQ(fn(img.ptr(), img.step(), roi, values.data(), levels.data(), 7), ippStsNoErr);
    for (int y = 0; y < roi.height; ++y)
      for (int x = 0; x < roi.width; ++x)
        ASSERT_NEAR(img.at(x, y), refLut(src.at(x, y), levels, values, linear), 1e-5f) << src.at(x, y);
    EXPECT_TRUE(img.paddingIntact());
  }
}
INSTANTIATE_TEST_SUITE_P(Core, CoreLutRandomTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? std::string("Linear") : std::string("Step"); });

struct Degenerate {
  std::string name;
  std::vector<float> levels;
};
class CoreLutDegenerateTest : public ::testing::TestWithParam<Degenerate> {};
TEST_P(CoreLutDegenerateTest, NeverDividesByAnEmptyRange) {
  const auto& l = GetParam().levels;
  std::vector<float> v2(l.size());
  // Value k at level k keeps the table itself finite, so a NaN or infinity in the output can only
  // come from the interpolation.
  for (std::size_t k = 0; k < v2.size(); ++k) v2[k] = static_cast<float>(k);
  std::vector<float> px;
  // A step of 0.25 is exact in binary, so the loop really ends on 25 and lands on whole-number
  // levels. Appending the levels below keeps them covered for a table whose levels are off this
  // grid.
  for (float x = -3.0f; x <= 25.0f; x += 0.25f) px.push_back(x);
  for (float lv : l) px.push_back(lv);
  const std::vector<float> src = px;
  for (auto fn : {ippiLUT_Linear_32f_C1IR, ippiLUT_32f_C1IR, ippiLUT_Cubic_32f_C1IR}) {
    // The functions work in place, so each one needs the original samples again.
    px = src;
    ASSERT_EQ(fn(px.data(), static_cast<int>(px.size() * 4), {static_cast<int>(px.size()), 1}, v2.data(), l.data(),
                 static_cast<int>(l.size())), ippStsNoErr);
    for (std::size_t i = 0; i < px.size(); ++i) {
      ASSERT_TRUE(std::isfinite(px[i])) << src[i];
      bool held = false;
      // Asks whether at least one range holds the sample, not which one, because the value check
      // below concerns only samples that none holds. In the Decreasing table 7 lies in both [0,
      // 10) and [5, 20).
      for (std::size_t k = 0; k + 1 < l.size(); ++k) held |= l[k] <= src[i] && src[i] < l[k + 1];
      if (!held) {
        ASSERT_EQ(px[i], src[i]);  // in no range: unchanged
      }
    }
  }
}
// AllEqual and TwoEqual have no range that can hold a sample, so the whole input must come back
// unchanged. Repeated and Decreasing each have one empty range between two usable ones.
INSTANTIATE_TEST_SUITE_P(Core, CoreLutDegenerateTest,
                         ::testing::Values(Degenerate{"Repeated", {0, 10, 10, 20}},
                                           Degenerate{"Decreasing", {0, 10, 5, 20}},
                                           Degenerate{"AllEqual", {4, 4, 4, 4}},
                                           Degenerate{"TwoEqual", {3, 3}}),
                         zvtest::ParamName());

TEST(CoreLut, DegenerateTableUsesTheFirstRangeHoldingTheSample) {
  const Ipp32f levels[5] = {0, 10, 10, 5, 20}, values[5] = {0, 1, 2, 3, 4};
  // 7 lies in [0, 10) and also in [5, 20), which would give 3 + 2 / 15. The expected 0.7 shows
  // that the lower index wins.
  Ipp32f px[3] = {7.0f, 10.0f, 19.0f};
  ASSERT_EQ(ippiLUT_Linear_32f_C1IR(px, 12, {3, 1}, values, levels, 5), ippStsNoErr);
  EXPECT_NEAR(px[0], 0.7f, 1e-6f);                 // [0, 10)
  EXPECT_NEAR(px[1], 3.0f + 5.0f / 15.0f, 1e-6f);  // [10, 10) and [10, 5) are empty: [5, 20)
  EXPECT_NEAR(px[2], 3.0f + 14.0f / 15.0f, 1e-6f);
}

TEST(CoreLut, CubicTableReproducesACubic) {
  // A cubic through four points of this polynomial is the polynomial itself, so the look-up should
  // match f between the levels, in the first and last ranges too. Linear interpolation would miss:
  // at 0.75 it gives 0.4375, where f is 0.296875.
  auto f = [](double x) { return x * x * x - 2.0 * x * x + 1.0; };
  std::vector<Ipp32f> levels, values;
  for (int k = 0; k <= 6; ++k) {
    // Multiples of 1.5 are exact in float, so the levels add no rounding error of their own.
    levels.push_back(static_cast<float>(k * 1.5));
    values.push_back(static_cast<float>(f(k * 1.5)));
  }
  std::vector<Ipp32f> px;
  for (double x = -0.5; x <= 9.5; x += 0.125) px.push_back(static_cast<float>(x));
  const std::vector<Ipp32f> src = px;
  ASSERT_EQ(ippiLUT_Cubic_32f_C1IR(px.data(), static_cast<int>(px.size() * 4), {static_cast<int>(px.size()), 1},
                                   values.data(), levels.data(), 7), ippStsNoErr);
  for (std::size_t i = 0; i < px.size(); ++i) {
    if (src[i] < 0.0f || src[i] >= 9.0f)
      EXPECT_EQ(px[i], src[i]);
    else
      EXPECT_NEAR(px[i], f(src[i]), 1e-3) << src[i];
  }
}

TEST(CoreLut, IntegerTablesSaturate) {
  Image<Ipp8u> img(256, 1);
  for (int x = 0; x < 256; ++x) img.at(x, 0) = static_cast<Ipp8u>(x);
  // The top level is 256 so that sample 255 still falls inside the last range. The value 300 does
  // not fit in 8 bits and must saturate to 255 rather than wrap to 44.
  const Ipp32s stepLevels[4] = {0, 64, 128, 256}, stepValues[4] = {10, 20, 300, 0};
  Image<Ipp8u> out(256, 1);
  ASSERT_EQ(ippiLUT_8u_C1R(img.ptr(), img.step(), out.ptr(), out.step(), {256, 1}, stepValues, stepLevels, 4), ippStsNoErr);
  for (int x = 0; x < 256; ++x) ASSERT_EQ(out.at(x, 0), x < 64 ? 10 : x < 128 ? 20 : 255) << x;
  // The slopes are 0.5 below 100 and 256 / 156 above it. Sample 3 gives trunc(0.5 + 1.5) = 2, the
  // same as (3 + 1) / 2. Sample 224 gives 253, and from 226 on the result passes 255 and is
  // clamped.
  const Ipp32s linLevels[3] = {0, 100, 256}, linValues[3] = {0, 50, 306};
  ASSERT_EQ(ippiLUT_Linear_8u_C1R(img.ptr(), img.step(), out.ptr(), out.step(), {256, 1}, linValues, linLevels, 3), ippStsNoErr);
  for (int x = 0; x < 256; ++x) {
    // trunc(v[k] + 0.5 + (x - l[k]) slope): rounded half up on these positive values.
    const int want = x < 100 ? (x + 1) / 2 : std::min(255, int(std::trunc(50.5 + 256.0 * (x - 100) / 156.0)));
    ASSERT_EQ(out.at(x, 0), want) << x;
  }
  EXPECT_TRUE(out.paddingIntact());
}

TEST(CoreLut, PalettesIndexByTheMaskedSample) {
  std::mt19937 rng(77);
  // One entry for every 16-bit sample, matching the bit count of 16 passed below, so no index can
  // leave the table.
  std::vector<Ipp16u> table(65536);
  for (auto& t : table) t = static_cast<Ipp16u>(rng());
  for (IppiSize roi : zvtest::oddSizes()) {
    Image<Ipp16u> src(roi.width, roi.height), dst(roi.width, roi.height);
    src.randomize(rng);
    ASSERT_EQ(ippiLUTPalette_16u_C1R(src.ptr(), src.step(), dst.ptr(), dst.step(), roi, table.data(), 16), ippStsNoErr);
    Image<Ipp8u> s8(roi.width, roi.height), d8(roi.width, roi.height);
    s8.randomize(rng);
    // Four index bits need 16 entries. The samples use all 8 bits, so the look-up must drop the
    // upper ones: 0x37 selects entry 7, which holds 77.
    Ipp8u t8[16];
    for (int k = 0; k < 16; ++k) t8[k] = static_cast<Ipp8u>(k * 11);
    ASSERT_EQ(ippiLUTPalette_8u_C1R(s8.ptr(), s8.step(), d8.ptr(), d8.step(), roi, t8, 4), ippStsNoErr);
    for (int y = 0; y < roi.height; ++y)
      for (int x = 0; x < roi.width; ++x) {
        ASSERT_EQ(dst.at(x, y), table[src.at(x, y)]);
        ASSERT_EQ(d8.at(x, y), t8[s8.at(x, y) & 15]);
      }
    EXPECT_TRUE(dst.paddingIntact() && d8.paddingIntact());
  }
  // An 8-bit sample cannot supply 9 index bits, so the call is rejected.
  Ipp8u a = 1, b = 0;
  EXPECT_EQ(ippiLUTPalette_8u_C1R(&a, 1, &b, 1, {1, 1}, &a, 9), ippStsBadArgErr);
}

TEST(CoreLut, FewerThanTwoLevelsIsASizeError) {
  // A single level bounds no range. The error must be reported before the sample is touched, so v
  // is checked as well.
  Ipp32f v = 1.0f;
  const Ipp32f l = 0.0f;
  EXPECT_EQ(ippiLUT_Linear_32f_C1IR(&v, 4, {1, 1}, &l, &l, 1), ippStsSizeErr);
  EXPECT_EQ(v, 1.0f);
}

}  // namespace
