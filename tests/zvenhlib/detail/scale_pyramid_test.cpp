// Scale pyramid and guided 2x upsampler: the range table, level sizes and the odd-size
// copy, the Gaussian reduction against a scalar model, refused level and guide counts,
// plain four-neighbour means under a constant guide, every fine sample defined whatever
// the plane held before, and on a photograph the guided upsampling of a half-resolution
// smoothing against bilinear upsampling (floor measured).
#include "zvenhlib/detail/scale_pyramid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "platform/ipp/ipp_resize.h"
#include "tests/support/param_names.h"
#include "testkit/photo_plane.h"
#include "zvenhlib/detail/guided_upsample.h"
#include "zvenhlib/detail/wls_solver.h"

namespace {

// The callback runs row by row, left to right, and gets x before y. That order matters when f
// carries state, as the generator in randomPlane does. Values are cut to 16 bits, so 65536 would
// be stored as 0.
std::unique_ptr<PlaneU16> plane(int w, int h, const std::function<unsigned(int, int)>& f) {
  auto p = std::make_unique<PlaneU16>(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) p->row(y)[x] = (unsigned short)f(x, y);
  return p;
}

// One draw per sample in row order, so a seed and a size fix the plane. The distribution's mapping
// may differ between standard libraries, so expectations must be computed from the plane, not
// stored.
std::unique_ptr<PlaneU16> randomPlane(int w, int h, unsigned seed, unsigned maxValue = 32767) {
  std::mt19937 rng(seed);
  std::uniform_int_distribution<unsigned> d(0, maxValue);
  return plane(w, h, [&](int, int) { return d(rng); });
}

// The table has one weight for each possible difference of two 16-bit samples. With a width of
// 1024, entry 1024 is 65535 * exp(-0.5) = 39748.99 cut to 39748.
TEST(RangeWeights, StatedEntries) {
  std::vector<unsigned short> t(65536);
  rangeWeightTable(1024.0f, t.data());
  EXPECT_EQ(t[0], 65535);
  EXPECT_EQ(t[1024], 39748);
  EXPECT_EQ(t[32767], 1);
  EXPECT_EQ(t[65535], 1);
  // Weights may not rise with the difference. The floor of 1 in the next loop means that a sum of
  // weights cannot be zero, so a mean divided by that sum stays defined.
  for (int d = 1; d < 65536; ++d) ASSERT_LE(t[d], t[d - 1]);
  for (int d = 0; d < 65536; ++d) ASSERT_GE(t[d], 1);
}

// Halving rounds up: 7 x 5 becomes 4 x 3 and then 2 x 2. levelCount is the highest level index, so
// a count of 2 goes with levels 0, 1 and 2.
TEST(ScalePyramid, LevelSizesAndTheOddSizeCopy) {
  auto a0 = randomPlane(7, 5, 1), b0 = randomPlane(7, 5, 2);
  ScalePyramid p;
  ASSERT_EQ(p.build(*a0, *b0, 2), 0);
  EXPECT_EQ(p.levelCount, 2);
  const PlaneU16& a1 = *p.luminanceLevels[1];
  EXPECT_EQ(a1.roiWidth, 4);
  EXPECT_EQ(a1.roiHeight, 3);
  EXPECT_EQ(p.resultLevels[2]->roiWidth, 2);
  EXPECT_EQ(p.resultLevels[2]->roiHeight, 2);
  // Column 3 of level 1 would fall on source column 6, the last one, but is expected to repeat
  // column 2. The loop includes the copied bottom row, so the corner is covered too.
  for (int y = 0; y < 3; ++y) EXPECT_EQ(a1.row(y)[3], a1.row(y)[2]) << "odd width copies the last column";
  for (int x = 0; x < 4; ++x) EXPECT_EQ(a1.row(2)[x], a1.row(1)[x]) << "odd height copies the last row";
  // Level 0 is the caller's own plane, not a copy, so both source planes must outlive the
  // pyramid's use of them.
  EXPECT_EQ(p.luminanceLevels[0], a0.get());
  EXPECT_EQ(p.resultLevels[0], b0.get());
}

TEST(ScalePyramid, ReduceIsTheRoundedGaussianOfTheInteriorSampledEverySecondPixel) {
  auto src = randomPlane(12, 10, 3);
  PlaneU16 dst(6, 5);
  ScalePyramid::reduce(*src, dst);
  auto s = [&](int x, int y) { return int(src->row(y)[x]); };
  for (int r = 0; r < 5; ++r)
    for (int c = 0; c < 6; ++c) {
      const int x = 2 * c, y = 2 * r;
      int expected = s(x, y);  // the frame is not filtered
      // x reaches at most 10 and y at most 8, so the upper limits are met throughout and the
      // unfiltered branch is taken just for c == 0 or r == 0.
      if (x > 0 && y > 0 && x < 11 && y < 9) {
        const int sum = s(x - 1, y - 1) + 2 * s(x, y - 1) + s(x + 1, y - 1) + 2 * s(x - 1, y) + 4 * s(x, y) +
                        2 * s(x + 1, y) + s(x - 1, y + 1) + 2 * s(x, y + 1) + s(x + 1, y + 1);
        expected = sum / 16;
        const int rest = sum % 16;
        // A sum of 40 gives 2 with rest 8 and stays at the even 2; a sum of 56 gives 3 with rest 8
        // and goes up to 4.
        if (rest > 8 || (rest == 8 && (expected & 1))) ++expected;  // to nearest, ties to even
      }
      EXPECT_EQ(int(dst.row(r)[c]), expected) << c << "," << r;
    }
}

TEST(ScalePyramid, RefusedLevelCountsBuildNothing) {
  auto a0 = randomPlane(16, 16, 4), b0 = randomPlane(16, 16, 5);
  ScalePyramid p;
  EXPECT_EQ(p.build(*a0, *b0, 4), 1);
  EXPECT_EQ(p.levelCount, -1);
  EXPECT_EQ(p.luminanceLevels[0], nullptr);
  EXPECT_EQ(p.build(*a0, *b0, -1), 1);
  EXPECT_EQ(p.levelCount, -1);
}

// 5 is beyond the last level, so the call works as upsample(2): it reads result level 2 and writes
// level 1. One call moves up one level, which is why level 0 keeps its 7.
TEST(ScalePyramid, UpsampleBeyondTheLevelsUsesTheLastOne) {
  auto a0 = randomPlane(32, 24, 6), b0 = plane(32, 24, [](int, int) { return 7u; });
  ScalePyramid p;
  ASSERT_EQ(p.build(*a0, *b0, 2), 0);
  PlaneU16& b1 = *p.resultLevels[1];
  PlaneU16& b2 = *p.resultLevels[2];
  // A uniform coarse level makes the expected value exact: a weighted mean of equal samples is
  // 20000 whatever weights the random guide yields.
  for (int y = 0; y < b2.roiHeight; ++y)
    for (int x = 0; x < b2.roiWidth; ++x) b2.row(y)[x] = 20000;
  for (int y = 0; y < b1.roiHeight; ++y)
    for (int x = 0; x < b1.roiWidth; ++x) b1.row(y)[x] = 3;
  p.upsample(5);
  for (int y = 0; y < b1.roiHeight; ++y)
    for (int x = 0; x < b1.roiWidth; ++x) ASSERT_EQ(b1.row(y)[x], 20000) << x << "," << y;
  EXPECT_EQ(b0->row(5)[5], 7) << "level 0 untouched";
  p.upsample(0);  // nothing
  EXPECT_EQ(b0->row(5)[5], 7);
}

TEST(GuidedUpsample, MoreThanFourGuidesWriteNothing) {
  auto coarse = randomPlane(5, 5, 7);
  auto fine = plane(10, 10, [](int, int) { return 9u; });
  std::unique_ptr<PlaneU16> g[5];
  PlaneU16* guides[5];
  for (int k = 0; k < 5; ++k) {
    g[k] = randomPlane(10, 10, 10 + k);
    guides[k] = g[k].get();
  }
  PlaneU16* c[1] = {coarse.get()};
  PlaneU16* f[1] = {fine.get()};
  EXPECT_EQ(guidedUpsample2x(c, f, 1, guides, 5, 1024.0f), 0);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) ASSERT_EQ(fine->row(y)[x], 9);
  EXPECT_EQ(guidedUpsample2x(c, f, 1, guides, 4, 1024.0f), 1);
}

