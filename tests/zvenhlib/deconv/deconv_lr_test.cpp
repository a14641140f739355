// Lucy-Richardson deblurring: the sigma tables, set-up rules, the kernel, the
// restored border band, refusals, and the gain on a blurred photograph.
#include "tests/support/param_names.h"
#include "zvenhlib/deconv/deconv_lr.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "tests/support/param_names.h"
#include "testkit/photo_plane.h"

namespace {

// Expected settings for one sigma. The rows step closely around the values where a setting
// changes, and kernel size and border change at different sigmas: 0.62 and 0.65 share a 5-wide
// kernel but have borders 4 and 5.
struct SigmaCase {
  float sigma;
  int kernelSize, iterations, border;
};

// GoogleTest finds this overload through the argument's namespace, so it has to stay beside the
// struct.
void PrintTo(const SigmaCase& c, std::ostream* os) { *os << "Sigma" << c.sigma; }

class DeconvTables : public ::testing::TestWithParam<SigmaCase> {};

TEST_P(DeconvTables, KernelIterationsAndBorderBySigma) {
  const SigmaCase c = GetParam();
  DeconvLR d;
  // An iteration count of 0 asks for the one that goes with the sigma, and a negative threshold
  // keeps the current one.
  ASSERT_EQ(d.setup(c.sigma, 0, -1.0f), 0);
  EXPECT_EQ(d.kernelSize(), c.kernelSize);
  EXPECT_EQ(d.iterations(), c.iterations);
  EXPECT_EQ(DeconvLR::borderFor(c.sigma), c.border);
  EXPECT_EQ(d.sigma(), c.sigma);
}

// float 0.6 lies above double 0.6, float 0.9 and 1.4 below their doubles.
INSTANTIATE_TEST_SUITE_P(Sigmas, DeconvTables,
                         ::testing::Values(SigmaCase{0.011f, 3, 5, 4}, SigmaCase{0.5f, 3, 5, 4},
                                           SigmaCase{0.6f, 5, 10, 4}, SigmaCase{0.62f, 5, 10, 4},
                                           SigmaCase{0.65f, 5, 10, 5}, SigmaCase{0.9f, 5, 10, 5},
                                           SigmaCase{0.95f, 7, 15, 5}, SigmaCase{1.0f, 7, 15, 6},
                                           SigmaCase{1.4f, 7, 15, 6}, SigmaCase{1.45f, 9, 20, 6},
                                           SigmaCase{1.5f, 9, 20, 8}, SigmaCase{3.0f, 9, 20, 8}),
                         zvtest::ParamName());

// One object goes through all the calls, so each check also depends on what the earlier calls left
// behind.
TEST(DeconvSetup, RefusalsAndKeptValues) {
  DeconvLR d;
  EXPECT_EQ(d.iterations(), 20);
  EXPECT_FLOAT_EQ(d.threshold(), 0.0001f);
  // The refused calls pass 3 and 0.5, values unlike the defaults, so storing either before the
  // sigma check would show below. A sigma of 0.01 is refused, while the table above accepts 0.011.
  EXPECT_EQ(d.setup(0.01f, 3, 0.5f), 4);
  EXPECT_EQ(d.setup(-1.0f, 3, 0.5f), 4);
  EXPECT_EQ(d.kernel(), nullptr);
  EXPECT_EQ(d.iterations(), 20);
  EXPECT_FLOAT_EQ(d.threshold(), 0.0001f);

  ASSERT_EQ(d.setup(0.5f, 12, -1.0f), 0);
  EXPECT_EQ(d.iterations(), 12);
  EXPECT_FLOAT_EQ(d.threshold(), 0.0001f);
  // Zero does not keep the 12 of the previous call: the count is chosen afresh from the sigma, 20
  // for 1.45.
  ASSERT_EQ(d.setup(1.45f, 0, 0.25f), 0);
  EXPECT_EQ(d.iterations(), 20);
  EXPECT_FLOAT_EQ(d.threshold(), 0.25f);
  EXPECT_EQ(d.kernelSize(), 9);
}

// The four sigmas cover the kernel widths 3, 5, 7 and 9, one each.
TEST(DeconvKernel, NormalisedSymmetricGaussian) {
  for (float sigma : {0.3f, 0.7f, 1.2f, 2.0f}) {
    DeconvLR d;
    ASSERT_EQ(d.setup(sigma, 0, -1.0f), 0);
    const int n = d.kernelSize();
    const float* k = d.kernel();
    double sum = 0;
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) {
        sum += k[i * n + j];
        // The kernel is stored row by row. The three comparisons mirror it top to bottom, left to
        // right and across the diagonal.
        EXPECT_FLOAT_EQ(k[i * n + j], k[(n - 1 - i) * n + j]);
        EXPECT_FLOAT_EQ(k[i * n + j], k[i * n + (n - 1 - j)]);
        EXPECT_FLOAT_EQ(k[i * n + j], k[j * n + i]);
      }
    EXPECT_NEAR(sum, 1.0, 1e-6);
    // The width is odd, so n / 2 is the centre index. Normalising scales both samples alike and
    // leaves their ratio unchanged: for sigma 2 it is exp(-1/8), about 0.88.
    const int h = n / 2;
    // Separable Gaussian: neighbour ratio exp(-1/(2 sigma^2)).
    EXPECT_NEAR(k[h * n + h + 1] / k[h * n + h], std::exp(-1.0 / (2.0 * sigma * sigma)), 1e-5);
  }
}

