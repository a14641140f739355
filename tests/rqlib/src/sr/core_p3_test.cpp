// Three-plane 2x core: the refusals, the quick path, the per-phase settings and motion
// classes, the pre-sharpening, the region that keeps the interpolation, the weight display,
// flat frames, and quality on seven-frame pans of photographs decimated co-sited.
#include "sr/core_p3.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "sr/phase_interpolation.h"
#include "tests/support/imgbuf_revision_scope.h"
#include "tests/support/param_names.h"
#include "tests/support/photo_frames.h"
#include "tests/support/random_frames.h"

namespace {

using U8 = unsigned char;
using Frame = ImgBufP3<U8>;
using zvtest::randomFrame;
using zvtest::copyOfFrame;
using zvtest::sameFrame;


// The call's settings, one value for every phase unless changed.
struct Settings {
  // Index p stands for output p, whose phase is (p & 1, p >> 1). A sigma under 0.51 leaves that
  // phase unrefined.
  float sigma[4] = {20, 20, 20, 20};
  // Above 1.05 the core sharpens the luma of the input frames in place; the default keeps them as
  // they were.
  float amount = 1.0f;
  float own[4] = {0.5f, 0.5f, 0.5f, 0.5f};
  float chroma[4] = {0.5f, 0.5f, 0.5f, 0.5f};
  // Entry counts, spatial first and temporal second. The core refuses the call if either is 0, and
  // also refuses a total of 13.
  int lists[2] = {3, 3};
  // 0 selects spatial candidates only, 1 temporal candidates only.
  float balance[4] = {0.5f, 0.5f, 0.5f, 0.5f};
  // This and temporalSigma reach the core through the blur form only.
  float spatialSigma[4] = {1.2f, 1.2f, 1.2f, 1.2f};
  float temporalSigma[4] = {1.2f, 1.2f, 1.2f, 1.2f};
  int showWeights = 0;
  bool blur = false;
};

struct CoreRun {
  // The core receives these frames themselves and may change them, so a test that needs the
  // originals has to copy them before the run.
  std::vector<Frame> frames;
  Frame out[4];
  // -1 is neither the 0 of a refusal nor the 1 of a completed run, so a run that never took place
  // is noticed.
  int result = -1;
};

// 2n + 1 frames (w x h), the centre's content moved by `motion` per frame in the others.
std::vector<Frame> panFrames(int n, int w, int h, int motion, unsigned seed) {
  // The margin is 16 samples on each side, so n * motion must not exceed 16 or the reads below
  // leave the big frame.
  const Frame big = randomFrame<U8>(w + 2 * 4 * 4, h + 2 * 4 * 4, seed, 0, 255);
  std::vector<Frame> frames;
  for (int i = 0; i <= 2 * n; ++i) {
    Frame f;
    f.resize(w, h);
    // Zero for the centre frame i = n. With n = 2 and motion 1, frame 0 has d = -2 and reads
    // column x + 18, which places its content two samples further left.
    const int d = (i - n) * motion;
    for (int k = 0; k < 3; ++k)
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) f.at(k, x, y) = big.at(k, x + 16 - d, y + 16 - d);
    frames.push_back(std::move(f));
  }
  return frames;
}

void runCore(CoreRun& r, int n, const Settings& s) {
  // Both forms expect 2n + 1 frames behind the pointer, with the centre at index n; the caller has
  // to supply that many.
  if (s.blur)
    r.result = upscale2xCoreP3Blur(r.frames.data(), n, r.out[0], r.out[1], r.out[2], r.out[3], s.sigma, s.amount,
                                   s.own, s.chroma, s.lists, s.balance, s.spatialSigma, s.temporalSigma, s.showWeights);
  else
    r.result = upscale2xCoreP3(r.frames.data(), n, r.out[0], r.out[1], r.out[2], r.out[3], s.sigma, s.amount, s.own,
                               s.chroma, s.lists, s.balance, s.showWeights);
}

class CoreP3Test : public zvtest::VideoRevisionTest {};

// ---- refusals -----------------------------------------------------------------------------

