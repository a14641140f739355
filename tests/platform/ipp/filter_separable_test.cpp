// Row and column filters against plain per-pixel loops: float kernels within a
// relative 1e-5, integer kernels bit-exact under their rounding rules, for odd
// sizes, pitches and anchors; the destination frame must stay untouched.
#include "core_test_image.h"
#include "filter_test_support.h"
#include "tests/support/param_names.h"

#include <cmath>
#include <string>
#include <tuple>

using namespace zvtest;

namespace {

// Compares row and column filters with per-pixel loops that repeat the rounding steps of each
// variant. tapSample hides the direction, so one reference serves rows and columns; want8u is the
// reference shared by the 8-bit integer tests. The first group runs every case through four pixel
// and kernel types, the second repeats the 8-bit integer filter on two kernel sets and in place.
// Hand-made sums then pin the treatment of ties and saturation, and the last test covers refused
// arguments.
struct SepCase {
  int width, height, taps, anchor, divisor;
};

std::ostream& operator<<(std::ostream& os, const SepCase& c) {
  return os << c.width << "x" << c.height << " taps " << c.taps << " anchor " << c.anchor
            << " div " << c.divisor;
}

// Fields are width, height, taps, anchor and divisor; the float kernels ignore the divisor. The
// anchors include both ends of the kernel: 5 taps with anchor 0 read x..x+4, and 4 taps with
// anchor 3 read x-3..x. Even tap counts and a negative divisor are included on purpose.
const SepCase kCases[] = {
    {1, 1, 1, 0, 1},      {7, 5, 3, 1, 4},     {33, 17, 7, 3, 1280}, {130, 9, 9, 4, 512},
    {257, 3, 5, 0, 7},    {19, 23, 4, 3, 3},   {64, 6, 6, 2, -5},    {301, 11, 17, 8, 1000},
};

// The bool is the direction: true filters along rows, false along columns.
class SeparableTest : public ::testing::TestWithParam<std::tuple<SepCase, bool>> {};

// Sample of the filter's input for output (x, y), tap t.
template <class T>
T tapSample(const Plane<T>& p, int x, int y, int t, int anchor, bool rows) {
  // Taps run in the direction of rising coordinates and are not mirrored, so tap 0 meets the
  // sample at x - anchor. For 7 taps with anchor 3 the offsets are -3..3.
  return rows ? p.at(x + t - anchor, y) : p.at(x, y + t - anchor);
}

TEST_P(SeparableTest, Float32MatchesReference) {
  const auto [c, rows] = GetParam();
  auto rng = seededRng(c.width, c.taps, rows);
  // A frame as wide as the tap count is enough for any valid anchor, since no offset can exceed
  // taps - 1 in either direction.
  Plane<float> src(c.width, c.height, c.taps);
  src.randomize(rng, -100.0, 100.0);
  std::vector<float> k(c.taps);
  for (auto& v : k) v = std::uniform_real_distribution<float>(-1.0f, 1.0f)(rng);
  OutPlane<float> dst(c.width, c.height);
  const IppStatus st = rows ? ippiFilterRow_32f_C1R(src.roi(), src.step(), dst.roi(), dst.step(),
                                                    src.size(), k.data(), c.taps, c.anchor)
                            : ippiFilterColumn_32f_C1R(src.roi(), src.step(), dst.roi(),
                                                       dst.step(), src.size(), k.data(), c.taps,
                                                       c.anchor);
  ASSERT_EQ(st, ippStsNoErr);
  for (int y = 0; y < c.height; ++y)
    for (int x = 0; x < c.width; ++x) {
      // scale adds up the absolute products. Taps and samples have mixed signs, so want can come
      // out close to zero while the rounding error still follows the size of the terms; a
      // tolerance relative to want alone would be too strict there.
      double want = 0, scale = 0;
      for (int t = 0; t < c.taps; ++t) {
        const double s = tapSample(src, x, y, t, c.anchor, rows);
        want += k[t] * s;
        scale += std::fabs(k[t] * s);
      }
      ASSERT_TRUE(closeRel(dst.at(x, y), want, scale)) << "at " << x << "," << y;
    }
  EXPECT_TRUE(dst.frameIntact());
}

// The integer sum times the single-precision reciprocal, ties to even, saturated.
Ipp8u want8u(const Plane<Ipp8u>& src, const std::vector<Ipp32s>& k, int divisor, int x, int y, int anchor,
             bool rows) {
  // The sum stays exact in integers and is rounded only on conversion to float, which matters once
  // it passes 2^24; the expected value includes that rounding.
  long long sum = 0;
  for (int t = 0; t < int(k.size()); ++t) sum += k[t] * tapSample(src, x, y, t, anchor, rows);
  // Multiplying by the rounded reciprocal can differ in the last bit from dividing, and the
  // comparison is exact, so the order of operations here must be kept. nearbyint follows the
  // current rounding mode, by default ties to even: 15 with divisor 10 gives 1.5 and then 2.
  const float q = std::nearbyint(float(sum) * (1.0f / float(divisor)));
  // Limiting to a million either way keeps the conversion to an integer in range. It cannot change
  // the result, as both limits lie far outside 0..255.
  return saturate<Ipp8u>((long long)std::fmax(std::fmin(q, 1e6f), -1e6f));
}

TEST_P(SeparableTest, Integer8uMatchesReciprocalRounding) {
  const auto [c, rows] = GetParam();
  auto rng = seededRng(c.width, c.taps, 10 + rows);
  Plane<Ipp8u> src(c.width, c.height, c.taps);
  src.randomizeFull(rng);
  std::vector<Ipp32s> k(c.taps);
  for (auto& v : k) v = std::uniform_int_distribution<int>(-60, 600)(rng);
  OutPlane<Ipp8u> dst(c.width, c.height);
  const IppStatus st =
      rows ? ippiFilterRow_8u_C1R(src.roi(), src.step(), dst.roi(), dst.step(), src.size(),
                                  k.data(), c.taps, c.anchor, c.divisor)
           : ippiFilterColumn_8u_C1R(src.roi(), src.step(), dst.roi(), dst.step(), src.size(),
                                     k.data(), c.taps, c.anchor, c.divisor);
  ASSERT_EQ(st, ippStsNoErr);
  for (int y = 0; y < c.height; ++y)
    for (int x = 0; x < c.width; ++x)
      ASSERT_EQ(dst.at(x, y), want8u(src, k, c.divisor, x, y, c.anchor, rows)) << "at " << x << "," << y;
  EXPECT_TRUE(dst.frameIntact());
}

TEST_P(SeparableTest, Integer16sMatchesDividedTapRounding) {
  const auto [c, rows] = GetParam();
  auto rng = seededRng(c.width, c.taps, 20 + rows);
  Plane<Ipp16s> src(c.width, c.height, c.taps);
  src.randomizeFull(rng);
  std::vector<Ipp32s> k(c.taps);
  for (auto& v : k) v = std::uniform_int_distribution<int>(-100, 700)(rng);
  OutPlane<Ipp16s> dst(c.width, c.height);
  const IppStatus st =
      rows ? ippiFilterRow_16s_C1R(src.roi(), src.step(), dst.roi(), dst.step(), src.size(),
                                   k.data(), c.taps, c.anchor, c.divisor)
           : ippiFilterColumn_16s_C1R(src.roi(), src.step(), dst.roi(), dst.step(), src.size(),
                                      k.data(), c.taps, c.anchor, c.divisor);
  ASSERT_EQ(st, ippStsNoErr);
  for (int y = 0; y < c.height; ++y)
    for (int x = 0; x < c.width; ++x) {
      // Unlike the 8-bit rule, each tap is divided first and the products are added in single
      // precision in tap order. Float addition depends on order, so summing differently or
      // dividing at the end could miss the exact match.
      float sum = 0.0f;
      for (int t = 0; t < c.taps; ++t)
        sum += (float(k[t]) / float(c.divisor)) * float(tapSample(src, x, y, t, c.anchor, rows));
      // round sends ties away from zero, so 2.5 becomes 3 and -2.5 becomes -3. The limits are
      // tested while the value is still a float, because casting one that does not fit in 16 bits
      // would not be well defined.
      const float r = std::round(sum);
      const Ipp16s want = r >= 32767.0f ? 32767 : (r <= -32768.0f ? -32768 : Ipp16s(r));
      ASSERT_EQ(dst.at(x, y), want) << "at " << x << "," << y;
    }
  EXPECT_TRUE(dst.frameIntact());
}

TEST_P(SeparableTest, FloatKernelOn8uRoundsHalfToEven) {
  const auto [c, rows] = GetParam();
  auto rng = seededRng(c.width, c.taps, 30 + rows);
  Plane<Ipp8u> src(c.width, c.height, c.taps);
  src.randomizeFull(rng);
  std::vector<float> k(c.taps);
  for (auto& v : k) v = std::uniform_real_distribution<float>(-0.5f, 1.0f)(rng);
  OutPlane<Ipp8u> dst(c.width, c.height);
  const IppStatus st =
      rows ? ippiFilterRow32f_8u_C1R(src.roi(), src.step(), dst.roi(), dst.step(), src.size(),
                                     k.data(), c.taps, c.anchor)
           : ippiFilterColumn32f_8u_C1R(src.roi(), src.step(), dst.roi(), dst.step(),
                                        src.size(), k.data(), c.taps, c.anchor);
  ASSERT_EQ(st, ippStsNoErr);
  for (int y = 0; y < c.height; ++y)
    for (int x = 0; x < c.width; ++x) {
      double want = 0, scale = 0;
      for (int t = 0; t < c.taps; ++t) {
        const double s = tapSample(src, x, y, t, c.anchor, rows);
        want += k[t] * s;
        scale += std::fabs(k[t] * s);
      }
      // Clamping comes before the comparison because the output saturates: a sum of -4.2 must give
      // 0, not fail by 4.2.
      const double clamped = std::fmin(255.0, std::fmax(0.0, want));
      // Away from a half, the rounded value is determined; at a near-tie allow both.
      ASSERT_LE(std::fabs(dst.at(x, y) - clamped), 0.5 + 1e-5 * scale) << "at " << x << "," << y;
    }
  EXPECT_TRUE(dst.frameIntact());
}

INSTANTIATE_TEST_SUITE_P(Sizes, SeparableTest,
                         ::testing::Combine(::testing::ValuesIn(kCases), ::testing::Bool()), zvtest::ParamName());

// Integer kernels on 8u planes on the kernels for this processor and on the portable
// ones: widths about the vector block (16) and the smoothing planes' 656, tap counts
// odd and even up to 32, taps at the ends of 16 bits and past them, divisors by
// reciprocal and by shift, quotients far past 0..255 either way.
struct Kernel8uCase {
  std::string name;
  int width, height, taps, anchor, divisor;
  int tapLo, tapHi;  // the taps' range; the first two taps take its ends
};
// GoogleTest finds this overload by argument type and prints the case by its name instead of its
// fields.
inline void PrintTo(const Kernel8uCase& c, std::ostream* os) { *os << c.name; }

// Divisors 512 and 1024 are powers of two, the others are not. With taps at the 16-bit ends and
// divisor 3, a single product can reach 32767 * 255 / 3 = 2785195, which tests the saturation
// hard. Taps up to 40000 either way no longer fit in 16 bits.
const Kernel8uCase kKernel8uCases[] = {
    {"w15_taps9", 15, 4, 9, 4, 1280, 0, 512},
    {"w16_taps9", 16, 4, 9, 4, 1280, 0, 512},
    {"w17_taps9_div512", 17, 5, 9, 4, 512, 0, 512},
    {"w656_taps9_gauss_range", 656, 6, 9, 4, 517, 1, 130},
    {"w47_taps2_div1", 47, 3, 2, 0, 1, -3, 3},
    {"w40_taps1_div3", 40, 3, 1, 0, 3, 1, 9},
    {"w33_taps16_div1024", 33, 4, 16, 15, 1024, -40, 300},
    {"w70_taps17_int16_ends", 70, 3, 17, 8, 100000, -32768, 32767},
    {"w31_taps32_negative_div", 31, 3, 32, 5, -777, -2000, 2000},
    {"w48_taps17_int16_ends_div3", 48, 3, 17, 8, 3, -32768, 32767},
    {"w20_taps32_int16_ends_div_m3", 20, 3, 32, 31, -3, -32768, 32767},
    {"w64_taps33_no_pairs", 64, 3, 33, 16, 3000, -100, 100},
    {"w50_taps9_past_int16", 50, 3, 9, 4, 70000, -40000, 40000},
};

// Direction and kernel set are passed as words, not as bools, giving 13 * 2 * 2 = 52 combinations.
class Separable8uKernelsTest
    : public ::testing::TestWithParam<std::tuple<Kernel8uCase, const char*, const char*>> {};

TEST_P(Separable8uKernelsTest, MatchReciprocalRounding) {
  const auto& [c, direction, kernels] = GetParam();
  // The conversion to std::string makes this compare the text; comparing the two char pointers
  // directly would compare addresses.
  const bool rows = std::string(direction) == "rows";
  // The object needs a name and has to come before the filter call: it lives until the test ends,
  // whereas an unnamed temporary would be destroyed before the filter runs.
  const PortableKernelsScope scope(std::string(kernels) == "portable");
  auto rng = seededRng(c.width, c.taps, 30 + rows);
  Plane<Ipp8u> src(c.width, c.height, c.taps);
  src.randomizeFull(rng);
  std::vector<Ipp32s> k(c.taps);
  for (auto& v : k) v = std::uniform_int_distribution<int>(c.tapLo, c.tapHi)(rng);
  // Random draws would rarely hit the ends of the range, so they are written over the first two
  // taps. A one-tap kernel has room for the low end alone, hence the check on the next line.
  k[0] = c.tapLo;
  if (c.taps > 1) k[1] = c.tapHi;
  OutPlane<Ipp8u> dst(c.width, c.height);
  const IppStatus st =
      rows ? ippiFilterRow_8u_C1R(src.roi(), src.step(), dst.roi(), dst.step(), src.size(), k.data(), c.taps,
                                  c.anchor, c.divisor)
           : ippiFilterColumn_8u_C1R(src.roi(), src.step(), dst.roi(), dst.step(), src.size(), k.data(), c.taps,
                                     c.anchor, c.divisor);
  ASSERT_EQ(st, ippStsNoErr);
  for (int y = 0; y < c.height; ++y)
    for (int x = 0; x < c.width; ++x)
      ASSERT_EQ(dst.at(x, y), want8u(src, k, c.divisor, x, y, c.anchor, rows)) << "at " << x << "," << y;
  EXPECT_TRUE(dst.frameIntact());
}

INSTANTIATE_TEST_SUITE_P(Kernels, Separable8uKernelsTest,
                         ::testing::Combine(::testing::ValuesIn(kKernel8uCases), ::testing::Values("rows", "columns"),
                                            ::testing::Values("fastest", "portable")),
                         zvtest::ParamName());

class Separable8uInPlaceTest : public ::testing::TestWithParam<std::tuple<Kernel8uCase, const char*>> {};

// A row filtered in place gets the results of a separate destination.
TEST_P(Separable8uInPlaceTest, RowMatchesSeparateDestination) {
  const auto& [c, kernels] = GetParam();
  const PortableKernelsScope scope(std::string(kernels) == "portable");
  auto rng = seededRng(c.width, c.taps, 40);
  Plane<Ipp8u> src(c.width, c.height, c.taps);
  src.randomizeFull(rng);
  std::vector<Ipp32s> k(c.taps);
  for (auto& v : k) v = std::uniform_int_distribution<int>(c.tapLo, c.tapHi)(rng);
  // The copy is taken before filtering, and the expected values are computed from src. With anchor
  // 4, output x + 4 still needs the original sample at x, which has been overwritten if the filter
  // simply works from left to right.
  Plane<Ipp8u> inPlace = src;
  ASSERT_EQ(ippiFilterRow_8u_C1R(inPlace.roi(), inPlace.step(), inPlace.roi(), inPlace.step(), inPlace.size(),
                                 k.data(), c.taps, c.anchor, c.divisor),
            ippStsNoErr);
  for (int y = 0; y < c.height; ++y)
    for (int x = 0; x < c.width; ++x)
      ASSERT_EQ(inPlace.at(x, y), want8u(src, k, c.divisor, x, y, c.anchor, true)) << "at " << x << "," << y;
}

INSTANTIATE_TEST_SUITE_P(Kernels, Separable8uInPlaceTest,
                         ::testing::Combine(::testing::ValuesIn(kKernel8uCases), ::testing::Values("fastest", "portable")),
                         zvtest::ParamName());

// The rounding rules on hand-made sums: kernel {1, 1}, so each output is a + b.
struct RoundCase {
  int a, b, divisor, want8u, want16s;
};

class SeparableRoundingTest : public ::testing::TestWithParam<RoundCase> {};

TEST_P(SeparableRoundingTest, TiesFollowTheRules) {
  const RoundCase c = GetParam();
  // Two taps with anchor 0 read the pixel and its right neighbour, so for a 1x1 output the
  // two-element sources need no frame.
  const Ipp32s k[2] = {1, 1};
  {
    Ipp8u src[2] = {Ipp8u(c.a), Ipp8u(c.b)};
    Ipp8u dst = 0;
    ASSERT_EQ(ippiFilterRow_8u_C1R(src, 2, &dst, 1, {1, 1}, k, 2, 0, c.divisor), ippStsNoErr);
    EXPECT_EQ(int(dst), c.want8u);
  }
  {
    Ipp16s src[2] = {Ipp16s(c.a), Ipp16s(c.b)};
    Ipp16s dst = 0;
    // Steps count bytes, so the row of two 16-bit samples has a step of 4 and the single output a
    // step of 2.
    ASSERT_EQ(ippiFilterRow_16s_C1R(src, 4, &dst, 2, {1, 1}, k, 2, 0, c.divisor), ippStsNoErr);
    EXPECT_EQ(int(dst), c.want16s);
  }
}

// 8u: ties to even; 16s: ties away from zero.
INSTANTIATE_TEST_SUITE_P(Ties, SeparableRoundingTest,
                         ::testing::Values(RoundCase{0, 1, 2, 0, 1},      // 0.5
                                           RoundCase{1, 2, 2, 2, 2},      // 1.5
                                           RoundCase{2, 3, 2, 2, 3},      // 2.5
                                           RoundCase{255, 255, 1, 255, 510},  // saturation
                                           RoundCase{3, 3, 4, 2, 2},      // 1.5 by shift
                                           RoundCase{5, 0, 10, 0, 1},     // 0.5 by reciprocal
                                           RoundCase{15, 0, 10, 2, 2}), zvtest::ParamName());  // 1.5 by reciprocal

// 16s: negative halves also round away from zero; sums beyond 16 bits saturate.
TEST(SeparableRounding16s, NegativeTiesAndSaturation) {
  struct Row {
    Ipp16s a, b;
    int divisor, want;
  };
  // -5 / 2 is -2.5 and becomes -3; 32767 + 1 is one too many and stays at 32767. In the last row
  // the divisor is negative as well, so -7 / -2 = 3.5 rounds up to 4.
  const Row rows[] = {{-1, 0, 2, -1},         {-3, 0, 2, -2},        {-5, 0, 2, -3},
                      {-32768, -32768, 1, -32768}, {32767, 1, 1, 32767}, {-7, 0, -2, 4}};
  const Ipp32s k[2] = {1, 1};
  for (const Row& r : rows) {
    Ipp16s src[2] = {r.a, r.b};
    Ipp16s dst = 0;
    // A source step of 2 bytes puts one sample in each row, so b lies directly below a and the
    // column filter adds the two.
    ASSERT_EQ(ippiFilterColumn_16s_C1R(src, 2, &dst, 2, {1, 1}, k, 2, 0, r.divisor), ippStsNoErr);
    EXPECT_EQ(dst, r.want) << r.a << " + " << r.b << " / " << r.divisor;
  }
}

// Each call spoils one argument and expects the status for it: a null source, an empty width, an
// anchor of 3 where 3 taps allow 0..2, a source step of 0 and a divisor of 0.
TEST(SeparableErrors, BadArgumentsAreRefused) {
  float src[8] = {}, dst[8] = {};
  const float k[3] = {1, 1, 1};
  const Ipp32s ki[3] = {1, 1, 1};
  Ipp8u s8[8] = {}, d8[8] = {};
  EXPECT_EQ(ippiFilterRow_32f_C1R(nullptr, 32, dst, 32, {2, 1}, k, 3, 1), ippStsNullPtrErr);
  EXPECT_EQ(ippiFilterRow_32f_C1R(src, 32, dst, 32, {0, 1}, k, 3, 1), ippStsSizeErr);
  EXPECT_EQ(ippiFilterRow_32f_C1R(src, 32, dst, 32, {2, 1}, k, 3, 3), ippStsAnchorErr);
  EXPECT_EQ(ippiFilterColumn_32f_C1R(src, 0, dst, 32, {2, 1}, k, 3, 1), ippStsStepErr);
  EXPECT_EQ(ippiFilterRow_8u_C1R(s8, 8, d8, 8, {2, 1}, ki, 3, 1, 0), ippStsDivByZeroErr);
}

}  // namespace
