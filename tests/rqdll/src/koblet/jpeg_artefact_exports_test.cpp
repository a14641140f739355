// The JPEG-artefact exports and their tile pipelines: the quality and gain rules, refused
// jobs, progress steps and cancelling, the fast path, clamps, the untouched enhancement
// margin, per-tile grain, thread independence, exceptions turned into results, and the
// PSNR gain over JPEG-compressed photographs.
#include "rqdll/src/koblet/jpeg_artefact_exports.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <ostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/ipp/ipp_memory.h"
#include "rqdll/src/koblet/jpeg_artefact_tiles.h"
#include "tests/support/failed_primitive.h"
#include "testkit/float_plane.h"
#include "tests/support/host_photo.h"
#include "tests/support/host_picture.h"
#include "tests/support/param_names.h"
#include "platform/omp/thread_count_scope.h"
#include "imageio/host_image.h"
#include "tools/koblet_cli/jpeg_input.h"
#include "zvutils/engine_errors.h"

namespace {

using namespace zv::koblet;

// ---- the rules of the pipelines

struct QualityCase {
  float strength;
  int quality;
};
void PrintTo(const QualityCase& c, std::ostream* os) { *os << "strength " << c.strength; }

class ReJpegQuality : public ::testing::TestWithParam<QualityCase> {};

TEST_P(ReJpegQuality, FromStrengthWithinTenToHundred) {
  EXPECT_EQ(int(reJpegQuality(GetParam().strength)), GetParam().quality);
}

INSTANTIATE_TEST_SUITE_P(Strengths, ReJpegQuality,
                         ::testing::Values(QualityCase{0.01f, 99}, QualityCase{0.25f, 77}, QualityCase{0.5f, 55},
                                           QualityCase{1.0f, 10}, QualityCase{1.2f, 10}, QualityCase{3.0f, 10},
                                           QualityCase{-2.0f, 100}),
                         zvtest::ParamName());

struct GainCase {
  const char* name;
  float gain, radius, expected;
};

class RadiusScaledGain : public ::testing::TestWithParam<GainCase> {};

TEST_P(RadiusScaledGain, OneStaysOneAndNoRadiusMeansNoGain) {
  EXPECT_EQ(radiusScaledGain(GetParam().gain, GetParam().radius), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, RadiusScaledGain,
                         ::testing::Values(GainCase{"gain_one_small_radius", 1.0f, 0.01f, 1.0f},
                                           GainCase{"gain_two_radius_half", 2.0f, 0.5f, 3.0f},
                                           GainCase{"gain_two_radius_four", 2.0f, 4.0f, 1.25f},
                                           GainCase{"radius_zero", 2.0f, 0.0f, 1.0f},
                                           GainCase{"radius_negative", 2.0f, -1.0f, 1.0f},
                                           GainCase{"radius_nan", 2.0f, NAN, 1.0f}),
                         zvtest::ParamName());

TEST(GrainSeed, NeighbouringTilesDifferAndRunsRepeat) {
  EXPECT_EQ(grainSeed(236, 472), grainSeed(236, 472));
  EXPECT_NE(grainSeed(0, 0), grainSeed(236, 0));
  EXPECT_NE(grainSeed(236, 0), grainSeed(0, 236));
  EXPECT_NE(grainSeed(236, 236), grainSeed(472, 472));
}

// ---- pipelines on planes

using Planes = std::unique_ptr<GIMG<float>>[3];

void randomPlanes(Planes& p, int w, int h, unsigned seed, float low = 0.0f, float high = 1.0f) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> u(low, high);
  for (auto& plane : p) plane = zvtest::makePlane(w, h, [&](int, int) { return u(rng); });
}

bool samePlane(const GIMG<float>& a, const GIMG<float>& b) {
  for (int y = 0; y < a.height; ++y)
    if (std::memcmp(a.row(y), b.row(y), sizeof(float) * std::size_t(a.width)) != 0) return false;
  return true;
}

// The enhancer's 3-pixel margin keeps the values from before it, the interior changes.
TEST(EdgeEnhancementStep, TheThreePixelMarginIsNeverWritten) {
  Planes p, before;
  randomPlanes(p, 40, 30, 1);
  for (int k = 0; k < 3; ++k) before[k] = zvtest::copyPlane(*p[k]);
  GIMG<float>* const ycc[3] = {p[0].get(), p[1].get(), p[2].get()};
  edgeEnhancementStep(ycc, 2.0f, 3.0f, 1.5f, 1.875f, 1.875f, 0.0f, 1.0f, 1.0f);
  int changed = 0;
  for (int k = 0; k < 3; ++k)
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 40; ++x) {
        const bool margin = x < 3 || y < 3 || x >= 37 || y >= 27;
        if (margin) {
          ASSERT_EQ(p[k]->row(y)[x], before[k]->row(y)[x]) << k << " " << x << " " << y;
        } else {
          changed += p[k]->row(y)[x] != before[k]->row(y)[x];
        }
      }
  EXPECT_GT(changed, 3 * 34 * 24 / 2);
}

