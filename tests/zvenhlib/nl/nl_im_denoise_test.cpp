// CNLImDenoise: group limits, refusals, flat planes (a zero threshold), thread
// independence and the denoising gain on a photograph, per channel.
#include "zvenhlib/nl/nl_im_denoise.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <mutex>
#include <vector>

#include "nl_test_support.h"
#include "tests/support/param_names.h"

namespace {

const bool kCheapPlans = (zv::nl::setPlannerFlags(FFTW_ESTIMATE), true);

using nltest::ThreadCount;

struct ExponentCase {
  int exponent, maxGroup;
};

class ImDenoiseExponentTest : public ::testing::TestWithParam<ExponentCase> {};

TEST_P(ImDenoiseExponentTest, GroupLimitFromTheClampedExponent) {
  CNLImDenoise f(GetParam().exponent, 2, 8, 32);
  EXPECT_EQ(f.maxGroup, GetParam().maxGroup);
}

INSTANTIATE_TEST_SUITE_P(Table, ImDenoiseExponentTest,
                         ::testing::Values(ExponentCase{-3, 4}, ExponentCase{1, 4}, ExponentCase{2, 4},
                                           ExponentCase{3, 8}, ExponentCase{4, 16}, ExponentCase{5, 16},
                                           ExponentCase{9, 16}), zvtest::ParamName());

// Reads the group each reference forms: how many entries were searched and whether
// the first three were always taken.
class GroupRecorder : public CNLImDenoise {
public:
  using CNLImDenoise::CNLImDenoise;
  std::mutex mutex;
  std::vector<int> searched;  // entries written after the reference

protected:
  int TFdoABlock(void* workspace, int refX, int refY, int winX, int winY, float e,
                 GIMG<float>& distances) override {
    NLWorkspace& ws = *static_cast<NLWorkspace*>(workspace);
    for (int k = 1; k < kMaxEntries; ++k) ws.d[k] = -1.f;  // marks entries not written
    const int rc = CNLImDenoise::TFdoABlock(workspace, refX, refY, winX, winY, e, distances);
    int n = 0;
    while (n + 1 < kMaxEntries && ws.d[n + 1] >= 0.f) ++n;
    std::lock_guard<std::mutex> lock(mutex);
    searched.push_back(n);
    EXPECT_EQ(rc, 0);
    return rc;
  }
};

struct GrowthCase {
  int exponent;
  bool flat;  // flat plane: every match is as close as the first three
  int minSearched, maxSearched;
};

class ImDenoiseGrowthTest : public ::testing::TestWithParam<GrowthCase> {};

TEST_P(ImDenoiseGrowthTest, GroupsHoldAtLeastFourPatchesAndGrowByQuads) {
  const GrowthCase k = GetParam();
  // Flat planes with weak noise give matches of similar distance; a random plane gives
  // poor matches, so the group stops right after the first three.
  auto plane = k.flat ? nltest::makePlane(64, 64, 0.5f) : nltest::randomPlane(64, 64, 5);
  if (k.flat) nltest::addNoise(*plane, 0.01f, 3);
  auto out = nltest::makePlane(64, 64);
  GIMG<float>* m = plane.get();
  GIMG<float>* o = out.get();
  GroupRecorder f(k.exponent, 2, 8, 32);
  f.groupRatio = k.flat ? 100.f : 0.01f;
  ASSERT_EQ(f.filter(m, 1, &m, &o), 0);
  ASSERT_FALSE(f.searched.empty());
  EXPECT_EQ(*std::min_element(f.searched.begin(), f.searched.end()), k.minSearched);
  EXPECT_EQ(*std::max_element(f.searched.begin(), f.searched.end()), k.maxSearched);
}

INSTANTIATE_TEST_SUITE_P(Cases, ImDenoiseGrowthTest,
                         ::testing::Values(
                             // Limit 4: exactly three matches, whatever their distances.
                             GrowthCase{2, false, 3, 3}, GrowthCase{2, true, 3, 3},
                             // Poor matches stop at the fourth find (written, not used).
                             GrowthCase{3, false, 4, 4}, GrowthCase{4, false, 4, 4},
                             // Close matches fill the group to its limit.
                             GrowthCase{3, true, 7, 7}, GrowthCase{4, true, 15, 15}), zvtest::ParamName());

TEST(CNLImDenoiseFilter, RefusalsLeaveOutputsUntouched) {
  auto a = nltest::randomPlane(40, 40, 1);
  auto small = nltest::randomPlane(40, 39, 2);
  auto tiny = nltest::randomPlane(20, 40, 2);
  auto out = nltest::makePlane(40, 40, -3.f);
  GIMG<float>* ins[5] = {a.get(), a.get(), a.get(), a.get(), a.get()};
  GIMG<float>* o = out.get();
  GIMG<float>* outs[5] = {o, o, o, o, o};
  GIMG<float>* smallP = small.get();
  GIMG<float>* tinyP = tiny.get();
  CNLImDenoise f;
  EXPECT_EQ(f.filter(a.get(), 5, ins, outs), CNLBase::kRefused);
  EXPECT_EQ(f.filter(a.get(), 0, ins, outs), CNLBase::kRefused);
  EXPECT_EQ(f.filter(a.get(), 1, ins, &smallP), CNLImDenoise::kSizeMismatch);
  EXPECT_EQ(f.filter(a.get(), 1, &smallP, outs), CNLImDenoise::kSizeMismatch);
  EXPECT_EQ(f.filter(tiny.get(), 1, &tinyP, &tinyP), CNLBase::kRefused);
  f.rampFactor = 1.f;
  EXPECT_EQ(f.filter(a.get(), 1, ins, outs), CNLBase::kRefused);
  f.rampFactor = 3.f;
  f.noiseSigma[0] = 0.f;
  EXPECT_EQ(f.filter(a.get(), 1, ins, outs), CNLBase::kRefused);
  EXPECT_EQ(nltest::maxAbsDiff(*out, *nltest::makePlane(40, 40, -3.f)), 0.0);
}

TEST(CNLImDenoiseFilter, GroupLimitChangedAfterConstructionIsRefusedAndWalkAloneIsHarmless) {
  auto a = nltest::randomPlane(40, 40, 1);
  auto out = nltest::makePlane(40, 40, -3.f);
  GIMG<float>* m = a.get();
  GIMG<float>* o = out.get();
  CNLImDenoise f(3, 2, 8, 32);
  EXPECT_EQ(f.proc(&m, 1), 0);  // nothing to filter into: nothing happens
  for (int limit : {2, 6, 16, 32}) {
    f.maxGroup = limit;
    EXPECT_EQ(f.filter(m, 1, &m, &o), CNLBase::kRefused) << limit;
  }
  EXPECT_EQ(nltest::maxAbsDiff(*out, *nltest::makePlane(40, 40, -3.f)), 0.0);
  f.maxGroup = 4;
  EXPECT_EQ(f.filter(m, 1, &m, &o), 0);
}

TEST(CNLImDenoiseFilter, FlatPlaneWithZeroThresholdStaysFlatAndFinite) {
  // The reference equals its best match, so the threshold is 0.
  auto flat = nltest::makePlane(40, 48, 0.25f);
  auto out = nltest::makePlane(40, 48);
  GIMG<float>* m = flat.get();
  GIMG<float>* o = out.get();
  CNLImDenoise f;
  ASSERT_EQ(f.filter(m, 1, &m, &o), 0);
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 40; ++x) ASSERT_TRUE(std::isfinite(out->row(y)[x]));
  EXPECT_LE(nltest::maxAbsDiff(*out, *flat), 1e-5);
}

