// RGB <-> HLS: known colours, round trips on random and awkward pixels, hue wrapping
// in the inverse, in-place use and argument errors.
#include "platform/ipp/ipp_hls.h"
#include "tests/support/param_names.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

// Hue is counted in turns, not degrees: red is 0, green 1/3 and blue 2/3. Greys have no hue, and
// the expected values fix both hue and saturation at 0 for them.
struct HlsCase {
  float r, g, b;
  float h, l, s;
};

class HlsKnown : public ::testing::TestWithParam<HlsCase> {};

// The inverse is fed with the computed values rather than the expected ones, so both directions
// must agree with each other as well as with the table. For (0.2, 0.4, 0.6) blue is largest, and
// the hue is (4 + (0.2 - 0.4) / 0.4) / 6 = 7/12.
TEST_P(HlsKnown, ForwardGivesHexconeValuesAndInverseReturns) {
  const HlsCase c = GetParam();
  const float rgb[3] = {c.r, c.g, c.b};
  float hls[3] = {-1, -1, -1}, back[3] = {-1, -1, -1};
  // Steps are in bytes: one pixel of three floats is 12.
  ASSERT_EQ(ippStsNoErr, ippiRGBToHLS_32f_C3R(rgb, 12, hls, 12, {1, 1}));
  EXPECT_NEAR(c.h, hls[0], 1e-6);
  EXPECT_NEAR(c.l, hls[1], 1e-6);
  EXPECT_NEAR(c.s, hls[2], 1e-6);
  ASSERT_EQ(ippStsNoErr, ippiHLSToRGB_32f_C3R(hls, 12, back, 12, {1, 1}));
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(rgb[i], back[i], 1e-6) << i;
}

INSTANTIATE_TEST_SUITE_P(
    Colours, HlsKnown,
    ::testing::Values(HlsCase{1, 0, 0, 0, 0.5f, 1}, HlsCase{0, 1, 0, 1.f / 3, 0.5f, 1},
                      HlsCase{0, 0, 1, 2.f / 3, 0.5f, 1}, HlsCase{1, 1, 0, 1.f / 6, 0.5f, 1},
                      HlsCase{0, 1, 1, 0.5f, 0.5f, 1}, HlsCase{1, 0, 1, 5.f / 6, 0.5f, 1},
                      HlsCase{0, 0, 0, 0, 0, 0}, HlsCase{1, 1, 1, 0, 1, 0}, HlsCase{0.25f, 0.25f, 0.25f, 0, 0.25f, 0},
                      HlsCase{0.75f, 0.25f, 0.25f, 0, 0.5f, 0.5f},
                      // lightness below one half: S = (max - min) / (max + min)
                      HlsCase{0.2f, 0.4f, 0.6f, 7.f / 12, 0.4f, 0.5f},
                      // lightness above one half: S = (max - min) / (2 - max - min)
                      HlsCase{0.9f, 0.8f, 0.7f, 1.f / 12, 0.8f, 0.5f},
                      // red largest with blue above green: hue just below a full turn
                      HlsCase{0.8f, 0.2f, 0.4f, 1 - 1.f / 18, 0.5f, 0.6f}), zvtest::ParamName());

TEST(HlsRoundTrip, RandomAndAwkwardPixelsReturnWithin1e5) {
  // Thirteen chosen pixels come first, so a failing sample number below 39 points into this list
  // and a higher one into the random pixels.
  std::vector<float> rgb = {
      0, 0, 0, 1, 1, 1, 0.5f, 0.5f, 0.5f, 0.3f, 0.3f, 0.3f,      // greys
      1, 0, 1e-6f, 1, 1e-7f, 0, 1, 0, 1e-7f, 0.6f, 0.2f, 0.2000001f,  // hue a hair from the wrap
      1, 1, 0.5f, 0.5f, 1, 1, 1, 0.5f, 1,                        // two equal maxima
      1e-6f, 0, 0, 0.999999f, 1, 1,                              // near black and white
  };
  std::mt19937 gen(7);
  std::uniform_real_distribution<float> u(0.f, 1.f);
  for (int i = 0; i < 3 * 5000; ++i) rgb.push_back(u(gen));
  const int n = static_cast<int>(rgb.size() / 3);
  std::vector<float> hls(rgb.size()), back(rgb.size());
  // All pixels lie in one row, so the step is the whole row in bytes.
  const int step = 3 * n * 4;
  ASSERT_EQ(ippStsNoErr, ippiRGBToHLS_32f_C3R(rgb.data(), step, hls.data(), step, {n, 1}));
  for (int i = 0; i < n; ++i) {
    EXPECT_GE(hls[3 * i], 0.f) << i;
    // Hue must stay strictly below one. For (1, 0, 1e-7) the exact hue is about 1 - 1.7e-8, which
    // rounds to 1.0 as a float, so the conversion has to bring such a value back into range.
    EXPECT_LT(hls[3 * i], 1.f) << i;
    // Lightness and saturation, unlike hue, may reach exactly 1: white has lightness 1 and pure
    // red has saturation 1.
    for (int c = 1; c < 3; ++c) {
      EXPECT_GE(hls[3 * i + c], 0.f) << i;
      EXPECT_LE(hls[3 * i + c], 1.f) << i;
    }
  }
  ASSERT_EQ(ippStsNoErr, ippiHLSToRGB_32f_C3R(hls.data(), step, back.data(), step, {n, 1}));
  for (size_t i = 0; i < rgb.size(); ++i) ASSERT_NEAR(rgb[i], back[i], 1e-5) << "sample " << i;
}