// Every stage off: still Y, C1, C2 without offsets, Y clamped to 0..1 and C1, C2 to
// +-0.99999, and back.
TEST(ProcessTileEnhJpeg, EveryStageOffStillConvertsAndClamps) {
  Planes p;
  randomPlanes(p, 24, 20, 2, -0.5f, 3.0f);
  Planes expected;
  for (int k = 0; k < 3; ++k) expected[k] = zvtest::copyPlane(*p[k]);
  GIMG<float>* const e[3] = {expected[0].get(), expected[1].get(), expected[2].get()};
  p3RGBToYCC(e, true);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 24; ++x) {
      float& luma = e[0]->row(y)[x];
      luma = std::clamp(luma, 0.0f, 1.0f);
      for (int k = 1; k < 3; ++k) e[k]->row(y)[x] = std::clamp(e[k]->row(y)[x], -0.99999f, 0.99999f);
    }
  p3YCCToRGB(e, true);
  GIMG<float>* const planes[3] = {p[0].get(), p[1].get(), p[2].get()};
  EXPECT_TRUE(processTileEnhJpeg(planes, 0.0f, 2, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                 1.0f, 0.0f, 1u));
  for (int k = 0; k < 3; ++k) EXPECT_LT(std::sqrt(zvtest::meanSquaredError(*p[k], *e[k])), 1e-6) << k;
}

// zvKobletRGB3 with the edge stage and the grain off leaves the planes without any
// colour conversion or clamp, even out of range.
TEST(ProcessTileRGB3, LaterStagesOffLeaveThePlanesAlone) {
  Planes p, before;
  randomPlanes(p, 24, 20, 3, -0.5f, 2.0f);
  for (int k = 0; k < 3; ++k) before[k] = zvtest::copyPlane(*p[k]);
  GIMG<float>* const planes[3] = {p[0].get(), p[1].get(), p[2].get()};
  EXPECT_TRUE(processTileRGB3(planes, 0.0f, 1.0f, 1.0f, 1.008f, 0.008f, 1u));
  for (int k = 0; k < 3; ++k) EXPECT_TRUE(samePlane(*p[k], *before[k]));
}

// ---- the exports on host pictures

std::string dataPath(const char* name) {
  std::string path = ZV_TEST_DATA_DIR;
  path.append("/").append(name);
  return path;
}

PSJob jobFor(HostPicture& src, HostPicture& dst) {
  PSJob job{};
  job.type = src.type;
  job.src = src.bytes.data();
  job.srcRowBytes = src.rowBytes;
  job.dst = dst.bytes.data();
  job.dstRowBytes = dst.rowBytes;
  job.width = src.width;
  job.height = src.height;
  job.decimation = 1;
  return job;
}

