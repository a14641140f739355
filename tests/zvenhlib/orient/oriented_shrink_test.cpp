// Oriented shrinkage rules A to C: when they refuse to work, the stated gain identities
// checked against sums of single-orientation responses, the kept border, and noise
// removal on a noisy edge image.
#include "zvenhlib/orient/oriented_shrink.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tests/support/param_names.h"
#include "tests/zvenhlib/orient/orient_test_util.h"

using namespace orient_test;

namespace {

// Zero sigmas switch the base off, so the rules work on the image values themselves and the
// expected results need no base added back.
const float kNoBase[2] = {0.0f, 0.0f};
// Eight entries cover the larger bank; the same array is passed for type 4 as well.
const float kOnes[8] = {1, 1, 1, 1, 1, 1, 1, 1};

// ---------------------------------------------------------------- refusals

enum class Member { A, AP3, B, BP3, C, D, DP3 };

// Not every member reads every field: t and a reach the A forms and BP3, B takes only t, C takes t
// and power, and the band forms use fixed arrays instead.
struct RefuseCase {
  std::string name;
  Member member;
  int width, height, type;
  float t, a;
  int power;
  int expect;
};

class Refusals : public ::testing::TestWithParam<RefuseCase> {};

// Both a single plane and a three-plane image are built for each case, though the member under
// test touches just one. After a refusal both are compared with their copies; for an accepted case
// only the return value is checked.
TEST_P(Refusals, ReturnZeroAndLeaveTheImageAlone) {
  const RefuseCase c = GetParam();
  ImgBuf<short, 1> img, before;
  fillNoisy(img, c.width, c.height, 500.0, 7);
  img.copyTo(before);
  ImgBufP3<short> p3, p3before;
  p3.alloc(c.width, c.height);
  // Offsets of 0, 100 and 200 make the planes differ, so mixing them up would show in the
  // comparison.
  for (int p = 0; p < 3; ++p)
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x) p3.at(p, x, y) = short(img.at(x, y) + 100 * p);
  p3.copyTo(p3before);
  const float sigma[2] = {2.0f, 2.0f};
  const float t3[3] = {c.t, c.t, c.t}, s3[3] = {c.a, c.a, c.a};
  // Twelve entries serve the three-plane form with four bands, three times four; the single-plane
  // form needs four. The same array doubles as the second parameter set, since only acceptance or
  // refusal matters here.
  const float bandT[12] = {300, 300, 300, 300, 300, 300, 300, 300, 300, 300, 300, 300};
  const float bandUpper[4] = {1, 1, 1, 1};
  const int median = 2;  // must not run either when nothing is done
  // Starts outside the two expected results, so a member without a case in the switch would fail
  // the check.
  int r = -1;
  switch (c.member) {
    case Member::A: r = orientedShrink(img, sigma, median, c.t, c.a, 1.0f, 0.1f, c.type); break;
    case Member::AP3: r = orientedShrink(p3, sigma, median, t3, s3, 1.0f, 0.1f, c.type); break;
    case Member::B: r = orientedShrinkBlend(img, sigma, median, c.t, 1.0f, 0.5f, kOnes, 0.1f, c.type); break;
    case Member::BP3: r = orientedShrinkBlend(p3, sigma, median, t3, s3, 1.0f, 0.5f, kOnes, 0.1f, c.type); break;
    case Member::C: r = orientedShrinkPow(img, sigma, median, c.power, c.t, 1.0f, kOnes, c.type); break;
    case Member::D: r = orientedShrinkBands(img, median, bandT, bandT, bandUpper, 0.1f, c.type, 4); break;
    case Member::DP3: r = orientedShrinkBands(p3, median, bandT, bandT, bandUpper, 0.1f, c.type, 4); break;
  }
  EXPECT_EQ(r, c.expect);
  if (c.expect == 0) {
    EXPECT_TRUE(sameShorts(img, before));
    for (int p = 0; p < 3; ++p)
      for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x) ASSERT_EQ(p3.at(p, x, y), p3before.at(p, x, y));
  }
}