TEST(CNLImDenoiseFilter, ChannelWhollyBelowItsThresholdEndsAtZero) {
  // Every coefficient of channel 0 stays below its threshold: zero weights, a zero
  // contribution, and 0 / (weight + 1e-20) = 0; channel 1 is filtered normally.
  auto noisy = nltest::randomPlane(48, 48, 31);
  auto out0 = nltest::makePlane(48, 48, 5.f), out1 = nltest::makePlane(48, 48, 5.f);
  GIMG<float>* m = noisy.get();
  GIMG<float>* ins[2] = {m, m};
  GIMG<float>* outs[2] = {out0.get(), out1.get()};
  CNLImDenoise f(3, 2, 8, 32);
  f.thresholdScale[0] = 1e6f;
  f.noiseSigma[0] = f.noiseSigma[1] = 0.3f;
  ASSERT_EQ(f.filter(m, 2, ins, outs), 0);
  EXPECT_EQ(nltest::maxAbsDiff(*out0, *nltest::makePlane(48, 48, 0.f)), 0.0);
  EXPECT_LT(nltest::maxAbsDiff(*out1, *noisy), 1.0);
  EXPECT_GT(nltest::maxAbsDiff(*out1, *nltest::makePlane(48, 48, 0.f)), 0.1);
}

