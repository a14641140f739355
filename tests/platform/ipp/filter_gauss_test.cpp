// Fixed 3x3 and 5x5 Gaussians against the weighted sums of their masks and the
// stated integer rounding; the 5x5 integer results must also be the nearest
// integer to sum / 571.
#include "filter_test_support.h"
#include "tests/support/param_names.h"

#include <cmath>
#include <limits>
#include <tuple>

using namespace zvtest;

namespace {

// The weights of the 3x3 mask sum to 16 and those of the 5x5 mask to 571 (rows of 30, 128, 255,
// 128 and 30), which are the divisors used below.
const int kMask3[3][3] = {{1, 2, 1}, {2, 4, 2}, {1, 2, 1}};
const int kMask5[5][5] = {{2, 7, 12, 7, 2},
                          {7, 31, 52, 31, 7},
                          {12, 52, 127, 52, 12},
                          {7, 31, 52, 31, 7},
                          {2, 7, 12, 7, 2}};

// Returns the sum before division. A double holds it exactly for integer samples, since 571 *
// 65535 is about 37 million. absSum, when asked for, gives the float test its error scale.
template <class T>
double maskSum(const Plane<T>& p, int x, int y, bool five, double* absSum = nullptr) {
  const int r = five ? 2 : 1;
  double sum = 0, a = 0;
  for (int j = -r; j <= r; ++j)
    for (int i = -r; i <= r; ++i) {
      const int w = five ? kMask5[j + 2][i + 2] : kMask3[j + 1][i + 1];
      sum += w * double(p.at(x + i, y + j));
      a += w * std::fabs(double(p.at(x + i, y + j)));
    }
  if (absSum) *absSum = a;
  return sum;
}

struct GaussCase {
  int width, height;
};

class GaussTest : public ::testing::TestWithParam<std::tuple<GaussCase, bool>> {};

// Small: many exact ties; Top: samples near the largest value, the largest sums.
enum class Range { Full, Small, Top };

template <class T, class Fn>
void checkInteger(const GaussCase& c, bool five, Fn fn, int seed, Range range) {
  auto rng = seededRng(c.width, c.height, seed + five);
  // A margin of 2 covers the radius of the 5x5 mask and so also that of the 3x3 one.
  Plane<T> src(c.width, c.height, 2);
  const double top = double(std::numeric_limits<T>::max());
  if (range == Range::Small)
    src.randomize(rng, std::is_signed_v<T> ? -8 : 0, 8);
  else if (range == Range::Top)
    src.randomize(rng, top - 3, top);
  else
    src.randomizeFull(rng);
  OutPlane<T> dst(c.width, c.height);
  ASSERT_EQ(fn(src.roi(), src.step(), dst.roi(), dst.step(), src.size(),
               five ? ippMskSize5x5 : ippMskSize3x3),
            ippStsNoErr);
  for (int y = 0; y < c.height; ++y)
    for (int x = 0; x < c.width; ++x) {
      const long long sum = (long long)maskSum(src, x, y, five);
      long long want;
      if (!five) {
        want = roundHalfEvenDiv(sum, 16);
      } else if (sizeof(T) == 1) {
        // 29382 / 2^24 is just under 1 / 571, and 286 adds the half. Sum 285 gives 571 * 29382 =
        // 16777122, below 2^24, so 0; sum 286 gives 16806504, so 1. An odd divisor has no exact
        // ties.
        want = ((sum + 286) * 29382) >> 24;
      } else {
        // The same scheme with 32 fraction bits, for 16-bit samples. Negative sums rely on the
        // shift rounding down: -285 leaves 4834858 and gives 0, while -286 leaves -2686976 and
        // gives -1.
        want = (sum * 7521834 + 2148557548LL) >> 32;
      }
      ASSERT_EQ(dst.at(x, y), saturate<T>(want)) << x << "," << y << " sum " << sum;
      if (five) {
        // Holds despite the clamp, because the weights are positive and the mean cannot leave the
        // range of the samples. The 1e-9 allows for the error of the double division.
        ASSERT_LE(std::fabs(double(dst.at(x, y)) - sum / 571.0), 0.5 + 1e-9);
      }
    }
  EXPECT_TRUE(dst.frameIntact());
}

TEST_P(GaussTest, Integer8u) {
  const auto [c, five] = GetParam();
  // The three ranges cover ordinary values, sums near zero, and sums close to 571 * 255 = 145605.
  checkInteger<Ipp8u>(c, five, ippiFilterGauss_8u_C1R, 1, Range::Full);
  checkInteger<Ipp8u>(c, five, ippiFilterGauss_8u_C1R, 2, Range::Small);
  checkInteger<Ipp8u>(c, five, ippiFilterGauss_8u_C1R, 7, Range::Top);
}

TEST_P(GaussTest, Integer16s) {
  const auto [c, five] = GetParam();
  checkInteger<Ipp16s>(c, five, ippiFilterGauss_16s_C1R, 3, Range::Full);
  checkInteger<Ipp16s>(c, five, ippiFilterGauss_16s_C1R, 4, Range::Small);
}

TEST_P(GaussTest, Integer16u) {
  const auto [c, five] = GetParam();
  checkInteger<Ipp16u>(c, five, ippiFilterGauss_16u_C1R, 5, Range::Full);
  checkInteger<Ipp16u>(c, five, ippiFilterGauss_16u_C1R, 6, Range::Small);
}

TEST_P(GaussTest, Float32) {
  const auto [c, five] = GetParam();
  auto rng = seededRng(c.width, c.height, 7 + five);
  Plane<float> src(c.width, c.height, 2);
  src.randomize(rng, -100.0, 100.0);
  OutPlane<float> dst(c.width, c.height);
  ASSERT_EQ(ippiFilterGauss_32f_C1R(src.roi(), src.step(), dst.roi(), dst.step(), src.size(),
                                    five ? ippMskSize5x5 : ippMskSize3x3),
            ippStsNoErr);
  // The absolute sum is divided by the same norm as the sum, so that value and error scale match.
  const double norm = five ? 571.0 : 16.0;
  for (int y = 0; y < c.height; ++y)
    for (int x = 0; x < c.width; ++x) {
      double absSum = 0;
      const double sum = maskSum(src, x, y, five, &absSum);
      ASSERT_TRUE(closeRel(dst.at(x, y), sum / norm, absSum / norm)) << x << "," << y;
    }
  EXPECT_TRUE(dst.frameIntact());
}

// On the 1x1 and 5x3 planes the 5x5 mask reaches outside at each pixel, so the result there always
// depends on the margin.
INSTANTIATE_TEST_SUITE_P(Sizes, GaussTest,
                         ::testing::Combine(::testing::Values(GaussCase{1, 1}, GaussCase{5, 3},
                                                              GaussCase{37, 21},
                                                              GaussCase{263, 4}),
                                            ::testing::Bool()), zvtest::ParamName());

// Hand-made sums for the 3x3 ties: a single centre value v gives sum 4v.
TEST(GaussRounding, ThreeByThreeTiesGoToEven) {
  struct Row {
    int centre, want;
  };
  // 4*2/16 = 0.5 -> 0; 4*6/16 = 1.5 -> 2; 4*10/16 = 2.5 -> 2; 4*-2/16 = -0.5 -> 0; -6 -> -2.
  const Row rows[] = {{2, 0}, {6, 2}, {10, 2}, {-2, 0}, {-6, -2}};
  for (const Row& r : rows) {
    Ipp16s src[9] = {0, 0, 0, 0, Ipp16s(r.centre), 0, 0, 0, 0};
    // 99 is not among the expected values, so an output that was not written is noticed.
    Ipp16s dst = 99;
    // src + 4 is the centre of the 3x3 block, and the step of 6 bytes is one row of three samples,
    // so the mask covers exactly the nine elements.
    ASSERT_EQ(ippiFilterGauss_16s_C1R(src + 4, 6, &dst, 2, {1, 1}, ippMskSize3x3), ippStsNoErr);
    EXPECT_EQ(dst, r.want) << r.centre;
  }
}

TEST(GaussErrors, OtherMasksAreRefused) {
  Ipp8u s[25] = {}, d = 0;
  // s + 12 is the centre of a 5x5 block, which leaves the mask size as the only bad argument.
  EXPECT_EQ(ippiFilterGauss_8u_C1R(s + 12, 5, &d, 1, {1, 1}, ippMskSize1x3), ippStsMaskSizeErr);
  EXPECT_EQ(ippiFilterGauss_8u_C1R(nullptr, 5, &d, 1, {1, 1}, ippMskSize3x3), ippStsNullPtrErr);
}

}  // namespace
