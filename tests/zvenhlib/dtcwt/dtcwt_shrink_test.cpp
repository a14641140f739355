// Wavelet shrinkage drivers: set-up reuse and refusals, size checks, the factor
// rules seen on the modified coefficients, and the effect on noisy planes.
#include "zvenhlib/dtcwt/dtcwt_shrink.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "testkit/float_plane.h"
#include "tests/support/param_names.h"
#include "tests/zvenhlib/dtcwt/dtcwt_coefficients.h"
#include "zvutils/engine_errors.h"

namespace {

using dtcwt_test::Coeffs;
using dtcwt_test::combinedAfterForward;
using dtcwt_test::combinedFromTreeForm;
using dtcwt_test::forwardOf;
using zvtest::maxAbsDifference;
using zvtest::meanSquaredError;

std::unique_ptr<GIMG<float>> makePlane(int w, int h, unsigned seed, float noise, float amplitude = 0.2f) {
  return dtcwt_test::wavyPlane(w, h, seed, noise, amplitude);
}

TEST(DtcwtChromaShrink, InitReusesTransformsAndRefusesLevelsThatDoNotFit) {
  DtcwtChromaShrink s;
  ASSERT_EQ(s.init(70, 50, 3), 0);
  const CDTDWT2d* first = s.transform(0);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(s.init(70, 50, 3), 0);
  EXPECT_EQ(s.transform(0), first);
  EXPECT_EQ(s.levels(), 3);

  // 60 x 60 with 6 levels pads to 128 x 128: every plane would be refused.
  EXPECT_EQ(s.init(60, 60, 6), 9);
  EXPECT_EQ(s.transform(0), nullptr);
  EXPECT_EQ(s.width(), 0);
  EXPECT_EQ(s.levels(), 0);
  EXPECT_THROW(s.init(64, 64, 8), int);
  EXPECT_THROW(s.init(64, 64, 0), int);
}

TEST(DtcwtChromaShrink, ApplyRefusesWithoutSetUpOrWithAnotherSize) {
  DtcwtChromaShrink s;
  auto l0 = makePlane(48, 40, 1, 0.01f), l1 = makePlane(48, 40, 2, 0.01f);
  auto c1 = makePlane(48, 40, 3, 0.01f), c2 = makePlane(48, 40, 4, 0.01f);
  auto c1Before = zvtest::copyPlane(*c1), c2Before = zvtest::copyPlane(*c2);
  EXPECT_EQ(s.apply(*l0, *l1, *c1, *c2, 0.1f, 0.1f, 0.5f, 0.0f, 0.5f), 4);

  ASSERT_EQ(s.init(48, 40, 2), 0);
  auto other = makePlane(48, 44, 5, 0.01f);
  EXPECT_EQ(s.apply(*other, *l1, *c1, *c2, 0.1f, 0.1f, 0.5f, 0.0f, 0.5f), 4);
  EXPECT_EQ(s.apply(*l0, *l1, *other, *c2, 0.1f, 0.1f, 0.5f, 0.0f, 0.5f), 4);
  EXPECT_EQ(maxAbsDifference(*c1, *c1Before), 0.0f);
  EXPECT_EQ(maxAbsDifference(*c2, *c2Before), 0.0f);
}

// t1 = 0: above level 0 every coefficient of the first plane is multiplied by the
// level's largest factor; level 0 follows the luma ratio (1 for unchanged luma).
struct ShrinkSize {
  int w, h, levels;
};
void PrintTo(const ShrinkSize& c, std::ostream* os) { *os << c.w << "x" << c.h << "_levels" << c.levels; }

class DtcwtChromaZeroThreshold : public ::testing::TestWithParam<ShrinkSize> {};

// Seven levels reach beyond the six per-level gains: the coarsest levels use the
// last one.
TEST_P(DtcwtChromaZeroThreshold, MultipliesByTheLevelCap) {
  const int w = GetParam().w, h = GetParam().h, levels = GetParam().levels;
  DtcwtChromaShrink s;
  ASSERT_EQ(s.init(w, h, levels), 0);
  auto luma = makePlane(w, h, 11, 0.05f);
  auto lumaAfter = zvtest::copyPlane(*luma);
  auto c1 = makePlane(w, h, 12, 0.05f), c2 = makePlane(w, h, 13, 0.05f);
  auto reference = forwardOf(*c1, levels);
  ASSERT_EQ(s.apply(*luma, *lumaAfter, *c1, *c2, 0.0f, 0.2f, 1.0f, 0.0f, 0.5f), 0);
  for (int L = 0; L < levels; ++L)
    for (int o = 0; o < 6; ++o) {
      const Coeffs before = combinedAfterForward(*reference, L, o);
      const Coeffs after = combinedFromTreeForm(*s.transform(2), L, o);
      const float factor = L == 0 ? 1.0f : s.gainCap[L];
      for (size_t i = 0; i < before.zero.size(); ++i) {
        ASSERT_NEAR(after.zero[i], before.zero[i] * factor, 1e-5f) << "L " << L << " o " << o;
        ASSERT_NEAR(after.one[i], before.one[i] * factor, 1e-5f) << "L " << L << " o " << o;
      }
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, DtcwtChromaZeroThreshold,
                         ::testing::Values(ShrinkSize{64, 48, 3}, ShrinkSize{130, 140, 7}), zvtest::ParamName());

// Unchanged luma and no bias: R = 1, so no colour-difference coefficient is made
// smaller, whatever its own threshold; level 0 is left as it was.
TEST(DtcwtChromaShrink, UnchangedLumaNeverAttenuates) {
  const int w = 72, h = 40, levels = 3;
  DtcwtChromaShrink s;
  ASSERT_EQ(s.init(w, h, levels), 0);
  auto luma = makePlane(w, h, 21, 0.05f);
  auto lumaAfter = zvtest::copyPlane(*luma);
  auto c1 = makePlane(w, h, 22, 0.05f), c2 = makePlane(w, h, 23, 0.05f);
  auto ref1 = forwardOf(*c1, levels), ref2 = forwardOf(*c2, levels);
  auto c1Before = zvtest::copyPlane(*c1);
  ASSERT_EQ(s.apply(*luma, *lumaAfter, *c1, *c2, 5.0f, 5.0f, 1.0f, 0.0f, 0.5f), 0);
  const CDTDWT2d* refs[2] = {ref1.get(), ref2.get()};
  for (int c = 0; c < 2; ++c)
    for (int L = 0; L < levels; ++L)
      for (int o = 0; o < 6; ++o) {
        const Coeffs before = combinedAfterForward(*refs[c], L, o);
        const Coeffs after = combinedFromTreeForm(*s.transform(2 + c), L, o);
        for (size_t i = 0; i < before.zero.size(); ++i) {
          const float mb = std::hypot(before.zero[i], before.one[i]);
          const float ma = std::hypot(after.zero[i], after.one[i]);
          ASSERT_GE(ma, mb * (1.0f - 1e-4f) - 1e-6f);
          if (L == 0) { ASSERT_NEAR(ma, mb, 1e-5f + 1e-4f * mb); }
        }
      }
  // With the caps at 1 everywhere the plane comes back unchanged.
  DtcwtChromaShrink flat;
  for (float& g : flat.gainCap) g = 1.0f;
  ASSERT_EQ(flat.init(w, h, levels), 0);
  auto c1Again = zvtest::copyPlane(*c1Before), c2Again = makePlane(w, h, 23, 0.05f);
  ASSERT_EQ(flat.apply(*luma, *lumaAfter, *c1Again, *c2Again, 5.0f, 5.0f, 1.0f, 0.0f, 0.5f), 0);
  EXPECT_LT(maxAbsDifference(*c1Again, *c1Before), 1e-4f);
}

// Where the luma filter removed everything, colour-difference noise below the
// threshold goes too: the noisy plane moves towards its clean version.
TEST(DtcwtChromaShrink, RemovesChromaNoiseWhereLumaWasFlattened) {
  const int w = 96, h = 64, levels = 3;
  const float sigma = 0.03f;
  DtcwtChromaShrink s;
  ASSERT_EQ(s.init(w, h, levels), 0);
  auto lumaBefore = makePlane(w, h, 31, sigma, 0.0f);
  auto lumaAfter = makePlane(w, h, 31, 0.0f, 0.0f);  // all zero
  auto clean = makePlane(w, h, 32, 0.0f, 0.1f);
  auto noisy = makePlane(w, h, 32, sigma, 0.1f);
  auto other = makePlane(w, h, 33, sigma, 0.1f);
  const double before = meanSquaredError(*noisy, *clean);
  ASSERT_EQ(s.apply(*lumaBefore, *lumaAfter, *noisy, *other, 3 * sigma, 3 * sigma, 0.1f, 0.0f,
                    0.1f),
            0);
  const double after = meanSquaredError(*noisy, *clean);
  EXPECT_LT(after, 0.5 * before) << before << " -> " << after;
}

TEST(DtcwtGuidedShrink, ZeroThresholdsKeepThePlane) {
  const int w = 50, h = 38, levels = 2;
  DtcwtGuidedShrink s;
  auto plane = makePlane(w, h, 41, 0.05f), ref = makePlane(w, h, 42, 0.05f);
  EXPECT_EQ(s.apply(*plane, *ref, 0.0f, 0.0f, 0.5f), 4);  // not set up
  ASSERT_EQ(s.init(w, h, levels), 0);
  auto before = zvtest::copyPlane(*plane);
  auto small = makePlane(w - 2, h, 43, 0.0f);
  EXPECT_EQ(s.apply(*plane, *small, 0.0f, 0.0f, 0.5f), 4);
  EXPECT_EQ(maxAbsDifference(*plane, *before), 0.0f);
  ASSERT_EQ(s.apply(*plane, *ref, 0.0f, 0.0f, 0.5f), 0);
  EXPECT_LT(maxAbsDifference(*plane, *before), 1e-5f);
}

TEST(DtcwtGuidedShrink, LargeOwnThresholdWithFlatReferenceRemovesNoise) {
  const int w = 96, h = 64, levels = 3;
  const float sigma = 0.03f;
  DtcwtGuidedShrink s;
  ASSERT_EQ(s.init(w, h, levels), 0);
  auto clean = makePlane(w, h, 51, 0.0f, 0.1f);
  auto noisy = makePlane(w, h, 51, sigma, 0.1f);
  auto flatRef = makePlane(w, h, 52, 0.0f, 0.0f);
  const double before = meanSquaredError(*noisy, *clean);
  ASSERT_EQ(s.apply(*noisy, *flatRef, 0.0f, 3 * sigma, 0.1f), 0);
  EXPECT_LT(meanSquaredError(*noisy, *clean), 0.5 * before);
}

}  // namespace
