// Plain YUV conversions: the signed/unsigned flip, host rows into centred padded planes
// (values, placement, replicated margins for 8- and 16-bit rows, the 16-bit host white,
// images larger than the planes), the way back with its clamps, the in-place plane forms
// against the host forms, the round trip, and the noise-level transforms.
#include "zvutils/yuv_conversions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "tests/support/base_revision_scope.h"
#include "tests/support/host_picture.h"
#include "tests/support/param_names.h"

namespace {

// ---- 16s <-> 16u ------------------------------------------------------------------------

struct FlipCase {
  const char* name;
  short in;
  unsigned short out;
};

class SampleFlip : public zvtest::SecondRevisionTest, public ::testing::WithParamInterface<FlipCase> {};

TEST_P(SampleFlip, AddsHalfTheRangeBothWays) {
  const FlipCase& c = GetParam();
  const IppiSize roi{3, 2};
  std::vector<short> plane(5 * 2, 77);  // rows of 5, region of 3
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) plane[y * 5 + x] = c.in;
  EXPECT_EQ(zvIppi16sTo16u(plane.data(), 10, roi), 1);
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 3; ++x) EXPECT_EQ(static_cast<unsigned short>(plane[y * 5 + x]), c.out);
    EXPECT_EQ(plane[y * 5 + 3], 77);
  }
  EXPECT_EQ(zvIppi16uTo16s(reinterpret_cast<unsigned short*>(plane.data()), 10, roi), 1);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(plane[y * 5 + x], c.in);
}

INSTANTIATE_TEST_SUITE_P(Values, SampleFlip,
                         ::testing::Values(FlipCase{"lowest", -32768, 0}, FlipCase{"zero", 0, 32768},
                                           FlipCase{"highest", 32767, 65535}, FlipCase{"minusOne", -1, 32767}),
                         zvtest::ParamName());

// ---- host rows and planes for the tests --------------------------------------------------

HostPicture hostRows(bool sixteen, int width, int height) {
  HostPicture host(sixteen ? PS_RGB16 : PS_RGB8, width, height, 6);
  std::fill(host.bytes.begin(), host.bytes.end(), 0xCD);
  return host;
}
bool isSixteen(const HostPicture& host) { return host.type == PS_RGB16; }

void fillRandom(HostPicture& host, unsigned seed, unsigned top) {
  std::mt19937 gen(seed);
  for (int y = 0; y < host.height; ++y)
    for (int x = 0; x < host.width; ++x)
      for (int c = 0; c < 3; ++c) host.set(x, y, c, gen() % (top + 1));
}

int toYuv(const HostPicture& host, GIMG<short>* const planes[3]) {
  return isSixteen(host)
             ? zvRGBToYUV(reinterpret_cast<const short*>(host.bytes.data()), host.rowBytes, host.width,
                          host.height, planes)
             : zvRGBToYUV(host.bytes.data(), host.rowBytes, host.width, host.height, planes);
}

int fromYuv(GIMG<short>* const planes[3], HostPicture& host) {
  return isSixteen(host)
             ? zvYUVToRGB(planes, reinterpret_cast<short*>(host.bytes.data()), host.rowBytes, host.width,
                          host.height)
             : zvYUVToRGB(planes, host.bytes.data(), host.rowBytes, host.width, host.height);
}

struct Planes {
  GIMG<short> y, u, v;
  GIMG<short>* p[3];
  Planes(int w, int h, short fill = 1234) : y(w, h), u(w, h), v(w, h), p{&y, &u, &v} {
    for (GIMG<short>* plane : p)
      for (int r = 0; r < h; ++r) std::fill_n(plane->row(r), w, fill);
  }
  short at(int k, int x, int y) const { return p[k]->row(y)[x]; }
};

