// The filters and the edge enhancer as the video library runs them (its behaviour record
// installed): kernel lookups, the sigma test in double, tap counts, medians that filter
// nothing, the cored identity, the enhancer's stage switches, its plane-size guard, and
// the quality of the integer Gaussians and of the enhancer on a photograph.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "filter_test_util.h"
#include "imgbuf/enh_edge.h"
#include "zvutils/kernels/gauss_kernels.h"
#include "imgbuf/img_buf_p3.h"
#include "tests/support/imgbuf_revision_scope.h"
#include "tests/support/param_names.h"
#include "testkit/png_rgb.h"

namespace {

using U8 = unsigned char;
using Plane = ImgBuf<float, 1>;

// Compares bit patterns row by row over the visible width, so padding at the row ends does not
// count. The size check comes first because the loop reads b with the dimensions of a.
template <class T>
bool sameSamples(const ImgBuf<T, 1>& a, const ImgBuf<T, 1>& b) {
  if (a.size != b.size) return false;
  for (int y = 0; y < a.height(); ++y)
    if (std::memcmp(a.row(y), b.row(y), sizeof(T) * std::size_t(a.width())) != 0) return false;
  return true;
}

template <class T>
ImgBuf<T, 1> impulse(int w, int h, T value) {
  ImgBuf<T, 1> p;
  p.resize(w, h);
  p.fill(T(0));
  p.at(w / 2, h / 2) = value;
  return p;
}

class VideoFilters : public zvtest::VideoRevisionTest {};

TEST_F(VideoFilters, SevenTapRowOfSigmaOneIsRowFour) {
  // Both lookups point into one table of seven taps per row, so a distance of 28 floats means row
  // 4.
  EXPECT_EQ(gaussKernel7(1.0f) - gaussKernel7(0.0f), 4 * 7);
  EXPECT_FLOAT_EQ(gaussKernel7(1.0f)[3], gaussKernel7(0.95f)[3]);
}

TEST_F(VideoFilters, SinglePrecisionPointFourIsFiltered) {
  Plane p = impulse(15, 15, 100.0f);
  // 0.4f is about 0.400000006, just above the double 0.4, so a limit of 0.4 tested in double lets
  // it through. The centre then loses weight to its horizontal neighbours.
  p.gaussSmooth(0.4f, 0.0f);
  EXPECT_LT(p.at(7, 7), 100.0f);
  EXPECT_GT(p.at(6, 7), 0.0f);
  EXPECT_EQ(p.at(7, 6), 0.0f);  // the vertical sigma 0 is skipped
}

TEST_F(VideoFilters, NineTapKernelOfSigmaOneDividesBy1280) {
  int taps[9];
  EXPECT_EQ(gaussKernelInt(taps, 9, 1.0f), 1280);
  // 12800 is ten times the tap sum, so the division leaves no remainder and each response sample
  // is exactly ten times its tap.
  ImgBuf<short, 1> p = impulse<short>(41, 41, 12800), work;
  ASSERT_EQ(p.gaussSmooth(1.0f, 0.0f, work), 1);
  const short want[] = {0, 50, 690, 3100, 5120, 3100, 690, 50, 0};  // 10 x the taps
  for (int d = -4; d <= 4; ++d) EXPECT_EQ(p.at(20 + d, 20), want[d + 4]) << "offset " << d;
  EXPECT_EQ(p.at(20, 19), 0);
}

// The two reaches are separate because the passes may use different tap counts: at sigma 2 the
// response extends 5 rows but 4 columns from the centre, and the call returns the larger, 5.
struct Via16Case {
  const char* name;
  float sigma;
  int radius;     // result: the larger radius used
  int rowsReach;  // vertical half-width of the response
  int colsReach;  // horizontal half-width
};

class VideoVia16Test : public zvtest::VideoRevisionTestWithParam<Via16Case> {};

TEST_P(VideoVia16Test, TapCountsAndResult) {
  const Via16Case& c = GetParam();
  const int n = 41;
  Plane p = impulse(n, n, 30000.0f);
  EXPECT_EQ(p.gaussSmoothVia16(c.sigma, c.sigma), c.radius);
  // The loop runs past the largest expected reach of 8, so it also proves that the response ends
  // there. The impulse sits at 20 of 41, which keeps offsets up to 10 well away from the border.
  for (int d = 0; d <= 10; ++d) {
    EXPECT_EQ(p.at(n / 2, n / 2 + d) != 0.0f, d <= c.rowsReach) << "row offset " << d;
    EXPECT_EQ(p.at(n / 2 + d, n / 2) != 0.0f, d <= c.colsReach) << "column offset " << d;
  }
}

INSTANTIATE_TEST_SUITE_P(Sigmas, VideoVia16Test,
                         ::testing::Values(Via16Case{"sigma2", 2.0f, 5, 5, 4}, Via16Case{"sigma5", 5.0f, 8, 8, 8}),
                         zvtest::ParamName());

TEST_F(VideoFilters, MedianTypesOutsideOneToFourFilterNothing) {
  for (int type : {0, 5}) {
    ImgBuf<U8, 1> p, before, work;
    p.resize(12, 9);
    imgbuf_test::fillRandom(p, 5u, 0, 255);
    p.copyTo(before);
    // An unknown type still returns 1, so the return value does not tell a caller that no
    // filtering took place.
    EXPECT_EQ(p.median(type, work), 1);
    EXPECT_TRUE(sameSamples(p, before)) << "type " << type;
  }
}

TEST_F(VideoFilters, SeparableThreeByThreeMedianRemovesAnImpulse) {
  ImgBuf<U8, 1> p = impulse<U8>(9, 9, 200), work;
  p.at(4, 0) = 90;  // on the ring: kept
  ASSERT_EQ(p.median3Sep(work), 1);
  // The centre impulse of 200 is a single bright sample in any window that holds it, so the median
  // is 0. The same goes for the 90 on the ring as seen from row 1.
  for (int y = 1; y < 8; ++y)
    for (int x = 1; x < 8; ++x) EXPECT_EQ(p.at(x, y), 0);
  EXPECT_EQ(p.at(4, 0), 90);
}

TEST_F(VideoFilters, CoredBoostWithAmountOneAndBaseOneIsTheIdentity) {
  ImgBuf<short, 1> p, before;
  p.resize(20, 14);
  imgbuf_test::fillRandom(p, 9u, -4000, 4000);
  p.copyTo(before);
  // With the amount equal to the base there is no excess detail to boost, so the output is the
  // blur plus the full detail, which is the input. The tolerance of 1 allows for rounding.
  ASSERT_EQ(p.unsharpMaskCored(1.5f, 1.5f, 1.0f, 0.0f, 1.0f), 1);
  for (int y = 0; y < 14; ++y)
    for (int x = 0; x < 20; ++x) EXPECT_NEAR(p.at(x, y), before.at(x, y), 1) << x << "," << y;
}

// ---- edge enhancer ------------------------------------------------------------------

Plane randomPlane(int w, int h, unsigned seed) {
  imgbuf_test::Lcg g(seed);
  Plane p;
  p.resize(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) p.at(x, y) = float(g.next(0, 1000)) / 1000.0f;
  return p;
}

TEST_F(VideoFilters, EnhancerLaterFieldsStartSwitchedOff) {
  const EnhEdge e(1.0f, 1.0f, 1e-7f, 1.0, 1.0);
  // The 1e-7 passed to the constructor is raised to 1e-5 rather than stored as given.
  EXPECT_EQ(e.eps, 1e-5f);
  EXPECT_EQ(e.corrSigmaX, 0.0f);
  EXPECT_EQ(e.corrSigmaY, 0.0f);
  EXPECT_EQ(e.corrThreshold, 0.0f);
  EXPECT_EQ(e.chromaSigmaX, 0.0f);
  EXPECT_EQ(e.chromaShiftX, 0);
  EXPECT_EQ(e.chromaShiftY, 0);
}

TEST_F(VideoFilters, EnhancerIdentityAndCappedAdaptiveGain) {
  const Plane src = randomPlane(24, 20, 3);
  EnhEdge e(1.3f, 0.8f, 0.01f, 1.0, 1.0);
  Plane out;
  // This call also fills e.weight, e.base and e.detail. The later recombine works from those
  // stored planes, so it must follow enhanceLuma, and gain and limit can change in between without
  // filtering again.
  ASSERT_EQ(e.enhanceLuma(src, out), 1);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 24; ++x) EXPECT_NEAR(out.at(x, y), src.at(x, y), 1e-6f);
  e.gain = 10.0f;
  e.limit = 2.0f;
  ASSERT_EQ(e.recombine(out), 1);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 24; ++x) {
      // The limit caps the added gain before the 1 is added: a weight of 0.5 gives min(5, 2) + 1 =
      // 3, and a weight of 0.1 gives 1 + 1 = 2.
      const float factor = std::min(10.0f * e.weight.at(x, y), 2.0f) + 1.0f;
      EXPECT_NEAR(out.at(x, y), e.base.at(x, y) + factor * e.detail.at(x, y), 1e-5f);
    }
}

