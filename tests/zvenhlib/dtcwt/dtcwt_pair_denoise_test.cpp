// Pair denoiser: a plane that passes unchanged, every coefficient's gain against the own
// ramp under an all-zero guide, the size refusals, set-up reuse and a gain temporary
// that cannot be had.
#include "zvenhlib/dtcwt/dtcwt_pair_denoise.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "testkit/float_plane.h"
#include "tests/support/param_names.h"
#include "tests/zvenhlib/dtcwt/dtcwt_coefficients.h"
#include "zvenhlib/dtcwt/dtcwt_tables.h"
#include "zvutils/engine_errors.h"

namespace {

using dtcwt_test::Coeffs;
using dtcwt_test::combinedAfterForward;
using dtcwt_test::combinedFromTreeForm;
using dtcwt_test::forwardOf;
using dtcwt_test::lowpassOf;
using dtcwt_test::wavyPlane;
using zvtest::maxAbsDifference;
using Plane = std::unique_ptr<GIMG<float>>;

constexpr int kW = 96, kH = 80, kLevels = 4;

// ---- planes that pass unchanged ------------------------------------------------------

struct PassCase {
  const char* name;
  bool guideIsTarget;  // else an unrelated plane
  float guideThr, ownThr;
};

class PairPassesUnchanged : public ::testing::TestWithParam<PassCase> {};

// The guide equal to the target with guide threshold 0 gives a guide term |c| / (|c| +
// 1e-10), 1 wherever c is not about 0; own threshold 0 gives an own term of about
// |c| x 1e8. Either way every coefficient keeps gain 1.
TEST_P(PairPassesUnchanged, WithinRounding) {
  const PassCase& c = GetParam();
  Plane target = wavyPlane(kW, kH, 3, 0.05f), other = wavyPlane(kW, kH, 4, 0.05f);
  const Plane before = zvtest::copyPlane(*target);
  const Plane guide = zvtest::copyPlane(c.guideIsTarget ? *target : *other);
  CDTDWT2dDnCR d;
  ASSERT_EQ(d.setup(kW, kH, kLevels), 0);
  ASSERT_EQ(denoise(d, *target, *guide, c.guideThr, c.ownThr, 0.5f), 0);
  EXPECT_LT(maxAbsDifference(*target, *before), 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(Cases, PairPassesUnchanged,
                         ::testing::Values(PassCase{"guideIsTargetLargeOwnThreshold", true, 0.0f, 5.0f},
                                           PassCase{"guideIsTargetBothZero", true, 0.0f, 0.0f},
                                           PassCase{"otherGuideOwnZero", false, 5.0f, 0.0f}),
                         zvtest::ParamName());

// ---- the own ramp under an all-zero guide --------------------------------------------

struct RampCase {
  const char* name;
  float ownThr, gainCtl;
  float ramp;
};

class PairOwnRamp : public ::testing::TestWithParam<RampCase> {};

// A zero guide above its threshold gives a negative guide term everywhere, so each
// coefficient c of level L is scaled by clamp((|c| n_L - t) / (ramp t), 0, 1) with
// t = ownThr x g[L] and n_L the level's normalisation.
TEST_P(PairOwnRamp, EveryCoefficientFollowsTheRamp) {
  const RampCase& c = GetParam();
  const Plane target = wavyPlane(kW, kH, 5, 0.05f, 0.1f);
  const Plane zero = wavyPlane(kW, kH, 6, 0.0f, 0.0f);
  CDTDWT2dDnCR d;
  ASSERT_EQ(d.setup(kW, kH, kLevels), 0);
  d.chromaRamp = c.ramp;
  const auto before = forwardOf(*target, kLevels);
  Plane work = zvtest::copyPlane(*target);
  ASSERT_EQ(denoise(d, *work, *zero, 0.05f, c.ownThr, c.gainCtl), 0);

  float g[6];
  dtcwtLevelGains(c.gainCtl, g);
  int zeroed = 0, kept = 0, between = 0;
  for (int L = 0; L < kLevels; ++L) {
    const float t = c.ownThr * g[L];
    for (int o = 0; o < 6; ++o) {
      const Coeffs b = combinedAfterForward(*before, L, o);
      const Coeffs a = combinedFromTreeForm(*d.transform(CDTDWT2dDnCR::kTarget), L, o);
      for (std::size_t i = 0; i < b.zero.size(); ++i) {
        const float m = std::hypot(b.zero[i], b.one[i]);
        const float raw = (m * levelNorm[L] - t) / (c.ramp * t);
        const float gain = std::clamp(raw, 0.0f, 1.0f);
        ASSERT_NEAR(a.zero[i], b.zero[i] * gain, 2e-4f * m + 1e-6f) << "level " << L << " o " << o;
        ASSERT_NEAR(a.one[i], b.one[i] * gain, 2e-4f * m + 1e-6f);
        if (raw < -1e-3f) {
          ASSERT_EQ(a.zero[i], 0.0f);
          ASSERT_EQ(a.one[i], 0.0f);
          ++zeroed;
        } else if (raw > 1.001f) {
          ++kept;
        } else if (raw > 1e-3f) {
          ++between;
        }
      }
    }
  }
  // The table runs through all three parts of the ramp.
  EXPECT_GT(zeroed, 0);
  EXPECT_GT(kept, 0);
  EXPECT_GT(between, 0);
  EXPECT_EQ(lowpassOf(*d.transform(CDTDWT2dDnCR::kTarget)), lowpassOf(*before));
}

INSTANTIATE_TEST_SUITE_P(Cases, PairOwnRamp,
                         ::testing::Values(RampCase{"defaultRamp", 0.04f, 0.5f, 2.5f},
                                           RampCase{"lowControl", 0.03f, 0.2f, 2.5f},
                                           RampCase{"highControl", 0.2f, 2.0f, 2.5f},
                                           RampCase{"narrowRamp", 0.04f, 0.5f, 1.0f}),
                         zvtest::ParamName());

// ---- refusals and set-up ---------------------------------------------------------------

struct RefusalCase {
  const char* name;
  bool setUp;
  int targetWidth, guideWidth;
};

class PairRefusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(PairRefusal, AnswersFourAndLeavesThePlanes) {
  const RefusalCase& c = GetParam();
  Plane target = wavyPlane(c.targetWidth, kH, 7, 0.05f), guide = wavyPlane(c.guideWidth, kH, 8, 0.05f);
  const Plane targetBefore = zvtest::copyPlane(*target), guideBefore = zvtest::copyPlane(*guide);
  CDTDWT2dDnCR d;
  if (c.setUp) { ASSERT_EQ(d.setup(kW, kH, kLevels), 0); }
  EXPECT_EQ(denoise(d, *target, *guide, 0.05f, 0.05f, 0.5f), 4);
  EXPECT_EQ(maxAbsDifference(*target, *targetBefore), 0.0f);
  EXPECT_EQ(maxAbsDifference(*guide, *guideBefore), 0.0f);
}

INSTANTIATE_TEST_SUITE_P(Cases, PairRefusal,
                         ::testing::Values(RefusalCase{"notSetUp", false, kW, kW},
                                           RefusalCase{"targetSize", true, kW + 2, kW},
                                           RefusalCase{"guideSize", true, kW, kW - 2}),
                         zvtest::ParamName());

TEST(PairSetup, DefaultsAndReuseOfTheTransforms) {
  CDTDWT2dDnCR d;
  EXPECT_EQ(d.width(), 0);
  EXPECT_EQ(d.levels(), 0);
  EXPECT_EQ(d.transform(CDTDWT2dDnCR::kTarget), nullptr);
  EXPECT_FLOAT_EQ(d.chromaRamp, 2.5f);
  for (float cap : d.gainCap) EXPECT_EQ(cap, 1.0f);

  ASSERT_EQ(d.setup(kW, kH, kLevels), 0);
  const CDTDWT2d* target = d.transform(CDTDWT2dDnCR::kTarget);
  const CDTDWT2d* guide = d.transform(CDTDWT2dDnCR::kGuide);
  ASSERT_NE(target, nullptr);
  ASSERT_NE(guide, nullptr);
  EXPECT_EQ(d.setup(kW, kH, kLevels), 0);
  EXPECT_EQ(d.transform(CDTDWT2dDnCR::kTarget), target);  // kept
  EXPECT_EQ(d.transform(CDTDWT2dDnCR::kGuide), guide);
  ASSERT_EQ(d.setup(kW, kH, kLevels - 1), 0);
  EXPECT_EQ(d.levels(), kLevels - 1);

  // 60 x 60 with 6 levels pads to 128 x 128: every plane would be refused.
  EXPECT_EQ(d.setup(60, 60, 6), 9);
  EXPECT_EQ(d.transform(CDTDWT2dDnCR::kTarget), nullptr);
  EXPECT_EQ(d.width(), 0);
  EXPECT_THROW(d.setup(kW, kH, 9), int);
}

// A gain temporary that cannot be had inside the orientation loop comes out after it
// as 102; the target is left as it was and the next call works.
TEST(PairTemporaryFailure, SurfacesAs102AfterTheLoop) {
  const Plane target = wavyPlane(kW, kH, 9, 0.05f), guide = wavyPlane(kW, kH, 10, 0.05f);
  CDTDWT2dDnCR d;
  ASSERT_EQ(d.setup(kW, kH, kLevels), 0);
  Plane warm = zvtest::copyPlane(*target);
  ASSERT_EQ(denoise(d, *warm, *guide, 0.05f, 0.05f, 0.5f), 0);  // level scratch exists from now on
  Plane work = zvtest::copyPlane(*target);
  {
    zv::ImageAllocFailures failing(1, 1);
    try {
      denoise(d, *work, *guide, 0.05f, 0.05f, 0.5f);
      FAIL() << "no failure surfaced";
    } catch (int e) {
      EXPECT_EQ(e, ERR_IMAGE_ALLOC);
    }
  }
  EXPECT_EQ(maxAbsDifference(*work, *target), 0.0f);
  ASSERT_EQ(denoise(d, *work, *guide, 0.05f, 0.05f, 0.5f), 0);
  EXPECT_EQ(maxAbsDifference(*work, *warm), 0.0f);
}

}  // namespace
