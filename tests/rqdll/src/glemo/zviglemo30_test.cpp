// The edge-smoothing engine library as its program loads it: exactly its C names, argument
// checks before anything is touched, progress and allocation through the job's callbacks,
// a cancel, pictures left as they are by the neutral settings, 16-bit limits, and the
// smoothing itself on photographs with added noise: flat areas lose their noise while
// strong edges stay steeper than under a Gaussian blur that smooths flat areas as much.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <omp.h>

#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "tests/rqdll/src/glemo/glemo_call.h"
#include "tests/support/engine_library.h"
#include "tests/support/host_picture.h"
#include "tests/support/param_names.h"
#include "testkit/png_rgb.h"
#include "zvutils/host_formats.h"
#include "zvutils/img_filters.h"

namespace {

using zvtest::glemo::GlemoFn;
using zvtest::glemo::Settings;

TEST(Zviglemo30Exports, ExactlyTheCInterface) {
  const std::set<std::string> expected = {"PSImageICC2QImage", "zvGlemoRGB2"};
  EXPECT_EQ(zvtest::exportedNames(ZV_ENGINE_LIBRARY), expected);
}

struct Calls {
  int allocs = 0, frees = 0, reports = 0, lastDone = -1, lastTotal = 0, answer = 1;
  bool ordered = true, userSeen = true;
};

void* countingAlloc(std::size_t bytes, void* user) {
  ++static_cast<Calls*>(user)->allocs;
  return std::malloc(bytes);
}
void countingFree(void* block, void* user) {
  if (block) ++static_cast<Calls*>(user)->frees;
  std::free(block);
}
int recordingProgress(int done, int total, void* user) {
  Calls* c = static_cast<Calls*>(user);
  if (done < c->lastDone) c->ordered = false;
  c->lastDone = done;
  c->lastTotal = total;
  ++c->reports;
  return c->answer;
}

class Zviglemo30 : public ::testing::Test {
protected:
  static void SetUpTestSuite() { library_.load(ZV_ENGINE_LIBRARY); }
  static void TearDownTestSuite() { library_.close(); }

  static int run(const HostPicture& src, HostPicture& dst, const Settings& s, Calls* calls = nullptr,
                 int decimation = 1) {
    auto smooth = library_.symbol<GlemoFn>("zvGlemoRGB2");
    if (!smooth) return -9999;
    PSJob job = zvtest::glemo::jobFor(src, dst, decimation);
    if (calls) {
      job.alloc = &countingAlloc;
      job.free = &countingFree;
      job.progress = &recordingProgress;
      job.user = calls;
    }
    return zvtest::glemo::call(smooth, job, s);
  }

