// The point stage on its own: it leaves photographs and plain noise all but alone, copies the
// points of a clean field over the result exactly, and under strong noise keeps the points
// of a star field through the noise engine without copying the noise round them back.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "imageio/host_image.h"
#include "testkit/star_field.h"
#include "tests/support/host_photo.h"
#include "tests/support/param_names.h"
#include "tools/hushel_cli/driver_run.h"
#include "tools/hushel_cli/host_noise.h"
#include "zvenhlib/points/point_keeper.h"

namespace {

using zvhushel::psImageOf;

// The noise engine's result on `noisy` with the driver's defaults, its own point stage off.
zvhost::HostImage engineResult(const zvhost::HostImage& noisy) {
  zvhushel::CliOptions options;
  options.keepPoints = false;
  Hu4NoiseEstimate noise{};
  bool refined = false;
  zvhost::HostImage engine = noisy;
  EXPECT_TRUE(zvhushel::measureImageNoise(options, engine, &noise, &refined));
  ProgressInfo progress{};
  EXPECT_EQ(zvhushel::denoiseImage(options, engine, noise, &progress), 1);
  return engine;
}

// Pixels of `kept` that are the input's where the engine's result was not.
int takenFromInput(const zvhost::HostImage& kept, const zvhost::HostImage& noisy, const zvhost::HostImage& engine) {
  int n = 0;
  for (int y = 0; y < kept.height; ++y)
    for (int x = 0; x < kept.width; ++x) {
      bool fromInput = true, changed = false;
      for (int ch = 0; ch < 3; ++ch) {
        fromInput = fromInput && kept.sample(x, y, ch) == noisy.sample(x, y, ch);
        changed = changed || kept.sample(x, y, ch) != engine.sample(x, y, ch);
      }
      n += fromInput && changed;
    }
  return n;
}

struct PlainCase {
  const char* name;
  const char* file;  // null: a flat grey field of 256 x 256
  int x, y;          // the photograph's crop of 192 x 160 (just over what the engine's noise
                     //   estimate needs) at (x, y)
  int bytesPerChannel;
  double sigma;
  double maxShare;  // of the pixels the point stage may take from the input
};

class PointKeeperPlain : public ::testing::TestWithParam<PlainCase> {};

// On plain noise a stand-in for the denoised result (flat mid-grey, which every point found
// differs from) shows every point the stage finds. A photograph's own specks and fine
// detail (crops where they are) stand out as points at low noise; through the engine the
// stage takes back at most 0.3 % of the pixels, those the engine changed beyond the noise.
TEST_P(PointKeeperPlain, TakesAlmostNothingFromPhotographsOrNoise) {
  const PlainCase& c = GetParam();
  zvhost::HostImage input;
  if (c.file) {
    input = hostImageCrop(c.file, c.x, c.y, 192, 160);
    ASSERT_EQ(input.width, 192);
  } else {
    input.allocate(256, 256, 1);
    for (int y = 0; y < 256; ++y)
      for (int x = 0; x < 256; ++x)
        for (int ch = 0; ch < 3; ++ch) input.setSample(x, y, ch, 128);
  }
  if (c.bytesPerChannel != input.bytesPerChannel) zvhost::changeDepth(&input, c.bytesPerChannel);
  zvhushel::addHostNoise(input.pixels.data(), input.rowBytes(), input.width, input.height, input.bytesPerChannel,
                         c.sigma, 5);
  zvhost::HostImage result = input;
  if (c.file) {
    result = engineResult(input);
  } else {
    const unsigned grey = input.bytesPerChannel == 2 ? 16384 : 128;
    for (int y = 0; y < result.height; ++y)
      for (int x = 0; x < result.width; ++x)
        for (int ch = 0; ch < 3; ++ch) result.setSample(x, y, ch, grey);
  }
  const zvhost::HostImage before = result;
  PSImage out = psImageOf(result);
  zv::points::keepIsolatedPoints(psImageOf(input), out);
  const double share = double(takenFromInput(result, input, before)) / (double(input.width) * input.height);
  std::printf("[ measured ] %s: %.5f of the pixels taken\n", c.name, share);
  EXPECT_LE(share, c.maxShare);
}

INSTANTIATE_TEST_SUITE_P(Images, PointKeeperPlain,
                         ::testing::Values(PlainCase{"greyNoise10", nullptr, 0, 0, 1, 10.0, 0.0},
                                           PlainCase{"greyNoise40", nullptr, 0, 0, 1, 40.0, 0.0},
                                           PlainCase{"astronautSigma2", "astronaut.png", 250, 300, 1, 2.0, 0.003},
                                           PlainCase{"astronautSigma10", "astronaut.png", 250, 300, 1, 10.0, 0.003},
                                           PlainCase{"chelseaSigma5", "chelsea.png", 0, 140, 1, 5.0, 0.003},
                                           PlainCase{"chelsea16BitSigma5", "chelsea.png", 0, 140, 2, 5.0, 0.003}),
                         zvtest::ParamName());

// A clean field (no noise, a surround of one level) keeps its points exactly.
TEST(PointKeeper, CopiesTheInputsPointsOverTheResult) {
  zvtest::StarFieldSettings settings;
  settings.size = 2;
  zvtest::StarField field = zvtest::drawStarField(settings);
  zvhost::HostImage result;
  result.allocate(field.image.width, field.image.height, 1);
  PSImage out = psImageOf(result);
  EXPECT_GT(zv::points::keepIsolatedPoints(psImageOf(field.image), out), 0);
  const zvtest::StarsKept kept = zvtest::starsKept(field, result);
  EXPECT_DOUBLE_EQ(kept.saturation, 1.0);
  EXPECT_DOUBLE_EQ(kept.light, 1.0);
}

// Other pixel types, and a result of another size or type, are left alone.
TEST(PointKeeper, RefusesOtherTypesAndSizes) {
  zvtest::StarFieldSettings settings;
  zvtest::StarField field = zvtest::drawStarField(settings);
  zvhost::HostImage result;
  result.allocate(field.image.width, field.image.height - 1, 1);
  PSImage out = psImageOf(result);
  EXPECT_EQ(zv::points::keepIsolatedPoints(psImageOf(field.image), out), 0);
  PSImage grey = psImageOf(field.image);
  grey.type = PS_GRAY8;
  PSImage same = psImageOf(field.image);
  EXPECT_EQ(zv::points::keepIsolatedPoints(grey, same), 0);
}

struct NoisyFieldCase {
  const char* name;
  int size;  // 1..3: squares on black; 0: Gaussian spots on a sky
  double sigma;
};

class PointKeeperUnderNoise : public ::testing::TestWithParam<NoisyFieldCase> {};

// Under strong noise the noise round a point (and what the denoiser left of its halo
// there) is no better than the denoised ring: what the stage takes from the input must lie
// on the points, at most 0.3 % of the pixels elsewhere, and the result may not fall below
// the engine's alone. The points keep the driver's bounds of colour and light.
TEST_P(PointKeeperUnderNoise, KeepsThePointsAndCopiesNoNoise) {
  const NoisyFieldCase& c = GetParam();
  zvtest::StarFieldSettings settings;
  settings.width = 192;  // just over what the engine's noise estimate needs
  settings.height = 160;
  settings.size = c.size;
  settings.sky = c.size == 0;
  zvtest::StarField field = zvtest::drawStarField(settings);
  zvhost::HostImage noisy = field.image;
  zvhushel::addHostNoise(noisy.pixels.data(), noisy.rowBytes(), noisy.width, noisy.height, 1, c.sigma, 3);
  const zvhost::HostImage engine = engineResult(noisy);
  zvhost::HostImage kept = engine;
  PSImage out = psImageOf(kept);
  zv::points::keepIsolatedPoints(psImageOf(noisy), out);

  int offPoints = 0;
  for (int y = 0; y < kept.height; ++y)
    for (int x = 0; x < kept.width; ++x) {
      bool fromInput = true, changed = false, sky = true;
      for (int ch = 0; ch < 3; ++ch) {
        fromInput = fromInput && kept.sample(x, y, ch) == noisy.sample(x, y, ch);
        changed = changed || kept.sample(x, y, ch) != engine.sample(x, y, ch);
        sky = sky && std::abs(double(field.image.sample(x, y, ch)) - zvtest::skyLevel(settings, x, y, ch)) <= 1.0;
      }
      offPoints += fromInput && changed && sky;
    }
  const double share = double(offPoints) / (double(kept.width) * kept.height);
  const zvtest::StarsKept stars = zvtest::starsKept(field, kept);
  const double engineDb = zvhushel::psnrOf(engine, field.image), keptDb = zvhushel::psnrOf(kept, field.image);
  std::printf("[ measured ] %s: %.5f of the pixels taken off the points, %.3f dB (engine %.3f), saturation %.3f, "
              "light %.3f kept\n",
              c.name, share, keptDb, engineDb, stars.saturation, stars.light);
  EXPECT_LE(share, 0.003);
  EXPECT_GE(keptDb, engineDb);
  EXPECT_GE(stars.saturation, 0.8);
  EXPECT_GE(stars.light, 0.8);
  EXPECT_LE(stars.light, 1.25);
}

INSTANTIATE_TEST_SUITE_P(Fields, PointKeeperUnderNoise,
                         ::testing::Values(NoisyFieldCase{"onePixelSigma25", 1, 25.0},
                                           NoisyFieldCase{"twoPixelsSigma25", 2, 25.0},
                                           NoisyFieldCase{"threePixelsSigma40", 3, 40.0},
                                           NoisyFieldCase{"onePixelSigma40", 1, 40.0}),
                         zvtest::ParamName());

}  // namespace