struct StageCase {
  const char* name;
  float sigmaX;
  bool runs;
};

class VideoEnhancerStageTest : public zvtest::VideoRevisionTestWithParam<StageCase> {};

TEST_P(VideoEnhancerStageTest, LumaStepRunsAbove045Only) {
  const StageCase& c = GetParam();
  // The vertical sigma stays at 0.45 in both cases, so sigmaX alone decides whether the luma step
  // runs.
  EnhEdge e(c.sigmaX, 0.45f, 0.01f, 1.0, 1.0);
  // With the gain left at its initial value the enhancer reproduces its input, so a step that ran
  // could not be told from one that was skipped.
  e.gain = 1.0f;
  Plane y = randomPlane(16, 16, 4), cb = randomPlane(16, 16, 5), cr = randomPlane(16, 16, 6);
  Plane y0, cb0, cr0;
  y.copyTo(y0);
  cb.copyTo(cb0);
  cr.copyTo(cr0);
  ASSERT_EQ(e.process(y, cb, cr), 1);
  EXPECT_EQ(!sameSamples(y, y0), c.runs);
  EXPECT_TRUE(sameSamples(cb, cb0));
  EXPECT_TRUE(sameSamples(cr, cr0));
}

INSTANTIATE_TEST_SUITE_P(Sigmas, VideoEnhancerStageTest,
                         ::testing::Values(StageCase{"sigma045", 0.45f, false}, StageCase{"sigma046", 0.46f, true}),
                         zvtest::ParamName());

