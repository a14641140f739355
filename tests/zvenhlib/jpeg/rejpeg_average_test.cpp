// Shifted re-compression averaging of float tiles: the placements visited, the byte
// scale of the planes, exact results for any thread count, failed round trips left out
// of the mean, failures inside the thread loop reported after it, and the PSNR gain on
// JPEG-compressed photographs.
#include "zvenhlib/jpeg/rejpeg_average.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "platform/ipp/ipp_memory.h"
#include "tests/support/param_names.h"
#include "platform/omp/thread_count_scope.h"
#include "tests/zvenhlib/jpeg/jpeg_test_support.h"
#include "zvenhlib/jpeg/padded_round_trip.h"
#include "zvutils/engine_errors.h"

namespace {

using jpegtest::jpegCompressed;
using jpegtest::photoCrop;
using jpegtest::planesFromRgb;
using jpegtest::psnr;
using jpegtest::RgbPlanes;
using jpegtest::rgbFromPlanes;
using zv::ThreadCountScope;

constexpr ReJpegParams kYcc420Q40{2, 1, 40, 1};

// Placement hooks: the recorder notes every placement and codes it; the others fail some.
std::mutex visitedLock;
std::vector<JpegGridOffset> visited;
bool recordPlacement(int dx, int dy) {
  std::lock_guard<std::mutex> g(visitedLock);
  visited.push_back({dy, dx});
  return false;
}
bool failColumnZero(int dx, int) { return dx == 0; }
bool failAll(int, int) { return true; }

struct PlacementHook {
  explicit PlacementHook(bool (*f)(int, int)) { setJpegPlacementFailureForTests(f); }
  ~PlacementHook() { setJpegPlacementFailureForTests(nullptr); }
};

RgbPlanes flatPlanes(int w, int h, float v) {
  RgbPlanes p;
  for (auto& plane : p.p) {
    plane = std::make_unique<GIMG<float>>(w, h);
    for (int y = 0; y < h; ++y) std::fill(plane->row(y), plane->row(y) + w, v);
  }
  return p;
}

bool samePlanes(RgbPlanes& a, RgbPlanes& b) {
  for (int i = 0; i < 3; ++i)
    for (int y = 0; y < a[i].height; ++y)
      if (std::memcmp(a[i].row(y), b[i].row(y), sizeof(float) * a[i].width) != 0) return false;
  return true;
}

struct StepCase {
  int step;
  int count;
};

void PrintTo(const StepCase& c, std::ostream* os) { *os << "step_" << c.step; }

class ReJpegPlacements : public ::testing::TestWithParam<StepCase> {};

TEST_P(ReJpegPlacements, EveryOffsetOfTheStepOnce) {
  const StepCase c = GetParam();
  RgbPlanes p = planesFromRgb(photoCrop("chelsea.png", 200, 100, 24, 20));
  std::vector<JpegGridOffset> seen;
  {
    PlacementHook hook(recordPlacement);
    visited.clear();
    const ReJpegParams params{2, c.step, 60, 1};
    EXPECT_EQ(reJpegAverage(params, p[0], p[1], p[2]), c.count);
    seen = visited;
  }
  std::vector<JpegGridOffset> expected = jpegGridOffsets(c.step);
  const auto key = [](JpegGridOffset o) { return o.dy * 16 + o.dx; };
  std::vector<int> a, b;
  for (auto o : seen) a.push_back(key(o));
  for (auto o : expected) b.push_back(key(o));
  std::sort(a.begin(), a.end());
  std::sort(b.begin(), b.end());
  EXPECT_EQ(a, b);
  if (c.step >= 8) {
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].dx, -4);
    EXPECT_EQ(seen[0].dy, -4);
  }
}

INSTANTIATE_TEST_SUITE_P(Steps, ReJpegPlacements,
                         ::testing::Values(StepCase{1, 64}, StepCase{2, 16}, StepCase{3, 9}, StepCase{8, 1},
                                           StepCase{20, 1}),
                         zvtest::ParamName());

struct ScaleCase {
  const char* name;
  float in;
  int byte;  // the tile's byte value
};

class ReJpegByteScale : public ::testing::TestWithParam<ScaleCase> {};