// The two exports with settings that run every stage.
int runRgb3(PSJob* job) { return zvKobletRGB3(job, 0.5f, 1.6f, 1.2f, 2.5f, 0.5f); }
int runEnhJpeg(PSJob* job) {
  return zvEnhJpegRGB(job, 0.5f, 2, 0.02f, 0.2f, 1.2f, 1.0f, 1.5f, 0.05f, 0.03f, 0.03f, 0.2f, 1.2f, 0.01f, 1.1f,
                      0.5f);
}

struct ExportCase {
  const char* name;
  int (*run)(PSJob*);
};

const ExportCase kExports[] = {{"rgb3", runRgb3}, {"enh", runEnhJpeg}};

struct ProgressLog {
  std::vector<int> done;
  int stopAt = 0;  // the call (1, 2, ...) that answers 0; 0: never
  std::thread::id caller = std::this_thread::get_id();  // the only thread that may report
  static int callback(int d, int total, void* user) {
    auto* log = static_cast<ProgressLog*>(user);
    EXPECT_EQ(total, 10000);
    EXPECT_EQ(std::this_thread::get_id(), log->caller) << "progress off the calling thread";
    log->done.push_back(d);
    return int(log->done.size()) == log->stopAt ? 0 : 1;
  }
};

struct BadJobCase {
  const char* name;
  std::function<void(PSJob&)> spoil;
};

class BadJob : public ::testing::TestWithParam<std::tuple<ExportCase, BadJobCase>> {};

// A job that describes no RGB host image is refused before any callback or write.
TEST_P(BadJob, MinusOneWithoutProgressOrWrites) {
  const auto& [exp, bad] = GetParam();
  HostPicture src(PS_RGB16, 20, 12), dst(PS_RGB16, 20, 12);
  std::fill(dst.bytes.begin(), dst.bytes.end(), 0x5A);
  const std::vector<unsigned char> before = dst.bytes;
  PSJob job = jobFor(src, dst);
  ProgressLog log;
  job.progress = ProgressLog::callback;
  job.user = &log;
  bad.spoil(job);
  EXPECT_EQ(exp.run(&job), kSetupFailed);
  EXPECT_TRUE(log.done.empty());
  EXPECT_EQ(dst.bytes, before);
  EXPECT_EQ(exp.run(nullptr), kSetupFailed);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadJob,
    ::testing::Combine(::testing::ValuesIn(kExports),
                       ::testing::Values(BadJobCase{"null_source", [](PSJob& j) { j.src = nullptr; }},
                                         BadJobCase{"null_destination", [](PSJob& j) { j.dst = nullptr; }},
                                         BadJobCase{"width_zero", [](PSJob& j) { j.width = 0; }},
                                         BadJobCase{"height_negative", [](PSJob& j) { j.height = -3; }},
                                         BadJobCase{"type_argb16", [](PSJob& j) { j.type = PS_ARGB16; }},
                                         BadJobCase{"type_grey8", [](PSJob& j) { j.type = PS_GRAY8; }},
                                         BadJobCase{"short_stride", [](PSJob& j) { j.srcRowBytes = 119; }},
                                         BadJobCase{"odd_16bit_stride", [](PSJob& j) { j.dstRowBytes = 127; }})),
    zvtest::ParamName());

// One float setting of one export set to a value that is not finite or far out of range,
// the others as runRgb3 and runEnhJpeg have them.
struct BadSettingCase {
  const char* name;
  bool enh;   // zvEnhJpegRGB, else zvKobletRGB3
  int index;  // among the export's float settings, in the order of the call
  float value;
};

int runWithSetting(const BadSettingCase& c, PSJob* job) {
  float rgb3[5] = {0.5f, 1.6f, 1.2f, 2.5f, 0.5f};
  float enh[14] = {0.5f, 0.02f, 0.2f, 1.2f, 1.0f, 1.5f, 0.05f, 0.03f, 0.03f, 0.2f, 1.2f, 0.01f, 1.1f, 0.5f};
  (c.enh ? enh : rgb3)[c.index] = c.value;
  if (!c.enh) return zvKobletRGB3(job, rgb3[0], rgb3[1], rgb3[2], rgb3[3], rgb3[4]);
  const float* e = enh;
  return zvEnhJpegRGB(job, e[0], 2, e[1], e[2], e[3], e[4], e[5], e[6], e[7], e[8], e[9], e[10], e[11], e[12], e[13]);
}

