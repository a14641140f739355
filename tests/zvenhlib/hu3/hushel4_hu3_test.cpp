// The noise-reduction library's handle interface: the estimate's crop, handle reuse and
// rebuild, a handle without driver replaced by the next block call, no handle below the
// strength threshold, -3 for every handle that cannot be used, thrown integers passing
// through, and the progress steps of a job of 7 x 5 tiles.
#include "zvenhlib/hu3/hushel4_hu3.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "tests/support/param_names.h"
#include "tests/support/unreadable_page.h"
#include "zvenhlib/hu3/noise_estimate.h"
#include "zvenhlib/nl/fftw_support.h"
#include "zvutils/engine_errors.h"

namespace {

namespace h4 = zv::hushel4;

const bool kCheapPlans = (zv::nl::setPlannerFlags(FFTW_ESTIMATE), true);

const float kNoise[6] = {0.4f, 0.03f, 0.0f, 0.4f, 0.0105f, 0.0f};

// ---- the estimate ----------------------------------------------------------------------

struct CropCase {
  int width;
  int cropStart, cropWidth;  // columns measured
};

class Hushel4EstimateCrop : public ::testing::TestWithParam<CropCase> {};

// Quiet columns inside the crop, loud ones outside: the estimate is that of the crop
// alone, taken as an image of its own (whose crop is itself).
TEST_P(Hushel4EstimateCrop, MeasuresOnlyTheCropColumns) {
  const CropCase& c = GetParam();
  const int h = 64;
  std::vector<unsigned char> rgb(std::size_t(c.width) * h * 3);
  std::mt19937 rng(11);
  std::normal_distribution<float> quiet(0.0f, 4.0f), loud(0.0f, 40.0f);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < c.width; ++x) {
      const bool inside = x >= c.cropStart && x < c.cropStart + c.cropWidth;
      for (int k = 0; k < 3; ++k) {
        const float v = 120.0f + 30.0f * std::sin(0.02f * x + k) + (inside ? quiet(rng) : loud(rng));
        rgb[(std::size_t(y) * c.width + x) * 3 + k] = (unsigned char)std::clamp(std::lround(v), 0L, 255L);
      }
    }
  const int rowBytes = c.width * 3;
  float whole[6] = {}, crop[6] = {};
  ASSERT_EQ(h4::zvHushelEstNoise(rgb.data(), PS_RGB8, rowBytes, c.width, h, whole), 1);
  ASSERT_EQ(estimateHu3Noise(rgb.data() + std::size_t(c.cropStart) * 3, PS_RGB8, rowBytes, c.cropWidth, h, crop), 1);
  for (int k = 0; k < 6; ++k) EXPECT_EQ(whole[k], crop[k]) << k;
  EXPECT_EQ(whole[2], 0.0f);
  EXPECT_EQ(whole[0], whole[3]);
  EXPECT_EQ(whole[4], 0.35f * whole[1]);
  EXPECT_GT(whole[1], 0.0f);
}

INSTANTIATE_TEST_SUITE_P(Widths, Hushel4EstimateCrop,
                         ::testing::Values(CropCase{3000, 476, 2048}, CropCase{1000, 0, 1000},
                                           CropCase{1003, 0, 1000}),
                         zvtest::ParamName());

TEST(Hushel4Estimate, UnreadablePixelsAnswerMinus2AndLeaveOutAlone) {
  float out[6] = {7, 7, 7, 7, 7, 7};
  unsigned char rgb[12 * 12 * 3] = {};
  EXPECT_EQ(h4::zvHushelEstNoise(nullptr, PS_RGB8, 36, 12, 12, out), -2);
  EXPECT_EQ(h4::zvHushelEstNoise(rgb, 99, 36, 12, 12, out), -2);
  EXPECT_EQ(h4::zvHushelEstNoise(rgb, PS_RGB8, 30, 12, 12, out), -2);
  for (float v : out) EXPECT_EQ(v, 7.0f);
}

// ---- handles -----------------------------------------------------------------------------

struct ReuseCase {
  const char* name;
  float delta;  // added to every parameter of the second call
  bool reused;
};

class Hushel4HandleReuse : public ::testing::TestWithParam<ReuseCase> {};

