// Non-local-means filtering of a plane directly and through its polyphase components:
// noise goes down, the estimate on averaged phases, refusals that leave the plane alone.
#include "zvenhlib/hu3/nl_denoise_pipeline.h"

#include <fftw3.h>
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "tests/support/param_names.h"
#include "zvenhlib/nl/fftw_support.h"

namespace {

// Tests a denoising pipeline against a synthetic plane whose clean values can be recomputed at
// each pixel, so the remaining error is measured without keeping a reference copy. fillNoisy
// writes pattern plus seeded Gaussian noise, the pipeline is configured and then run in place on
// that plane, and rmsError compares the result with the same pattern. configure has to come before
// run or estimate, and the noise array passed to run is both input and output.
float cleanValue(int x, int y) { return 0.3f + 0.3f * float((x / 12 + y / 12) % 2) + 0.002f * float(x); }

void fillNoisy(GIMG<float>& p, float sigma, unsigned seed) {
  std::mt19937 rng(seed);
  std::normal_distribution<float> noise(0.0f, sigma);
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) p.row(y)[x] = cleanValue(x, y) + noise(rng);
}

// Only meaningful for a plane filled by fillNoisy, because the reference is cleanValue recomputed
// at the same coordinates.
double rmsError(const GIMG<float>& p) {
  double se = 0.0;
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) {
      const double d = double(p.row(y)[x]) - double(cleanValue(x, y));
      se += d * d;
    }
  return std::sqrt(se / (double(p.width) * p.height));
}

class NlPipeline : public ::testing::Test {
protected:
  // Runs once before each suite built on this fixture. FFTW_ESTIMATE picks plans by heuristic
  // instead of timing candidates, which keeps planning short.
  static void SetUpTestSuite() { zv::nl::setPlannerFlags(FFTW_ESTIMATE); }
};

struct RunCase {
  int scale, tileSize;
  bool fast;
  float givenNoise;  // 0: estimated by the pipeline
};

class NlPipelineRun : public NlPipeline, public ::testing::WithParamInterface<RunCase> {};

TEST_P(NlPipelineRun, LowersTheNoise) {
  const RunCase c = GetParam();
  GIMG<float> plane(64, 64);
  fillNoisy(plane, 0.05f, 3);
  const double before = rmsError(plane);
  NlDenoisePipeline p;
  ASSERT_EQ(p.configure(c.scale, c.tileSize, c.fast), 0);
  float noise[2] = {c.givenNoise, 0.0f};
  ASSERT_EQ(p.run(plane, noise, 1.2f, 3.0f, 1.5f), 0);
  if (c.givenNoise == 0.0f) { EXPECT_GT(noise[0], 0.005f); }  // estimated and written back
  const double after = rmsError(plane);
  // The added sigma is 0.05, so the error before is close to 0.05 and has to fall below about
  // 0.04.
  EXPECT_LT(after, 0.8 * before) << "before " << before << " after " << after;
}

// At scale 2 the given 0.025 is half of the 0.05 that fillNoisy adds, the level that remains once
// 2 x 2 phases are averaged.
INSTANTIATE_TEST_SUITE_P(Settings, NlPipelineRun,
                         ::testing::Values(RunCase{1, 32, false, 0.05f}, RunCase{1, 32, true, 0.0f},
                                           RunCase{2, 32, false, 0.0f}, RunCase{2, 32, true, 0.025f},
                                           RunCase{3, 48, false, 0.0f}), zvtest::ParamName());

// Averaging scale x scale phases divides white noise by the scale.
TEST_F(NlPipeline, EstimateOnAveragedPhases) {
  GIMG<float> plane(96, 96);
  std::mt19937 rng(5);
  std::normal_distribution<float> noise(0.0f, 0.04f);
  for (int y = 0; y < 96; ++y)
    for (int x = 0; x < 96; ++x) plane.row(y)[x] = 0.45f + noise(rng);
  NlDenoisePipeline one, two;
  ASSERT_EQ(one.configure(1, 32, false), 0);
  ASSERT_EQ(two.configure(2, 32, false), 0);
  float o1[2] = {}, o2[2] = {};
  ASSERT_EQ(one.estimate(plane, o1), 1);
  ASSERT_EQ(two.estimate(plane, o2), 1);
  // The mean of four independent samples has sigma 0.04 / sqrt(4) = 0.02, hence a ratio of 0.5;
  // the band accepts 0.38 to 0.62.
  EXPECT_NEAR(o2[0] / o1[0], 0.5f, 0.12f);
}

// At scale 1 the one noise level goes to all four channels of the filter, with the
// weights in the order the filter reads them.
TEST_F(NlPipeline, ScaleOneHandsTheNoiseToEveryChannel) {
  GIMG<float> plane(64, 64);
  fillNoisy(plane, 0.04f, 9);
  NlDenoisePipeline p;
  ASSERT_EQ(p.configure(1, 32, false), 0);
  // The second level is deliberately far from the first, so the loop below would show it if it
  // reached a channel.
  float noise[2] = {0.04f, 0.7f};
  ASSERT_EQ(p.run(plane, noise, 1.2f, 3.0f, 1.5f), 0);
  const CNLImDenoise& d = *p.denoiser;
  for (float s : d.noiseSigma) EXPECT_EQ(s, 0.04f);
  EXPECT_EQ(d.thresholdScale[0], 1.2f);
  EXPECT_EQ(d.thresholdScale[1], 1.5f);
  EXPECT_EQ(d.thresholdScale[2], 3.0f);
  EXPECT_EQ(d.thresholdScale[3], 1.0f);
  EXPECT_EQ(d.rampFactor, 3.0f);
  EXPECT_EQ(d.reservedParam, 1.5f);
  EXPECT_EQ(d.groupRatio, 2.5f);
}

struct RefusalCase {
  int scale, tileSize, planeSize;
  int configureResult;
};

class NlPipelineRefusal : public NlPipeline, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(NlPipelineRefusal, LeavesThePlaneAlone) {
  const RefusalCase c = GetParam();
  GIMG<float> plane(c.planeSize, c.planeSize);
  fillNoisy(plane, 0.05f, 7);
  // The snapshot must be taken after fillNoisy and before run; row 0 is what gets compared at the
  // end.
  std::vector<float> before(plane.row(0), plane.row(0) + plane.width);
  NlDenoisePipeline p;
  EXPECT_EQ(p.configure(c.scale, c.tileSize, false), c.configureResult);
  float noise[2] = {0.05f, 0.0f};
  EXPECT_EQ(p.run(plane, noise, 1.2f, 3.0f, 1.5f), NlDenoisePipeline::kRefused);
  float out[2] = {};
  if (c.planeSize < c.tileSize) { EXPECT_EQ(p.estimate(plane, out), 0); }
  EXPECT_EQ(std::vector<float>(plane.row(0), plane.row(0) + plane.width), before);
}

// Scales 0 and 5 are turned down by configure itself with 4, and run must then refuse too. The
// other cases configure with 0 and are refused only by run: planes of 24 and 31 are smaller than
// the tile of 32, and scale 4 leaves a window of 32 / 4 = 8.
INSTANTIATE_TEST_SUITE_P(Cases, NlPipelineRefusal,
                         ::testing::Values(RefusalCase{0, 32, 64, 4}, RefusalCase{5, 32, 64, 4},
                                           RefusalCase{2, 32, 24, 0}, RefusalCase{1, 32, 31, 0},
                                           RefusalCase{4, 32, 64, 0}),
                         zvtest::ParamName());  // window 8: below patch + step

}  // namespace
