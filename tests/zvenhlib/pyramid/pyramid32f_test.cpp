// Float pyramid: padded geometry, refusals that keep the pyramid, round trips of
// collapse and band extraction, and Gaussian levels of simple planes.
#include "tests/support/param_names.h"
#include "zvenhlib/pyramid/pyramid32f.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>

#include "zvutils/engine_errors.h"

namespace {

// A wave between 0.25 and 0.75 plus noise below 0.25, so samples lie between about 0.25 and 1. The
// noise gives the finest band something to hold, and the seed makes a plane repeatable.
std::unique_ptr<GIMG<float>> makePlane(int w, int h, unsigned seed) {
  auto p = std::make_unique<GIMG<float>>(w, h);
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> u(0.0f, 0.25f);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      p->row(y)[x] = 0.5f + 0.25f * std::sin(0.13f * x) * std::cos(0.08f * y) + u(rng);
  return p;
}

// Expected padded base: the plane with its last column and row repeated.
float paddedSample(const GIMG<float>& src, int x, int y) {
  // Clamping the indices does the repeating: for a plane 513 wide, x = 513 reads column 512 again.
  return src.row(std::min(y, src.height - 1))[std::min(x, src.width - 1)];
}

struct GeometryCase {
  // The plane as handed to build, before padding, and the number of reductions.
  int w, h, levels;
  // Each base side is the plane's side rounded up to a multiple of 2^levels, and the top is the
  // base divided by 2^levels: 513 at 3 levels pads to 520, and 520 / 8 = 65.
  int baseW, baseH, topW, topH;
};

class PyramidGeometry : public ::testing::TestWithParam<GeometryCase> {};

TEST_P(PyramidGeometry, BaseIsPaddedByRepeatingTheLastColumnAndRow) {
  const GeometryCase c = GetParam();
  auto src = makePlane(c.w, c.h, 1);
  Pyramid32f p;
  ASSERT_EQ(p.build(*src, c.levels, false), 0);
  ASSERT_NE(p.level(0), nullptr);
  EXPECT_EQ(p.level(0)->width, c.baseW);
  EXPECT_EQ(p.level(0)->height, c.baseH);
  EXPECT_EQ(p.level(c.levels)->width, c.topW);
  EXPECT_EQ(p.level(c.levels)->height, c.topH);
  // A count of n means levels 0 to n, so n + 1 is the first index without an image.
  EXPECT_EQ(p.level(c.levels + 1), nullptr);
  const GIMG<float>& base = *p.level(0);
  // Exact comparison is right here: in Gaussian mode the base is copied and padded, not computed.
  for (int y = 0; y < c.baseH; ++y)
    for (int x = 0; x < c.baseW; ++x)
      ASSERT_EQ(base.row(y)[x], paddedSample(*src, x, y)) << x << "," << y;
}

// A side that is already a multiple stays as it is (600 at 3 levels), while 5 x 3 at 7 levels
// grows to 128 x 128 so that the top is still 1 x 1.
INSTANTIATE_TEST_SUITE_P(Sizes, PyramidGeometry,
                         ::testing::Values(GeometryCase{513, 300, 1, 514, 300, 257, 150},
                                           GeometryCase{513, 300, 3, 520, 304, 65, 38},
                                           GeometryCase{1001, 600, 1, 1002, 600, 501, 300},
                                           GeometryCase{1001, 600, 3, 1008, 600, 126, 75},
                                           GeometryCase{5, 3, 7, 128, 128, 1, 1}), zvtest::ParamName());

TEST(Pyramid, BadLevelCountsAreRefusedAndKeepThePyramid) {
  auto src = makePlane(40, 24, 2);
  Pyramid32f p;
  ASSERT_EQ(p.build(*src, 2, true), 0);
  // The pointer and one sample are kept to show that a refused build neither reallocates nor
  // overwrites level 0.
  GIMG<float>* base = p.level(0);
  const float corner = base->row(5)[7];
  // 0 and 8 lie just outside the accepted range of 1 to 7. The refused calls ask for Gaussian mode
  // on a Laplacian pyramid, so a mode stored before the check would show up too.
  for (int bad : {0, 8, -1}) {
    EXPECT_EQ(p.build(*src, bad, false), 4);
    EXPECT_EQ(p.levels(), 2);
    EXPECT_TRUE(p.laplacian());
    EXPECT_EQ(p.level(0), base);
    EXPECT_EQ(base->row(5)[7], corner);
  }
  // The level count is valid here, so the zero width alone causes the refusal.
  GIMG<float> empty(0, 10);
  EXPECT_EQ(p.build(empty, 1, false), 4);
  EXPECT_EQ(p.levels(), 2);
  EXPECT_EQ(p.level(0), base);
}

class PyramidCollapse : public ::testing::TestWithParam<int> {};

TEST_P(PyramidCollapse, LaplacianBuildThenCollapseReturnsThePlane) {
  const int levels = GetParam();
  // Both sides are odd, so every level count pads: to 76 x 42 at 1 level and to 128 x 128 at 7.
  auto src = makePlane(75, 41, 3 + levels);
  Pyramid32f p;
  ASSERT_EQ(p.build(*src, levels, true), 0);
  // The bands are not the plane any more (detail only, around zero).
  EXPECT_LT(std::fabs(p.level(0)->row(10)[10]), 0.3f);
  GIMG<float> out(75, 41);
  ASSERT_EQ(p.collapse(out), 0);
  for (int y = 0; y < 41; ++y)
    for (int x = 0; x < 75; ++x) ASSERT_NEAR(out.row(y)[x], src->row(y)[x], 1e-5f) << x << "," << y;
  // Level 0 holds the whole padded base again.
  const GIMG<float>& base = *p.level(0);
  // Checks the padding as well, which the 75 x 41 destination cannot show.
  for (int y = 0; y < base.height; ++y)
    for (int x = 0; x < base.width; ++x) ASSERT_NEAR(base.row(y)[x], paddedSample(*src, x, y), 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(Levels, PyramidCollapse, ::testing::Values(1, 2, 3, 5, 7), zvtest::ParamName());

// The same size, level count and mode keep the storage: a Gaussian build that could not
// allocate an image still succeeds. Changing any of them allocates afresh.
TEST(Pyramid, SameSettingsReuseTheStorageOthersReallocate) {
  auto src = makePlane(64, 40, 8);
  // The storage depends on the padded size, not on the plane's own, so this plane has to fit the
  // images made for src.
  auto narrower = makePlane(61, 37, 9);  // pads to 64 x 40 as well
  auto other = makePlane(66, 40, 9);     // pads to 68 x 40
  Pyramid32f p;
  ASSERT_EQ(p.build(*src, 2, false), 0);
  const GIMG<float>* base = p.level(0);
  {
    // Image allocation fails for as long as this object lives, so both builds succeed only if they
    // reuse what is there.
    zv::ImageAllocFailures failing(1 << 20, 1 << 20);
    EXPECT_EQ(p.build(*src, 2, false), 0);
    EXPECT_EQ(p.build(*narrower, 2, false), 0);
  }
  EXPECT_EQ(p.level(0), base);
  // Sample (63, 39) lies in the padding and clamps to (60, 36). It also proves that the reused
  // storage holds the newer plane.
  EXPECT_EQ(p.level(0)->row(39)[63], narrower->row(36)[60]);  // the padding repeats the last sample
  struct Change {
    const char* name;
    const GIMG<float>* plane;
    int levels;
    bool laplacian;
  } changes[] = {{"size", other.get(), 2, false}, {"levels", src.get(), 3, false}, {"mode", src.get(), 2, true}};
  for (const Change& c : changes) {
    // Restores the common starting point before allocation is made to fail, so that each row
    // differs from it in one setting only.
    ASSERT_EQ(p.build(*src, 2, false), 0);
    zv::ImageAllocFailures failing(1 << 20, 1 << 20);
    try {
      p.build(*c.plane, c.levels, c.laplacian);
      ADD_FAILURE() << c.name << ": built without allocating";
    } catch (int code) {
      EXPECT_EQ(code, ERR_IMAGE_ALLOC) << c.name;
    }
  }
}

// prepare: levels 0..n of the size halved per level (no rounding up), returns 1.
TEST(Pyramid, PrepareMakesTheLevelsOfTheCurrentCount) {
  auto src = makePlane(40, 24, 10);
  Pyramid32f p;
  // prepare takes only a size; the count of 2 comes from this build.
  ASSERT_EQ(p.build(*src, 2, false), 0);
  EXPECT_EQ(p.prepare(101, 61), 1);
  EXPECT_EQ(p.levels(), 2);
  // Nothing is padded here: 101 halves to 50 and then 25, whereas build would have widened 101 to
  // 104 first.
  const int sizes[3][2] = {{101, 61}, {50, 30}, {25, 15}};
  for (int k = 0; k <= 2; ++k) {
    ASSERT_NE(p.level(k), nullptr);
    EXPECT_EQ(p.level(k)->width, sizes[k][0]);
    EXPECT_EQ(p.level(k)->height, sizes[k][1]);
  }
  EXPECT_EQ(p.level(3), nullptr);
  {
    zv::ImageAllocFailures failing(1 << 20, 1 << 20);
    // A new size needs new images, and the failure leaves as a thrown int, not as a return value.
    EXPECT_THROW(p.prepare(80, 80), int);
  }
  EXPECT_EQ(p.level(0), nullptr);  // released on the way out
}

TEST(Pyramid, SwitchingModesRebuildsCorrectly) {
  auto src = makePlane(64, 48, 4);
  Pyramid32f p;
  ASSERT_EQ(p.build(*src, 2, false), 0);
  // Kept as a value, since the next build replaces the level's contents.
  const float gaussianTop = p.level(2)->row(3)[4];
  ASSERT_EQ(p.build(*src, 2, true), 0);
  EXPECT_TRUE(p.laplacian());
  EXPECT_EQ(p.level(2)->row(3)[4], gaussianTop);  // the coarsest level stays Gaussian
  GIMG<float> out(64, 48);
  ASSERT_EQ(p.collapse(out), 0);
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x) ASSERT_NEAR(out.row(y)[x], src->row(y)[x], 1e-5f);
  ASSERT_EQ(p.build(*src, 2, false), 0);
  EXPECT_FALSE(p.laplacian());
  // 64 x 48 needs no padding at 2 levels, and a Gaussian level 0 is the plane itself, so equality
  // is exact.
  EXPECT_EQ(p.level(0)->row(7)[9], src->row(7)[9]);
}

TEST(Pyramid, BandPlusExpansionRestoresTheGaussianLevel) {
  auto src = makePlane(65, 33, 5);
  Pyramid32f p;
  ASSERT_EQ(p.build(*src, 1, false), 0);
  const GIMG<float>& base = *p.level(0);
  // The band has the padded size, 66 x 34, not the plane's 65 x 33.
  GIMG<float> band(base.width, base.height);
  ASSERT_EQ(p.bandAt(0, band), 0);
  double bandEnergy = 0;
  for (int y = 0; y < base.height; ++y)
    for (int x = 0; x < base.width; ++x) {
      // base is read after bandAt, which has replaced level 0 with the expansion of level 1; the
      // Gaussian samples survive only as the sum of the two.
      ASSERT_NEAR(band.row(y)[x] + base.row(y)[x], paddedSample(*src, x, y), 1e-5f);
      bandEnergy += band.row(y)[x] * band.row(y)[x];
    }
  // Without this, a bandAt that wrote zeros and left level 0 alone would pass the sum check.
  EXPECT_GT(bandEnergy, 1.0);
}

TEST(Pyramid, BandRequestsThatSelectNothingOrMisfit) {
  auto src = makePlane(32, 32, 6);
  Pyramid32f p;
  GIMG<float> band(32, 32);
  // Code 4 means there is no such band or nothing to collapse; 2 means the destination has the
  // wrong size.
  EXPECT_EQ(p.bandAt(0, band), 4);  // empty pyramid
  GIMG<float> out(32, 32);
  EXPECT_EQ(p.collapse(out), 4);
  ASSERT_EQ(p.build(*src, 2, false), 0);
  band.row(3)[4] = 12.5f;
  EXPECT_EQ(p.bandAt(2, band), 4);   // the last level has no band
  EXPECT_EQ(p.bandAt(7, band), 4);
  EXPECT_EQ(band.row(3)[4], 12.5f);  // refusals leave out as it was
  EXPECT_EQ(p.bandAt(-1, band), 4);
  GIMG<float> wrong(16, 32);
  EXPECT_EQ(p.bandAt(0, wrong), 2);
  GIMG<float> half(16, 16);
  EXPECT_EQ(p.bandAt(1, half), 0);
  ASSERT_EQ(p.build(*src, 2, true), 0);
  // In this mode level 0 already holds its band, so there is nothing to extract.
  EXPECT_EQ(p.bandAt(0, band), 4);   // Laplacian mode
}

TEST(Pyramid, GaussianLevelsOfAConstantAndOfARampAtTheBorder) {
  GIMG<float> flat(48, 40);
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 48; ++x) flat.row(y)[x] = 0.75f;
  Pyramid32f p;
  ASSERT_EQ(p.build(flat, 3, false), 0);
  for (int k = 1; k <= 3; ++k) {
    const GIMG<float>& l = *p.level(k);
    for (int y = 0; y < l.height; ++y)
      for (int x = 0; x < l.width; ++x) ASSERT_NEAR(l.row(y)[x], 0.75f, 1e-6f) << k;
  }
  // A horizontal ramp is reduced to the ramp sampled at even positions inside.
  GIMG<float> ramp(32, 8);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 32; ++x) ramp.row(y)[x] = float(x);
  ASSERT_EQ(p.build(ramp, 1, false), 0);
  // Column x is centred on fine column 2x, so column 14 must give 28. The end columns are left out
  // because the ramp does not continue past the plane.
  for (int x = 1; x < 15; ++x) EXPECT_NEAR(p.level(1)->row(2)[x], 2.0f * x, 1e-5f);
}

