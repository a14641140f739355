// Noise model of a plane: flat grey gives zeros, noise growing with brightness gives
// black below mid below white (within the 0.1..8 clamp), too few mid-band pixels fall
// back on the wide band's level or on 0.005.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "testkit/float_plane.h"
#include "zvenhlib/hu4/noise_band_estimator.h"
#include "zvenhlib/hu4/noise_levels.h"

namespace {

using zvtest::makePlane;

TEST(NoiseLevels, FlatGreyGivesZeros) {
  auto plane = makePlane(64, 64, [](int, int) { return 0.5f; });
  float black = -1, mid = -1, white = -1;
  EXPECT_EQ(estimateNoiseLevels(*plane, &black, &mid, &white), 1);
  EXPECT_EQ(black, 0.0f);
  EXPECT_EQ(mid, 0.0f);
  EXPECT_EQ(white, 0.0f);
}

// Columns sweep the levels 0.05..0.95; the noise is 0.002 + 0.02 x level.
TEST(NoiseLevels, NoiseGrowingWithBrightness) {
  std::mt19937 rng(4);
  std::normal_distribution<float> n(0.0f, 1.0f);
  auto plane = makePlane(400, 300, [&](int x, int) {
    const float level = 0.05f + 0.9f * float(x / 40) / 9.0f;  // ten flat stripes
    return level + (0.002f + 0.02f * level) * n(rng);
  });
  float black = 0, mid = 0, white = 0;
  estimateNoiseLevels(*plane, &black, &mid, &white);
  EXPECT_NEAR(mid, 0.012f, 0.003f);
  EXPECT_LT(black, mid);
  EXPECT_GT(white, mid);
  EXPECT_GE(black, 0.1f * mid);
  EXPECT_LE(white, 8.0f * mid);
}

// Every pixel dark (0.15): the mid band is empty, so all three take the 0.1..0.9 band.
TEST(NoiseLevels, EmptyMidBandFallsBackOnTheWideBand) {
  std::mt19937 rng(8);
  std::normal_distribution<float> n(0.0f, 0.004f);
  auto plane = makePlane(120, 100, [&](int, int) { return 0.15f + n(rng); });
  NoiseBandEstimator wide(0.15f, 0.1f, 0.9f);
  const float expected = wide.estimate(*plane);
  ASSERT_GE(wide.sampleCount, 30.0f);
  float black = 0, mid = 0, white = 0;
  estimateNoiseLevels(*plane, &black, &mid, &white);
  EXPECT_EQ(mid, expected);
  EXPECT_EQ(black, expected);
  EXPECT_EQ(white, expected);
}

// Black everywhere: not even the wide band has 30 pixels, so 0.005 for all three.
TEST(NoiseLevels, NothingInTheWideBandFallsBackOnFiveThousandths) {
  auto plane = makePlane(80, 80, [](int x, int y) { return 0.02f * float((x + y) % 3); });
  float black = 0, mid = 0, white = 0;
  estimateNoiseLevels(*plane, &black, &mid, &white);
  EXPECT_EQ(black, 0.005f);
  EXPECT_EQ(mid, 0.005f);
  EXPECT_EQ(white, 0.005f);
}

}  // namespace
