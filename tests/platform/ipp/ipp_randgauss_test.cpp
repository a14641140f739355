// Gaussian noise: sample mean and spread, determinism by seed, seed advance, integer
// rounding and saturation, untouched fourth channel.
#include "platform/ipp/ipp_randgauss.h"
#include "tests/support/param_names.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

struct NoiseCase {
  float mean, stdev;
  unsigned seed;
};
class GaussNoise : public ::testing::TestWithParam<NoiseCase> {};

// Checks the distribution on 204800 samples, then runs the same seed and a neighbouring seed
// again. The seeds are fixed, so the statistical limits either hold on every run or on none.
TEST_P(GaussNoise, SampleMomentsMatchAndTheSeedDecides) {
  const NoiseCase c = GetParam();
  const int w = 512, h = 400, stride = 520;  // padded rows
  // The image starts at 1 and not at 0 so that the test can tell noise added to the pixels from
  // noise written over them; the loop subtracts the 1 again.
  std::vector<float> img(stride * h, 1.0f);
  unsigned seed = c.seed;
  ASSERT_EQ(ippStsNoErr, ippiAddRandGauss_Direct_32f_C1IR(img.data(), stride * 4, {w, h}, c.mean, c.stdev, &seed));
  EXPECT_NE(c.seed, seed) << "seed advances";
  double sum = 0, sq = 0, tail = 0;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const double v = img[y * stride + x] - 1.0;
      sum += v;
      sq += v * v;
      if (std::fabs(v - c.mean) > 2 * c.stdev) tail += 1;
    }
    for (int x = w; x < stride; ++x) ASSERT_EQ(1.0f, img[y * stride + x]) << "padding";
  }
  const double n = double(w) * h, mean = sum / n, sd = std::sqrt(sq / n - mean * mean);
  // Five standard errors of the mean: for a deviation of 1 that is 5 / 452.5, about 0.011. The
  // added 1e-6 allows for float rounding.
  EXPECT_NEAR(c.mean, mean, 5.0 * c.stdev / std::sqrt(n) + 1e-6);
  EXPECT_NEAR(c.stdev, sd, 0.01 * c.stdev);
  // Mean and deviation alone would also fit other distributions. Uniform noise of the same
  // deviation ends at 1.73 deviations and would give a share of zero here.
  EXPECT_NEAR(0.0455, tail / n, 0.003);  // share beyond two standard deviations

  std::vector<float> again(stride * h, 1.0f), other(stride * h, 1.0f);
  unsigned s2 = c.seed, s3 = c.seed + 1;
  EXPECT_EQ(ippStsNoErr, ippiAddRandGauss_Direct_32f_C1IR(again.data(), stride * 4, {w, h}, c.mean, c.stdev, &s2));
  EXPECT_EQ(ippStsNoErr, ippiAddRandGauss_Direct_32f_C1IR(other.data(), stride * 4, {w, h}, c.mean, c.stdev, &s3));
  EXPECT_EQ(img, again);
  // The seed left behind must repeat too, otherwise a chain of calls would part after the first
  // one.
  EXPECT_EQ(seed, s2);
  int same = 0;
  for (int i = 0; i < stride * h; ++i) same += (img[i] == other[i]);
  // The 8 padding samples of each of the 400 rows are equal in both images and are allowed for:
  // 2080 + 3200 = 5280 of the 208000 samples may match.
  EXPECT_LT(same, stride * h / 100 + (stride - w) * h) << "another seed gives other numbers";
}

// Seed 0 is among the cases because a generator whose state sticks at zero would fail the check
// that the seed advances.
INSTANTIATE_TEST_SUITE_P(Params, GaussNoise,
                         ::testing::Values(NoiseCase{0.f, 1.f, 1u}, NoiseCase{0.5f, 2.f, 12345u},
                                           NoiseCase{0.f, 0.025f, 0xdeadbeefu}, NoiseCase{-3.f, 0.1f, 0u}),
                         zvtest::ParamName());

