// Complex products, complex-by-real products, magnitudes and element-wise division
// against std::complex and plain arithmetic.
#include "platform/ipp/ipp_complex.h"
#include "tests/support/param_names.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <random>
#include <vector>

namespace {

std::vector<Ipp32fc> randomComplex(int n, unsigned seed) {
  std::mt19937 gen(seed);
  std::uniform_real_distribution<float> u(-3.f, 3.f);
  std::vector<Ipp32fc> v(n);
  for (auto& c : v) c = {u(gen), u(gen)};
  return v;
}

TEST(ComplexMul, ProductsMatchStdComplexInEveryForm) {
  const int n = 37;
  const auto a = randomComplex(n, 1), b = randomComplex(n, 2);
  std::vector<Ipp32fc> out(n), inplace = b;
  ASSERT_EQ(ippStsNoErr, ippsMul_32fc(a.data(), b.data(), out.data(), n));
  ASSERT_EQ(ippStsNoErr, ippsMul_32fc_I(a.data(), inplace.data(), n));
  for (int k = 0; k < n; ++k) {
    const std::complex<double> e = std::complex<double>(a[k].re, a[k].im) * std::complex<double>(b[k].re, b[k].im);
    EXPECT_NEAR(e.real(), out[k].re, 1e-5) << k;
    EXPECT_NEAR(e.imag(), out[k].im, 1e-5) << k;
    EXPECT_EQ(out[k].re, inplace[k].re);
    EXPECT_EQ(out[k].im, inplace[k].im);
  }
}

TEST(ComplexMul, ComplexByRealScalesBothParts) {
  const int n = 9;
  auto c = randomComplex(n, 3);
  std::vector<float> s = {0, 1, -1, 0.5f, 2, -3, 1e-3f, 7, -0.25f};
  std::vector<Ipp32fc> out(n);
  ASSERT_EQ(ippStsNoErr, ippsMul_32f32fc(s.data(), c.data(), out.data(), n));
  ASSERT_EQ(ippStsNoErr, ippsMul_32f32fc_I(s.data(), c.data(), n));
  for (int k = 0; k < n; ++k) {
    EXPECT_EQ(out[k].re, c[k].re);
    EXPECT_EQ(out[k].im, c[k].im);
  }
  const auto orig = randomComplex(n, 3);
  for (int k = 0; k < n; ++k) {
    EXPECT_FLOAT_EQ(orig[k].re * s[k], c[k].re) << k;
    EXPECT_FLOAT_EQ(orig[k].im * s[k], c[k].im) << k;
  }
}

struct MagCase {
  float re, im, mag;
};
class Magnitude : public ::testing::TestWithParam<MagCase> {};

TEST_P(Magnitude, SeparateAndInterleavedFormsAgreeWithHypot) {
  const MagCase c = GetParam();
  const float re[2] = {c.re, -c.re}, im[2] = {c.im, c.im};
  const Ipp32fc z[2] = {{c.re, c.im}, {-c.re, c.im}};
  float m1[2], m2[2];
  ASSERT_EQ(ippStsNoErr, ippsMagnitude_32f(re, im, m1, 2));
  ASSERT_EQ(ippStsNoErr, ippsMagnitude_32fc(z, m2, 2));
  for (int k = 0; k < 2; ++k) {
    EXPECT_FLOAT_EQ(c.mag, m1[k]);
    EXPECT_FLOAT_EQ(c.mag, m2[k]);
  }
}

INSTANTIATE_TEST_SUITE_P(Values, Magnitude,
                         ::testing::Values(MagCase{3, 4, 5}, MagCase{0, 0, 0}, MagCase{0, -2, 2}, MagCase{1, 1, 1.41421356f},
                                           MagCase{-5, 12, 13}, MagCase{1e-3f, 0, 1e-3f}), zvtest::ParamName());

TEST(Division, ElementWiseAndZeroDivisorReported) {
  std::vector<float> num = {1, -6, 9, 2.5f}, den = {2, 3, -4.5f, 0.5f};
  ASSERT_EQ(ippStsNoErr, ippsDiv_32f_I(den.data(), num.data(), 4));
  const float expected[4] = {0.5f, -2, -2, 5};
  for (int k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(expected[k], num[k]);
  std::vector<float> a = {1, 2}, z = {0, 2};
  EXPECT_EQ(ippStsDivByZero, ippsDiv_32f_I(z.data(), a.data(), 2));
  EXPECT_TRUE(std::isinf(a[0]));
  EXPECT_EQ(1.f, a[1]);
}

TEST(Scaling, EveryElementTimesTheConstant) {
  std::vector<float> v = {1, -6, 9, 2.5f, 0};
  ASSERT_EQ(ippStsNoErr, ippsMulC_32f_I(0.5f, v.data() + 1, 3));
  const float expected[5] = {1, -3, 4.5f, 1.25f, 0};
  for (int k = 0; k < 5; ++k) EXPECT_EQ(expected[k], v[k]) << k;
}

TEST(Division, ReversedConstantDividesByEachElement) {
  const std::vector<float> den = {2, -4, 0.5f, 0};
  std::vector<float> out(4);
  EXPECT_EQ(ippStsDivByZero, ippsDivCRev_32f(den.data(), 3.0f, out.data(), 4));
  EXPECT_FLOAT_EQ(out[0], 1.5f);
  EXPECT_FLOAT_EQ(out[1], -0.75f);
  EXPECT_FLOAT_EQ(out[2], 6.0f);
  EXPECT_TRUE(std::isinf(out[3]));
  EXPECT_EQ(ippStsNoErr, ippsDivCRev_32f(den.data(), 1.0f, out.data(), 3));
}

// Polar form against std::abs / std::arg, and the way back.
TEST(Polar, RoundTripAndPhaseRange) {
  const std::vector<Ipp32fc> z = randomComplex(200, 9);
  std::vector<float> re(200), im(200), m(200), ph(200), re2(200), im2(200);
  for (int k = 0; k < 200; ++k) {
    re[k] = z[k].re;
    im[k] = z[k].im;
  }
  re[0] = -1.0f;
  im[0] = 0.0f;  // the phase of a negative real is +pi
  ASSERT_EQ(ippStsNoErr, ippsCartToPolar_32f(re.data(), im.data(), m.data(), ph.data(), 200));
  ASSERT_EQ(ippStsNoErr, ippsPolarToCart_32f(m.data(), ph.data(), re2.data(), im2.data(), 200));
  EXPECT_FLOAT_EQ(ph[0], float(M_PI));
  for (int k = 0; k < 200; ++k) {
    const std::complex<float> c(re[k], im[k]);
    EXPECT_FLOAT_EQ(m[k], std::abs(c));
    EXPECT_NEAR(ph[k], std::arg(c), 1e-6);
    EXPECT_GT(ph[k], -float(M_PI) - 1e-6f);
    EXPECT_LE(ph[k], float(M_PI));
    EXPECT_NEAR(re2[k], re[k], 2e-6f * (1 + m[k]));
    EXPECT_NEAR(im2[k], im[k], 2e-6f * (1 + m[k]));
  }
  EXPECT_EQ(ippStsNullPtrErr, ippsCartToPolar_32f(nullptr, im.data(), m.data(), ph.data(), 1));
  EXPECT_EQ(ippStsSizeErr, ippsPolarToCart_32f(m.data(), ph.data(), re2.data(), im2.data(), 0));
}

TEST(ComplexArgs, BadArgumentsAreRefused) {
  Ipp32fc c[1] = {};
  float f[1] = {};
  EXPECT_EQ(ippStsNullPtrErr, ippsMul_32fc_I(nullptr, c, 1));
  EXPECT_EQ(ippStsSizeErr, ippsMul_32fc_I(c, c, 0));
  EXPECT_EQ(ippStsNullPtrErr, ippsMagnitude_32f(f, nullptr, f, 1));
  EXPECT_EQ(ippStsSizeErr, ippsMagnitude_32fc(c, f, -1));
  EXPECT_EQ(ippStsNullPtrErr, ippsDiv_32f_I(nullptr, f, 1));
  EXPECT_EQ(ippStsNullPtrErr, ippsMulC_32f_I(2.f, nullptr, 1));
  EXPECT_EQ(ippStsSizeErr, ippsMulC_32f_I(2.f, f, 0));
  EXPECT_EQ(ippStsNullPtrErr, ippsMul_32f32fc_I(f, nullptr, 1));
}

}  // namespace
