// The threshold a subband's own noise supports: unbounded on noise alone, about
// sigma_n^2 / sigma_s where a signal stands above the noise, none without enough windows.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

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

TEST(SubbandNoise, NoiseAloneSupportsAThresholdFarAboveIt) {
  GIMG<float> m(80, 80);
  fillMagnitudes(m, 0.01, 0.0, 0.0, 1);
  EXPECT_GT(dtcwt_detail::subbandNoiseThreshold(m), 0.05f);
}

TEST(SubbandNoise, ASignalAboveTheNoiseSupportsAboutNoiseSquaredOverSignal) {
  // Half the windows carry a signal of 0.1 beside noise of 0.005 on each part.
  GIMG<float> m(160, 160);
  fillMagnitudes(m, 0.005, 0.1, 0.5, 2);
  const double signal = 0.1 * std::sqrt(0.5 / 2.0);  // per part, over the whole subband
  const double expected = 0.005 * 0.005 / signal;
  const float t = dtcwt_detail::subbandNoiseThreshold(m);
  EXPECT_GT(t, 0.7 * expected);
  EXPECT_LT(t, 1.5 * expected);
}

TEST(SubbandNoise, TheQuietestWindowsShowTheNoiseWhereTheSignalCoversMostOfTheSubband) {
  // Only 4 % of the windows are quiet: the tenth quantile falls in the signal (and read
  // 300 times this threshold). The checks' confidence keeps the noise read a little high.
  GIMG<float> m(160, 160);
  fillMagnitudes(m, 0.005, 0.1, 0.96, 4);
  const double signal = 0.1 * std::sqrt(0.96 / 2.0);
  const double expected = 0.005 * 0.005 / signal;
  const float t = dtcwt_detail::subbandNoiseThreshold(m);
  EXPECT_GT(t, 0.5 * expected);
  EXPECT_LT(t, 2.0 * expected);
}

TEST(SubbandNoise, ASubbandTooSmallToMeasureSupportsNone) {
  GIMG<float> m(6, 6);
  fillMagnitudes(m, 0.01, 0.0, 0.0, 3);
  EXPECT_EQ(dtcwt_detail::subbandNoiseThreshold(m), 0.0f);
}

}  // namespace
