// Lucy-Richardson: a blurred test card comes closer to the sharp card with every
// iteration count, constant planes stay constant, an identity kernel changes nothing,
// no sample outside the ROI is read, and bad arguments are refused.
#include "platform/ipp/ipp_deconv.h"
#include "tests/support/param_names.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

std::vector<float> gaussKernel(int n, float sigma) {
  std::vector<float> g(n), k(n * n);
  for (int i = 0; i < n; ++i) g[i] = std::exp(-float((i - n / 2) * (i - n / 2)) / (2 * sigma * sigma));
  double sum = 0;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) sum += k[i * n + j] = g[i] * g[j];
  for (float& v : k) v = static_cast<float>(v / sum);
  return k;
}

int mirror(int i, int n) {
  while (i < 0 || i >= n) i = i < 0 ? -i : 2 * n - 2 - i;
  return i;
}

// straightforward convolution with mirrored borders
std::vector<float> blur(const std::vector<float>& img, int w, int h, const std::vector<float>& k, int n) {
  std::vector<float> out(w * h);
  const int r = n / 2;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      double s = 0;
      for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) s += k[i * n + j] * img[mirror(y + r - i, h) * w + mirror(x + r - j, w)];
      out[y * w + x] = static_cast<float>(s);
    }
  return out;
}

std::vector<float> testCard(int w, int h) {
  std::vector<float> c(w * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      float v = ((x / 8 + y / 8) % 2) ? 0.8f : 0.2f;  // checkerboard of 8-pixel squares
      if (x == 29 || x == 37 || y == 27) v = 0.95f;   // single-pixel lines
      c[y * w + x] = v;
    }
  return c;
}

std::vector<float> deconvolve(const std::vector<float>& src, int w, int h, const std::vector<float>& k, int n,
                              int iterations, float threshold = 1e-4f) {
  IppiDeconvLR_32f_C1R* st = nullptr;
  EXPECT_EQ(ippStsNoErr, ippiDeconvLRInitAlloc_32f_C1R(&st, k.data(), n, {w + n - 1, h + n - 1}, threshold));
  std::vector<float> dst(w * h, -1.f);
  EXPECT_EQ(ippStsNoErr, ippiDeconvLR_32f_C1R(src.data(), w * 4, dst.data(), w * 4, {w, h}, iterations, st));
  EXPECT_EQ(ippStsNoErr, ippiDeconvLRFree_32f_C1R(st));
  return dst;
}

double rms(const std::vector<float>& a, const std::vector<float>& b) {
  double s = 0;
  for (size_t i = 0; i < a.size(); ++i) s += double(a[i] - b[i]) * (a[i] - b[i]);
  return std::sqrt(s / a.size());
}

struct KernelCase {
  int n;
  float sigma;
};
class DeconvSharpens : public ::testing::TestWithParam<KernelCase> {};

TEST_P(DeconvSharpens, ErrorToTheSharpCardFallsWithIterations) {
  const KernelCase c = GetParam();
  const int w = 48, h = 40;
  const std::vector<float> k = gaussKernel(c.n, c.sigma);
  const std::vector<float> sharp = testCard(w, h);
  const std::vector<float> blurred = blur(sharp, w, h, k, c.n);
  double previous = rms(blurred, sharp);
  EXPECT_EQ(blurred, deconvolve(blurred, w, h, k, c.n, 0)) << "zero iterations copy the source";
  for (int it : {1, 5, 20, 60}) {
    const double e = rms(deconvolve(blurred, w, h, k, c.n, it), sharp);
    EXPECT_LT(e, previous) << it << " iterations";
    previous = e;
  }
  // wide kernels converge slowly, but every kernel gains clearly over 60 iterations
  EXPECT_LT(previous, 0.92 * rms(blurred, sharp));
}