// The size limits are tested from both sides and in each dimension: rules A to C refuse 16 and
// accept 17, the band rule refuses 24 and accepts 25. With a border of 8 on each side, 17 leaves
// exactly one pixel to work on. A zero threshold or a zero second parameter refuses too, as does a
// power below 1.
INSTANTIATE_TEST_SUITE_P(
    Members, Refusals,
    ::testing::Values(RefuseCase{"A_16x100", Member::A, 16, 100, 4, 300, 3, 3, 0},
                      RefuseCase{"A_100x16", Member::A, 100, 16, 8, 300, 3, 3, 0},
                      RefuseCase{"A_17x17", Member::A, 17, 17, 4, 300, 3, 3, 1},
                      RefuseCase{"A_type6", Member::A, 40, 40, 6, 300, 3, 3, 0},
                      RefuseCase{"A_zeroThresholdLargeA", Member::A, 40, 40, 4, 0, 3, 3, 0},
                      RefuseCase{"A_zeroThresholdSmallA", Member::A, 40, 40, 4, 0, 0.3f, 3, 0},
                      RefuseCase{"A_zeroA", Member::A, 40, 40, 4, 300, 0, 3, 0},
                      RefuseCase{"AP3_16x100", Member::AP3, 16, 100, 4, 300, 3, 3, 0},
                      RefuseCase{"AP3_type6", Member::AP3, 40, 40, 6, 300, 3, 3, 0},
                      RefuseCase{"B_16x100", Member::B, 16, 100, 4, 300, 3, 3, 0},
                      RefuseCase{"B_type6", Member::B, 40, 40, 6, 300, 3, 3, 0},
                      RefuseCase{"BP3_100x16", Member::BP3, 100, 16, 8, 300, 3, 3, 0},
                      RefuseCase{"C_16x100", Member::C, 16, 100, 4, 300, 3, 3, 0},
                      RefuseCase{"C_type6", Member::C, 40, 40, 6, 300, 3, 3, 0},
                      RefuseCase{"C_power0", Member::C, 40, 40, 4, 300, 3, 0, 0},
                      RefuseCase{"C_powerNegative", Member::C, 40, 40, 8, 300, 3, -2, 0},
                      RefuseCase{"C_17x17", Member::C, 17, 17, 8, 300, 3, 3, 1},
                      RefuseCase{"D_24x100", Member::D, 24, 100, 4, 300, 3, 3, 0},
                      RefuseCase{"D_100x24", Member::D, 100, 24, 4, 300, 3, 3, 0},
                      RefuseCase{"D_25x25", Member::D, 25, 25, 4, 300, 3, 3, 1},
                      RefuseCase{"D_type6", Member::D, 40, 40, 6, 300, 3, 3, 0},
                      RefuseCase{"DP3_24x24", Member::DP3, 24, 24, 8, 300, 3, 3, 0},
                      RefuseCase{"DP3_type6", Member::DP3, 40, 40, 6, 300, 3, 3, 0}),
    zvtest::ParamName());

// ---------------------------------------------------------------- rule A

struct FixedGainCase {
  int type;
  float sigma;  // 0: no base
  float gain;   // lower = upper = gain
};

// Equal bounds take the energy-dependent part out of the gain, so the result can be predicted from
// sumEven alone.
class RuleAFixedGain : public ::testing::TestWithParam<FixedGainCase> {};

