// The host-image noise estimate: crop rule, output layout, refusals, tiny images, and
// the estimate's growth with the sigma of added Gaussian noise on flat, textured and
// photographic images.
#include "zvenhlib/hu3/noise_estimate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "tests/support/grey_noise.h"
#include "tests/support/param_names.h"
#include "testkit/png_rgb.h"
#include "zvutils/host_formats.h"

namespace {

struct CropCase {
  int width, height;
  NoiseCrop expected;
};

class NoiseCropRule : public ::testing::TestWithParam<CropCase> {};

TEST_P(NoiseCropRule, CentredForLongSidesMultipleOfFourOtherwise) {
  const CropCase c = GetParam();
  const NoiseCrop got = noiseCrop(c.width, c.height);
  EXPECT_EQ(got.x, c.expected.x);
  EXPECT_EQ(got.y, c.expected.y);
  EXPECT_EQ(got.width, c.expected.width);
  EXPECT_EQ(got.height, c.expected.height);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, NoiseCropRule,
    ::testing::Values(CropCase{6000, 4000, {1976, 976, 2048, 2048}}, CropCase{1000, 700, {0, 0, 1000, 700}},
                      CropCase{1002, 703, {0, 0, 1000, 700}}, CropCase{2048, 2047, {0, 0, 2048, 2044}},
                      CropCase{2049, 2051, {0, 0, 2048, 2048}}, CropCase{2052, 4100, {2, 1026, 2048, 2048}},
                      CropCase{7, 3, {0, 0, 4, 0}}), zvtest::ParamName());

// 8-bit RGB image: value + the same Gaussian noise on all three channels (so the luma
// carries it in full) plus optional texture, rounded and clamped.
RgbImage noisyImage(int w, int h, double sigma255, unsigned seed, bool textured) {
  RgbImage img;
  img.width = w;
  img.height = h;
  img.rgb.resize(std::size_t(w) * h * 3);
  std::mt19937 rng(seed);
  std::normal_distribution<double> noise(0.0, sigma255);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      double base = 100.0;
      if (textured) base += 40.0 * std::sin(x * 0.21) * std::cos(y * 0.13) + (((x / 24) + (y / 24)) % 2) * 30.0;
      const double n = noise(rng);
      for (int c = 0; c < 3; ++c) {
        const double v = std::clamp(std::round(base + 10.0 * c + n), 0.0, 255.0);
        img.row(y)[x * 3 + c] = static_cast<unsigned char>(v);
      }
    }
  return img;
}

RgbImage addNoise(const RgbImage& src, double sigma255, unsigned seed) {
  RgbImage img = src;
  zvtest::addGreyNoise(img.rgb.data(), std::size_t(img.width) * 3, img.width, img.height, sigma255, seed);
  return img;
}

float lumaSigma255(const RgbImage& img) {
  float out[6] = {};
  EXPECT_EQ(estimateHu3Noise(img.rgb.data(), PS_RGB8, img.width * 3, img.width, img.height, out), 1);
  return out[1] / 1.4f * 255.0f;
}

}  // namespace

