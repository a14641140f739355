// smoothPlaneBilateral: flat and constant planes, a kept step, the value range of chroma and
// of luma, PSNR gains on a photograph's noisy chroma, and the distance to a brute-force
// bilateral filter.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

#include "tests/support/normalised_photo.h"
#include "tests/support/param_names.h"
#include "testkit/photo_plane.h"
#include "zvenhlib/grid/smooth_plane_bilateral.h"

namespace {

constexpr float kFull = 32767.0f;

std::unique_ptr<GIMG<short>> plane16(int w, int h, const std::function<float(int, int)>& f) {
  auto p = std::make_unique<GIMG<short>>(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) p->row(y)[x] = short(std::lround(std::clamp(f(x, y), -32768.0f, 32767.0f)));
  return p;
}

std::vector<short> samples(const GIMG<short>& p) {
  std::vector<short> v;
  for (int y = 0; y < p.roiHeight; ++y) v.insert(v.end(), p.row(y), p.row(y) + p.roiWidth);
  return v;
}

TEST(SmoothPlaneBilateral, FlatPlaneIsLeftAsItIs) {
  for (short v : {short(0), short(5000), short(-32768), short(32767)}) {
    auto p = plane16(450, 420, [&](int, int) { return float(v); });
    EXPECT_EQ(smoothPlaneBilateral(p.get(), 0.05f, 8.0f), 1);
    for (short s : samples(*p)) ASSERT_EQ(s, v);
  }
}

// Far from both range limits, a gentle ramp is smooth already: it comes back within a
// level or two, the outer frame included. The corners of that frame lie in no tile's
// interior or band, so they keep their samples exactly (no marker leaks out).
TEST(SmoothPlaneBilateral, SmoothRampComesBackUnchanged) {
  const int w = 900, h = 700, border = 16;
  auto ramp = [](int x, int y) { return 3000.0f + 2.0f * x + 1.0f * y; };
  auto p = plane16(w, h, ramp);
  auto before = plane16(w, h, ramp);
  smoothPlaneBilateral(p.get(), 0.05f, 8.0f);
  EXPECT_LE(zvtest::maxAbsDifference(*p, *before), 40);
  for (int y : {0, border - 1, h - border, h - 1})
    for (int x : {0, border - 1, w - border, w - 1}) EXPECT_EQ(p->row(y)[x], before->row(y)[x]) << x << "," << y;
}

struct StepCase {
  const char* name;
  float low, high;  // of full scale
  BilateralRange range;
};

class SmoothPlaneBilateralStep : public ::testing::TestWithParam<StepCase> {};

// Pixels on the two sides of a step far wider than a value bin never mix: both sides come
// back as they were.
TEST_P(SmoothPlaneBilateralStep, StepIsKept) {
  const StepCase& c = GetParam();
  auto f = [&](int x, int) { return (x < 333 ? c.low : c.high) * kFull; };
  auto p = plane16(800, 500, f);
  auto before = plane16(800, 500, f);
  smoothPlaneBilateral(p.get(), 0.05f, 8.0f, c.range);
  EXPECT_LE(zvtest::maxAbsDifference(*p, *before), 2);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SmoothPlaneBilateralStep,
    ::testing::Values(StepCase{"chroma", -0.3f, 0.3f, BilateralRange::ChromaLimits},
                      StepCase{"luma02to08", 0.2f, 0.8f, BilateralRange::PlaneRange}),
    zvtest::ParamName());

// Largest sample inside the plane's outer frame of `border` pixels (which tiles leave to
// the plane's own values).
short innerMaximum(const GIMG<short>& p, int border) {
  short m = -32768;
  for (int y = border; y < p.roiHeight - border; ++y)
    for (int x = border; x < p.roiWidth - border; ++x) m = std::max(m, p.row(y)[x]);
  return m;
}

// A luma plane asks for its own range: samples above 0.64 of full scale survive. The chroma
// rule limits the range to +-0.64.
TEST(SmoothPlaneBilateralRange, LumaKeepsItsHighlights) {
  auto f = [](int x, int y) { return (0.5f + 0.45f * float(x + y) / 1300.0f) * kFull; };
  auto luma = plane16(800, 500, f);
  auto chroma = plane16(800, 500, f);
  const short highest = innerMaximum(*luma, 16);
  ASSERT_GT(highest, short(0.93f * kFull));
  smoothPlaneBilateral(luma.get(), 0.02f, 8.0f, BilateralRange::PlaneRange);
  smoothPlaneBilateral(chroma.get(), 0.02f, 8.0f, BilateralRange::ChromaLimits);
  EXPECT_GE(innerMaximum(*luma, 16), highest - 40);
  EXPECT_LE(innerMaximum(*chroma, 16), short(0.64f * 32768.0f) + 1);
}

// The photograph's noise-normalised chroma (U and V of the forward transform) with noise of
// one strength added, smoothed with a bin width of about two noise deviations.
struct NoiseCase {
  const char* name;
  int plane;       // 1: U, 2: V
  float sigma;     // 8-bit levels
  float amount;    // bin width, of full scale
  double floorDb;  // PSNR gain asserted
};

class SmoothPlaneBilateralPhoto : public ::testing::TestWithParam<NoiseCase> {};

TEST_P(SmoothPlaneBilateralPhoto, ChromaGainsPsnr) {
  const NoiseCase& c = GetParam();
  zvtest::NormalisedPlanes yuv = zvtest::normalisedPhoto("chelsea.png", 0, 0, 451, 300);
  GIMG<short>& clean = *yuv.planes[c.plane];
  auto noisy = plane16(clean.roiWidth, clean.roiHeight, [&](int x, int y) { return float(clean.row(y)[x]); });
  zvtest::addGaussianNoise(*noisy, c.sigma * 128.0f, 17);
  const double before = zvtest::psnr(*noisy, clean, kFull);
  smoothPlaneBilateral(noisy.get(), c.amount, 8.0f);
  const double after = zvtest::psnr(*noisy, clean, kFull);
  std::printf("[ measured ] %s: %.2f dB -> %.2f dB (gain %.2f dB)\n", c.name, before, after, after - before);
  EXPECT_GT(after - before, c.floorDb);
}

INSTANTIATE_TEST_SUITE_P(Cases, SmoothPlaneBilateralPhoto,
                         ::testing::Values(NoiseCase{"Usigma10", 1, 10.0f, 0.08f, 5.6},
                                           NoiseCase{"Vsigma10", 2, 10.0f, 0.08f, 5.5},
                                           NoiseCase{"Usigma25", 1, 25.0f, 0.2f, 6.1},
                                           NoiseCase{"Vsigma25", 2, 25.0f, 0.2f, 6.2}),
                         zvtest::ParamName());

// Brute-force bilateral filter of the same plane (Gaussian weights of spatial deviation
// `spacing` pixels and value deviation `amount` of full scale, edges replicated).
std::vector<float> bruteBilateral(const GIMG<short>& p, float spacing, float amount) {
  const int w = p.roiWidth, h = p.roiHeight, r = int(3 * spacing);
  const float vs = amount * kFull;
  std::vector<float> out(std::size_t(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const float c = p.row(y)[x];
      double sum = 0, wsum = 0;
      for (int dy = -r; dy <= r; ++dy)
        for (int dx = -r; dx <= r; ++dx) {
          const float v = p.row(std::clamp(y + dy, 0, h - 1))[std::clamp(x + dx, 0, w - 1)];
          const double wt = std::exp(-(dx * dx + dy * dy) / (2.0 * spacing * spacing) -
                                     double(v - c) * (v - c) / (2.0 * vs * vs));
          sum += wt * v;
          wsum += wt;
        }
      out[std::size_t(y) * w + x] = float(sum / wsum);
    }
  return out;
}

TEST(SmoothPlaneBilateralReference, CloseToABruteForceBilateralFilter) {
  const int w = 160, h = 160;
  auto rgb = zvtest::photoPlanes16("astronaut.png", 200, 120, w, h);
  auto p = plane16(w, h, [&](int x, int y) {
    return -0.147f * rgb.planes[0]->row(y)[x] - 0.289f * rgb.planes[1]->row(y)[x] +
           0.436f * rgb.planes[2]->row(y)[x];
  });
  zvtest::addGaussianNoise(*p, 10.0f * 128.0f, 5);
  const float amount = 0.08f, spacing = 8.0f;
  const std::vector<float> ref = bruteBilateral(*p, spacing, amount);
  smoothPlaneBilateral(p.get(), amount, spacing);
  double mad = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) mad += std::fabs(p->row(y)[x] - ref[std::size_t(y) * w + x]);
  mad /= double(w) * h;
  std::printf("[ measured ] mean absolute difference to brute force: %.1f (of %.0f)\n", mad, kFull);
  EXPECT_LT(mad, 360.0);  // measured 323 (a quarter of the noise deviation)
}

}  // namespace