TEST_P(Hushel4HandleReuse, KeptWithin1e6RebuiltBeyond) {
  const ReuseCase& c = GetParam();
  Hu3Handle* h = nullptr;
  ASSERT_EQ(h4::hu3GetHandle(1, kNoise, true, &h), 1);
  ASSERT_NE(h, nullptr);
  const MultiScaleDenoiser* first = h->pipeline.get();
  // The driver carries this library's settings.
  EXPECT_EQ(first->revision.configBounds[0], kHu3RevisionHushel4.configBounds[0]);
  EXPECT_EQ(first->revision.fineExclusionScale, 1.0f);
  float second[6];
  for (int k = 0; k < 6; ++k) second[k] = kNoise[k] + c.delta;
  ASSERT_EQ(h4::hu3GetHandle(1, second, true, &h), 1);
  if (c.reused) {
    EXPECT_EQ(h->pipeline.get(), first);
    EXPECT_EQ(h->noise[1], kNoise[1]);
  } else {
    EXPECT_EQ(h->noise[1], second[1]);  // configured for the new values
    EXPECT_EQ(h->pipeline->noise[1], second[1]);
  }
  EXPECT_EQ(h4::zvHushelFree(h), 1);
}

INSTANTIATE_TEST_SUITE_P(Deltas, Hushel4HandleReuse,
                         ::testing::Values(ReuseCase{"none", 0.0f, true}, ReuseCase{"by1e7", 1e-7f, true},
                                           ReuseCase{"by2e6", 2e-6f, false}, ReuseCase{"by1e3", 1e-3f, false}),
                         zvtest::ParamName());

// R, G, B planes of a mid grey with seeded noise.
struct Tile {
  std::unique_ptr<GIMG<float>> p[3];
  explicit Tile(int w = 64, int h = 64, unsigned seed = 3) {
    std::mt19937 rng(seed);
    std::normal_distribution<float> n(0.0f, 0.03f);
    for (auto& plane : p) {
      plane = std::make_unique<GIMG<float>>(w, h);
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) plane->row(y)[x] = 0.45f + 0.1f * float(x) / float(w) + n(rng);
    }
  }
  float maxDifference(const Tile& o) const {
    float m = 0.0f;
    for (int c = 0; c < 3; ++c)
      for (int y = 0; y < p[c]->height; ++y)
        for (int x = 0; x < p[c]->width; ++x) m = std::max(m, std::fabs(p[c]->row(y)[x] - o.p[c]->row(y)[x]));
    return m;
  }
};

int procBlock(Tile& t, float strength, Hu3Handle** handle, float grain = 0.0f, int median = 0) {
  return h4::hu3ProcBlock(t.p[0].get(), t.p[1].get(), t.p[2].get(), kNoise, strength, 0.0f, 0.65f, 0.0f, median,
                          0.2f, 0.0f, 0.0f, 0.0f, grain, 0.1f, handle, 1);
}

TEST(Hushel4Handle, WithoutDriverAnswersMinus3AndTheNextBlockCallReplacesIt) {
  Hu3Handle* h = nullptr;
  EXPECT_EQ(h4::hu3GetHandle(1, kNoise, false, &h), -3);
  ASSERT_NE(h, nullptr);
  EXPECT_FALSE(h->hasPipeline);
  EXPECT_EQ(h->pipeline, nullptr);
  Tile t, before;
  ASSERT_EQ(procBlock(t, 1.0f, &h), 1);
  ASSERT_NE(h, nullptr);
  EXPECT_TRUE(h->hasPipeline);
  EXPECT_NE(h->pipeline, nullptr);
  EXPECT_GT(t.maxDifference(before), 1e-3f);  // filtered
  EXPECT_EQ(h4::zvHushelFree(h), 1);
}

struct StrengthCase {
  const char* name;
  float strength;
  bool handleMade;
};

class Hushel4Strength : public ::testing::TestWithParam<StrengthCase> {};

// At or below 1e-4 no handle is made, yet median and grain still run.
TEST_P(Hushel4Strength, HandleOnlyAboveTheThreshold) {
  const StrengthCase& c = GetParam();
  Hu3Handle* h = nullptr;
  Tile t, before;
  ASSERT_EQ(procBlock(t, c.strength, &h, 1.0f, 3), 1);
  EXPECT_EQ(h != nullptr, c.handleMade);
  EXPECT_GT(t.maxDifference(before), 1e-3f);
  EXPECT_EQ(h4::zvHushelFree(h), 1);
}