class BadSetting : public ::testing::TestWithParam<BadSettingCase> {};

// Refused as a bad job is: before any callback or write.
TEST_P(BadSetting, MinusOneWithoutProgressOrWrites) {
  HostPicture src(PS_RGB8, 20, 12), dst(PS_RGB8, 20, 12);
  std::fill(src.bytes.begin(), src.bytes.end(), 0x70);
  std::fill(dst.bytes.begin(), dst.bytes.end(), 0x5A);
  const std::vector<unsigned char> before = dst.bytes;
  PSJob job = jobFor(src, dst);
  ProgressLog log;
  job.progress = ProgressLog::callback;
  job.user = &log;
  EXPECT_EQ(runWithSetting(GetParam(), &job), kSetupFailed);
  EXPECT_TRUE(log.done.empty());
  EXPECT_EQ(dst.bytes, before);
}

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

INSTANTIATE_TEST_SUITE_P(
    Cases, BadSetting,
    ::testing::Values(BadSettingCase{"rgb3_strength_nan", false, 0, kNaN},
                      BadSettingCase{"rgb3_edgeGain1_nan", false, 1, kNaN},
                      BadSettingCase{"rgb3_radius_inf", false, 2, kInf},
                      BadSettingCase{"rgb3_edgeGain2_nan", false, 3, kNaN},
                      BadSettingCase{"rgb3_grain_inf", false, 4, kInf},
                      BadSettingCase{"enh_lumaShrink_nan", true, 1, kNaN},
                      BadSettingCase{"enh_lumaShrink_inf", true, 1, kInf},
                      BadSettingCase{"enh_lumaShrink_minusInf", true, 1, -kInf},
                      BadSettingCase{"enh_edgeGain1_nan", true, 3, kNaN},
                      BadSettingCase{"enh_edgeGain2_nan", true, 5, kNaN},
                      BadSettingCase{"enh_chroma1Shrink_inf", true, 7, kInf},
                      BadSettingCase{"enh_chroma2Shrink_minusInf", true, 8, -kInf},
                      BadSettingCase{"enh_chromaThreshold_nan", true, 11, kNaN},
                      BadSettingCase{"enh_saturation_inf", true, 12, kInf},
                      BadSettingCase{"enh_grain_inf", true, 13, kInf},
                      BadSettingCase{"rgb3_edgeGain1_1e30", false, 1, 1e30f},
                      BadSettingCase{"rgb3_edgeGain2_minus1e30", false, 3, -1e30f},
                      BadSettingCase{"rgb3_grain_above100", false, 4, 100.5f},
                      BadSettingCase{"enh_edgeGain1_intMax", true, 3, 2147483647.0f},
                      BadSettingCase{"enh_saturation_1e30", true, 12, 1e30f},
                      BadSettingCase{"enh_saturation_belowMinus100", true, 12, -101.0f}),
    zvtest::ParamName());

class ExportRun : public ::testing::TestWithParam<ExportCase> {};

// Progress reports step, 2 step, ... before each tile (step = 10000 / tiles), never more
// than 10000.
TEST_P(ExportRun, ProgressStepsBeforeEachTile) {
  HostPicture src = loadHostPhoto("astronaut.png", PS_RGB8, 0, 0, 520, 400), dst(PS_RGB8, 520, 400);
  PSJob job = jobFor(src, dst);
  ProgressLog log;
  job.progress = ProgressLog::callback;
  job.user = &log;
  ASSERT_EQ(GetParam().run(&job), kAllTiles);
  ASSERT_GE(log.done.size(), 4u);
  const int step = 10000 / int(log.done.size());
  for (std::size_t i = 0; i < log.done.size(); ++i) EXPECT_EQ(log.done[i], int(i + 1) * step);
  EXPECT_LE(log.done.back(), 10000);
}