namespace {

enum class Scene { Flat, Textured, Astronaut, Chelsea };

RgbImage sceneImage(Scene s) {
  switch (s) {
    case Scene::Flat: return noisyImage(160, 160, 0.0, 1, false);
    case Scene::Textured: return noisyImage(160, 160, 0.0, 1, true);
    case Scene::Astronaut: return cropRgb(loadPngRgb(ZV_TEST_DATA_DIR "/astronaut.png"), 200, 40, 200, 200);
    case Scene::Chelsea: return cropRgb(loadPngRgb(ZV_TEST_DATA_DIR "/chelsea.png"), 120, 40, 200, 200);
  }
  return {};
}

// Tolerances measured once on these images (seed 7): flat and textured images gave
// estimate / true sigma of 0.76 at sigma 2 (the histogram's bin width shows there) and
// 0.88 .. 1.05 from sigma 3 on; the photographs carry their own texture and noise s0
// (about 4.3 and 4.6 of 255), and estimate / sqrt(sigma^2 + s0^2) stayed within 0.91 .. 1.02.
struct SceneCase {
  Scene scene;
  bool ownNoise;     // compare with sqrt(sigma^2 + s0^2) instead of sigma
  bool strict;       // strictly increasing from step to step (else non-decreasing)
  double low, high;  // band of the ratio
};

class NoiseEstimateGrowth : public ::testing::TestWithParam<SceneCase> {};

TEST_P(NoiseEstimateGrowth, FollowsTheSigmaOfAddedNoise) {
  const SceneCase c = GetParam();
  const RgbImage clean = sceneImage(c.scene);
  ASSERT_GT(clean.width, 0) << "test image missing";
  const float s0 = c.ownNoise ? lumaSigma255(clean) : 0.0f;
  float previous = -1.0f;
  for (double sigma : {2.0, 3.0, 5.0, 8.0, 12.0, 16.0, 20.0}) {
    const float est = lumaSigma255(addNoise(clean, sigma, 7));
    if (c.strict)
      EXPECT_GT(est, previous) << "sigma " << sigma;
    else
      EXPECT_GE(est, previous) << "sigma " << sigma;
    const double reference = std::sqrt(sigma * sigma + double(s0) * s0);
    EXPECT_GE(est / reference, c.low) << "sigma " << sigma;
    EXPECT_LE(est / reference, c.high) << "sigma " << sigma;
    previous = est;
  }
  // Over the whole range the estimate must follow the noise, not the image.
  EXPECT_GT(previous, (c.ownNoise ? 3.0f : 8.0f) * lumaSigma255(addNoise(clean, 2.0, 7)) / 3.0f);
}

INSTANTIATE_TEST_SUITE_P(Scenes, NoiseEstimateGrowth,
                         ::testing::Values(SceneCase{Scene::Flat, false, true, 0.70, 1.15},
                                           SceneCase{Scene::Textured, false, true, 0.70, 1.15},
                                           SceneCase{Scene::Astronaut, true, false, 0.85, 1.15},
                                           SceneCase{Scene::Chelsea, true, false, 0.85, 1.15}), zvtest::ParamName());

TEST(NoiseEstimateExport, WritesTheSixFloatLayout) {
  const RgbImage img = noisyImage(64, 48, 6.0, 3, true);
  float out[6];
  std::fill(std::begin(out), std::end(out), -7.0f);
  ASSERT_EQ(estimateHu3Noise(img.rgb.data(), PS_RGB8, img.width * 3, img.width, img.height, out), 1);
  EXPECT_GT(out[0], 0.2f);
  EXPECT_LT(out[0], 0.8f);
  EXPECT_EQ(out[0], out[3]);
  EXPECT_GT(out[1], 0.0f);
  EXPECT_EQ(out[2], 0.0f);
  EXPECT_EQ(out[4], 0.35f * out[1]);
  EXPECT_EQ(out[5], 0.0f);
}

// The 16-bit and four-channel host types measure the same image alike.
TEST(NoiseEstimateExport, HostTypesAgree) {
  const RgbImage img = noisyImage(96, 64, 8.0, 5, true);
  const int w = img.width, h = img.height;
  std::vector<std::uint16_t> rgb16(std::size_t(w) * h * 3);
  std::vector<std::uint8_t> argb8(std::size_t(w) * h * 4, 255);
  for (int i = 0; i < w * h; ++i)
    for (int c = 0; c < 3; ++c) {
      rgb16[i * 3 + c] = std::uint16_t(img.rgb[i * 3 + c] * 128);
      argb8[i * 4 + 1 + c] = img.rgb[i * 3 + c];
    }
  float o8[6], o16[6], o4[6];
  ASSERT_EQ(estimateHu3Noise(img.rgb.data(), PS_RGB8, w * 3, w, h, o8), 1);
  ASSERT_EQ(estimateHu3Noise(rgb16.data(), PS_RGB16, w * 6, w, h, o16), 1);
  ASSERT_EQ(estimateHu3Noise(argb8.data(), PS_ARGB8, w * 4, w, h, o4), 1);
  EXPECT_NEAR(o16[1], o8[1], 0.1f * o8[1]);
  EXPECT_NEAR(o16[0], o8[0], 0.01f);
  EXPECT_EQ(o4[1], o8[1]);
  EXPECT_EQ(o4[0], o8[0]);
}

struct CropUseCase {
  int width, height;
  int x0, y0, cropWidth, cropHeight;
};

class NoiseEstimateCropUse : public ::testing::TestWithParam<CropUseCase> {};

// The estimate of an image equals the estimate of its crop handed over alone, whatever
// lies outside the crop (here a different noise level).
TEST_P(NoiseEstimateCropUse, MeasuresOnlyTheCrop) {
  const CropUseCase c = GetParam();
  RgbImage img = noisyImage(c.width, c.height, 25.0, 11, false);
  const RgbImage inner = noisyImage(c.cropWidth, c.cropHeight, 4.0, 12, true);
  for (int y = 0; y < c.cropHeight; ++y)
    std::copy(inner.row(y), inner.row(y) + c.cropWidth * 3, img.row(c.y0 + y) + c.x0 * 3);
  float whole[6], crop[6];
  ASSERT_EQ(estimateHu3Noise(img.rgb.data(), PS_RGB8, c.width * 3, c.width, c.height, whole), 1);
  ASSERT_EQ(estimateHu3Noise(img.row(c.y0) + c.x0 * 3, PS_RGB8, c.width * 3, c.cropWidth, c.cropHeight, crop), 1);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(whole[i], crop[i]) << i;
  EXPECT_LT(whole[1] / 1.4f * 255.0f, 8.0f);  // the noisier surround was not measured
}

INSTANTIATE_TEST_SUITE_P(Sizes, NoiseEstimateCropUse,
                         ::testing::Values(CropUseCase{2060, 16, 6, 0, 2048, 16},
                                           CropUseCase{24, 2070, 0, 10, 24, 2048},
                                           CropUseCase{103, 71, 0, 0, 100, 68}), zvtest::ParamName());

struct RefusalCase {
  const char* name;
  bool nullPixels, nullOut;
  int type, rowBytesDelta, width, height;
};

class NoiseEstimateRefusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(NoiseEstimateRefusal, ReturnsMinusTwoAndLeavesOutAlone) {
  const RefusalCase c = GetParam();
  std::vector<unsigned char> pixels(64 * 64 * 8, 100);
  float out[6] = {9, 9, 9, 9, 9, 9};
  const int rowBytes = std::max(c.width, 0) * std::max(psBytesPerPixel(c.type), 3) + c.rowBytesDelta;
  EXPECT_EQ(estimateHu3Noise(c.nullPixels ? nullptr : pixels.data(), c.type, rowBytes, c.width, c.height,
                             c.nullOut ? nullptr : out),
            -2);
  for (float v : out) EXPECT_EQ(v, 9.0f);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NoiseEstimateRefusal,
    ::testing::Values(RefusalCase{"null pixels", true, false, PS_RGB8, 0, 32, 32},
                      RefusalCase{"null out", false, true, PS_RGB8, 0, 32, 32},
                      RefusalCase{"grey", false, false, PS_GRAY8, 0, 32, 32},
                      RefusalCase{"unknown type", false, false, 42, 0, 32, 32},
                      RefusalCase{"short rows", false, false, PS_RGB8, -1, 32, 32},
                      RefusalCase{"zero width", false, false, PS_RGB8, 0, 0, 32},
                      RefusalCase{"negative height", false, false, PS_RGB16, 0, 32, -4}),
    zvtest::ParamName());

struct TinyCase {
  int width, height;
  bool measured;  // large enough for the medians
};

class NoiseEstimateTiny : public ::testing::TestWithParam<TinyCase> {};

// Images below 8 pixels either way (the crop would leave no median interior) give their
// mean level and noise 0; from 8 x 8 on a finite, non-negative estimate.
TEST_P(NoiseEstimateTiny, GiveADefinedEstimate) {
  const TinyCase c = GetParam();
  const RgbImage img = noisyImage(c.width, c.height, 10.0, 9, false);
  float out[6] = {-1, -1, -1, -1, -1, -1};
  ASSERT_EQ(estimateHu3Noise(img.rgb.data(), PS_RGB8, c.width * 3, c.width, c.height, out), 1);
  EXPECT_GT(out[0], 0.3f);
  EXPECT_LT(out[0], 0.6f);
  EXPECT_EQ(out[0], out[3]);
  if (c.measured) {
    EXPECT_TRUE(std::isfinite(out[1]));
    EXPECT_GE(out[1], 0.0f);
  } else {
    EXPECT_EQ(out[1], 0.0f);
    EXPECT_EQ(out[4], 0.0f);
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, NoiseEstimateTiny,
                         ::testing::Values(TinyCase{1, 1, false}, TinyCase{3, 40, false}, TinyCase{40, 2, false},
                                           TinyCase{7, 7, false}, TinyCase{10, 9, true},  // crop 8 x 8
                                           TinyCase{8, 8, true}, TinyCase{11, 11, true}, TinyCase{9, 64, true}),
                         zvtest::ParamName());

}  // namespace