// With a constant guide every weight is 65535: each computed sample is the mean of its
// four neighbours (rounded), the centres from the coarse corners, the mid-points from
// their coarse pair and the centres on either side.
TEST(GuidedUpsample, ConstantGuideGivesFourNeighbourMeans) {
  const int W = 9, H = 7;
  auto q = randomPlane(W, H, 8);
  PlaneU16 f(2 * W, 2 * H);
  auto g = plane(2 * W, 2 * H, [](int, int) { return 1234u; });
  PlaneU16* c[1] = {q.get()};
  PlaneU16* fine[1] = {&f};
  PlaneU16* guide[1] = {g.get()};
  ASSERT_EQ(guidedUpsample2x(c, fine, 1, guide, 1, 1024.0f), 1);
  auto Q = [&](int r, int cc) { return double(q->row(r)[cc]); };
  auto F = [&](int y, int x) { return double(f.row(y)[x]); };
  for (int r = 0; r < H; ++r)
    for (int cc = 0; cc < W; ++cc) ASSERT_EQ(F(2 * r, 2 * cc), Q(r, cc));
  for (int r = 0; r + 1 < H; ++r)
    for (int cc = 0; cc + 1 < W; ++cc) {
      const double centre = (Q(r, cc) + Q(r, cc + 1) + Q(r + 1, cc) + Q(r + 1, cc + 1)) / 4;
      // Half a unit for rounding to an integer, plus a little slack. A mean of four integers can
      // end in .75, so cutting it instead of rounding would miss the tolerance.
      ASSERT_NEAR(F(2 * r + 1, 2 * cc + 1), centre, 0.501) << cc << "," << r;
    }
  // The mid-point in fine row 2r + 2 needs the centres in rows 2r + 1 and 2r + 3, so r stops two
  // short of H. With H = 7 the rows checked are 2 to 10.
  for (int r = 0; r + 2 < H; ++r)
    for (int cc = 0; cc + 1 < W; ++cc) {
      // The centres are read back from the output, already rounded. Unrounded ones could shift
      // this mean by up to 0.25 and break the tolerance.
      const double mid = (Q(r + 1, cc) + Q(r + 1, cc + 1) + F(2 * r + 1, 2 * cc + 1) + F(2 * r + 3, 2 * cc + 1)) / 4;
      ASSERT_NEAR(F(2 * r + 2, 2 * cc + 1), mid, 0.501) << cc << "," << r;
    }
  for (int r = 0; r + 1 < H; ++r)
    for (int cc = 0; cc + 2 < W; ++cc) {
      const double mid = (Q(r, cc + 1) + Q(r + 1, cc + 1) + F(2 * r + 1, 2 * cc + 1) + F(2 * r + 1, 2 * cc + 3)) / 4;
      ASSERT_NEAR(F(2 * r + 1, 2 * cc + 2), mid, 0.501) << cc << "," << r;
    }
}

