// Plane denoiser: set-up reuse, size checks, every coefficient's gain under both energy
// rules against a scalar model, the identity and hard-threshold corners, the lowpass
// left alone, and the PSNR gained on a noisy photograph's luma.
#include "zvenhlib/dtcwt/dtcwt_denoise.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "testkit/float_plane.h"
#include "tests/support/param_names.h"
#include "testkit/photo_plane.h"
#include "tests/zvenhlib/dtcwt/dtcwt_coefficients.h"
#include "zvutils/engine_errors.h"

namespace {

using dtcwt_test::Coeffs;
using dtcwt_test::combinedAfterForward;
using dtcwt_test::combinedFromTreeForm;
using dtcwt_test::forwardOf;
using dtcwt_test::wavyPlane;
using Plane = std::unique_ptr<GIMG<float>>;

constexpr int kW = 90, kH = 70, kLevels = 3;

enum class Rule { Smooth, Denoise };

struct ShrinkCase {
  const char* label;
  Rule rule;
  float a, b;  // sigma (Smooth), or lo and hi (denoise)
};

// The scalar model of both rules on one coefficient's energy.
float modelGain(const ShrinkCase& c, double energy) {
  if (c.rule == Rule::Smooth) return float(std::max(energy - double(c.a) * c.a, 0.0) / (energy + 1e-14));
  const double lo = c.a, hi = c.a > c.b ? c.a + 1e-7 : c.b;
  const double ramp = hi * hi + 1e-10 - lo * lo;
  return float(std::clamp((energy - lo * lo) / ramp, 0.0, 1.0));
}

int run(const ShrinkCase& c, CDTDWT2dDenoise& d, GIMG<float>& plane) {
  return c.rule == Rule::Smooth ? Smooth(d, plane, c.a) : denoise(d, plane, c.a, c.b);
}

class PlaneShrink : public ::testing::TestWithParam<ShrinkCase> {};

TEST_P(PlaneShrink, EveryCoefficientFollowsTheModel) {
  const ShrinkCase& c = GetParam();
  Plane plane = wavyPlane(kW, kH, 5, 0.05f);
  const auto before = forwardOf(*plane, kLevels);
  CDTDWT2dDenoise d;
  ASSERT_EQ(d.setup(kW, kH, kLevels), 0);
  ASSERT_EQ(run(c, d, *plane), 0);
  int zeroed = 0, kept = 0;
  for (int L = 0; L < kLevels; ++L)
    for (int o = 0; o < 6; ++o) {
      const Coeffs b = combinedAfterForward(*before, L, o);
      const Coeffs a = combinedFromTreeForm(*d.transform(), L, o);
      for (std::size_t i = 0; i < b.zero.size(); ++i) {
        const double energy = double(b.zero[i]) * b.zero[i] + double(b.one[i]) * b.one[i];
        const float gain = modelGain(c, energy);
        // Near a ramp's ends float energies may fall either side: compare loosely there.
        const float scale = float(std::sqrt(energy));
        ASSERT_NEAR(a.zero[i], b.zero[i] * gain, 1e-4f * scale + 1e-6f) << "level " << L << " o " << o;
        ASSERT_NEAR(a.one[i], b.one[i] * gain, 1e-4f * scale + 1e-6f);
        if (energy < double(c.a) * c.a * (1 - 1e-4)) {  // below sigma or lo
          ASSERT_EQ(a.zero[i], 0.0f);  // exactly, both parts
          ASSERT_EQ(a.one[i], 0.0f);
          ++zeroed;
        } else if (gain == 1.0f) {
          ++kept;
        }
      }
    }
  EXPECT_EQ(dtcwt_test::lowpassOf(*d.transform()), dtcwt_test::lowpassOf(*before));
  RecordProperty("zeroed", zeroed);
  RecordProperty("kept", kept);
}

INSTANTIATE_TEST_SUITE_P(Cases, PlaneShrink,
                         ::testing::Values(ShrinkCase{"smoothSigma0", Rule::Smooth, 0.0f, 0.0f},
                                           ShrinkCase{"smooth", Rule::Smooth, 0.06f, 0.0f},
                                           ShrinkCase{"denoiseRamp", Rule::Denoise, 0.04f, 0.12f},
                                           ShrinkCase{"denoiseZero", Rule::Denoise, 0.0f, 0.0f},
                                           ShrinkCase{"denoiseLoAboveHiIsHard", Rule::Denoise, 0.08f, 0.02f}),
                         zvtest::ParamName());

class PlaneIdentity : public ::testing::TestWithParam<ShrinkCase> {};

// Sigma 0, or lo = hi = 0, keep every coefficient: the plane comes back as it was.
TEST_P(PlaneIdentity, ThePlaneComesBackWithinRounding) {
  Plane plane = wavyPlane(kW, kH, 6, 0.05f);
  Plane original = zvtest::copyPlane(*plane);
  CDTDWT2dDenoise d;
  ASSERT_EQ(d.setup(kW, kH, kLevels), 0);
  ASSERT_EQ(run(GetParam(), d, *plane), 0);
  EXPECT_LT(zvtest::maxAbsDifference(*plane, *original), 2e-6f);
}

INSTANTIATE_TEST_SUITE_P(Cases, PlaneIdentity,
                         ::testing::Values(ShrinkCase{"smoothSigma0", Rule::Smooth, 0.0f, 0.0f},
                                           ShrinkCase{"denoiseLoHiZero", Rule::Denoise, 0.0f, 0.0f}),
                         zvtest::ParamName());

// A threshold above every coefficient leaves the plane's last-level lowpass alone.
TEST(PlaneDenoise, HugeLoLeavesTheLowpassOnly) {
  Plane plane = wavyPlane(kW, kH, 7, 0.05f);
  auto expected = forwardOf(*plane, kLevels);
  for (int L = 0; L < kLevels; ++L)
    for (int o = 0; o < 6; ++o)
      for (bool part : {true, false}) {
        GIMG<float>* b = expected->band(L, o, part);
        for (int y = 0; y < b->roiHeight; ++y) std::fill(b->row(y), b->row(y) + b->roiWidth, 0.0f);
      }
  ASSERT_EQ(expected->inverse(false), 0);
  Plane lowpassOnly = std::make_unique<GIMG<float>>(kW, kH);
  expected->input().copyOut(lowpassOnly->data, lowpassOnly->step, ImgSize(kW, kH));

  CDTDWT2dDenoise d;
  ASSERT_EQ(d.setup(kW, kH, kLevels), 0);
  ASSERT_EQ(denoise(d, *plane, 1e6f, 2e6f), 0);
  EXPECT_EQ(zvtest::maxAbsDifference(*plane, *lowpassOnly), 0.0f);
}

TEST(PlaneDenoise, SetUpKeepsTheTransformForTheSameValuesAndRebuildsForOthers) {
  CDTDWT2dDenoise d;
  EXPECT_EQ(d.transform(), nullptr);
  EXPECT_EQ(d.width() + d.height() + d.levels(), 0);
  ASSERT_EQ(d.setup(kW, kH, kLevels), 0);
  const CDTDWT2d* first = d.transform();
  ASSERT_EQ(d.setup(kW, kH, kLevels), 0);
  EXPECT_EQ(d.transform(), first);
  ASSERT_EQ(d.setup(kW, kH, 2), 0);
  EXPECT_EQ(d.transform()->levels(), 2);
  EXPECT_EQ(d.levels(), 2);
  EXPECT_EQ(d.setup(60, 60, 6), 9);  // padded to 128 x 128, every plane would be refused
  EXPECT_EQ(d.transform(), nullptr);
  EXPECT_THROW(d.setup(64, 64, 8), int);
}

// Kept means not built again: with image allocations failing, the same set-up still
// answers 0.
TEST(PlaneDenoise, SetUpWithTheSameValuesAllocatesNothing) {
  CDTDWT2dDenoise d;
  ASSERT_EQ(d.setup(kW, kH, kLevels), 0);
  zv::ImageAllocFailures failing(1 << 20, 1 << 20);
  EXPECT_EQ(d.setup(kW, kH, kLevels), 0);
  EXPECT_THROW(d.setup(kW, kH, 2), int);
  EXPECT_EQ(d.transform(), nullptr);
}

// A gain temporary that cannot be had comes out of the parallel loop as 102 after it;
// the plane is left as it was.
TEST_P(PlaneShrink, ATemporaryThatCannotBeHadSurfacesAs102) {
  Plane plane = wavyPlane(kW, kH, 9, 0.05f);
  Plane original = zvtest::copyPlane(*plane), warm = zvtest::copyPlane(*plane);
  CDTDWT2dDenoise d;
  ASSERT_EQ(d.setup(kW, kH, kLevels), 0);
  ASSERT_EQ(run(GetParam(), d, *warm), 0);  // the level filters' scratch exists from now on
  {
    zv::ImageAllocFailures failing(1, 1);
    try {
      run(GetParam(), d, *plane);
      FAIL() << "no failure surfaced";
    } catch (int e) {
      EXPECT_EQ(e, ERR_IMAGE_ALLOC);
    }
  }
  EXPECT_EQ(zvtest::maxAbsDifference(*plane, *original), 0.0f);
}

struct SizeCase {
  const char* label;
  bool setUp;
  int w, h;
};

class PlaneRefusal : public ::testing::TestWithParam<SizeCase> {};

TEST_P(PlaneRefusal, AnswersFourAndLeavesThePlane) {
  const SizeCase& c = GetParam();
  CDTDWT2dDenoise d;
  if (c.setUp) {
    ASSERT_EQ(d.setup(kW, kH, kLevels), 0);
  }
  Plane plane = wavyPlane(c.w, c.h, 8, 0.05f);
  Plane original = zvtest::copyPlane(*plane);
  EXPECT_EQ(Smooth(d, *plane, 0.1f), 4);
  EXPECT_EQ(denoise(d, *plane, 0.1f, 0.2f), 4);
  EXPECT_EQ(zvtest::maxAbsDifference(*plane, *original), 0.0f);
}

INSTANTIATE_TEST_SUITE_P(Cases, PlaneRefusal,
                         ::testing::Values(SizeCase{"notSetUp", false, kW, kH},
                                           SizeCase{"narrower", true, kW - 2, kH},
                                           SizeCase{"taller", true, kW, kH + 2}),
                         zvtest::ParamName());

// ---------------- quality on a photograph ----------------

struct QualityCase {
  const char* label;
  float sigma;
  double floorDb;  // measured gain less a margin
};

class PlaneQuality : public ::testing::TestWithParam<QualityCase> {};

// A 400 x 400 luma tile (the plane-smoothing pass's tile) with noise of one sigma on the
// 0..255 scale; the ramp runs from 1.5 to 3 sigma in magnitude.
TEST_P(PlaneQuality, DenoiseGainsPsnrOnANoisyLuma) {
  const QualityCase& c = GetParam();
  constexpr int kTile = 400;
  Plane clean = zvtest::photoLuma("astronaut.png", 56, 40, kTile, kTile, 255.0f);
  Plane noisy = zvtest::copyPlane(*clean);
  zvtest::addGaussianNoise(*noisy, c.sigma, 21);
  const double before = zvtest::psnr(*noisy, *clean, 255.0);
  CDTDWT2dDenoise d;
  ASSERT_EQ(d.setup(kTile, kTile, 2), 0);
  ASSERT_EQ(denoise(d, *noisy, 1.5f * c.sigma, 3.0f * c.sigma), 0);
  const double after = zvtest::psnr(*noisy, *clean, 255.0);
  RecordProperty("psnr_before", std::to_string(before));
  RecordProperty("psnr_after", std::to_string(after));
  std::printf("luma sigma %.0f: %.2f dB -> %.2f dB (gain %.2f dB)\n", c.sigma, before, after, after - before);
  EXPECT_GT(after - before, c.floorDb);
}

INSTANTIATE_TEST_SUITE_P(Cases, PlaneQuality,
                         ::testing::Values(QualityCase{"sigma10", 10.0f, 3.0}, QualityCase{"sigma25", 25.0f, 4.2}),
                         zvtest::ParamName());

}  // namespace
