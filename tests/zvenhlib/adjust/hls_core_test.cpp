// Tests of the adjustment core on whole tiles: identity at neutral settings, hue
// rotation and its wrap, the saturation clamp, darkened near-whites, the sharpen rule per
// decimation.
#include "zvenhlib/adjust/hls_core.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "adjust_test_support.h"
#include "tests/support/param_names.h"
#include "zvenhlib/adjust/stage_parameters.h"
#include "zvenhlib/adjust/unsharp_filter.h"

using adjtest::Hls;

namespace {

StageArguments neutralArguments() {
  StageArguments a;
  a.adaptiveExposure = 0.0f;
  a.exposureRegionScale = 400.0f;
  a.contrast = 0.0f;
  a.brightness = 0.0f;
  a.highlight = 0.05f;
  a.shadow = 0.05f;
  a.detailThreshold = 0.1f;
  a.detailRadius = 20.0f;
  a.invDetailBoost = 1.0f;
  a.detailStrength = 1.0f;
  a.sharpen = 1.0f;
  a.adaptiveSaturation = 0.0f;
  a.saturationRegionScale = 200.0f;
  a.saturation = 1.0f;
  a.invSaturationBoost = 1.0f;
  a.hue = 0.0f;
  return a;
}

std::unique_ptr<IMG3<float>> randomTile(int w, int h, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> u(0.0f, 1.0f);
  return adjtest::tileFromRgb(w, h, [&](int, int, float* p) {
    for (int c = 0; c < 3; ++c) p[c] = u(rng);
  });
}

}  // namespace

// ---- neutral settings ------------------------------------------------------------------

struct NeutralCase {
  const char* name;
  int mode;
  int decimation;
};
class NeutralTest : public ::testing::TestWithParam<NeutralCase> {};

