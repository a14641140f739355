// The temporal filters' noise measure per plane and band of brightness: shot noise reads
// higher in the brighter bands, chroma noise in the chroma planes alone, a band without
// blocks takes its neighbours' noise, the texture of clean photographs is not read as
// noise, and noise the coding flattened in a frame's quietest blocks is read with the frame
// before.
#include "zvenhlib/noise_measure/clip_noise.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "tests/support/param_names.h"
#include "tests/tools/video/pan_crops.h"
#include "tests/zvenhlib/noise_measure/padded_rows.h"
#include "tools/video/frame_samples.h"

namespace {

using zvvideo::RgbFrame;

// A frame of grey stripes across, one a level, `rows` rows each.
RgbFrame greyStripes(const std::vector<int>& levels, int width, int rows) {
  RgbFrame f(width, rows * int(levels.size()), 8);
  for (int y = 0; y < f.height; ++y)
    for (int x = 0; x < width; ++x)
      for (int c = 0; c < 3; ++c) f.at(x, y, c) = std::uint16_t(levels[std::size_t(y / rows)]);
  return f;
}

double sigmaAt(const zv::noise::ClipNoise& n, int plane, double luma) {
  return n.sigma[std::size_t(plane)][std::size_t(zv::noise::noiseBandOf(luma))];
}

zv::noise::ClipNoise measured(const std::vector<RgbFrame>& frames) {
  std::vector<zv::noise::RgbSamples> at;
  for (const RgbFrame& f : frames) at.push_back(zvvideo::samplesOf(f));
  return zv::noise::measureClipNoise(at);
}

void put(std::uint16_t& s, double v) { s = std::uint16_t(std::clamp(std::round(v), 0.0, 255.0)); }

// Shot noise of 64 photons at full scale: the variance of each sample 255 v / 64 at level v,
// the luma's 0.668 and Cb's 0.623 times as large in deviation (levels clear of the ends,
// where clipping cuts the noise).
TEST(ClipNoise, ShotNoiseReadsHigherInTheBrighterBands) {
  std::mt19937 random(3);
  std::vector<RgbFrame> frames;
  for (int k = 0; k < 3; ++k) {
    RgbFrame f = greyStripes({30, 80, 130, 180}, 192, 48);
    for (std::uint16_t& s : f.samples) {
      std::poisson_distribution<int> photons(s * 64.0 / 255.0);
      put(s, photons(random) * 255.0 / 64.0);
    }
    frames.push_back(std::move(f));
  }
  const zv::noise::ClipNoise n = measured(frames);
  for (const int level : {30, 80, 130, 180}) {
    const double sample = std::sqrt(255.0 * level / 64.0);
    EXPECT_NEAR(sigmaAt(n, 0, level), 0.668 * sample, 0.12 * 0.668 * sample) << level;
    EXPECT_NEAR(sigmaAt(n, 1, level), 0.623 * sample, 0.12 * 0.623 * sample) << level;
  }
  const double brightest = 0.668 * std::sqrt(255.0 * 180 / 64.0);
  EXPECT_NEAR(n.largest(), brightest, 0.12 * brightest);
}

// Noise of 6 in Cb and Cr and none in the luma (but its rounding); bands without blocks
// between the two stripes take a variance between theirs.
TEST(ClipNoise, ChromaNoiseReadsInTheChromaPlanesAlone) {
  std::mt19937 random(4);
  std::normal_distribution<double> unit(0.0, 1.0);
  std::vector<RgbFrame> frames;
  for (int k = 0; k < 3; ++k) {
    RgbFrame f = greyStripes({60, 190}, 192, 64);
    for (std::size_t i = 0; i < f.samples.size(); i += 3) {
      const double cb = 6.0 * unit(random), cr = 6.0 * unit(random);
      put(f.samples[i], f.samples[i] + 1.402 * cr);
      put(f.samples[i + 1], f.samples[i + 1] - 0.344136 * cb - 0.714136 * cr);
      put(f.samples[i + 2], f.samples[i + 2] + 1.772 * cb);
    }
    frames.push_back(std::move(f));
  }
  const zv::noise::ClipNoise n = measured(frames);
  for (const int level : {60, 190}) {
    EXPECT_LT(sigmaAt(n, 0, level), 0.6) << level;
    EXPECT_NEAR(sigmaAt(n, 1, level), 6.0, 0.6) << level;
    EXPECT_NEAR(sigmaAt(n, 2, level), 6.0, 0.6) << level;
  }
  // The stripes lie in bands 2 and 6; bands 3 to 5 hold no block: their noise lies between
  // the stripes', and the bands beyond the stripes take the nearest stripe's.
  ASSERT_EQ(zv::noise::noiseBandOf(60), 2);
  ASSERT_EQ(zv::noise::noiseBandOf(190), 6);
  for (int band = 3; band <= 5; ++band) {
    const double lo = std::min(n.sigma[1][2], n.sigma[1][6]), hi = std::max(n.sigma[1][2], n.sigma[1][6]);
    EXPECT_GE(n.sigma[1][std::size_t(band)], lo - 1e-9) << band;
    EXPECT_LE(n.sigma[1][std::size_t(band)], hi + 1e-9) << band;
  }
  for (int band = 0; band < 2; ++band) EXPECT_EQ(n.sigma[1][std::size_t(band)], n.sigma[1][2]) << band;
  EXPECT_EQ(n.sigma[1][7], n.sigma[1][6]);
}

struct CleanCase {
  const char* name;
  const char* photo;
  int x0, y0;
  int dx = 2, dy = 1;  // the pan, pixels a frame
};

class ClipNoiseClean : public ::testing::TestWithParam<CleanCase> {};

// Fur, a backdrop beside a model's edges, a suit and flag: each band holds texture and no
// noise, and reads under the 2.5 levels the trial starts from, slow pans and fast: a pan
// brings other texture under a block, which read in the same place of the frame before
// would pass for noise the coding flattened.
TEST_P(ClipNoiseClean, TextureIsNotReadAsNoise) {
  const CleanCase& c = GetParam();
  const std::vector<RgbFrame> frames =
      zvvideo_test::panCrops(std::string(ZV_TEST_DATA_DIR) + "/" + c.photo, 3, c.dx, c.dy, c.x0, c.y0, 160, 120);
  ASSERT_EQ(frames.size(), 3u);
  EXPECT_LT(measured(frames).largest(), 2.5);
}

INSTANTIATE_TEST_SUITE_P(Photos, ClipNoiseClean,
                         ::testing::Values(CleanCase{"fur", "chelsea.png", 40, 60},
                                           CleanCase{"backdrop", "astronaut.png", 300, 40},
                                           CleanCase{"suit", "astronaut.png", 40, 60},
                                           CleanCase{"furPannedFour", "chelsea.png", 40, 60, 4, 0},
                                           CleanCase{"backdropPannedFour", "astronaut.png", 300, 40, 4, 0},
                                           CleanCase{"suitPannedFour", "astronaut.png", 40, 60, 4, 0},
                                           CleanCase{"suitPannedThreeThree", "astronaut.png", 40, 60, 3, 3},
                                           CleanCase{"suitPannedSixDown", "astronaut.png", 40, 60, 0, 6},
                                           CleanCase{"furPannedFiveTwo", "chelsea.png", 40, 60, 5, 2}),
                         zvtest::ParamName());

// Noise as coding leaves it: a grey frame whose luma carries noise of 6 but in a random four
// in ten of its blocks, which the coding flattened to a quarter of it, other blocks in every
// frame, and no chroma noise (4:2:0 coding keeps little of it). The frame alone reads its
// flattened blocks, the quietest; the same blocks of the frame before hold the noise. Where
// the chroma carries noise as well, nothing was flattened by coding, and the frame before
// changes nothing.
TEST(ClipNoise, NoiseTheCodingFlattenedInTheQuietestBlocksReadsWithTheFrameBefore) {
  for (const bool chromaNoise : {false, true}) {
    std::mt19937 random(chromaNoise ? 8 : 7);
    std::normal_distribution<double> unit(0.0, 1.0);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    std::vector<RgbFrame> frames;
    for (int k = 0; k < 3; ++k) {
      RgbFrame f = greyStripes({100}, 192, 192);
      std::vector<double> share(std::size_t(12 * 12));
      for (double& s : share) s = u(random) < 0.4 ? 0.25 : 1.0;
      for (int y = 0; y < f.height; ++y)
        for (int x = 0; x < f.width; ++x) {
          const double sigma = 6.0 * share[std::size_t(y / 16) * 12 + std::size_t(x / 16)];
          const double luma = sigma * unit(random);
          for (int c = 0; c < 3; ++c) put(f.at(x, y, c), 100.0 + luma + (chromaNoise ? 6.0 * unit(random) : 0.0));
        }
      frames.push_back(std::move(f));
    }
    const double alone = sigmaAt(measured({frames[1]}), 0, 100), withBefore = sigmaAt(measured(frames), 0, 100);
    std::printf("[ measured ] chroma noise %d: alone %.2f, with the frame before %.2f\n", int(chromaNoise), alone, withBefore);
    if (chromaNoise) {
      EXPECT_NEAR(withBefore, alone, 0.05 * alone);
    } else {
      // The median of the frame before's details reads its noise of 6 and 1.5 at 3.3, where
      // its RMS is 4.7: low, but clear of what no trial takes up.
      EXPECT_LT(alone, 2.0);
      EXPECT_GT(withBefore, 2.9);
      EXPECT_LT(withBefore, 6.6);
    }
  }
}

// Rows longer than their pixels read as the frame itself: a noisy pan over fur, 100 pixels
// wide (six whole blocks and a part).
TEST(ClipNoise, PaddedRowsReadAsTheFrame) {
  std::vector<RgbFrame> frames =
      zvvideo_test::panCrops(std::string(ZV_TEST_DATA_DIR) + "/chelsea.png", 3, 2, 1, 40, 60, 100, 72);
  ASSERT_EQ(frames.size(), 3u);
  for (std::size_t k = 0; k < frames.size(); ++k) zvvideo::addGaussianNoise(frames[k], 6.0, unsigned(30 + k));
  std::vector<zvnoise_test::PaddedRows> padded;
  std::vector<zv::noise::RgbSamples> rows;
  for (const RgbFrame& f : frames) padded.push_back(zvnoise_test::paddedRows(f, 7));
  for (const zvnoise_test::PaddedRows& p : padded) rows.push_back(p.rows.view());
  const zv::noise::ClipNoise plain = measured(frames);
  EXPECT_GT(plain.largest(), 2.5);
  EXPECT_EQ(zv::noise::measureClipNoise(rows).sigma, plain.sigma);
}

TEST(ClipNoise, FramesWithoutBlocksReadNothing) {
  const std::vector<RgbFrame> frames{RgbFrame(15, 40, 8)};
  EXPECT_EQ(measured(frames).largest(), 0.0);
}

}  // namespace
