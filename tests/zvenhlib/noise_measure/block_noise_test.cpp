// The block noise: planes with texture and clipped areas beside the noise read
// the noise itself, each band of brightness its own; on noisy photographs the rescaled estimate gives the normaliser the
// luma and chroma noise that its planes really carry.
#include "zvenhlib/noise_measure/block_noise.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <utility>
#include <vector>

#include "tests/support/host_photo.h"
#include "tests/support/param_names.h"
#include "tools/hushel_cli/host_noise.h"
#include "zvenhlib/hu4/hu4_noise_estimate.h"
#include "zvutils/noise_normalize.h"

namespace {

struct PlaneCase {
  const char* name;
  double sigma;         // sample units
  double textureShare;  // share of the columns (from the right) carrying a fine pattern
  double clippedShare;  // share of the rows (from the top) at the top of the range, noiseless
};

class BlockNoisePlanes : public ::testing::TestWithParam<PlaneCase> {};

// A ramp around mid-grey with Gaussian noise; a fine two-dimensional pattern of three times
// the noise over the textured columns; the clipped rows are a flat white without noise.
// The plane stands for all three channels (spread and clipping from its samples).
TEST_P(BlockNoisePlanes, ReadsTheNoiseBesideTextureAndClipping) {
  const PlaneCase& c = GetParam();
  const int w = 256, h = 256;
  GIMG<short> plane(w, h);
  std::mt19937 rng(7);
  std::normal_distribution<double> noise(0.0, c.sigma);
  const int textureFrom = int(std::lround(w * (1.0 - c.textureShare)));
  const int clippedTo = int(std::lround(h * c.clippedShare));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      double v = 16384.0 + 4000.0 * (x - w / 2) / double(w) + noise(rng);
      if (x >= textureFrom) v += 3.0 * c.sigma * std::sin(2.1 * x + 0.3) * std::cos(1.7 * y);
      if (y < clippedTo) v = 32767.0;
      plane.row(y)[x] = short(std::clamp(std::lround(v), 0L, 32767L));
    }
  GIMG<short> spread(w, h);
  GIMG<unsigned char> clipped(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int v = plane.row(y)[x];
      spread.row(y)[x] = short(std::min(32767, 2 * std::abs(v - 16384)));
      clipped.row(y)[x] = v == 32767 || v == 0;
    }
  const float measured = zv::noise::blockNoise(plane, spread, &clipped);
  EXPECT_NEAR(measured, c.sigma, 0.06 * c.sigma);
}

INSTANTIATE_TEST_SUITE_P(Cases, BlockNoisePlanes,
                         ::testing::Values(PlaneCase{"quietLow", 300, 0, 0}, PlaneCase{"quietHigh", 1500, 0, 0},
                                           PlaneCase{"halfTexture", 1000, 0.5, 0},
                                           PlaneCase{"mostlyTexture", 1000, 0.85, 0},
                                           PlaneCase{"clippedSky", 800, 0, 0.4},
                                           PlaneCase{"textureAndSky", 1200, 0.5, 0.3}),
                         zvtest::ParamName());

// A black sky with noise cut off at 0 and scattered bright points: no block is eligible and
// a sky pixel is clipped when any of its three channels is (seven in eight), so nearly
// every cell without a clipped pixel lies on a point. The reading must come from the sky
// (cut-off noise reads low), not from the points.
TEST(BlockNoise, ABlackSkyReadsItsNoiseAndNotItsStars) {
  const int w = 256, h = 256;
  const double sigma = 600.0;
  // Stars: a bright centre with dimmer arms (a plus of 5 pixels), every 12 pixels.
  std::vector<double> sky(std::size_t(w) * h, 0.0);
  for (int cy = 6; cy < h - 6; cy += 12)
    for (int cx = 6 + (cy / 12) % 5; cx < w - 6; cx += 12) {
      sky[std::size_t(cy) * w + cx] = 30000.0;
      for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) sky[std::size_t(cy + dy) * w + cx + dx] = 12000.0;
    }
  GIMG<short> plane(w, h), spread(w, h);
  GIMG<unsigned char> clipped(w, h);
  std::mt19937 rng(9);
  std::normal_distribution<double> noise(0.0, sigma);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const short sample = short(std::clamp(std::lround(sky[std::size_t(y) * w + x] + noise(rng)), 0L, 32767L));
      plane.row(y)[x] = sample;
      spread.row(y)[x] = short(std::min(32767, 2 * std::abs(sample - 16384)));
      const bool otherChannelClipped = sky[std::size_t(y) * w + x] == 0.0 && (noise(rng) <= 0 || noise(rng) <= 0);
      clipped.row(y)[x] = sample == 0 || otherChannelClipped;
    }
  const float measured = zv::noise::blockNoise(plane, spread, &clipped);
  std::printf("[ measured ] black sky, noise %.0f: read %.1f\n", sigma, measured);
  // Measured 326 (4303 while the clipped cells stayed out with no block eligible).
  EXPECT_GT(measured, 0.1 * sigma);
  EXPECT_LT(measured, 1.1 * sigma);
}