TEST_F(VideoFilters, EnhancerShiftClampsToSevenAndFlatLumaKeepsItsChroma) {
  EnhEdge e(0.0f, 0.0f, 0.01f, 1.0, 1.0);
  e.chromaShiftX = 9;
  e.corrSigmaX = 10.0f;  // radius capped at 6
  e.corrThreshold = 1.0f;  // every pixel counts as flat
  Plane y = randomPlane(30, 30, 7), cb = randomPlane(30, 30, 8), cr = randomPlane(30, 30, 9);
  Plane cb0;
  cb.copyTo(cb0);
  ASSERT_EQ(e.process(y, cb, cr), 1);
  // process writes the clamped shift back into the field, so a caller's 9 reads as 7 afterwards.
  EXPECT_EQ(e.chromaShiftX, 7);
  EXPECT_EQ(EnhEdge::correctionRadius(10.0f), 6);
  // Chroma moves right by 7 and the left edge is repeated: column 10 takes old column 3, and
  // column 3 takes old column 0.
  for (int row = 0; row < 30; ++row)
    for (int x = 0; x < 30; ++x) EXPECT_EQ(cb.at(x, row), cb0.at(std::max(0, x - 7), row)) << x << "," << row;
}

struct SmallCase {
  const char* name;
  int width;
  int height;
};