struct RefusalRow {
  std::string name;
  int w, h, n, e0, e1;
};
class CoreP3RefusalTest : public zvtest::VideoRevisionTestWithParam<RefusalRow> {};

TEST_P(CoreP3RefusalTest, CopiesTheCentreFrameAndTouchesNothingElse) {
  const RefusalRow& row = GetParam();
  CoreRun r;
  // A row with n = 5 gets nine pan frames followed by two copies of the last, because the call
  // needs eleven.
  r.frames = panFrames(std::min(row.n, 4), row.w, row.h, 1, 3);
  while (int(r.frames.size()) < 2 * row.n + 1) r.frames.push_back(copyOfFrame(r.frames.back()));
  std::vector<Frame> before;
  for (const Frame& f : r.frames) before.push_back(copyOfFrame(f));
  Settings s;
  // This amount would sharpen the frames, so finding them unchanged shows that the refusal comes
  // before the sharpening.
  s.amount = 3.f;
  s.lists[0] = row.e0, s.lists[1] = row.e1;
  runCore(r, row.n, s);
  EXPECT_EQ(r.result, 0);
  // The test never sized the outputs, so the core has to do that even when it refuses.
  for (const Frame& o : r.out) EXPECT_TRUE(sameFrame(o, before[size_t(row.n)]));
  for (size_t i = 0; i < before.size(); ++i) EXPECT_TRUE(sameFrame(r.frames[i], before[i])) << i;
}
// Each row breaks one condition and keeps the rest valid. A side of 45 is one short of the
// smallest accepted size.
INSTANTIATE_TEST_SUITE_P(Cases, CoreP3RefusalTest,
                         ::testing::Values(RefusalRow{"narrow_45", 45, 60, 1, 3, 3},
                                           RefusalRow{"low_45", 60, 45, 1, 3, 3},
                                           RefusalRow{"no_spatial_entry", 60, 60, 1, 0, 3},
                                           RefusalRow{"no_temporal_entry", 60, 60, 1, 3, 0},
                                           RefusalRow{"thirteen_entries", 60, 60, 1, 6, 7},
                                           RefusalRow{"five_neighbours", 60, 60, 5, 3, 3}),
                         zvtest::ParamName());

TEST_F(CoreP3Test, SmallestFrameRuns) {
  CoreRun r;
  // Taking the outer band of 22 samples off both sides of 46 leaves a region of 2 by 2 to refine.
  r.frames = panFrames(1, 46, 46, 0, 4);
  runCore(r, 1, Settings{});
  EXPECT_EQ(r.result, 1);
}

// ---- quick path ---------------------------------------------------------------------------