// f <- f * corr(K, g / max(K * f, t)) computed with the plain convolution above; a
// lopsided kernel tells the convolution from the correlation.
void expectMultiplicativeUpdate(const std::vector<float>& k, int n) {
  const int w = 21, h = 15;
  const KernelCase c{n, 0.f};
  const std::vector<float> g = blur(testCard(w, h), w, h, k, c.n);
  std::vector<float> flipped(k.rbegin(), k.rend());
  // f <- f * corr(K, g / max(K * f, t)), with corr(K, .) the convolution with the flipped kernel
  std::vector<float> f = g;
  for (int it = 0; it < 4; ++it) {
    std::vector<float> ratio = blur(f, w, h, k, c.n);
    for (int i = 0; i < w * h; ++i) ratio[i] = g[i] / std::max(ratio[i], 1e-4f);
    const std::vector<float> corr = blur(ratio, w, h, flipped, c.n);
    for (int i = 0; i < w * h; ++i) f[i] *= corr[i];
  }
  const std::vector<float> got = deconvolve(g, w, h, k, c.n, 4);
  for (int i = 0; i < w * h; ++i) ASSERT_NEAR(f[i], got[i], 1e-5) << i;
}

TEST_P(DeconvSharpens, IterationsFollowTheMultiplicativeUpdate) {
  expectMultiplicativeUpdate(gaussKernel(GetParam().n, GetParam().sigma), GetParam().n);
}

TEST(DeconvUpdate, LopsidedKernelIsConvolvedThenCorrelated) {
  std::vector<float> k = {0.30f, 0.05f, 0.0f, 0.20f, 0.25f, 0.0f, 0.10f, 0.05f, 0.05f};
  expectMultiplicativeUpdate(k, 3);
  // an outer product of two lopsided vectors (the row-and-column path)
  const float col[3] = {0.5f, 0.3f, 0.2f}, row[3] = {0.1f, 0.6f, 0.3f};
  std::vector<float> outer(9);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) outer[i * 3 + j] = col[i] * row[j];
  expectMultiplicativeUpdate(outer, 3);
  std::vector<float> k5(25, 0.f);
  k5[0] = 0.5f;
  k5[12] = 0.3f;
  k5[19] = 0.2f;
  expectMultiplicativeUpdate(k5, 5);
}

INSTANTIATE_TEST_SUITE_P(Kernels, DeconvSharpens,
                         ::testing::Values(KernelCase{3, 0.5f}, KernelCase{5, 0.8f}, KernelCase{7, 1.2f},
                                           KernelCase{9, 1.6f}), zvtest::ParamName());

class DeconvConstant : public ::testing::TestWithParam<KernelCase> {};

TEST_P(DeconvConstant, ConstantPlaneStaysConstant) {
  const KernelCase c = GetParam();
  const int w = 23, h = 17;
  const std::vector<float> k = gaussKernel(c.n, c.sigma);
  const std::vector<float> flat(w * h, 0.37f);
  const std::vector<float> out = deconvolve(flat, w, h, k, c.n, 15);
  for (int i = 0; i < w * h; ++i) ASSERT_NEAR(0.37f, out[i], 2e-6) << i;
}

INSTANTIATE_TEST_SUITE_P(Kernels, DeconvConstant,
                         ::testing::Values(KernelCase{3, 0.5f}, KernelCase{5, 1.0f}, KernelCase{9, 2.0f},
                                           KernelCase{9, 0.7f}), zvtest::ParamName());

TEST(DeconvIdentity, CentredUnitKernelChangesNothing) {
  const int w = 20, h = 12;
  std::vector<float> k(9, 0.f);
  k[4] = 1.f;
  const std::vector<float> card = testCard(w, h);
  const std::vector<float> out = deconvolve(card, w, h, k, 3, 10);
  for (int i = 0; i < w * h; ++i) EXPECT_NEAR(card[i], out[i], 1e-6) << i;
}

