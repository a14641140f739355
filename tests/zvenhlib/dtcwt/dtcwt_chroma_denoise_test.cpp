// Chroma denoiser: set-up reuse and refusals, size checks, every coefficient's gain in
// both forms against a plain scalar model (modes per level, ramps, caps, thresholds
// and gain controls), and the chroma PSNR gained on a noisy photograph.
#include "zvenhlib/dtcwt/dtcwt_chroma_denoise.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "testkit/float_plane.h"
#include "tests/support/param_names.h"
#include "testkit/photo_plane.h"
#include "testkit/png_rgb.h"
#include "platform/omp/thread_count_scope.h"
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
using Plane = std::unique_ptr<GIMG<float>>;

constexpr int kW = 96, kH = 80, kLevels = 4;

// The planes of one run, kept as they were before it.
struct Planes {
  Plane reference, guide, cb, cr;
};

Planes testPlanes(float guideAmplitude, float chromaAmplitude, float chromaNoise) {
  Planes p;
  p.reference = wavyPlane(kW, kH, 7, 0.08f, guideAmplitude);
  p.guide = wavyPlane(kW, kH, 7, 0.02f, guideAmplitude);
  p.cb = wavyPlane(kW, kH, 8, chromaNoise, chromaAmplitude);
  p.cr = wavyPlane(kW, kH, 9, chromaNoise, chromaAmplitude);
  return p;
}

// ---------------- the scalar model ----------------

enum class Flags { Default, OwnOnly, Neither };

struct GainCase {
  const char* label;
  bool fourPlanes;
  Flags flags;
  float cbThr, crThr, chromaCtl, guideThr, guideCtl;
  int chromaRow, guideRow;  // the gain-table row the control selects; -1: interpolated
  float guideAmplitude = 0.2f, chromaAmplitude = 0.1f, chromaNoise = 0.05f;
};

void levelGainsOf(float control, int row, float gains[6]) {
  if (row < 0) {
    dtcwtLevelGains(control, gains);
  } else {
    for (int k = 0; k < 6; ++k) gains[k] = dtcwtGainTable[row][k];
  }
}

float ramp(float magnitude, float threshold, float width) {
  return (magnitude - threshold) * (1.0f / (width * threshold + 1e-15f));
}

// Gain before clamping of one coefficient; negative means clearly zeroed.
struct ModelGain {
  float raw;
  float clamped;
};

class ChromaGains : public ::testing::TestWithParam<GainCase> {};