TEST_F(CoreP3Test, AllSigmasBelowHalfGiveTheCentreAndItsInterpolations) {
  for (bool blur : {false, true}) {
    CoreRun r;
    r.frames = panFrames(2, 60, 52, 1, 5);
    std::vector<Frame> before;
    for (const Frame& f : r.frames) before.push_back(copyOfFrame(f));
    Settings s;
    s.blur = blur;
    // Together with the unchanged frames checked at the end, this shows that the quick path skips
    // the sharpening too.
    s.amount = 3.f;
    // All four must lie under the limit of 0.51; a single phase above it would leave the quick
    // path.
    for (float& v : s.sigma) v = 0.509f;
    runCore(r, 2, s);
    ASSERT_EQ(r.result, 1);
    EXPECT_TRUE(sameFrame(r.out[0], before[2]));
    const int phase[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    // Phase 0 was compared with the centre above, so only the three interpolated phases remain.
    for (int p = 1; p < 4; ++p) {
      Frame want = copyOfFrame(before[2]);
      interpolatePhase(before[2], want, phase[p][0], phase[p][1]);
      EXPECT_TRUE(sameFrame(r.out[p], want)) << p;
    }
    for (size_t i = 0; i < before.size(); ++i) EXPECT_TRUE(sameFrame(r.frames[i], before[i])) << i;
  }
}

// ---- per-phase settings and motion classes ---------------------------------------------------

struct SettingsRow {
  std::string name;
  float balance, chroma;
  bool spatial, temporal;
  // Expected spatial, temporal and chroma weights, where 64 stands for one.
  int ws, wt, cw;
};
class CoreP3SettingsTest : public ::testing::TestWithParam<SettingsRow> {};

TEST_P(CoreP3SettingsTest, FollowTheBalanceAndChromaWeight) {
  const SettingsRow& row = GetParam();
  const CoreP3PhaseSettings s = coreP3PhaseSettings(row.balance, row.chroma);
  EXPECT_EQ(s.spatial, row.spatial);
  EXPECT_EQ(s.temporal, row.temporal);
  EXPECT_EQ(int(s.spatialWeight), row.ws);
  EXPECT_EQ(int(s.temporalWeight), row.wt);
  EXPECT_EQ(int(s.chromaWeight), row.cw);
}
// The side the balance favours stays at 64 and the other gets 128 times the favoured side's
// distance from its end, cut to an integer: 0.25 gives 128 * 0.75 = 96, 0.05 gives 121 from 121.6,
// 0.96 gives 122 from 122.88. The chroma weight is 64 times the setting: 0.14 gives 8 from 8.96,
// and 4.5 gives 288, whose low byte is 32.
INSTANTIATE_TEST_SUITE_P(
    Balances, CoreP3SettingsTest,
    ::testing::Values(SettingsRow{"spatial_only", 0.f, 1.f, true, false, 64, 128, 64},
                      SettingsRow{"temporal_only", 1.f, 1.f, false, true, 128, 64, 64},
                      SettingsRow{"even", 0.5f, 0.125f, true, true, 64, 64, 8},
                      SettingsRow{"quarter_scales_temporal", 0.25f, 0.5f, true, true, 64, 96, 32},
                      // The float 0.05 lies above 0.05 and the float 0.95 below 0.95 as doubles.
                      SettingsRow{"float_005_keeps_temporal", 0.05f, 0.14f, true, true, 64, 121, 8},
                      SettingsRow{"float_095_keeps_spatial", 0.95f, 0.15f, true, true, 121, 64, 9},
                      SettingsRow{"below_005_spatial_only", 0.04f, 0.f, true, false, 64, 122, 0},
                      SettingsRow{"above_095_temporal_only", 0.96f, 0.f, false, true, 122, 64, 0},
                      SettingsRow{"chroma_low_byte", 0.5f, 4.5f, true, true, 64, 64, 32}),
    zvtest::ParamName());

struct MotionRow {
  std::string name;
  int dx, dy;
  MotionClass expected;
};
class CoreP3MotionTest : public ::testing::TestWithParam<MotionRow> {};

TEST_P(CoreP3MotionTest, ClassOfTheGlobalMotion) {
  EXPECT_EQ(motionClassOf(GetParam().dx, GetParam().dy), GetParam().expected);
}
// The components are compared with their sign, not by magnitude: -4 counts as small, while a 3 in
// either component makes the motion large.
INSTANTIATE_TEST_SUITE_P(Motions, CoreP3MotionTest,
                         ::testing::Values(MotionRow{"still", 0, 0, MotionClass::Zero},
                                           MotionRow{"negative_is_small", -4, -4, MotionClass::Small},
                                           MotionRow{"two_two_small", 2, 2, MotionClass::Small},
                                           MotionRow{"three_across_large", 3, 0, MotionClass::Large},
                                           MotionRow{"three_down_large", -1, 3, MotionClass::Large}),
                         zvtest::ParamName());

TEST(CoreP3Tables, TemporalOffsetsByClassAndDistance) {
  // Six entries hold the longest list asked for here. Only as many as the returned count belong to
  // the latest call.
  int o[6];
  EXPECT_EQ(temporalOffsets(MotionClass::Large, 1, false, o), 5);
  EXPECT_EQ(o[0], -2);
  EXPECT_EQ(temporalOffsets(MotionClass::Large, 1, true, o), 6);
  EXPECT_EQ(o[5], 3);
  EXPECT_EQ(temporalOffsets(MotionClass::Zero, 2, false, o), 4);
  EXPECT_EQ(o[0], -3);
  EXPECT_EQ(temporalOffsets(MotionClass::Small, 2, true, o), 4);
  EXPECT_EQ(o[1], 0);
  EXPECT_EQ(temporalOffsets(MotionClass::Zero, 3, false, o), 4);
  EXPECT_EQ(o[1], -1);
  EXPECT_EQ(temporalOffsets(MotionClass::Small, 3, false, o), 2);
  EXPECT_EQ(temporalOffsets(MotionClass::Large, 3, true, o), 2);
  EXPECT_EQ(o[0], 0);
  EXPECT_EQ(temporalOffsets(MotionClass::Small, 4, true, o), 2);
  EXPECT_EQ(temporalOffsets(MotionClass::Zero, 4, false, o), 2);
  // A count of 0 means that a large motion contributes no offsets at distance 4.
  EXPECT_EQ(temporalOffsets(MotionClass::Large, 4, false, o), 0);
}

// ---- balance through the outputs ------------------------------------------------------------

// With balance 0 only spatial candidates exist: the other frames do not matter. With
// balance 1 only temporal ones: they do.
TEST_F(CoreP3Test, BalanceSelectsTheCandidates) {
  for (float balance : {0.f, 1.f}) {
    Settings s;
    for (float& b : s.balance) b = balance;
    CoreRun a, b;
    // With motion 0 the five frames are the same picture, so the temporal candidates of a match
    // perfectly until b replaces them by noise.
    a.frames = panFrames(2, 64, 60, 0, 7);
    b.frames = panFrames(2, 64, 60, 0, 7);
    const Frame noise = randomFrame<U8>(64, 60, 99, 0, 255);
    // Index 2 is left out because it is the centre, which both runs must share.
    for (int i : {0, 1, 3, 4}) noise.copyTo(b.frames[size_t(i)]);
    runCore(a, 2, s);
    runCore(b, 2, s);
    // The outputs must be equal for balance 0 and different for balance 1, in each of the four
    // phases.
    for (int p = 0; p < 4; ++p) EXPECT_EQ(sameFrame(a.out[p], b.out[p]), balance == 0.f) << p;
  }
}

// A chroma weight of 8/64 keeps the chroma out of the errors: the luma of the outputs does
// not depend on the frames' chroma. At 1.0 it does.
TEST_F(CoreP3Test, ChromaEntersTheErrorsAboveWeight8) {
  // 0.125 * 64 = 8 is the highest weight that keeps the chroma out; 1.0 gives the full 64.
  for (float chroma : {0.125f, 1.f}) {
    Settings s;
    for (float& c : s.chroma) c = chroma;
    CoreRun a, b;
    a.frames = panFrames(1, 64, 60, 1, 11);
    b.frames = panFrames(1, 64, 60, 1, 11);
    const Frame noise = randomFrame<U8>(64, 60, 12, 0, 255);
    // The chroma is replaced in the centre as well, so only the luma of the outputs can be
    // compared.
    for (Frame& f : b.frames)
      for (int k = 1; k < 3; ++k)
        for (int y = 0; y < 60; ++y)
          for (int x = 0; x < 64; ++x) f.at(k, x, y) = noise.at(k, x, y);
    runCore(a, 1, s);
    runCore(b, 1, s);
    bool lumaSame = true;
    for (int p = 0; p < 4; ++p)
      for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 64; ++x) lumaSame = lumaSame && a.out[p].at(0, x, y) == b.out[p].at(0, x, y);
    EXPECT_EQ(lumaSame, chroma <= 0.125f) << chroma;
  }
}