// With lower = upper every gain is that value: R = gain x the sum of the even responses.
TEST_P(RuleAFixedGain, SumsEvenResponses) {
  const FixedGainCase c = GetParam();
  ImgBuf<short, 1> img, in, base;
  fillNoisy(img, 48, 40, 400.0, 11);
  img.copyTo(in);
  ImgBuf<float, 1> v, sum;
  if (c.sigma > 0) {
    img.copyTo(base);
    ImgBuf<short, 1> work;
    // The base is smoothed in 16 bits, so it holds whole numbers. The detail plane has to be
    // formed from that rounded base, because the same base is added back in the expected value.
    base.gaussSmooth(c.sigma, c.sigma, work);
    v.alloc(img.size);
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x) v.at(x, y) = float(in.at(x, y) - base.at(x, y));
  } else {
    in.convertTo(v);
  }
  sumEven(v, c.type, sum);
  const float sigma[2] = {c.sigma, c.sigma};
  // Threshold 250 and parameter 3 cannot affect the result while the bounds are equal, but they
  // must not be zero or the call would refuse.
  ASSERT_EQ(orientedShrink(img, sigma, 0, 250.0f, 3.0f, c.gain, c.gain, c.type), 1);
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) {
      // Outside the frame the input pixel itself is kept, not its smoothed base. Inside, the
      // scaled sum is rounded before the integer base is added.
      int expect = in.at(x, y);
      if (inFrame(x, y, img.size))
        expect = int(std::lround(c.gain * sum.at(x, y))) + (c.sigma > 0 ? base.at(x, y) : 0);
      // One grey level of slack absorbs differences in rounding between this sum and the one in
      // the library.
      ASSERT_NEAR(img.at(x, y), expect, 1) << x << "," << y;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, RuleAFixedGain,
                         ::testing::Values(FixedGainCase{4, 0, 0.1f}, FixedGainCase{8, 0, 0.1f},
                                           FixedGainCase{4, 2, 0.1f}, FixedGainCase{8, 4, 0.5f},
                                           FixedGainCase{4, 1, 1.0f}), zvtest::ParamName());

// A constant plane without a base: C = value x the even kernel's sum, O = 0.
TEST(RuleA, ConstantPlaneGivesKernelSums) {
  for (int type : {4, 8}) {
    const OrientedBank& b = *orientedBank(type);
    double kernelSums = 0;
    for (int k = 0; k < b.orientations; ++k)
      for (int i = 0; i < b.size * b.size; ++i) kernelSums += b.even(k)[i];
    ImgBuf<short, 1> img;
    img.alloc(40, 36);
    img.fill(1000);
    // Unit bounds pin the gain, so a flat 1000 becomes about 1030 for type 4 and 1040 for type 8,
    // following the bank sums stated in the kernel tests.
    ASSERT_EQ(orientedShrink(img, kNoBase, 0, 10.0f, 3.0f, 1.0f, 1.0f, type), 1);
    EXPECT_NEAR(img.at(20, 18), 1000.0 * kernelSums, 1.0) << type;
    // Pixel (8, 8) is the first one inside the border and must already have the full response,
    // while (7, 7) still holds its input. Together they fix the border width at 8.
    EXPECT_NEAR(img.at(8, 8), 1000.0 * kernelSums, 1.0) << type;
    EXPECT_EQ(img.at(7, 7), 1000) << type;
  }
}

TEST(RuleA, ThreePlanesWithFixedGainSumEachPlane) {
  ImgBufP3<short> img, in;
  img.alloc(44, 40);
  for (int p = 0; p < 3; ++p) {
    ImgBuf<short, 1> plane;
    fillNoisy(plane, 44, 40, 300.0, 20 + p);
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 44; ++x) img.at(p, x, y) = short(plane.at(x, y) / (p + 1));
  }
  img.copyTo(in);
  // Each plane gets its own threshold, yet the equal bounds of 0.1 must make these differences
  // vanish from the result.
  const float t[3] = {100, 200, 300}, s[3] = {3, 3, 3};
  ASSERT_EQ(orientedShrink(img, kNoBase, 0, t, s, 0.1f, 0.1f, 8), 1);
  for (int p = 0; p < 3; ++p) {
    ImgBuf<float, 1> v, sum;
    v.alloc(44, 40);
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 44; ++x) v.at(x, y) = in.at(p, x, y);
    sumEven(v, 8, sum);
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 44; ++x) {
        const int expect = inFrame(x, y, img.size) ? int(std::lround(0.1f * sum.at(x, y))) : in.at(p, x, y);
        ASSERT_NEAR(img.at(p, x, y), expect, 1) << p << ":" << x << "," << y;
      }
  }
}