// The plain transform of one pixel, written out from its definition.
void expectedYuv(bool sixteen, unsigned r, unsigned g, unsigned b, short out[3]) {
  const float fr = float(sixteen ? std::min(r, 32767u) : r), fg = float(sixteen ? std::min(g, 32767u) : g),
              fb = float(sixteen ? std::min(b, 32767u) : b);
  const float l = 0.299f * fr + 0.587f * fg + 0.114f * fb;
  out[0] = short(sixteen ? l : l * 128.0f);
  out[1] = short(sixteen ? (fb - l) * 0.492f : (fb - l) * 62.976f);
  out[2] = short(sixteen ? (fr - l) * 0.877f : (fr - l) * 112.256f);
}

// ---- host rows into centred planes -----------------------------------------------------

TEST(RgbToYuv, GreyHundredGivesY12800AndNoChroma) {
  zvtest::BaseRevisionScope revision(zv::kBaseRev2);
  HostPicture host = hostRows(false, 4, 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x)
      for (int c = 0; c < 3; ++c) host.set(x, y, c, 100);
  Planes planes(4, 3);
  ASSERT_EQ(toYuv(host, planes.p), 1);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) {
      EXPECT_EQ(planes.at(0, x, y), 12800);
      EXPECT_EQ(planes.at(1, x, y), 0);
      EXPECT_EQ(planes.at(2, x, y), 0);
    }
  HostPicture back = hostRows(false, 4, 3);
  ASSERT_EQ(fromYuv(planes.p, back), 1);
  for (int c = 0; c < 3; ++c) EXPECT_EQ(back.sample(3, 2, c), 100u);
}

struct PlacementCase {
  const char* name;
  bool sixteen;
  int width, height;     // host image
  int planeW, planeH;
  int offX, offY;        // where the image lands
  int usedW, usedH;      // how much of it
};

class RgbToYuvPlacement : public zvtest::SecondRevisionTest,
                          public ::testing::WithParamInterface<PlacementCase> {};