// A flat tile survives RGB coding at quality 90 exactly, so the result shows the byte the
// plane became: value x 255.5 truncated and saturated, divided by 255.5 again.
TEST_P(ReJpegByteScale, PlanesScaledTruncatedAndSaturated) {
  const ScaleCase c = GetParam();
  RgbPlanes p = flatPlanes(19, 13, c.in);
  const ReJpegParams params{0, 4, 90, 0};
  ASSERT_EQ(reJpegAverage(params, p[0], p[1], p[2]), 4);
  const float expected = float(c.byte) * float(1.0 / (4.0 * 255.5)) * 4.0f;
  for (int i = 0; i < 3; ++i)
    for (int y = 0; y < 13; ++y)
      for (int x = 0; x < 19; ++x) ASSERT_NEAR(p[i].row(y)[x], expected, 1e-6f) << i << " " << x << " " << y;
}

INSTANTIATE_TEST_SUITE_P(Values, ReJpegByteScale,
                         ::testing::Values(ScaleCase{"one", 1.0f, 255}, ScaleCase{"above_one", 1.7f, 255},
                                           ScaleCase{"negative", -0.2f, 0},
                                           ScaleCase{"host_white_255", (255.0f + 0.49f) / 256.0f, 254},
                                           ScaleCase{"host_100", (100.0f + 0.49f) / 256.0f, 100}),
                         zvtest::ParamName());

TEST(ReJpegAverage, SameBitsForOneAndEightThreadsAndAcrossRuns) {
  const RgbImage img = jpegCompressed(photoCrop("astronaut.png", 120, 40, 72, 56), 30, 0x02);
  RgbPlanes one = planesFromRgb(img), eight = planesFromRgb(img), again = planesFromRgb(img);
  {
    ThreadCountScope t(1);
    ASSERT_EQ(reJpegAverage(kYcc420Q40, one[0], one[1], one[2]), 64);
  }
  {
    ThreadCountScope t(8);
    ASSERT_EQ(reJpegAverage(kYcc420Q40, eight[0], eight[1], eight[2]), 64);
    ASSERT_EQ(reJpegAverage(kYcc420Q40, again[0], again[1], again[2]), 64);
  }
  EXPECT_TRUE(samePlanes(one, eight));
  EXPECT_TRUE(samePlanes(eight, again));
}

// The mean of the placements that coded, recomputed here one placement at a time.
TEST(ReJpegAverage, FailedRoundTripsAreLeftOutOfTheMean) {
  const RgbImage img = photoCrop("chelsea.png", 150, 90, 30, 21);
  RgbPlanes p = planesFromRgb(img);
  RgbPlanes scaled = planesFromRgb(img);
  {
    PlacementHook hook(failColumnZero);
    ASSERT_EQ(reJpegAverage(kYcc420Q40, p[0], p[1], p[2]), 56);
  }
  const int w = img.width, h = img.height;
  RgbImage bytes = img;
  for (int i = 0; i < 3; ++i)
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        bytes.row(y)[3 * x + i] = (unsigned char)std::clamp(int(scaled[i].row(y)[x] * 255.5f), 0, 255);
  std::vector<int> sum(std::size_t(w) * h * 3, 0);
  const int pw = w + 8, ph = h + 8;
  std::vector<unsigned char> pad(std::size_t(pw) * ph * 3);
  const JpegStreamBuffer stream(std::size_t(pw) * ph * 3 + 256);
  for (JpegGridOffset o : jpegGridOffsets(1)) {
    if (o.dx == 0) continue;
    ASSERT_TRUE(paddedRoundTrip(bytes.rgb.data(), w * 3, w, h, pad.data(), pw * 3, o, stream, {true, 2, 40}));
    for (int y = 0; y < h; ++y)
      for (int k = 0; k < 3 * w; ++k)
        sum[std::size_t(y) * 3 * w + k] += pad[std::size_t(4 + o.dy + y) * pw * 3 + 3 * (4 + o.dx) + k];
  }
  for (int i = 0; i < 3; ++i)
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        ASSERT_NEAR(p[i].row(y)[x], float(sum[std::size_t(y) * 3 * w + 3 * x + i]) / (56.0f * 255.5f), 1e-6f)
            << i << " " << x << " " << y;
}