class VideoEnhancerSmallPlaneTest : public zvtest::VideoRevisionTestWithParam<SmallCase> {};

// Planes under 7 x 7 leave no interior for the 7-tap filters: they come back unchanged.
TEST_P(VideoEnhancerSmallPlaneTest, ComesBackUnchanged) {
  const SmallCase& c = GetParam();
  EnhEdge e(1.5f, 1.5f, 0.01f, 1.0, 1.0);
  // Gain and offset are set away from their initial values, so an unchanged plane shows that the
  // size guard acted and not that the settings were neutral.
  e.gain = 4.0f;
  e.offset = 2.0f;
  const Plane src = randomPlane(c.width, c.height, 11);
  Plane out;
  ASSERT_EQ(e.enhanceLuma(src, out), 1);
  EXPECT_TRUE(sameSamples(out, src));
  // The weight plane must be sized and hold finite values even when no filtering happens, since
  // recombine reads it.
  for (int y = 0; y < c.height; ++y)
    for (int x = 0; x < c.width; ++x) ASSERT_TRUE(std::isfinite(e.weight.at(x, y)));
}

INSTANTIATE_TEST_SUITE_P(Sizes, VideoEnhancerSmallPlaneTest,
                         ::testing::Values(SmallCase{"w6", 6, 20}, SmallCase{"h6", 20, 6}, SmallCase{"w1h1", 1, 1}),
                         zvtest::ParamName());

// ---- quality on a photograph ---------------------------------------------------------

Plane photoLuma(int x0, int y0, int w, int h) {
  const RgbImage photo = loadPngRgb(std::string(ZV_TEST_DATA_DIR) + "/astronaut.png");
  const RgbImage crop = cropRgb(photo, x0, y0, w, h);
  Plane p;
  p.resize(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const unsigned char* s = crop.row(y) + 3 * x;
      // The three weights add up to 1, so the luma keeps the 0 to 255 scale of the bytes. It stays
      // in float and is not rounded here.
      p.at(x, y) = 0.299f * s[0] + 0.587f * s[1] + 0.114f * s[2];
    }
  return p;
}

TEST_F(VideoFilters, IntegerGaussiansStayWithinOneLevelOfTheExactFilter) {
  const Plane luma = photoLuma(100, 80, 160, 120);
  ImgBuf<U8, 1> p8, work8;
  ImgBuf<short, 1> p16, work16;
  luma.convertTo(p8);
  // The 16-bit plane is made from the rounded 8-bit one, not from the luma, so both filters start
  // from the same integers and one exact result serves for both.
  p8.convertTo(p16);
  const float sigma = 1.3f;
  int taps[9];
  const int sum = gaussKernelInt(taps, 9, sigma);
  // The exact separable filter with the same taps, in double precision.
  const int w = luma.width(), h = luma.height();
  std::vector<double> vert(std::size_t(w) * h), exact(std::size_t(w) * h);
  // The margin of 4 is the tap radius. Rows outside it stay 0 in vert but are never read, because
  // the horizontal pass runs along a row inside the same margin.
  for (int y = 4; y < h - 4; ++y)
    for (int x = 0; x < w; ++x) {
      double s = 0;
      for (int k = -4; k <= 4; ++k) s += taps[k + 4] * double(p8.at(x, y + k));
      vert[std::size_t(y) * w + x] = s / sum;
    }
  for (int y = 4; y < h - 4; ++y)
    for (int x = 4; x < w - 4; ++x) {
      double s = 0;
      for (int k = -4; k <= 4; ++k) s += taps[k + 4] * vert[std::size_t(y) * w + x + k];
      exact[std::size_t(y) * w + x] = s / sum;
    }
  // Both filters work in place, so the exact result has to be computed from p8 before this point.
  ASSERT_EQ(p8.gaussSmooth(sigma, sigma, work8), 1);
  ASSERT_EQ(p16.gaussSmooth(sigma, sigma, work16), 1);
  double worst8 = 0, worst16 = 0;
  for (int y = 4; y < h - 4; ++y)
    for (int x = 4; x < w - 4; ++x) {
      worst8 = std::max(worst8, std::fabs(p8.at(x, y) - exact[std::size_t(y) * w + x]));
      worst16 = std::max(worst16, std::fabs(p16.at(x, y) - exact[std::size_t(y) * w + x]));
    }
  std::printf("integer Gaussians vs exact: 8-bit %.3f, 16-bit %.3f levels\n", worst8, worst16);
  EXPECT_LE(worst8, 1.0);
  EXPECT_LE(worst16, 1.0);
}