TEST_P(NeutralTest, NeutralSettingsReturnTheTileWithinTheHlsRoundTrip) {
  const NeutralCase c = GetParam();
  std::vector<std::unique_ptr<IMG3<float>>> tiles;
  tiles.push_back(randomTile(67, 45, 1));
  tiles.push_back(adjtest::photoTile("chelsea.png", 100, 60, 128, 96));
  tiles.push_back(adjtest::tileFromRgb(40, 30, [](int x, int y, float* p) {
    p[0] = p[1] = p[2] = float(x + 40 * y) / 1199.0f;  // grey ramp 0..1
  }));
  tiles.push_back(adjtest::tileFromRgb(30, 20, [](int x, int, float* p) {
    p[0] = float(x % 3 == 0);  // saturated primaries and black/white
    p[1] = float(x % 3 == 1);
    p[2] = float(x % 5 == 2);
  }));
  for (auto& t : tiles) {
    ASSERT_NE(t, nullptr);
    auto in = adjtest::copyTile(*t);
    HlsCore core;
    zv::adjust::setStageParameters(core, c.decimation, c.mode, neutralArguments());
    ASSERT_EQ(core.process(*t), 0);
    EXPECT_LT(adjtest::maxAbsDiff(*t, *in), 5e-5) << c.name << " " << t->roiWidth;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, NeutralTest,
                         ::testing::Values(NeutralCase{"exposure on the full lightness", 0, 1},
                                           // base/detail split first: base + detail restores the tile
                                           NeutralCase{"exposure on the base", 1, 1},
                                           NeutralCase{"decimated preview", 1, 4}), zvtest::ParamName());

// ---- hue ---------------------------------------------------------------------------------

struct HueCase {
  float in, shift, out;
};
class RotateHueTest : public ::testing::TestWithParam<HueCase> {};

TEST_P(RotateHueTest, AddsAndWrapsOnceWithStrictTests) {
  const HueCase c = GetParam();
  auto h = adjtest::makePlane(3, 2, [&](int, int) { return c.in; });
  zv::adjust::rotateHue(*h, c.shift);
  EXPECT_NEAR(h->row(1)[2], c.out, 1e-6f);
}

INSTANTIATE_TEST_SUITE_P(Cases, RotateHueTest,
                         ::testing::Values(HueCase{0.98f, 0.05f, 0.03f},   // wraps down
                                           HueCase{0.02f, -0.05f, 0.97f},  // wraps up
                                           HueCase{0.5f, 0.5f, 1.0f},      // exactly 1: kept
                                           HueCase{0.5f, -0.5f, 0.0f},     // exactly 0: kept
                                           HueCase{0.3f, 0.1f, 0.4f},
                                           HueCase{0.7f, -0.1f, 0.6f},
                                           HueCase{0.95f, 5e-8f, 0.95f}), zvtest::ParamName());  // below the threshold

TEST(HlsCoreTest, HueRotationMovesTheHueOfWholePixels) {
  struct Case {
    float hue, shift, expected;
  } cases[] = {{0.98f, 0.05f, 0.03f}, {0.02f, -0.05f, 0.97f}, {0.40f, 0.1f, 0.5f}};
  for (const Case& c : cases) {
    auto t = adjtest::tileFromHls(8, 8, [&](int, int) { return Hls{c.hue, 0.5f, 0.8f}; });
    HlsCore core;
    StageArguments a = neutralArguments();
    a.hue = c.shift;
    zv::adjust::setStageParameters(core, 1, 0, a);
    core.process(*t);
    const Hls out = adjtest::hlsAt(*t, 3, 4);
    EXPECT_NEAR(out.h, c.expected, 2e-5f) << c.hue << " " << c.shift;
    EXPECT_NEAR(out.l, 0.5f, 2e-5f);
    EXPECT_NEAR(out.s, 0.8f, 2e-5f);
  }
}

// ---- saturation ------------------------------------------------------------------------

struct SaturationCase {
  float gain, invBoost;
  float in, out;
};
class SaturationClampTest : public ::testing::TestWithParam<SaturationCase> {};

TEST_P(SaturationClampTest, GainAndCurveThenClampToOne) {
  const SaturationCase c = GetParam();
  // Pixels of the case's saturation plus one of 0.5 (so the curve's top is
  // min(1, max S) = 1 for every gain above 2) and a grey one.
  auto t = adjtest::tileFromHls(6, 4, [&](int x, int) {
    if (x == 0) return Hls{0.6f, 0.5f, 0.0f};
    if (x == 1) return Hls{0.6f, 0.5f, 0.5f};
    return Hls{0.3f, 0.5f, c.in};
  });
  HlsCore core;
  StageArguments a = neutralArguments();
  a.saturation = c.gain;
  a.invSaturationBoost = c.invBoost;
  zv::adjust::setStageParameters(core, 1, 0, a);
  core.process(*t);
  EXPECT_NEAR(adjtest::hlsAt(*t, 3, 2).s, c.out, 2e-5f);
  EXPECT_NEAR(adjtest::hlsAt(*t, 0, 2).s, 0.0f, 1e-6f);
  EXPECT_NEAR(adjtest::hlsAt(*t, 3, 2).h, 0.3f, 2e-5f);
  EXPECT_NEAR(adjtest::hlsAt(*t, 3, 2).l, 0.5f, 2e-5f);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SaturationClampTest,
    ::testing::Values(SaturationCase{3.0f, 1.0f, 0.5f, 1.0f},    // 1.5 clamped
                      SaturationCase{3.0f, 0.5f, 0.5f, 1.0f},    // 1.5 lies above the table: clamped
                      SaturationCase{3.0f, 0.5f, 0.2f, float(adjtest::powerCurve(0.6, 1.0, 0.5))},
                      SaturationCase{0.5f, 1.0f, 0.6f, 0.3f},
                      SaturationCase{1.0f, 2.0f, 0.3f, float(adjtest::powerCurve(0.3, 0.5, 2.0))}),
    zvtest::ParamName());

TEST(HlsCoreTest, SaturationCurveOnAGreyTileLeavesItGrey) {
  // The curve's top is min(1, max S) = 0: no usable table, nothing divides by zero.
  auto t = adjtest::tileFromRgb(16, 16, [](int x, int y, float* p) { p[0] = p[1] = p[2] = (x + y) / 30.0f; });
  auto in = adjtest::copyTile(*t);
  HlsCore core;
  StageArguments a = neutralArguments();
  a.invSaturationBoost = 0.5f;
  a.saturation = 2.0f;
  zv::adjust::setStageParameters(core, 1, 0, a);
  core.process(*t);
  EXPECT_LT(adjtest::maxAbsDiff(*t, *in), 2e-6);
}

// A near-white pixel with a channel at full scale has HLS saturation 1, and only the
// lightness goes through the tone stage: darkening it keeps the full channels at 1 and
// lowers the others, so a white with a cyan cast (245, 255, 255) turns visibly cyan.
// That is the core's arithmetic, not a clip: R = 2 L' - 1 with L' the brightness curve
// of L = (1 + 245/255) / 2.
TEST(HlsCoreTest, DarkenedNearWhiteKeepsItsFullChannelsAndShowsItsTint) {
  const float red = 245.0f / 255.0f;
  auto t = adjtest::tileFromRgb(8, 8, [&](int, int, float* p) {
    p[0] = red;
    p[1] = p[2] = 1.0f;
  });
  HlsCore core;
  StageArguments a = neutralArguments();
  a.brightness = -1.95f;
  zv::adjust::setStageParameters(core, 1, 0, a);
  core.process(*t);
  // The brightness curve: nine points (i / 8)^gamma x 1.001 at levels i x 1.001 / 8.
  const double gamma = 1.0 + 1.95, l = (1.0 + red) / 2.0, step = 1.001 / 8.0;
  const int i = int(l / step);
  const double lo = std::pow(i / 8.0, gamma) * 1.001, hi = std::pow((i + 1) / 8.0, gamma) * 1.001;
  const double darkened = lo + (l - i * step) / step * (hi - lo);
  const float* px = t->row(4) + 3 * 4;
  EXPECT_NEAR(px[1], 1.0f, 1e-5f);
  EXPECT_NEAR(px[2], 1.0f, 1e-5f);
  EXPECT_NEAR(px[0], 2.0 * darkened - 1.0, 1e-4);
  EXPECT_LT(px[0] * 255.0f, 230.0f) << "245 falls to about 228 while green and blue stay at 255";
}

// ---- sharpening -----------------------------------------------------------------------

struct SharpenCase {
  float sharpen;
  int decimation;
  bool changes;
};
class SharpenRuleTest : public ::testing::TestWithParam<SharpenCase> {};

TEST_P(SharpenRuleTest, SharpeningRunsOnlyWhenTheDecimatedSigmaExceedsOneHalf) {
  const SharpenCase c = GetParam();
  auto t = adjtest::tileFromHls(32, 24, [](int x, int y) {
    return Hls{0.1f, (x / 4 + y / 4) % 2 ? 0.7f : 0.3f, 0.5f};
  });
  auto in = adjtest::copyTile(*t);
  HlsCore core;
  StageArguments a = neutralArguments();
  a.sharpen = c.sharpen;
  zv::adjust::setStageParameters(core, c.decimation, 0, a);
  core.process(*t);
  if (c.changes)
    EXPECT_GT(adjtest::maxAbsDiff(*t, *in), 0.02);
  else
    EXPECT_LT(adjtest::maxAbsDiff(*t, *in), 5e-5);
}

INSTANTIATE_TEST_SUITE_P(Cases, SharpenRuleTest,
                         ::testing::Values(SharpenCase{2.0f, 4, false},  // sigma 0.45
                                           SharpenCase{2.0f, 1, true},   // sigma 1.2
                                           SharpenCase{0.0f, 1, true},   // sigma 2.2: blur
                                           SharpenCase{0.5f, 4, false},  // sigma 0.48125
                                           SharpenCase{0.5f, 2, true},   // sigma 0.7625
                                           SharpenCase{1.0005f, 1, false}),
                         zvtest::ParamName());  // gain within 0.001 of 1

// ---- every stage at once ------------------------------------------------------------------

struct ChainCase {
  int mode;
  float brightness, adaptiveExposure, saturation;
  int lightnessDirection;   // sign of the change of the mean lightness
  int saturationDirection;  // sign of the change of the mean saturation
};
class WholeChainTest : public ::testing::TestWithParam<ChainCase> {};

TEST_P(WholeChainTest, PhotographStaysInRangeAndMovesTheWaySlidersSay) {
  const ChainCase c = GetParam();
  auto t = adjtest::photoTile("astronaut.png", 128, 64, 160, 120);
  ASSERT_NE(t, nullptr);
  auto in = adjtest::copyTile(*t);
  StageArguments a = neutralArguments();
  a.brightness = c.brightness;
  a.adaptiveExposure = c.adaptiveExposure;
  a.exposureRegionScale = 60.0f;
  a.contrast = 0.5f;
  a.detailStrength = 1.5f;
  a.invDetailBoost = 0.8f;
  a.sharpen = 1.5f;
  a.adaptiveSaturation = 0.3f;
  a.saturationRegionScale = 40.0f;
  a.saturation = c.saturation;
  a.invSaturationBoost = 0.9f;
  a.hue = 0.02f;
  HlsCore core;
  zv::adjust::setStageParameters(core, 1, c.mode, a);
  ASSERT_EQ(core.process(*t), 0);
  double dl = 0, ds = 0;
  for (int y = 0; y < t->roiHeight; ++y)
    for (int x = 0; x < t->roiWidth; ++x) {
      for (int ch = 0; ch < 3; ++ch) {
        const float v = t->row(y)[3 * x + ch];
        ASSERT_TRUE(v >= 0.0f && v <= 1.0f) << x << "," << y;
      }
      const Hls o = adjtest::hlsAt(*t, x, y), i = adjtest::hlsAt(*in, x, y);
      dl += o.l - i.l;
      ds += o.s - i.s;
    }
  const double n = double(t->roiWidth) * t->roiHeight;
  if (c.lightnessDirection) {
    EXPECT_GT(c.lightnessDirection * dl / n, 0.01);
  }
  if (c.saturationDirection) {
    EXPECT_GT(c.saturationDirection * ds / n, 0.01);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, WholeChainTest,
                         ::testing::Values(ChainCase{0, 1.0f, 0.0f, 1.5f, +1, +1},
                                           ChainCase{1, -1.0f, 0.0f, 0.5f, -1, -1},
                                           ChainCase{1, 0.5f, 0.6f, 1.0f, 0, 0},
                                           ChainCase{0, -0.5f, 1.0f, 2.0f, 0, +1}), zvtest::ParamName());

TEST(HlsCoreTest, SharpenZeroTurnsTheLightnessIntoItsBlur) {
  // Sharpen 0 at decimation 1: sigma 2.2 and amount 0, so the lightness becomes the 7-tap
  // blur with sigma 2.2; hue and saturation stay.
  auto t = adjtest::tileFromHls(40, 30, [](int x, int y) {
    return Hls{0.6f, 0.2f + 0.6f * float((x / 3 + y / 5) % 2), 0.4f};
  });
  auto lightness = adjtest::makePlane(40, 30, [&](int x, int y) { return adjtest::hlsAt(*t, x, y).l; });
  ASSERT_EQ((UnsharpFilter{0.0f, 2.2f}.apply(*lightness)), 0);
  HlsCore core;
  StageArguments a = neutralArguments();
  a.sharpen = 0.0f;
  zv::adjust::setStageParameters(core, 1, 0, a);
  ASSERT_FLOAT_EQ(core.sharpenSigma, 2.2f);
  core.process(*t);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) {
      const Hls o = adjtest::hlsAt(*t, x, y);
      ASSERT_NEAR(o.l, lightness->row(y)[x], 3e-5f) << x << "," << y;
      ASSERT_NEAR(o.h, 0.6f, 3e-5f);
      ASSERT_NEAR(o.s, 0.4f, 3e-5f);
    }
}

// ---- one core for many tiles -------------------------------------------------------------

// A core keeps its grids from tile to tile: each tile must come out as from a core of its
// own, whatever ran before it (other content, the same size).
struct ReuseCase {
  const char* name;
  int mode;
  float detailThreshold;  // below 0.05 one smoothing pass, else two
};
class CoreReuseTest : public ::testing::TestWithParam<ReuseCase> {};

TEST_P(CoreReuseTest, EveryTileComesOutAsFromAFreshCore) {
  const ReuseCase& c = GetParam();
  StageArguments a = neutralArguments();
  a.adaptiveExposure = 0.5f;
  a.exposureRegionScale = 40.0f;
  a.contrast = 0.6f;
  a.brightness = 0.4f;
  a.detailThreshold = c.detailThreshold;
  a.detailRadius = 12.0f;
  a.detailStrength = 1.6f;
  a.invDetailBoost = 0.7f;
  a.sharpen = 1.8f;
  a.adaptiveSaturation = 0.4f;
  a.saturationRegionScale = 30.0f;
  a.saturation = 1.3f;
  a.invSaturationBoost = 0.8f;
  a.hue = 0.02f;
  std::vector<std::unique_ptr<IMG3<float>>> tiles;
  tiles.push_back(randomTile(96, 80, 4));
  tiles.push_back(adjtest::photoTile("chelsea.png", 150, 90, 96, 80));
  tiles.push_back(randomTile(96, 80, 9));
  HlsCore shared;
  zv::adjust::setStageParameters(shared, 1, c.mode, a);
  for (std::size_t i = 0; i < tiles.size(); ++i) {
    ASSERT_NE(tiles[i], nullptr);
    auto alone = adjtest::copyTile(*tiles[i]);
    HlsCore fresh;
    zv::adjust::setStageParameters(fresh, 1, c.mode, a);
    fresh.process(*alone);
    shared.process(*tiles[i]);
    EXPECT_EQ(adjtest::maxAbsDiff(*tiles[i], *alone), 0.0) << "tile " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, CoreReuseTest,
                         ::testing::Values(ReuseCase{"onePassSmoothing", 0, 0.03f},
                                           ReuseCase{"twoPassSmoothing", 0, 0.12f},
                                           ReuseCase{"baseFirst", 1, 0.12f}),
                         zvtest::ParamName());
