// Luma and HLS of three float planes: known colours, the round trip, and the clamp of
// out-of-range H, L, S before the conversion back.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <stdexcept>
#include <string>

#include "tests/support/param_names.h"
#include "zvutils/luma_hls.h"

namespace {

// Fills small float planes with known values, converts them and compares pixel by pixel. The HLS
// conversions work in place on an array of three plane pointers, so a test reads its result from
// the planes it filled, and a second call takes the first one's output as input. Planes holds the
// storage and that array together, in the order R, G, B or H, L, S.
constexpr int kW = 13, kH = 7;

struct Planes {
  GIMG<float> a{kW, kH}, b{kW, kH}, c{kW, kH};
  // These point at the object's own members, so a copied Planes would still refer to the planes of
  // its source.
  GIMG<float>* p[3] = {&a, &b, &c};
  void fill(float v0, float v1, float v2) {
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        a.row(y)[x] = v0;
        b.row(y)[x] = v1;
        c.row(y)[x] = v2;
      }
  }
  // A failed ASSERT leaves only this helper; the calling test carries on with its next line.
  void expectAll(float v0, float v1, float v2, float tol) const {
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        ASSERT_NEAR(a.row(y)[x], v0, tol);
        ASSERT_NEAR(b.row(y)[x], v1, tol);
        ASSERT_NEAR(c.row(y)[x], v2, tol);
      }
  }
};

struct LumaCase {
  const char* name;
  float r, g, b, luma;
};

class Luma : public ::testing::TestWithParam<LumaCase> {};

TEST_P(Luma, WeightedSum) {
  const LumaCase& c = GetParam();
  Planes pl;
  pl.fill(c.r, c.g, c.b);
  GIMG<float> out(kW, kH), out2(kW, kH);
  rgbPlanesToLuma(pl.a, pl.b, pl.c, out);
  p3ToLuma(pl.p, out2);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      ASSERT_NEAR(out.row(y)[x], c.luma, 1e-6f);
      // Both entry points must agree to the last bit, with no tolerance.
      ASSERT_EQ(out2.row(y)[x], out.row(y)[x]);
    }
}

// The weights add up to 1, so white stays 1; the mixed colour gives 0.0598 + 0.2348 + 0.0684 =
// 0.363.
INSTANTIATE_TEST_SUITE_P(Cases, Luma,
                         ::testing::Values(LumaCase{"red", 1, 0, 0, 0.299f},
                                           LumaCase{"green", 0, 1, 0, 0.587f},
                                           LumaCase{"blue", 0, 0, 1, 0.114f},
                                           LumaCase{"white", 1, 1, 1, 1.0f},
                                           LumaCase{"mixed", 0.2f, 0.4f, 0.6f,
                                                    0.299f * 0.2f + 0.587f * 0.4f + 0.114f * 0.6f}),
                         zvtest::ParamName());

TEST(Luma, OutputRegionOnly) {
  Planes pl;
  pl.fill(1, 1, 1);
  GIMG<float> out(kW, kH);
  // No luma of these planes can be -5, so a pixel still holding it was not written.
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) out.row(y)[x] = -5.0f;
  out.setROI(2, 3);  // the region now starts at (2, 3) and is (kW - 2) x (kH - 3)
  rgbPlanesToLuma(pl.a, pl.b, pl.c, out);
  // The whole plane has to be back before the check, since row() would otherwise count from (2,
  // 3).
  out.resetROI();
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x)
      ASSERT_NEAR(out.row(y)[x], (x >= 2 && y >= 3) ? 1.0f : -5.0f, 1e-6f);
}

TEST(Luma, InputSmallerThanOutputRefused) {
  Planes pl;
  // Only the second input is too small, and by a single column, so looking at the first plane
  // alone would not catch it.
  GIMG<float> small(kW - 1, kH), out(kW, kH);
  EXPECT_THROW(rgbPlanesToLuma(pl.a, small, pl.c, out), std::invalid_argument);
}

struct HlsCase {
  const char* name;
  float r, g, b, h, l, s;
};

class RgbToHls : public ::testing::TestWithParam<HlsCase> {};