// ---------------------------------------------------------------- rule B

// lower = 1 forces every gain to 1: beta 0 gives gain x sum C; beta 1 (w = 1) gives
// gain x (sum E C)(sum E) / sum E^2.
TEST(RuleB, UnitGainsGiveTheStatedBlends) {
  // Only the two ends of the blend are checked, because each has a closed form that needs no
  // knowledge of the individual gains.
  for (float beta : {0.0f, 1.0f}) {
    ImgBuf<short, 1> img, in;
    fillNoisy(img, 40, 40, 300.0, 5);
    img.copyTo(in);
    ImgBuf<float, 1> v;
    in.convertTo(v);
    const OrientedBank& b = *orientedBank(4);
    ImgBuf<float, 1> C, O, sc, sec, se, see;
    // Running sums per pixel over the orientations: the even responses, energy times even
    // response, energy, and squared energy.
    for (auto* p : {&sc, &sec, &se, &see}) {
      p->alloc(40, 40);
      p->fill(0.0f);
    }
    for (int k = 0; k < 4; ++k) {
      orientedResponse(v, b, k, C, O);
      for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) {
          // The energy is the sum of magnitudes of the quadrature pair, the same measure the rule
          // C check uses.
          const float e = std::fabs(C.at(x, y)) + std::fabs(O.at(x, y));
          sc.at(x, y) += C.at(x, y);
          sec.at(x, y) += e * C.at(x, y);
          se.at(x, y) += e;
          see.at(x, y) += e * e;
        }
    }
    const float gain = 0.8f;
    ASSERT_EQ(orientedShrinkBlend(img, kNoBase, 0, 100.0f, gain, beta, kOnes, 1.0f, 4), 1);
    // Covers just the pixels inside the border of 8, where the formula applies; the kept border is
    // left to other tests.
    for (int y = 8; y < 32; ++y)
      for (int x = 8; x < 32; ++x) {
        // With equal energies both ends agree. With energies 3, 1, 0, 0 the second form gives (3
        // C0 + C1) * 4 / 10 = 1.2 C0 + 0.4 C1, so the stronger orientation is favoured. The tiny
        // term in the divisor avoids 0 / 0 where nothing responds.
        const double expect = beta == 0.0f ? gain * sc.at(x, y)
                                           : gain * double(sec.at(x, y)) * se.at(x, y) / (1e-20 + see.at(x, y));
        // The relative part of the tolerance matters for large values: at 10000 it adds one more
        // grey level.
        ASSERT_NEAR(img.at(x, y), expect, 1.0 + 1e-4 * std::fabs(expect)) << beta << ":" << x << "," << y;
      }
  }
}

