// The luma-plane estimators: the all-masked histogram, mask refusals, the restored
// plane, the noise-shape table and the block estimator.
#include "tests/support/param_names.h"
#include "zvenhlib/hu3/luma_noise_estimator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

namespace {

void fillPlane(GIMG<float>& p, float value, float sigma, unsigned seed) {
  std::mt19937 rng(seed);
  std::normal_distribution<float> noise(0.0f, sigma);
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) p.row(y)[x] = value + (sigma > 0 ? noise(rng) : 0.0f);
}

struct MaskedCase {
  int width, height;
  float value;
};

class AllMasked : public ::testing::TestWithParam<MaskedCase> {};

// With the bright limit at 0 every pixel of a constant plane is masked: no bin counts, the
// walk ends at the last level and sigma = (32767 + V/2 - 1) / 32767 x 1.54, where V comes
// from the mean of A = residual medians (0 inside) with the scaled luma in its 2-pixel frame.
TEST_P(AllMasked, GivesTheLastLevel) {
  const MaskedCase c = GetParam();
  GIMG<float> y(c.width, c.height);
  fillPlane(y, c.value, 0.0f, 1);
  LumaNoiseEstimator e;
  e.highFactor = 0.0f;
  const float s = e.estimate(y);

  const double scaled = std::nearbyint(double(c.value * 32767.0f));
  const double frame = double(c.width) * c.height - double(c.width - 4) * (c.height - 4);
  const double meanA = scaled * frame / (double(c.width) * c.height);
  const float range = std::min(2.0f * float(meanA), 32767.0f);
  const int v = std::max(1, int(range / 110.0f));
  const float expected = (32767.0f + 0.5f * float(v) - 1.0f) / 32767.0f * 1.54f;
  EXPECT_FLOAT_EQ(s, expected);
  EXPECT_EQ(e.sigma, s);
  EXPECT_NEAR(e.meanLevel, c.value, 1e-4f);
  EXPECT_NEAR(e.minLevel, c.value, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Planes, AllMasked,
                         ::testing::Values(MaskedCase{16, 16, 0.5f}, MaskedCase{40, 9, 0.25f},
                                           MaskedCase{9, 33, 0.9f}, MaskedCase{64, 64, 0.002f}), zvtest::ParamName());

// A plane of zeros: no residual, bin width 1, every sample counted in bin 1, so sigma is
// half a level: 0.5 / 32767 x 1.54.
TEST(LumaNoiseEstimator, ZeroPlaneGivesHalfALevel) {
  GIMG<float> y(64, 48);
  fillPlane(y, 0.0f, 0.0f, 1);
  LumaNoiseEstimator e;
  const float s = e.estimate(y);
  EXPECT_FLOAT_EQ(s, 0.5f / 32767.0f * 1.54f);
  EXPECT_NEAR(s, 2.35e-5f, 1e-7f);
  EXPECT_EQ(e.meanLevel, 0.0f);
}

TEST(LumaNoiseEstimator, RefusesOtherMasksAndRestoresThePlane) {
  GIMG<float> y(48, 40);
  fillPlane(y, 0.4f, 0.03f, 4);
  std::vector<float> before;
  for (int r = 0; r < y.height; ++r) before.insert(before.end(), y.row(r), y.row(r) + y.width);

  LumaNoiseEstimator e;
  e.maskKind = 7;
  EXPECT_EQ(e.estimate(y), -1.0f);
  e.maskKind = 3;
  const float s3 = e.estimate(y);
  EXPECT_GT(s3, 0.0f);
  float worst = 0.0f;
  for (int r = 0; r < y.height; ++r)
    for (int x = 0; x < y.width; ++x)
      worst = std::max(worst, std::abs(y.row(r)[x] - before[std::size_t(r) * y.width + x]));
  EXPECT_LT(worst, 1e-6f);
}

// The plane's region is what gets measured: a noisy region inside a clean frame.
TEST(LumaNoiseEstimator, MeasuresTheRegionOfInterest) {
  GIMG<float> y(80, 80);
  fillPlane(y, 0.5f, 0.0f, 1);
  GIMG<float> inner(60, 60, y.row(10) + 10, y.step);
  fillPlane(inner, 0.5f, 0.04f, 2);
  LumaNoiseEstimator whole, roi;
  y.setROI(10, 10);
  y.roiWidth = y.roiHeight = 60;
  const float sRoi = roi.estimate(y);
  y.resetROI();
  const float sFull = whole.estimate(y);
  EXPECT_NEAR(sRoi, 0.04f, 0.01f);
  EXPECT_NE(sRoi, sFull);
}

struct ShapeCase {
  float ratio, shape;
};

class NoiseShape : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(NoiseShape, InterpolatesTheRatioTable) {
  EXPECT_NEAR(LumaNoiseEstimator::shapeOfRatio(GetParam().ratio), GetParam().shape, 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(Table, NoiseShape,
                         ::testing::Values(ShapeCase{0.95f, 0.0f}, ShapeCase{0.88206f, 0.5f},
                                           ShapeCase{0.85f, 0.5f}, ShapeCase{0.82103f, 0.5f},
                                           ShapeCase{0.72558f, 0.6f}, ShapeCase{0.773305f, 0.55f},
                                           ShapeCase{0.44766f, 0.95f},  // halfway between R5 and R6
                                           ShapeCase{0.28241f, 1.4f}, ShapeCase{0.25626f, 1.5f},
                                           ShapeCase{0.1f, 1.5f}), zvtest::ParamName());

TEST(LumaNoiseEstimator, TwoScaleGivesTheFiveMaskEstimateAndAShape) {
  GIMG<float> y(96, 96);
  fillPlane(y, 0.45f, 0.03f, 8);
  LumaNoiseEstimator e;
  float out[2] = {};
  EXPECT_EQ(e.estimateTwoScale(y, out), 1);
  EXPECT_EQ(e.maskKind, 5);
  LumaNoiseEstimator plain;
  EXPECT_EQ(out[0], plain.estimate(y));
  EXPECT_GE(out[1], 0.0f);
  EXPECT_LE(out[1], 1.5f);
}

struct BlockCase {
  int size;
  float sigma;
  float low, high;  // band of the block estimate
};

class BlockEstimate : public ::testing::TestWithParam<BlockCase> {};

TEST_P(BlockEstimate, TracksTheNoiseOrReportsNone) {
  const BlockCase c = GetParam();
  GIMG<float> y(c.size, c.size);
  fillPlane(y, 0.4f, c.sigma, 12);
  LumaNoiseEstimator e;
  const float s = e.estimateBlocks(y);
  EXPECT_GE(s, c.low);
  EXPECT_LE(s, c.high);
}

// A block's mean |difference| of two residuals is about 1.13 sigma of the noise; the
// smallest of many blocks lies below it.
INSTANTIATE_TEST_SUITE_P(Cases, BlockEstimate,
                         ::testing::Values(BlockCase{36, 0.02f, 1e-5f, 1e-5f},   // h - 32 <= 4
                                           BlockCase{6, 0.02f, 1e-5f, 1e-5f},    // below the medians
                                           BlockCase{80, 0.01f, 0.005f, 0.015f},
                                           BlockCase{80, 0.04f, 0.02f, 0.06f}), zvtest::ParamName());

}  // namespace
