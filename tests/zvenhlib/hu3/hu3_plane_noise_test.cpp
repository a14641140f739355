// Tests of the plane noise measurements: the known noise of a synthetic plane is found,
// the two-scale record has its layout, and missing planes are refused.
#include "zvenhlib/hu3/hu3_plane_noise.h"

#include <gtest/gtest.h>

#include <random>

#include "tests/support/param_names.h"
#include "zvenhlib/hu3/luma_noise_estimator.h"

namespace {

void fillNoisy(GIMG<float>& p, int w, int h, float level, float sigma, unsigned seed) {
  std::mt19937 rng(seed);
  std::normal_distribution<float> n(0.0f, sigma);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) p.row(y)[x] = level + n(rng);
}

class PlaneNoise : public ::testing::TestWithParam<float> {};

TEST_P(PlaneNoise, FindsTheAddedNoise) {
  const float sigma = GetParam();
  GIMG<float> p(128, 96);
  fillNoisy(p, 128, 96, 0.5f, sigma, 3);
  float single = 0.0f;
  ASSERT_EQ(hu3EstimatePlane(&p, &single), 1);
  EXPECT_NEAR(single, sigma, 0.3f * sigma);

  float two[2] = {};
  ASSERT_EQ(estimateImageNoise(&p, two), 1);
  EXPECT_FLOAT_EQ(two[0], single);
  EXPECT_GE(two[1], 0.0f);
  EXPECT_LE(two[1], 1.5f);

  float rec[6] = {-1, -1, -1, -1, -1, -1};
  ASSERT_EQ(hu3EstimateTwoScale(&p, rec), 1);
  EXPECT_NEAR(rec[0], 0.5f, 0.01f);
  EXPECT_EQ(rec[0], rec[3]);
  EXPECT_NEAR(rec[1], 1.5f * single, 1e-6f);  // even sides: the base is the plane
  // The half-size level is a blurred, decimated plane: less noise.
  EXPECT_LT(rec[4], rec[1]);
  EXPECT_GT(rec[4], 0.0f);
}

INSTANTIATE_TEST_SUITE_P(Sigmas, PlaneNoise, ::testing::Values(0.01f, 0.03f), zvtest::ParamName());

TEST(PlaneNoise, MissingPlanesAreRefused) {
  float out[6] = {7, 7, 7, 7, 7, 7};
  EXPECT_EQ(hu3EstimatePlane(nullptr, out), 0);
  EXPECT_EQ(estimateImageNoise(nullptr, out), 0);
  EXPECT_EQ(hu3EstimateTwoScale(nullptr, out), 0);
  for (float v : out) EXPECT_EQ(v, 7.0f);
}

}  // namespace
