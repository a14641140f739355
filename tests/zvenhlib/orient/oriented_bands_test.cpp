// Rule D (band split of the responses) and the base/detail split: response borders are
// zero, fixed gains telescope back to the responses, the border holds the base.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "tests/support/param_names.h"
#include "tests/zvenhlib/orient/orient_test_util.h"
#include "zvenhlib/orient/oriented_shrink.h"

using namespace orient_test;

namespace {

// Whatever the response images held before, outside the frame they come back 0.
TEST(OrientedResponse, BorderIsZeroEvenOverOldContents) {
  for (int type : {4, 8}) {
    ImgBuf<float, 1> v, C, O;
    fillNoisy(v, 40, 33, 300.0, 1);
    C.alloc(40, 33);
    O.alloc(40, 33);
    C.fill(std::numeric_limits<float>::quiet_NaN());
    O.fill(std::numeric_limits<float>::quiet_NaN());
    const OrientedBank& b = *orientedBank(type);
    for (int k = 0; k < b.orientations; ++k) {
      orientedResponse(v, b, k, C, O);
      for (int y = 0; y < 33; ++y)
        for (int x = 0; x < 40; ++x) {
          ASSERT_TRUE(std::isfinite(C.at(x, y)) && std::isfinite(O.at(x, y)));
          if (!inFrame(x, y, v.size)) { ASSERT_TRUE(C.at(x, y) == 0.0f && O.at(x, y) == 0.0f) << x << "," << y; }
        }
    }
  }
}

TEST(OrientedBands, BandCountFollowsKind) {
  EXPECT_EQ(orientedBandCount(2), 2);
  EXPECT_EQ(orientedBandCount(3), 3);
  EXPECT_EQ(orientedBandCount(4), 4);
  EXPECT_EQ(orientedBandCount(0), 4);
  EXPECT_EQ(orientedBandCount(9), 4);
}

struct BandCase {
  int type, kind;
  float gain;  // lower = every upper = gain
  float baseSigma;
};

class BandsFixedGain : public ::testing::TestWithParam<BandCase> {};

// With every gain g the bands of each response sum back to it: R = base + g sum C.
TEST_P(BandsFixedGain, PlaneIsBasePlusScaledResponses) {
  const BandCase c = GetParam();
  ImgBuf<float, 1> img, base, v, sum;
  fillNoisy(img, 60, 52, 400.0, 4);
  img.copyTo(base);
  base.gaussSmooth16(c.baseSigma, c.baseSigma);
  v.alloc(img.size);
  for (int y = 0; y < 52; ++y)
    for (int x = 0; x < 60; ++x) v.at(x, y) = img.at(x, y) - base.at(x, y);
  sumEven(v, c.type, sum);
  const float t[4] = {200, 100, 50, 25}, s[4] = {2, 2, 2, 2};
  const float upper[4] = {c.gain, c.gain, c.gain, c.gain};
  ASSERT_EQ(orientedShrinkBands(img, t, s, upper, c.gain, c.type, c.kind), 1);
  for (int y = 0; y < 52; ++y)
    for (int x = 0; x < 60; ++x) {
      const float expect = base.at(x, y) + (inFrame(x, y, img.size) ? c.gain * sum.at(x, y) : 0.0f);
      ASSERT_NEAR(img.at(x, y), expect, 0.05f) << x << "," << y;
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, BandsFixedGain,
                         ::testing::Values(BandCase{4, 2, 1.0f, 4}, BandCase{8, 3, 1.0f, 5}, BandCase{4, 4, 0.5f, 6},
                                           BandCase{8, 7, 1.0f, 6}, BandCase{4, 3, 0.0f, 5}), zvtest::ParamName());

// Each band is clamped by its own upper bound: running once per band with only that
// band's bound at 1 (the others at 0, so they drop out) and adding the details gives
// the result with every bound at 1, and no single band is the whole response.
TEST(OrientedBands, PerBandGainsAddUpToTheUnitResult) {
  for (int kind : {2, 3, 4}) {
    const int n = orientedBandCount(kind);
    ImgBuf<float, 1> input, all;
    fillNoisy(input, 56, 48, 400.0, 12);
    input.copyTo(all);
    const float t[4] = {100, 100, 100, 100}, s[4] = {2, 2, 2, 2}, ones[4] = {1, 1, 1, 1};
    ASSERT_EQ(orientedShrinkBands(all, t, s, ones, 0.0f, 8, kind), 1);
    ImgBuf<float, 1> base;
    input.copyTo(base);
    base.gaussSmooth16(kind == 2 ? 4.0f : kind == 3 ? 5.0f : 6.0f, kind == 2 ? 4.0f : kind == 3 ? 5.0f : 6.0f);
    std::vector<double> sum(56 * 48, 0.0);
    for (int i = 0; i < n; ++i) {
      ImgBuf<float, 1> one;
      input.copyTo(one);
      float upper[4] = {0, 0, 0, 0};
      upper[i] = 1;
      ASSERT_EQ(orientedShrinkBands(one, t, s, upper, 0.0f, 8, kind), 1);
      double bandEnergy = 0, diffToAll = 0;
      for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 56; ++x) {
          const double d = one.at(x, y) - base.at(x, y);
          sum[std::size_t(y * 56 + x)] += d;
          bandEnergy += d * d;
          diffToAll += std::fabs(one.at(x, y) - all.at(x, y));
        }
      EXPECT_GT(bandEnergy, 1.0) << kind << ":" << i;
      EXPECT_GT(diffToAll, 1.0) << kind << ":" << i;
    }
    for (int y = 0; y < 48; ++y)
      for (int x = 0; x < 56; ++x)
        ASSERT_NEAR(base.at(x, y) + sum[std::size_t(y * 56 + x)], all.at(x, y), 0.05) << kind << ":" << x << "," << y;
  }
}

// Three planes with unit gains: each plane is its own base plus its own responses.
TEST(OrientedBands, ThreePlaneFloatFormMatchesBasePlusResponsesPerPlane) {
  ImgBufP3<float> img, base;
  img.alloc(56, 50);
  for (int p = 0; p < 3; ++p) {
    ImgBuf<float, 1> plane;
    fillNoisy(plane, 56, 50, 300.0, 40 + p);
    for (int y = 0; y < 50; ++y)
      for (int x = 0; x < 56; ++x) img.at(p, x, y) = plane.at(x, y) * (1.0f + 0.5f * p);
  }
  img.copyTo(base);
  ImgBufP3<float> in;
  img.copyTo(in);
  in.gaussSmoothTo(base, 5.0f);
  float t[9], s[9];
  for (int i = 0; i < 9; ++i) t[i] = 100.0f + i, s[i] = 2.0f;
  const float upper[3] = {1, 1, 1};
  ASSERT_EQ(orientedShrinkBands(img, t, s, upper, 1.0f, 4, 3), 1);
  for (int p = 0; p < 3; ++p) {
    ImgBuf<float, 1> v, sum;
    v.alloc(56, 50);
    for (int y = 0; y < 50; ++y)
      for (int x = 0; x < 56; ++x) v.at(x, y) = in.at(p, x, y) - base.at(p, x, y);
    sumEven(v, 4, sum);
    for (int y = 0; y < 50; ++y)
      for (int x = 0; x < 56; ++x) {
        const float expect = base.at(p, x, y) + (inFrame(x, y, img.size) ? sum.at(x, y) : 0.0f);
        ASSERT_NEAR(img.at(p, x, y), expect, 0.05f) << p << ":" << x << "," << y;
      }
  }
}

// The 16-bit forms: median, then the float form, rounded back over the whole plane.
TEST(OrientedBands, SixteenBitFormsRoundTheFloatForm) {
  ImgBuf<short, 1> img;
  fillNoisy(img, 48, 48, 300.0, 8);
  ImgBuf<short, 1> filtered;
  img.copyTo(filtered);
  filtered.median(2);
  ImgBuf<float, 1> f;
  filtered.convertTo(f);
  const float t[4] = {300, 300, 300, 300}, s[4] = {2, 2, 2, 2}, upper[4] = {1.5f, 1, 0.5f, 0.2f};
  ASSERT_EQ(orientedShrinkBands(f, t, s, upper, 0.1f, 8, 4), 1);
  ASSERT_EQ(orientedShrinkBands(img, 2, t, s, upper, 0.1f, 8, 4), 1);
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 48; ++x) ASSERT_NEAR(img.at(x, y), f.at(x, y), 0.5f + 1e-6f) << x << "," << y;