struct FillCase {
  const char* name;
  int coarseW, coarseH, fineW, fineH;
};

class GuidedUpsampleFill : public ::testing::TestWithParam<FillCase> {};

// Two fine planes with different old contents come out identical: every sample was
// written. The uncomputed ones repeat their nearest computed neighbour.
TEST_P(GuidedUpsampleFill, EverySampleIsWritten) {
  const FillCase& c = GetParam();
  auto q = randomPlane(c.coarseW, c.coarseH, 9);
  auto g = randomPlane(c.fineW, c.fineH, 10);
  auto f1 = plane(c.fineW, c.fineH, [](int, int) { return 0u; });
  auto f2 = plane(c.fineW, c.fineH, [](int, int) { return 65535u; });
  PlaneU16* coarse[1] = {q.get()};
  PlaneU16* guide[1] = {g.get()};
  PlaneU16* a[1] = {f1.get()};
  PlaneU16* b[1] = {f2.get()};
  ASSERT_EQ(guidedUpsample2x(coarse, a, 1, guide, 1, 1024.0f), 1);
  ASSERT_EQ(guidedUpsample2x(coarse, b, 1, guide, 1, 1024.0f), 1);
  for (int y = 0; y < c.fineH; ++y)
    for (int x = 0; x < c.fineW; ++x) ASSERT_EQ(f1->row(y)[x], f2->row(y)[x]) << x << "," << y;
  // The extent that can be paired at 2:1. For largerCoarse it is min(10, 15 / 2) = 7 by min(9, 11
  // / 2) = 5, so the surplus coarse samples lie outside it.
  const int W = std::min(c.coarseW, c.fineW / 2), H = std::min(c.coarseH, c.fineH / 2);
  if (W >= 2 && H >= 2) {
    EXPECT_EQ(f1->row(0)[1], f1->row(1)[1]);
    EXPECT_EQ(f1->row(1)[0], f1->row(1)[1]);
  }
  // The last coarse sample in use lands on fine row 2H - 2, column 2W - 2, and the corner repeats
  // it. In oddFine, row 10, column 14 repeats row 8, column 12.
  EXPECT_EQ(f1->row(c.fineH - 1)[c.fineW - 1], f1->row(2 * H - 2)[2 * W - 2]);
}