TEST_P(ChromaGains, EveryCoefficientFollowsTheModel) {
  const GainCase& c = GetParam();
  Planes p = testPlanes(c.guideAmplitude, c.chromaAmplitude, c.chromaNoise);
  CDTDWT2dDnCbCr d;
  ASSERT_EQ(d.setup(kW, kH, kLevels, c.fourPlanes), 0);
  if (c.flags == Flags::OwnOnly) std::fill(std::begin(d.useGuide), std::end(d.useGuide), false);
  if (c.flags == Flags::Neither) {
    std::fill(std::begin(d.useGuide), std::end(d.useGuide), false);
    std::fill(std::begin(d.useOwn), std::end(d.useOwn), false);
  }
  const auto refT = forwardOf(*p.reference, kLevels), guideT = forwardOf(*p.guide, kLevels);
  const std::unique_ptr<CDTDWT2d> chromaT[2] = {forwardOf(*p.cb, kLevels), forwardOf(*p.cr, kLevels)};
  const bool useGuide[8] = {d.useGuide[0], d.useGuide[1], d.useGuide[2], d.useGuide[3]};
  const bool useOwn[8] = {d.useOwn[0], d.useOwn[1], d.useOwn[2], d.useOwn[3]};

  Plane cb = zvtest::copyPlane(*p.cb), cr = zvtest::copyPlane(*p.cr);
  const int r = c.fourPlanes ? denoiseC(d, *p.reference, *p.guide, *cb, *cr, c.cbThr, c.crThr, c.chromaCtl,
                                        c.guideThr, c.guideCtl)
                             : denoiseC(d, *p.guide, *cb, *cr, c.cbThr, c.crThr, c.chromaCtl, c.guideThr,
                                        c.guideCtl);
  ASSERT_EQ(r, 0);

  float gG[6], gC[6];
  levelGainsOf(c.guideCtl, c.guideRow, gG);
  levelGainsOf(c.chromaCtl, c.chromaRow, gC);
  const float own[2] = {c.cbThr, c.crThr};
  int zeroed = 0, capped = 0, between = 0;
  for (int L = 0; L < kLevels; ++L) {
    const float tg = c.guideThr / levelNorm[L] * gG[L];
    const bool guideMode = c.fourPlanes ? L == 0 : useGuide[L] && !useOwn[L];
    const bool ownMode = !c.fourPlanes && useOwn[L] && !useGuide[L];
    for (int o = 0; o < 6; ++o) {
      const Coeffs g = combinedAfterForward(*guideT, L, o), ref = combinedAfterForward(*refT, L, o);
      for (int k = 0; k < 2; ++k) {
        const Coeffs before = combinedAfterForward(*chromaT[k], L, o);
        const Coeffs after = combinedFromTreeForm(*d.transform(CDTDWT2dDnCbCr::kCb + k), L, o);
        const float tc = own[k] / levelNorm[L] * gC[L];
        for (std::size_t i = 0; i < before.zero.size(); ++i) {
          const float gm = std::hypot(g.zero[i], g.one[i]);
          const float guideTerm = c.fourPlanes ? (gm - tg) / (std::hypot(ref.zero[i], ref.one[i]) + 1e-15f)
                                               : ramp(gm, tg, d.guideRamp);
          const float ownTerm = ramp(std::hypot(before.zero[i], before.one[i]), tc, d.chromaRamp);
          const float raw = guideMode ? guideTerm : ownMode ? ownTerm : std::max(guideTerm, ownTerm);
          const float gain = std::clamp(raw, 0.0f, d.gainCap[L]);
          const float scale = std::hypot(before.zero[i], before.one[i]);
          ASSERT_NEAR(after.zero[i], before.zero[i] * gain, 2e-4f * scale + 1e-6f)
              << "cb/cr " << k << " level " << L << " o " << o << " raw gain " << raw;
          ASSERT_NEAR(after.one[i], before.one[i] * gain, 2e-4f * scale + 1e-6f);
          if (raw < -1e-3f) {
            ASSERT_EQ(after.zero[i], 0.0f);  // exactly, both parts
            ASSERT_EQ(after.one[i], 0.0f);
            ++zeroed;
          } else if (raw > d.gainCap[L] + 1e-3f) {
            ++capped;
          } else if (raw > 1e-3f) {
            ++between;
          }
        }
      }
    }
  }
  // The lowpass of the last level is never touched.
  EXPECT_EQ(lowpassOf(*d.transform(CDTDWT2dDnCbCr::kCb)), lowpassOf(*chromaT[0]));
  RecordProperty("zeroed", zeroed);
  RecordProperty("capped", capped);
  RecordProperty("between", between);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ChromaGains,
    ::testing::Values(
        GainCase{"allThresholdsZero", false, Flags::Default, 0, 0, 0.1f, 0, 0.1f, -1, -1},
        GainCase{"typical", false, Flags::Default, 0.06f, 0.1f, 0.35f, 0.08f, 0.25f, -1, -1},
        GainCase{"controlsAtRowZero", false, Flags::Default, 0.06f, 0.1f, 0.2f, 0.08f, 0.2f, 0, 0},
        GainCase{"controlsAtRowNineteen", false, Flags::Default, 0.6f, 1.0f, 2.0f, 0.8f, 2.0f, 19, 19},
        GainCase{"negativeGuideThreshold", false, Flags::Default, 0.06f, 0.1f, 0.35f, -0.05f, 0.35f, -1, -1},
        GainCase{"negativeChromaThreshold", false, Flags::Default, -0.05f, 0.1f, 0.35f, 0.08f, 0.35f, -1, -1},
        GainCase{"weakChromaStrongGuide", false, Flags::Default, 1.0f, 1.0f, 0.1f, 0.01f, 0.1f, -1, -1, 0.5f,
                 0.01f, 0.005f},
        GainCase{"ownEverywhere", false, Flags::OwnOnly, 0.06f, 0.1f, 0.35f, 0.08f, 0.25f, -1, -1},
        GainCase{"neitherFlagCombines", false, Flags::Neither, 0.06f, 0.1f, 0.35f, 0.08f, 0.25f, -1, -1},
        GainCase{"fourPlanesTypical", true, Flags::Default, 0.06f, 0.1f, 0.35f, 0.02f, 0.25f, -1, -1},
        GainCase{"fourPlanesZeroThresholds", true, Flags::Default, 0, 0, 0.1f, 0, 0.1f, -1, -1},
        GainCase{"fourPlanesIgnoreTheFlags", true, Flags::OwnOnly, 0.06f, 0.1f, 0.35f, 0.02f, 0.25f, -1, -1},
        GainCase{"fourPlanesNegativeGuideThreshold", true, Flags::Default, 0.06f, 0.1f, 0.35f, -0.05f, 0.35f,
                 -1, -1}),
    zvtest::ParamName());

