// Separable 7-tap smoothing of float planes against a naive reference that applies the
// stored table rows with the same border rules: interior smoothed both ways, the top
// and bottom 3 rows horizontally only, the left and right 3 columns unchanged.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "imgbuf/gauss_kernels.h"
#include "imgbuf/img_buf.h"
#include "imgbuf/imgbuf_revision.h"

namespace {

enum class Pattern { RampX, RampY, Step, Checker };

float patternValue(Pattern p, int x, int y) {
  switch (p) {
    case Pattern::RampX: return 0.25f * x - 3.0f;
    case Pattern::RampY: return 2.0f * y + 1.0f;
    case Pattern::Step: return (x + y) >= 9 ? 1.0f : 0.0f;
    case Pattern::Checker: return static_cast<float>(((x * 7) ^ (y * 13)) % 11);
  }
  return 0.0f;
}

using Plane = std::vector<double>;

Plane naiveSmooth(const Plane& in, int w, int h, float sx, float sy, bool filterX, bool filterY) {
  Plane tmp = in;
  if (filterY && h > 6) {
    const float* k = gaussKernel7(sy);
    for (int y = 3; y < h - 3; ++y)
      for (int x = 0; x < w; ++x) {
        double s = 0.0;
        for (int j = 0; j < 7; ++j) s += k[j] * in[static_cast<size_t>(y + j - 3) * w + x];
        tmp[static_cast<size_t>(y) * w + x] = s;
      }
  }
  Plane out = in;
  if (!filterX) return tmp;
  if (w > 6) {
    const float* k = gaussKernel7(sx);
    for (int y = 0; y < h; ++y)
      for (int x = 3; x < w - 3; ++x) {
        double s = 0.0;
        for (int j = 0; j < 7; ++j) s += k[j] * tmp[static_cast<size_t>(y) * w + x + j - 3];
        out[static_cast<size_t>(y) * w + x] = s;
      }
  }
  return out;
}

struct SmoothCase {
  int width;
  int height;
  float sigmaX;
  float sigmaY;
  Pattern pattern;
};

class GaussSmoothFloatTest : public ::testing::TestWithParam<SmoothCase> {
protected:
  void SetUp() override { setImgBufRevision(kImgBufRev1); }
};

TEST_P(GaussSmoothFloatTest, MatchesTheNaiveSeparableReference) {
  const SmoothCase c = GetParam();
  ImgBuf<float, 1> img;
  img.alloc(c.width, c.height);
  Plane in(static_cast<size_t>(c.width) * c.height);
  for (int y = 0; y < c.height; ++y)
    for (int x = 0; x < c.width; ++x) in[static_cast<size_t>(y) * c.width + x] = img.at(x, y) =
                                          patternValue(c.pattern, x, y);

  EXPECT_EQ(img.gaussSmooth(c.sigmaX, c.sigmaY), 1);

  const Plane want = naiveSmooth(in, c.width, c.height, c.sigmaX, c.sigmaY, c.sigmaX > 0.4f, c.sigmaY > 0.4f);
  for (int y = 0; y < c.height; ++y)
    for (int x = 0; x < c.width; ++x) {
      const double v = want[static_cast<size_t>(y) * c.width + x];
      ASSERT_NEAR(img.at(x, y), v, 1e-5 * (1.0 + std::fabs(v))) << "at " << x << "," << y;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GaussSmoothFloatTest,
    ::testing::Values(SmoothCase{20, 16, 1.0f, 1.0f, Pattern::RampX}, SmoothCase{20, 16, 2.4f, 0.6f, Pattern::RampY},
                      SmoothCase{19, 13, 1.5f, 1.5f, Pattern::Step}, SmoothCase{31, 9, 0.9f, 2.0f, Pattern::Checker},
                      SmoothCase{20, 16, 0.4f, 1.2f, Pattern::Step},   // vertical only
                      SmoothCase{20, 16, 1.2f, 0.4f, Pattern::Step},   // horizontal only
                      SmoothCase{20, 16, 0.3f, 0.2f, Pattern::Checker},  // both skipped: unchanged
                      SmoothCase{7, 7, 3.0f, 3.0f, Pattern::Checker},  // one interior sample
                      SmoothCase{6, 6, 3.0f, 3.0f, Pattern::Checker},  // nothing fits the kernel
                      SmoothCase{40, 4, 1.0f, 1.0f, Pattern::Step},    // too short for the vertical pass
                      SmoothCase{4, 30, 1.0f, 1.0f, Pattern::RampY}));  // too narrow for the horizontal pass

TEST(GaussSmoothFloat, RampIsScaledByTheRowSumsInsideAndKeptAtTheSides) {
  setImgBufRevision(kImgBufRev1);
  const int w = 24, h = 18;
  ImgBuf<float, 1> img;
  img.alloc(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) img.at(x, y) = static_cast<float>(x);
  img.gaussSmooth(1.8f, 1.0f);
  double sumX = 0.0, sumY = 0.0;
  for (int j = 0; j < 7; ++j) {
    sumX += gaussKernel7(1.8f)[j];
    sumY += gaussKernel7(1.0f)[j];
  }
  for (int y = 0; y < h; ++y) {
    const bool ring = y < 3 || y >= h - 3;
    for (int x = 0; x < w; ++x) {
      const bool side = x < 3 || x >= w - 3;
      const double want = side ? x : x * sumX * (ring ? 1.0 : sumY);
      ASSERT_NEAR(img.at(x, y), want, 1e-4) << x << "," << y;
    }
  }
}

struct RevisionCase {
  ImgBufRevision revision;
  bool filtersAtPoint4;
};

class GaussSmoothRevisionTest : public ::testing::TestWithParam<RevisionCase> {
protected:
  void TearDown() override { setImgBufRevision(kImgBufRev1); }
};

TEST_P(GaussSmoothRevisionTest, SigmaOfExactlyPoint4FollowsTheInstalledRule) {
  setImgBufRevision(GetParam().revision);
  ImgBuf<float, 1> img;
  img.alloc(12, 12);
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 12; ++x) img.at(x, y) = patternValue(Pattern::Step, x, y);
  img.gaussSmooth(0.4f, 0.4f);
  bool changed = false;
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 12; ++x) changed |= img.at(x, y) != patternValue(Pattern::Step, x, y);
  EXPECT_EQ(changed, GetParam().filtersAtPoint4);
  EXPECT_FALSE(sigmaFilters(0.4f, kImgBufRev1));
  EXPECT_TRUE(sigmaFilters(0.4f, kImgBufVideo));
  EXPECT_TRUE(sigmaFilters(0.41f, kImgBufRev1));
}

INSTANTIATE_TEST_SUITE_P(Revisions, GaussSmoothRevisionTest,
                         ::testing::Values(RevisionCase{kImgBufRev1, false}, RevisionCase{kImgBufVideo, true}));

}  // namespace