// Uniform noise between 0.1 and 0.9, repeatable for a given seed. The values stay clear of zero,
// which suits a method that divides by the image estimate.
std::unique_ptr<GIMG<float>> filled(int w, int h, unsigned seed) {
  auto p = std::make_unique<GIMG<float>>(w, h);
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> u(0.1f, 0.9f);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) p->row(y)[x] = u(rng);
  return p;
}

struct BorderCase {
  float sigma;
  int border;
};

void PrintTo(const BorderCase& c, std::ostream* os) { *os << "Sigma" << c.sigma; }

class DeconvBorder : public ::testing::TestWithParam<BorderCase> {};

// Source and destination start from different seeds, so a band equal to the source must have been
// written by the call and cannot be left-over content.
TEST_P(DeconvBorder, OuterBandIsTheInputAndTheObjectIsEmptiedAfterwards) {
  const BorderCase c = GetParam();
  const int w = 40, h = 30;
  auto src = filled(w, h, 1);
  auto dst = filled(w, h, 2);
  DeconvLR d;
  ASSERT_EQ(d.setup(c.sigma, 3, -1.0f), 0);
  ASSERT_EQ(d.apply(*src, *dst), 0);
  int changedInside = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // For width 40 and border 4 the band is columns 0..3 and 36..39, and rows likewise.
      const bool band = x < c.border || y < c.border || x >= w - c.border || y >= h - c.border;
      if (band)
        ASSERT_EQ(dst->row(y)[x], src->row(y)[x]) << x << "," << y;
      else if (std::fabs(dst->row(y)[x] - src->row(y)[x]) > 1e-4f)
        ++changedInside;
    }
  // The band is exactly b wide: the first inner ring was deconvolved.
  EXPECT_NE(dst->row(c.border)[w / 2], src->row(c.border)[w / 2]);
  // A band one sample too wide would make this column, the innermost one next to the right band,
  // equal to the source.
  EXPECT_NE(dst->row(h / 2)[w - 1 - c.border], src->row(h / 2)[w - 1 - c.border]);
  // More than half of the inner samples must move by over 1e-4; with border 4 that is more than
  // 352 of 32 x 22 = 704.
  EXPECT_GT(changedInside, (w - 2 * c.border) * (h - 2 * c.border) / 2);
  // A successful apply frees the kernel, so every further apply needs a new setup.
  EXPECT_EQ(d.kernel(), nullptr);
  EXPECT_EQ(d.kernelSize(), 0);
  EXPECT_EQ(d.iterations(), 3);  // iterations survive the release
}

// One sigma for each of the border widths 4, 5, 6 and 8.
INSTANTIATE_TEST_SUITE_P(Sigmas, DeconvBorder,
                         ::testing::Values(BorderCase{0.5f, 4}, BorderCase{0.8f, 5},
                                           BorderCase{1.2f, 6}, BorderCase{2.0f, 8}),
                         zvtest::ParamName());