// ---------------- the level modes seen directly ----------------

// Ratio |after| / |before| of every coefficient of subband level L of cb.
std::vector<float> gainsOfLevel(const CDTDWT2dDnCbCr& d, const CDTDWT2d& before, int L) {
  std::vector<float> gains;
  for (int o = 0; o < 6; ++o) {
    const Coeffs b = combinedAfterForward(before, L, o);
    const Coeffs a = combinedFromTreeForm(*d.transform(CDTDWT2dDnCbCr::kCb), L, o);
    for (std::size_t i = 0; i < b.zero.size(); ++i)
      gains.push_back(std::hypot(a.zero[i], a.one[i]) / std::hypot(b.zero[i], b.one[i]));
  }
  return gains;
}

void expectAll(const std::vector<float>& gains, float value, float tol, int level) {
  for (float g : gains) ASSERT_NEAR(g, value, tol) << "level " << level;
}

TEST(ChromaModes, ZeroThresholdsScaleTheFinestLevelsByTheirCapsAndKeepTheLowpass) {
  Planes p = testPlanes(0.2f, 0.1f, 0.05f);
  const auto before = forwardOf(*p.cb, kLevels);
  CDTDWT2dDnCbCr d;
  ASSERT_EQ(d.setup(kW, kH, kLevels, false), 0);
  ASSERT_EQ(denoiseC(d, *p.guide, *p.cb, *p.cr, 0, 0, 0.5f, 0, 0.5f), 0);
  const float caps[kLevels] = {1.3f, 1.1f, 1.05f, 1.0f};
  for (int L = 0; L < kLevels; ++L) expectAll(gainsOfLevel(d, *before, L), caps[L], 1e-4f, L);
  EXPECT_EQ(lowpassOf(*d.transform(CDTDWT2dDnCbCr::kCb)), lowpassOf(*before));
}

// Level 1 takes the larger of the guide's and the chroma's own term: a chroma far
// below its threshold keeps the cap under a strong guide, while at level 2 (own
// mode) the same chroma is removed exactly.
TEST(ChromaModes, WeakChromaSurvivesUnderAStrongGuideOnlyWhereTheGuideCounts) {
  Planes p = testPlanes(0.5f, 0.01f, 0.005f);
  const auto before = forwardOf(*p.cb, kLevels);
  CDTDWT2dDnCbCr d;
  ASSERT_EQ(d.setup(kW, kH, kLevels, false), 0);
  ASSERT_EQ(denoiseC(d, *p.guide, *p.cb, *p.cr, 5.0f, 5.0f, 0.1f, 1e-6f, 0.1f), 0);
  expectAll(gainsOfLevel(d, *before, 0), 1.3f, 1e-4f, 0);
  expectAll(gainsOfLevel(d, *before, 1), 1.1f, 1e-4f, 1);
  for (int L = 2; L < kLevels; ++L) expectAll(gainsOfLevel(d, *before, L), 0.0f, 0.0f, L);
}

// Each orientation is one thread's work on its own subbands: the thread count
// changes nothing.
TEST(ChromaModes, OneThreadAndFourGiveTheSameBits) {
  Plane out[2][2];
  for (int run = 0; run < 2; ++run) {
    zv::ThreadCountScope threads(run == 0 ? 1 : 4);
    Planes p = testPlanes(0.2f, 0.1f, 0.05f);
    CDTDWT2dDnCbCr d;
    ASSERT_EQ(d.setup(kW, kH, kLevels, false), 0);
    ASSERT_EQ(denoiseC(d, *p.guide, *p.cb, *p.cr, 0.06f, 0.1f, 0.35f, 0.08f, 0.25f), 0);
    out[run][0] = std::move(p.cb);
    out[run][1] = std::move(p.cr);
  }
  EXPECT_EQ(zvtest::maxAbsDifference(*out[0][0], *out[1][0]), 0.0f);
  EXPECT_EQ(zvtest::maxAbsDifference(*out[0][1], *out[1][1]), 0.0f);
}

