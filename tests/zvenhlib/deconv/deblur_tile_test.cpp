// The deblur pass's tile step: its settings, the lift and floor around the
// deconvolution, refusals, and the PSNR gained on a blurred, noisy photograph deblurred
// in overlapping 240 x 240 tiles.
#include "zvenhlib/deconv/deblur_tile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/param_names.h"
#include "testkit/photo_plane.h"

namespace {

using Plane = std::unique_ptr<GIMG<float>>;

struct SettingsCase {
  std::string name;
  float deblur;
  float sigma;
  int iterations, kernelSize;
};

class DeblurSettings : public ::testing::TestWithParam<SettingsCase> {};

TEST_P(DeblurSettings, SigmaAndIterationsFromTheAmount) {
  const SettingsCase c = GetParam();
  const float sigma = deblurSigma(c.deblur);
  EXPECT_FLOAT_EQ(sigma, c.sigma);
  EXPECT_EQ(deblurIterations(sigma), c.iterations);
  EXPECT_EQ(DeconvLR::kernelSizeFor(sigma), c.kernelSize);
}

// The rows fit sigma = amount + 0.3 and ten iterations per unit of sigma, fraction dropped and
// capped at 20: 0.011 gives 0.311 and 3, while 4.0 gives 4.3, whose 43 is cut to 20. The kernel
// width stops growing at 9.
INSTANTIATE_TEST_SUITE_P(Amounts, DeblurSettings,
                         ::testing::Values(SettingsCase{"Smallest", 0.011f, 0.311f, 3, 3},
                                           SettingsCase{"Half", 0.5f, 0.8f, 8, 5},
                                           SettingsCase{"One", 1.0f, 1.3f, 13, 7},
                                           SettingsCase{"OneAndAHalf", 1.5f, 1.8f, 18, 9},
                                           SettingsCase{"Large", 4.0f, 4.3f, 20, 9}),
                         zvtest::ParamName());

TEST(DeblurTile, ConstantTilesComeBackLiftedAndFlooredSamplesAtZero) {
  GIMG<float> in(32, 24), out(32, 24);
  for (float c : {0.25f, 0.0f, -0.5f}) {
    // The previous call rewrote `in`, so it must be refilled for each constant.
    for (int y = 0; y < 24; ++y) std::fill(in.row(y), in.row(y) + 32, c);
    ASSERT_EQ(deblurTile(in, out, 0.8f, 8), 0);
    const float lifted = std::max(c + 0.01f, 0.01f);
    for (int y = 0; y < 24; ++y)
      for (int x = 0; x < 32; ++x) {
        ASSERT_FLOAT_EQ(in.row(y)[x], lifted) << c;
        ASSERT_NEAR(out.row(y)[x], lifted - 0.01f, 1e-5f) << c << " at " << x << "," << y;
      }
  }
}

// An input of -1 would turn into 0.01 if the lift ran before the sigma was checked, and the 7s
// would show a write to the output.
TEST(DeblurTile, RefusedSigmaTouchesNothing) {
  GIMG<float> in(16, 16), out(16, 16);
  for (int y = 0; y < 16; ++y) {
    std::fill(in.row(y), in.row(y) + 16, -1.0f);
    std::fill(out.row(y), out.row(y) + 16, 7.0f);
  }
  EXPECT_EQ(deblurTile(in, out, 0.01f, 8), 4);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      ASSERT_EQ(in.row(y)[x], -1.0f);
      ASSERT_EQ(out.row(y)[x], 7.0f);
    }
}

// Tile origins along an axis: every `step`, the last one flush with the end.
std::vector<int> tileOrigins(int length, int tile, int step) {
  std::vector<int> o;
  for (int p = 0;; p += step) {
    // With length 512, tile 240 and step 208 the origins are 0, 208 and 272: 416 + 240 passes the
    // end, so the last tile is pulled back. A length below the tile size gives the single origin
    // 0.
    if (p + tile >= length) {
      o.push_back(std::max(0, length - tile));
      break;
    }
    o.push_back(p);
  }
  return o;
}

TEST(DeblurTile, TileByTileDeblurGainsPsnrOnABlurredNoisyPhotograph) {
  const int size = 512, tile = 240, margin = 16;
  Plane sharp = zvtest::photoLuma("astronaut.png", 0, 0, size, size);
  Plane blurred = zvtest::gaussianBlur(*sharp, 1.0f);
  zvtest::addGaussianNoise(*blurred, 2.0f / 255.0f, 11);
  Plane result = zvtest::copyPlane(*blurred);
  const float sigma = 0.8f;
  GIMG<float> in(tile, tile), out(tile, tile);
  const std::vector<int> origins = tileOrigins(size, tile, tile - 2 * margin);
  for (int oy : origins)
    for (int ox : origins) {
      // Tiles are cut from `blurred`, not `result`, so the overlap with a finished neighbour is
      // not deblurred twice.
      for (int y = 0; y < tile; ++y) std::copy(blurred->row(oy + y) + ox, blurred->row(oy + y) + ox + tile, in.row(y));
      ASSERT_EQ(deblurTile(in, out, sigma, 8), 0);
      // Each tile writes all but a margin towards its neighbours; later tiles overwrite.
      const int x0 = ox == 0 ? 0 : margin, y0 = oy == 0 ? 0 : margin;
      // A margin is dropped only on sides that have a neighbour. Along one axis the tiles write
      // 0..223, 224..431 and 288..511, so no gap is left; a step above tile - 2 * margin would
      // open one.
      const int x1 = ox + tile == size ? tile : tile - margin, y1 = oy + tile == size ? tile : tile - margin;
      for (int y = y0; y < y1; ++y) std::copy(out.row(y) + x0, out.row(y) + x1, result->row(oy + y) + ox + x0);
    }
  const double before = zvtest::psnr(*blurred, *sharp);
  const double after = zvtest::psnr(*result, *sharp);
  RecordProperty("psnr_before_db", std::to_string(before));
  RecordProperty("psnr_after_db", std::to_string(after));
  std::printf("tile-by-tile deblur: %.2f dB -> %.2f dB\n", before, after);
  EXPECT_GE(after - before, 1.9);  // measured 2.04 dB
}

}  // namespace