TEST_P(ExportRun, CancelAtTheFirstCallLeavesTheDestinationUntouched) {
  HostPicture src = loadHostPhoto("chelsea.png", PS_RGB8, 0, 0, 300, 280), dst(PS_RGB8, 300, 280);
  std::fill(dst.bytes.begin(), dst.bytes.end(), 0x33);
  const std::vector<unsigned char> before = dst.bytes;
  PSJob job = jobFor(src, dst);
  ProgressLog log;
  log.stopAt = 1;
  job.progress = ProgressLog::callback;
  job.user = &log;
  EXPECT_EQ(GetParam().run(&job), kCancelled);
  EXPECT_EQ(log.done.size(), 1u);
  EXPECT_EQ(dst.bytes, before);
}

TEST_P(ExportRun, SixteenBitOutputNeverAbove32768) {
  // A bright, contrasty picture: enhancement and the colour round trip push samples
  // beyond 1.0, which the tiler writes as the host's largest sample.
  HostPicture src = loadHostPhoto("chelsea.png", PS_RGB16, 100, 40, 200, 180), dst(PS_RGB16, 200, 180);
  for (int y = 0; y < 180; ++y)
    for (int x = 0; x < 200; ++x)
      for (int c = 0; c < 3; ++c) src.set(x, y, c, std::min(32768u, src.sample(x, y, c) * 2u));
  PSJob job = jobFor(src, dst);
  ASSERT_EQ(GetParam().run(&job), kAllTiles);
  unsigned top = 0;
  for (int y = 0; y < 180; ++y)
    for (int x = 0; x < 200; ++x)
      for (int c = 0; c < 3; ++c) top = std::max(top, dst.sample(x, y, c));
  EXPECT_EQ(top, 32768u);
}

TEST_P(ExportRun, OneAndEightThreadsGiveTheSameImage) {
  HostPicture src = loadHostPhoto("astronaut.png", PS_RGB8, 40, 60, 420, 300);
  HostPicture one(PS_RGB8, 420, 300), eight(PS_RGB8, 420, 300);
  {
    zv::ThreadCountScope t(1);
    PSJob job = jobFor(src, one);
    ASSERT_EQ(GetParam().run(&job), kAllTiles);
  }
  {
    zv::ThreadCountScope t(8);
    PSJob job = jobFor(src, eight);
    ASSERT_EQ(GetParam().run(&job), kAllTiles);
  }
  EXPECT_EQ(one.bytes, eight.bytes);
}

// A failed stream buffer inside the re-compression (no fallback) is the engine code 114:
// the export answers 114 - 1000 instead of letting it out.
TEST_P(ExportRun, EngineCodesBecomeResults) {
  HostPicture src = loadHostPhoto("chelsea.png", PS_RGB8, 0, 0, 64, 48), dst(PS_RGB8, 64, 48);
  PSJob job = jobFor(src, dst);
  zvIppFailAllocations(100000);
  const int rc = GetParam().run(&job);
  zvIppFailAllocations(0);
  EXPECT_EQ(rc, ERR_RECOMPRESS_BUFFER - 1000);
}

// A primitive failing at the start, in the middle or at the end of the run fails the call,
// with the destination as it was or wholly written.
TEST_P(ExportRun, AFailedPrimitiveFailsTheCall) {
  HostPicture src = loadHostPhoto("chelsea.png", PS_RGB8, 0, 0, 64, 48), dst(PS_RGB8, 64, 48);
  const std::vector<unsigned char> blank = dst.bytes;
  zvtest::FailedPrimitiveRun r;
  r.reset = [&] { std::copy(blank.begin(), blank.end(), dst.bytes.begin()); };
  r.run = [&] {
    PSJob job = jobFor(src, dst);
    return GetParam().run(&job);
  };
  r.output = [&] { return dst.bytes; };
  r.success = kAllTiles;
  r.answerFor = zvtest::convertedAnswer;
  zvtest::expectFailedPrimitivesFail(r);
}

