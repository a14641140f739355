// CNLImDnCn: group sizes and weights, thresholds, the greedy group search, refusals,
// uncovered pixels, thread independence, errors carried out of the walk, and the
// denoising gain on a photograph.
#include "zvenhlib/nl/nl_im_dn_cn.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <mutex>
#include <vector>

#include "nl_test_support.h"
#include "platform/ipp/ipp_memory.h"
#include "tests/support/param_names.h"
#include "zvenhlib/nl/nl_group.h"
#include "zvutils/engine_errors.h"

namespace {

const bool kCheapPlans = (zv::nl::setPlannerFlags(FFTW_ESTIMATE), true);

using nltest::ThreadCount;

// Parameters under which groups form on noise of the given sigma.
void setNoiseParams(CNLImDnCn& f, float sigma) {
  ASSERT_EQ(f.setParams(0.11f, 2.0f, 3.f, sigma, 1.5f, 0.f, 1.25f, 1, 0.f), 0);
}

// ---- tables ----------------------------------------------------------------------------

struct GroupSizeCase {
  int accepted, used;
  float weight;
};

class DnCnGroupSizeTest : public ::testing::TestWithParam<GroupSizeCase> {};

TEST_P(DnCnGroupSizeTest, AcceptedEntriesRoundDownToAPlannedGroupSize) {
  const GroupSizeCase k = GetParam();
  EXPECT_EQ(CNLImDnCn::groupSize(k.accepted), k.used);
  EXPECT_FLOAT_EQ(CNLImDnCn::kGroupWeight[k.used], k.weight);
}

INSTANTIATE_TEST_SUITE_P(Table, DnCnGroupSizeTest,
                         ::testing::Values(GroupSizeCase{0, 1, 0.5f}, GroupSizeCase{1, 1, 0.5f},
                                           GroupSizeCase{2, 2, 0.5625f}, GroupSizeCase{3, 2, 0.5625f},
                                           GroupSizeCase{4, 4, 0.6875f}, GroupSizeCase{5, 4, 0.6875f},
                                           GroupSizeCase{7, 4, 0.6875f}, GroupSizeCase{8, 8, 1.f},
                                           GroupSizeCase{11, 8, 1.f}, GroupSizeCase{12, 12, 1.f},
                                           GroupSizeCase{15, 12, 1.f}, GroupSizeCase{16, 16, 1.f},
                                           GroupSizeCase{17, 16, 1.f}), zvtest::ParamName());

struct WeightCase {
  float magnitude, threshold, ramp, floor;
  float ramped, wiener;
};

class DnCnShrinkWeightTest : public ::testing::TestWithParam<WeightCase> {};

TEST_P(DnCnShrinkWeightTest, RampAndWienerWeights) {
  const WeightCase k = GetParam();
  const float invWidth = 1.f / ((k.ramp - 1.f) * k.threshold);
  EXPECT_NEAR(CNLImDnCn::rampWeight(k.magnitude, k.threshold, invWidth, k.floor), k.ramped, 1e-6f);
  EXPECT_NEAR(CNLImDnCn::wienerWeight(k.magnitude, k.threshold * k.threshold, k.floor), k.wiener, 1e-6f);
}

INSTANTIATE_TEST_SUITE_P(
    Table, DnCnShrinkWeightTest,
    ::testing::Values(
        // Below the threshold: the floor.
        WeightCase{0.f, 1.f, 3.f, 0.125f, 0.125f, 0.125f},
        WeightCase{1.f, 1.f, 3.f, 0.125f, 0.125f, 0.5f},
        // The ramp leaves the floor at F + floor (ramp - 1) F = 1.25 and reaches 1 at 3.
        WeightCase{1.25f, 1.f, 3.f, 0.125f, 0.125f, 1.5625f / 2.5625f},
        WeightCase{2.f, 1.f, 3.f, 0.125f, 0.5f, 0.8f},
        WeightCase{3.f, 1.f, 3.f, 0.125f, 1.f, 0.9f},
        WeightCase{30.f, 1.f, 3.f, 0.125f, 1.f, 900.f / 901.f},
        WeightCase{0.3f, 0.1f, 2.f, 0.f, 1.f, 0.9f},
        WeightCase{0.15f, 0.1f, 2.f, 0.f, 0.5f, 0.0225f / 0.0325f}), zvtest::ParamName());

struct ThresholdCase {
  float sigma, q, d;
  bool previousFirstPass;
  float expected;  // for 8 x 8 patches
};

class DnCnThresholdTest : public ::testing::TestWithParam<ThresholdCase> {};

TEST_P(DnCnThresholdTest, MatchingThresholdFromNoiseAndPreviousCall) {
  const ThresholdCase k = GetParam();
  CNLImDnCn f;
  if (k.previousFirstPass) {
    // A call with a first pass switches the next threshold to the halved terms.
    auto a = nltest::randomPlane(32, 32, 1), b = nltest::randomPlane(32, 32, 2);
    auto out = nltest::makePlane(32, 32);
    GIMG<float>* m = a.get();
    GIMG<float>* in = a.get();
    GIMG<float>* o = out.get();
    setNoiseParams(f, 0.05f);
    ASSERT_EQ(f.filter(1, &m, a.get(), b.get(), 1, &in, &o), 0);
  }
  ASSERT_EQ(f.setParams(0.125f, 1.25f, 3.f, k.sigma, k.q, k.d, 1.f, 1, 0.f), 0);
  EXPECT_NEAR(f.distanceThreshold, k.expected, 1e-6f * std::max(1.f, k.expected));
}

INSTANTIATE_TEST_SUITE_P(Table, DnCnThresholdTest,
                         ::testing::Values(ThresholdCase{0.005f, 0.01f, 0.f, false, 64 * 1.44f * 2.5e-9f},
                                           ThresholdCase{0.04f, 1.5f, 0.f, false, 64 * 1.44f * 0.0036f},
                                           ThresholdCase{0.04f, 1.5f, 0.03f, false, 64 * (1.44f * 0.0036f + 0.0009f)},
                                           ThresholdCase{0.04f, 1.5f, 0.03f, true, 64 * (0.72f * 0.0036f + 0.25f * 0.0009f)}),
                         zvtest::ParamName());

struct BadParamsCase {
  const char* name;
  float floor, ramp, sigma;
};

class DnCnBadParamsTest : public ::testing::TestWithParam<BadParamsCase> {};

TEST_P(DnCnBadParamsTest, RefusedAndNothingChanged) {
  const BadParamsCase k = GetParam();
  CNLImDnCn f;
  ASSERT_EQ(f.setParams(0.2f, 1.5f, 2.5f, 0.03f, 1.5f, 0.f, 1.f, 1, 0.f), 0);
  const float threshold = f.distanceThreshold;
  EXPECT_EQ(f.setParams(k.floor, 1.f, k.ramp, k.sigma, 1.f, 0.f, 1.f, 1, 0.5f), CNLBase::kRefused);
  EXPECT_FLOAT_EQ(f.weightFloor, 0.2f);
  EXPECT_FLOAT_EQ(f.rampFactor, 2.5f);
  EXPECT_FLOAT_EQ(f.noiseSigma, 0.03f);
  EXPECT_FLOAT_EQ(f.distanceThreshold, threshold);
  EXPECT_EQ(f.spectralWeights(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DnCnBadParamsTest,
    ::testing::Values(BadParamsCase{"RampOne", 0.1f, 1.f, 0.03f}, BadParamsCase{"RampBelowOne", 0.1f, 0.5f, 0.03f},
                      BadParamsCase{"ZeroNoise", 0.1f, 3.f, 0.f}, BadParamsCase{"NegativeNoise", 0.1f, 3.f, -1.f},
                      BadParamsCase{"NaNNoise", 0.1f, 3.f, std::numeric_limits<float>::quiet_NaN()},
                      BadParamsCase{"FloorAboveOne", 1.5f, 3.f, 0.03f},
                      BadParamsCase{"NegativeFloor", -0.1f, 3.f, 0.03f}),
    zvtest::ParamName());

TEST(CNLImDnCnSpectral, WeightsOnlyAboveTheSigmaLimitAndGrowingWithFrequency) {
  CNLImDnCn f;
  ASSERT_EQ(f.setParams(0.125f, 1.25f, 3.f, 0.01f, 1.f, 0.f, 1.f, 1, 0.09f), 0);
  EXPECT_EQ(f.spectralWeights(), nullptr);
  ASSERT_EQ(f.setParams(0.125f, 1.25f, 3.f, 0.01f, 1.f, 0.f, 1.f, 1, 0.8f), 0);
  const float* w = f.spectralWeights();
  ASSERT_NE(w, nullptr);
  EXPECT_FLOAT_EQ(w[0], 1.f);
  // Row 0 of the half spectrum holds horizontal frequencies 0..4 of an 8-point patch.
  for (int k = 1; k <= 4; ++k) EXPECT_GT(w[k], w[k - 1]) << k;
  ASSERT_EQ(f.setParams(0.125f, 1.25f, 3.f, 0.01f, 1.f, 0.f, 1.f, 1, 0.f), 0);
  EXPECT_EQ(f.spectralWeights(), nullptr);
}

TEST(CNLImDnCnWindow, SeparableHammingWindow) {
  CNLImDnCn f;
  const GIMG<float>& w = *f.hammingWindowImage();
  auto h = [](int k) { return 0.54 - 0.46 * std::cos(2 * M_PI * k / 7.0); };
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) EXPECT_NEAR(w.row(y)[x], h(x) * h(y), 1e-6) << x << "," << y;
}

// ---- the group search ----------------------------------------------------------------

// Checks every group the search forms against its rules.
class GroupRecorder : public CNLImDnCn {
public:
  using CNLImDnCn::CNLImDnCn;
  std::mutex mutex;
  std::vector<int> acceptedCounts;
  int violations = 0;

protected:
  int TFdoABlock(void* workspace, int refX, int refY, int winX, int winY, float e,
                 GIMG<float>& distances) override {
    const int rc = CNLImDnCn::TFdoABlock(workspace, refX, refY, winX, winY, e, distances);
    const NLWorkspace& ws = *static_cast<NLWorkspace*>(workspace);
    int accepted = 1;
    while (accepted < maxGroup && ws.d[accepted] <= distanceThreshold) ++accepted;
    int bad = 0;
    if (ws.x[0] != refX || ws.y[0] != refY) ++bad;
    const int last = std::min(accepted, maxGroup - 1);
    for (int k = 1; k <= last; ++k) {
      if (ws.d[k] < ws.d[k - 1] && k > 1) ++bad;  // picked in increasing distance
      for (int i = 0; i < k; ++i)                 // never inside another pick's square
        if (std::abs(ws.x[k] - ws.x[i]) <= exclusionX && std::abs(ws.y[k] - ws.y[i]) <= exclusionY) ++bad;
    }
    std::lock_guard<std::mutex> lock(mutex);
    acceptedCounts.push_back(accepted);
    violations += bad;
    return rc;
  }
};

struct GroupCase {
  int maxGroup, exclusion;
  float distanceScale;
  int minAccepted, maxAccepted;  // over all groups
};

class DnCnGroupSearchTest : public ::testing::TestWithParam<GroupCase> {};

TEST_P(DnCnGroupSearchTest, GroupsFollowTheSearchRules) {
  const GroupCase k = GetParam();
  // A flat plane with weak noise: every candidate is about equally close.
  auto plane = nltest::makePlane(64, 64, 0.5f);
  nltest::addNoise(*plane, 0.01f, 8);
  auto out = nltest::makePlane(64, 64);
  GIMG<float>* m = plane.get();
  GIMG<float>* o = out.get();
  GroupRecorder f(k.maxGroup, k.exclusion, 8, 32);
  ASSERT_EQ(f.setParams(0.1f, 1.f, 3.f, 0.01f, k.distanceScale, 0.f, 1.f, k.exclusion, 0.f), 0);
  ASSERT_EQ(f.filter(1, &m, plane.get(), nullptr, 1, &m, &o), 0);
  ASSERT_FALSE(f.acceptedCounts.empty());
  EXPECT_EQ(f.violations, 0);
  EXPECT_EQ(*std::min_element(f.acceptedCounts.begin(), f.acceptedCounts.end()), k.minAccepted);
  EXPECT_EQ(*std::max_element(f.acceptedCounts.begin(), f.acceptedCounts.end()), k.maxAccepted);
}

INSTANTIATE_TEST_SUITE_P(Cases, DnCnGroupSearchTest,
                         ::testing::Values(
                             // A threshold far below the noise: every reference is filtered alone.
                             GroupCase{12, 1, 1e-3f, 1, 1},
                             // Generous threshold: groups fill up to the limit.
                             GroupCase{12, 1, 4.f, 12, 12}, GroupCase{17, 2, 4.f, 17, 17},
                             GroupCase{2, 1, 4.f, 2, 2}), zvtest::ParamName());

// Equal smallest distances: the first in row-major order is taken, and its square is
// excluded around it.
TEST(CNLImDnCnSearch, TiesGoToTheFirstInRowMajorOrder) {
  GIMG<float> d(32, 32);
  for (int v = 0; v < 32; ++v)
    for (int u = 0; u < 32; ++u) d.row(v)[u] = 5.0f;
  d.row(7)[20] = 1.0f;
  d.row(7)[3] = 1.0f;  // same row, further left
  d.row(9)[1] = 1.0f;  // later row
  int x[4], y[4];
  float dist[4];
  EXPECT_EQ(zv::nl::takeClosestMatch(d, {25, 25}, 100, 200, 1, 1, 1, x, y, dist), 1.0f);
  EXPECT_EQ(x[1], 103);
  EXPECT_EQ(y[1], 207);
  EXPECT_EQ(d.row(7)[3], 1e20f);
  EXPECT_EQ(d.row(8)[4], 1e20f);
  zv::nl::takeClosestMatch(d, {25, 25}, 100, 200, 1, 1, 2, x, y, dist);
  EXPECT_EQ(x[2], 120);
  EXPECT_EQ(y[2], 207);
  zv::nl::takeClosestMatch(d, {25, 25}, 100, 200, 1, 1, 3, x, y, dist);
  EXPECT_EQ(x[3], 101);
  EXPECT_EQ(y[3], 209);
}

// ---- filter ---------------------------------------------------------------------------------

TEST(CNLImDnCnFilter, RefusalsLeaveOutputsUntouched) {
  auto a = nltest::randomPlane(48, 48, 1);
  auto small = nltest::randomPlane(47, 48, 2);
  auto tiny = nltest::randomPlane(30, 30, 3);
  std::vector<nltest::Plane> outs;
  for (int c = 0; c < 13; ++c) outs.push_back(nltest::makePlane(48, 48, -7.f));
  std::vector<GIMG<float>*> ins(13, a.get()), os;
  for (auto& o : outs) os.push_back(o.get());
  GIMG<float>* m[4] = {a.get(), a.get(), a.get(), a.get()};
  GIMG<float>* mSmall[2] = {a.get(), small.get()};
  GIMG<float>* smallOut = small.get();
  GIMG<float>* tinyIn = tiny.get();
  GIMG<float>* tinyOut = tiny.get();
  CNLImDnCn f;
  setNoiseParams(f, 0.05f);
  struct Case {
    const char* name;
    int expected, rc;
  } cases[] = {
      {"13 channels", 4, f.filter(1, m, a.get(), nullptr, 13, ins.data(), os.data())},
      {"0 channels", 4, f.filter(1, m, a.get(), nullptr, 0, ins.data(), os.data())},
      {"4 matching planes", 4, f.filter(4, m, a.get(), nullptr, 1, ins.data(), os.data())},
      {"no matching plane", 4, f.filter(0, m, a.get(), nullptr, 1, ins.data(), os.data())},
      {"no noisy plane", 4, f.filter(1, m, nullptr, nullptr, 1, ins.data(), os.data())},
      {"output of another size", 2, f.filter(1, m, a.get(), nullptr, 1, ins.data(), &smallOut)},
      {"matching plane of another size", 2, f.filter(2, mSmall, a.get(), nullptr, 1, ins.data(), os.data())},
      {"noisy plane of another size", 2, f.filter(1, m, small.get(), nullptr, 1, ins.data(), os.data())},
      {"first pass of another size", 2, f.filter(1, m, a.get(), small.get(), 1, ins.data(), os.data())},
      {"plane smaller than the window", 4, f.filter(1, &tinyIn, tiny.get(), nullptr, 1, &tinyIn, &tinyOut)},
  };
  for (const Case& c : cases) EXPECT_EQ(c.rc, c.expected) << c.name;
  for (auto& o : outs) EXPECT_EQ(nltest::maxAbsDiff(*o, *nltest::makePlane(48, 48, -7.f)), 0.0);
  EXPECT_EQ(nltest::maxAbsDiff(*tiny, *nltest::randomPlane(30, 30, 3)), 0.0);
}

TEST(CNLImDnCnFilter, GroupLimitChangedAfterConstructionIsRefused) {
  auto a = nltest::randomPlane(48, 48, 1);
  auto out = nltest::makePlane(48, 48, -7.f);
  GIMG<float>* m = a.get();
  GIMG<float>* o = out.get();
  CNLImDnCn f(8, 1, 8, 32);
  setNoiseParams(f, 0.05f);
  for (int limit : {1, 9, 18, 40}) {
    f.maxGroup = limit;
    EXPECT_EQ(f.filter(1, &m, m, nullptr, 1, &m, &o), CNLBase::kRefused) << limit;
  }
  EXPECT_EQ(nltest::maxAbsDiff(*out, *nltest::makePlane(48, 48, -7.f)), 0.0);
  f.maxGroup = 5;  // smaller limits fit the buffers
  EXPECT_EQ(f.filter(1, &m, m, nullptr, 1, &m, &o), 0);
}

TEST(CNLImDnCnFilter, WalkWithoutFilterTouchesNothing) {
  auto a = nltest::randomPlane(48, 48, 1);
  GIMG<float>* m = a.get();
  CNLImDnCn f;
  setNoiseParams(f, 0.05f);
  EXPECT_EQ(f.proc(&m, 1), 0);
  EXPECT_EQ(f.weightSumImage(), nullptr);
}

TEST(CNLImDnCnFilter, UncoveredPixelsKeepTheirInput) {
  // Steps wider than the patch leave columns and rows that no patch reaches.
  auto clean = nltest::randomPlane(64, 64, 21);
  auto out = nltest::makePlane(64, 64);
  GIMG<float>* m = clean.get();
  GIMG<float>* o = out.get();
  CNLImDnCn f;
  f.stepX = f.stepY = 12;
  setNoiseParams(f, 0.2f);
  ASSERT_EQ(f.filter(1, &m, clean.get(), nullptr, 1, &m, &o), 0);
  const GIMG<float>& ws = *f.weightSumImage();
  int uncovered = 0, changed = 0;
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      if (ws.row(y)[x] <= 1e-10f) {
        ++uncovered;
        EXPECT_NEAR(out->row(y)[x], clean->row(y)[x], 1e-6f) << x << "," << y;
      } else if (std::fabs(out->row(y)[x] - clean->row(y)[x]) > 1e-4f) {
        ++changed;
      }
    }
  EXPECT_GT(uncovered, 0);
  EXPECT_GT(changed, 0);
}

TEST(CNLImDnCnFilter, ConstantPlaneStaysConstant) {
  auto flat = nltest::makePlane(48, 40, 0.4f);
  auto out = nltest::makePlane(48, 40);
  GIMG<float>* m = flat.get();
  GIMG<float>* o = out.get();
  CNLImDnCn f;
  setNoiseParams(f, 0.05f);
  ASSERT_EQ(f.filter(1, &m, flat.get(), nullptr, 1, &m, &o), 0);
  EXPECT_LE(nltest::maxAbsDiff(*out, *flat), 1e-5);
  ASSERT_EQ(f.filter(1, &m, flat.get(), flat.get(), 1, &m, &o), 0);  // with a first pass
  EXPECT_LE(nltest::maxAbsDiff(*out, *flat), 1e-5);
}

// Runs the filter on a noisy photograph crop.
struct NoisyCrop {
  explicit NoisyCrop(float sigma, int size = 128) {
    clean = nltest::loadLumaCrop(nltest::dataPath("astronaut.png"), 160, 40, size, size);
    noisy = nltest::copyPlane(*clean);
    nltest::addNoise(*noisy, sigma, 1234);
  }
  nltest::Plane clean, noisy;
};

nltest::Plane denoise(CNLImDnCn& f, GIMG<float>* noisy, GIMG<float>* firstPass = nullptr) {
  auto out = nltest::makePlane(noisy->roiWidth, noisy->roiHeight);
  GIMG<float>* o = out.get();
  EXPECT_EQ(f.filter(1, &noisy, noisy, firstPass, 1, &noisy, &o), 0);
  return out;
}

TEST(CNLImDnCnFilter, OutputDoesNotDependOnTheThreadCount) {
  NoisyCrop crop(20.f / 255.f, 96);
  CNLImDnCn f;
  setNoiseParams(f, 20.f / 255.f);
  nltest::Plane one, many;
  {
    ThreadCount t(1);
    one = denoise(f, crop.noisy.get());
  }
  {
    ThreadCount t(8);
    many = denoise(f, crop.noisy.get());
  }
  // Every sample receives its additions in one order.
  EXPECT_EQ(nltest::maxAbsDiff(*one, *many), 0.0);
}

TEST(CNLImDnCnFilter, InPlaceFilteringMatchesSeparateOutput) {
  NoisyCrop crop(10.f / 255.f, 64);
  CNLImDnCn f;
  setNoiseParams(f, 10.f / 255.f);
  auto separate = denoise(f, crop.noisy.get());
  auto inPlace = nltest::copyPlane(*crop.noisy);
  GIMG<float>* p = inPlace.get();
  ASSERT_EQ(f.filter(1, &p, p, nullptr, 1, &p, &p), 0);
  EXPECT_LE(nltest::maxAbsDiff(*separate, *inPlace), 1e-5);
}

TEST(CNLImDnCnFilter, PatientAndCheapPlansGiveTheSameResult) {
  NoisyCrop crop(10.f / 255.f, 48);
  CNLImDnCn cheap(8, 1, 8, 32);
  zv::nl::setPlannerFlags(FFTW_MEASURE);
  CNLImDnCn measured(8, 1, 8, 32);
  zv::nl::setPlannerFlags(FFTW_ESTIMATE);
  setNoiseParams(cheap, 10.f / 255.f);
  setNoiseParams(measured, 10.f / 255.f);
  EXPECT_LE(nltest::maxAbsDiff(*denoise(cheap, crop.noisy.get()), *denoise(measured, crop.noisy.get())), 1e-5);
}

struct GainCase {
  float sigma255;
  int channels;
  double minGainDb;
};

class DnCnDenoiseGainTest : public ::testing::TestWithParam<GainCase> {};

TEST_P(DnCnDenoiseGainTest, GainsPsnrOnANoisyPhotograph) {
  const GainCase k = GetParam();
  const float sigma = k.sigma255 / 255.f;
  NoisyCrop crop(sigma);
  CNLImDnCn f;
  setNoiseParams(f, sigma);
  // Several channels are filtered with the matching of the first: identical channels
  // must come out identical.
  std::vector<nltest::Plane> outs;
  std::vector<GIMG<float>*> ins(k.channels, crop.noisy.get()), os;
  for (int c = 0; c < k.channels; ++c) {
    outs.push_back(nltest::makePlane(128, 128));
    os.push_back(outs.back().get());
  }
  GIMG<float>* m = crop.noisy.get();
  ASSERT_EQ(f.filter(1, &m, m, nullptr, k.channels, ins.data(), os.data()), 0);
  const double before = nltest::psnr(*crop.noisy, *crop.clean);
  const double first = nltest::psnr(*outs[0], *crop.clean);
  EXPECT_GT(first - before, k.minGainDb) << "noisy " << before << " dB, filtered " << first << " dB";
  std::printf("sigma %.0f: noisy %.2f dB, filtered %.2f dB\n", k.sigma255, before, first);
  for (int c = 1; c < k.channels; ++c) EXPECT_LE(nltest::maxAbsDiff(*outs[0], *outs[c]), 1e-6);

  // A second pass with the first result as first pass (Wiener weights) keeps the gain.
  ASSERT_EQ(f.setParams(0.f, 1.0f, 3.f, sigma, 1.5f, 0.f, 1.25f, 1, 0.f), 0);
  // Matching on the first pass, shrinking the noisy plane with Wiener weights.
  auto second = nltest::makePlane(128, 128);
  GIMG<float>* firstPass = outs[0].get();
  GIMG<float>* o2 = second.get();
  ASSERT_EQ(f.filter(1, &firstPass, m, firstPass, 1, &m, &o2), 0);
  const double wiener = nltest::psnr(*second, *crop.clean);
  EXPECT_GT(wiener - before, k.minGainDb) << "second pass " << wiener << " dB";
  std::printf("sigma %.0f: second pass with Wiener weights %.2f dB\n", k.sigma255, wiener);
}

TEST(CNLImDnCnFilter, MatchingOnThreePlanesGains) {
  // Three noisy views of one scene (independent noise) share the matching; the first
  // is filtered.
  const float sigma = 20.f / 255.f;
  NoisyCrop crop(sigma, 96);
  auto second = nltest::copyPlane(*crop.clean), third = nltest::copyPlane(*crop.clean);
  nltest::addNoise(*second, sigma, 5);
  nltest::addNoise(*third, sigma, 6);
  GIMG<float>* match[3] = {crop.noisy.get(), second.get(), third.get()};
  auto out = nltest::makePlane(96, 96);
  GIMG<float>* o = out.get();
  GIMG<float>* in = crop.noisy.get();
  CNLImDnCn f;
  setNoiseParams(f, sigma);
  ASSERT_EQ(f.setParams(0.11f, 2.0f, 3.f, sigma, 1.5f, 0.f, 1.25f, 1, 0.f), 0);
  ASSERT_EQ(f.filter(3, match, in, nullptr, 1, &in, &o), 0);
  EXPECT_GT(nltest::psnr(*out, *crop.clean) - nltest::psnr(*crop.noisy, *crop.clean), 4.0);
}

INSTANTIATE_TEST_SUITE_P(Noise, DnCnDenoiseGainTest,
                         ::testing::Values(GainCase{10.f, 1, 3.0}, GainCase{20.f, 1, 4.0}, GainCase{10.f, 3, 3.0}),
                         zvtest::ParamName());

// ---- errors on the walk's threads -----------------------------------------------------------

// Overwrites the guard word behind the weights of every workspace it uses.
class GuardBreaker : public CNLImDnCn {
public:
  using CNLImDnCn::CNLImDnCn;

protected:
  int TFdoABlock(void* workspace, int refX, int refY, int winX, int winY, float e,
                 GIMG<float>& distances) override {
    NLWorkspace& ws = *static_cast<NLWorkspace*>(workspace);
    ws.weightBuffer[ws.guardIndex()] = 0.f;
    return CNLImDnCn::TFdoABlock(workspace, refX, refY, winX, winY, e, distances);
  }
};

class DnCnGuardWordTest : public ::testing::TestWithParam<int> {};

TEST_P(DnCnGuardWordTest, DamagedGuardWordComesOutAsCode103AndOutputsHoldTheInput) {
  ThreadCount threads(GetParam());
  auto noisy = nltest::randomPlane(64, 64, 77);
  auto out = nltest::makePlane(64, 64, -1.f);
  GIMG<float>* m = noisy.get();
  GIMG<float>* o = out.get();
  GuardBreaker f;
  setNoiseParams(f, 0.1f);
  int code = 0;
  try {
    f.filter(1, &m, m, nullptr, 1, &m, &o);
  } catch (int c) {
    code = c;
  }
  EXPECT_EQ(code, ERR_GUARD_WORD);
  EXPECT_EQ(nltest::maxAbsDiff(*out, *noisy), 0.0);
  zv::takeEngineError();
  // The object stays usable.
  CNLImDnCn g;
  setNoiseParams(g, 0.1f);
  EXPECT_EQ(g.filter(1, &m, m, nullptr, 1, &m, &o), 0);
}

INSTANTIATE_TEST_SUITE_P(Threads, DnCnGuardWordTest, ::testing::Values(1, 4, 8), zvtest::ParamName());

}  // namespace