TEST_P(RgbToHls, KnownColoursBothWays) {
  const HlsCase& c = GetParam();
  Planes pl;
  pl.fill(c.r, c.g, c.b);
  EXPECT_EQ(p3RGBToHLS(pl.p), 1);
  pl.expectAll(c.h, c.l, c.s, 1e-6f);
  EXPECT_EQ(p3HLSToRGB(pl.p), 1);
  pl.expectAll(c.r, c.g, c.b, 1e-6f);
}

// Hue is a fraction of a full turn, so green is 1/3. Dark red has maximum 0.5 and minimum 0.25: L
// is their mean, 0.375, and S is 0.25 / 0.75 = 1/3. White and grey have no spread between
// channels, and both H and S are expected as 0.
INSTANTIATE_TEST_SUITE_P(Cases, RgbToHls,
                         ::testing::Values(HlsCase{"red", 1, 0, 0, 0, 0.5f, 1},
                                           HlsCase{"green", 0, 1, 0, 1.0f / 3, 0.5f, 1},
                                           HlsCase{"blue", 0, 0, 1, 2.0f / 3, 0.5f, 1},
                                           HlsCase{"white", 1, 1, 1, 0, 1, 0},
                                           HlsCase{"grey", 0.5f, 0.5f, 0.5f, 0, 0.5f, 0},
                                           HlsCase{"darkRed", 0.5f, 0.25f, 0.25f, 0, 0.375f,
                                                   1.0f / 3}),
                         zvtest::ParamName());

TEST(Hls, RoundTripOfRandomColours) {
  Planes pl;
  std::mt19937 rng(5);
  std::uniform_real_distribution<float> dist(0.0f, 1.0f);
  float orig[3][kH][kW];
  // One draw goes to the plane and to orig, because the conversions overwrite the plane.
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x)
      for (int c = 0; c < 3; ++c) orig[c][y][x] = pl.p[c]->row(y)[x] = dist(rng);
  p3RGBToHLS(pl.p);
  p3HLSToRGB(pl.p);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x)
      for (int c = 0; c < 3; ++c) ASSERT_NEAR(pl.p[c]->row(y)[x], orig[c][y][x], 2e-6f);
}

struct ClampCase {
  const char* name;
  float h, l, s;     // outside 0..1
  float ch, cl, cs;  // after the clamp
};

class HlsClamp : public ::testing::TestWithParam<ClampCase> {};

TEST_P(HlsClamp, SameAsClampedInput) {
  const ClampCase& c = GetParam();
  Planes out, ref;
  out.fill(c.h, c.l, c.s);
  ref.fill(c.ch, c.cl, c.cs);
  p3HLSToRGB(out.p);
  p3HLSToRGB(ref.p);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x)
      for (int k = 0; k < 3; ++k) {
        const float v = out.p[k]->row(y)[x];
        // Exact equality holds only if the clamp comes before any arithmetic, so that both runs
        // compute with the same numbers.
        ASSERT_EQ(v, ref.p[k]->row(y)[x]);
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
      }
}

// Hue is clamped and does not wrap round: 1.2 becomes 1, not 0.2, and -0.1 becomes 0, not 0.9. The
// last case also brings saturation down from 2 to 1.
INSTANTIATE_TEST_SUITE_P(Cases, HlsClamp,
                         ::testing::Values(ClampCase{"lightAbove", 0.2f, 1.5f, 0.5f, 0.2f, 1, 0.5f},
                                           ClampCase{"saturationBelow", 0.6f, 0.4f, -0.3f, 0.6f, 0.4f, 0},
                                           ClampCase{"hueAbove", 1.2f, 0.5f, 1, 1, 0.5f, 1},
                                           ClampCase{"hueBelow", -0.1f, 0.3f, 2, 0, 0.3f, 1}),
                         zvtest::ParamName());

TEST(Hls, MissingPlaneRefused) {
  Planes pl;
  // The gap is in the middle, so checking only the first pointer would miss it.
  GIMG<float>* planes[3] = {&pl.a, nullptr, &pl.c};
  EXPECT_THROW(p3RGBToHLS(planes), std::invalid_argument);
}

}  // namespace