// A tile smaller than the wavelet transform takes goes on without shrinkage.
TEST_P(ExportRun, SixteenPixelImageWorks) {
  HostPicture src = loadHostPhoto("chelsea.png", PS_RGB8, 200, 100, 16, 16), dst(PS_RGB8, 16, 16);
  PSJob job = jobFor(src, dst);
  ASSERT_EQ(GetParam().run(&job), kAllTiles);
  double diff = 0.0;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x)
      for (int c = 0; c < 3; ++c) diff += std::abs(double(dst.sample(x, y, c)) - double(src.sample(x, y, c)));
  EXPECT_LT(diff / (16 * 16 * 3), 12.0);  // grain, sharpening and colour, not garbage
}

INSTANTIATE_TEST_SUITE_P(Exports, ExportRun, ::testing::ValuesIn(kExports), zvtest::ParamName());

// ---- tiles on several threads

enum class Layout { Separate, InPlace };

struct WalkCase {
  const char* name;
  int width, height, type;
  Layout layout;
  std::vector<int> threads;  // compared with one thread
};

class ParallelTiles : public ::testing::TestWithParam<std::tuple<ExportCase, WalkCase>> {};

std::vector<unsigned char> runWith(const ExportCase& exp, const HostPicture& src, Layout layout, int threads) {
  zv::ThreadCountScope scope(threads);
  HostPicture work = src, dst(src.type, src.width, src.height);
  PSJob job = jobFor(work, layout == Layout::InPlace ? work : dst);
  ProgressLog log;
  job.progress = ProgressLog::callback;
  job.user = &log;
  EXPECT_EQ(exp.run(&job), kAllTiles) << threads << " threads";
  const int step = 10000 / std::max<int>(1, int(log.done.size()));
  for (std::size_t i = 0; i < log.done.size(); ++i) EXPECT_EQ(log.done[i], int(i + 1) * step);
  return layout == Layout::InPlace ? work.bytes : dst.bytes;
}

// Tiles processed at once and blended back in walk order give the serial walk's bytes,
// in place too (the next strip is read before the one above it is written).
TEST_P(ParallelTiles, SameBytesAsOneThread) {
  const auto& [exp, c] = GetParam();
  const HostPicture src = mirroredHostPhoto("astronaut.png", c.type, c.width, c.height);
  ASSERT_EQ(src.width, c.width);
  const std::vector<unsigned char> serial = runWith(exp, src, c.layout, 1);
  for (int threads : c.threads) EXPECT_EQ(runWith(exp, src, c.layout, threads), serial) << threads << " threads";
}

// 760 pixels are three tiles, 520 two, 300 one.
INSTANTIATE_TEST_SUITE_P(
    Layouts, ParallelTiles,
    ::testing::Combine(::testing::ValuesIn(kExports),
                       ::testing::Values(WalkCase{"sixTilesSeparate", 760, 520, PS_RGB8, Layout::Separate, {3, 8}},
                                         WalkCase{"nineTilesInPlace", 760, 760, PS_RGB8, Layout::InPlace, {8}},
                                         WalkCase{"sixteenBitInPlace", 520, 760, PS_RGB16, Layout::InPlace, {5}},
                                         WalkCase{"oneColumnInPlace", 300, 760, PS_RGB8, Layout::InPlace, {4}})),
    zvtest::ParamName());

// A cancel in the middle stops the progress calls at once and answers 0; the refused
// tile's strip and those below it are never written.
TEST_P(ExportRun, CancelInTheMiddleWritesNothingBelowTheRefusedStrip) {
  zv::ThreadCountScope scope(8);
  HostPicture src = mirroredHostPhoto("chelsea.png", PS_RGB8, 760, 760), dst(PS_RGB8, 760, 760);
  std::fill(dst.bytes.begin(), dst.bytes.end(), 0x33);
  PSJob job = jobFor(src, dst);
  ProgressLog log;
  log.stopAt = 5;  // the second tile of the second strip (three a strip)
  job.progress = ProgressLog::callback;
  job.user = &log;
  EXPECT_EQ(GetParam().run(&job), kCancelled);
  EXPECT_EQ(log.done.size(), 5u);
  // Strips start at rows 0, 253 and 504: below the first strip nothing is written.
  std::size_t written = 0;
  for (std::size_t i = std::size_t(dst.rowBytes) * 256; i < dst.bytes.size(); ++i) written += dst.bytes[i] != 0x33;
  EXPECT_EQ(written, 0u);
}

