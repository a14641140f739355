// Separable Gaussian smoothing in place: tap counts from the two sigmas (seen in the
// impulse response), the 0.4 threshold under each base revision, values against a plain
// reference with the unfiltered frame, and planes shorter than the kernel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "zvutils/kernels/gauss_kernels.h"
#include "tests/support/base_revision_scope.h"
#include "tests/support/param_names.h"
#include "zvutils/base_revision.h"
#include "zvutils/img_filters.h"

namespace {

using RevisionGuard = zvtest::BaseRevisionScope;

struct TapCase {
  const char* name;
  float sigmaX, sigmaY;
  bool secondRevision;
  int result;
  int horizontalTaps, verticalTaps;  // 1: that direction not filtered
};

class GaussSmoothTaps : public ::testing::TestWithParam<TapCase> {};

// An impulse in the middle spreads over exactly the taps of each direction.
TEST_P(GaussSmoothTaps, ImpulseResponseExtent) {
  const TapCase& c = GetParam();
  RevisionGuard guard(c.secondRevision ? zv::kBaseRev2 : zv::kBaseRev1);
  const int n = 41, mid = 20;
  GIMG<float> img(n, n);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) img.row(y)[x] = 0.0f;
  img.row(mid)[mid] = 1.0f;
  EXPECT_EQ(gaussSmooth(img, c.sigmaX, c.sigmaY), c.result);
  int across = 0, down = 0, total = 0;
  for (int x = 0; x < n; ++x) across += img.row(mid)[x] != 0.0f;
  for (int y = 0; y < n; ++y) down += img.row(y)[mid] != 0.0f;
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) total += img.row(y)[x] != 0.0f;
  EXPECT_EQ(across, c.horizontalTaps);
  EXPECT_EQ(down, c.verticalTaps);
  EXPECT_EQ(total, c.horizontalTaps * c.verticalTaps);
  if (c.result == 0) {
    EXPECT_EQ(img.row(mid)[mid], 1.0f);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GaussSmoothTaps,
    ::testing::Values(TapCase{"sigma1", 1.0f, 1.0f, false, 3, 5, 7},
                      TapCase{"sigma1Rev2", 1.0f, 1.0f, true, 3, 5, 7},
                      TapCase{"sigma1_5", 1.5f, 1.5f, false, 4, 7, 9},
                      TapCase{"sigma4", 4.0f, 4.0f, false, 8, 17, 17},
                      TapCase{"sigma10Clamped", 10.0f, 10.0f, true, 8, 17, 17},
                      TapCase{"hugeSigma", 1e30f, 3e9f, false, 8, 17, 17},
                      TapCase{"infiniteSigma", INFINITY, INFINITY, true, 8, 17, 17},
                      TapCase{"nanSigma", NAN, NAN, true, 0, 1, 1},
                      TapCase{"horizontalOnly", 1.0f, 0.2f, false, 2, 5, 1},
                      TapCase{"horizontalOnlyRev2", 1.0f, 0.2f, true, 2, 5, 1},
                      TapCase{"verticalOnlyRev1", 0.2f, 1.0f, false, 3, 1, 7},
                      TapCase{"verticalOnly", 0.2f, 1.0f, true, 3, 1, 7},
                      TapCase{"belowThreshold", 0.3f, 0.35f, true, 0, 1, 1},
                      // Exactly 0.4f: not above 0.4 in single precision, above it in double.
                      TapCase{"point4Rev1", 0.4f, 0.4f, false, 0, 1, 1},
                      TapCase{"point4Rev2", 0.4f, 0.4f, true, 2, 5, 5},
                      TapCase{"verticalPoint4Rev1", 0.2f, 0.4f, false, 0, 1, 1},
                      TapCase{"verticalPoint4Rev2", 0.2f, 0.4f, true, 2, 1, 5}),
    zvtest::ParamName());

// Plain reference: columns over rows l..h-l-1 (others copied), then rows over columns
// l'..w-l'-1 (others copied), with the same float kernels.
std::vector<float> referenceSmooth(const std::vector<float>& src, int w, int h, float sx, float sy) {
  std::vector<float> tmp = src, out;
  auto taps = [](int n, float s) {
    std::vector<float> k(n);
    gaussKernelFloat(k.data(), n, s);
    return k;
  };
  if (sy > 0.4f) {
    const int n = std::clamp(2 * (int(4.0f * sy) / 2) + 3, 5, 17), l = n / 2;
    const auto k = taps(n, sy);
    if (h > 2 * l)
      for (int y = l; y < h - l; ++y)
        for (int x = 0; x < w; ++x) {
          double s = 0;
          for (int i = 0; i < n; ++i) s += double(k[i]) * src[(y + i - l) * w + x];
          tmp[y * w + x] = float(s);
        }
  }
  out = tmp;
  if (sx > 0.4f) {
    const int n = std::clamp(int(4.0f * sx) | 1, 5, 17), l = n / 2;
    const auto k = taps(n, sx);
    if (w > 2 * l)
      for (int y = 0; y < h; ++y)
        for (int x = l; x < w - l; ++x) {
          double s = 0;
          for (int i = 0; i < n; ++i) s += double(k[i]) * tmp[y * w + x + i - l];
          out[y * w + x] = float(s);
        }
  }
  return out;
}

struct ValueCase {
  const char* name;
  int w, h;
  float sigmaX, sigmaY;
  int result;
};

class GaussSmoothValues : public ::testing::TestWithParam<ValueCase> {};

TEST_P(GaussSmoothValues, MatchReferenceWithUnfilteredFrame) {
  const ValueCase& c = GetParam();
  RevisionGuard guard(zv::kBaseRev1);
  std::mt19937 rng(c.w * 3 + c.h);
  std::uniform_real_distribution<float> dist(0.0f, 1.0f);
  std::vector<float> src(std::size_t(c.w) * c.h);
  for (auto& v : src) v = dist(rng);
  GIMG<float> img(c.w, c.h);
  for (int y = 0; y < c.h; ++y)
    for (int x = 0; x < c.w; ++x) img.row(y)[x] = src[y * c.w + x];
  EXPECT_EQ(gaussSmooth(img, c.sigmaX, c.sigmaY), c.result);
  const auto ref = referenceSmooth(src, c.w, c.h, c.sigmaX, c.sigmaY);
  for (int y = 0; y < c.h; ++y)
    for (int x = 0; x < c.w; ++x)
      ASSERT_NEAR(img.row(y)[x], ref[y * c.w + x], 2e-6f) << "x " << x << " y " << y;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GaussSmoothValues,
    ::testing::Values(ValueCase{"both", 23, 19, 1.0f, 1.3f, 3},
                      ValueCase{"wide", 40, 12, 2.7f, 0.9f, 5},
                      // Shorter than the 9 vertical taps: only the rows are filtered.
                      ValueCase{"shortPlane", 20, 8, 1.2f, 1.5f, 4},
                      // Narrower than the 17 horizontal taps: only the columns are filtered.
                      ValueCase{"narrowPlane", 16, 30, 5.0f, 1.0f, 8}),
    zvtest::ParamName());

TEST(GaussSmooth, ConstantPlaneStaysConstant) {
  GIMG<float> img(31, 27);
  for (int y = 0; y < 27; ++y)
    for (int x = 0; x < 31; ++x) img.row(y)[x] = 0.625f;
  EXPECT_EQ(gaussBlur(img, 2.0f, 3.0f), 7);
  for (int y = 0; y < 27; ++y)
    for (int x = 0; x < 31; ++x) ASSERT_NEAR(img.row(y)[x], 0.625f, 1e-6f);
}

}  // namespace
