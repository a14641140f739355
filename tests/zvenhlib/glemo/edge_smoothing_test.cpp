// The edge-smoothing tile: range and flow limits, texture shaping, spatial settings of
// decimated pictures, and what each stage does to a noisy step: cleaning flattens the
// noise, texture put back returns its fine part in proportion to its share, sharpness 0
// blurs the luma (the chroma noise stays) and the step.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <random>

#include "tests/support/param_names.h"
#include "zvenhlib/glemo/edge_smoothing.h"

namespace {

using zv::glemo::SmoothingSettings;

struct ShapeCase {
  const char* name;
  float t, exponent, expected;
};

class GlemoTextureShape : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(GlemoTextureShape, KeepsSignAndReference) {
  const ShapeCase& c = GetParam();
  EXPECT_NEAR(zv::glemo::shapeTexture(c.t, c.exponent), c.expected, 1e-6f);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GlemoTextureShape,
    ::testing::Values(ShapeCase{"referenceStays", 0.05f, 4.0f, 0.05f}, ShapeCase{"negativeReference", -0.05f, 0.25f, -0.05f},
                      ShapeCase{"weakLifted", 0.0125f, 0.5f, 0.025f}, ShapeCase{"weakSuppressed", 0.025f, 2.0f, 0.0125f},
                      ShapeCase{"negativeSuppressed", -0.025f, 2.0f, -0.0125f}, ShapeCase{"zero", 0.0f, 0.25f, 0.0f},
                      ShapeCase{"nanExponentKeeps", 0.02f, std::numeric_limits<float>::quiet_NaN(), 0.02f}),
    zvtest::ParamName());

TEST(GlemoSmoothing, RangeAndFlowLimits) {
  EXPECT_EQ(zv::glemo::rangeSigma(0.0f), 1.0f / 1024.0f);
  EXPECT_EQ(zv::glemo::rangeSigma(-3.0f), 1.0f / 1024.0f);
  EXPECT_EQ(zv::glemo::rangeSigma(std::numeric_limits<float>::quiet_NaN()), 1.0f / 1024.0f);
  EXPECT_EQ(zv::glemo::rangeSigma(0.05f), 0.05f);
  EXPECT_EQ(zv::glemo::rangeSigma(7.0f), 1.0f);
  EXPECT_EQ(zv::glemo::flowLength(0), 1.0f);
  EXPECT_EQ(zv::glemo::flowLength(3), 4.0f);
  EXPECT_EQ(zv::glemo::flowLength(-5), 1.0f);
  EXPECT_EQ(zv::glemo::flowLength(99), 17.0f);
}

// The walk's tiles: up to a reach of 256 pixels the smallest tile of 512 and 1024 whose
// overlap covers the reach, beyond it the largest; the first run's four passes and the
// strong settings (reach 254) as the program's runs take them.
TEST(GlemoSmoothing, TilesAreTheSmallestWhoseOverlapCoversTheReach) {
  for (float reach = 0.0f; reach <= 400.0f; reach += 0.5f) {
    const zv::glemo::SmoothingTiles t = zv::glemo::tilesFor(reach);
    const float overlap = float(t.size) * t.overlap;
    if (reach <= 256.0f) {
      EXPECT_GE(overlap, reach) << reach;
      EXPECT_LE(t.size, 1024) << reach;
      // Nothing smaller covers it: 512 by an eighth, then 1024 by an eighth.
      if (t.size == 1024) {
        EXPECT_GT(reach, 64.0f) << reach;
      }
      if (t.overlap > 0.125f) {
        EXPECT_GT(reach, 128.0f) << reach;
      }
    } else {
      EXPECT_EQ(t.size, 2048) << reach;
      EXPECT_EQ(t.overlap, 0.125f) << reach;
    }
  }
  const float thresholds[3] = {0.05f, 0.05f, 0.05f}, strongThresholds[3] = {0.15f, 0.15f, 0.15f};
  const float weights[3] = {1, 1, 1};
  SmoothingSettings firstRun, strong;
  ASSERT_TRUE(zv::glemo::smoothingSettingsOf(4, thresholds, 8, weights, 1.5f, 1, 0, 0.025f, 0, 1, 2, &firstRun));
  ASSERT_TRUE(zv::glemo::smoothingSettingsOf(8, strongThresholds, 25, weights, 1.5f, 3, 5, 0.025f, 1, 1, 2, &strong));
  EXPECT_EQ(zv::glemo::runTiles(firstRun, 1).size, 512);
  EXPECT_EQ(zv::glemo::runTiles(strong, 1).size, 1024);
  EXPECT_EQ(zv::glemo::runTiles(strong, 1).overlap, 0.25f);
}

TEST(GlemoSmoothing, DecimatedPicturesScaleTheSpatialSettings) {
  SmoothingSettings s;
  s.radius = 8.0f;
  s.edgeRadius = 1.5f;
  s.textureSize = 2.0f;
  const SmoothingSettings half = zv::glemo::forDecimation(s, 2);
  EXPECT_EQ(half.radius, 4.0f);
  EXPECT_EQ(half.edgeRadius, 0.75f);
  EXPECT_EQ(half.textureSize, 1.0f);
  EXPECT_EQ(half.pixelScale, 0.5f);
  EXPECT_EQ(zv::glemo::forDecimation(s, 1).radius, 8.0f);
  EXPECT_EQ(zv::glemo::forDecimation(s, 0).radius, 8.0f);
}

// Three planes of a grey step (0.3 | 0.7 at x = 48) with noise of sigma 0.04.
struct Tile {
  static constexpr int kW = 96, kH = 64;
  std::unique_ptr<GIMG<float>> p[3];
  Tile() {
    std::mt19937 rng(5);
    std::normal_distribution<float> noise(0.0f, 0.04f);
    for (auto& plane : p) {
      plane = std::make_unique<GIMG<float>>(kW, kH);
      for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) plane->row(y)[x] = (x < 48 ? 0.3f : 0.7f) + noise(rng);
    }
  }
  GIMG<float>* const* planes() {
    static thread_local GIMG<float>* ptrs[3];
    for (int k = 0; k < 3; ++k) ptrs[k] = p[k].get();
    return ptrs;
  }
  // RMS deviation from the step's levels, away from the step.
  double flatNoise() const {
    double sum = 0;
    int n = 0;
    for (int y = 8; y < kH - 8; ++y)
      for (int x = 8; x < kW - 8; ++x) {
        if (x > 40 && x < 56) continue;
        const float d = p[0]->row(y)[x] - (x < 48 ? 0.3f : 0.7f);
        sum += double(d) * d;
        ++n;
      }
    return std::sqrt(sum / n);
  }
  // Mean difference across the step (columns 46 and 49).
  double stepContrast() const {
    double sum = 0;
    for (int y = 8; y < kH - 8; ++y) sum += p[0]->row(y)[49] - p[0]->row(y)[46];
    return sum / (kH - 16);
  }
};