TEST(BlockNoise, NoiselessPlaneReadsZeroAndAPlaneWithoutBlocksIsNotMeasured) {
  GIMG<short> flat(64, 64), small(15, 40);
  for (int y = 0; y < 64; ++y) std::fill(flat.row(y), flat.row(y) + 64, short(12000));
  EXPECT_EQ(zv::noise::blockNoise(flat, flat, nullptr), 0.0f);
  EXPECT_LT(zv::noise::blockNoise(small, small, nullptr), 0.0f);
}

// Four bands of brightness side by side, each its own noise, the brightest one wavy stripes
// without noise: each band reads its own noise whatever its neighbours carry, and the stripes,
// whose quietest blocks still show some diagonal detail, read far higher across than
// diagonally, as noise alone never does.
TEST(BlockNoise, EachBandOfLevelReadsItsOwnNoise) {
  const int w = 256, h = 128, bandWidth = 8192;
  const double level[4] = {4000.0, 12000.0, 20000.0, 28000.0}, sigma[4] = {200.0, 450.0, 900.0, 0.0};
  GIMG<short> plane(w, h), spread(w, h);
  std::mt19937 rng(5);
  std::normal_distribution<double> unit(0.0, 1.0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int band = x / 64;
      double v = level[band] + sigma[band] * unit(rng);
      if (band == 3) v += 600.0 * std::sin(0.8 * x + 0.5 * std::sin(0.3 * y));  // wavy stripes
      plane.row(y)[x] = short(std::lround(v));
      spread.row(y)[x] = 0;
    }
  const std::vector<zv::noise::BandNoise> bands = zv::noise::blockNoiseByBand(plane, plane, bandWidth, 4, spread, nullptr);
  ASSERT_EQ(bands.size(), 4u);
  for (int b = 0; b < 3; ++b) {
    EXPECT_EQ(bands[std::size_t(b)].blocks, 32) << b;
    EXPECT_NEAR(bands[std::size_t(b)].diagonal, sigma[b], 0.08 * sigma[b]) << b;
    EXPECT_NEAR(bands[std::size_t(b)].across, bands[std::size_t(b)].diagonal, 0.15 * sigma[b]) << b;
  }
  EXPECT_GT(bands[3].across, 2.0f * bands[3].diagonal);
  // A band no block falls in is not measured.
  const std::vector<zv::noise::BandNoise> wide = zv::noise::blockNoiseByBand(plane, plane, bandWidth / 2, 8, spread, nullptr);
  EXPECT_EQ(wide[1].blocks, 0);
  EXPECT_LT(wide[1].diagonal, 0.0f);
}

struct PhotoCase {
  const char* name;
  const char* file;
  int type;
  double sigma;  // of 255
  int x, y;
  int width = 320, height = 256;
  double lumaTolerance = 0.06;  // of the luma noise the planes carry
};

class BlockNoisePhotos : public ::testing::TestWithParam<PhotoCase> {};

// Standard deviation of noisy - clean of one plane over the pixels whose clean luma lies in
// the mid-tones, in units of full scale: the noise the planes really carry.
double planeNoise(const GIMG<short>& noisy, const GIMG<short>& clean, const GIMG<short>& cleanLuma) {
  double sum = 0, sum2 = 0;
  long n = 0;
  for (int y = 0; y < clean.roiHeight; ++y)
    for (int x = 0; x < clean.roiWidth; ++x) {
      const int l = cleanLuma.row(y)[x];
      if (l < 0.15 * 32767 || l > 0.85 * 32767) continue;
      const double d = double(noisy.row(y)[x]) - clean.row(y)[x];
      sum += d;
      sum2 += d * d;
      ++n;
    }
  const double mean = sum / double(n);
  return std::sqrt(sum2 / double(n) - mean * mean) / 32767.0;
}

struct Planes {
  GIMG<short> y, u, v;
  Planes(const HostPicture& p, const NoiseNormalizer& n) : y(p.width, p.height), u(p.width, p.height), v(p.width, p.height) {
    GIMG<short>* const planes[3] = {&y, &u, &v};
    const NoiseNormalizer* const ns[3] = {&n, &n, &n};
    if (p.type == PS_RGB8) {
      zvRGBToYUV(p.bytes.data(), p.rowBytes, p.width, p.height, planes, ns);
    } else {
      std::vector<unsigned short> capped(std::size_t(p.width) * 3 * p.height);
      for (int r = 0; r < p.height; ++r)
        for (int c = 0; c < 3 * p.width; ++c)
          capped[std::size_t(r) * 3 * p.width + c] = std::min(p.sample(c / 3, r, c % 3), 32767u);
      zvRGBToYUV(capped.data(), p.width * 6, p.width, p.height, planes, ns);
    }
  }
};