  static inline zvtest::LoadedLibrary library_;
};

HostPicture patterned(int type, int w, int h) {
  HostPicture p(type, w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < 3; ++c) p.set(x, y, c, ((x * 7 + y * 13 + c * 50) % 200 + 20) * p.maxValue() / 255);
  return p;
}

// ---- argument checks ------------------------------------------------------------------------

struct BadCall {
  const char* name;
  std::function<void(PSJob&, Settings&)> spoil;
};

class Zviglemo30Refuses : public Zviglemo30, public ::testing::WithParamInterface<BadCall> {};

TEST_P(Zviglemo30Refuses, BeforeTouchingAnything) {
  auto smooth = library_.symbol<GlemoFn>("zvGlemoRGB2");
  ASSERT_NE(smooth, nullptr) << dlerror();
  HostPicture src = patterned(PS_RGB8, 40, 30), dst(PS_RGB8, 40, 30);
  Calls calls;
  PSJob job{PS_RGB8, 0, src.bytes.data(), src.rowBytes, 0, dst.bytes.data(), dst.rowBytes, 40, 30, 1,
            &countingAlloc, &countingFree, &recordingProgress, &calls};
  Settings s;
  GetParam().spoil(job, s);
  const std::vector<unsigned char> before = dst.bytes;
  EXPECT_EQ(smooth(&job, s.mode, s.passes, s.thresholds, s.radius, s.weights, s.edgeRadius, s.edgeSharpness,
                   s.accent, s.edgeEps, s.texture, s.textureExponent, s.textureSize),
            -1);
  EXPECT_EQ(dst.bytes, before);
  EXPECT_EQ(calls.reports, 0);
  EXPECT_EQ(calls.allocs, 0);
}

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

INSTANTIATE_TEST_SUITE_P(
    Cases, Zviglemo30Refuses,
    ::testing::Values(BadCall{"zeroWidth", [](PSJob& j, Settings&) { j.width = 0; }},
                      BadCall{"negativeHeight", [](PSJob& j, Settings&) { j.height = -3; }},
                      BadCall{"greyType", [](PSJob& j, Settings&) { j.type = PS_GRAY8; }},
                      BadCall{"nullSource", [](PSJob& j, Settings&) { j.src = nullptr; }},
                      BadCall{"nullDestination", [](PSJob& j, Settings&) { j.dst = nullptr; }},
                      BadCall{"shortSourceRows", [](PSJob& j, Settings&) { j.srcRowBytes = 3 * 40 - 1; }},
                      BadCall{"oddSixteenBitStride",
                              [](PSJob& j, Settings&) {
                                j.type = PS_RGB16;
                                j.width = 10;
                                j.srcRowBytes = j.dstRowBytes = 61;
                              }},
                      BadCall{"nanRadius", [](PSJob&, Settings& s) { s.radius = kNaN; }},
                      BadCall{"infiniteExponent", [](PSJob&, Settings& s) { s.textureExponent = kInf; }},
                      BadCall{"nanThreshold", [](PSJob&, Settings& s) { s.thresholds[1] = kNaN; }}),
    zvtest::ParamName());

TEST_F(Zviglemo30, NullJobIsRefused) {
  auto smooth = library_.symbol<GlemoFn>("zvGlemoRGB2");
  ASSERT_NE(smooth, nullptr);
  Settings s;
  EXPECT_EQ(smooth(nullptr, 1, 4, s.thresholds, 8, s.weights, 1.5f, 1, 0, 0.025f, 0, 1, 2), -1);
  PSJob job{};
  EXPECT_EQ(smooth(&job, 1, 4, nullptr, 8, s.weights, 1.5f, 1, 0, 0.025f, 0, 1, 2), -1);
}

// ---- callbacks --------------------------------------------------------------------------------

TEST_F(Zviglemo30, AllocatesAndReportsThroughTheJob) {
  // Larger than one tile across: progress comes per pass of every tile.
  const HostPicture src = patterned(PS_RGB8, 3100, 200);
  HostPicture dst = src;
  Calls calls;
  ASSERT_EQ(run(src, dst, Settings{}, &calls), 1);
  EXPECT_GT(calls.allocs, 0);
  EXPECT_EQ(calls.frees, calls.allocs) << "every block handed back";
  EXPECT_GE(calls.reports, 4);
  EXPECT_TRUE(calls.ordered);
  EXPECT_EQ(calls.lastTotal, 10000);
  EXPECT_EQ(calls.lastDone, 10000) << "the last report says done";
}

TEST_F(Zviglemo30, ACancelStopsWithZero) {
  const HostPicture src = patterned(PS_RGB8, 64, 48);
  HostPicture dst = src;
  Calls calls;
  calls.answer = 0;
  EXPECT_EQ(run(src, dst, Settings{}, &calls), 0);
  EXPECT_EQ(calls.reports, 1);
  EXPECT_EQ(calls.frees, calls.allocs);
}

// ---- results ----------------------------------------------------------------------------------

struct NeutralCase {
  const char* name;
  int type;
};

class Zviglemo30Neutral : public Zviglemo30, public ::testing::WithParamInterface<NeutralCase> {};

// No cleaning, neutral edges and no texture: the picture comes back as it went in (the
// colour round trip in float rounds back to the same samples, give or take one step).
TEST_P(Zviglemo30Neutral, SettingsLeaveThePicture) {
  const HostPicture src = patterned(GetParam().type, 96, 80);
  HostPicture dst = src;
  Settings s;
  s.passes = 0;
  ASSERT_EQ(run(src, dst, s), 1);
  const unsigned step = GetParam().type == PS_RGB8 ? 1u : 129u;
  unsigned worst = 0;
  for (int y = 0; y < src.height; ++y)
    for (int x = 0; x < src.width; ++x)
      for (int c = 0; c < 3; ++c)
        worst = std::max(worst, unsigned(std::abs(int(dst.sample(x, y, c)) - int(src.sample(x, y, c)))));
  EXPECT_LE(worst, step);
}

INSTANTIATE_TEST_SUITE_P(Types, Zviglemo30Neutral,
                         ::testing::Values(NeutralCase{"eightBit", PS_RGB8}, NeutralCase{"sixteenBit", PS_RGB16}),
                         zvtest::ParamName());

TEST_F(Zviglemo30, SixteenBitResultsStayInTheHostRange) {
  HostPicture src(PS_RGB16, 80, 64);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 80; ++x)
      for (int c = 0; c < 3; ++c) src.set(x, y, c, (x / 8 + y / 8) % 2 ? 32768 : 0);
  HostPicture dst = src;
  Settings s;
  s.edgeSharpness = 3.0f;
  s.accent = 5;
  s.texture = 1.0f;
  s.textureExponent = 0.25f;
  ASSERT_EQ(run(src, dst, s), 1);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 80; ++x)
      for (int c = 0; c < 3; ++c) ASSERT_LE(dst.sample(x, y, c), 32768u);
}