TEST(GaussNoiseSeed, ConsecutiveCallsContinueWithFreshNumbers) {
  std::vector<float> a(1000, 0.f), b(1000, 0.f);
  unsigned seed = 77;
  EXPECT_EQ(ippStsNoErr, ippiAddRandGauss_Direct_32f_C1IR(a.data(), 4000, {1000, 1}, 0.f, 1.f, &seed));
  // Passes on the seed as the first call left it; starting again from 77 would repeat the same
  // numbers.
  EXPECT_EQ(ippStsNoErr, ippiAddRandGauss_Direct_32f_C1IR(b.data(), 4000, {1000, 1}, 0.f, 1.f, &seed));
  EXPECT_NE(a, b);
}

TEST(GaussNoiseInteger, RoundsAndSaturates) {
  std::vector<Ipp16s> v = {32767, -32768, 0, 100};
  unsigned seed = 5;
  // With a deviation of 0 each sample just gets the mean added: 32767 + 30000 is held at 32767,
  // while -32768 + 30000 = -2768 fits and is kept.
  ASSERT_EQ(ippStsNoErr, ippiAddRandGauss_Direct_16s_C1IR(v.data(), 8, {4, 1}, 30000, 0, &seed));
  EXPECT_EQ(32767, v[0]);
  EXPECT_EQ(-2768, v[1]);
  EXPECT_EQ(30000, v[2]);
  EXPECT_EQ(30100, v[3]);
  std::vector<Ipp16s> n(5000, 0);
  seed = 9;
  ASSERT_EQ(ippStsNoErr, ippiAddRandGauss_Direct_16s_C1IR(n.data(), 10000, {5000, 1}, 0, 3, &seed));
  double sum = 0, sq = 0;
  for (Ipp16s s : n) {
    sum += s;
    sq += double(s) * s;
  }
  EXPECT_NEAR(0.0, sum / 5000, 0.2);
  // Rounding to whole numbers adds about 1/12 to the variance of 9.
  EXPECT_NEAR(9.0 + 1.0 / 12, sq / 5000, 0.6);  // variance of the rounded values
}

TEST(GaussNoiseFourChannel, AlphaUntouchedAndColoursSaturate) {
  std::vector<Ipp8u> px(4 * 300);
  for (int i = 0; i < 300; ++i) {
    px[4 * i] = 250;
    px[4 * i + 1] = 5;
    px[4 * i + 2] = 128;
    // The cast wraps after 255, so pixel 256 has alpha 0 again; the check below applies the same
    // cast.
    px[4 * i + 3] = static_cast<Ipp8u>(i);
  }
  unsigned seed = 3;
  ASSERT_EQ(ippStsNoErr, ippiAddRandGauss_Direct_8u_AC4IR(px.data(), 4 * 300, {300, 1}, 0, 20, &seed));
  int high = 0, low = 0;
  for (int i = 0; i < 300; ++i) {
    EXPECT_EQ(static_cast<Ipp8u>(i), px[4 * i + 3]);
    high += px[4 * i] == 255;
    low += px[4 * i + 1] == 0;
  }
  // A value of 250 reaches 255 once the noise is above about 4.5, or 0.225 deviations, which
  // happens for some 41 percent of samples: about 123 of 300. The low channel mirrors this at 0.
  EXPECT_GT(high, 100);
  EXPECT_GT(low, 100);
  std::vector<Ipp16s> s(8, 7);
  ASSERT_EQ(ippStsNoErr, ippiAddRandGauss_Direct_16s_AC4IR(s.data(), 16, {2, 1}, 1, 0, &seed));
  EXPECT_EQ((std::vector<Ipp16s>{8, 8, 8, 7, 8, 8, 8, 7}), s);
}

TEST(GaussNoiseArgs, BadArgumentsAreRefused) {
  float v[2] = {};
  unsigned seed = 1;
  EXPECT_EQ(ippStsNullPtrErr, ippiAddRandGauss_Direct_32f_C1IR(v, 8, {2, 1}, 0, 1, nullptr));
  EXPECT_EQ(ippStsNullPtrErr, ippiAddRandGauss_Direct_32f_C1IR(nullptr, 8, {2, 1}, 0, 1, &seed));
  EXPECT_EQ(ippStsSizeErr, ippiAddRandGauss_Direct_32f_C1IR(v, 8, {0, 1}, 0, 1, &seed));
  EXPECT_EQ(ippStsBadArgErr, ippiAddRandGauss_Direct_32f_C1IR(v, 8, {2, 1}, 0, -1, &seed));
  // Refused calls must leave the seed as it was.
  EXPECT_EQ(1u, seed);
}

}  // namespace
