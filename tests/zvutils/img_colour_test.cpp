// Luma/chroma colour transforms of three float planes: grey values, round trips with
// and without offsets, and the revision-dependent inverse constant.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>

#include "tests/support/param_names.h"
#include "zvutils/base_revision.h"
#include "zvutils/img.h"

namespace {

struct Planes {
  GIMG<float> r{17, 9}, g{17, 9}, b{17, 9};
  GIMG<float>* p[3] = {&r, &g, &b};
  void fill(float rv, float gv, float bv) {
    for (int y = 0; y < 9; ++y)
      for (int x = 0; x < 17; ++x) {
        r.row(y)[x] = rv;
        g.row(y)[x] = gv;
        b.row(y)[x] = bv;
      }
  }
};

struct GreyCase {
  const char* name;
  bool noOffset;
  float c1, c2, tolerance;
};

class YccGrey : public ::testing::TestWithParam<GreyCase> {};

TEST_P(YccGrey, GreyGivesCentredChroma) {
  const GreyCase& c = GetParam();
  Planes pl;
  pl.fill(0.5f, 0.5f, 0.5f);
  EXPECT_EQ(p3RGBToYCC(pl.p, c.noOffset), 1);
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 17; ++x) {
      ASSERT_NEAR(pl.r.row(y)[x], 0.5f, 1e-6f);
      ASSERT_NEAR(pl.g.row(y)[x], c.c1, c.tolerance);
      ASSERT_NEAR(pl.b.row(y)[x], c.c2, c.tolerance);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, YccGrey,
                         ::testing::Values(GreyCase{"withOffsets", false, 0.61176f, 0.53725f, 1e-5f},
                                           GreyCase{"noOffsets", true, 0.0f, 0.0f, 1e-4f}),
                         zvtest::ParamName());

struct RoundTripCase {
  const char* name;
  bool noOffset;
  zv::BaseRevision revision;
};

class YccRoundTrip : public ::testing::TestWithParam<RoundTripCase> {
protected:
  void TearDown() override { zv::installBaseRevision(zv::kBaseRev1); }
};

// The inverse matrices are rounded inverses: the no-offset pair is off by 0.000229 at
// white, so the whole unit cube is checked against 0.00025.
TEST_P(YccRoundTrip, ReturnsTheInputWithinTolerance) {
  const RoundTripCase& c = GetParam();
  zv::installBaseRevision(c.revision);
  Planes pl;
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> u(0.0f, 1.0f);
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 17; ++x) {
      pl.r.row(y)[x] = u(rng);
      pl.g.row(y)[x] = u(rng);
      pl.b.row(y)[x] = u(rng);
    }
  // corners of the cube
  const float corners[8][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1},
                               {1, 1, 0}, {1, 0, 1}, {0, 1, 1}, {1, 1, 1}};
  for (int i = 0; i < 8; ++i) {
    pl.r.row(0)[i] = corners[i][0];
    pl.g.row(0)[i] = corners[i][1];
    pl.b.row(0)[i] = corners[i][2];
  }
  Planes ref;
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 17; ++x) {
      ref.r.row(y)[x] = pl.r.row(y)[x];
      ref.g.row(y)[x] = pl.g.row(y)[x];
      ref.b.row(y)[x] = pl.b.row(y)[x];
    }
  p3RGBToYCC(pl.p, c.noOffset);
  p3YCCToRGB(pl.p, c.noOffset);
  for (int k = 0; k < 3; ++k)
    for (int y = 0; y < 9; ++y)
      for (int x = 0; x < 17; ++x)
        ASSERT_NEAR(pl.p[k]->row(y)[x], ref.p[k]->row(y)[x], 0.00025f)
            << "plane " << k << " at " << x << "," << y;
}

INSTANTIATE_TEST_SUITE_P(Cases, YccRoundTrip,
                         ::testing::Values(RoundTripCase{"offsetsRev1", false, zv::kBaseRev1},
                                           RoundTripCase{"offsetsRev2", false, zv::kBaseRev2},
                                           RoundTripCase{"noOffsets", true, zv::kBaseRev1},
                                           RoundTripCase{"noOffsetsRev2", true, zv::kBaseRev2}),
                         zvtest::ParamName());

TEST(YccInverse, RevisionSelectsTheROffset) {
  float r[2];
  for (int i = 0; i < 2; ++i) {
    zv::installBaseRevision(i == 0 ? zv::kBaseRev1 : zv::kBaseRev2);
    Planes pl;
    pl.fill(0.0f, 0.0f, 0.0f);
    p3YCCToRGB(pl.p, false);
    r[i] = pl.r.row(3)[4];
  }
  zv::installBaseRevision(zv::kBaseRev1);
  EXPECT_FLOAT_EQ(r[0], -1.0100299f);
  EXPECT_FLOAT_EQ(r[1], -1.01003f);
}

TEST(YccFullSize, TransformsTheFullPlaneFromTheRegionOrigin) {
  Planes pl;
  pl.fill(0.25f, 0.5f, 0.75f);
  p3RGBToYCC(pl.p, false);
  // last row and column are transformed too
  EXPECT_NEAR(pl.r.row(8)[16], 0.299f * 0.25f + 0.587f * 0.5f + 0.114f * 0.75f, 1e-6f);
}

}  // namespace
