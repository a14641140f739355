// Deinterlace candidate evaluators against a per-pixel reference of their stated steps
// (saturations, rounded means with ties to even, interior box means), the weight and
// offset rules of each form, the chroma and sigma thresholds and the range fallback.
#include "kernels/deinterlace_candidates.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "block_reference.h"
#include "tests/support/param_names.h"

namespace {

using namespace vkref;
// Sources around a block of `block`, leaving room for the positions the checks use.
ImgSize sourceAround(const ImgSize& block) {
  // The furthest position the one-plane checks read is 14 columns (x3) and 10 rows (y2) from the
  // origin, so the margins of 16 and 22 keep the whole block inside the source. Larger positions
  // in those checks need larger margins here.
  return ImgSize(std::max(kW, block.width + 16), std::max(kH, block.height + 22));
}

// Runs the one-plane directional form once on random planes, then rebuilds its three outputs
// sample by sample: the guide term through a box mean, the sample-pair difference, the weight and
// last the offset. The intermediate results are kept as ints, so clipping happens just where sat,
// absd or weigh applies it.
template <class T>
void checkDirOnePlane(int w, int off, const ImgSize& block = kBlock) {
  const ImgSize src = sourceAround(block);
  const auto cur = randomPlane<T>(1, kLo<T>, kHi<T>, src), blur = randomPlane<T>(2, kLo<T>, kHi<T>, src);
  const auto guide = randomPlane<T>(3, kLo<T>, kHi<T>, src);
  auto err = blockPlane<T>(7, block), err2 = blockPlane<T>(0, block), value = blockPlane<T>(0, block);
  // The guide position and the two sample positions differ in both coordinates, so a mix-up of
  // positions or of x and y shows as a mismatch on random data.
  const int gx = 5, gy = 9, x1 = 3, y1 = 4, x2 = 7, y2 = 5;
  evalDirCandidate(cur, blur, guide, &block, T(w), T(off), gx, gy, x1, y1, x2, y2, err, err2, value);
  Ref m(block), edge(block), e2(block), e(block), v(block);
  for (int r = 0; r < block.height; ++r)
    for (int c = 0; c < block.width; ++c) {
      // Both differences are taken against the same guide sample. The one at the second position
      // is stored on its own as well as averaged into m, because the box step below takes both
      // planes.
      const int g = guide.at(gx + c, gy + r);
      edge(c, r) = absd<T>(g, blur.at(x2 + c, y2 + r));
      m(c, r) = mean(absd<T>(g, blur.at(x1 + c, y1 + r)), edge(c, r));
    }
  Ref box = boxInterior(m, edge, 3);
  for (int r = 0; r < block.height; ++r)
    for (int c = 0; c < block.width; ++c) {
      const int p1 = cur.at(x1 + c, y1 + r), p2 = cur.at(x2 + c, y2 + r);
      // The sum is clipped before it is weighted: in 8 bits a box mean of 200 and a difference of
      // 100 give 255, and weight 32 then halves 255, not 300. d is still unweighted at this point,
      // so err carries the weight once.
      int d = absd<T>(p1, p2), sum = sat<T>(long(box(c, r)) + d);
      if (w != 64) d = weigh<T>(d, w), sum = weigh<T>(sum, w);
      // The offset comes after the weight and clips again, so it is not scaled itself. With offset
      // 250 in 8 bits, a weighted error of 6 already ends at 255.
      e2(c, r) = sat<T>(long(d) + off);
      e(c, r) = sat<T>(long(sum) + off);
      // The value takes neither weight nor offset. Ties go to the even number: samples 10 and 11
      // give 10, samples 11 and 12 give 12.
      v(c, r) = mean(p1, p2);
    }
  expectPlane(err, e, "err");
  expectPlane(err2, e2, "err2");
  expectPlane(value, v, "value");
}

// Motion counterpart of the check above. There is no offset, the box is 5 wide, and the value is
// copied from a plane instead of averaged from two samples.
template <class T>
void checkMotionOnePlane(int w, const ImgSize& block = kBlock) {
  const ImgSize src = sourceAround(block);
  const auto blur = randomPlane<T>(11, kLo<T>, kHi<T>, src), guide = randomPlane<T>(12, kLo<T>, kHi<T>, src);
  const auto v = randomPlane<T>(13, kLo<T>, kHi<T>, src), a = randomPlane<T>(14, kLo<T>, kHi<T>, src);
  const auto b = randomPlane<T>(15, kLo<T>, kHi<T>, src), d = randomPlane<T>(16, kLo<T>, kHi<T>, src);
  // Passed, without a size, in the three places where the three-plane form takes a field for its
  // chroma differences. The expected planes below draw nothing from it.
  const ImgBuf<T, 1> unused;
  auto err = blockPlane<T>(0, block), err2 = blockPlane<T>(0, block), value = blockPlane<T>(0, block);
  auto work = blockPlane<T>(0, block);
  const int x = 10, y = 8, x1 = 12, y1 = 7, x2 = 9, y2 = 10, x3 = 14, y3 = 6;
  evalMotionCandidate(unused, blur, guide, x, y, &block, T(w), v, a, x1, y1, unused, b, x2, y2, unused, d, x3, y3,
                      err, err2, value, work);
  Ref first(block), sum(block), e2(block), val(block);
  for (int r = 0; r < block.height; ++r)
    for (int c = 0; c < block.width; ++c) {
      // The guide difference is kept apart from the saturated sum of both differences, since the
      // box step takes the two planes separately.
      first(c, r) = absd<T>(guide.at(x + c, y + r), a.at(x1 + c, y1 + r));
      sum(c, r) = sat<T>(long(absd<T>(blur.at(x + c, y + r), b.at(x2 + c, y2 + r))) + first(c, r));
    }
  Ref e = boxInterior(sum, first, 5);
  for (int r = 0; r < block.height; ++r)
    for (int c = 0; c < block.width; ++c) {
      const auto diff = [&](int row) { return absd<T>(blur.at(x + c, y + row), b.at(x2 + c, y2 + row)); };
      // The last row has no row below it inside the block, so it uses its own difference alone.
      // Reading row r + 1 of the source there would give another expected value, although the
      // source does hold such a row.
      const int vert = r + 1 < block.height ? mean(diff(r), diff(r + 1)) : diff(r);
      // The mean of a mean rounds twice, and the order matters: vertical differences 1 and 2 give
      // 2, and with a third difference of 1 the result is 2, while one weighted mean of 1.25 would
      // give 1.
      int s = mean(vert, absd<T>(a.at(x1 + c, y1 + r), d.at(x3 + c, y3 + r)));
      // The one-plane form scales for weights below 64 too, unlike the three-plane motion form,
      // which leaves its errors alone up to 64. The weight of err is applied to the finished box
      // mean.
      if (w != 64) s = weigh<T>(s, w), e(c, r) = weigh<T>(e(c, r), w);
      e2(c, r) = s;
      // The value is the sample of v at the position used for plane a, copied without weight or
      // rounding.
      val(c, r) = v.at(x1 + c, y1 + r);
    }
  expectPlane(err, e, "err");
  expectPlane(err2, e2, "err2");
  expectPlane(value, val, "value");
}

// Weight 64 stands for one, so 96 scales by one and a half before the offset of 5 is added.
TEST(DeinterlaceCandidates, DirectionalOnePlaneFollowsItsSteps8Bit) { checkDirOnePlane<U8>(96, 5); }
TEST(DeinterlaceCandidates, DirectionalOnePlaneHalvesWithWeight32) { checkDirOnePlane<U8>(32, 0); }
TEST(DeinterlaceCandidates, DirectionalOnePlaneFollowsItsSteps16Bit) { checkDirOnePlane<short>(128, 300); }
// Weight 64 with offset 0 leaves the bare sums, so a mismatch here points at the differences or
// the box mean and not at the scaling.
TEST(DeinterlaceCandidates, DirectionalOnePlaneUnscaledAt64Bit16) { checkDirOnePlane<short>(64, 0); }
TEST(DeinterlaceCandidates, MotionOnePlaneFollowsItsSteps8Bit) { checkMotionOnePlane<U8>(32); }
TEST(DeinterlaceCandidates, MotionOnePlaneFollowsItsSteps16Bit) { checkMotionOnePlane<short>(128); }
TEST(DeinterlaceCandidates, MotionOnePlaneUnscaledAt64) { checkMotionOnePlane<U8>(64); }

// The one-plane forms over blocks below, at and past the fused passes' row spans (every
// kind of row tail) and down to the box means' smallest interior, at both depths.
struct OnePlaneBlockCase {
  const char* name;
  // A plain function pointer lets one table mix both forms and both sample depths, since the
  // template argument is already fixed in the pointer.
  void (*check)(int, int, const ImgSize&);
  int w, off;
  ImgSize block;
};

template <class T>
void checkDir(int w, int off, const ImgSize& block) {
  checkDirOnePlane<T>(w, off, block);
}
// Drops the offset so that the motion check fits the shared signature. An offset written in a
// motion row would therefore have no effect.
template <class T>
void checkMotion(int w, int, const ImgSize& block) {
  checkMotionOnePlane<T>(w, block);
}

class OnePlaneBlockTest : public ::testing::TestWithParam<OnePlaneBlockCase> {};

TEST_P(OnePlaneBlockTest, FollowsItsSteps) {
  const OnePlaneBlockCase& c = GetParam();
  c.check(c.w, c.off, c.block);
}

// Width 32 is one full span, 45 is 32 + 13 and 87 is 2 * 32 + 23, while 5 and 6 stay below a span.
// With 5 rows the motion form's box of 5 has a single interior row. Weight 200 with offset 250
// drives most 8-bit errors into saturation.
INSTANTIATE_TEST_SUITE_P(
    Blocks, OnePlaneBlockTest,
    ::testing::Values(OnePlaneBlockCase{"dirOneSpan8", checkDir<U8>, 96, 5, ImgSize(32, 6)},
                      OnePlaneBlockCase{"dirSpanAndTail8", checkDir<U8>, 200, 250, ImgSize(45, 7)},
                      OnePlaneBlockCase{"dirWide8", checkDir<U8>, 64, 0, ImgSize(87, 5)},
                      OnePlaneBlockCase{"dirNarrow8", checkDir<U8>, 17, 3, ImgSize(5, 5)},
                      OnePlaneBlockCase{"dirSpanAndTail16", checkDir<short>, 128, 300, ImgSize(45, 7)},
                      OnePlaneBlockCase{"motionOneSpan8", checkMotion<U8>, 96, 0, ImgSize(32, 6)},
                      OnePlaneBlockCase{"motionSpanAndTail8", checkMotion<U8>, 255, 0, ImgSize(45, 7)},
                      OnePlaneBlockCase{"motionWide8", checkMotion<U8>, 64, 0, ImgSize(87, 5)},
                      OnePlaneBlockCase{"motionNarrow8", checkMotion<U8>, 40, 0, ImgSize(6, 5)},
                      OnePlaneBlockCase{"motionSpanAndTail16", checkMotion<short>, 128, 0, ImgSize(45, 7)}),
    zvtest::ParamName());

// Flat scene: the directional error is the offset everywhere and the value the scene.
TEST(DeinterlaceCandidates, FlatSceneGivesTheOffsetAndTheScene) {
  // With guide, blur and current all at 90, every difference is 0, so neither box mean, Gaussian,
  // chroma term nor weight can add anything and the offset alone remains.
  Bytes flat;
  flat.resize(kW, kH);
  flat.fill(90);
  const VideoField flat3 = flatField(90, 90, 90);
  for (U8 off : {U8(0), U8(17)}) {
    // The errors start at 200, which is neither of the expected offsets, so a sample left
    // unwritten by the first call fails. The work image has no size when it is handed to the
    // three-plane call.
    Bytes err = blockPlane<U8>(200), err2 = blockPlane<U8>(200), value = blockPlane<U8>(), work;
    evalDirCandidate(flat, flat, flat, &kBlock, U8(128), off, 4, 4, 2, 3, 6, 4, err, err2, value);
    Ref o, s;
    std::fill(o.g.begin(), o.g.end(), off);
    std::fill(s.g.begin(), s.g.end(), 90);
    expectPlane(err, o, "err");
    expectPlane(err2, o, "err2");
    expectPlane(value, s, "value");
    VideoField value3 = blockField();
    // Sigma 1.5 turns the Gaussian on and chroma weight 64 turns the chroma term on, so both
    // optional steps run on all-zero differences.
    evalDirCandidate(flat3, flat, flat, &kBlock, 1.5f, U8(64), U8(128), off, 4, 4, 2, 3, 6, 4, err, err2, value3, work);
    expectPlane(err, o, "three-plane err");
    expectPlane(err2, o, "three-plane err2");
    for (int r = 0; r < kBlock.height; ++r)
      for (int c = 0; c < kBlock.width; ++c)
        for (int i = 0; i < 3; ++i) ASSERT_EQ(value3.at(i, c, r), 90);
  }
}

// Three-plane forms: outputs for given controls, to compare one control against another.
struct ThreePlaneOut {
  // The planes are created anew for each result, so two runs can be held side by side and compared
  // without sharing samples.
  Bytes err = blockPlane<U8>(), err2 = blockPlane<U8>();
  VideoField value = blockField();
};
// The sources are static, so calls differ in their controls alone. Tests further down rebuild the
// expected result from the same seeds (21, 22, 23) and the same positions (guide at 6, 8; samples
// at 4, 5 and 8, 6); change them together.
ThreePlaneOut dirThree(float sigma, U8 cw, U8 w, U8 off = 0) {
  static const VideoField cur = randomField(21);
  static const Bytes blur = randomPlane<U8>(22, 0, 255), guide = randomPlane<U8>(23, 0, 255);
  ThreePlaneOut o;
  Bytes work = blockPlane<U8>();
  evalDirCandidate(cur, blur, guide, &kBlock, sigma, cw, w, off, 6, 8, 4, 5, 8, 6, o.err, o.err2, o.value, work);
  return o;
}
// Same idea for the motion form. The chroma difference compares cur at (10, 9) with bc at (9, 11),
// and the value is read from v at (12, 8).
ThreePlaneOut motionThree(float sigma, U8 cw, U8 w) {
  static const VideoField cur = randomField(31), v = randomField(32), bc = randomField(33);
  static const Bytes blur = randomPlane<U8>(34, 0, 255), guide = randomPlane<U8>(35, 0, 255);
  static const Bytes a = randomPlane<U8>(36, 0, 255), b = randomPlane<U8>(37, 0, 255), d = randomPlane<U8>(38, 0, 255);
  ThreePlaneOut o;
  Bytes work = blockPlane<U8>();
  evalMotionCandidate(cur, blur, guide, 10, 9, &kBlock, sigma, cw, w, v, a, 12, 8, bc, b, 9, 11, cur, d, 14, 7, o.err,
                      o.err2, o.value, work);
  return o;
}

// Weights a finished 8-bit error plane. This can be compared exactly with a weighted run because
// the forms weight their errors after saturation, so a sum clipped to 255 is clipped before
// scaling in both.
Ref scaled(const Bytes& p, int w) {
  Ref r;
  for (int y = 0; y < kBlock.height; ++y)
    for (int x = 0; x < kBlock.width; ++x) r(x, y) = weigh<U8>(p.at(x, y), w);
  return r;
}
// Returns a bool instead of asserting, because the tests also need to state that two planes
// differ; one differing sample is enough for that.
bool samePlane(const Bytes& a, const Bytes& b) {
  for (int y = 0; y < kBlock.height; ++y)
    for (int x = 0; x < kBlock.width; ++x)
      if (a.at(x, y) != b.at(x, y)) return false;
  return true;
}

// One weight per row. An expectedScale of 64 means that the errors must equal those of the unit
// run.
struct WeightRow {
  std::string name;
  bool motion;
  int w;
  int expectedScale;  // the weight the errors are scaled by
};
class ThreePlaneWeightTest : public ::testing::TestWithParam<WeightRow> {};

TEST_P(ThreePlaneWeightTest, ScalesBothErrorsAsItsFormStates) {
  const WeightRow& row = GetParam();
  // Chroma weight 20 keeps the chroma term in the second error, so the test also shows that the
  // weight covers luma and chroma together. The offset stays 0, as it would not scale with the
  // weight.
  const auto run = [&](int w) { return row.motion ? motionThree(0.5f, 20, U8(w)) : dirThree(0.5f, 20, U8(w)); };
  const ThreePlaneOut unit = run(64), weighted = run(row.w);
  expectPlane(weighted.err, scaled(unit.err, row.expectedScale), "err");
  expectPlane(weighted.err2, scaled(unit.err2, row.expectedScale), "err2");
}

// 32 separates the two forms: the directional one halves, the motion one keeps its errors. 63 is
// the last weight below one, where the motion form must still do nothing.
INSTANTIATE_TEST_SUITE_P(Forms, ThreePlaneWeightTest,
                         ::testing::Values(WeightRow{"directional_halves_at_32", false, 32, 32},
                                           WeightRow{"directional_doubles_at_128", false, 128, 128},
                                           WeightRow{"motion_ignores_32", true, 32, 64},
                                           WeightRow{"motion_ignores_63", true, 63, 64},
                                           WeightRow{"motion_doubles_at_128", true, 128, 128}),
                         zvtest::ParamName());

TEST(DeinterlaceCandidates, ChromaTermOnlyAboveWeight8AndIntoTheSecondErrorOnly) {
  for (bool motion : {false, true}) {
    const auto run = [&](int cw) { return motion ? motionThree(0.5f, U8(cw), 64) : dirThree(0.5f, U8(cw), 64); };
    // 8 and 9 sit on either side of the threshold. At 9 the chroma mean is scaled by 9/64, so a
    // mean of 100 adds 14 to the second error.
    const ThreePlaneOut none = run(0), eight = run(8), nine = run(9), full = run(64);
    EXPECT_TRUE(samePlane(none.err2, eight.err2)) << motion;
    EXPECT_FALSE(samePlane(none.err2, nine.err2)) << motion;
    EXPECT_TRUE(samePlane(none.err, full.err)) << motion;
    // cw 64 adds the chroma mean unscaled: err2 rises by at least as much as with cw 9.
    for (int y = 0; y < kBlock.height; ++y)
      for (int x = 0; x < kBlock.width; ++x) {
        // The comparisons are not strict, since samples may tie: a chroma mean of 3 at weight 9
        // rounds to 0, and a second error already at 255 cannot rise.
        EXPECT_GE(full.err2.at(x, y), nine.err2.at(x, y));
        EXPECT_GE(nine.err2.at(x, y), none.err2.at(x, y));
      }
  }
}

TEST(DeinterlaceCandidates, ChromaTermOfTheDirectionalFormIsTheUnscaledChromaMean) {
  // Must be the same field that dirThree uses, hence the same seed 21; otherwise the chroma means
  // below would belong to other samples.
  static const VideoField cur = randomField(21);
  const ThreePlaneOut none = dirThree(0.5f, 0, 64), full = dirThree(0.5f, 64, 64);
  for (int r = 0; r < kBlock.height; ++r)
    for (int c = 0; c < kBlock.width; ++c) {
      const int t = mean(absd<U8>(cur.at(1, 4 + c, 5 + r), cur.at(1, 8 + c, 6 + r)),
                         absd<U8>(cur.at(2, 4 + c, 5 + r), cur.at(2, 8 + c, 6 + r)));
      // With chroma weight 0 the second error is a single luma difference, which fits 8 bits
      // unclipped. Adding the mean to it and clipping once therefore gives the exact expected
      // sample.
      ASSERT_EQ(full.err2.at(c, r), std::min(255, none.err2.at(c, r) + t));
    }
}

// sigma is compared with 0.8 as a double: a float 0.8 smooths, 0.79 does not.
TEST(DeinterlaceCandidates, GaussianStepAboveSigma08AsDouble) {
  for (bool motion : {false, true}) {
    // Chroma weight 0 and weight 64 leave sigma as the one control that varies between the runs.
    const auto run = [&](float s) { return motion ? motionThree(s, 0, 64) : dirThree(s, 0, 64); };
    // The float nearest to 0.8 is about 0.800000012, so once widened to double it lies above 0.8
    // and smooths. Comparing in float instead would make the two equal and switch the step off.
    const ThreePlaneOut small = run(0.5f), under = run(0.79f), at = run(0.8f);
    EXPECT_TRUE(samePlane(small.err, under.err)) << motion;
    EXPECT_FALSE(samePlane(small.err, at.err)) << motion;
    // The second error does not pass through the Gaussian, so it stays the same on both sides of
    // the threshold.
    EXPECT_TRUE(samePlane(small.err2, at.err2)) << motion;
  }
}

// The smoothed error is the unsmoothed guide term through the plane Gaussian, plus the
// sample-pair difference.
TEST(DeinterlaceCandidates, DirectionalGaussianIsThePlaneGaussianOfTheGuideTerm) {
  // Seeds and positions repeat those of dirThree, so the term built here comes from the samples
  // the evaluator reads.
  static const VideoField cur = randomField(21);
  static const Bytes blur = randomPlane<U8>(22, 0, 255), guide = randomPlane<U8>(23, 0, 255);
  Bytes term = blockPlane<U8>(), work = blockPlane<U8>();
  for (int r = 0; r < kBlock.height; ++r)
    for (int c = 0; c < kBlock.width; ++c)
      term.at(c, r) = U8(mean(absd<U8>(guide.at(6 + c, 8 + r), blur.at(8 + c, 6 + r)),
                              absd<U8>(guide.at(6 + c, 8 + r), blur.at(4 + c, 5 + r))));
  // The term is rounded to 8 bits before smoothing and again by it. Smoothing unrounded means
  // could differ by one in places, and the comparison below is exact.
  term.gaussSmooth(1.2f, 1.2f, work);
  const ThreePlaneOut o = dirThree(1.2f, 0, 64);
  for (int r = 0; r < kBlock.height; ++r)
    for (int c = 0; c < kBlock.width; ++c)
      ASSERT_EQ(o.err.at(c, r), std::min(255, term.at(c, r) + absd<U8>(cur.at(0, 4 + c, 5 + r), cur.at(0, 8 + c, 6 + r))));
}

// ---- three-plane forms against a per-sample reference ---------------------------------

enum class ThreeForm { DirGaussian, DirSeparable, MotionGaussian, MotionSeparable };
// One row of controls for the reference test. The expected motion errors do not use off, and the
// motion rows leave it at 0.
struct ThreeRow {
  std::string name;
  ThreeForm form;
  int cw, w, off;
};

// The taps of each kernel are symmetric and sum to one within rounding, so a pass keeps the level
// of a flat area and its direction along the row or column does not matter.
const std::vector<float> kTaps3{0.27406862f, 0.45186275f, 0.27406862f};
const std::vector<float> kTaps5{0.15246914f, 0.22184129f, 0.25137913f, 0.22184129f, 0.15246914f};
const std::vector<float> kTaps9{0.08167442f, 0.10164546f, 0.11883558f, 0.13051535f, 0.13465835f,
                                0.13051535f, 0.11883558f, 0.10164546f, 0.08167442f};

// A column pass of one kernel over the rows it reaches, then a row pass of the other over
// those rows and the columns it reaches; the rest of err keeps its samples.
Ref separableReference(const Ref& e, const std::vector<float>& column, const std::vector<float>& row) {
  // Half the length is the reach of a kernel: 1 for three taps, 2 for five and 4 for nine. With 3
  // down and 5 across, one row at the top and bottom and two columns at each side stay unfiltered.
  const int cr = int(column.size()) / 2, rr = int(row.size()) / 2;
  const int last = kBlock.height - 1 - cr;
  const Ref work = separablePass(e, e, column, true, cr, last, 0, kBlock.width - 1);
  // The second argument is e, not work, so columns outside the row kernel's reach end up with
  // their original samples and not with column-filtered ones.
  return separablePass(work, e, row, false, cr, last, rr, kBlock.width - 1 - rr);
}

class ThreePlaneReferenceTest : public ::testing::TestWithParam<ThreeRow> {};

// Gaussian forms run with sigma 0.5 (no smoothing); the separable forms with their fixed
// kernels. Errors, second errors and the three value planes sample by sample.
TEST_P(ThreePlaneReferenceTest, FollowsItsSteps) {
  const ThreeRow& row = GetParam();
  const bool motion = row.form == ThreeForm::MotionGaussian || row.form == ThreeForm::MotionSeparable;
  const bool separable = row.form == ThreeForm::DirSeparable || row.form == ThreeForm::MotionSeparable;
  const VideoField cur = randomField(61), v = randomField(62), bc = randomField(63);
  const Bytes blur = randomPlane<U8>(64, 0, 255), guide = randomPlane<U8>(65, 0, 255);
  const Bytes a = randomPlane<U8>(66, 0, 255), b = randomPlane<U8>(67, 0, 255), d = randomPlane<U8>(68, 0, 255);
  Bytes err = blockPlane<U8>(), err2 = blockPlane<U8>(), work = blockPlane<U8>();
  VideoField value = blockField();
  const U8 cw = U8(row.cw), w = U8(row.w), off = U8(row.off);
  // Directional: G at (6, 8), P1 (4, 5), P2 (8, 6). Motion: X (10, 9), P1 (12, 8), P2 (9, 11), P3 (14, 7).
  Ref e, e2, val[3];
  if (!motion) {
    if (separable)
      evalDirCandidateSep(cur, blur, guide, &kBlock, 0.f, cw, w, off, 6, 8, 4, 5, 8, 6, err, err2, value, work);
    else
      evalDirCandidate(cur, blur, guide, &kBlock, 0.5f, cw, w, off, 6, 8, 4, 5, 8, 6, err, err2, value, work);
    for (int r = 0; r < kBlock.height; ++r)
      for (int c = 0; c < kBlock.width; ++c) {
        const int g = guide.at(6 + c, 8 + r);
        // Only the guide term is formed here. The luma difference has to wait until after the
        // separable passes, or it would be smoothed along with it.
        e(c, r) = mean(absd<U8>(g, blur.at(8 + c, 6 + r)), absd<U8>(g, blur.at(4 + c, 5 + r)));
      }
    if (separable) e = separableReference(e, kTaps3, kTaps5);
    for (int r = 0; r < kBlock.height; ++r)
      for (int c = 0; c < kBlock.width; ++c) {
        const auto pair = [&](int k) { return absd<U8>(cur.at(k, 4 + c, 5 + r), cur.at(k, 8 + c, 6 + r)); };
        e2(c, r) = pair(0);
        // err takes the plain luma difference, so this line must come before the chroma term is
        // added to e2; the other way round, chroma would leak into the first error.
        e(c, r) = sat<U8>(long(e(c, r)) + e2(c, r));
        // The chroma mean is scaled by its own weight and rounded, then added with saturation.
        // Weight 64 skips the scaling, and 8 or less leaves the term out.
        if (cw > 8) e2(c, r) = sat<U8>(long(e2(c, r)) + (cw != 64 ? weigh<U8>(mean(pair(1), pair(2)), cw) : mean(pair(1), pair(2))));
        for (int k = 0; k < 3; ++k) val[k](c, r) = mean(cur.at(k, 4 + c, 5 + r), cur.at(k, 8 + c, 6 + r));
      }
  } else {
    if (separable)
      evalMotionCandidateSep(cur, blur, guide, 10, 9, &kBlock, 0.f, cw, w, v, a, 12, 8, bc, b, 9, 11, cur, d, 14, 7,
                             err, err2, value, work);
    else
      evalMotionCandidate(cur, blur, guide, 10, 9, &kBlock, 0.5f, cw, w, v, a, 12, 8, bc, b, 9, 11, cur, d, 14, 7, err,
                          err2, value, work);
    // Used for both errors: as part of the sum that gets smoothed, and for the vertical mean in
    // the second error.
    const auto bDiff = [&](int c, int r) { return absd<U8>(blur.at(10 + c, 9 + r), b.at(9 + c, 11 + r)); };
    for (int r = 0; r < kBlock.height; ++r)
      for (int c = 0; c < kBlock.width; ++c)
        e(c, r) = sat<U8>(long(absd<U8>(guide.at(10 + c, 9 + r), a.at(12 + c, 8 + r))) + bDiff(c, r));
    // Here the whole sum is filtered, blur difference included, whereas the directional form
    // smooths its guide term alone. The kernels are longer as well: 5 down and 9 across.
    if (separable) e = separableReference(e, kTaps5, kTaps9);
    for (int r = 0; r < kBlock.height; ++r)
      for (int c = 0; c < kBlock.width; ++c) {
        // As in the one-plane form, the last row of the block falls back to its own difference
        // instead of looking one row further down.
        const int vert = r + 1 < kBlock.height ? mean(bDiff(c, r), bDiff(c, r + 1)) : bDiff(c, r);
        e2(c, r) = mean(vert, absd<U8>(a.at(12 + c, 8 + r), d.at(14 + c, 7 + r)));
        // Chroma compares the current field with bc at the position of b, independently of a and
        // d.
        const auto chroma = [&](int k) { return absd<U8>(cur.at(k, 10 + c, 9 + r), bc.at(k, 9 + c, 11 + r)); };
        if (cw > 8) e2(c, r) = sat<U8>(long(e2(c, r)) + (cw != 64 ? weigh<U8>(mean(chroma(2), chroma(1)), cw) : mean(chroma(2), chroma(1))));
        for (int k = 0; k < 3; ++k) val[k](c, r) = v.at(k, 12 + c, 8 + r);
      }
  }
  // Directional forms scale for any weight but 64 and add the offset; motion forms only above 64.
  const bool scale = motion ? row.w > 64 : row.w != 64;
  for (int r = 0; r < kBlock.height; ++r)
    for (int c = 0; c < kBlock.width; ++c) {
      // Chroma is already inside e2, so it is scaled twice, first by cw and then by w. For cw 20,
      // w 100 and offset 3, a luma difference of 39 and a chroma mean of 80 give 39 + 25 = 64,
      // then 100, then 103.
      if (scale) e(c, r) = weigh<U8>(e(c, r), row.w), e2(c, r) = weigh<U8>(e2(c, r), row.w);
      if (!motion) e(c, r) = sat<U8>(long(e(c, r)) + row.off), e2(c, r) = sat<U8>(long(e2(c, r)) + row.off);
    }
  expectPlane(err, e, "err");
  expectPlane(err2, e2, "err2");
  for (int k = 0; k < 3; ++k) {
    // Gathers one plane of the field into a Ref, so that the whole plane is compared at once and a
    // failure names the plane.
    Ref got;
    for (int r = 0; r < kBlock.height; ++r)
      for (int c = 0; c < kBlock.width; ++c) got(c, r) = value.at(k, c, r);
    ASSERT_EQ(got.g, val[k].g) << "value plane " << k;
  }
}

// Chroma weight 9 is the smallest that takes effect. At weight 200, a factor of 3.125, errors from
// 82 upwards saturate. The row with weight 32 expects a motion form that leaves its errors
// unscaled.
INSTANTIATE_TEST_SUITE_P(
    Forms, ThreePlaneReferenceTest,
    ::testing::Values(ThreeRow{"directional_gaussian_chroma_scaled", ThreeForm::DirGaussian, 20, 100, 3},
                      ThreeRow{"directional_separable", ThreeForm::DirSeparable, 0, 64, 0},
                      ThreeRow{"directional_separable_chroma_weight_offset", ThreeForm::DirSeparable, 30, 32, 9},
                      ThreeRow{"directional_separable_full_chroma", ThreeForm::DirSeparable, 64, 128, 0},
                      ThreeRow{"motion_gaussian_chroma", ThreeForm::MotionGaussian, 40, 96, 0},
                      ThreeRow{"motion_separable", ThreeForm::MotionSeparable, 0, 64, 0},
                      ThreeRow{"motion_separable_ignores_32", ThreeForm::MotionSeparable, 64, 32, 0},
                      ThreeRow{"motion_separable_chroma_weight", ThreeForm::MotionSeparable, 9, 200, 0}),
    zvtest::ParamName());

// The three-plane forms run their rows in spans of 32 samples, the row's last span once
// more in place: a block of several spans and a tail gives what its slices of one short
// span each give (those follow the per-sample reference above), rows, tails and the last
// row (its own vertical mean) alike. Gaussian forms at sigma 0.5, which smooth nothing.
struct WideRow {
  std::string name;
  bool motion;
  int cw, w, off, width;
};

Field randomFieldOf(unsigned seed, const ImgSize& size) {
  Field f;
  f.resize(size);
  for (int i = 0; i < 3; ++i) {
    // Three seeds per field: seed 71 uses 213 to 215 and seed 72 starts at 216, so planes of
    // neighbouring fields do not repeat each other.
    const Bytes p = randomPlane<U8>(seed * 3 + unsigned(i), 0, 255, size);
    for (int y = 0; y < size.height; ++y)
      for (int x = 0; x < size.width; ++x) f.at(i, x, y) = p.at(x, y);
  }
  return f;
}

class ThreePlaneWideBlockTest : public ::testing::TestWithParam<WideRow> {};

TEST_P(ThreePlaneWideBlockTest, EqualsItsNarrowSlices) {
  const WideRow& row = GetParam();
  // The largest column shift used below is 8 and the largest row shift is 8, so 20 extra columns
  // and 24 rows hold a block 9 rows high at each of the positions.
  const ImgSize source(row.width + 20, 24), block(row.width, 9);
  const Field cur = randomFieldOf(71, source), v = randomFieldOf(72, source), bc = randomFieldOf(73, source);
  const Bytes blur = randomPlane<U8>(74, 0, 255, source), guide = randomPlane<U8>(75, 0, 255, source);
  const Bytes a = randomPlane<U8>(76, 0, 255, source), b = randomPlane<U8>(77, 0, 255, source);
  const Bytes d = randomPlane<U8>(78, 0, 255, source);
  const U8 cw = U8(row.cw), w = U8(row.w), off = U8(row.off);
  // Columns from sx, `width` of them: the block's slice at sx.
  const auto run = [&](int sx, int width, Bytes& err, Bytes& err2, Field& value) {
    // A slice keeps the full height, so its last row is also the last row of the block and takes
    // the same special vertical mean. Each x position moves by sx, and y stays.
    const ImgSize s(width, block.height);
    err = blockPlane<U8>(0, s);
    err2 = blockPlane<U8>(0, s);
    value.resize(s);
    Bytes work = blockPlane<U8>(0, s);
    if (row.motion)
      evalMotionCandidate(cur, blur, guide, 3 + sx, 6, &s, 0.5f, cw, w, v, a, 5 + sx, 5, bc, b, 2 + sx, 8, cur, d,
                          7 + sx, 4, err, err2, value, work);
    else
      evalDirCandidate(cur, blur, guide, &s, 0.5f, cw, w, off, 6 + sx, 8, 4 + sx, 5, 8 + sx, 6, err, err2, value,
                       work);
  };
  Bytes err, err2;
  Field value;
  run(0, block.width, err, err2, value);
  // 12 is below the span of 32, so the slices do not reach a full span: width 32 splits into 12,
  // 12 and 8, and width 87 into seven slices of 12 and one of 3. Smoothing would break the
  // equality, because samples at a slice's edge would lack their neighbours.
  constexpr int kSlice = 12;
  for (int sx = 0; sx < block.width; sx += kSlice) {
    Bytes e, e2;
    Field val;
    const int width = std::min(kSlice, block.width - sx);
    run(sx, width, e, e2, val);
    for (int r = 0; r < block.height; ++r)
      for (int c = 0; c < width; ++c) {
        ASSERT_EQ(e.at(c, r), err.at(sx + c, r)) << "err at (" << sx + c << ", " << r << ")";
        ASSERT_EQ(e2.at(c, r), err2.at(sx + c, r)) << "err2 at (" << sx + c << ", " << r << ")";
        for (int k = 0; k < 3; ++k)
          ASSERT_EQ(val.at(k, c, r), value.at(k, sx + c, r)) << "value " << k << " at (" << sx + c << ", " << r << ")";
      }
  }
}

// At width 45 the last span of 32 starts at column 13 and covers columns 13 to 31 a second time;
// at width 87 it starts at 55. Results there must not build on what the earlier span wrote, or the
// weight and offset would count twice.
INSTANTIATE_TEST_SUITE_P(Forms, ThreePlaneWideBlockTest,
                         ::testing::Values(WideRow{"directional_one_span", false, 20, 100, 3, 32},
                                           WideRow{"directional_spans_and_tail", false, 64, 32, 0, 87},
                                           WideRow{"directional_no_chroma_tail", false, 8, 64, 9, 45},
                                           WideRow{"motion_one_span", true, 40, 96, 0, 32},
                                           WideRow{"motion_spans_and_tail", true, 30, 200, 0, 87},
                                           WideRow{"motion_no_chroma_low_weight", true, 0, 48, 0, 45}),
                         zvtest::ParamName());

// t is the allowance on both sides of the neighbours' range, and outLuma is the luma the whole
// block starts with.
struct FallbackRow {
  std::string name;
  int t;
  int outLuma;
  bool replaced;
};
class FallbackTest : public ::testing::TestWithParam<FallbackRow> {};

// Vertical neighbours 100 and 140 in a checkerboard: out's luma outside [100 - t, 140 + t] takes
// all three fallback samples.
TEST_P(FallbackTest, ReplacesOnlyOutsideThePairRange) {
  const FallbackRow& row = GetParam();
  VideoField src, fallback;
  src.resize(kW, kH);
  fallback.resize(kW, kH);
  const int x = 5, y = 6;
  for (int i = 0; i < 3; ++i)
    for (int yy = 0; yy < kH; ++yy)
      for (int xx = 0; xx < kW; ++xx) {
        // Whichever row a position falls on, two vertical neighbours are one 100 and one 140, so a
        // single expectation holds for the whole block.
        src.at(i, xx, yy) = U8((xx + yy) % 2 ? 100 : 140);
        // 10, 11 and 12 tell the planes apart, so a fallback sample taken from the wrong plane is
        // noticed.
        fallback.at(i, xx, yy) = U8(10 + i);
      }
  VideoField out = blockField();
  // Chroma starts at 77, outside the range when t is 0, yet must survive when luma is inside: luma
  // alone decides for all three planes.
  for (int i = 0; i < 3; ++i)
    for (int r = 0; r < kBlock.height; ++r)
      for (int c = 0; c < kBlock.width; ++c) out.at(i, c, r) = U8(i == 0 ? row.outLuma : 77);
  Bytes lo = blockPlane<U8>(), hi = blockPlane<U8>(), mask = blockPlane<U8>();
  fallbackOutsidePairRange(U8(row.t), src, fallback, x, y, out, lo, hi, mask);
  for (int i = 0; i < 3; ++i)
    for (int r = 0; r < kBlock.height; ++r)
      for (int c = 0; c < kBlock.width; ++c) {
        const int kept = i == 0 ? row.outLuma : 77;
        ASSERT_EQ(out.at(i, c, r), row.replaced ? 10 + i : kept) << i << " " << c << " " << r;
      }
}

// With t = 10 the range is 90 to 150, so 149 stays and 151 goes. With t = 255 the limits must clip
// to 0 and 255; wrapped to 8 bits they would be 101 and 139, and both black and white would be
// replaced.
INSTANTIATE_TEST_SUITE_P(Cases, FallbackTest,
                         ::testing::Values(FallbackRow{"t0_equal_lower", 0, 100, false},
                                           FallbackRow{"t0_equal_upper", 0, 140, false},
                                           FallbackRow{"t0_between", 0, 120, false},
                                           FallbackRow{"t0_below", 0, 99, true},
                                           FallbackRow{"t0_above", 0, 141, true},
                                           FallbackRow{"t10_within_allowance", 10, 149, false},
                                           FallbackRow{"t10_beyond_allowance", 10, 151, true},
                                           FallbackRow{"t255_black", 255, 0, false},
                                           FallbackRow{"t255_white", 255, 255, false}),
                         zvtest::ParamName());

}  // namespace