// ---------------- set-up and refusals ----------------

TEST(ChromaSetup, DefaultsOfTheRecord) {
  const CDTDWT2dDnCbCr d;
  EXPECT_TRUE(d.hasReference());
  EXPECT_EQ(d.width() + d.height() + d.levels(), 0);
  EXPECT_EQ(d.chromaRamp, 2.5f);
  EXPECT_EQ(d.guideRamp, 2.5f);
  const float caps[8] = {1.3f, 1.1f, 1.05f, 1, 1, 1, 1, 1};
  const bool guide[8] = {true, true, false, false, false, false, false, false};
  const bool own[8] = {false, true, true, true, true, true, true, true};
  for (int L = 0; L < 8; ++L) {
    EXPECT_EQ(d.gainCap[L], caps[L]);
    EXPECT_EQ(d.useGuide[L], guide[L]);
    EXPECT_EQ(d.useOwn[L], own[L]);
  }
}

TEST(ChromaSetup, WithReferenceTheTransformsAreKeptAndAPlainSetUpAfterwardsKeepsThemToo) {
  CDTDWT2dDnCbCr d;
  ASSERT_EQ(d.setup(kW, kH, kLevels, false), 0);
  EXPECT_FALSE(d.hasReference());
  EXPECT_EQ(d.transform(CDTDWT2dDnCbCr::kReference), nullptr);
  ASSERT_NE(d.transform(CDTDWT2dDnCbCr::kCr), nullptr);

  ASSERT_EQ(d.setup(kW, kH, kLevels, true), 0);  // no reference yet: rebuilt with one
  EXPECT_TRUE(d.hasReference());
  const CDTDWT2d* reference = d.transform(CDTDWT2dDnCbCr::kReference);
  ASSERT_NE(reference, nullptr);
  EXPECT_EQ(d.setup(kW, kH, kLevels, true), 0);
  EXPECT_EQ(d.transform(CDTDWT2dDnCbCr::kReference), reference);
  // Same size and levels with the reference there: everything is kept, the flag too.
  EXPECT_EQ(d.setup(kW, kH, kLevels, false), 0);
  EXPECT_TRUE(d.hasReference());
  EXPECT_EQ(d.transform(CDTDWT2dDnCbCr::kReference), reference);

  ASSERT_EQ(d.setup(kW, kH, 2, false), 0);  // another level count: rebuilt without
  EXPECT_FALSE(d.hasReference());
  EXPECT_EQ(d.transform(CDTDWT2dDnCbCr::kReference), nullptr);
  EXPECT_EQ(d.levels(), 2);
}

// Kept transforms are not built again: with image allocations failing, a set-up
// with the reference there still answers 0, while one without it rebuilds and fails
// with the image code, keeping nothing.
TEST(ChromaSetup, WithoutReferenceEverySetUpRebuilds) {
  CDTDWT2dDnCbCr withRef, withoutRef;
  ASSERT_EQ(withRef.setup(kW, kH, kLevels, true), 0);
  ASSERT_EQ(withoutRef.setup(kW, kH, kLevels, false), 0);
  zv::ImageAllocFailures failing(1 << 20, 1 << 20);
  EXPECT_EQ(withRef.setup(kW, kH, kLevels, true), 0);
  try {
    withoutRef.setup(kW, kH, kLevels, false);
    FAIL() << "the transforms were kept";
  } catch (int e) {
    EXPECT_EQ(e, ERR_IMAGE_ALLOC);
  }
  for (int k = 0; k < 4; ++k) EXPECT_EQ(withoutRef.transform(k), nullptr);
  EXPECT_EQ(withoutRef.width() + withoutRef.height() + withoutRef.levels(), 0);
}

