// The adjustment export run on photograph crops: job checks before any callback, the
// progress totals and per-tile calls of both passes, the pre-pass and step thresholds,
// the restore blend, in-place runs and cancellation; and the view export: the whole run's
// pixels under a view from the tiles that reach it, with the pre-pass it keeps.
#include "rqdll/src/brivo/brivo_rgb4_export.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "tests/support/failed_primitive.h"
#include "tests/support/host_picture.h"
#include "tests/support/param_names.h"
#include "imageio/host_image.h"
#include "ui/engine_api.h"
#include "zvenhlib/hu3/noise_estimate.h"
#include "zvutils/block_tiling.h"

namespace {

using namespace zv::brivo;

// The user-interface programs bind the exports through these pointer types.
static_assert(std::is_convertible_v<decltype(&zvBrivoRgb4), ZvBrivoRgb4Fn>);
static_assert(std::is_convertible_v<decltype(&zvBrivoRgb4View), ZvBrivoRgb4ViewFn>);
static_assert(std::is_convertible_v<decltype(&zvBrivoPrepassFree), ZvBrivoPrepassFreeFn>);

const zvhost::HostImage& photo() {
  static const zvhost::HostImage image = [] {
    zvhost::HostImage im;
    std::string error;
    const bool ok = zvhost::readImage(std::string(ZV_TEST_DATA_DIR) + "/chelsea.png", &im, &error);
    EXPECT_TRUE(ok) << error;
    return im;
  }();
  return image;
}

// A crop of the photograph, tiled by mirroring when the crop is larger; 16-bit samples
// are the 8-bit ones x 128 plus a varying low part, so both depths carry the same scene.
HostPicture photoCrop(int type, int w, int h) {
  const zvhost::HostImage& im = photo();
  HostPicture p(type, w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      int sx = x % (2 * im.width), sy = y % (2 * im.height);
      if (sx >= im.width) sx = 2 * im.width - 1 - sx;
      if (sy >= im.height) sy = 2 * im.height - 1 - sy;
      for (int c = 0; c < 3; ++c) {
        const unsigned v = im.sample(sx, sy, c);
        p.set(x, y, c, type == PS_RGB8 ? v : std::min(v * 128u + unsigned((x * 7 + y * 3 + c) % 128), 32768u));
      }
    }
  return p;
}

// The adjustment settings that leave an image as it is.
StageArguments neutralStages() {
  StageArguments a;
  a.exposureRegionScale = 64.0f;
  a.detailThreshold = 0.1f;
  a.detailRadius = 20.0f;
  a.saturationRegionScale = 64.0f;
  return a;
}

// The product's usual settings: every stage does something.
StageArguments workingStages() {
  StageArguments a;
  a.adaptiveExposure = 0.3f;
  a.exposureRegionScale = 64.0f;
  a.contrast = 0.4f;
  a.brightness = 0.2f;
  a.highlight = 0.02f;
  a.shadow = 0.02f;
  a.detailThreshold = 0.08f;
  a.detailRadius = 20.0f;
  a.invDetailBoost = 0.8f;
  a.detailStrength = 1.5f;
  a.sharpen = 1.4f;
  a.adaptiveSaturation = 0.2f;
  a.saturationRegionScale = 64.0f;
  a.saturation = 1.2f;
  a.invSaturationBoost = 0.9f;
  a.hue = 0.01f;
  return a;
}

struct ProgressCall {
  int done, total;
  std::thread::id thread;
};

struct Recorder {
  std::vector<ProgressCall> calls;
  int cancelAt = -1;  // call index whose answer is 0
  static int report(int done, int total, void* user) {
    auto* r = static_cast<Recorder*>(user);
    r->calls.push_back({done, total, std::this_thread::get_id()});
    return int(r->calls.size()) - 1 == r->cancelAt ? 0 : 1;
  }
};

PSJob makeJob(const HostPicture& src, HostPicture& dst, Recorder* recorder, int decimation = 1) {
  PSJob job = psJobFor(src, dst, decimation);
  job.progress = recorder ? &Recorder::report : nullptr;
  job.user = recorder;
  return job;
}

const float kNoise[6] = {0.4f, 0.01f, 0.0f, 0.0f, 0.01f, 0.0f};

int runExport(PSJob* job, const StageArguments& a, float noiseStrength, const float* noise, float restore,
              float jpegStrength, int useHushel, int mode = 0) {
  return zvBrivoRgb4(job, mode, a.adaptiveExposure, a.exposureRegionScale, a.contrast, a.brightness,
                     a.highlight, a.shadow, a.detailThreshold, a.detailRadius, a.invDetailBoost,
                     a.detailStrength, a.sharpen, a.adaptiveSaturation, a.saturationRegionScale,
                     a.saturation, a.invSaturationBoost, a.hue, noiseStrength, noise, restore,
                     jpegStrength, useHushel);
}

double meanAbsDiff(const HostPicture& a, const HostPicture& b) {
  double sum = 0;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x)
      for (int c = 0; c < 3; ++c) sum += std::abs(double(a.sample(x, y, c)) - double(b.sample(x, y, c)));
  return sum / (3.0 * a.width * a.height);
}

bool samePixels(const HostPicture& a, const HostPicture& b) {
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x)
      for (int c = 0; c < 3; ++c)
        if (a.sample(x, y, c) != b.sample(x, y, c)) return false;
  return true;
}

// ---- job checks -------------------------------------------------------------------------

const float kNaNNoise[6] = {0.4f, std::nanf(""), 0.0f, 0.0f, 0.01f, 0.0f};

struct InvalidCase {
  const char* name;
  void (*spoil)(PSJob&);
  float noiseStrength = 0.0f;
  const float* estimate = kNoise;
};