TEST(ReJpegAverage, NoPlacementCodedGivesZeroAndThePlanesBack) {
  const RgbImage img = photoCrop("chelsea.png", 150, 90, 30, 21);
  RgbPlanes p = planesFromRgb(img), original = planesFromRgb(img);
  {
    PlacementHook hook(failAll);
    EXPECT_EQ(reJpegAverage(kYcc420Q40, p[0], p[1], p[2]), 0);
  }
  for (int i = 0; i < 3; ++i)
    for (int y = 0; y < img.height; ++y)
      for (int x = 0; x < img.width; ++x) ASSERT_NEAR(p[i].row(y)[x], original[i].row(y)[x], 1e-6f);
}

struct RefusedCase {
  const char* name;
  int shiftStep;
  int secondWidth;  // width of the second plane
};

class ReJpegRefused : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(ReJpegRefused, ZeroAndPlanesUntouched) {
  const RefusedCase c = GetParam();
  RgbPlanes p = flatPlanes(16, 16, 0.3f);
  p.p[1] = std::make_unique<GIMG<float>>(c.secondWidth, 16);
  for (int y = 0; y < 16; ++y) std::fill(p[1].row(y), p[1].row(y) + c.secondWidth, 0.3f);
  const ReJpegParams params{2, c.shiftStep, 50, 1};
  EXPECT_EQ(reJpegAverage(params, p[0], p[1], p[2]), 0);
  for (int i = 0; i < 3; ++i)
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < p[i].width; ++x) ASSERT_EQ(p[i].row(y)[x], 0.3f);
}

INSTANTIATE_TEST_SUITE_P(Cases, ReJpegRefused,
                         ::testing::Values(RefusedCase{"step_zero", 0, 16}, RefusedCase{"step_negative", -1, 16},
                                           RefusedCase{"sizes_differ", 1, 17}),
                         zvtest::ParamName());

// Full-range noise coded at quality 99 without subsampling outgrows the raw rows: the
// coder refuses the stream instead of writing past the buffer, and the placement is
// left out (here all of them: the planes come back in their own scale).
TEST(ReJpegAverage, StreamsThatOutgrowTheBufferAreLeftOut) {
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> byte(0, 255);
  RgbImage noise;
  noise.width = 48;
  noise.height = 40;
  noise.rgb.resize(48 * 40 * 3);
  for (auto& v : noise.rgb) v = (unsigned char)byte(rng);
  RgbPlanes p = planesFromRgb(noise), original = planesFromRgb(noise);
  const ReJpegParams params{0, 1, 99, 0};
  const int n = reJpegAverage(params, p[0], p[1], p[2]);
  EXPECT_EQ(n, 0);
  for (int i = 0; i < 3; ++i)
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 48; ++x) {
        ASSERT_TRUE(std::isfinite(p[i].row(y)[x]));
        if (n == 0) {
          ASSERT_NEAR(p[i].row(y)[x], original[i].row(y)[x], 1e-6f);
        }
      }
}

struct AllocCase {
  const char* name;
  int failures;  // the next this many primitive allocations fail
  int threads;
  int code;      // the code thrown; 0: either of the two
};

class ReJpegAllocation : public ::testing::TestWithParam<AllocCase> {};