struct Photo {
  explicit Photo(float sigma, int size = 128) {
    clean = nltest::loadLumaCrop(nltest::dataPath("astronaut.png"), 160, 40, size, size);
    noisy = nltest::copyPlane(*clean);
    nltest::addNoise(*noisy, sigma, 99);
  }
  nltest::Plane clean, noisy;
};

TEST(CNLImDenoiseFilter, OutputDoesNotDependOnTheThreadCount) {
  Photo photo(20.f / 255.f, 80);
  CNLImDenoise f(3, 2, 8, 32);
  f.noiseSigma[0] = 20.f / 255.f;
  GIMG<float>* m = photo.noisy.get();
  auto one = nltest::makePlane(80, 80), many = nltest::makePlane(80, 80);
  GIMG<float>* o1 = one.get();
  GIMG<float>* o8 = many.get();
  {
    ThreadCount t(1);
    ASSERT_EQ(f.filter(m, 1, &m, &o1), 0);
  }
  {
    ThreadCount t(8);
    ASSERT_EQ(f.filter(m, 1, &m, &o8), 0);
  }
  // Every sample receives its additions in one order.
  EXPECT_EQ(nltest::maxAbsDiff(*one, *many), 0.0);
}

struct GainCase {
  float sigma255;
  double minGainDb;
};

class ImDenoiseDenoiseGainTest : public ::testing::TestWithParam<GainCase> {};

TEST_P(ImDenoiseDenoiseGainTest, EachChannelGainsWithItsOwnNoiseLevel) {
  const float sigma = GetParam().sigma255 / 255.f;
  Photo photo(sigma);
  // Channel 1 is the clean plane told to expect almost no noise: it must stay close.
  CNLImDenoise f(3, 2, 8, 32);
  f.noiseSigma[0] = sigma;
  f.noiseSigma[1] = 1e-4f;
  GIMG<float>* m = photo.noisy.get();
  auto out0 = nltest::makePlane(128, 128), out1 = nltest::makePlane(128, 128);
  GIMG<float>* ins[2] = {photo.noisy.get(), photo.clean.get()};
  GIMG<float>* outs[2] = {out0.get(), out1.get()};
  ASSERT_EQ(f.filter(m, 2, ins, outs), 0);
  const double before = nltest::psnr(*photo.noisy, *photo.clean);
  const double after = nltest::psnr(*out0, *photo.clean);
  EXPECT_GT(after - before, GetParam().minGainDb) << before << " dB -> " << after << " dB";
  std::printf("sigma %.0f: noisy %.2f dB, filtered %.2f dB, clean channel %.2f dB\n", GetParam().sigma255,
              before, after, nltest::psnr(*out1, *photo.clean));
  EXPECT_GT(nltest::psnr(*out1, *photo.clean), 45.0);
}

INSTANTIATE_TEST_SUITE_P(Noise, ImDenoiseDenoiseGainTest, ::testing::Values(GainCase{10.f, 2.5}, GainCase{20.f, 3.5}),
                                                          zvtest::ParamName());

}  // namespace