struct WrapCase {
  float hue, equivalent;
};
// Feeds the inverse a hue outside [0, 1) and the same hue moved by whole turns, and expects the
// same colour from both.
class HlsHueWrap : public ::testing::TestWithParam<WrapCase> {};

TEST_P(HlsHueWrap, HueOutsideOneTurnWraps) {
  const WrapCase c = GetParam();
  // A saturation of 0.7 at lightness 0.4 keeps the three channels apart; with a grey the hue would
  // have no effect and the comparison would prove nothing.
  const float a[3] = {c.hue, 0.4f, 0.7f}, b[3] = {c.equivalent, 0.4f, 0.7f};
  float ra[3], rb[3];
  ASSERT_EQ(ippStsNoErr, ippiHLSToRGB_32f_C3R(a, 12, ra, 12, {1, 1}));
  ASSERT_EQ(ippStsNoErr, ippiHLSToRGB_32f_C3R(b, 12, rb, 12, {1, 1}));
  // Not compared exactly, since moving a float hue by a whole turn rounds: -0.9f + 1 is not the
  // same float as 0.1f.
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(ra[i], rb[i], 2e-6) << i;
}

INSTANTIATE_TEST_SUITE_P(Hues, HlsHueWrap,
                         ::testing::Values(WrapCase{1.0f, 0.0f}, WrapCase{1.25f, 0.25f}, WrapCase{-0.25f, 0.75f},
                                           WrapCase{-0.9f, 0.1f}, WrapCase{2.5f, 0.5f}), zvtest::ParamName());

// Each row uses 15 of its 20 floats. The in-place run must give the same 15 values as the run into
// a separate buffer, and the last 5 must still be those of the original image.
TEST(HlsImage, InPlaceEqualsSeparateAndLeavesRowPaddingAlone) {
  const int w = 5, h = 3, stride = 20;  // floats per row: 15 used, 5 padding
  std::vector<float> img(stride * h);
  std::mt19937 gen(3);
  std::uniform_real_distribution<float> u(0.f, 1.f);
  for (float& v : img) v = u(gen);
  // The copy is taken before any conversion, so img stays available both as the source of the
  // first call and as the reference for the padding.
  std::vector<float> sep(img.size(), -7.f), inplace = img;
  ASSERT_EQ(ippStsNoErr, ippiRGBToHLS_32f_C3R(img.data(), stride * 4, sep.data(), stride * 4, {w, h}));
  ASSERT_EQ(ippStsNoErr, ippiRGBToHLS_32f_C3R(inplace.data(), stride * 4, inplace.data(), stride * 4, {w, h}));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < stride; ++x) {
      if (x < 3 * w)
        EXPECT_EQ(sep[y * stride + x], inplace[y * stride + x]);
      else
        EXPECT_EQ(img[y * stride + x], inplace[y * stride + x]) << "padding changed";
    }
}

TEST(HlsImage, BadArgumentsAreRefused) {
  float p[6] = {};
  EXPECT_EQ(ippStsNullPtrErr, ippiRGBToHLS_32f_C3R(nullptr, 12, p, 12, {1, 1}));
  EXPECT_EQ(ippStsNullPtrErr, ippiHLSToRGB_32f_C3R(p, 12, nullptr, 12, {1, 1}));
  EXPECT_EQ(ippStsSizeErr, ippiRGBToHLS_32f_C3R(p, 12, p, 12, {0, 1}));
  // Two pixels need 2 * 3 * 4 = 24 bytes a row, so a step of 20 is too short. The other calls use
  // a valid step, so that their own wrong argument decides the result.
  EXPECT_EQ(ippStsStepErr, ippiHLSToRGB_32f_C3R(p, 20, p, 20, {2, 1}));
}

}  // namespace