class BrivoInvalidJob : public ::testing::TestWithParam<InvalidCase> {};

TEST_P(BrivoInvalidJob, AnsweredBeforeAnyCallbackAndDestinationUntouched) {
  const HostPicture src = photoCrop(PS_RGB8, 64, 48);
  HostPicture dst(PS_RGB8, 64, 48);
  std::fill(dst.bytes.begin(), dst.bytes.end(), 0x5A);
  const std::vector<unsigned char> before = dst.bytes;
  Recorder recorder;
  PSJob job = makeJob(src, dst, &recorder);
  GetParam().spoil(job);
  EXPECT_EQ(runExport(&job, workingStages(), GetParam().noiseStrength,
                      GetParam().estimate, 0.5f, 0.3f, 0),
            kInvalidJob);
  EXPECT_TRUE(recorder.calls.empty());
  EXPECT_EQ(dst.bytes, before);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BrivoInvalidJob,
    ::testing::Values(InvalidCase{"nullSource", [](PSJob& j) { j.src = nullptr; }},
                      InvalidCase{"nullDestination", [](PSJob& j) { j.dst = nullptr; }},
                      InvalidCase{"zeroSourceRowBytes", [](PSJob& j) { j.srcRowBytes = 0; }},
                      InvalidCase{"zeroDestinationRowBytes", [](PSJob& j) { j.dstRowBytes = 0; }},
                      InvalidCase{"shortSourceRows", [](PSJob& j) { j.srcRowBytes = 3 * j.width - 1; }},
                      InvalidCase{"negativeDestinationRows", [](PSJob& j) { j.dstRowBytes = -j.dstRowBytes; }},
                      InvalidCase{"zeroWidth", [](PSJob& j) { j.width = 0; }},
                      InvalidCase{"zeroHeight", [](PSJob& j) { j.height = 0; }},
                      InvalidCase{"negativeHeight", [](PSJob& j) { j.height = -4; }},
                      InvalidCase{"decimationZero", [](PSJob& j) { j.decimation = 0; }},
                      InvalidCase{"typeZero", [](PSJob& j) { j.type = 0; }},
                      InvalidCase{"typeArgb8", [](PSJob& j) { j.type = PS_ARGB8; }},
                      InvalidCase{"typeArgb16", [](PSJob& j) { j.type = PS_ARGB16; }},
                      InvalidCase{"typeGray8", [](PSJob& j) { j.type = PS_GRAY8; }},
                      InvalidCase{"typeGray16", [](PSJob& j) { j.type = PS_GRAY16; }},
                      InvalidCase{"noiseStepWithoutEstimate", [](PSJob&) {}, 0.2f, nullptr},
                      InvalidCase{"noiseStepWithNonFiniteEstimate", [](PSJob&) {}, 0.2f, kNaNNoise}),
    zvtest::ParamName());

// A primitive failing at the start, in the middle or at the end of a run with every stage
// (noise and JPEG steps too) fails the call, with the destination as it was or wholly written.
TEST(BrivoJob, AFailedPrimitiveFailsTheCall) {
  const HostPicture src = photoCrop(PS_RGB8, 64, 48);
  HostPicture dst(PS_RGB8, 64, 48);
  std::fill(dst.bytes.begin(), dst.bytes.end(), 0x5A);
  const std::vector<unsigned char> before = dst.bytes;
  zvtest::FailedPrimitiveRun r;
  r.reset = [&] { std::copy(before.begin(), before.end(), dst.bytes.begin()); };
  r.run = [&] {
    PSJob job = makeJob(src, dst, nullptr);
    return runExport(&job, workingStages(), 0.3f, kNoise, 0.5f, 0.3f, 0);
  };
  r.output = [&] { return dst.bytes; };
  r.success = kDone;
  r.answerFor = zvtest::convertedAnswer;
  zvtest::expectFailedPrimitivesFail(r);
}

TEST(BrivoJob, NullJobIsInvalid) {
  EXPECT_EQ(runExport(nullptr, workingStages(), 0.0f, nullptr, 0.0f, 0.0f, 0), kInvalidJob);
}

// ---- thresholds ---------------------------------------------------------------------------

struct ThresholdCase {
  const char* name;
  float noise, jpeg;
  int decimation;
  bool prepass, jpegStep, noiseStep;
};

class BrivoThresholds : public ::testing::TestWithParam<ThresholdCase> {};

TEST_P(BrivoThresholds, StrictComparisons) {
  const ThresholdCase& c = GetParam();
  EXPECT_EQ(prepassRuns(c.noise, c.jpeg), c.prepass);
  EXPECT_EQ(jpegStepRuns(c.jpeg, c.decimation), c.jpegStep);
  EXPECT_EQ(noiseStepRuns(c.noise), c.noiseStep);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BrivoThresholds,
    ::testing::Values(ThresholdCase{"bothAtPrepassLimit", 0.01f, 0.01f, 1, false, false, true},
                      ThresholdCase{"jpegJustAbovePrepassLimit", 0.0f, 0.015f, 1, true, false, false},
                      ThresholdCase{"noiseJustAbovePrepassLimit", 0.0101f, 0.0f, 1, true, false, true},
                      // 0.02f lies below 0.02 in double precision.
                      ThresholdCase{"jpegAtItsLimit", 0.0f, 0.02f, 1, true, false, false},
                      ThresholdCase{"jpegAboveItsLimit", 0.0f, 0.0201f, 1, true, true, false},
                      ThresholdCase{"jpegInDecimatedPreview", 0.0f, 0.5f, 2, true, false, false},
                      ThresholdCase{"noiseAtItsLimit", 0.001f, 0.5f, 1, true, true, false},
                      ThresholdCase{"weakNoiseWithStrongJpeg", 0.005f, 0.5f, 1, true, true, true}),
    zvtest::ParamName());