INSTANTIATE_TEST_SUITE_P(Strengths, Hushel4Strength,
                         ::testing::Values(StrengthCase{"zero", 0.0f, false}, StrengthCase{"atThreshold", 1e-4f, false},
                                           StrengthCase{"above", 2e-4f, true}),
                         zvtest::ParamName());

// An in-place job over w x h RGB samples.
PSJob jobOver(std::vector<unsigned char>& rgb, int w, int h) {
  PSJob job{};
  job.type = PS_RGB8;
  job.src = job.dst = rgb.data();
  job.srcRowBytes = job.dstRowBytes = w * 3;
  job.width = w;
  job.height = h;
  return job;
}

// A pointer that is not a live handle is answered with -3 by every operation, without
// being read (the page faults on any access) or replaced.
TEST(Hushel4Handle, ForeignPointersAnswerMinus3Everywhere) {
  zvtest::UnreadablePage page;
  ASSERT_TRUE(page.ok());
  Hu3Handle* slot = page.as<Hu3Handle>();
  EXPECT_EQ(h4::hu3GetHandle(1, kNoise, true, &slot), -3);
  EXPECT_EQ(h4::zvHushelFree(slot), -3);
  Tile t;
  EXPECT_EQ(procBlock(t, 1.0f, &slot), -3);
  std::vector<unsigned char> rgb(64 * 64 * 3, 100);
  PSJob job = jobOver(rgb, 64, 64);
  EXPECT_EQ(h4::zvHushelHu3(&job, kNoise, 1.0f, 0.0f, 0.65f, 0.0f, 0, 0.2f, 0.0f, 0.0f, 0.0f, 0.0f, 0.1f, &slot), -3);
  EXPECT_EQ(slot, page.as<Hu3Handle>());
  EXPECT_EQ(h4::zvHushelFree(nullptr), 1);
}

// Integers thrown inside are not turned into results.
TEST(Hushel4Handle, ThrownIntegersPassThrough) {
  Hu3Handle* h = nullptr;
  ASSERT_EQ(h4::hu3GetHandle(1, kNoise, true, &h), 1);
  Tile t;
  {
    zv::ImageAllocFailures failing(1 << 20, 1 << 20);
    try {
      procBlock(t, 1.0f, &h);
      ADD_FAILURE() << "nothing thrown";
    } catch (int e) {
      EXPECT_EQ(e, ERR_IMAGE_ALLOC);
    }
  }
  EXPECT_EQ(h4::zvHushelFree(h), 1);
}

// ---- a host job ----------------------------------------------------------------------------

// 3000 x 2000 in tiles of 512 with 42 overlapping: 7 x 5 tiles, steps of 10000 / 35.
TEST(Hushel4Job, SevenByFiveTilesReportInStepsOf285) {
  const int w = 3000, h = 2000;
  std::vector<unsigned char> rgb(std::size_t(w) * h * 3, 90);
  std::vector<int> done;
  PSJob job = jobOver(rgb, w, h);
  job.progress = [](int d, int total, void* user) {
    EXPECT_EQ(total, 10000);
    static_cast<std::vector<int>*>(user)->push_back(d);
    return 1;
  };
  job.user = &done;
  Hu3Handle* handle = nullptr;
  ASSERT_EQ(h4::zvHushelHu3(&job, kNoise, 0.0f, 0.0f, 0.65f, 0.0f, 0, 0.2f, 0.0f, 0.0f, 0.0f, 0.0f, 0.1f, &handle), 1);
  EXPECT_EQ(handle, nullptr);
  ASSERT_EQ(done.size(), 35u);
  for (std::size_t k = 0; k < done.size(); ++k) EXPECT_EQ(done[k], 285 * int(k + 1));
  EXPECT_EQ(done.back(), 9975);
}

TEST(Hushel4Job, CancelAnswers0) {
  std::vector<unsigned char> rgb(64 * 64 * 3, 90);
  PSJob job = jobOver(rgb, 64, 64);
  job.progress = [](int, int, void*) { return 0; };
  EXPECT_EQ(h4::zvHushelHu3(&job, kNoise, 1.0f, 0.0f, 0.65f, 0.0f, 0, 0.2f, 0.0f, 0.0f, 0.0f, 0.0f, 0.1f, nullptr), 0);
  EXPECT_EQ(h4::zvHushelHu3(nullptr, kNoise, 1.0f, 0.0f, 0.65f, 0.0f, 0, 0.2f, 0.0f, 0.0f, 0.0f, 0.0f, 0.1f, nullptr), -1);
}

}  // namespace