TEST(Pyramid, CollapseIntoAnUnpaddedPlaneCropsThePadding) {
  auto src = makePlane(30, 18, 7);
  Pyramid32f p;
  ASSERT_EQ(p.build(*src, 2, true), 0);
  GIMG<float> out(30, 18);
  // -1 lies outside the plane's range, so a sample that collapse failed to write would be noticed.
  for (int y = 0; y < 18; ++y)
    for (int x = 0; x < 30; ++x) out.row(y)[x] = -1.0f;
  ASSERT_EQ(p.collapse(out), 0);
  for (int y = 0; y < 18; ++y)
    for (int x = 0; x < 30; ++x) ASSERT_NEAR(out.row(y)[x], src->row(y)[x], 1e-5f);
  // A larger destination only receives the base's extent.
  GIMG<float> big(40, 24);
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 40; ++x) big.row(y)[x] = -1.0f;
  ASSERT_EQ(p.build(*src, 2, false), 0);
  ASSERT_EQ(p.collapse(big), 0);
  // The padded base is 32 x 20, so (31, 19) is its last sample; row 20 and column 32 must keep
  // their -1.
  EXPECT_EQ(big.row(19)[31], paddedSample(*src, 31, 19));
  EXPECT_EQ(big.row(20)[5], -1.0f);
  EXPECT_EQ(big.row(3)[32], -1.0f);
}

}  // namespace
