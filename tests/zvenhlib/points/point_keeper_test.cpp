// The point stage on its own: it leaves photographs and plain noise all but alone (and the
// hot pixels of a textured photograph to the engine), copies the points of a clean field
// over the result exactly, keeps the points of star fields and star-rich photographs
// through the noise engine, and under strong noise does so without copying the noise
// round them back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "imageio/host_image.h"
#include "testkit/hot_pixels.h"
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
  int x, y;          // the photograph's crop of width x height at (x, y)
  int bytesPerChannel;
  double sigma;
  double maxShare;  // of the pixels the point stage may take from the input
  int width = 192, height = 160;  // just over what the engine's noise estimate needs
  double maxHotKept = -1.0;  // at or above 0: hot pixels laid over the noise, of whose excess
                             //   the result keeps at most this share (the median) ...
  bool hotInOneChannel = false;  // ... raised in every channel, or in one (red, green, blue in turn)
  unsigned hotRaise = 120;       //   by this many 8-bit levels
};

class PointKeeperPlain : public ::testing::TestWithParam<PlainCase> {};

// On plain noise a stand-in for the denoised result (flat mid-grey, which every point found
// differs from) shows every point the stage finds. A photograph's own specks and fine
// detail (crops where they are) stand out as points at low noise; through the engine the
// stage takes back at most 0.3 % of the pixels, those the engine changed beyond the noise.
// Hot pixels over a photograph (no part of the scene) are one pixel wide, which no star
// through a lens is, or stand out of a textured surround less far than a point must: the
// result keeps no more of their excess than the row allows (about what the engine alone
// keeps).
TEST_P(PointKeeperPlain, TakesAlmostNothingFromPhotographsOrNoise) {
  const PlainCase& c = GetParam();
  zvhost::HostImage input;
  if (c.file) {
    input = hostImageCrop(c.file, c.x, c.y, c.width, c.height);
    ASSERT_EQ(input.width, c.width);
  } else {
    input.allocate(256, 256, 1);
    for (int y = 0; y < 256; ++y)
      for (int x = 0; x < 256; ++x)
        for (int ch = 0; ch < 3; ++ch) input.setSample(x, y, ch, 128);
  }
  if (c.bytesPerChannel != input.bytesPerChannel) zvhost::changeDepth(&input, c.bytesPerChannel);
  const zvhost::HostImage clean = input;
  zvhushel::addHostNoise(input.pixels.data(), input.rowBytes(), input.width, input.height, input.bytesPerChannel,
                         c.sigma, 5);
  const std::vector<zvtest::HotPixel> hot =
      c.maxHotKept >= 0.0 ? zvtest::addHotPixels(input, 24, c.hotRaise, 5, c.hotInOneChannel)
                          : std::vector<zvtest::HotPixel>{};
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
  if (hot.empty()) return;
  const double engineKept = zvtest::hotExcessKept(hot, clean, input, before);
  const double kept = zvtest::hotExcessKept(hot, clean, input, result);
  std::printf("[ measured ] %s: hot pixels keep %.3f of their excess (engine %.3f)\n", c.name, kept, engineKept);
  EXPECT_LE(kept, c.maxHotKept);
}

