// Gaussian pyramid steps against the definition: reduction = 5x5 binomial blur
// of the reflect-101 extended source sampled at even positions; expansion = the
// zero-inserted, reflect-101 extended source blurred with 4 x the same kernel.
#include "filter_test_support.h"
#include "tests/support/param_names.h"

#include <cmath>
#include <tuple>

using namespace zvtest;

namespace {

// One axis of the separable kernel; the five weights sum to 1, so the product kW[i] * kW[j] also
// sums to 1 over the 5x5 window and a reduction keeps a constant plane's level.
const double kW[5] = {1 / 16.0, 4 / 16.0, 6 / 16.0, 4 / 16.0, 1 / 16.0};

// Mirrors an index about the edge samples without repeating them: with n = 5, -2 becomes 2 and 6
// becomes 2 * 4 - 6 = 2.
int reflect101(int i, int n) {
  // With a single sample the mirror maps 1 to -1 and back again, so the loop below would never
  // end.
  if (n == 1) return 0;
  // A narrow plane can need more than one mirror: with n = 2, 3 becomes -1, then 1.
  while (i < 0 || i >= n) {
    if (i < 0) i = -i;
    if (i >= n) i = 2 * (n - 1) - i;
  }
  return i;
}

// Output x is centred on source column 2 * x. The same weights summed over absolute values go to
// `scale`, because signed samples can cancel to a sum near zero, which is a poor base for a
// relative tolerance.
double downRef(const Plane<float>& s, int x, int y, double* scale) {
  double sum = 0, a = 0;
  for (int j = 0; j < 5; ++j)
    for (int i = 0; i < 5; ++i) {
      const double v = s.at(reflect101(2 * x + i - 2, s.width()), reflect101(2 * y + j - 2, s.height()));
      sum += kW[i] * kW[j] * v;
      a += kW[i] * kW[j] * std::fabs(v);
    }
  *scale = a;
  return sum;
}

// Zero-inserted source at fine position (p, q), extended by reflect-101 in the
// source's own grid.
double upsampled(const Plane<float>& s, int p, int q) {
  // Odd fine positions hold the inserted zeros; the bit test also works for negative p and q.
  if ((p & 1) || (q & 1)) return 0.0;
  const int px = p >= 0 ? p / 2 : -((-p) / 2);
  const int qy = q >= 0 ? q / 2 : -((-q) / 2);
  // Mirroring happens after halving, on the coarse index. With width 4, fine position 8 is coarse
  // 4, which mirrors to 2; mirroring on the fine grid of 8 would give 6, thus coarse 3.
  return s.at(reflect101(px, s.width()), reflect101(qy, s.height()));
}

double upRef(const Plane<float>& s, int x, int y, double* scale) {
  double sum = 0, a = 0;
  for (int j = 0; j < 5; ++j)
    for (int i = 0; i < 5; ++i) {
      const double v = upsampled(s, x + i - 2, y + j - 2);
      // Along each axis the taps that meet real samples sum to 1/2, either 1 + 6 + 1 or 4 + 4
      // sixteenths, so a quarter of the 2-D weight remains and the factor 4 restores unit gain.
      sum += 4 * kW[i] * kW[j] * v;
      a += 4 * kW[i] * kW[j] * std::fabs(v);
    }
  *scale = a;
  return sum;
}

std::vector<Ipp8u> buffer(bool down, int width) {
  // Starts negative so that a query that reports success without writing the size fails the check
  // below.
  int bytes = -1;
  const IppStatus st = down ? ippiPyrDownGetBufSize_Gauss5x5(width, ipp32f, 1, &bytes)
                            : ippiPyrUpGetBufSize_Gauss5x5(width, ipp32f, 1, &bytes);
  EXPECT_EQ(st, ippStsNoErr);
  EXPECT_GE(bytes, 0);
  // At least one byte, so that data() is not null even when the query answers 0.
  return std::vector<Ipp8u>(size_t(std::max(bytes, 1)));
}

class PyramidTest : public ::testing::TestWithParam<std::tuple<int, int>> {};

TEST_P(PyramidTest, DownMatchesDefinition) {
  const auto [w, h] = GetParam();
  auto rng = seededRng(w, h, 1);
  Plane<float> src(w, h, 0, 1);
  src.randomize(rng, -3.0, 3.0);
  auto buf = buffer(true, w);
  // The sizes 1x1 and 1x6 end here, since halving 1 in integers gives 0.
  if (w < 2 || h < 2) {  // no half-size output: refused, nothing written
    OutPlane<float> none(1, 1);
    EXPECT_EQ(ippiPyrDown_Gauss5x5_32f_C1R(src.roi(), src.step(), none.roi(), none.step(),
                                           src.size(), buf.data()),
              ippStsSizeErr);
    EXPECT_EQ(none.at(0, 0), OutPlane<float>::kSentinel);
    return;
  }
  OutPlane<float> dst(w / 2, h / 2);
  ASSERT_EQ(ippiPyrDown_Gauss5x5_32f_C1R(src.roi(), src.step(), dst.roi(), dst.step(),
                                         src.size(), buf.data()),
            ippStsNoErr);
  for (int y = 0; y < h / 2; ++y)
    for (int x = 0; x < w / 2; ++x) {
      double scale = 0;
      const double want = downRef(src, x, y, &scale);
      ASSERT_TRUE(closeRel(dst.at(x, y), want, scale)) << x << "," << y;
    }
  EXPECT_TRUE(dst.frameIntact());
  // The free-size form covers the rounded-up half size.
  OutPlane<float> full((w + 1) / 2, (h + 1) / 2);
  // For 17x9 this gives 9x5 where the call above gave 8x4. The extra column is centred on source
  // column 16, so its taps at 17 and 18 mirror to 15 and 14.
  ASSERT_EQ(zvippPyrDown_Gauss5x5_32f_C1R(src.roi(), src.step(), src.size(), full.roi(),
                                          full.step(), full.size(), buf.data()),
            ippStsNoErr);
  for (int y = 0; y < full.height(); ++y)
    for (int x = 0; x < full.width(); ++x) {
      double scale = 0;
      const double want = downRef(src, x, y, &scale);
      ASSERT_TRUE(closeRel(full.at(x, y), want, scale)) << x << "," << y;
    }
  EXPECT_TRUE(full.frameIntact());
}

TEST_P(PyramidTest, UpMatchesDefinition) {
  const auto [w, h] = GetParam();
  auto rng = seededRng(w, h, 2);
  Plane<float> src(w, h, 0, 1);
  src.randomize(rng, -3.0, 3.0);
  auto buf = buffer(false, w);
  OutPlane<float> dst(2 * w, 2 * h);
  ASSERT_EQ(ippiPyrUp_Gauss5x5_32f_C1R(src.roi(), src.step(), dst.roi(), dst.step(), src.size(),
                                       buf.data()),
            ippStsNoErr);
  OutPlane<float> odd(2 * w + 1, 2 * h + 1);
  ASSERT_EQ(zvippPyrUp_Gauss5x5_32f_C1R(src.roi(), src.step(), src.size(), odd.roi(), odd.step(),
                                        odd.size(), buf.data()),
            ippStsNoErr);
  // One pass over the larger odd size serves both outputs; the last row and column exist only in
  // `odd`, hence the bounds test before reading `dst`.
  for (int y = 0; y < 2 * h + 1; ++y)
    for (int x = 0; x < 2 * w + 1; ++x) {
      double scale = 0;
      const double want = upRef(src, x, y, &scale);
      if (x < 2 * w && y < 2 * h) {
        ASSERT_TRUE(closeRel(dst.at(x, y), want, scale)) << x << "," << y;
      }
      ASSERT_TRUE(closeRel(odd.at(x, y), want, scale)) << "odd " << x << "," << y;
    }
  EXPECT_TRUE(dst.frameIntact());
  EXPECT_TRUE(odd.frameIntact());
}

// Exercises the unit gain of the expansion up to the borders, without the reference functions.
TEST_P(PyramidTest, ConstantPlaneStaysConstant) {
  const auto [w, h] = GetParam();
  Plane<float> src(w, h, 0, 1);
  src.fill(0.75f);
  auto up = buffer(false, w);
  OutPlane<float> big(2 * w, 2 * h);
  ASSERT_EQ(ippiPyrUp_Gauss5x5_32f_C1R(src.roi(), src.step(), big.roi(), big.step(), src.size(),
                                       up.data()),
            ippStsNoErr);
  for (int y = 0; y < 2 * h; ++y)
    for (int x = 0; x < 2 * w; ++x) ASSERT_NEAR(big.at(x, y), 0.75f, 1e-6f);
}

// A side of 1 reaches the single-sample case of reflect101, a side of 2 needs repeated mirroring,
// and odd sides make the two reduced sizes differ.
INSTANTIATE_TEST_SUITE_P(Sizes, PyramidTest,
                         ::testing::Values(std::make_tuple(1, 1), std::make_tuple(2, 2),
                                           std::make_tuple(3, 5), std::make_tuple(16, 16),
                                           std::make_tuple(17, 9), std::make_tuple(64, 33),
                                           std::make_tuple(1, 6)), zvtest::ParamName());

TEST(PyramidErrors, QueriesAndSizes) {
  int bytes = 0;
  EXPECT_EQ(ippiPyrDownGetBufSize_Gauss5x5(0, ipp32f, 1, &bytes), ippStsSizeErr);
  EXPECT_EQ(ippiPyrUpGetBufSize_Gauss5x5(8, ipp32f, 1, nullptr), ippStsNullPtrErr);
  // Only a refusal is required here, not a particular status.
  EXPECT_NE(ippiPyrUpGetBufSize_Gauss5x5(8, ipp8u, 1, &bytes), ippStsNoErr);
  float s[4] = {}, d[4] = {};
  Ipp8u buf[256];
  EXPECT_EQ(ippiPyrDown_Gauss5x5_32f_C1R(s, 4, d, 4, {1, 1}, buf), ippStsSizeErr);
  // Steps are in bytes, so 8 is two floats; sizes and steps fit the arrays, leaving the null work
  // buffer as the reason for refusal.
  EXPECT_EQ(ippiPyrDown_Gauss5x5_32f_C1R(s, 8, d, 4, {2, 2}, nullptr), ippStsNullPtrErr);
  // A 2x2 source expands to 4x4 or 5x5 in the tests above, not 6x2. `d` holds four floats, so the
  // refusal must come before any write.
  EXPECT_EQ(zvippPyrUp_Gauss5x5_32f_C1R(s, 8, {2, 2}, d, 24, {6, 2}, buf), ippStsSizeErr);
}

}  // namespace