// ---- progress -----------------------------------------------------------------------------

struct ProgressCase {
  const char* name;
  int width, height;
  float noise, jpeg;
  int useHushel;
  int total;
  int prepassTiles, stagesTiles;
};

class BrivoProgress : public ::testing::TestWithParam<ProgressCase> {};

TEST_P(BrivoProgress, OneCallPerTileFromTheCallingThread) {
  const ProgressCase& c = GetParam();
  const HostPicture src = photoCrop(PS_RGB8, c.width, c.height);
  HostPicture dst(PS_RGB8, c.width, c.height);
  Recorder recorder;
  PSJob job = makeJob(src, dst, &recorder);
  ASSERT_EQ(runExport(&job, neutralStages(), c.noise, kNoise, 0.0f, c.jpeg, c.useHushel), kDone);
  // The tile grids the two passes are planned on.
  const auto tiles = [&](int block, float overlap) {
    return planTiles(c.width, block, overlap, nullptr, nullptr) * planTiles(c.height, block, overlap, nullptr, nullptr);
  };
  if (c.prepassTiles) { EXPECT_EQ(tiles(kPrepassBlock, kPrepassOverlap), c.prepassTiles); }
  EXPECT_EQ(tiles(kStagesBlock, kStagesOverlap), c.stagesTiles);
  ASSERT_EQ(int(recorder.calls.size()), c.prepassTiles + c.stagesTiles);
  const int s1 = c.prepassTiles ? (c.useHushel ? 30000 : 10000) / c.prepassTiles : 0;
  const int s2 = 10000 / c.stagesTiles;
  int done = 0;
  for (int i = 0; i < int(recorder.calls.size()); ++i) {
    done += i < c.prepassTiles ? s1 : s2;
    EXPECT_EQ(recorder.calls[i].done, done) << "call " << i;
    EXPECT_EQ(recorder.calls[i].total, c.total) << "call " << i;
    EXPECT_EQ(recorder.calls[i].thread, std::this_thread::get_id()) << "call " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BrivoProgress,
    ::testing::Values(
        ProgressCase{"noPrepassAtTheLimits", 96, 64, 0.01f, 0.01f, 0, 10000, 0, 1},
        ProgressCase{"noPrepassTwoStageTiles", 3100, 24, 0.0f, 0.0f, 1, 10000, 0, 2},
        ProgressCase{"gridPrepass", 96, 64, 0.0f, 0.015f, 0, 20000, 1, 1},
        ProgressCase{"blockMatchingPrepass", 96, 64, 0.0f, 0.015f, 1, 40000, 1, 1},
        ProgressCase{"fourPrepassTilesAcross", 3500, 24, 0.0f, 0.015f, 1, 40000, 4, 2}),
    zvtest::ParamName());

struct CancelCase {
  const char* name;
  float jpeg;
  int cancelAt;
  int expectedCalls;
};

class BrivoCancel : public ::testing::TestWithParam<CancelCase> {};

TEST_P(BrivoCancel, ProgressAnsweringZeroStopsTheRun) {
  const CancelCase& c = GetParam();
  const HostPicture src = photoCrop(PS_RGB8, 96, 64);
  HostPicture dst(PS_RGB8, 96, 64);
  std::fill(dst.bytes.begin(), dst.bytes.end(), 0x21);
  const std::vector<unsigned char> before = dst.bytes;
  Recorder recorder;
  recorder.cancelAt = c.cancelAt;
  PSJob job = makeJob(src, dst, &recorder);
  EXPECT_EQ(runExport(&job, workingStages(), 0.0f, kNoise, 0.5f, c.jpeg, 0), kCancelled);
  EXPECT_EQ(int(recorder.calls.size()), c.expectedCalls);
  // Both cancellations come before the only adjustment tile: nothing was written.
  EXPECT_EQ(dst.bytes, before);
}

INSTANTIATE_TEST_SUITE_P(Cases, BrivoCancel,
                         ::testing::Values(CancelCase{"firstCallWithoutPrepass", 0.0f, 0, 1},
                                           CancelCase{"firstCallOfPrepass", 0.3f, 0, 1},
                                           CancelCase{"firstAdjustmentTileAfterPrepass", 0.3f, 1, 2}),
                         zvtest::ParamName());

// ---- restore blend ----------------------------------------------------------------------

struct BlendCase {
  const char* name;
  unsigned dst, src, pre;
  float restore;
  unsigned expected;
};

class BrivoRestoreBlend16 : public ::testing::TestWithParam<BlendCase> {};
class BrivoRestoreBlend8 : public ::testing::TestWithParam<BlendCase> {};

TEST_P(BrivoRestoreBlend16, ClampsAndTruncates) {
  const BlendCase& c = GetParam();
  const unsigned short src = c.src, pre = c.pre;
  unsigned short dst = c.dst;
  restoreBlend16(&src, &pre, &dst, 1, c.restore);
  EXPECT_EQ(dst, c.expected);
}

TEST_P(BrivoRestoreBlend8, ClampsAndTruncates) {
  const BlendCase& c = GetParam();
  const unsigned char src = c.src, pre = c.pre;
  unsigned char dst = c.dst;
  restoreBlend8(&src, &pre, &dst, 1, c.restore);
  EXPECT_EQ(dst, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BrivoRestoreBlend16,
    ::testing::Values(BlendCase{"restoreZeroKeepsDestination", 1234, 32768, 0, 0.0f, 1234},
                      BlendCase{"fullRestore", 1000, 700, 500, 1.0f, 1200},
                      BlendCase{"truncatesTowardZero", 10, 3, 0, 0.5f, 11},
                      BlendCase{"limitedTo32768", 32000, 32768, 0, 1.0f, 32768},
                      BlendCase{"exactly32768Stays", 32767, 1, 0, 1.0f, 32768},
                      BlendCase{"belowZeroIsZero", 100, 0, 30000, 1.0f, 0}),
    zvtest::ParamName());

INSTANTIATE_TEST_SUITE_P(
    Cases, BrivoRestoreBlend8,
    ::testing::Values(BlendCase{"restoreZeroKeepsDestination", 77, 255, 0, 0.0f, 77},
                      BlendCase{"partRestore", 100, 60, 20, 0.25f, 110},
                      BlendCase{"truncatesTowardZero", 100, 3, 0, 0.5f, 101},
                      BlendCase{"limitedTo255", 250, 20, 10, 1.0f, 255},
                      BlendCase{"belowZeroIsZero", 5, 0, 200, 0.5f, 0}),
    zvtest::ParamName());

// ---- whole runs on photographs -----------------------------------------------------------

class BrivoPhoto : public ::testing::TestWithParam<int> {};

TEST_P(BrivoPhoto, NeutralSettingsLeaveThePhotographNearlyUnchanged) {
  const HostPicture src = photoCrop(GetParam(), 200, 150);
  HostPicture dst(GetParam(), 200, 150);
  PSJob job = makeJob(src, dst, nullptr);
  ASSERT_EQ(runExport(&job, neutralStages(), 0.0f, nullptr, 0.0f, 0.0f, 0), kDone);
  EXPECT_LT(meanAbsDiff(src, dst), 0.01 * src.maxValue());
}

TEST_P(BrivoPhoto, WorkingSettingsChangeThePhotograph) {
  const HostPicture src = photoCrop(GetParam(), 200, 150);
  HostPicture dst(GetParam(), 200, 150);
  PSJob job = makeJob(src, dst, nullptr);
  ASSERT_EQ(runExport(&job, workingStages(), 0.0f, nullptr, 0.0f, 0.0f, 0, 1), kDone);
  EXPECT_GT(meanAbsDiff(src, dst), 0.02 * src.maxValue());
}

// A pre-pass that changes nothing (JPEG strength between the two limits, no noise step)
// must give exactly the result of a run without pre-pass, whatever the restore.
TEST_P(BrivoPhoto, PrepassWithoutStepsGivesThePlainResult) {
  const HostPicture src = photoCrop(GetParam(), 160, 120);
  HostPicture plain(GetParam(), 160, 120), restored0(GetParam(), 160, 120), restored1(GetParam(), 160, 120);
  PSJob a = makeJob(src, plain, nullptr);
  PSJob b = makeJob(src, restored0, nullptr);
  PSJob c = makeJob(src, restored1, nullptr);
  ASSERT_EQ(runExport(&a, workingStages(), 0.0f, nullptr, 0.0f, 0.0f, 0), kDone);
  ASSERT_EQ(runExport(&b, workingStages(), 0.0f, nullptr, 0.0f, 0.015f, 0), kDone);
  ASSERT_EQ(runExport(&c, workingStages(), 0.0f, nullptr, 1.0f, 0.015f, 0), kDone);
  EXPECT_TRUE(samePixels(plain, restored0));
  EXPECT_TRUE(samePixels(plain, restored1));
}

// With neutral stages, restore 1 gives back what the JPEG step removed: the result is
// closer to the source than with restore 0, and nearly the source itself.
TEST_P(BrivoPhoto, FullRestoreBringsBackWhatTheJpegStepRemoved) {
  const HostPicture src = photoCrop(GetParam(), 96, 64);
  HostPicture none(GetParam(), 96, 64), full(GetParam(), 96, 64);
  PSJob a = makeJob(src, none, nullptr);
  PSJob b = makeJob(src, full, nullptr);
  ASSERT_EQ(runExport(&a, neutralStages(), 0.0f, nullptr, 0.0f, 1.0f, 0), kDone);
  ASSERT_EQ(runExport(&b, neutralStages(), 0.0f, nullptr, 1.0f, 1.0f, 0), kDone);
  const double removed = meanAbsDiff(src, none);
  EXPECT_GT(removed, 0.003 * src.maxValue());
  EXPECT_LT(meanAbsDiff(src, full), 0.5 * removed);
}

struct InPlaceCase {
  const char* name;
  float jpeg, restore;
};

class BrivoInPlace : public ::testing::TestWithParam<std::tuple<int, InPlaceCase>> {};

TEST_P(BrivoInPlace, SameResultAsIntoAnotherBuffer) {
  const int type = std::get<0>(GetParam());
  const InPlaceCase& c = std::get<1>(GetParam());
  const HostPicture src = photoCrop(type, 3100, 24);  // two adjustment tiles across
  HostPicture out(type, 3100, 24);
  HostPicture inPlace = src;
  PSJob a = makeJob(src, out, nullptr);
  PSJob b = makeJob(inPlace, inPlace, nullptr);
  ASSERT_EQ(runExport(&a, workingStages(), 0.0f, nullptr, c.restore, c.jpeg, 0), kDone);
  ASSERT_EQ(runExport(&b, workingStages(), 0.0f, nullptr, c.restore, c.jpeg, 0), kDone);
  EXPECT_TRUE(samePixels(out, inPlace));
}

INSTANTIATE_TEST_SUITE_P(Depths, BrivoPhoto, ::testing::Values(int(PS_RGB8), int(PS_RGB16)),
                         [](const auto& info) { return info.param == PS_RGB8 ? "rgb8" : "rgb16"; });

INSTANTIATE_TEST_SUITE_P(
    Cases, BrivoInPlace,
    ::testing::Combine(::testing::Values(int(PS_RGB8), int(PS_RGB16)),
                       ::testing::Values(InPlaceCase{"noPrepass", 0.0f, 0.0f},
                                         InPlaceCase{"prepassFullRestore", 0.015f, 1.0f},
                                         InPlaceCase{"jpegStepHalfRestore", 0.4f, 0.5f})),
    [](const auto& info) {
      return std::string(std::get<0>(info.param) == PS_RGB8 ? "rgb8_" : "rgb16_") + std::get<1>(info.param).name;
    });

// ---- the adjustment pass against the interleaved tile walk ----------------------------------

// The adjustment pass reads, converts and writes its tiles row by row and keeps one core
// for every tile; the pixels must be those of the plain walk: every tile read as an
// interleaved float tile, run through stagesBlock and written back.
struct TileWalkCase {
  const char* name;
  int type;
  int width, height, decimation, mode;
  StageArguments (*settings)();
  bool inPlace;
  bool changes = true;  // the settings change the photograph (neutral ones give it back)
};

StageArguments hueOnly() {
  StageArguments a = neutralStages();
  a.hue = -0.03f;
  return a;
}

StageArguments saturationOnly() {
  StageArguments a = neutralStages();
  a.saturation = 1.6f;
  a.invSaturationBoost = 0.7f;
  return a;
}

HostPicture interleavedWalk(const HostPicture& src, const TileWalkCase& c) {
  HostPicture out(src.type, src.width, src.height);
  BlockProcC3P3 tiler(false);
  EXPECT_TRUE(tiler.init(src.type, src.bytes.data(), src.rowBytes, out.bytes.data(), out.rowBytes, src.width,
                         src.height, kStagesBlock, kStagesBlock, kStagesOverlap, nullptr, nullptr, nullptr));
  while (IMG3<float>* tile = tiler.getBlockC3()) {
    EXPECT_TRUE(stagesBlock(tile, c.decimation, c.mode, c.settings()));
    tiler.setBlock();
  }
  return out;
}

class BrivoTileWalk : public ::testing::TestWithParam<TileWalkCase> {};

TEST_P(BrivoTileWalk, GivesThePixelsOfTheInterleavedTileWalk) {
  const TileWalkCase& c = GetParam();
  const HostPicture src = photoCrop(c.type, c.width, c.height);
  const HostPicture expect = interleavedWalk(src, c);
  HostPicture out(c.type, c.width, c.height);
  HostPicture inPlace = src;
  PSJob job = c.inPlace ? makeJob(inPlace, inPlace, nullptr, c.decimation) : makeJob(src, out, nullptr, c.decimation);
  ASSERT_EQ(runExport(&job, c.settings(), 0.0f, nullptr, 0.0f, 0.0f, 0, c.mode), kDone);
  EXPECT_TRUE(samePixels(c.inPlace ? inPlace : out, expect));
  EXPECT_EQ(!samePixels(expect, src), c.changes);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BrivoTileWalk,
    ::testing::Values(TileWalkCase{"neutralAcross8", PS_RGB8, 3100, 40, 1, 0, neutralStages, false, false},
                      TileWalkCase{"neutralDown16InPlace", PS_RGB16, 40, 3100, 1, 0, neutralStages, true, false},
                      TileWalkCase{"workingAcross16", PS_RGB16, 3100, 40, 1, 0, workingStages, false},
                      TileWalkCase{"workingBaseFirstDown8", PS_RGB8, 40, 3100, 1, 1, workingStages, false},
                      TileWalkCase{"workingDecimated8InPlace", PS_RGB8, 3100, 40, 2, 0, workingStages, true},
                      TileWalkCase{"hueOnly16", PS_RGB16, 3100, 40, 1, 0, hueOnly, false},
                      TileWalkCase{"saturationOnly8", PS_RGB8, 180, 120, 1, 0, saturationOnly, false}),
    zvtest::ParamName());

// ---- noise step ----------------------------------------------------------------------------

// The photograph with a fixed pseudo-random Gaussian-like noise of about sigma levels.
HostPicture noisy(const HostPicture& clean, double sigma) {
  HostPicture p = clean;
  std::uint32_t state = 12345u;
  const auto uniform = [&state] {
    state = state * 1664525u + 1013904223u;
    return double(state >> 8) / double(1u << 24);
  };
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x)
      for (int c = 0; c < 3; ++c) {
        const double g = (uniform() + uniform() + uniform() + uniform() - 2.0) * std::sqrt(3.0);
        const double v = std::clamp(double(clean.sample(x, y, c)) + sigma * g, 0.0, double(clean.maxValue()));
        p.set(x, y, c, unsigned(std::lround(v)));
      }
  return p;
}

class BrivoNoiseStep : public ::testing::TestWithParam<int> {};

TEST_P(BrivoNoiseStep, RemovesNoiseAndRestoreOneBringsItBack) {
  const HostPicture clean = photoCrop(PS_RGB8, 192, 128);
  const HostPicture input = noisy(clean, 12.0);
  float estimate[6];
  ASSERT_EQ(estimateHu3Noise(input.bytes.data(), input.type, input.rowBytes, input.width, input.height, estimate), 1);
  HostPicture removed(PS_RGB8, 192, 128), restored(PS_RGB8, 192, 128);
  Recorder recorder;
  PSJob a = makeJob(input, removed, &recorder);
  PSJob b = makeJob(input, restored, nullptr);
  ASSERT_EQ(runExport(&a, neutralStages(), 2.0f, estimate, 0.0f, 0.0f, GetParam()), kDone);
  ASSERT_EQ(runExport(&b, neutralStages(), 2.0f, estimate, 1.0f, 0.0f, GetParam()), kDone);
  EXPECT_EQ(recorder.calls.back().total, GetParam() ? kTotalPrepassHushel : kTotalPrepass);
  const double noiseIn = meanAbsDiff(input, clean);
  EXPECT_LT(meanAbsDiff(removed, clean), 0.8 * noiseIn);
  EXPECT_LT(meanAbsDiff(restored, input), 0.5 * meanAbsDiff(removed, input));
}

INSTANTIATE_TEST_SUITE_P(Kinds, BrivoNoiseStep, ::testing::Values(0, 1),
                         [](const auto& info) { return info.param ? "blockMatching" : "grids"; });

// ---- JPEG step -------------------------------------------------------------------------------

struct JpegCase {
  const char* name;
  float jpeg;
  int decimation;
  bool filtered;
};

class BrivoJpegStep : public ::testing::TestWithParam<JpegCase> {};

// With neutral stages and restore 0 the result differs from a pre-pass without steps
// exactly when the JPEG step ran.
TEST_P(BrivoJpegStep, RunsAboveItsLimitAtFullResolutionOnly) {
  const JpegCase& c = GetParam();
  const HostPicture src = photoCrop(PS_RGB8, 96, 64);
  HostPicture plain(PS_RGB8, 96, 64), out(PS_RGB8, 96, 64);
  PSJob a = makeJob(src, plain, nullptr, c.decimation);
  PSJob b = makeJob(src, out, nullptr, c.decimation);
  ASSERT_EQ(runExport(&a, neutralStages(), 0.0f, nullptr, 0.0f, 0.015f, 0), kDone);
  ASSERT_EQ(runExport(&b, neutralStages(), 0.0f, nullptr, 0.0f, c.jpeg, 0), kDone);
  EXPECT_EQ(!samePixels(plain, out), c.filtered);
}

INSTANTIATE_TEST_SUITE_P(Cases, BrivoJpegStep,
                         ::testing::Values(JpegCase{"atItsLimit", 0.02f, 1, false},
                                           JpegCase{"aboveItsLimit", 0.3f, 1, true},
                                           JpegCase{"decimatedPreview", 0.9f, 2, false}),
                         zvtest::ParamName());

// Strengths above 1 give the lowest quality, so they filter at least as strongly as 1.0
// (a quality that wrapped round would filter almost nothing).
TEST(BrivoJpegStrength, AboveOneFiltersHardest) {
  const HostPicture src = photoCrop(PS_RGB8, 96, 64);
  const auto removed = [&](float strength) {
    HostPicture out(PS_RGB8, 96, 64);
    PSJob job = makeJob(src, out, nullptr);
    EXPECT_EQ(runExport(&job, neutralStages(), 0.0f, nullptr, 0.0f, strength, 0), kDone);
    return meanAbsDiff(src, out);
  };
  const double weak = removed(0.1f), full = removed(1.0f), beyond = removed(1.2f);
  EXPECT_GT(full, 2.0 * weak);
  EXPECT_GE(beyond, full);
}

// ---- a view of the image ---------------------------------------------------------------------

// Pictures long enough for three stage tiles (and four pre-pass tiles) along one axis, so
// that a view leaves tiles out.
struct ViewCase {
  const char* name;
  int type;
  int width, height;
  ImageRect view;
  StageArguments (*settings)();
  float noiseStrength, restore, jpegStrength;
  int useHushel = 0, decimation = 1, mode = 0;
};

int runView(PSJob* job, const ImageRect& v, const StageArguments& a, float noiseStrength, const float* noise,
            float restore, float jpegStrength, int useHushel, BrivoPrepass** kept, int mode = 0) {
  return zvBrivoRgb4View(job, v.x, v.y, v.width, v.height, mode, a.adaptiveExposure, a.exposureRegionScale,
                         a.contrast, a.brightness, a.highlight, a.shadow, a.detailThreshold, a.detailRadius,
                         a.invDetailBoost, a.detailStrength, a.sharpen, a.adaptiveSaturation,
                         a.saturationRegionScale, a.saturation, a.invSaturationBoost, a.hue, noiseStrength, noise,
                         restore, jpegStrength, useHushel, kept);
}

// The view's pixels of a whole picture.
HostPicture cropOf(const HostPicture& p, const ImageRect& v) {
  HostPicture out(p.type, v.width, v.height);
  for (int y = 0; y < v.height; ++y)
    for (int x = 0; x < v.width; ++x)
      for (int c = 0; c < 3; ++c) out.set(x, y, c, p.sample(v.x + x, v.y + y, c));
  return out;
}

// Tiles of a walk along an axis that reach [lo, hi).
int tilesOver(int length, int block, float overlap, int lo, int hi) {
  int size = 0, n = 0;
  for (const int start : zv::tiling::tileStarts(length, block, overlap, &size)) n += start < hi && start + size > lo;
  return n;
}

class BrivoView : public ::testing::TestWithParam<ViewCase> {};

TEST_P(BrivoView, IsTheWholeRunThereFromTheTilesThatReachIt) {
  const ViewCase& c = GetParam();
  const HostPicture src = photoCrop(c.type, c.width, c.height);
  HostPicture whole(c.type, c.width, c.height);
  PSJob job = makeJob(src, whole, nullptr, c.decimation);
  ASSERT_EQ(runExport(&job, c.settings(), c.noiseStrength, kNoise, c.restore, c.jpegStrength, c.useHushel, c.mode),
            kDone);
  HostPicture view(c.type, c.view.width, c.view.height);
  Recorder recorder;
  PSJob viewJob = makeJob(src, whole, &recorder, c.decimation);
  viewJob.dst = view.bytes.data();
  viewJob.dstRowBytes = view.rowBytes;
  ASSERT_EQ(runView(&viewJob, c.view, c.settings(), c.noiseStrength, kNoise, c.restore, c.jpegStrength, c.useHushel,
                    nullptr, c.mode),
            kDone);
  EXPECT_TRUE(samePixels(view, cropOf(whole, c.view)));
  // One progress call a tile: the stage tiles that reach the view, and the pre-pass tiles
  // under those.
  const int x0 = c.view.x, x1 = c.view.x + c.view.width, y0 = c.view.y, y1 = c.view.y + c.view.height;
  int calls = tilesOver(c.width, kStagesBlock, kStagesOverlap, x0, x1) *
              tilesOver(c.height, kStagesBlock, kStagesOverlap, y0, y1);
  if (prepassRuns(c.noiseStrength, c.jpegStrength)) {
    const AxisSpan ux = tilesReaching(c.width, kStagesBlock, kStagesOverlap, {x0, x1});
    const AxisSpan uy = tilesReaching(c.height, kStagesBlock, kStagesOverlap, {y0, y1});
    calls += tilesOver(c.width, kPrepassBlock, kPrepassOverlap, ux.begin, ux.end) *
             tilesOver(c.height, kPrepassBlock, kPrepassOverlap, uy.begin, uy.end);
  }
  EXPECT_EQ(int(recorder.calls.size()), calls);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BrivoView,
    ::testing::Values(ViewCase{"middleAcross8", PS_RGB8, 3700, 48, {2500, 5, 300, 30}, workingStages, 0, 0, 0},
                      ViewCase{"middleDown16", PS_RGB16, 48, 3700, {3, 1200, 40, 900}, workingStages, 0, 0, 0},
                      ViewCase{"firstTile8", PS_RGB8, 3700, 48, {0, 0, 100, 48}, workingStages, 0, 0, 0},
                      ViewCase{"lastTile16", PS_RGB16, 3700, 48, {3600, 8, 100, 40}, workingStages, 0, 0, 0},
                      ViewCase{"onePixel8", PS_RGB8, 3700, 48, {1990, 20, 1, 1}, workingStages, 0, 0, 0},
                      ViewCase{"wholePicture16", PS_RGB16, 3700, 48, {0, 0, 3700, 48}, workingStages, 0, 0, 0},
                      ViewCase{"roundTripOnly8", PS_RGB8, 3700, 48, {1100, 0, 900, 48}, neutralStages, 0, 0, 0},
                      ViewCase{"baseFirst8", PS_RGB8, 3700, 48, {2500, 5, 300, 30}, workingStages, 0, 0, 0, 0, 1, 1},
                      ViewCase{"decimated8", PS_RGB8, 3700, 48, {2500, 5, 300, 30}, workingStages, 0, 0, 0, 0, 2},
                      ViewCase{"noisePrepass8", PS_RGB8, 3700, 48, {2500, 5, 300, 30}, workingStages, 0.5f, 0.25f, 0},
                      ViewCase{"noisePrepassDown16", PS_RGB16, 48, 3700, {3, 1200, 40, 900}, workingStages, 0.5f,
                               0.25f, 0},
                      ViewCase{"hushelPrepass8", PS_RGB8, 3700, 48, {2500, 5, 300, 30}, neutralStages, 0.5f, 0.0f, 0,
                               1},
                      ViewCase{"jpegPrepass16", PS_RGB16, 3700, 48, {2000, 0, 200, 48}, workingStages, 0, 0.5f,
                               0.4f}),
    zvtest::ParamName());

// A kept pre-pass serves the next view run exactly when the pre-pass would read the same
// settings and source pixels and the view's stage tiles lie under it; every run's pixels
// are the whole run's.
class BrivoKeptPrepass : public ::testing::Test {
protected:
  void TearDown() override { EXPECT_EQ(freePrepass(kept_), 1); }

  // A view run with the settings, against the whole run with them; the kept pre-pass's runs.
  int step(const ImageRect& v, const StageArguments& a, float noiseStrength, const float* noise, float restore,
           int* total = nullptr) {
    HostPicture whole(src_.type, src_.width, src_.height), view(src_.type, v.width, v.height);
    PSJob job = makeJob(src_, whole, nullptr);
    EXPECT_EQ(runExport(&job, a, noiseStrength, noise, restore, 0.0f, 0), kDone);
    Recorder recorder;
    PSJob viewJob = makeJob(src_, view, &recorder);
    EXPECT_EQ(runView(&viewJob, v, a, noiseStrength, noise, restore, 0.0f, 0, &kept_), kDone);
    EXPECT_TRUE(samePixels(view, cropOf(whole, v)));
    if (total) *total = recorder.calls.empty() ? 0 : recorder.calls.front().total;
    return kept_ ? kept_->runs : 0;
  }

  HostPicture src_ = photoCrop(PS_RGB8, 3700, 48);
  BrivoPrepass* kept_ = nullptr;
};

TEST_F(BrivoKeptPrepass, ServesTheSameInputsAndIsMadeAgainWhenOneChanges) {
  const ImageRect middle{2500, 5, 300, 30};
  StageArguments a = workingStages();
  int total = 0;
  EXPECT_EQ(step(middle, a, 0.5f, kNoise, 0.25f, &total), 1);
  EXPECT_EQ(total, kTotalPrepass);
  // The stages and the restore blend read the pre-pass; they do not make it.
  a.saturation = 1.6f;
  EXPECT_EQ(step(middle, a, 0.5f, kNoise, 0.25f, &total), 1);
  EXPECT_EQ(total, kTotalPlain) << "a run without a pre-pass";
  a.adaptiveExposure = 0.6f;
  EXPECT_EQ(step(middle, a, 0.5f, kNoise, 0.6f), 1);
  // A view whose stage tiles lie under the kept ones.
  EXPECT_EQ(step({2600, 0, 10, 10}, a, 0.5f, kNoise, 0.6f), 1);
  // Its own settings and estimate, a view beyond it and the source under it make it again.
  EXPECT_EQ(step(middle, a, 0.6f, kNoise, 0.6f), 2);
  float other[6];
  std::copy(kNoise, kNoise + 6, other);
  other[1] *= 2.0f;
  EXPECT_EQ(step(middle, a, 0.6f, other, 0.6f), 3);
  EXPECT_EQ(step({0, 0, 50, 48}, a, 0.6f, other, 0.6f), 4);
  EXPECT_EQ(step({0, 0, 50, 48}, a, 0.6f, other, 0.6f), 4);
  // A pixel the kept pre-pass read, far from the view (but in a pre-pass tile under it).
  src_.set(1500, 40, 1, src_.sample(1500, 40, 1) ^ 1u);
  EXPECT_EQ(step({0, 0, 50, 48}, a, 0.6f, other, 0.6f), 5);
}

// One handle carried from one picture to another: the pre-pass it holds was made for the
// first picture's rows, the second may need more of them.
struct HandleMoveCase {
  const char* name;
  int firstType, firstWidth, firstHeight;
  int type, width, height;
  ImageRect view;
};

class BrivoPrepassOtherPicture : public ::testing::TestWithParam<HandleMoveCase> {};

TEST_P(BrivoPrepassOtherPicture, IsMadeAgainForTheNewPicture) {
  const HandleMoveCase& c = GetParam();
  BrivoPrepass* kept = nullptr;
  const auto viewRun = [&](int type, int width, int height, const ImageRect& v) {
    const HostPicture src = photoCrop(type, width, height);
    HostPicture whole(type, width, height), view(type, v.width, v.height);
    PSJob job = makeJob(src, whole, nullptr);
    ASSERT_EQ(runExport(&job, workingStages(), 0.5f, kNoise, 0.25f, 0.0f, 0), kDone);
    PSJob viewJob = makeJob(src, view, nullptr);
    ASSERT_EQ(runView(&viewJob, v, workingStages(), 0.5f, kNoise, 0.25f, 0.0f, 0, &kept), kDone);
    EXPECT_TRUE(samePixels(view, cropOf(whole, v)));
  };
  viewRun(c.firstType, c.firstWidth, c.firstHeight, {0, 0, 8, 8});
  viewRun(c.type, c.width, c.height, c.view);
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->runs, 2);
  EXPECT_EQ(zvBrivoPrepassFree(kept), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BrivoPrepassOtherPicture,
    ::testing::Values(HandleMoveCase{"wider8", PS_RGB8, 64, 48, PS_RGB8, 3700, 48, {2500, 5, 300, 30}},
                      HandleMoveCase{"taller8", PS_RGB8, 48, 64, PS_RGB8, 48, 3700, {3, 1200, 40, 900}},
                      HandleMoveCase{"deeperSamples", PS_RGB8, 640, 480, PS_RGB16, 640, 480, {600, 400, 40, 80}},
                      HandleMoveCase{"narrower16", PS_RGB16, 3700, 48, PS_RGB16, 64, 48, {8, 8, 16, 16}}),
    zvtest::ParamName());

TEST(BrivoViewRefuses, ViewsOutsideTheImageSharedRowsAndForeignHandles) {
  const HostPicture src = photoCrop(PS_RGB8, 64, 48);
  HostPicture out(PS_RGB8, 64, 48);
  const auto run = [&](const ImageRect& v, void* dst, BrivoPrepass** kept) {
    Recorder recorder;
    PSJob job = makeJob(src, out, &recorder);
    job.dst = dst;
    const int rc = runView(&job, v, workingStages(), 0.5f, kNoise, 0.25f, 0.0f, 0, kept);
    EXPECT_TRUE(recorder.calls.empty());
    return rc;
  };
  EXPECT_EQ(run({60, 0, 5, 5}, out.bytes.data(), nullptr), kInvalidJob);
  EXPECT_EQ(run({0, 44, 5, 5}, out.bytes.data(), nullptr), kInvalidJob);
  EXPECT_EQ(run({-1, 0, 5, 5}, out.bytes.data(), nullptr), kInvalidJob);
  EXPECT_EQ(run({0, 0, 0, 5}, out.bytes.data(), nullptr), kInvalidJob);
  EXPECT_EQ(run({8, 8, 16, 16}, const_cast<unsigned char*>(src.bytes.data()) + src.rowBytes, nullptr), kInvalidJob);
  BrivoPrepass foreign{};
  BrivoPrepass* notLive = &foreign;
  EXPECT_EQ(run({8, 8, 16, 16}, out.bytes.data(), &notLive), kInvalidJob);
  EXPECT_EQ(zvBrivoPrepassFree(&foreign), -3);
  EXPECT_EQ(zvBrivoPrepassFree(nullptr), 1);
  // A refused run still hands out the handle it made; it is freed once.
  BrivoPrepass* made = nullptr;
  EXPECT_EQ(run({60, 0, 5, 5}, out.bytes.data(), &made), kInvalidJob);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(zvBrivoPrepassFree(made), 1);
  EXPECT_EQ(zvBrivoPrepassFree(made), -3);
}

}  // namespace