// Hot pixels' excess kept, before (the stage took them back as one-pixel stars where the
// surround was flat) -> now, with the engine alone's in brackets: astronaut at sigma 10 0.79
// -> 0.53 (0.53), at sigma 25 0.38 -> 0.24 (0.24), in one channel 200 levels up at sigma
// 10 0.49 -> 0.34 (0.35); chelsea at sigma 15 1.00 -> 0.40 (0.39) at either depth, at sigma
// 25 1.00 -> 0.27 (0.26).
INSTANTIATE_TEST_SUITE_P(Images, PointKeeperPlain,
                         ::testing::Values(PlainCase{"greyNoise10", nullptr, 0, 0, 1, 10.0, 0.0},
                                           PlainCase{"greyNoise40", nullptr, 0, 0, 1, 40.0, 0.0},
                                           PlainCase{"astronautSigma2", "astronaut.png", 250, 300, 1, 2.0, 0.003},
                                           PlainCase{"astronautSigma10", "astronaut.png", 250, 300, 1, 10.0, 0.003},
                                           PlainCase{"chelseaSigma5", "chelsea.png", 0, 140, 1, 5.0, 0.003},
                                           PlainCase{"chelsea16BitSigma5", "chelsea.png", 0, 140, 2, 5.0, 0.003},
                                           PlainCase{.name = "astronautHotPixelsSigma10", .file = "astronaut.png", .x = 0,
                                                     .y = 0, .bytesPerChannel = 1, .sigma = 10.0, .maxShare = 0.02,
                                                     .width = 512, .height = 512, .maxHotKept = 0.65},
                                           PlainCase{.name = "astronautHotPixelsSigma25", .file = "astronaut.png", .x = 0,
                                                     .y = 0, .bytesPerChannel = 1, .sigma = 25.0, .maxShare = 0.02,
                                                     .width = 512, .height = 512, .maxHotKept = 0.3},
                                           PlainCase{.name = "astronautOneChannelHotPixelsSigma10", .file = "astronaut.png",
                                                     .x = 0, .y = 0, .bytesPerChannel = 1, .sigma = 10.0, .maxShare = 0.02,
                                                     .width = 512, .height = 512, .maxHotKept = 0.42, .hotInOneChannel = true,
                                                     .hotRaise = 200},
                                           PlainCase{.name = "chelseaHotPixelsSigma15", .file = "chelsea.png", .x = 0, .y = 0,
                                                     .bytesPerChannel = 1, .sigma = 15.0, .maxShare = 0.02, .width = 451,
                                                     .height = 300, .maxHotKept = 0.49},
                                           PlainCase{.name = "chelseaHotPixelsSigma25", .file = "chelsea.png", .x = 0, .y = 0,
                                                     .bytesPerChannel = 1, .sigma = 25.0, .maxShare = 0.02, .width = 451,
                                                     .height = 300, .maxHotKept = 0.33},
                                           PlainCase{.name = "chelsea16BitHotPixelsSigma15", .file = "chelsea.png", .x = 0,
                                                     .y = 0, .bytesPerChannel = 2, .sigma = 15.0, .maxShare = 0.02,
                                                     .width = 451, .height = 300, .maxHotKept = 0.49}),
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
  int size;  // 1..3: squares on black; 0: Gaussian spots on a sky, or over the photograph
  double sigma;
  double minGain = 0.0;         // dB of the result over the engine's alone
  double maxOff = 0.003;        // share of the pixels taken off the points
  const char* photo = nullptr;  // spots every 20 pixels over the 192 x 160 crop at (x, y) of
  int x = 0, y = 0;             //   this photograph at half its levels: a star-rich photograph
};

class PointKeeperUnderNoise : public ::testing::TestWithParam<NoisyFieldCase> {};