TEST(DeconvApply, RefusesWithoutSetUpAndForMismatchedPlanes) {
  auto src = filled(20, 16, 3);
  auto dst = filled(20, 16, 4);
  const float before = dst->row(8)[8];
  DeconvLR d;
  EXPECT_EQ(d.apply(*src, *dst), 4);
  EXPECT_EQ(dst->row(8)[8], before);
  ASSERT_EQ(d.setup(1.0f, 0, -1.0f), 0);
  auto other = filled(20, 15, 5);
  // Code 2 covers both planes of different size and the same plane passed as source and
  // destination. Neither refusal uses up the kernel, since the next call still succeeds.
  EXPECT_EQ(d.apply(*src, *other), 2);
  EXPECT_EQ(d.apply(*src, *src), 2);
  ASSERT_EQ(d.apply(*src, *dst), 0);
  EXPECT_EQ(d.apply(*src, *dst), 4);  // kernel released by the first apply
}

// ---------------- gain on a photograph ----------------

std::vector<float> loadLuma(const std::string& path, int& w, int& h) {
  // The structure must be zeroed and carry its version before libpng will read into it.
  png_image img{};
  img.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&img, path.c_str())) return {};
  // The format has to be set before the buffer is sized, because PNG_IMAGE_SIZE depends on it. One
  // byte per pixel and a row stride of 0 give packed rows, which the caller indexes as y * width +
  // x.
  img.format = PNG_FORMAT_GRAY;
  std::vector<unsigned char> buf(PNG_IMAGE_SIZE(img));
  if (!png_image_finish_read(&img, nullptr, buf.data(), 0, nullptr)) return {};
  // The size is written only on success; a failed read returns an empty vector and leaves w and h
  // as they were.
  w = static_cast<int>(img.width);
  h = static_cast<int>(img.height);
  std::vector<float> out(buf.size());
  for (size_t i = 0; i < buf.size(); ++i) out[i] = buf[i] / 255.0f;
  return out;
}

// PSNR for samples with a peak of 1, leaving out `margin` samples on each side: a mean squared
// error of 0.0001 gives 40 dB. The margin must leave at least one sample, or the mean divides by
// zero.
double psnr(const GIMG<float>& a, const GIMG<float>& b, int margin) {
  double s = 0;
  int n = 0;
  for (int y = margin; y < a.height - margin; ++y)
    for (int x = margin; x < a.width - margin; ++x) {
      const double d = a.row(y)[x] - b.row(y)[x];
      s += d * d;
      ++n;
    }
  return 10.0 * std::log10(1.0 / (s / n));
}

TEST(DeconvApply, SharpensABlurredNoisyPhotograph) {
  int pw = 0, ph = 0;
  const std::vector<float> luma = loadLuma(ZV_TEST_DATA_DIR "/chelsea.png", pw, ph);
  ASSERT_FALSE(luma.empty());
  // A 160 x 120 crop around the face keeps the test short.
  const int w = 160, h = 120, x0 = 150, y0 = 90;
  // The crop reaches column 310 and row 210, and the copy below does no bounds check of its own.
  ASSERT_LE(x0 + w, pw);
  ASSERT_LE(y0 + h, ph);
  GIMG<float> sharp(w, h), out(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) sharp.row(y)[x] = luma[static_cast<size_t>(y0 + y) * pw + x0 + x];
  const std::unique_ptr<GIMG<float>> blurredPlane = zvtest::gaussianBlur(sharp, 1.0f);
  GIMG<float>& blurred = *blurredPlane;
  std::mt19937 rng(7);
  std::normal_distribution<float> noise(0.0f, 0.002f);
  // Noise can push dark samples below zero, and Lucy-Richardson expects non-negative input.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) blurred.row(y)[x] = std::max(0.0f, blurred.row(y)[x] + noise(rng));

  DeconvLR d;
  // Sigma matches the blur applied above; the 0 selects 15 iterations.
  ASSERT_EQ(d.setup(1.0f, 0, -1.0f), 0);
  ASSERT_EQ(d.apply(blurred, out), 0);
  // A margin of 8 covers the 6-sample band that is copied from the input at this sigma, so only
  // deconvolved samples are scored.
  const double before = psnr(blurred, sharp, 8);
  const double after = psnr(out, sharp, 8);
  EXPECT_GT(after, before + 1.0) << before << " dB -> " << after << " dB";
}

}  // namespace