// ---- tiles on several threads ----------------------------------------------------------------

// Tiles smoothed several at once (512-pixel tiles, each on a thread of its own; 1024-pixel
// ones, a few at once with threads left for each) give the pixels of one thread's walk, in
// place and out of place, on pictures of several tiles whose last ones are cut at the edges.
struct ThreadCase {
  const char* name;
  int type, width, height;
  float radius;  // 8: 512-pixel tiles; 70: 1024 overlapping by a quarter
  bool inPlace;
};

void PrintTo(const ThreadCase& c, std::ostream* os) { *os << c.name; }

class Zviglemo30Threads : public Zviglemo30, public ::testing::WithParamInterface<ThreadCase> {};

TEST_P(Zviglemo30Threads, SeveralTilesAtOnceGiveTheOneThreadPixels) {
  const ThreadCase& c = GetParam();
  const HostPicture src = patterned(c.type, c.width, c.height);
  Settings s;
  s.passes = 1;
  s.radius = c.radius;
  auto smoothed = [&](int threads) {
    const int before = omp_get_max_threads();
    omp_set_num_threads(threads);
    HostPicture dst = src;
    auto smooth = library_.symbol<GlemoFn>("zvGlemoRGB2");
    PSJob job = zvtest::glemo::jobFor(c.inPlace ? dst : src, dst);
    EXPECT_EQ(zvtest::glemo::call(smooth, job, s), 1);
    omp_set_num_threads(before);
    return dst;
  };
  const HostPicture one = smoothed(1), several = smoothed(4);
  EXPECT_TRUE(several.bytes == one.bytes);
  EXPECT_FALSE(one.bytes == src.bytes) << "the settings smooth";
}

INSTANTIATE_TEST_SUITE_P(
    Tiles, Zviglemo30Threads,
    ::testing::Values(ThreadCase{"small8BitInPlace", PS_RGB8, 620, 520, 8.0f, true},
                      ThreadCase{"small16BitOutOfPlace", PS_RGB16, 620, 520, 8.0f, false},
                      ThreadCase{"large8BitOutOfPlace", PS_RGB8, 1100, 200, 70.0f, false},
                      ThreadCase{"large16BitInPlace", PS_RGB16, 1100, 200, 70.0f, true}),
    zvtest::ParamName());

// ---- smoothing on photographs -------------------------------------------------------------

// A 256 x 256 crop of a photograph with a pasted pair of flat patches (levels 50 and 200)
// meeting in a vertical step at x = 128, and the same with Gaussian noise of sigma 10.
struct NoisyPhoto {
  HostPicture clean{PS_RGB8, 256, 256};
  HostPicture noisy{PS_RGB8, 256, 256};
};

NoisyPhoto noisyPhoto(const char* file, int x0, int y0) {
  NoisyPhoto p;
  const RgbImage photo = cropRgb(loadPngRgb(std::string(ZV_TEST_DATA_DIR) + "/" + file), x0, y0, 256, 256);
  std::mt19937 rng(20261218);
  std::normal_distribution<double> noise(0.0, 10.0);
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x)
      for (int c = 0; c < 3; ++c) {
        const bool patch = x >= 64 && x < 192 && y >= 64 && y < 192;
        const unsigned v = patch ? (x < 128 ? 50u : 200u) : photo.row(y)[3 * x + c];
        p.clean.set(x, y, c, v);
        p.noisy.set(x, y, c, unsigned(std::clamp(std::lround(v + noise(rng)), 0L, 255L)));
      }
  return p;
}