// ---- sharpening, regions, display -------------------------------------------------------------

TEST_F(CoreP3Test, AmountUpTo105LeavesTheFramesAndAboveSharpensLumaOnly) {
  for (float amount : {1.05f, 2.0f}) {
    CoreRun r;
    r.frames = panFrames(1, 60, 56, 1, 8);
    std::vector<Frame> before;
    for (const Frame& f : r.frames) before.push_back(copyOfFrame(f));
    Settings s;
    s.amount = amount;
    runCore(r, 1, s);
    for (size_t i = 0; i < before.size(); ++i) {
      bool lumaSame = true, chromaSame = true;
      for (int k = 0; k < 3; ++k)
        for (int y = 0; y < 56; ++y)
          for (int x = 0; x < 60; ++x)
            if (r.frames[i].at(k, x, y) != before[i].at(k, x, y)) (k == 0 ? lumaSame : chromaSame) = false;
      // Checked for every frame and not just the centre, because the sharpening covers all the
      // inputs.
      EXPECT_EQ(lumaSame, amount <= 1.05f) << i;
      EXPECT_TRUE(chromaSame) << i;
    }
  }
}

// Phase (0, 0) left unrefined (sigma[0] below 0.51, the others refining) is a copy of the
// centre as the pre-sharpening left it: the sharpened centre above amount 1.05, the
// centre itself up to it.
struct UnrefinedCentreRow {
  std::string name;
  bool blur;
  float amount;
};
class CoreP3UnrefinedCentreTest : public zvtest::VideoRevisionTestWithParam<UnrefinedCentreRow> {};