struct StageCase {
  const char* name;
  int passes;
  float texture, sharpness;
  double noiseMin, noiseMax;  // flat noise after, as a share of before
  double contrastMin;         // step contrast after, at least
};

class GlemoStage : public ::testing::TestWithParam<StageCase> {};

TEST_P(GlemoStage, ChangesTheNoisyStepAsExpected) {
  const StageCase& c = GetParam();
  Tile t;
  const double before = t.flatNoise();
  SmoothingSettings s;
  s.passes = c.passes;
  s.texture = c.texture;
  s.edgeSharpness = c.sharpness;
  zv::glemo::smoothTile(t.planes(), s);
  const double share = t.flatNoise() / before;
  EXPECT_GE(share, c.noiseMin);
  EXPECT_LE(share, c.noiseMax);
  EXPECT_GE(t.stepContrast(), c.contrastMin);
}

INSTANTIATE_TEST_SUITE_P(
    Stages, GlemoStage,
    ::testing::Values(StageCase{"nothing", 0, 0.0f, 1.0f, 0.99, 1.01, 0.35},
                      StageCase{"cleaning", 4, 0.0f, 1.0f, 0.0, 0.35, 0.35},
                      StageCase{"cleaningWithAllTexture", 4, 1.0f, 1.0f, 0.55, 0.75, 0.35},
                      StageCase{"cleaningWithHalfTexture", 4, 0.5f, 1.0f, 0.25, 0.45, 0.35},
                      StageCase{"edgesBlurred", 0, 0.0f, 0.0f, 0.7, 0.97, 0.0}),
    zvtest::ParamName());

TEST(GlemoSmoothing, BlurredEdgesLoseContrastAcrossTheStep) {
  Tile sharp, blurred;
  SmoothingSettings s;
  s.passes = 0;
  s.edgeSharpness = 0.0f;
  s.edgeRadius = 2.0f;
  zv::glemo::smoothTile(blurred.planes(), s);
  EXPECT_LT(blurred.stepContrast(), 0.8 * sharp.stepContrast());
}

}  // namespace
