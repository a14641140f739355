// Tests of the multi-scale denoiser: the configuration table under both revisions, the
// per-stage settings, the wavelet level choice for small tiles, the refusals and the
// stages each strength switches on.
#include "zvenhlib/hu3/multi_scale_denoiser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>

#include "tests/support/param_names.h"
#include "zvenhlib/nl/fftw_support.h"

namespace {

// Checks the denoiser from the inside out: first the static helpers that turn noise and strengths
// into settings, then configure, which stores the chosen row and builds the block filter, and last
// whole runs on synthetic tiles. Configure has to succeed before a run, and a run overwrites the
// planes it is given. The run tests therefore build a second tile from the same seed as the
// untouched reference and compare the two sample by sample or by their error against the known
// ramp. The constant here exists for its side effect: its initialiser sets the planner flags to
// FFTW_ESTIMATE, which picks plans without timing them, so no test has to do it.
const bool kCheapPlans = (zv::nl::setPlannerFlags(FFTW_ESTIMATE), true);

using Config = MultiScaleDenoiser::Config;

// ---- configuration table ---------------------------------------------------------------

struct ConfigCase {
  const char* name;
  // Supplies only configBounds here; the rows themselves do not depend on the revision, just the
  // noise values at which they change.
  const Hu3Revision* revision;
  // The two flags pick the table. Setting both gives the plain row again, as bothLikePlain shows
  // at 0.16.
  bool altTable, extraPass;
  // Relative noise as relativeNoise returns it, not the raw noise of the estimate.
  float n;
  // In the order maxGroup, blockSize, blockStep, window.
  Config expected;
};

class ConfigTable : public ::testing::TestWithParam<ConfigCase> {};

// configFor is static, so the choice of row is checked without building a filter. The fields are
// compared one by one so that a failure tells which of them is off.
TEST_P(ConfigTable, PicksTheRowOfTheRelativeNoise) {
  const ConfigCase& c = GetParam();
  const Config got = MultiScaleDenoiser::configFor(c.n, c.altTable, c.extraPass, c.revision->configBounds);
  EXPECT_EQ(got.maxGroup, c.expected.maxGroup);
  EXPECT_EQ(got.blockSize, c.expected.blockSize);
  EXPECT_EQ(got.blockStep, c.expected.blockStep);
  EXPECT_EQ(got.window, c.expected.window);
}

// Only addresses are stored, so these pointers are valid however the initialisation of the
// revision objects is ordered; the bounds are read when a test runs.
const Hu3Revision* const kAdjust = &kHu3RevisionAdjust;
const Hu3Revision* const kHushel4 = &kHu3RevisionHushel4;

// A bound belongs to the row above it: 30/255 already gives blocks of 12. The plain rows change at
// the first and third bounds, so 0.16 is still the middle row although it exceeds 40/255 = 0.1569.
// The alt rows change at the second bound instead, so 0.15 is still low there although it exceeds
// 30/255 = 0.1176.
INSTANTIATE_TEST_SUITE_P(
    Rows, ConfigTable,
    ::testing::Values(
        ConfigCase{"plainLow", kAdjust, false, false, 0.05f, {8, 8, 4, 32}},
        ConfigCase{"plainAtFirstBound", kAdjust, false, false, 30.0f / 255.0f, {12, 12, 6, 48}},
        ConfigCase{"plainMid", kAdjust, false, false, 0.16f, {12, 12, 6, 48}},
        ConfigCase{"plainAtThirdBound", kAdjust, false, false, 45.0f / 255.0f, {12, 16, 8, 48}},
        ConfigCase{"altLow", kAdjust, true, false, 0.15f, {8, 12, 7, 32}},
        ConfigCase{"altAtSecondBound", kAdjust, true, false, 40.0f / 255.0f, {12, 16, 9, 48}},
        ConfigCase{"bothLikePlain", kAdjust, true, true, 0.16f, {12, 12, 6, 48}},
        ConfigCase{"extraLow", kAdjust, false, true, 0.05f, {12, 8, 3, 48}},
        ConfigCase{"extraMid", kAdjust, false, true, 0.12f, {16, 12, 5, 64}},
        ConfigCase{"extraHigh", kAdjust, false, true, 0.5f, {16, 16, 7, 64}},
        // Between 0.117647 and 30/255: below the first bound of the adjustment engine,
        // at or above the rounded bound of the noise-reduction engine.
        ConfigCase{"betweenBoundsAdjust", kAdjust, false, false, 0.11764703f, {8, 8, 4, 32}},
        ConfigCase{"betweenBoundsHushel4", kHushel4, false, false, 0.11764703f, {12, 12, 6, 48}},
        ConfigCase{"hushel4Low", kHushel4, false, false, 0.1f, {8, 8, 4, 32}},
        ConfigCase{"hushel4AtFirstBound", kHushel4, false, false, 0.117647f, {12, 12, 6, 48}},
        ConfigCase{"hushel4AltAtSecondBound", kHushel4, true, false, 0.156863f, {12, 16, 9, 48}},
        ConfigCase{"hushel4ExtraAtThirdBound", kHushel4, false, true, 0.176471f, {16, 16, 7, 64}}),
    zvtest::ParamName());

struct RelativeCase {
  float mean, noise, expected;
};
class RelativeNoise : public ::testing::TestWithParam<RelativeCase> {};

// Below a mean level of 0.5 the noise is scaled by 0.5 / mean: 0.05 at 0.25 becomes 0.05 x 0.5 /
// 0.25 = 0.1. The record holds mean and noise at 0 and 1, and again for the coarser level at 3 and
// 4.
TEST_P(RelativeNoise, DarkImagesCountAsNoisier) {
  const RelativeCase& c = GetParam();
  const float n[6] = {c.mean, c.noise, 0.0f, c.mean, 0.35f * c.noise, 0.0f};
  EXPECT_FLOAT_EQ(MultiScaleDenoiser::relativeNoise(n), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Means, RelativeNoise,
                         ::testing::Values(RelativeCase{0.25f, 0.05f, 0.1f},
                                           RelativeCase{0.5f, 0.05f, 0.05f},
                                           RelativeCase{0.6f, 0.05f, 0.05f}), zvtest::ParamName());

// Scaling by 0.5 / mean has no finite answer at a mean of 0, so the result may be huge but must
// still select a row.
TEST(RelativeNoise, AZeroMeanLevelTakesTheLargestRows) {
  const float n[6] = {0.0f, 0.01f, 0.0f, 0.0f, 0.0035f, 0.0f};
  const float r = MultiScaleDenoiser::relativeNoise(n);
  // A NaN fails every ordered comparison with the bounds, so the row picked would depend on how
  // the comparisons happen to be written.
  EXPECT_FALSE(std::isnan(r));
  // In the plain table a block size of 16 appears only from the third bound up, so it identifies
  // the last row.
  EXPECT_EQ(MultiScaleDenoiser::configFor(r, false, false, kHu3RevisionAdjust.configBounds).blockSize, 16);
}

// A mean of 0.6 leaves the noise at 0.05, and the flags select the alt table, so the expected row
// is {8, 12, 7, 32}. The block size becomes the filter's patch width, and the one step is used in
// both directions.
TEST(Configure, BuildsTheFilterWithTheRowsSizesAndStep) {
  MultiScaleDenoiser d;
  const float n[6] = {0.6f, 0.05f, 0.0f, 0.6f, 0.0175f, 0.0f};
  ASSERT_EQ(d.configure(n, true, false), 0);
  ASSERT_NE(d.nl, nullptr);
  EXPECT_EQ(d.window, 32);
  EXPECT_EQ(d.nl->patchWidth, 12);
  EXPECT_EQ(d.nl->windowWidth, 32);
  EXPECT_EQ(d.nl->stepX, 7);
  EXPECT_EQ(d.nl->stepY, 7);
  EXPECT_EQ(d.nl->maxGroup, 8);
  EXPECT_FALSE(d.extraPass);
  EXPECT_TRUE(d.altTable);
  // configure also keeps the noise record, including the coarser level's entry, which plays no
  // part in choosing the row.
  EXPECT_FLOAT_EQ(d.noise[4], 0.0175f);
}

// ---- stage settings ------------------------------------------------------------------

TEST(StageSettings, KeepThresholds) {
  // A first argument this small is a case of its own that answers 1. The formula used for larger
  // values would give (1 - 0.1495) x 0.04 x 14, about 0.476.
  EXPECT_FLOAT_EQ(MultiScaleDenoiser::keepThreshold(0.0005f, 0.04f, 14.0f, 1.0f), 1.0f);
  // Elsewhere the threshold is (1 - s^(1/4)) times the other three arguments, so it falls to 0 at
  // s = 1.
  EXPECT_FLOAT_EQ(MultiScaleDenoiser::keepThreshold(1.0f, 0.04f, 14.0f, 1.0f), 0.0f);
  // 0.0625^(1/4) = 0.5
  EXPECT_FLOAT_EQ(MultiScaleDenoiser::keepThreshold(0.0625f, 0.04f, 14.0f, 2.0f), 0.5f * 0.04f * 14.0f * 2.0f);
  EXPECT_FLOAT_EQ(MultiScaleDenoiser::keepThreshold(0.0625f, 0.04f, 8.0f, 1.0f), 0.5f * 0.04f * 8.0f);
  // 1 - 2^(1/4) is about -0.19, which is cut off at 0.
  EXPECT_FLOAT_EQ(MultiScaleDenoiser::keepThreshold(2.0f, 0.04f, 8.0f, 1.0f), 0.0f);  // never negative
}

// From 0.8 up the expected gains are 1.1 times the argument; at 0.5 and 0.2 they lie above that
// line. The exclusion is scale times detail, rounded and held within 1 to 3: 2 x 0.8 = 1.6 gives
// 2, where truncation would give 1.
TEST(StageSettings, WaveletGainAndExclusion) {
  EXPECT_FLOAT_EQ(MultiScaleDenoiser::waveletGain(0.2f), 0.5f);
  EXPECT_FLOAT_EQ(MultiScaleDenoiser::waveletGain(0.5f), 0.625f);
  EXPECT_FLOAT_EQ(MultiScaleDenoiser::waveletGain(0.8f), 0.88f);
  // Detail 0.8: the adjustment engine's fine exclusion is 2, the other revision's 1.
  EXPECT_EQ(MultiScaleDenoiser::exclusionFor(kHu3RevisionAdjust.fineExclusionScale, 0.8f), 2);
  EXPECT_EQ(MultiScaleDenoiser::exclusionFor(kHu3RevisionHushel4.fineExclusionScale, 0.8f), 1);
  // Zero detail would round to 0; the lower limit lifts it to 1.
  EXPECT_EQ(MultiScaleDenoiser::exclusionFor(2.0f, 0.0f), 1);
  // 2 x 5 = 10 is cut to the upper limit of 3.
  EXPECT_EQ(MultiScaleDenoiser::exclusionFor(2.0f, 5.0f), 3);
}

// nlScale sets the passes (the exclusion of every pass in this library) and the wavelet gain.
struct NlScaleCase {
  float nlScale;
  int passes;
  float waveletGain;
};
class Hushel4NlScale : public ::testing::TestWithParam<NlScaleCase> {};

TEST_P(Hushel4NlScale, PassesAndWaveletGain) {
  const NlScaleCase& c = GetParam();
  // The literal 1 and the revision's fine scale have to agree, since under this revision the fine
  // pass gets no exclusion of its own.
  EXPECT_EQ(MultiScaleDenoiser::exclusionFor(1.0f, c.nlScale), c.passes);
  EXPECT_EQ(MultiScaleDenoiser::exclusionFor(kHu3RevisionHushel4.fineExclusionScale, c.nlScale), c.passes);
  EXPECT_FLOAT_EQ(MultiScaleDenoiser::waveletGain(c.nlScale), c.waveletGain);
}

// 1.4 rounds down to 1 and 2.6 up to 3, while 4.0 reaches 3 only through the upper limit. The gain
// has no such limit and goes on to 4.4.
INSTANTIATE_TEST_SUITE_P(Values, Hushel4NlScale,
                         ::testing::Values(NlScaleCase{0.2f, 1, 0.5f}, NlScaleCase{1.4f, 1, 1.54f},
                                           NlScaleCase{2.6f, 3, 2.86f}, NlScaleCase{4.0f, 3, 4.4f}),
                         zvtest::ParamName());

TEST(Configure, Hushel4DarkEstimateTakesTheFirstRow) {
  MultiScaleDenoiser d(kHu3RevisionHushel4);
  // A mean level of 0.25 doubles the noise of 0.05: d = 0.1, below 0.117647.
  const float n[6] = {0.25f, 0.05f, 0.0f, 0.25f, 0.0175f, 0.0f};
  EXPECT_FLOAT_EQ(MultiScaleDenoiser::relativeNoise(n), 0.1f);
  ASSERT_EQ(d.configure(n, false, false), 0);
  // The row is held twice, in the denoiser's own fields and in the filter built from them; both
  // are checked because they must not drift apart.
  EXPECT_EQ(d.maxGroup, 8);
  EXPECT_EQ(d.blockSize, 8);
  EXPECT_EQ(d.blockStep, 4);
  EXPECT_EQ(d.window, 32);
  ASSERT_NE(d.nl, nullptr);
  EXPECT_EQ(d.nl->maxGroup, 8);
  EXPECT_EQ(d.nl->patchWidth, 8);
  EXPECT_EQ(d.nl->windowWidth, 32);
  EXPECT_EQ(d.nl->stepX, 4);
  EXPECT_EQ(d.nl->stepY, 4);
  EXPECT_FALSE(d.extraPass);
  EXPECT_FALSE(d.altTable);
}

// amount is the grid's own strength, while strength is that of the filtering, which decides
// whether sigma comes from amount or from noise.
struct GridCase {
  bool luma;
  float amount, strength, noise;
  int radius;
  float sigma;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// GridCase; without it a failing case would be printed as raw bytes.
void PrintTo(const GridCase& c, std::ostream* os) {
  *os << (c.luma ? "luma" : "chroma") << "_amount" << c.amount << "_strength" << c.strength << "_noise" << c.noise;
}
class GridSettingsTable : public ::testing::TestWithParam<GridCase> {};

TEST_P(GridSettingsTable, RadiusAndSigma) {
  const GridCase& c = GetParam();
  const auto g = c.luma ? MultiScaleDenoiser::lumaGrid(c.amount, c.strength, c.noise)
                        : MultiScaleDenoiser::chromaGrid(c.amount, c.strength, c.noise);
  EXPECT_EQ(g.radius, c.radius);
  EXPECT_NEAR(g.sigma, c.sigma, 1e-7f);
}

// In the steepening, t = 2 x (amount - 0.5), added to 0.01 x amount. An amount of 0.75 gives t =
// 0.5 and 0.0075 + 0.01 = 0.0175. On the noise side luma uses 0.75 and chroma 1.25 times the
// noise, so the first such row expects 0.04 x 0.75 x 0.5 = 0.015. The row at exactly 0.009 shows
// that the threshold belongs to the noise side.
INSTANTIATE_TEST_SUITE_P(
    Cases, GridSettingsTable,
    ::testing::Values(
        // Filtering strength: amount-based; above 0.5 steepened by (4t^3 + t) x 0.01.
        GridCase{true, 0.5f, 1.0f, 0.04f, 12, 0.005f},
        GridCase{true, 0.75f, 0.5f, 0.04f, 14, 0.0075f + 0.01f * (0.5f + 0.5f)},
        GridCase{true, 1.0f, 1.0f, 0.04f, 16, 0.01f + 0.05f},
        GridCase{false, 0.5f, 1.0f, 0.04f, 13, 0.005f},
        GridCase{false, 0.75f, 1.0f, 0.04f, 16, 0.0075f + (4.0f * 0.125f + 0.5f) * 0.01f},
        // Strength at or below 0.009: noise-based.
        GridCase{true, 0.5f, 0.009f, 0.04f, 8, 0.04f * 0.75f * 0.5f},
        GridCase{false, 0.5f, 0.005f, 0.014f, 10, 0.014f * 1.25f * 0.5f}), zvtest::ParamName());

struct LevelsCase {
  int w, h, levels;
};
class WaveletLevels : public ::testing::TestWithParam<LevelsCase> {};

// The shorter side decides: the largest L with 2^L no greater than it, at most 6. For 100 x 60
// that is 5, because 64 exceeds 60; 512 would allow 9 but stops at 6. An empty side gives 0
// levels.
TEST_P(WaveletLevels, MostLevelsTheTileFills) {
  EXPECT_EQ(MultiScaleDenoiser::waveletLevelsFor(GetParam().w, GetParam().h), GetParam().levels);
}

INSTANTIATE_TEST_SUITE_P(Sizes, WaveletLevels,
                         ::testing::Values(LevelsCase{512, 512, 6}, LevelsCase{64, 64, 6},
                                           LevelsCase{48, 48, 5}, LevelsCase{40, 40, 5},
                                           LevelsCase{32, 32, 5}, LevelsCase{16, 16, 4},
                                           LevelsCase{100, 60, 5}, LevelsCase{0, 16, 0}), zvtest::ParamName());

// ---- runs ----------------------------------------------------------------------------

// Three planes of a smooth colour ramp with Gaussian noise on every plane.
struct Tile {
  // Owns the planes; the raw pointers below are the form run takes and are valid only while this
  // tile lives.
  std::unique_ptr<GIMG<float>> p[3];
  GIMG<float>* planes[3];
  // One generator feeds the three planes in turn, so their noise differs, yet the same size, sigma
  // and seed always rebuild the same tile. The reference tiles rely on this. rmsError repeats the
  // ramp formula, so both must change together.
  Tile(int w, int h, float sigma, unsigned seed) {
    std::mt19937 rng(seed);
    std::normal_distribution<float> n(0.0f, sigma);
    for (int c = 0; c < 3; ++c) {
      p[c] = std::make_unique<GIMG<float>>(w, h);
      planes[c] = p[c].get();
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          const float clean = c == 0 ? 0.3f + 0.4f * float(x) / float(w) : 0.02f * float(c) * float(y) / float(h);
          p[c]->row(y)[x] = clean + n(rng);
        }
    }
  }
  float at(int c, int x, int y) const { return p[c]->row(y)[x]; }
};

// Compares exactly, since a skipped stage must leave every sample as it was. A NaN counts as a
// difference, which is why the run tests check for finite values separately. The loops use the
// size of a, so b must be at least as large.
bool samePlanes(const Tile& a, const Tile& b, int c) {
  for (int y = 0; y < a.p[c]->height; ++y)
    for (int x = 0; x < a.p[c]->width; ++x)
      if (a.at(c, x, y) != b.at(c, x, y)) return false;
  return true;
}

// At a mean of 0.5 the relative noise is 0.03 itself, below the first bound, so runs get the first
// row of their table.
const float kNoise[6] = {0.5f, 0.03f, 0.0f, 0.5f, 0.0105f, 0.0f};

TEST(Run, RefusesPlanesBelowTheWindowAndUnconfiguredObjects) {
  MultiScaleDenoiser d;
  Tile t(64, 64, 0.03f, 1), ref(64, 64, 0.03f, 1);
  // No configure call has been made yet, so there is no filter to run.
  EXPECT_EQ(d.run(t.planes, 0.1f, 1.0f, 0.5f, 3.0f, 1.5f, 0.5f, 0.5f, 0.2f, 0.0f, 0.0f, 0.5f, 0.5f),
            MultiScaleDenoiser::kRefused);
  // The extra-pass table makes the window 48. The next tile is 64 high but only 32 wide, so one
  // short side is enough for a refusal.
  ASSERT_EQ(d.configure(kNoise, false, true), 0);  // window 48
  Tile narrow(32, 64, 0.03f, 2), narrowRef(32, 64, 0.03f, 2);
  EXPECT_EQ(d.run(narrow.planes, 0.1f, 1.0f, 0.5f, 3.0f, 1.5f, 0.5f, 0.5f, 0.2f, 0.0f, 0.0f, 0.5f, 0.5f),
            MultiScaleDenoiser::kRefused);
  // A refusal must come before any plane is written, so that the caller still has its image.
  for (int c = 0; c < 3; ++c) {
    EXPECT_TRUE(samePlanes(t, ref, c));
    EXPECT_TRUE(samePlanes(narrow, narrowRef, c));
  }
}

// Rebuilds the clean ramp instead of storing it. w and h must be the tile's own size because the
// ramp is divided by them, and luma must be true just for plane 0. An unfiltered tile scores about
// its sigma, 0.03.
double rmsError(const Tile& t, int c, int w, int h, bool luma) {
  double sum = 0.0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const float clean = luma ? 0.3f + 0.4f * float(x) / float(w) : 0.02f * float(c) * float(y) / float(h);
      const double e = double(t.at(c, x, y)) - clean;
      sum += e * e;
    }
  return std::sqrt(sum / (double(w) * h));
}

// Which planes each strength changes (no grids, no deblur).
struct StrengthCase {
  const char* name;
  float strength;
  bool lumaChanged, chromaChanged;
  // Separate from the changed flags because a strength just above the threshold alters samples
  // without removing much noise.
  bool clearGain;  // strong enough to expect a clear error reduction
};
class RunStrength : public ::testing::TestWithParam<StrengthCase> {};

TEST_P(RunStrength, BlockFilterAndWaveletsOnlyAbove0009) {
  const StrengthCase& c = GetParam();
  MultiScaleDenoiser d;
  ASSERT_EQ(d.configure(kNoise, false, false), 0);
  Tile t(96, 80, 0.03f, 7), ref(96, 80, 0.03f, 7);
  // The zeros for deblur, luma grid and chroma grid, the seventh, eighth and last arguments, leave
  // the block filter and wavelets as the only stages that could change a plane.
  ASSERT_EQ(d.run(t.planes, 0.1f, c.strength, 0.5f, 3.0f, 1.5f, 0.0f, 0.0f, 0.2f, 0.0f, 0.0f, 0.5f, 0.0f), 0);
  EXPECT_EQ(!samePlanes(t, ref, 0), c.lumaChanged);
  EXPECT_EQ(!samePlanes(t, ref, 1) || !samePlanes(t, ref, 2), c.chromaChanged);
  // With noise of 0.03 this asks for an error below about 0.018; the chroma limit on the next line
  // is about 0.024.
  if (c.clearGain) { EXPECT_LT(rmsError(t, 0, 96, 80, true), 0.6 * rmsError(ref, 0, 96, 80, true)); }
  if (c.clearGain) { EXPECT_LT(rmsError(t, 1, 96, 80, false), 0.8 * rmsError(ref, 1, 96, 80, false)); }
  for (int k = 0; k < 3; ++k)
    for (int y = 0; y < 80; ++y)
      for (int x = 0; x < 96; ++x) ASSERT_TRUE(std::isfinite(t.at(k, x, y)));
}

// 0.009 itself still counts as off, and 0.0095 is already on.
INSTANTIATE_TEST_SUITE_P(Strengths, RunStrength,
                         ::testing::Values(StrengthCase{"zero", 0.0f, false, false, false},
                                           StrengthCase{"atThreshold", 0.009f, false, false, false},
                                           StrengthCase{"above", 0.0095f, true, true, false},
                                           StrengthCase{"full", 1.0f, true, true, true}),
                         zvtest::ParamName());

// Odd sides, an extra pass, grids and deblur: every stage runs, the result is finite,
// and without the deblur (which sharpens what noise is left) closer to the clean ramp.
TEST(Run, OddTileWithEveryStage) {
  MultiScaleDenoiser d;
  ASSERT_EQ(d.configure(kNoise, true, true), 0);
  // One configured denoiser serves both runs, but the tiles are rebuilt each time because a run
  // filters in place.
  for (float deblur : {0.0f, 0.2f}) {
    Tile t(67, 51, 0.03f, 9), ref(67, 51, 0.03f, 9);
    ASSERT_EQ(d.run(t.planes, 0.1f, 1.0f, 0.65f, 3.0f, 1.5f, deblur, 0.3f, 0.2f, 0.3f, 0.3f, 0.65f, 0.3f), 0);
    for (int k = 0; k < 3; ++k)
      for (int y = 0; y < 51; ++y)
        for (int x = 0; x < 67; ++x) ASSERT_TRUE(std::isfinite(t.at(k, x, y)));
    if (deblur == 0.0f) { EXPECT_LT(rmsError(t, 0, 67, 51, true), rmsError(ref, 0, 67, 51, true)); }
    // Chroma is judged in both rounds, since the deblur changes only the luma plane.
    EXPECT_LT(rmsError(t, 1, 67, 51, false), rmsError(ref, 1, 67, 51, false));
  }
}

// ---- runs under the noise-reduction library's settings ------------------------------------

// A strength at or below 0.009 skips the block filter and the wavelets, yet each of the
// grids and the deblur still changes its planes.
struct WeakStageCase {
  const char* name;
  float lumaGrid, chromaGrid, deblur;
  bool lumaChanged, chromaChanged;
};
class Hushel4WeakStrength : public ::testing::TestWithParam<WeakStageCase> {};

// The row with every amount at 0 is the control: the run succeeds and changes nothing, so a change
// in another row comes from the one stage it switches on.
TEST_P(Hushel4WeakStrength, GridsAndDeblurStillRun) {
  const WeakStageCase& c = GetParam();
  MultiScaleDenoiser d(kHu3RevisionHushel4);
  ASSERT_EQ(d.configure(kNoise, false, false), 0);
  Tile t(96, 80, 0.03f, 17), ref(96, 80, 0.03f, 17);
  ASSERT_EQ(d.run(t.planes, 0.1f, 0.005f, 0.5f, 3.0f, 1.5f, c.deblur, c.lumaGrid, 0.2f, 0.0f, 0.0f, 0.5f,
                  c.chromaGrid),
            0);
  EXPECT_EQ(!samePlanes(t, ref, 0), c.lumaChanged);
  EXPECT_EQ(!samePlanes(t, ref, 1) || !samePlanes(t, ref, 2), c.chromaChanged);
}

INSTANTIATE_TEST_SUITE_P(Stages, Hushel4WeakStrength,
                         ::testing::Values(WeakStageCase{"none", 0.0f, 0.0f, 0.0f, false, false},
                                           WeakStageCase{"lumaGrid", 0.5f, 0.0f, 0.0f, true, false},
                                           WeakStageCase{"chromaGrid", 0.0f, 0.5f, 0.0f, false, true},
                                           WeakStageCase{"deblur", 0.0f, 0.0f, 0.3f, true, false}),
                         zvtest::ParamName());

// An odd width is filtered as the width one larger with its last column repeated: the
// pyramid base and the plane the fine pass matches on are the same.
TEST(Hushel4Run, OddWidthIsFilteredAsTheWidthOneLarger) {
  MultiScaleDenoiser d(kHu3RevisionHushel4);
  ASSERT_EQ(d.configure(kNoise, false, false), 0);
  // The seed of the even tile does not matter: the loop overwrites all of its 302 columns, the
  // last with a repeat of column 300.
  Tile odd(301, 200, 0.03f, 19), even(302, 200, 0.03f, 20);
  for (int c = 0; c < 3; ++c)
    for (int y = 0; y < 200; ++y) {
      std::copy(odd.p[c]->row(y), odd.p[c]->row(y) + 301, even.p[c]->row(y));
      even.p[c]->row(y)[301] = odd.p[c]->row(y)[300];
    }
  // Has to be measured before the run, which overwrites the tile.
  const double before = rmsError(odd, 0, 301, 200, true);
  ASSERT_EQ(d.run(odd.planes, 0.1f, 1.0f, 0.65f, 3.0f, 1.5f, 0.0f, 0.0f, 0.2f, 0.0f, 0.0f, 0.65f, 0.0f), 0);
  ASSERT_EQ(d.run(even.planes, 0.1f, 1.0f, 0.65f, 3.0f, 1.5f, 0.0f, 0.0f, 0.2f, 0.0f, 0.0f, 0.65f, 0.0f), 0);
  float worst = 0.0f;
  // Stops at 301 columns because the repeated column has no counterpart in the odd tile.
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 301; ++x) worst = std::max(worst, std::fabs(odd.at(0, x, y) - even.at(0, x, y)));
  EXPECT_LT(worst, 1e-5f);  // only the order of the filter's sums differs
  EXPECT_LT(rmsError(odd, 0, 301, 200, true), 0.9 * before);  // measured 0.79
}

