// Windows multiply the samples in place by the window formulas.
#include "platform/ipp/ipp_window.h"
#include "tests/support/param_names.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Parameters for one window run. alpha reaches only the Blackman call and its formula; the Hamming
// rows leave it at 0.
struct WindowCase {
  bool blackman;
  int len;
  float alpha;
};

class Window : public ::testing::TestWithParam<WindowCase> {};

TEST_P(Window, MultipliesBySamplesOfTheFormula) {
  const WindowCase c = GetParam();
  std::vector<float> v(c.len);
  for (int k = 0; k < c.len; ++k) v[k] = 1.0f + 0.25f * k;  // not all ones: the window multiplies
  std::vector<float> w = v;
  // The call overwrites w, so v stays behind as the unwindowed input for the checks below.
  ASSERT_EQ(ippStsNoErr, c.blackman ? ippsWinBlackman_32f_I(w.data(), c.len, c.alpha)
                                    : ippsWinHamming_32f_I(w.data(), c.len));
  // Dividing by len - 1 puts the last sample at a full cosine period, like the first. Length 2
  // gives 1; length 1 would divide by zero.
  const double n1 = c.len - 1;
  for (int k = 0; k < c.len; ++k) {
    const double a = c.alpha;
    const double f = c.blackman ? (a + 1) / 2 - 0.5 * std::cos(2 * M_PI * k / n1) - a / 2 * std::cos(4 * M_PI * k / n1)
                                : 0.54 - 0.46 * std::cos(2 * M_PI * k / n1);
    // The tolerance grows with the input: the last sample of the 64-long row is 16.75, which
    // allows 17.75e-6.
    EXPECT_NEAR(v[k] * f, w[k], 1e-6 * (1 + std::fabs(v[k]))) << k;
  }
  // symmetric about the centre
  for (int k = 0; k < c.len; ++k) EXPECT_NEAR(w[k] / v[k], w[c.len - 1 - k] / v[c.len - 1 - k], 1e-6) << k;
}

INSTANTIATE_TEST_SUITE_P(Shapes, Window,
                         ::testing::Values(WindowCase{true, 4, -0.05f}, WindowCase{true, 17, -0.05f},
                                           WindowCase{true, 64, 0.16f}, WindowCase{true, 9, -0.5f},
                                           WindowCase{true, 2, 0.16f}, WindowCase{false, 8, 0},
                                           WindowCase{false, 33, 0}, WindowCase{false, 2, 0}), zvtest::ParamName());

TEST(WindowKnownValues, ClassicBlackmanIsAlphaMinus016AndHamming) {
  std::vector<float> b(5, 1.f), h(5, 1.f);
  ASSERT_EQ(ippStsNoErr, ippsWinBlackman_32f_I(b.data(), 5, -0.16f));
  ASSERT_EQ(ippStsNoErr, ippsWinHamming_32f_I(h.data(), 5));
  // With alpha -0.16 the second point is 0.42 - 0.5 * cos(pi/2) + 0.08 * cos(pi) = 0.34, and the
  // ends cancel to 0.
  const float bx[5] = {0.f, 0.34f, 1.f, 0.34f, 0.f};
  // The ends are 0.54 - 0.46 = 0.08, and the centre, where the cosine is -1, is 1.
  const float hx[5] = {0.08f, 0.54f, 1.f, 0.54f, 0.08f};
  for (int k = 0; k < 5; ++k) {
    EXPECT_NEAR(bx[k], b[k], 1e-6) << k;
    EXPECT_NEAR(hx[k], h[k], 1e-6) << k;
  }
}

TEST(WindowArgs, BadArgumentsAreRefused) {
  float v[2] = {1, 1};
  EXPECT_EQ(ippStsNullPtrErr, ippsWinBlackman_32f_I(nullptr, 4, 0.16f));
  EXPECT_EQ(ippStsNullPtrErr, ippsWinHamming_32f_I(nullptr, 4));
  // Length 1 is refused for Blackman, while the table above has length 2 accepted.
  EXPECT_EQ(ippStsSizeErr, ippsWinBlackman_32f_I(v, 1, 0.16f));
  EXPECT_EQ(ippStsSizeErr, ippsWinHamming_32f_I(v, 0));
  EXPECT_EQ(1.f, v[0]);
}

}  // namespace