TEST(RuleB, ThreePlanesWithUnitGainsSumEachPlanePlusBase) {
  ImgBufP3<short> img, in, base;
  img.alloc(40, 40);
  for (int p = 0; p < 3; ++p) {
    ImgBuf<short, 1> plane;
    fillNoisy(plane, 40, 40, 300.0, 30 + p);
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 40; ++x) img.at(p, x, y) = plane.at(x, y);
  }
  img.copyTo(in);
  img.copyTo(base);
  // Smoothing along one axis only makes the test sensitive to swapped sigmas. It also requires a
  // base to be used when just one of the two is zero.
  const float sx[3] = {2, 2, 2}, sy[3] = {0, 0, 0};
  ImgBuf<short, 1> work;
  base.gaussSmooth(sx, sy, work);
  const float sigma[2] = {2.0f, 0.0f};
  const float t[3] = {50, 50, 50}, s[3] = {1, 1, 1};
  // Beta 0 with a lower bound of 1 reduces the rule to a plain sum of even responses, so the joint
  // treatment of the planes must leave no trace.
  ASSERT_EQ(orientedShrinkBlend(img, sigma, 0, t, s, 1.0f, 0.0f, kOnes, 1.0f, 4), 1);
  for (int p = 0; p < 3; ++p) {
    ImgBuf<float, 1> v, sum;
    v.alloc(40, 40);
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 40; ++x) v.at(x, y) = float(in.at(p, x, y) - base.at(p, x, y));
    sumEven(v, 4, sum);
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 40; ++x) {
        const int expect =
            inFrame(x, y, img.size) ? int(std::lround(sum.at(x, y))) + base.at(p, x, y) : in.at(p, x, y);
        ASSERT_NEAR(img.at(p, x, y), expect, 1) << p << ":" << x << "," << y;
      }
  }
}

// ---------------------------------------------------------------- rule C

class RuleCPower : public ::testing::TestWithParam<int> {};

// Recomputes the rule in double from single-orientation responses: gain * sum(g C) * sum(E) /
// sum(g E). The normalisation cancels any factor common to all g, so if the shaped gains are equal
// the result is simply gain * sum(C).
TEST_P(RuleCPower, MatchesEnergyNormalisedShapedGains) {
  const int power = GetParam();
  ImgBuf<short, 1> img, in;
  fillNoisy(img, 40, 36, 300.0, 9);
  img.copyTo(in);
  ImgBuf<float, 1> v;
  in.convertTo(v);
  const OrientedBank& b = *orientedBank(8);
  const float t = 150.0f, gain = 0.9f;
  // Unequal weights expose a wrong orientation index. They act before the shaping, so a weight of
  // 0.5 counts as 0.25 under power 4.
  const float w[8] = {1, 0.5f, 1, 2, 1, 1, 0.25f, 1};
  // The small starting values keep the quotient defined where all energies are zero.
  std::vector<double> A(40 * 36, 0.0), D(40 * 36, 1e-12), G(40 * 36, 1e-12);
  ImgBuf<float, 1> C, O;
  for (int k = 0; k < 8; ++k) {
    orientedResponse(v, b, k, C, O);
    for (int y = 0; y < 36; ++y)
      for (int x = 0; x < 40; ++x) {
        const double e = std::fabs(C.at(x, y)) + std::fabs(O.at(x, y));
        // The floor keeps the argument positive below the threshold, as the roots need. If all
        // orientations are below it, power 3 still normalises to a full-size result, but power 4
        // squares 1e-9 to 1e-18, the 1e-12 in the divisor dominates, and the response fades to
        // almost nothing.
        const double xk = w[k] * std::max(e - t, 1e-9);
        // The power selects an exponent rather than being one: 1 to 5 mean 1/4, 1/2, 1, 2 and 4,
        // and other values count as 1. For xk = 16 that gives 2, 4, 16, 256 and 65536.
        const double g = power == 1   ? std::pow(xk, 0.25)
                         : power == 2 ? std::sqrt(xk)
                         : power == 4 ? xk * xk
                         : power == 5 ? xk * xk * xk * xk
                                      : xk;
        A[y * 40 + x] += g * C.at(x, y);
        D[y * 40 + x] += g * e;
        G[y * 40 + x] += e;
      }
  }
  ASSERT_EQ(orientedShrinkPow(img, kNoBase, 0, power, t, gain, w, 8), 1);
  for (int y = 0; y < 36; ++y)
    for (int x = 0; x < 40; ++x) {
      const double expect = inFrame(x, y, img.size) ? gain * A[y * 40 + x] * G[y * 40 + x] / D[y * 40 + x]
                                                    : double(in.at(x, y));
      ASSERT_NEAR(img.at(x, y), expect, 1.0 + 1e-3 * std::fabs(expect)) << x << "," << y;
    }
}