// A tile whose half-size level is smaller than the window: the coarse pass is skipped,
// the fine pass still filters.
TEST(Hushel4Run, HalfLevelBelowTheWindowSkipsTheCoarsePass) {
  MultiScaleDenoiser d(kHu3RevisionHushel4);
  ASSERT_EQ(d.configure(kNoise, false, false), 0);  // window 32
  ASSERT_EQ(d.window, 32);
  // 40 x 36 holds the window of 32, so the run is not refused, but its half-size level of 20 x 18
  // does not.
  Tile t(40, 36, 0.03f, 23), ref(40, 36, 0.03f, 23);
  ASSERT_EQ(d.run(t.planes, 0.1f, 1.0f, 0.65f, 3.0f, 1.5f, 0.0f, 0.0f, 0.2f, 0.0f, 0.0f, 0.65f, 0.0f), 0);
  for (int k = 0; k < 3; ++k)
    for (int y = 0; y < 36; ++y)
      for (int x = 0; x < 40; ++x) ASSERT_TRUE(std::isfinite(t.at(k, x, y)));
  EXPECT_LT(rmsError(t, 0, 40, 36, true), rmsError(ref, 0, 40, 36, true));
}

// The luma and chroma limits are both about 0.7 x 0.03 = 0.021. The 24 x 24 tile is below the
// window of 32, so this entry point has to refuse small tiles just as run does.
TEST(RunWithChroma, DenoisesLumaAndChroma) {
  MultiScaleDenoiser d;
  ASSERT_EQ(d.configure(kNoise, false, false), 0);
  Tile t(96, 96, 0.03f, 11), ref(96, 96, 0.03f, 11);
  ASSERT_EQ(d.runWithChroma(t.planes, 0.1f, 1.0f, 0.5f, 3.0f, 1.5f, 1.0f, 0.0f, 1.0f, 0.3f, 0.5f), 0);
  EXPECT_LT(rmsError(t, 0, 96, 96, true), 0.7 * rmsError(ref, 0, 96, 96, true));
  EXPECT_LT(rmsError(t, 2, 96, 96, false), 0.7 * rmsError(ref, 2, 96, 96, false));
  Tile small(24, 24, 0.03f, 12);
  EXPECT_EQ(d.runWithChroma(small.planes, 0.1f, 1.0f, 0.5f, 3.0f, 1.5f, 1.0f, 0.0f, 1.0f, 0.3f, 0.5f),
            MultiScaleDenoiser::kRefused);
}

}  // namespace