// Peak signal-to-noise ratio in dB for a peak of 255, leaving out a border of frame pixels. Both
// planes must have the same size and the frame must leave some interior, or n is 0. A mean squared
// error of 65.025 gives 30 dB; identical planes give infinity.
double psnrInterior(const Plane& a, const Plane& b, int frame) {
  double se = 0;
  long n = 0;
  for (int y = frame; y < a.height() - frame; ++y)
    for (int x = frame; x < a.width() - frame; ++x) {
      const double d = double(a.at(x, y)) - b.at(x, y);
      se += d * d;
      ++n;
    }
  return 10.0 * std::log10(255.0 * 255.0 / (se / double(n)));
}

TEST_F(VideoFilters, EnhancerSharpensABlurredPhotograph) {
  const Plane original = photoLuma(120, 60, 256, 192);
  Plane blurred;
  original.copyTo(blurred);
  // Blur with sigma 1.2 in double precision (the reference degradation).
  {
    const int w = original.width(), h = original.height();
    std::vector<double> k(9);
    double s = 0;
    // The assignment inside the sum stores the tap and adds it to s in one step. The taps are not
    // normalised, so both passes divide by s.
    for (int i = -4; i <= 4; ++i) s += k[i + 4] = std::exp(-0.5 * i * i / (1.2 * 1.2));
    std::vector<double> t(std::size_t(w) * h);
    // The vertical pass writes to t and the horizontal pass reads from it, so neither sees its own
    // output. Clamped indices repeat the edge samples.
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        double v = 0;
        for (int i = -4; i <= 4; ++i) v += k[i + 4] * original.at(x, std::clamp(y + i, 0, h - 1));
        t[std::size_t(y) * w + x] = v / s;
      }
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        double v = 0;
        for (int i = -4; i <= 4; ++i) v += k[i + 4] * t[std::size_t(y) * w + std::clamp(x + i, 0, w - 1)];
        blurred.at(x, y) = float(v / s);
      }
  }
  EnhEdge e(1.2f, 1.2f, 1.0f, 1.0, 1.0);
  e.offset = 2.2f;
  e.gain = 1.0f;
  e.limit = 1.0f;
  Plane y, cb, cr;
  blurred.copyTo(y);
  cb.resize(y.size);
  cr.resize(y.size);
  // Constant chroma gives process the planes it needs; only the luma is measured afterwards.
  cb.fill(128.0f);
  cr.fill(128.0f);
  ASSERT_EQ(e.process(y, cb, cr), 1);
  const double before = psnrInterior(blurred, original, 8), after = psnrInterior(y, original, 8);
  std::printf("edge enhancer on a blurred photograph: PSNR %.2f -> %.2f dB\n", before, after);
  // A gain of 2.5 dB means that the mean squared error falls by a factor of about 1.78.
  EXPECT_GT(after - before, 2.5);
}

}  // namespace