// Under strong noise the noise round a point (and what the denoiser left of its halo
// there) is no better than the denoised ring: what the stage takes from the input must lie
// on the points, at most 0.3 % of the pixels elsewhere (the sky, or outside the points'
// footprints on a photograph; on light noise the ring round a point is worth taking). On
// light noise the input's points are worth more than the
// engine's, noise and all: the result gains at least the row's decibels over the engine's
// alone (at sigma 25 and 40 that gain is what keeping the points won). The points keep the
// driver's bounds of colour and light.
TEST_P(PointKeeperUnderNoise, KeepsThePointsAndCopiesNoNoise) {
  const NoisyFieldCase& c = GetParam();
  zvtest::StarFieldSettings settings;
  settings.width = 192;  // just over what the engine's noise estimate needs
  settings.height = 160;
  settings.size = c.size;
  settings.sky = c.size == 0 && !c.photo;
  zvtest::StarField field;
  if (c.photo) {
    settings.spacing = 20;
    const zvhost::HostImage crop = hostImageCrop(c.photo, c.x, c.y, settings.width, settings.height);
    ASSERT_EQ(crop.width, settings.width);
    field = zvtest::drawStarsOverPhoto(crop, 0.5, settings);
  } else {
    field = zvtest::drawStarField(settings);
  }
  auto offThePoints = [&](int x, int y) {
    if (c.photo)
      return std::all_of(field.stars.begin(), field.stars.end(), [&](const zvtest::Star& s) {
        return std::max(std::abs(x - s.x), std::abs(y - s.y)) > s.radius;
      });
    for (int ch = 0; ch < 3; ++ch)
      if (std::abs(double(field.image.sample(x, y, ch)) - zvtest::skyLevel(settings, x, y, ch)) > 1.0) return false;
    return true;
  };
  zvhost::HostImage noisy = field.image;
  zvhushel::addHostNoise(noisy.pixels.data(), noisy.rowBytes(), noisy.width, noisy.height, 1, c.sigma, 3);
  const zvhost::HostImage engine = engineResult(noisy);
  zvhost::HostImage kept = engine;
  PSImage out = psImageOf(kept);
  zv::points::keepIsolatedPoints(psImageOf(noisy), out);

  int offPoints = 0;
  for (int y = 0; y < kept.height; ++y)
    for (int x = 0; x < kept.width; ++x) {
      bool fromInput = true, changed = false;
      for (int ch = 0; ch < 3; ++ch) {
        fromInput = fromInput && kept.sample(x, y, ch) == noisy.sample(x, y, ch);
        changed = changed || kept.sample(x, y, ch) != engine.sample(x, y, ch);
      }
      offPoints += fromInput && changed && offThePoints(x, y);
    }
  const double share = double(offPoints) / (double(kept.width) * kept.height);
  const zvtest::StarsKept stars = zvtest::starsKept(field, kept);
  const double engineDb = zvhushel::psnrOf(engine, field.image), keptDb = zvhushel::psnrOf(kept, field.image);
  std::printf("[ measured ] %s: %.5f of the pixels taken off the points, %.3f dB (engine %.3f), saturation %.3f, "
              "light %.3f kept\n",
              c.name, share, keptDb, engineDb, stars.saturation, stars.light);
  EXPECT_LE(share, c.maxOff);
  EXPECT_GE(keptDb - engineDb, c.minGain);
  EXPECT_GE(stars.saturation, 0.8);
  EXPECT_GE(stars.light, 0.8);
  EXPECT_LE(stars.light, 1.25);
}

// Gains over the engine alone, 829406b's stage -> now (noise seed 3): spots on a sky at
// sigma 2 1.30 -> 2.20 dB, at sigma 5 0.73 -> 0.92; spots over half-level chelsea at sigma 2
// 0.08 -> 0.82, at sigma 5 0.11 -> 0.38, over astronaut at sigma 2 0.33 -> 0.74 (the
// denoiser's change was measured in units of the input's noise, which there is mostly the
// photograph's own grain). The rows at sigma 25 and 40 hold what keeping the points won
// there (1.46, 0.44, 0.30 and 1.11 dB before and after).
INSTANTIATE_TEST_SUITE_P(Fields, PointKeeperUnderNoise,
                         ::testing::Values(NoisyFieldCase{"onePixelSigma25", 1, 25.0, 1.2},
                                           NoisyFieldCase{"twoPixelsSigma25", 2, 25.0, 0.3},
                                           NoisyFieldCase{"threePixelsSigma40", 3, 40.0, 0.2},
                                           NoisyFieldCase{"onePixelSigma40", 1, 40.0, 0.9},
                                           NoisyFieldCase{.name = "spotsOnSkySigma2", .size = 0, .sigma = 2.0, .minGain = 1.9,
                                                          .maxOff = 0.05},
                                           NoisyFieldCase{.name = "spotsOnSkySigma5", .size = 0, .sigma = 5.0, .minGain = 0.85,
                                                          .maxOff = 0.05},
                                           NoisyFieldCase{.name = "starryChelseaSigma2", .size = 0, .sigma = 2.0, .minGain = 0.6,
                                                          .maxOff = 0.05, .photo = "chelsea.png", .x = 0, .y = 140},
                                           NoisyFieldCase{.name = "starryAstronautSigma2", .size = 0, .sigma = 2.0, .minGain = 0.6,
                                                          .maxOff = 0.05, .photo = "astronaut.png", .x = 250, .y = 300},
                                           NoisyFieldCase{.name = "starryChelseaSigma5", .size = 0, .sigma = 5.0, .minGain = 0.3,
                                                          .maxOff = 0.05, .photo = "chelsea.png", .x = 0, .y = 140}),
                         zvtest::ParamName());

}  // namespace