  ImgBufP3<short> p3;
  p3.alloc(48, 48);
  for (int p = 0; p < 3; ++p)
    for (int y = 0; y < 48; ++y)
      for (int x = 0; x < 48; ++x) p3.at(p, x, y) = filtered.at(x, y);
  float t3[12], s3[12];
  for (int i = 0; i < 12; ++i) t3[i] = 300, s3[i] = 2;
  ASSERT_EQ(orientedShrinkBands(p3, 0, t3, s3, upper, 0.1f, 8, 4), 1);
  // Three equal planes: the joint gain of three planes equals one plane's gain.
  for (int p = 0; p < 3; ++p)
    for (int y = 0; y < 48; ++y)
      for (int x = 0; x < 48; ++x) ASSERT_NEAR(p3.at(p, x, y), f.at(x, y), 2.0f) << p << ":" << x << "," << y;
}

// ---------------------------------------------------------------- base split

TEST(SplitBase, PlaneBecomesDetailAndSumsBack) {
  for (float sigma : {0.3f, 1.0f, 3.0f}) {
    ImgBuf<float, 1> plane, in, base;
    fillNoisy(plane, 30, 26, 200.0, 2);
    plane.copyTo(in);
    ASSERT_EQ(splitBase(plane, base, sigma), 1);
    ImgBuf<float, 1> expectBase;
    in.copyTo(expectBase);
    expectBase.gaussSmooth16(sigma, sigma);
    for (int y = 0; y < 26; ++y)
      for (int x = 0; x < 30; ++x) {
        ASSERT_EQ(base.at(x, y), expectBase.at(x, y));
        ASSERT_NEAR(plane.at(x, y) + base.at(x, y), in.at(x, y), 1e-3f);
      }
  }
}

TEST(SplitBase, ThreePlanesSequentialAndParallelAgree) {
  for (float sigma : {0.3f, 2.0f}) {
    ImgBufP3<float> a, b, baseA, baseB, in;
    a.alloc(34, 30);
    for (int p = 0; p < 3; ++p) {
      ImgBuf<float, 1> plane;
      fillNoisy(plane, 34, 30, 200.0, 50 + p);
      for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 34; ++x) a.at(p, x, y) = plane.at(x, y);
    }
    a.copyTo(b);
    a.copyTo(in);
    ASSERT_EQ(splitBase(a, baseA, sigma, false), 1);
    ASSERT_EQ(splitBase(b, baseB, sigma, true), 1);
    for (int p = 0; p < 3; ++p)
      for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 34; ++x) {
          ASSERT_EQ(a.at(p, x, y), b.at(p, x, y));
          ASSERT_NEAR(a.at(p, x, y) + baseA.at(p, x, y), in.at(p, x, y), 1e-3f);
          if (sigma < 0.4f) { ASSERT_EQ(a.at(p, x, y), 0.0f); }  // skipped smoothing: all base
        }
  }
}

}  // namespace