TEST(DeconvRegion, OnlyTheRegionIsReadAndWritten) {
  // 30 x 20 buffer, ROI 20 x 12 at (5, 4); NaN everywhere outside the ROI
  const int W = 30, H = 20, w = 20, h = 12, n = 5;
  const std::vector<float> k = gaussKernel(n, 1.0f);
  const std::vector<float> card = blur(testCard(w, h), w, h, k, n);
  std::vector<float> src(W * H, std::numeric_limits<float>::quiet_NaN()), dst(W * H, -3.f);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) src[(y + 4) * W + x + 5] = card[y * w + x];
  IppiDeconvLR_32f_C1R* st = nullptr;
  ASSERT_EQ(ippStsNoErr, ippiDeconvLRInitAlloc_32f_C1R(&st, k.data(), n, {w + n - 1, h + n - 1}, 1e-4f));
  ASSERT_EQ(ippStsNoErr, ippiDeconvLR_32f_C1R(&src[4 * W + 5], W * 4, &dst[4 * W + 5], W * 4, {w, h}, 8, st));
  // a smaller ROI with the same state works too
  std::vector<float> small(6 * 6);
  EXPECT_EQ(ippStsNoErr, ippiDeconvLR_32f_C1R(&src[4 * W + 5], W * 4, small.data(), 24, {6, 6}, 3, st));
  EXPECT_EQ(ippStsNoErr, ippiDeconvLRFree_32f_C1R(st));
  const std::vector<float> ref = deconvolve(card, w, h, k, n, 8);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      const bool inside = y >= 4 && y < 4 + h && x >= 5 && x < 5 + w;
      if (inside)
        ASSERT_NEAR(ref[(y - 4) * w + x - 5], dst[y * W + x], 1e-6) << x << "," << y;
      else
        ASSERT_EQ(-3.f, dst[y * W + x]) << x << "," << y;
    }
}

TEST(DeconvThreshold, GuardsTheDivisionOnZeroPlanes) {
  const int w = 8, h = 8, n = 3;
  const std::vector<float> k = gaussKernel(n, 0.7f);
  std::vector<float> src(w * h, 0.f);
  src[27] = 1.f;  // one bright sample on black: the blur is zero almost everywhere
  const std::vector<float> out = deconvolve(src, w, h, k, n, 10, 1e-4f);
  for (float v : out) ASSERT_TRUE(std::isfinite(v));
}

TEST(DeconvArgs, BadArgumentsAreRefused) {
  const std::vector<float> k = gaussKernel(3, 1.f);
  IppiDeconvLR_32f_C1R* st = nullptr;
  EXPECT_EQ(ippStsNullPtrErr, ippiDeconvLRInitAlloc_32f_C1R(&st, nullptr, 3, {10, 10}, 1e-4f));
  EXPECT_EQ(ippStsMaskSizeErr, ippiDeconvLRInitAlloc_32f_C1R(&st, k.data(), 4, {10, 10}, 1e-4f));
  EXPECT_EQ(ippStsMaskSizeErr, ippiDeconvLRInitAlloc_32f_C1R(&st, k.data(), 0, {10, 10}, 1e-4f));
  EXPECT_EQ(ippStsSizeErr, ippiDeconvLRInitAlloc_32f_C1R(&st, k.data(), 3, {2, 10}, 1e-4f));
  EXPECT_EQ(ippStsBadArgErr, ippiDeconvLRInitAlloc_32f_C1R(&st, k.data(), 3, {10, 10}, 0.f));
  EXPECT_EQ(nullptr, st);
  ASSERT_EQ(ippStsNoErr, ippiDeconvLRInitAlloc_32f_C1R(&st, k.data(), 3, {10, 10}, 1e-4f));
  std::vector<float> a(100, 1.f), b(100);
  EXPECT_EQ(ippStsSizeErr, ippiDeconvLR_32f_C1R(a.data(), 40, b.data(), 40, {9, 8}, 1, st)) << "beyond maxRoi";
  EXPECT_EQ(ippStsNoErr, ippiDeconvLR_32f_C1R(a.data(), 40, b.data(), 40, {8, 8}, 1, st));
  EXPECT_EQ(ippStsBadArgErr, ippiDeconvLR_32f_C1R(a.data(), 40, b.data(), 40, {8, 8}, -1, st));
  EXPECT_EQ(ippStsNullPtrErr, ippiDeconvLR_32f_C1R(a.data(), 40, b.data(), 40, {8, 8}, 1, nullptr));
  EXPECT_EQ(ippStsStepErr, ippiDeconvLR_32f_C1R(a.data(), 16, b.data(), 40, {8, 8}, 1, st));
  EXPECT_EQ(ippStsNoErr, ippiDeconvLRFree_32f_C1R(st));
}

}  // namespace