// The levels rescaled from the engine's estimate give the normaliser a gain (the luma noise
// the denoiser assumes) within a few percent of the noise the luma plane carries; the
// engine's estimate alone misses it by 5 to 40 % on these crops. The normalised chroma
// noise varies over the picture (the tables stabilise each channel, not their differences)
// and the quietest blocks read its lower part: up to 12 % low at sigma 25. On a small crop
// of dark and bright areas none of the estimate's flat samples falls in its band and it
// reads no noise at all; the rescaled levels hold it all the same (its 120 blocks read the
// luma 7 % high, as they do from any start).
TEST_P(BlockNoisePhotos, RescaledLevelsMatchThePlanesNoise) {
  const PhotoCase& c = GetParam();
  const HostPicture clean = loadHostPhoto(c.file, c.type, c.x, c.y, c.width, c.height);
  ASSERT_EQ(clean.width, c.width);
  ASSERT_EQ(clean.height, c.height);
  HostPicture noisy = clean;
  zvhushel::addHostNoise(noisy.bytes.data(), std::size_t(noisy.rowBytes), noisy.width, noisy.height,
                         c.type == PS_RGB8 ? 1 : 2, c.sigma, 11);
  const PSImage ps{noisy.type, 0, noisy.bytes.data(), noisy.rowBytes, noisy.width, noisy.height, 0};
  Hu4NoiseEstimate engine{};
  ASSERT_EQ(estimateHu4Noise(ps, engine), 1);
  Hu4NoiseEstimate refined = engine;
  ASSERT_TRUE(zv::noise::refineNoiseEstimate(ps, refined));
  EXPECT_FLOAT_EQ(refined.tableBlend, engine.tableBlend);
  // An estimate without noise gives no ratios: the model is flat.
  const bool held = engine.sigmaY > 0.0f;
  EXPECT_NEAR(refined.sigmaBlack / refined.sigmaY, held ? engine.sigmaBlack / engine.sigmaY : 1.0f, 1e-4);
  EXPECT_NEAR(refined.sigmaWhite / refined.sigmaY, held ? engine.sigmaWhite / engine.sigmaY : 1.0f, 1e-4);

  zv::NoiseNormalizerTables tables;
  NoiseNormalizer& n = tables.normalizer();
  const float gain = setup(n, refined.sigmaBlack, refined.sigmaY, refined.sigmaWhite, 0.95f);
  const Planes a(clean, n), b(noisy, n);
  const double trueY = planeNoise(b.y, a.y, a.y), trueU = planeNoise(b.u, a.u, a.y),
               trueV = planeNoise(b.v, a.v, a.y);
  const double j = gain / refined.sigmaY;
  std::printf("[ measured ] %s: luma %.5f (engine %.5f, level %.5f) true %.5f; chroma %.5f %.5f true %.5f %.5f\n",
              c.name, gain, engine.sigmaY * j, engine.sigmaY, trueY, refined.sigmaU * j, refined.sigmaV * j, trueU,
              trueV);
  EXPECT_NEAR(gain, trueY, c.lumaTolerance * trueY);
  EXPECT_NEAR(refined.sigmaU * j, trueU, 0.15 * trueU);
  EXPECT_NEAR(refined.sigmaV * j, trueV, 0.15 * trueV);
}

INSTANTIATE_TEST_SUITE_P(Crops, BlockNoisePhotos,
                         ::testing::Values(PhotoCase{"chelseaFur8bitSigma10", "chelsea.png", PS_RGB8, 10, 100, 30},
                                           PhotoCase{"chelseaFur8bitSigma25", "chelsea.png", PS_RGB8, 25, 100, 30},
                                           PhotoCase{"astronaut16bitSigma10", "astronaut-16.tif", PS_RGB16, 10, 80, 60},
                                           PhotoCase{"astronaut8bitSigma25", "astronaut.png", PS_RGB8, 25, 80, 60},
                                           PhotoCase{.name = "astronautSmallDark8bitSigma10", .file = "astronaut.png",
                                                     .type = PS_RGB8, .sigma = 10, .x = 320, .y = 256, .width = 192,
                                                     .height = 160, .lumaTolerance = 0.1}),
                         zvtest::ParamName());

}  // namespace