// The value 9 takes the same fallback branch as 3, confirming that positive powers beyond 5 are
// accepted and act linearly.
INSTANTIATE_TEST_SUITE_P(Powers, RuleCPower, ::testing::Values(1, 2, 3, 4, 5, 9), zvtest::ParamName());

// ---------------------------------------------------------------- noise

struct NoiseCase {
  std::string name;
  Member member;
  int type;
  double minGain;  // required ratio of mean squared errors before / after
};

class NoiseReduction : public ::testing::TestWithParam<NoiseCase> {};

// A step edge with a diagonal ridge under Gaussian noise of 500: thresholds near the
// noise's response energy keep the structures and pull the noise down.
TEST_P(NoiseReduction, NoisyEdgeImageComesCloserToTheClean) {
  const NoiseCase c = GetParam();
  const int w = 72, h = 64;
  ImgBuf<short, 1> img;
  fillNoisy(img, w, h, 500.0, 3);
  // Captures the image by reference, so the same lambda measures it before and after filtering.
  // The margin of 12 leaves out the border, which is not filtered and would hide part of the gain;
  // 48 by 40 pixels remain.
  const auto mse = [&] {
    double se = 0;
    int n = 0;
    for (int y = 12; y < h - 12; ++y)
      for (int x = 12; x < w - 12; ++x, ++n) {
        const double d = img.at(x, y) - cleanEdge(x, y, w);
        se += d * d;
      }
    return se / n;
  };
  // With noise of 500 this is near 250000, so a required ratio of 3 means an error below roughly
  // 83000 afterwards, or about 289 grey levels RMS.
  const double before = mse();
  const float sigma[2] = {1.0f, 1.0f};
  const float w8[8] = {1, 1, 1, 1, 1, 1, 1, 1};
  const float bandT[4] = {20, 40, 100, 200}, bandS[4] = {2, 2, 2, 2}, upper[4] = {1, 1, 1, 1};
  int r = 0;
  switch (c.member) {
    case Member::A: r = orientedShrink(img, sigma, 0, 250.0f, 2.0f, 1.0f, 0.1f, c.type); break;
    case Member::B: r = orientedShrinkBlend(img, sigma, 0, 200.0f, 1.0f, 0.5f, w8, 0.1f, c.type); break;
    // Power 4 squares the excess over the threshold, so where all energies stay below 600 the
    // detail nearly vanishes and the smoothed base remains.
    case Member::C: r = orientedShrinkPow(img, sigma, 0, 4, 600.0f, 1.0f, w8, c.type); break;
    // The band form takes no sigma argument; the one declared above applies to rules A to C only.
    case Member::D: r = orientedShrinkBands(img, 0, bandT, bandS, upper, 0.1f, c.type, 4); break;
    // The three-plane members are not handled here: r stays 0 and the assertion below fails, so
    // such a case cannot pass unnoticed.
    default: break;
  }
  ASSERT_EQ(r, 1);
  const double after = mse();
  EXPECT_GT(before / after, c.minGain) << before << " -> " << after;
}

// Each rule runs with both banks on the same seed and must meet the same ratio, so the thresholds
// above have to suit four and eight orientations alike.
INSTANTIATE_TEST_SUITE_P(Rules, NoiseReduction,
                         ::testing::Values(NoiseCase{"A4", Member::A, 4, 3.0}, NoiseCase{"A8", Member::A, 8, 3.0},
                                           NoiseCase{"B4", Member::B, 4, 3.0}, NoiseCase{"B8", Member::B, 8, 3.0},
                                           NoiseCase{"C4", Member::C, 4, 3.0}, NoiseCase{"C8", Member::C, 8, 3.0},
                                           NoiseCase{"D4", Member::D, 4, 3.0}, NoiseCase{"D8", Member::D, 8, 3.0}),
                         zvtest::ParamName());

}  // namespace
