// Band noise estimator: the level of white noise on a flat plane, the band and flatness
// selections, three planes selected on the first, empty bands and tiny planes, and the
// same bits at any thread count.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "testkit/float_plane.h"
#include "tests/support/param_names.h"
#include "platform/omp/thread_count_scope.h"
#include "zvenhlib/hu4/noise_band_estimator.h"

namespace {

using zvtest::makePlane;

// A plane of `level` plus N(0, sigma^2) noise of a fixed seed.
std::unique_ptr<GIMG<float>> noisyPlane(int w, int h, float level, float sigma, unsigned seed) {
  std::mt19937 rng(seed);
  std::normal_distribution<float> n(0.0f, sigma);
  return makePlane(w, h, [&](int, int) { return level + n(rng); });
}

TEST(NoiseBandEstimator, ConstructorFields) {
  NoiseBandEstimator e(0.15f, 0.3f, 0.7f);
  EXPECT_EQ(e.fraction, 0.15f);
  EXPECT_FLOAT_EQ(e.meanLevel, (std::sqrt(0.3f) + std::sqrt(0.7f)) / 2);
  EXPECT_EQ(e.sampleCount, 0.0f);
  const float kernel[9] = {1, -2, 1, -2, 4, -2, 1, -2, 1};
  for (int i = 0; i < 9; ++i) EXPECT_EQ(e.kernel[i], kernel[i]);
  EXPECT_EQ(e.histogram.size(), 258u);
  EXPECT_EQ(e.levels.size(), 258u);
}

struct WhiteNoiseCase {
  const char* name;
  float level, sigma;
};

class NoiseBandWhiteNoise : public ::testing::TestWithParam<WhiteNoiseCase> {};

// The mean |second difference| of white noise is 6 sqrt(2 / pi) sigma = 4.79 sigma, so the
// estimate is close to sigma (a little lower: the flattest pixels are the quieter ones).
TEST_P(NoiseBandWhiteNoise, EstimatesTheNoiseOfAFlatPlane) {
  const WhiteNoiseCase& c = GetParam();
  auto plane = noisyPlane(200, 150, c.level, c.sigma, 7);
  NoiseBandEstimator e(0.15f, 0.1f, 0.9f);
  const float s = e.estimate(*plane);
  EXPECT_NEAR(s / c.sigma, 0.95, 0.1);
  EXPECT_NEAR(e.meanLevel, std::sqrt(c.level), 0.01);
  // At least the flattest 15 % of the 196 x 146 gradient pixels; gradients quantised to
  // whole steps tie, so the limit often takes in more.
  EXPECT_GE(e.sampleCount, 0.15f * 196 * 146 - 1);
}

INSTANTIATE_TEST_SUITE_P(Levels, NoiseBandWhiteNoise,
                         ::testing::Values(WhiteNoiseCase{"dark", 0.2f, 0.004f}, WhiteNoiseCase{"mid", 0.5f, 0.01f},
                                           WhiteNoiseCase{"bright", 0.8f, 0.03f}),
                         zvtest::ParamName());

TEST(NoiseBandEstimator, PlaneOutsideTheBandGivesNothing) {
  auto plane = noisyPlane(64, 64, 0.95f, 0.005f, 3);
  NoiseBandEstimator e(0.15f, 0.3f, 0.7f);
  EXPECT_EQ(e.estimate(*plane), 0.0f);
  EXPECT_EQ(e.sampleCount, 0.0f);
  EXPECT_EQ(e.meanLevel, 0.0f);
}

TEST(NoiseBandEstimator, FlatPlaneHasNoNoise) {
  auto plane = makePlane(64, 48, [](int, int) { return 0.5f; });
  NoiseBandEstimator e(0.15f, 0.3f, 0.7f);
  EXPECT_EQ(e.estimate(*plane), 0.0f);
  EXPECT_EQ(e.sampleCount, 60.0f * 44);  // every gradient pixel is flat
  EXPECT_FLOAT_EQ(e.meanLevel, std::sqrt(0.5f));
}

TEST(NoiseBandEstimator, PlanesTooSmallForAGradientGiveNothing) {
  auto plane = makePlane(4, 40, [](int x, int) { return 0.5f + 0.01f * x; });
  NoiseBandEstimator e(0.15f, 0.1f, 0.9f);
  EXPECT_EQ(e.estimate(*plane), 0.0f);
  EXPECT_EQ(e.sampleCount, 0.0f);
}

// Left half flat with little noise, right half a ramp with four times more: the flattest
// pixels lie mostly on the left, so the estimate stays near the left half's noise.
TEST(NoiseBandEstimator, MeasuresOnlyTheFlattestPixels) {
  std::mt19937 rng(11);
  std::normal_distribution<float> n(0.0f, 1.0f);
  auto plane = makePlane(200, 120, [&](int x, int y) {
    return x < 100 ? 0.5f + 0.005f * n(rng) : 0.15f + 0.006f * float(y) + 0.02f * n(rng);
  });
  NoiseBandEstimator e(0.15f, 0.1f, 0.9f);
  const float s = e.estimate(*plane);
  EXPECT_GT(s, 0.004f);
  EXPECT_LT(s, 0.0065f);
}

// Three planes: selection and band on plane 0, each plane's own second differences.
TEST(NoiseBandEstimator, ThreePlanesSelectOnTheFirst) {
  auto p0 = noisyPlane(160, 120, 0.5f, 0.01f, 1);
  auto p1 = noisyPlane(160, 120, -0.2f, 0.02f, 2);  // outside the band: not selected on
  auto p2 = noisyPlane(160, 120, 0.0f, 0.005f, 3);
  NoiseBandEstimator single(0.1f, 0.15f, 0.85f), triple(0.1f, 0.15f, 0.85f);
  const float s0 = single.estimate(*p0);
  const GIMG<float>* planes[3] = {p0.get(), p1.get(), p2.get()};
  float out[3];
  EXPECT_EQ(triple.estimate3(planes, out), 1);
  EXPECT_EQ(out[0], s0);
  EXPECT_EQ(triple.sampleCount, single.sampleCount);
  EXPECT_NEAR(out[1] / 0.02f, out[0] / 0.01f, 0.15);
  EXPECT_NEAR(out[2] / 0.005f, out[0] / 0.01f, 0.15);
}

TEST(NoiseBandEstimator, SameResultAtAnyThreadCount) {
  auto plane = noisyPlane(300, 211, 0.45f, 0.02f, 5);
  float one, eight, countOne, countEight;
  {
    zv::ThreadCountScope threads(1);
    NoiseBandEstimator e(0.15f, 0.1f, 0.9f);
    one = e.estimate(*plane);
    countOne = e.sampleCount;
  }
  {
    zv::ThreadCountScope threads(8);
    NoiseBandEstimator e(0.15f, 0.1f, 0.9f);
    eight = e.estimate(*plane);
    countEight = e.sampleCount;
  }
  EXPECT_EQ(one, eight);
  EXPECT_EQ(countOne, countEight);
}

}  // namespace