struct FastPathCase {
  const char* name;
  int type;
  float radius;
};

class KobletFastPath : public ::testing::TestWithParam<FastPathCase> {};

// No re-compression, gains below 1.009 (or no radius) and no grain: the tiles are written
// back exactly as the tiler read them.
TEST_P(KobletFastPath, ImageComesBackUnchanged) {
  const FastPathCase c = GetParam();
  HostPicture src = loadHostPhoto("astronaut.png", c.type, 20, 20, 300, 270), dst(c.type, 300, 270);
  PSJob job = jobFor(src, dst);
  const float gain = c.radius > 0.0f ? 1.0f : 3.0f;
  ASSERT_EQ(zvKobletRGB3(&job, 0.005f, gain, c.radius, gain, 0.0f), kAllTiles);
  for (int y = 0; y < 270; ++y)
    for (int x = 0; x < 300; ++x)
      for (int k = 0; k < 3; ++k) ASSERT_EQ(dst.sample(x, y, k), src.sample(x, y, k)) << x << " " << y;
}

INSTANTIATE_TEST_SUITE_P(Cases, KobletFastPath,
                         ::testing::Values(FastPathCase{"eight_bit", PS_RGB8, 1.5f},
                                           FastPathCase{"sixteen_bit", PS_RGB16, 1.5f},
                                           FastPathCase{"no_radius_no_gain", PS_RGB8, 0.0f}),
                         zvtest::ParamName());

TEST(EnhJpegExport, EveryStageOffKeepsThePhotograph) {
  HostPicture src = loadHostPhoto("chelsea.png", PS_RGB8, 50, 20, 280, 260), dst(PS_RGB8, 280, 260);
  PSJob job = jobFor(src, dst);
  ASSERT_EQ(zvEnhJpegRGB(&job, 0.0f, 2, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f),
            kAllTiles);
  for (int y = 0; y < 260; ++y)
    for (int x = 0; x < 280; ++x)
      for (int k = 0; k < 3; ++k) ASSERT_LE(std::abs(int(dst.sample(x, y, k)) - int(src.sample(x, y, k))), 1);
}

// Grain of the same amount on every tile, but not the same pattern: on a flat grey the
// noise has mean 0 (seen as the tiler's 0.49) and sigma 0.02 x grain (x 256 in host samples), two tiles' patterns
// differ, and a second run repeats the first.
TEST(KobletGrain, PerTileAndRepeatable) {
  const int w = 600, h = 300;
  HostPicture src(PS_RGB8, w, h), a(PS_RGB8, w, h), b(PS_RGB8, w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < 3; ++c) src.set(x, y, c, 128);
  PSJob ja = jobFor(src, a), jb = jobFor(src, b);
  const float grain = 1.0f;
  ASSERT_EQ(zvKobletRGB3(&ja, 0.0f, 1.0f, 1.0f, 1.0f, grain), kAllTiles);
  ASSERT_EQ(zvKobletRGB3(&jb, 0.0f, 1.0f, 1.0f, 1.0f, grain), kAllTiles);
  EXPECT_EQ(a.bytes, b.bytes);
  double sum = 0.0, squares = 0.0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const double d = double(a.sample(x, y, 1)) - 128.0;
      sum += d;
      squares += d * d;
    }
  const double n = double(w) * h, mean = sum / n, sigma = std::sqrt(squares / n - mean * mean);
  EXPECT_NEAR(mean, 0.49, 0.1);  // the tiler reads v as v + 0.49 and rounds on the way back
  EXPECT_NEAR(sigma, 0.02 * grain * 256.0, 0.4);
  // The first tile's top-left corner against the same corner of the last tile across.
  int same = 0;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) same += a.sample(x, y, 1) == a.sample(w - 240 + x, y, 1);
  EXPECT_LT(same, 16 * 16 / 4);
}

