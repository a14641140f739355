// The noise a subband's windows read, and the share of a chroma subband's smooth areas it
// makes: the noise itself where it is everywhere, beside a signal or under one that covers
// most windows; none without enough windows; the photograph's own grain (as much as a
// share of its luma's) kept; a coding's emptied quiet windows read as noise only on chroma
// as decoded; nothing below the rounding of an 8-bit result; and the part of the chroma that
// does not rise with the luma's detail.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

#include "tests/support/param_names.h"
#include "zvenhlib/dtcwt/subband_noise.h"

namespace {

// Magnitudes of complex coefficients: noise of sigma on each part, plus a real signal of
// sigma `signal` (Gaussian too) on a share of the windows, the rest of the subband flat.
void fillMagnitudes(GIMG<float>& m, double noise, double signal, double signalShare, unsigned seed) {
  const int w = m.width, h = m.height;
  std::mt19937 rng(seed);
  std::normal_distribution<double> n(0.0, 1.0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const bool textured = double((y / 4) * (w / 4) + x / 4) < signalShare * double((w / 4) * (h / 4));
      const double re = noise * n(rng) + (textured ? signal * n(rng) : 0.0), im = noise * n(rng);
      m.row(y)[x] = float(std::hypot(re, im));
    }
}

// Coded noise: in each 4 x 4 block (a coded block of the plane at this level) the noise of
// sigma survives with the probability `kept`, else the block is empty.
void fillCodedNoise(GIMG<float>& m, double noise, double kept, unsigned seed) {
  std::mt19937 rng(seed);
  std::normal_distribution<double> n(0.0, noise);
  std::bernoulli_distribution keep(kept);
  for (int by = 0; by < m.height; by += 4)
    for (int bx = 0; bx < m.width; bx += 4) {
      const bool k = keep(rng);
      for (int y = by; y < std::min(by + 4, m.height); ++y)
        for (int x = bx; x < std::min(bx + 4, m.width); ++x) m.row(y)[x] = k ? float(std::hypot(n(rng), n(rng))) : 0.0f;
    }
}

TEST(SubbandNoise, NoiseAloneReadsItsOwnEnergy) {
  GIMG<float> m(80, 80);
  fillMagnitudes(m, 0.01, 0.0, 0.0, 1);
  const double noise = dtcwt_detail::quietWindowNoise(m, 4);
  EXPECT_GT(noise, 0.8 * 0.01 * 0.01);
  EXPECT_LT(noise, 1.1 * 0.01 * 0.01);
}

TEST(SubbandNoise, ASignalBesideTheNoiseLeavesTheNoiseRead) {
  // Half the windows carry a signal of 0.1 beside noise of 0.005 on each part.
  GIMG<float> m(160, 160);
  fillMagnitudes(m, 0.005, 0.1, 0.5, 2);
  const double noise = dtcwt_detail::quietWindowNoise(m, 4);
  EXPECT_GT(noise, 0.7 * 0.005 * 0.005);
  EXPECT_LT(noise, 1.5 * 0.005 * 0.005);
}

TEST(SubbandNoise, TheQuietestWindowsShowTheNoiseWhereTheSignalCoversMostOfTheSubband) {
  // Only 4 % of the windows are quiet: the tenth quantile falls in the signal (and reads
  // 300 times the noise). The checks' confidence keeps the noise read a little high.
  GIMG<float> m(160, 160);
  fillMagnitudes(m, 0.005, 0.1, 0.96, 4);
  const double noise = dtcwt_detail::quietWindowNoise(m, 4);
  EXPECT_GT(noise, 0.5 * 0.005 * 0.005);
  EXPECT_LT(noise, 2.0 * 0.005 * 0.005);
}

TEST(SubbandNoise, ASubbandTooSmallToMeasureReadsNothing) {
  GIMG<float> m(6, 6);
  fillMagnitudes(m, 0.01, 0.0, 0.0, 3);
  EXPECT_LT(dtcwt_detail::quietWindowNoise(m, 4), 0.0);
  EXPECT_LT(dtcwt_detail::smoothAreaEnergy(m, m, 4), 0.0);
  EXPECT_EQ(dtcwt_detail::chromaNoiseShare(m, m, 0, true), 0.0);
}

TEST(SubbandNoise, WindowsSpanThirtyTwoSamplesWhereTheSubbandHoldsEightAcross) {
  EXPECT_EQ(dtcwt_detail::noiseWindowSide(0, 160, 160), 16);
  EXPECT_EQ(dtcwt_detail::noiseWindowSide(1, 80, 80), 8);
  EXPECT_EQ(dtcwt_detail::noiseWindowSide(2, 40, 40), 4);
  EXPECT_EQ(dtcwt_detail::noiseWindowSide(0, 64, 160), 8);  // 8 windows of 8 across the short side
  EXPECT_EQ(dtcwt_detail::noiseWindowSide(0, 31, 160), 2);
}

TEST(SubbandNoise, TheSmoothAreasAreWhereTheLumaIsQuietest) {
  // Chroma of 0.01 where the luma is flat (the first quarter of the rows), 0.1 elsewhere.
  GIMG<float> c(64, 64), y(64, 64);
  for (int r = 0; r < 64; ++r)
    for (int x = 0; x < 64; ++x) {
      c.row(r)[x] = r < 16 ? 0.01f : 0.1f;
      y.row(r)[x] = r < 16 ? 0.0f : 1.0f;
    }
  EXPECT_NEAR(dtcwt_detail::smoothAreaEnergy(c, y, 4), 0.01 * 0.01 / 2.0, 1e-7);
}

// A luma subband whose 4 x 4 windows carry complex noise of 0.01 to 0.08 (by the window's
// column, eight steps), and a chroma subband of `withLuma` times it plus complex noise of
// `noise` of its own: the photograph's colour with its luma's detail, and noise beside it.
struct UnexplainedCase {
  const char* name;
  double withLuma, noise;
  double low, high;  // the share expected
};

class LumaUnexplainedShare : public ::testing::TestWithParam<UnexplainedCase> {};

TEST_P(LumaUnexplainedShare, IsTheChromaTheLumasDetailLeavesStanding) {
  const UnexplainedCase& p = GetParam();
  GIMG<float> c(160, 160), y(160, 160);
  std::mt19937 rng(8);
  std::normal_distribution<double> n(0.0, 1.0);
  for (int r = 0; r < 160; ++r)
    for (int x = 0; x < 160; ++x) {
      const double sigma = 0.01 * double(1 + (x / 4) % 8);
      const double re = sigma * n(rng), im = sigma * n(rng);
      y.row(r)[x] = float(std::hypot(re, im));
      c.row(r)[x] = float(std::hypot(p.withLuma * re + p.noise * n(rng), p.withLuma * im + p.noise * n(rng)));
    }
  const double share = dtcwt_detail::lumaUnexplainedShare(c, y, 4);
  EXPECT_GE(share, p.low);
  EXPECT_LE(share, p.high);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LumaUnexplainedShare,
    ::testing::Values(
        // Noise alone, whatever the luma holds: all of it.
        UnexplainedCase{"noiseAlone", 0.0, 0.005, 0.9, 1.0},
        // Colour that rises with the luma's detail: none of it.
        UnexplainedCase{"colourWithTheLuma", 0.3, 0.0, 0.0, 0.05},
        // Both: the noise's part of the smooth areas' chroma, 2 n^2 / (0.3^2 x 5e-4 + 2 n^2) = 0.53.
        UnexplainedCase{"noiseBesideColourWithTheLuma", 0.3, 0.005, 0.4, 0.65}),
    zvtest::ParamName());

TEST(SubbandNoise, TooFewWindowsLeaveTheLumasShareUnread) {
  GIMG<float> m(12, 12);
  fillMagnitudes(m, 0.01, 0.0, 0.0, 9);
  EXPECT_LT(dtcwt_detail::lumaUnexplainedShare(m, m, 4), 0.0);
}

// The noise share of a chroma subband over a luma subband, both 160 x 160 at level 2
// (windows of 4): chroma noise of `chroma`, luma noise of `luma`, the chroma coded (blocks
// kept with this probability, 1: not coded), read as decoded or not, by a coding whose
// steps are fine or not.
struct ShareCase {
  const char* name;
  double chroma, luma, kept;
  bool asDecoded;
  double low, high;  // the share expected
  bool fineCoding = false;
  double ceiling = -1.0;  // the most noise energy per part the subband may hold
};

class SubbandNoiseShare : public ::testing::TestWithParam<ShareCase> {};

TEST_P(SubbandNoiseShare, IsTheNoiseStandingAboveThePhotographsOwn) {
  const ShareCase& p = GetParam();
  GIMG<float> c(160, 160), y(160, 160);
  if (p.kept < 1.0)
    fillCodedNoise(c, p.chroma, p.kept, 5);
  else
    fillMagnitudes(c, p.chroma, 0.0, 0.0, 5);
  fillMagnitudes(y, p.luma, 0.0, 0.0, 6);
  const double share = dtcwt_detail::chromaNoiseShare(c, y, 2, p.asDecoded, p.fineCoding, p.ceiling);
  EXPECT_GE(share, p.low);
  EXPECT_LE(share, p.high);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SubbandNoiseShare,
    ::testing::Values(
        // Colour noise on a clean luma: all of the smooth chroma.
        ShareCase{"colourNoise", 0.01, 0.001, 1.0, false, 0.9, 1.0},
        // Grain the luma carries at three times the chroma's: the photograph's own.
        ShareCase{"ownGrain", 0.003, 0.01, 1.0, false, 0.0, 0.05},
        // Chroma noise at the luma's: the part above 0.3 of it.
        ShareCase{"noiseOnEverySample", 0.01, 0.01, 1.0, false, 0.8, 0.95},
        // Coded noise: a third of the blocks kept. Read as decoded, the emptied quiet windows
        // count; after a re-compression they are a smooth photograph's.
        ShareCase{"codedAsDecoded", 0.01, 0.001, 0.33, true, 0.95, 1.0},
        ShareCase{"codedReCompressed", 0.01, 0.001, 0.33, false, 0.0, 0.05},
        // A fine coding's emptied quiet windows are the photograph's smooth colour: its
        // dead zone hid no noise that shows. Noise it kept still reads.
        ShareCase{"codedAsDecodedFinely", 0.01, 0.001, 0.33, true, 0.0, 0.05, true},
        ShareCase{"colourNoiseAsDecodedFinely", 0.01, 0.001, 1.0, true, 0.9, 1.0, true},
        // A fine coding's finest level reads a fifth of the chroma's noise amplitude: the
        // rest is the photograph's own grain, growing with the level, and only that part
        // counts (0.002^2 / 0.01^2, less 0.3 of the luma's); under a ceiling above the
        // reading, all of it; chroma noise far above the luma's, all of it whatever the
        // ceiling (colour noise need not be white).
        ShareCase{"grainAboveTheCeiling", 0.003, 0.005, 1.0, true, 0.0, 0.05, true, 0.0006 * 0.0006},
        ShareCase{"grainUnderTheCeiling", 0.003, 0.005, 1.0, true, 0.6, 0.8, true, 2.0 * 0.003 * 0.003},
        ShareCase{"colourNoiseAboveTheCeiling", 0.01, 0.001, 1.0, true, 0.9, 1.0, true, 0.002 * 0.002},
        // Noise of a tenth of a level: lost in the result's own rounding.
        ShareCase{"belowTheRounding", 0.0004, 0.00001, 1.0, false, 0.0, 0.0}),
    zvtest::ParamName());

}  // namespace