TEST(ChromaSetup, RefusesSizesTheTransformsWouldRefuseAndPassesLevelErrors) {
  CDTDWT2dDnCbCr d;
  ASSERT_EQ(d.setup(kW, kH, kLevels, true), 0);
  // 60 x 60 with 6 levels pads to 128 x 128: every plane would be refused.
  EXPECT_EQ(d.setup(60, 60, 6, false), 9);
  EXPECT_EQ(d.width() + d.height() + d.levels(), 0);
  for (int k = 0; k < 4; ++k) EXPECT_EQ(d.transform(k), nullptr);
  try {
    d.setup(64, 64, 8, false);
    FAIL() << "eight levels accepted";
  } catch (int e) {
    EXPECT_EQ(e, ERR_WAVELET_LEVELS);
  }
}

enum class Wrong { None, Guide, Cb, Cr, Reference };

struct RefusalCase {
  const char* label;
  bool setUp, withReference, fourPlanes;
  Wrong wrong;
};

class ChromaRefusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(ChromaRefusal, AnswersFourAndLeavesThePlanes) {
  const RefusalCase& c = GetParam();
  Planes p = testPlanes(0.2f, 0.1f, 0.05f);
  Plane other = wavyPlane(kW, kH - 2, 3, 0.05f);
  CDTDWT2dDnCbCr d;
  if (c.setUp) {
    ASSERT_EQ(d.setup(kW, kH, kLevels, c.withReference), 0);
  }
  const GIMG<float>& reference = c.wrong == Wrong::Reference ? *other : *p.reference;
  const GIMG<float>& guide = c.wrong == Wrong::Guide ? *other : *p.guide;
  Plane cb = zvtest::copyPlane(c.wrong == Wrong::Cb ? *other : *p.cb);
  Plane cr = zvtest::copyPlane(c.wrong == Wrong::Cr ? *other : *p.cr);
  Plane cbBefore = zvtest::copyPlane(*cb), crBefore = zvtest::copyPlane(*cr);
  const int r = c.fourPlanes ? denoiseC(d, reference, guide, *cb, *cr, 0.1f, 0.1f, 0.5f, 0.1f, 0.5f)
                             : denoiseC(d, guide, *cb, *cr, 0.1f, 0.1f, 0.5f, 0.1f, 0.5f);
  EXPECT_EQ(r, 4);
  EXPECT_EQ(zvtest::maxAbsDifference(*cb, *cbBefore), 0.0f);
  EXPECT_EQ(zvtest::maxAbsDifference(*cr, *crBefore), 0.0f);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ChromaRefusal,
    ::testing::Values(RefusalCase{"notSetUp", false, false, false, Wrong::None},
                      RefusalCase{"guideSize", true, false, false, Wrong::Guide},
                      RefusalCase{"cbSize", true, false, false, Wrong::Cb},
                      RefusalCase{"crSize", true, false, false, Wrong::Cr},
                      RefusalCase{"fourPlanesWithoutReference", true, false, true, Wrong::None},
                      RefusalCase{"fourPlanesNotSetUp", false, false, true, Wrong::None},
                      RefusalCase{"fourPlanesReferenceSize", true, true, true, Wrong::Reference},
                      RefusalCase{"fourPlanesCbSize", true, true, true, Wrong::Cb}),
    zvtest::ParamName());

// A gain temporary that cannot be had inside the orientation loop comes out of the
// parallel region as 102 after it; the planes are left as they were and the next
// call works.
struct TemporaryFailureCase {
  const char* label;
  bool fourPlanes;
};

class ChromaTemporaryFailure : public ::testing::TestWithParam<TemporaryFailureCase> {};

TEST_P(ChromaTemporaryFailure, SurfacesAs102AfterTheLoop) {
  const bool four = GetParam().fourPlanes;
  Planes p = testPlanes(0.2f, 0.1f, 0.05f);
  CDTDWT2dDnCbCr d;
  ASSERT_EQ(d.setup(kW, kH, kLevels, four), 0);
  auto run = [&](GIMG<float>& cb, GIMG<float>& cr) {
    return four ? denoiseC(d, *p.reference, *p.guide, cb, cr, 0.06f, 0.1f, 0.35f, 0.08f, 0.25f)
                : denoiseC(d, *p.guide, cb, cr, 0.06f, 0.1f, 0.35f, 0.08f, 0.25f);
  };
  Plane warmCb = zvtest::copyPlane(*p.cb), warmCr = zvtest::copyPlane(*p.cr);
  ASSERT_EQ(run(*warmCb, *warmCr), 0);  // the level filters' scratch exists from now on
  Plane cb = zvtest::copyPlane(*p.cb), cr = zvtest::copyPlane(*p.cr);
  {
    zv::ImageAllocFailures failing(1, 1);  // the first gain temporary
    try {
      run(*cb, *cr);
      FAIL() << "no failure surfaced";
    } catch (int e) {
      EXPECT_EQ(e, ERR_IMAGE_ALLOC);
    }
  }
  EXPECT_EQ(zvtest::maxAbsDifference(*cb, *p.cb), 0.0f);
  EXPECT_EQ(zvtest::maxAbsDifference(*cr, *p.cr), 0.0f);
  ASSERT_EQ(run(*cb, *cr), 0);
  EXPECT_EQ(zvtest::maxAbsDifference(*cb, *warmCb), 0.0f);
}