INSTANTIATE_TEST_SUITE_P(Sizes, GuidedUpsampleFill,
                         ::testing::Values(FillCase{"even", 8, 6, 16, 12}, FillCase{"oddFine", 8, 6, 15, 11},
                                           FillCase{"largerCoarse", 10, 9, 15, 11},
                                           FillCase{"oneColumn", 1, 5, 3, 10}, FillCase{"oneRow", 6, 1, 12, 2},
                                           FillCase{"single", 1, 1, 2, 2}),
                         zvtest::ParamName());

// On a photograph: the smoothing of the half-resolution level brought up by the guided
// upsampler lies closer to the full-resolution smoothing than bilinear upsampling of the
// same level. Measured PSNR gains are recorded in the notes; the floor is asserted.
struct PhotoCase {
  const char* name;
  const char* file;
  int x, y, w, h;
  double minGain;  // dB
};

class GuidedUpsamplePhoto : public ::testing::TestWithParam<PhotoCase> {};

// smoothTile clamps its input plane in place, so it is handed copies and src stays as it was. The
// copy in out is the starting guess of the iteration.
std::unique_ptr<GIMG<float>> smoothed(const GIMG<float>& src, float lambda) {
  auto in = zvtest::copyPlane(src), out = zvtest::copyPlane(src), guide = zvtest::copyPlane(src);
  WlsSolver s;
  s.smoothTile(*in, *out, *guide, lambda, 1.2f, true, 200);
  return out;
}

TEST_P(GuidedUpsamplePhoto, BeatsBilinearAgainstTheFullResolutionSmoothing) {
  const PhotoCase& c = GetParam();
  auto luma = zvtest::photoLuma(c.file, c.x, c.y, c.w, c.h);
  const float lambda = 0.6f;
  auto full = smoothed(*luma, lambda);
  auto a0 = plane(c.w, c.h, [&](int x, int y) { return unsigned(std::lround(luma->row(y)[x] * 32767.0f)); });
  auto b0 = plane(c.w, c.h, [](int, int) { return 0u; });
  ScalePyramid p;
  ASSERT_EQ(p.build(*a0, *b0, 1), 0);
  PlaneU16& a1 = *p.luminanceLevels[1];
  PlaneU16& b1 = *p.resultLevels[1];
  auto half = zvtest::makePlane(a1.roiWidth, a1.roiHeight, [&](int x, int y) { return a1.row(y)[x] / 32767.0f; });
  auto halfSmooth = smoothed(*half, float(lambda / 3.5));
  // The smoothed level goes into the pyramid's own result plane because upsample(1) reads it there
  // and writes level 0, which is b0.
  for (int y = 0; y < b1.roiHeight; ++y)
    for (int x = 0; x < b1.roiWidth; ++x) b1.row(y)[x] = (unsigned short)std::lround(halfSmooth->row(y)[x] * 32767.0f);
  PlaneU16 bilinear(c.w, c.h);
  EXPECT_EQ(ippStsNoErr, ippiResize_16u_C1R(b1.data, b1.roiSize(), b1.step, IppiRect{0, 0, b1.roiWidth, b1.roiHeight}, bilinear.data,
                                            bilinear.step, {c.w, c.h}, 2.0, 2.0, IPPI_INTER_LINEAR));
  p.upsample(1);
  auto asFloat = [&](const PlaneU16& u) {
    return zvtest::makePlane(c.w, c.h, [&](int x, int y) { return u.row(y)[x] / 32767.0f; });
  };
  const double guided = zvtest::psnr(*asFloat(*b0), *full);
  const double linear = zvtest::psnr(*asFloat(bilinear), *full);
  RecordProperty("guidedPsnr", std::to_string(guided));
  RecordProperty("bilinearPsnr", std::to_string(linear));
  EXPECT_GT(guided - linear, c.minGain) << "guided " << guided << " dB, bilinear " << linear << " dB";
}

// Measured: guided 38.56 dB against bilinear 35.56 dB (astronaut), 43.32 against 41.81 dB
// (chelsea).
INSTANTIATE_TEST_SUITE_P(Photos, GuidedUpsamplePhoto,
                         ::testing::Values(PhotoCase{"astronaut", "astronaut.png", 100, 60, 256, 256, 2.5},
                                           PhotoCase{"chelsea", "chelsea.png", 100, 20, 256, 256, 1.2}),
                         zvtest::ParamName());

}  // namespace