// Every plane pixel holds the transform of the nearest host pixel of the used part: the
// region itself, and the margins replicated from it (corners from the corner pixels).
TEST_P(RgbToYuvPlacement, CentredWithReplicatedMargins) {
  const PlacementCase& c = GetParam();
  HostPicture host = hostRows(c.sixteen, c.width, c.height);
  fillRandom(host, 11, c.sixteen ? 32768 : 255);
  Planes planes(c.planeW, c.planeH);
  ASSERT_EQ(toYuv(host, planes.p), 1);
  for (int y = 0; y < c.planeH; ++y)
    for (int x = 0; x < c.planeW; ++x) {
      const int hx = std::clamp(x - c.offX, 0, c.usedW - 1), hy = std::clamp(y - c.offY, 0, c.usedH - 1);
      short want[3];
      expectedYuv(c.sixteen, host.sample(hx, hy, 0), host.sample(hx, hy, 1), host.sample(hx, hy, 2), want);
      for (int k = 0; k < 3; ++k) ASSERT_EQ(planes.at(k, x, y), want[k]) << k << " at " << x << "," << y;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RgbToYuvPlacement,
    ::testing::Values(PlacementCase{"tenBySixIn16_8bit", false, 10, 6, 16, 16, 3, 5, 10, 6},
                      PlacementCase{"tenBySixIn16_16bit", true, 10, 6, 16, 16, 3, 5, 10, 6},
                      PlacementCase{"oddMargins_16bit", true, 7, 4, 12, 9, 2, 2, 7, 4},
                      PlacementCase{"sameSize_8bit", false, 9, 5, 9, 5, 0, 0, 9, 5},
                      PlacementCase{"largerImageCut_8bit", false, 20, 12, 16, 8, 0, 0, 16, 8},
                      PlacementCase{"largerImageCut_16bit", true, 20, 12, 16, 8, 0, 0, 16, 8},
                      PlacementCase{"widerOnly_8bit", false, 20, 4, 16, 8, 0, 2, 16, 4}),
    zvtest::ParamName());

// The host's 16-bit white (32768) reads as 32767, never as a negative sample.
TEST(RgbToYuv, SixteenBitHostWhiteIsY32767) {
  zvtest::BaseRevisionScope revision(zv::kBaseRev2);
  HostPicture host = hostRows(true, 2, 1);
  for (int x = 0; x < 2; ++x)
    for (int c = 0; c < 3; ++c) host.set(x, 0, c, x == 0 ? 32768 : 65535);
  Planes planes(2, 1);
  ASSERT_EQ(toYuv(host, planes.p), 1);
  for (int x = 0; x < 2; ++x) {
    EXPECT_EQ(planes.at(0, x, 0), 32767);
    EXPECT_EQ(planes.at(1, x, 0), 0);
    EXPECT_EQ(planes.at(2, x, 0), 0);
  }
}

TEST(RgbToYuv, EmptyImageLeavesThePlanes) {
  HostPicture host = hostRows(false, 3, 2);
  Planes planes(4, 4);
  ASSERT_EQ(zvRGBToYUV(host.bytes.data(), host.rowBytes, 0, 2, planes.p), 1);
  EXPECT_EQ(planes.at(0, 1, 1), 1234);
}

// ---- planes back into host rows --------------------------------------------------------

struct BackCase {
  const char* name;
  bool sixteen;
  short y, u, v;
  unsigned r, g, b;
};

class YuvToRgb : public zvtest::SecondRevisionTest, public ::testing::WithParamInterface<BackCase> {};

TEST_P(YuvToRgb, ClampedAndTruncated) {
  const BackCase& c = GetParam();
  Planes planes(5, 4, 0);
  // the image (3 x 2) sits at (1, 1); only its pixels are read and written
  for (int y = 1; y < 3; ++y)
    for (int x = 1; x < 4; ++x) {
      planes.p[0]->row(y)[x] = c.y;
      planes.p[1]->row(y)[x] = c.u;
      planes.p[2]->row(y)[x] = c.v;
    }
  HostPicture host = hostRows(c.sixteen, 3, 2);
  const std::vector<unsigned char> before = host.bytes;
  ASSERT_EQ(fromYuv(planes.p, host), 1);
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 3; ++x) {
      EXPECT_EQ(host.sample(x, y, 0), c.r);
      EXPECT_EQ(host.sample(x, y, 1), c.g);
      EXPECT_EQ(host.sample(x, y, 2), c.b);
    }
    const std::size_t pad = std::size_t(y) * host.rowBytes + 9 * (c.sixteen ? 2 : 1);
    for (std::size_t i = pad; i < std::size_t(y + 1) * host.rowBytes; ++i) ASSERT_EQ(host.bytes[i], before[i]);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, YuvToRgb,
    ::testing::Values(BackCase{"grey100", false, 12800, 0, 0, 100, 100, 100},
                      BackCase{"aboveWhite", false, 32767, 0, 0, 255, 255, 255},
                      BackCase{"negative", false, -500, 0, 0, 0, 0, 0},
                      // R = 1.14 V' + Y' = 1.14 + 50 -> 51; G = 50 - 0.394 - 0.581 -> 49; B = 50 + 2.032 -> 52
                      BackCase{"chroma", false, 6400, 128, 128, 51, 49, 52},
                      BackCase{"sixteenGrey", true, 20000, 0, 0, 20000, 20000, 20000},
                      BackCase{"sixteenClampedHigh", true, 32767, 1000, 1000, 32767, 31792, 32767},
                      BackCase{"sixteenClampedLow", true, 100, -1000, -1000, 0, 1075, 0}),
    zvtest::ParamName());

// ---- round trip and the in-place plane forms --------------------------------------------

// 8-bit rows there and back: truncation both ways loses at most a few levels.
TEST(YuvRoundTrip, EightBitWithinTwoLevels) {
  zvtest::BaseRevisionScope revision(zv::kBaseRev2);
  HostPicture host = hostRows(false, 64, 48);
  fillRandom(host, 5, 255);
  Planes planes(70, 50);
  ASSERT_EQ(toYuv(host, planes.p), 1);
  HostPicture back = hostRows(false, 64, 48);
  ASSERT_EQ(fromYuv(planes.p, back), 1);
  int worst = 0;
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x)
      for (int c = 0; c < 3; ++c) worst = std::max(worst, std::abs(int(back.sample(x, y, c)) - int(host.sample(x, y, c))));
  EXPECT_LE(worst, 2);
}