// ---- quality

struct QualityRun {
  const char* photo;
  int jpegQuality;
  const char* exportName;
  double floorDb;  // measured gain less a margin
};
void PrintTo(const QualityRun& c, std::ostream* os) {
  std::string photo(c.photo);
  photo = photo.substr(0, photo.find('.'));
  photo.erase(std::remove(photo.begin(), photo.end(), '-'), photo.end());
  *os << photo << " q" << c.jpegQuality << " " << c.exportName;
}

class ExportQuality : public ::testing::TestWithParam<QualityRun> {};

// The photograph as a 4:2:0 JPEG of the given quality, filtered at that quality with the
// driver's default settings: closer to the photograph than the JPEG.
TEST_P(ExportQuality, GainsPsnrOverTheJpeg) {
  const QualityRun c = GetParam();
  zvhost::HostImage original, jpeg;
  std::string error;
  ASSERT_TRUE(zvhost::readImage(dataPath(c.photo), &original, &error)) << error;
  jpeg = original;
  ASSERT_TRUE(zvkoblet::compressAsJpeg(&jpeg, c.jpegQuality, nullptr, &error)) << error;
  zvhost::HostImage result = jpeg;
  PSJob job{};
  job.type = jpeg.bytesPerChannel == 2 ? PS_RGB16 : PS_RGB8;
  job.src = jpeg.pixels.data();
  job.srcRowBytes = int(jpeg.rowBytes());
  job.dst = result.pixels.data();
  job.dstRowBytes = int(result.rowBytes());
  job.width = jpeg.width;
  job.height = jpeg.height;
  const float strength = float((100.0 - c.jpegQuality) / 90.0);
  const int rc = std::string(c.exportName) == "rgb3"
                     ? zvKobletRGB3(&job, strength, 1.0f, 1.0f, 1.0f, 0.0f)
                     : zvEnhJpegRGB(&job, strength, 2, 0.0f, 0.0f, 1.01f, 0.3f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.5f,
                                    0.01f, 1.0f, 0.0f);
  ASSERT_EQ(rc, kAllTiles);
  const double before = zvkoblet::psnrAgainst(jpeg, original);
  const double after = zvkoblet::psnrAgainst(result, original);
  std::printf("%s q%d %s: JPEG %.3f dB, filtered %.3f dB, gain %.3f dB\n", c.photo, c.jpegQuality, c.exportName, before,
              after, after - before);
  RecordProperty("gain_db", std::to_string(after - before));
  EXPECT_GT(after - before, c.floorDb);
}

INSTANTIATE_TEST_SUITE_P(Photos, ExportQuality,
                         ::testing::Values(QualityRun{"astronaut.png", 10, "rgb3", 0.49},
                                           QualityRun{"astronaut.png", 10, "enh", 0.70},
                                           QualityRun{"astronaut.png", 20, "rgb3", 0.38},
                                           QualityRun{"astronaut.png", 20, "enh", 0.47},
                                           QualityRun{"astronaut.png", 40, "rgb3", 0.37},
                                           QualityRun{"astronaut.png", 40, "enh", 0.32},
                                           QualityRun{"chelsea.png", 10, "rgb3", 0.55},
                                           QualityRun{"chelsea.png", 10, "enh", 0.70},
                                           QualityRun{"chelsea.png", 20, "rgb3", 0.44},
                                           QualityRun{"chelsea.png", 20, "enh", 0.60},
                                           QualityRun{"chelsea.png", 40, "rgb3", 0.37},
                                           QualityRun{"chelsea.png", 40, "enh", 0.51},
                                           QualityRun{"chelsea-16.png", 20, "rgb3", 0.36},
                                           QualityRun{"chelsea-16.png", 20, "enh", 0.54}),
                         zvtest::ParamName());

}  // namespace