namespace {

class DnCnAllocationFailureTest : public ::testing::TestWithParam<int> {};

TEST_P(DnCnAllocationFailureTest, WorkspaceBufferFailureComesOutAs108AndOutputsHoldTheInput) {
  ThreadCount threads(GetParam());
  auto noisy = nltest::randomPlane(64, 64, 78);
  auto out = nltest::makePlane(64, 64, -1.f);
  GIMG<float>* m = noisy.get();
  GIMG<float>* o = out.get();
  CNLImDnCn f;
  setNoiseParams(f, 0.1f);
  ASSERT_EQ(f.filter(1, &m, m, nullptr, 1, &m, &o), 0);
  // Every primitive allocation now fails: the images fall back to the heap, the
  // workspace's weight buffer cannot be had.
  zvIppFailAllocations(1000);
  int code = 0;
  try {
    f.filter(1, &m, m, nullptr, 1, &m, &o);
  } catch (int c) {
    code = c;
  }
  zvIppFailAllocations(0);
  EXPECT_EQ(code, ERR_SCRATCH_ALLOC);
  EXPECT_EQ(nltest::maxAbsDiff(*out, *noisy), 0.0);
  EXPECT_EQ(f.filter(1, &m, m, nullptr, 1, &m, &o), 0);
}

INSTANTIATE_TEST_SUITE_P(Threads, DnCnAllocationFailureTest, ::testing::Values(1, 4), zvtest::ParamName());

}  // namespace