// On planes of the image's size the in-place forms give the samples of the host forms.
TEST(YuvPlaneForms, AgreeWithTheSixteenBitHostForms) {
  zvtest::BaseRevisionScope revision(zv::kBaseRev2);
  HostPicture host = hostRows(true, 33, 21);
  fillRandom(host, 8, 32767);
  Planes viaHost(33, 21), inPlace(33, 21);
  ASSERT_EQ(toYuv(host, viaHost.p), 1);
  for (int y = 0; y < 21; ++y)
    for (int x = 0; x < 33; ++x)
      for (int k = 0; k < 3; ++k) inPlace.p[k]->row(y)[x] = short(host.sample(x, y, k));
  ASSERT_EQ(zvP3RGB2YUV(inPlace.p), 1);
  for (int y = 0; y < 21; ++y)
    for (int x = 0; x < 33; ++x)
      for (int k = 0; k < 3; ++k) ASSERT_EQ(inPlace.at(k, x, y), viaHost.at(k, x, y));
  HostPicture back = hostRows(true, 33, 21);
  ASSERT_EQ(fromYuv(viaHost.p, back), 1);
  ASSERT_EQ(zvP3YUV2RGB(inPlace.p), 1);
  for (int y = 0; y < 21; ++y)
    for (int x = 0; x < 33; ++x)
      for (int k = 0; k < 3; ++k) ASSERT_EQ(unsigned(inPlace.at(k, x, y)), back.sample(x, y, k));
}

// ---- noise levels ------------------------------------------------------------------------

TEST(SigmaTransforms, RgbToYuvIsTheNormOfTheWeightedLevels) {
  const float in[3] = {2.0f, 3.0f, 5.0f};
  float out[3];
  rgbSigmaToYuv(in, out);
  EXPECT_NEAR(out[0], std::hypot(std::hypot(0.299 * 2, 0.587 * 3), 0.114 * 5), 1e-5);
  EXPECT_NEAR(out[1], std::hypot(std::hypot(0.147 * 2, 0.289 * 3), 0.436 * 5), 1e-5);
  EXPECT_NEAR(out[2], std::hypot(std::hypot(0.615 * 2, 0.515 * 3), 0.1 * 5), 1e-5);
}

struct SigmaBackCase {
  const char* name;
  float in[3];
  float out[3];
};

class YuvSigmaToRgb : public zvtest::SecondRevisionTest, public ::testing::WithParamInterface<SigmaBackCase> {};

// A combination below zero gives 0, never NaN.
TEST_P(YuvSigmaToRgb, NeverTheRootOfANegativeNumber) {
  const SigmaBackCase& c = GetParam();
  float out[3];
  yuvSigmaToRgb(c.in, out);
  for (int k = 0; k < 3; ++k) {
    EXPECT_FALSE(std::isnan(out[k])) << k;
    EXPECT_NEAR(out[k], c.out[k], 1e-4f) << k;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, YuvSigmaToRgb,
    ::testing::Values(SigmaBackCase{"lumaOnly", {1, 0, 0}, {0, 1.89647f, 0}},
                      SigmaBackCase{"uOnly", {0, 1, 0}, {0.01f, 0, 2.31281f}},
                      SigmaBackCase{"vOnly", {0, 0, 1}, {1.79778f, 0, 0.033166f}},
                      SigmaBackCase{"zero", {0, 0, 0}, {0, 0, 0}},
                      SigmaBackCase{"balanced", {1, 1, 1}, {0.862786f, 1.598812f, 2.013157f}}),
    zvtest::ParamName());

}  // namespace