TEST_P(CoreP3UnrefinedCentreTest, PhaseZeroIsTheCentreAfterSharpening) {
  const UnrefinedCentreRow& row = GetParam();
  CoreRun r;
  r.frames = panFrames(1, 64, 60, 1, 12);
  const Frame original = copyOfFrame(r.frames[1]);
  Settings s;
  s.blur = row.blur;
  s.amount = row.amount;
  // Only phase 0 drops below the limit. The other three keep sigma 20, so the core does not take
  // the quick path and the sharpening still runs.
  s.sigma[0] = 0.4f;
  runCore(r, 1, s);
  ASSERT_EQ(r.result, 1);
  // The comparison is with the frame as it stands after the call, since the sharpening changed it
  // in place.
  EXPECT_TRUE(sameFrame(r.out[0], r.frames[1]));
  // Without this check the test would also pass if the sharpening had not happened at all.
  EXPECT_EQ(sameFrame(r.frames[1], original), row.amount <= 1.05f);
}
INSTANTIATE_TEST_SUITE_P(Cases, CoreP3UnrefinedCentreTest,
                         ::testing::Values(UnrefinedCentreRow{"sharpened", false, 2.0f},
                                           UnrefinedCentreRow{"sharpened_blur", true, 2.0f},
                                           UnrefinedCentreRow{"amount_105", false, 1.05f}),
                         zvtest::ParamName());