// RMS difference to the clean picture inside the two patches, away from their borders.
double flatNoise(const HostPicture& p, const HostPicture& clean) {
  double sum = 0;
  int n = 0;
  for (int y = 80; y < 176; ++y)
    for (int x = 76; x < 180; ++x) {
      if (x >= 112 && x < 144) continue;
      for (int c = 0; c < 3; ++c) {
        const double d = double(p.sample(x, y, c)) - double(clean.sample(x, y, c));
        sum += d * d;
        ++n;
      }
    }
  return std::sqrt(sum / n);
}

// 10-90 % width of the step, on the mean luma profile of the patch rows.
double stepWidth(const HostPicture& p) {
  std::vector<double> profile(256, 0.0);
  for (int y = 80; y < 176; ++y)
    for (int x = 96; x < 160; ++x) profile[x] += (p.sample(x, y, 0) + p.sample(x, y, 1) + p.sample(x, y, 2)) / 3.0;
  double lo = 0, hi = 0;
  for (int x = 100; x < 108; ++x) lo += profile[x] / 8;
  for (int x = 148; x < 156; ++x) hi += profile[x] / 8;
  auto crossing = [&](double level) {
    for (int x = 108; x < 148; ++x)
      if (profile[x] < level && profile[x + 1] >= level) return x + (level - profile[x]) / (profile[x + 1] - profile[x]);
    return 0.0;
  };
  return crossing(lo + 0.9 * (hi - lo)) - crossing(lo + 0.1 * (hi - lo));
}

HostPicture gaussianBlurred(const HostPicture& src, float sigma) {
  HostPicture out = src;
  for (int c = 0; c < 3; ++c) {
    IMG<float, 1> plane(src.width, src.height);
    for (int y = 0; y < src.height; ++y)
      for (int x = 0; x < src.width; ++x) plane.row(y)[x] = float(src.sample(x, y, c));
    gaussSmooth(plane, sigma, sigma);
    for (int y = 0; y < src.height; ++y)
      for (int x = 0; x < src.width; ++x)
        out.set(x, y, c, unsigned(std::clamp(std::lround(plane.row(y)[x]), 0L, 255L)));
  }
  return out;
}

struct PhotoCase {
  const char* name;
  const char* file;
  int x, y;
  double noiseFactorFloor;  // noisy flat RMS / smoothed flat RMS, at least
};

class Zviglemo30Photo : public Zviglemo30, public ::testing::WithParamInterface<PhotoCase> {};

TEST_P(Zviglemo30Photo, FlatNoiseFallsAndStrongEdgesStaySteep) {
  const PhotoCase& c = GetParam();
  const NoisyPhoto p = noisyPhoto(c.file, c.x, c.y);
  HostPicture smoothed = p.noisy;
  ASSERT_EQ(run(p.noisy, smoothed, Settings{}), 1);
  const double before = flatNoise(p.noisy, p.clean);
  const double after = flatNoise(smoothed, p.clean);
  const double factor = before / after;
  // A Gaussian blur that leaves the same flat-area noise (bisection over its sigma).
  float lo = 0.45f, hi = 4.0f;
  for (int i = 0; i < 12; ++i) {
    const float mid = 0.5f * (lo + hi);
    (flatNoise(gaussianBlurred(p.noisy, mid), p.clean) > after ? lo : hi) = mid;
  }
  const double cleanWidth = stepWidth(p.clean);
  const double ourGrowth = stepWidth(smoothed) - cleanWidth;
  const double gaussGrowth = stepWidth(gaussianBlurred(p.noisy, hi)) - cleanWidth;
  std::printf("[ measured ] %s: flat noise %.2f -> %.2f (factor %.2f); step width growth %.2f, Gaussian sigma %.2f: "
              "%.2f\n",
              c.name, before, after, factor, ourGrowth, hi, gaussGrowth);
  EXPECT_GE(factor, c.noiseFactorFloor);
  EXPECT_LT(ourGrowth, gaussGrowth);
}

INSTANTIATE_TEST_SUITE_P(Photographs, Zviglemo30Photo,
                         ::testing::Values(PhotoCase{"astronaut", "astronaut.png", 200, 150, 11.0},
                                           PhotoCase{"chelsea", "chelsea.png", 100, 30, 6.2}),
                         zvtest::ParamName());

}  // namespace