INSTANTIATE_TEST_SUITE_P(Cases, ChromaTemporaryFailure,
                         ::testing::Values(TemporaryFailureCase{"threePlanes", false},
                                           TemporaryFailureCase{"fourPlanes", true}),
                         zvtest::ParamName());

// ---------------- quality on a photograph ----------------

// An 800 x 800 tile of the photograph mirrored at its edges, as BT.601 planes on the
// 0..255 scale; the chroma planes get noise of one sigma everywhere, as the engine's
// noise-normalised planes have it.
struct YCbCrTile {
  Plane y, cb, cr;
};

YCbCrTile photographTile(int size) {
  const RgbImage img = loadPngRgb(ZV_TEST_DATA_DIR "/astronaut.png");
  auto mirror = [](int i, int n) {
    i %= 2 * n;
    return i < n ? i : 2 * n - 1 - i;
  };
  auto sample = [&](int x, int y, int c) {
    return float(img.row(mirror(y, img.height))[3 * mirror(x, img.width) + c]);
  };
  auto plane = [&](float kr, float kg, float kb, float offset) {
    return zvtest::makePlane(size, size, [&](int x, int y) {
      return kr * sample(x, y, 0) + kg * sample(x, y, 1) + kb * sample(x, y, 2) + offset;
    });
  };
  return {plane(0.299f, 0.587f, 0.114f, 0.0f), plane(-0.168736f, -0.331264f, 0.5f, 128.0f),
          plane(0.5f, -0.418688f, -0.081312f, 128.0f)};
}

struct QualityCase {
  const char* label;
  float sigma;
  double floorDb;  // measured gain less a margin
};

class ChromaQuality : public ::testing::TestWithParam<QualityCase> {};

// The chroma layer's own thresholds (2 sigma) and gain controls (0.13); the guide
// threshold 10 keeps fine chroma under luma edges of that height on the 0..255 scale.
TEST_P(ChromaQuality, GainsChromaPsnrOnAPhotograph) {
  const QualityCase& c = GetParam();
  constexpr int kTile = 800;
  YCbCrTile clean = photographTile(kTile);
  Plane cb = zvtest::copyPlane(*clean.cb), cr = zvtest::copyPlane(*clean.cr);
  zvtest::addGaussianNoise(*cb, c.sigma, 11);
  zvtest::addGaussianNoise(*cr, c.sigma, 12);
  const double before =
      0.5 * (zvtest::psnr(*cb, *clean.cb, 255.0) + zvtest::psnr(*cr, *clean.cr, 255.0));
  CDTDWT2dDnCbCr d;
  ASSERT_EQ(d.setup(kTile, kTile, 4, false), 0);
  ASSERT_EQ(denoiseC(d, *clean.y, *cb, *cr, 2 * c.sigma, 2 * c.sigma, 0.13f, 10.0f, 0.13f), 0);
  const double after = 0.5 * (zvtest::psnr(*cb, *clean.cb, 255.0) + zvtest::psnr(*cr, *clean.cr, 255.0));
  RecordProperty("psnr_before", std::to_string(before));
  RecordProperty("psnr_after", std::to_string(after));
  std::printf("chroma sigma %.0f: %.2f dB -> %.2f dB (gain %.2f dB)\n", c.sigma, before, after, after - before);
  EXPECT_GT(after - before, c.floorDb);
}

INSTANTIATE_TEST_SUITE_P(Cases, ChromaQuality,
                         ::testing::Values(QualityCase{"sigma10", 10.0f, 6.5}, QualityCase{"sigma25", 25.0f, 7.0}),
                         zvtest::ParamName());

}  // namespace