TEST_F(CoreP3Test, OuterBandKeepsTheInterpolation) {
  for (bool blur : {false, true}) {
    CoreRun r;
    r.frames = panFrames(1, 70, 64, 1, 9);
    // At the default amount of 1.0 nothing is sharpened, so this copy is also what the core
    // interpolates from.
    const Frame centre = copyOfFrame(r.frames[1]);
    Settings s;
    s.blur = blur;
    runCore(r, 1, s);
    ASSERT_EQ(r.result, 1);
    const int phase[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    bool insideChanged = false;
    for (int p = 0; p < 4; ++p) {
      Frame want = copyOfFrame(centre);
      interpolatePhase(centre, want, phase[p][0], phase[p][1]);
      for (int k = 0; k < 3; ++k)
        for (int y = 0; y < 64; ++y)
          for (int x = 0; x < 70; ++x) {
            // The band is 22 samples wide on every side, which leaves 26 by 20 samples of this 70
            // by 64 frame.
            const bool inside = x >= 22 && y >= 22 && x < 70 - 22 && y < 64 - 22;
            if (inside)
              insideChanged = insideChanged || r.out[p].at(k, x, y) != want.at(k, x, y);
            else
              ASSERT_EQ(r.out[p].at(k, x, y), want.at(k, x, y)) << p << " " << k << " " << x << " " << y;
          }
    }
    // Guards against a core that returns the plain interpolation everywhere, which would satisfy
    // the check of the band.
    EXPECT_TRUE(insideChanged);
  }
}

// The display: Cb of every output inside the region is the activity of the centre frame
// (luma differences to the right and below, averaged, Gaussian 1.2); Cr of output (1, 1)
// the weight map.
TEST_F(CoreP3Test, ShowWeightsWritesActivityAndWeights) {
  CoreRun r, plain;
  r.frames = panFrames(1, 64, 60, 1, 10);
  plain.frames = panFrames(1, 64, 60, 1, 10);
  const Frame& c = r.frames[1];
  // The band of 22 on both sides takes away 44, so the region is 20 by 16.
  const ImgSize region(64 - 44, 60 - 44);
  ImgBuf<U8, 1> activity, work;
  activity.resize(region);
  for (int y = 0; y < region.height; ++y)
    for (int x = 0; x < region.width; ++x) {
      const int v = c.at(0, 22 + x, 22 + y);
      const int s = std::abs(v - c.at(0, 23 + x, 22 + y)) + std::abs(v - c.at(0, 22 + x, 23 + y));
      // Half of s with ties to even: 1 gives 0, 3 gives 2 and 5 gives 2. The largest sum, 510,
      // gives 255 and still fits a byte.
      activity.at(x, y) = U8((s + ((s >> 1) & 1)) >> 1);
    }
  // The smoothing covers the region alone, so its edge handling applies at the region's border and
  // samples of the band do not enter.
  activity.gaussSmooth(1.2f, 1.2f, work);
  Settings s;
  s.showWeights = 1;
  runCore(r, 1, s);
  // The same input without the display, as the reference for the Cr plane.
  runCore(plain, 1, Settings{});
  for (int p = 0; p < 4; ++p)
    for (int y = 0; y < region.height; ++y)
      for (int x = 0; x < region.width; ++x) ASSERT_EQ(r.out[p].at(1, 22 + x, 22 + y), activity.at(x, y)) << p;
  // The weights are not recomputed here; it is enough that the display changed Cr somewhere in the
  // region.
  bool crDiffers = false;
  for (int y = 0; y < region.height; ++y)
    for (int x = 0; x < region.width; ++x) crDiffers = crDiffers || r.out[3].at(2, 22 + x, 22 + y) != plain.out[3].at(2, 22 + x, 22 + y);
  EXPECT_TRUE(crDiffers);
  EXPECT_TRUE(sameFrame(r.frames[0], plain.frames[0]));
}

TEST_F(CoreP3Test, SevenIdenticalFlatFramesStayFlat) {
  for (bool blur : {false, true}) {
    CoreRun r;
    for (int i = 0; i < 7; ++i) {
      Frame f;
      f.resize(60, 50);
      f.fill({U8(70), U8(120), U8(140)});
      r.frames.push_back(std::move(f));
    }
    Settings s;
    s.blur = blur;
    // Sharpening is switched on as well, and it must leave a flat frame as it is.
    s.amount = 2.f;
    for (float& o : s.own) o = 0.f;  // floored: no sample is left without weight
    runCore(r, 3, s);
    ASSERT_EQ(r.result, 1);
    // The expected values are 70, 120 and 140: for k = 2 the sum is 70 + 50 + 20. Three samples
    // along each edge are left out.
    for (int p = 0; p < 4; ++p)
      for (int k = 0; k < 3; ++k)
        for (int y = 3; y < 47; ++y)
          for (int x = 3; x < 57; ++x) ASSERT_EQ(r.out[p].at(k, x, y), 70 + (k ? 50 + 20 * (k - 1) : 0)) << p;
  }
}

// ---- quality on seven-frame pans of photographs -----------------------------------------

struct PanRow {
  std::string name;
  std::string photo;
  int x0, y0, width, height;  // the full-resolution crop of the centre frame
  bool blur;
  // The measured figures are listed at the rows below; a change that lowers the quality by more
  // than the margin fails the test.
  double rgbFloor, lumaFloor;  // dB, measured figures minus a margin
};
class CoreP3PanTest : public zvtest::VideoRevisionTestWithParam<PanRow> {};

// The core leaves 22 samples per side unrefined in each phase, which is 44 at full resolution, so
// a border of 48 compares refined samples only.
constexpr int kPanBorder = 48;  // full-resolution samples left out along each edge

// Frame t of the pan: the crop moved by (t, t) full-resolution pixels, decimated co-sited;
// the core with sigma 12, own weight 0.2, balance 0.5, chroma weight 0.5, 2 spatial and 4
// temporal entries, no sharpening, ranking sigmas 1.2 (blur form).
TEST_P(CoreP3PanTest, CentreFrameBeatsItsInterpolation) {
  const PanRow& row = GetParam();
  const Frame truth = zvtest::photoYCbCr(row.photo, row.x0, row.y0, row.width, row.height);
  CoreRun plain, sr;
  // The pan moves one full-resolution pixel per frame while the decimation keeps every second one,
  // so frames at odd distances hold samples lying between those of the centre. That is the detail
  // the core can gain over interpolation.
  plain.frames = zvtest::coSitedPan(row.photo, row.x0, row.y0, row.width, row.height, 3);
  sr.frames = zvtest::coSitedPan(row.photo, row.x0, row.y0, row.width, row.height, 3);
  Settings quick;
  // All sigmas at 0 take the quick path, so plain.out holds the centre and its interpolations.
  for (float& s : quick.sigma) s = 0.f;
  runCore(plain, 3, quick);
  Settings s;
  s.blur = row.blur;
  for (float& v : s.sigma) v = 12.f;
  for (float& v : s.own) v = 0.2f;
  s.lists[0] = 2, s.lists[1] = 4;
  runCore(sr, 3, s);
  ASSERT_EQ(sr.result, 1);
  // ex and ey are end positions and not sizes: a width of 384 compares columns from 48 up to 336.
  const int b = kPanBorder, ex = row.width - kPanBorder, ey = row.height - kPanBorder;
  // doubledFrame joins the four phase outputs into one frame of full resolution, which can then be
  // compared with the uncut truth.
  const double rgbPlain = zvtest::rgbPsnr(truth, zvtest::doubledFrame(plain.out), b, b, ex, ey);
  const double rgb = zvtest::rgbPsnr(truth, zvtest::doubledFrame(sr.out), b, b, ex, ey);
  const double lumaPlain = zvtest::lumaPsnr(truth, zvtest::doubledFrame(plain.out), b, b, ex, ey);
  const double luma = zvtest::lumaPsnr(truth, zvtest::doubledFrame(sr.out), b, b, ex, ey);
  // Printed on each run, so the floors can be set again from fresh figures after an intended
  // change.
  std::printf("%s: interpolation RGB %.2f / luma %.2f dB, core RGB %.2f / luma %.2f dB\n", row.name.c_str(), rgbPlain,
              lumaPlain, rgb, luma);
  EXPECT_GT(rgb, row.rgbFloor);
  EXPECT_GT(luma, row.lumaFloor);
  // Besides the fixed floors, the core has to beat the plain interpolation of the same frames in
  // luma.
  EXPECT_GT(luma, lumaPlain);
}

INSTANTIATE_TEST_SUITE_P(Photos, CoreP3PanTest,
                         // Measured (RGB / luma): astronaut 30.16 / 30.31 dB (blur 30.01 / 30.16), its
                         // interpolation 27.62 / 27.77; chelsea 32.14 / 32.27 (blur 31.85 / 31.98), its
                         // interpolation 31.46 / 31.57.
                         ::testing::Values(PanRow{"astronaut", "astronaut.png", 64, 64, 384, 384, false, 29.9, 30.0},
                                           PanRow{"astronaut_blur", "astronaut.png", 64, 64, 384, 384, true, 29.75, 29.9},
                                           PanRow{"chelsea", "chelsea.png", 40, 8, 384, 280, false, 31.9, 32.0},
                                           PanRow{"chelsea_blur", "chelsea.png", 40, 8, 384, 280, true, 31.6, 31.7}),
                         zvtest::ParamName());

}  // namespace
