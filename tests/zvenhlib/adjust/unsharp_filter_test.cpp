// Tests of the 7-tap unsharp step against a direct Gaussian with replicated borders.
#include "zvenhlib/adjust/unsharp_filter.h"

#include <gtest/gtest.h>

#include <random>

#include "adjust_test_support.h"
#include "tests/support/param_names.h"

namespace {

// Separable 7-tap blur with clamped (replicated) coordinates, in double.
std::unique_ptr<GIMG<float>> referenceBlur(const GIMG<float>& p, float sigma) {
  float k[7];
  UnsharpFilter::kernel(sigma, k);
  const int w = p.roiWidth, h = p.roiHeight;
  auto at = [&](int x, int y) {
    return double(p.row(std::clamp(y, 0, h - 1))[std::clamp(x, 0, w - 1)]);
  };
  std::vector<double> rows(std::size_t(w) * (h + 6));
  for (int y = -3; y < h + 3; ++y)
    for (int x = 0; x < w; ++x) {
      double s = 0;
      for (int i = -3; i <= 3; ++i) s += k[i + 3] * at(x + i, y);
      rows[std::size_t(y + 3) * w + x] = s;
    }
  return adjtest::makePlane(w, h, [&](int x, int y) {
    double s = 0;
    for (int i = -3; i <= 3; ++i) s += k[i + 3] * rows[std::size_t(y + i + 3) * w + x];
    return float(s);
  });
}

}  // namespace

TEST(UnsharpKernelTest, KernelIsNormalisedAndSymmetric) {
  for (float sigma : {0.45f, 0.85f, 1.2f, 2.2f}) {
    float k[7];
    UnsharpFilter::kernel(sigma, k);
    float sum = 0;
    for (float v : k) sum += v;
    EXPECT_NEAR(sum, 1.0f, 1e-6f);
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(k[i], k[6 - i]);
    EXPECT_NEAR(k[4] / k[3], std::exp(-1.0 / (2.0 * sigma * sigma + 1e-8)), 1e-6);
  }
}

struct UnsharpCase {
  float amount, sigma;
  bool runs;
  int w = 37, h = 23;
};
class UnsharpApplyTest : public ::testing::TestWithParam<UnsharpCase> {};

TEST_P(UnsharpApplyTest, PlaneBecomesBlurPlusScaledDifference) {
  const UnsharpCase c = GetParam();
  std::mt19937 rng(9);
  std::uniform_real_distribution<float> u(0.0f, 1.0f);
  auto p = adjtest::makePlane(c.w, c.h, [&](int, int) { return u(rng); });
  auto in = adjtest::copyPlane(*p);
  auto blur = referenceBlur(*in, c.sigma);
  ASSERT_EQ((UnsharpFilter{c.amount, c.sigma}.apply(*p)), 0);
  for (int y = 0; y < c.h; ++y)
    for (int x = 0; x < c.w; ++x) {
      const float b = blur->row(y)[x], v = in->row(y)[x];
      const float expected = c.runs ? b + (v - b) * c.amount : v;
      ASSERT_NEAR(p->row(y)[x], expected, 1e-5f) << x << "," << y;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, UnsharpApplyTest,
                         ::testing::Values(UnsharpCase{0.0f, 2.2f, true},    // lightness becomes the blur
                                           UnsharpCase{2.0f, 1.2f, true},
                                           UnsharpCase{0.5f, 0.45f, true},   // the filter's own limit is 0.4
                                           UnsharpCase{2.0f, 0.4f, false},
                                           UnsharpCase{1.0009f, 2.0f, false},
                                           // large enough to run in row bands on several threads
                                           UnsharpCase{3.0f, 1.5f, true, 640, 333}), zvtest::ParamName());
