// Colour twist: every form against a double-precision reference, a matrix followed by
// its inverse restores the planes, and row padding stays untouched.
#include "platform/ipp/ipp_colortwist.h"
#include "tests/support/param_names.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

// luma/colour-difference matrix with offsets and its inverse (as the engines use them)
const Ipp32f kForward[3][4] = {{0.299f, 0.587f, 0.114f, 0.f},
                               {-0.13062f, -0.25644f, 0.38706f, 0.61176f},
                               {0.37288f, -0.31224f, -0.060639f, 0.53725f}};
const Ipp32f kInverse[3][4] = {{1.f, 0.f, 1.88f, -1.0100299f},
                               {1.f, -0.4446f, -0.9576f, 0.7864285f},
                               {1.f, 2.289f, 0.f, -1.4003187f}};
const Ipp32f kOdd[3][4] = {{0.5f, -2.f, 0.25f, 3.f}, {0.f, 1.f, 0.f, -1.f}, {-1.5f, 0.5f, 2.f, 0.125f}};

double reference(const Ipp32f m[3][4], int c, double a, double b, double d) {
  return m[c][0] * a + m[c][1] * b + m[c][2] * d + m[c][3];
}

enum class Form { InPlacePlanes, Planes, InPlacePixels };

struct TwistCase {
  Form form;
  const Ipp32f (*matrix)[4];
};

void PrintTo(const TwistCase& c, std::ostream* os) {
  static const char* const kForms[] = {"InPlacePlanes", "Planes", "InPlacePixels"};
  *os << kForms[int(c.form)] << (c.matrix == kForward ? "_forward" : "_odd");
}

class ColourTwist : public ::testing::TestWithParam<TwistCase> {};

TEST_P(ColourTwist, MatchesReferenceAndKeepsPadding) {
  const TwistCase tc = GetParam();
  const int w = 7, h = 4, stride = 9;  // plane rows of 9 floats, 7 used
  std::mt19937 gen(11);
  std::uniform_real_distribution<float> u(-0.2f, 1.2f);
  std::vector<float> in[3], out[3];
  for (int c = 0; c < 3; ++c) {
    in[c].resize(stride * h);
    for (float& v : in[c]) v = u(gen);
    out[c].assign(stride * h, -9.f);
  }
  std::vector<float> res[3];
  if (tc.form == Form::InPlacePixels) {
    const int pstride = 3 * w + 2;
    std::vector<float> px(pstride * h, -5.f);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        for (int c = 0; c < 3; ++c) px[y * pstride + 3 * x + c] = in[c][y * stride + x];
    ASSERT_EQ(ippStsNoErr, ippiColorTwist32f_32f_C3IR(px.data(), pstride * 4, {w, h}, tc.matrix));
    for (int c = 0; c < 3; ++c) {
      res[c].assign(stride * h, -9.f);
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) res[c][y * stride + x] = px[y * pstride + 3 * x + c];
    }
    for (int y = 0; y < h; ++y) {
      EXPECT_EQ(-5.f, px[y * pstride + 3 * w]);
      EXPECT_EQ(-5.f, px[y * pstride + 3 * w + 1]);
    }
  } else if (tc.form == Form::Planes) {
    const Ipp32f* src[3] = {in[0].data(), in[1].data(), in[2].data()};
    Ipp32f* dst[3] = {out[0].data(), out[1].data(), out[2].data()};
    ASSERT_EQ(ippStsNoErr, ippiColorTwist32f_32f_P3R(src, stride * 4, dst, stride * 4, {w, h}, tc.matrix));
    for (int c = 0; c < 3; ++c) res[c] = out[c];
  } else {
    for (int c = 0; c < 3; ++c) res[c] = in[c];
    Ipp32f* p[3] = {res[0].data(), res[1].data(), res[2].data()};
    ASSERT_EQ(ippStsNoErr, ippiColorTwist32f_32f_IP3R(p, stride * 4, {w, h}, tc.matrix));
  }
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < stride; ++x) {
      const int i = y * stride + x;
      for (int c = 0; c < 3; ++c) {
        if (x < w) {
          EXPECT_NEAR(reference(tc.matrix, c, in[0][i], in[1][i], in[2][i]), res[c][i], 2e-6) << c << " " << i;
        } else if (tc.form == Form::InPlacePlanes) {
          EXPECT_EQ(in[c][i], res[c][i]) << "padding changed";
        } else if (tc.form == Form::Planes) {
          EXPECT_EQ(-9.f, res[c][i]) << "padding written";
        }
      }
    }
}

INSTANTIATE_TEST_SUITE_P(Forms, ColourTwist,
                         ::testing::Values(TwistCase{Form::InPlacePlanes, kForward}, TwistCase{Form::Planes, kForward},
                                           TwistCase{Form::InPlacePixels, kForward},
                                           TwistCase{Form::InPlacePlanes, kOdd}, TwistCase{Form::Planes, kOdd},
                                           TwistCase{Form::InPlacePixels, kOdd}), zvtest::ParamName());

TEST(ColourTwistRoundTrip, ForwardThenInverseRestoresThePlanes) {
  const int w = 64, h = 3;
  std::mt19937 gen(5);
  std::uniform_real_distribution<float> u(0.f, 1.f);
  std::vector<float> orig[3], work[3];
  for (int c = 0; c < 3; ++c) {
    orig[c].resize(w * h);
    for (float& v : orig[c]) v = u(gen);
    work[c] = orig[c];
  }
  Ipp32f* p[3] = {work[0].data(), work[1].data(), work[2].data()};
  ASSERT_EQ(ippStsNoErr, ippiColorTwist32f_32f_IP3R(p, w * 4, {w, h}, kForward));
  ASSERT_EQ(ippStsNoErr, ippiColorTwist32f_32f_IP3R(p, w * 4, {w, h}, kInverse));
  for (int c = 0; c < 3; ++c)
    for (int i = 0; i < w * h; ++i) ASSERT_NEAR(orig[c][i], work[c][i], 3e-4) << c << " " << i;
}

TEST(ColourTwistArgs, BadArgumentsAreRefused) {
  float a[4] = {}, b[4] = {}, c[4] = {};
  Ipp32f* p[3] = {a, b, c};
  Ipp32f* withNull[3] = {a, nullptr, c};
  EXPECT_EQ(ippStsNullPtrErr, ippiColorTwist32f_32f_IP3R(withNull, 16, {4, 1}, kForward));
  EXPECT_EQ(ippStsNullPtrErr, ippiColorTwist32f_32f_IP3R(p, 16, {4, 1}, nullptr));
  EXPECT_EQ(ippStsSizeErr, ippiColorTwist32f_32f_IP3R(p, 16, {4, 0}, kForward));
  EXPECT_EQ(ippStsStepErr, ippiColorTwist32f_32f_IP3R(p, 8, {4, 1}, kForward));
  EXPECT_EQ(ippStsStepErr, ippiColorTwist32f_32f_C3IR(a, 8, {1, 1}, kForward));
}

}  // namespace