// Failures inside the thread loop are carried out of it and thrown as engine codes. With
// one thread the allocations come in a fixed order: the tile's bytes and the conversion
// scratch (both may fall back to the heap), the framed image (likewise), then the
// stream buffer, which has no fallback: four failures reach it.
TEST_P(ReJpegAllocation, ThrownAfterTheLoopNeverTerminates) {
  const AllocCase c = GetParam();
  RgbPlanes p = planesFromRgb(photoCrop("chelsea.png", 100, 60, 40, 32));
  ThreadCountScope t(c.threads);
  zvIppFailAllocations(c.failures);
  int thrown = 0;
  try {
    reJpegAverage(kYcc420Q40, p[0], p[1], p[2]);
  } catch (int e) {
    thrown = e;
  }
  zvIppFailAllocations(0);
  if (c.code != 0) {
    EXPECT_EQ(thrown, c.code);
  } else {
    EXPECT_TRUE(thrown == ERR_IMAGE_ALLOC || thrown == ERR_RECOMPRESS_BUFFER) << thrown;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, ReJpegAllocation,
                         ::testing::Values(AllocCase{"every_allocation_one_thread", 1000, 1, 0},
                                           AllocCase{"every_allocation_eight_threads", 1000, 8, 0},
                                           AllocCase{"stream_buffer_one_thread", 4, 1, ERR_RECOMPRESS_BUFFER}),
                         zvtest::ParamName());

struct GainCase {
  const char* photo;
  int quality;
  double floorDb;  // measured gain less a margin
};

void PrintTo(const GainCase& c, std::ostream* os) {
  const std::string photo(c.photo);
  *os << photo.substr(0, photo.find('.')) << "_q" << c.quality;
}

class ReJpegGain : public ::testing::TestWithParam<GainCase> {};

// A 4:2:0 JPEG of a photograph re-compressed at its own quality comes closer to the original.
TEST_P(ReJpegGain, PsnrAgainstTheOriginalRises) {
  const GainCase c = GetParam();
  const RgbImage original = photoCrop(c.photo, 100, 30, 256, 256);
  const RgbImage jpeg = jpegCompressed(original, c.quality, 0x02);
  RgbPlanes p = planesFromRgb(jpeg);
  const ReJpegParams params{2, 1, (unsigned char)c.quality, 1};
  ASSERT_EQ(reJpegAverage(params, p[0], p[1], p[2]), 64);
  const double before = psnr(jpeg, original);
  const double after = psnr(rgbFromPlanes(p), original);
  RecordProperty("psnr_jpeg", std::to_string(before));
  RecordProperty("psnr_filtered", std::to_string(after));
  std::printf("%s q%d: JPEG %.2f dB, averaged %.2f dB, gain %.2f dB\n", c.photo, c.quality, before, after,
              after - before);
  EXPECT_GT(after - before, c.floorDb);
}

INSTANTIATE_TEST_SUITE_P(Photos, ReJpegGain,
                         ::testing::Values(GainCase{"astronaut.png", 10, 0.60}, GainCase{"astronaut.png", 20, 0.45},
                                           GainCase{"astronaut.png", 40, 0.36}, GainCase{"chelsea.png", 10, 0.60},
                                           GainCase{"chelsea.png", 20, 0.42}, GainCase{"chelsea.png", 40, 0.38}),
                         zvtest::ParamName());

// The record form and the two directions alone give the bytes of the plain round trip.
TEST(JpegRoundTripForms, AllGiveTheSameImage) {
  RgbImage a = photoCrop("astronaut.png", 10, 10, 24, 16), b = a, c = a;
  std::vector<unsigned char> s1(4096), s2(4096), s3(4096);
  const ReJpegParams params{2, 1, 50, 1};
  ASSERT_TRUE(jpegRoundTrip(a.rgb.data(), 72, 24, 16, s1.data(), s1.size(), true, 2, 50));
  ASSERT_TRUE(jpegRoundTrip(&params, b.rgb.data(), 72, 24, 16, s2.data(), int(s2.size()), true, 2, 50));
  EXPECT_EQ(a.rgb, b.rgb);
  EXPECT_FALSE(jpegRoundTrip(&params, b.rgb.data(), 72, 24, 16, s2.data(), -1, true, 2, 50));
  std::size_t length = 0;
  ASSERT_TRUE(jpegEncode(c.rgb.data(), 72, 24, 16, s3.data(), s3.size(), true, 2, 50, &length));
  EXPECT_GT(length, 100u);
  EXPECT_LT(length, s3.size());
  EXPECT_EQ(s3[0], 0xFF);
  EXPECT_EQ(s3[1], 0xD8);
  ASSERT_TRUE(jpegDecode(s3.data(), length, true, c.rgb.data(), 72, 24, 16));
  EXPECT_EQ(a.rgb, c.rgb);
  EXPECT_FALSE(jpegDecode(s3.data(), length / 2, true, c.rgb.data(), 72, 24, 16));  // cut short
  EXPECT_FALSE(jpegDecode(s3.data(), length, true, c.rgb.data(), 72, 24, 17));     // another size
}

}  // namespace
