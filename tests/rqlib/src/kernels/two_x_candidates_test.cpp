// 2x candidate evaluators against a per-pixel reference of the common scheme (pair
// error, weight above 64 only, cross median, interior box mean), and the stated cases:
// an agreeing pair, ties of the rounded mean, a spike removed by the median, the chroma
// threshold and the sigma threshold of the Gaussian forms.
#include "kernels/two_x_candidates.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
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

// Weight above 64, cross median into the interior, err2 = that, box5 of the interior.
template <class T>
void medianAndBox(Ref e, int w, Ref& err, Ref& err2) {
  // The weight goes in before the median, so the filters below see weighed errors; at 64 or less
  // the errors pass as they are.
  if (w > 64)
    for (int& v : e.g) v = weigh<T>(v, w);
  // err is the box mean of err2, so the median has to be complete before it.
  err2 = crossMedian(e);
  err = boxInterior(err2, err2, 5);
}


// The block's size is the caller's: the one-plane forms' rows run in spans, and widths
// around and past a span take the other paths of their rows.
template <class T>
void checkOnePlane(bool temporal, int w, const ImgSize& block = kBlock) {
  // The largest offset into a source is 11, so 12 spare samples keep each read inside: a block 150
  // wide reads up to column 11 + 149 = 160 of a plane at least 162 wide.
  const ImgSize sources(std::max(kW, block.width + 12), std::max(kH, block.height + 12));
  const auto r = randomPlane<T>(1, kLo<T>, kHi<T>, sources), s1 = randomPlane<T>(2, kLo<T>, kHi<T>, sources);
  const auto other = randomPlane<T>(3, kLo<T>, kHi<T>, sources);
  // The directional form takes both samples of the pair from one image; binding s2 to s1 lets the
  // reference loop below serve both forms.
  const ImgBuf<T, 1>& s2 = temporal ? other : s1;
  auto err = blockPlane<T>(0, block), value = blockPlane<T>(0, block), err2 = blockPlane<T>(0, block),
       work = blockPlane<T>(0, block);
  // Six different numbers, so that a mixed-up coordinate changes the result. The pair lies
  // symmetrically about the reference position: 7 + 11 = 2 * 9 and 6 + 10 = 2 * 8.
  const int cx = 9, cy = 8, x1 = 7, y1 = 6, x2 = 11, y2 = 10;
  // w is cast to the sample type, so a weight for the 8-bit forms must not exceed 255. work is
  // scratch and is not compared.
  if (temporal)
    evalTempCandidate2x(r, s1, s2, T(w), cx, cy, x1, y1, x2, y2, err, value, err2, work);
  else
    evalDirCandidate2x(r, s1, T(w), cx, cy, x1, y1, x2, y2, err, value, err2, work);
  Ref e(block), v(block), wantErr(block), wantErr2(block);
  for (int y = 0; y < block.height; ++y)
    for (int x = 0; x < block.width; ++x) {
      const int rx = r.at(cx + x, cy + y), p1 = s1.at(x1 + x, y1 + y), p2 = s2.at(x2 + x, y2 + y);
      // The nesting matters because each mean rounds ties to even. Reference distances 1 and 2
      // give 2 (from 1.5), and with a pair distance of 3 the result is 2 (from 2.5). The pair's
      // own distance counts half, each reference distance a quarter.
      e(x, y) = mean(mean(absd<T>(rx, p1), absd<T>(rx, p2)), absd<T>(p1, p2));
      v(x, y) = mean(p1, p2);
    }
  medianAndBox<T>(e, w, wantErr, wantErr2);
  expectPlane(err, wantErr, "err");
  expectPlane(err2, wantErr2, "err2");
  expectPlane(value, v, "value");
}

TEST(TwoXCandidates, DirectionalOnePlaneFollowsTheScheme8Bit) { checkOnePlane<U8>(false, 128); }
// A weight below 64 would shrink the error if it were applied; the reference leaves it alone, so
// this run fails if the evaluator scales by it.
TEST(TwoXCandidates, DirectionalOnePlaneLeavesWeight32Unscaled) { checkOnePlane<U8>(false, 32); }
TEST(TwoXCandidates, DirectionalOnePlaneFollowsTheScheme16Bit) { checkOnePlane<short>(false, 200); }
TEST(TwoXCandidates, TemporalOnePlaneFollowsTheScheme8Bit) { checkOnePlane<U8>(true, 100); }
// 64 is the largest weight that still leaves the errors untouched.
TEST(TwoXCandidates, TemporalOnePlaneFollowsTheScheme16Bit) { checkOnePlane<short>(true, 64); }

// A pair agreeing with R and itself: zero errors whatever the weight; the value the pair.
struct OnePlaneBlock {
  std::string name;
  int width, height;
};
class TwoXOnePlaneWidthTest : public ::testing::TestWithParam<OnePlaneBlock> {};

TEST_P(TwoXOnePlaneWidthTest, FollowsTheSchemeOverTheWholeRow) {
  // These sizes replace kBlock, and checkOnePlane enlarges its sources to fit, so a wider row can
  // be added without further changes.
  const ImgSize block(GetParam().width, GetParam().height);
  checkOnePlane<U8>(false, 128, block);
  checkOnePlane<U8>(true, 100, block);
  checkOnePlane<short>(false, 200, block);
  checkOnePlane<short>(true, 64, block);
}

INSTANTIATE_TEST_SUITE_P(Widths, TwoXOnePlaneWidthTest,
                         ::testing::Values(OnePlaneBlock{"below_a_span", 31, 6}, OnePlaneBlock{"one_span", 32, 5},
                                           OnePlaneBlock{"span_and_one", 33, 5},
                                           OnePlaneBlock{"tile_row", 150, 6}),
                         zvtest::ParamName());

TEST(TwoXCandidates, AgreeingPairHasNoError) {
  // All three images are the same flat field, so the differing positions in the call do not
  // matter.
  const Field flat = flatField(60, 61, 62);
  Bytes err = blockPlane<U8>(), err2 = blockPlane<U8>(), work = blockPlane<U8>();
  Field value = blockField();
  // One weight below, one at and one above the threshold of 64. The sigma of 1.5 also turns the
  // Gaussian on, which must leave a plane of zeros at zero.
  for (U8 w : {U8(32), U8(64), U8(200)}) {
    evalTempCandidate2xBlur(flat, flat, flat, 1.5f, 64, w, 5, 5, 3, 4, 7, 6, err, value, err2, work);
    for (int y = 0; y < kBlock.height; ++y)
      for (int x = 0; x < kBlock.width; ++x) {
        ASSERT_EQ(err.at(x, y), 0);
        ASSERT_EQ(err2.at(x, y), 0);
        for (int i = 0; i < 3; ++i) ASSERT_EQ(value.at(i, x, y), 60 + i);
      }
  }
}

struct TieRow {
  std::string name;
  // mean is the expected value for a pair (a, b) whose true mean ends in a half: 1.5 gives 2, 2.5
  // gives 2 and 3.5 gives 4. Rounding halves up would give 3 for the middle row.
  int a, b, mean;
};
class TwoXTieTest : public ::testing::TestWithParam<TieRow> {};

TEST_P(TwoXTieTest, ValueRoundsTiesToEven) {
  const TieRow& row = GetParam();
  Bytes s;
  s.resize(kW, kH);
  // The plane is split at column 20. With the pair at columns 2 and 22, block sample (5, 5) reads
  // column 7, which holds a, and column 27, which holds b.
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) s.at(x, y) = U8(x < 20 ? row.a : row.b);
  Bytes err = blockPlane<U8>(), value = blockPlane<U8>(), err2 = blockPlane<U8>(), work = blockPlane<U8>();
  evalDirCandidate2x(s, s, 64, 0, 0, 2, 3, 22, 3, err, value, err2, work);
  EXPECT_EQ(value.at(5, 5), row.mean);
}

INSTANTIATE_TEST_SUITE_P(Means, TwoXTieTest,
                         ::testing::Values(TieRow{"one_two", 1, 2, 2}, TieRow{"two_three", 2, 3, 2},
                                           TieRow{"three_four", 3, 4, 4}),
                         zvtest::ParamName());

// One reference sample far off (a 255-sized error at one sample) is removed by the cross
// median: err and err2 are 0 around it.
TEST(TwoXCandidates, SingleSpikeIsRemovedByTheCrossMedian) {
  const Field s = flatField(0, 0, 0);
  Field r = flatField(0, 0, 0);
  // The block starts at (10, 10) in R, so the spike lands on block sample (5, 4). The pair is zero
  // everywhere, which leaves this as the only nonzero error.
  r.at(0, 10 + 5, 10 + 4) = 255;
  Bytes err = blockPlane<U8>(), err2 = blockPlane<U8>(), work = blockPlane<U8>();
  Field value = blockField();
  // The weight of 200 enlarges the spike before the median, so the zeros expected below come from
  // the filter and not from a small error.
  evalDirCandidate2x(r, s, 64, 200, 10, 10, 8, 9, 12, 11, err, value, err2, work);
  for (int y = 0; y < kBlock.height; ++y)
    for (int x = 0; x < kBlock.width; ++x) {
      ASSERT_EQ(err.at(x, y), 0) << x << " " << y;
      ASSERT_EQ(err2.at(x, y), 0) << x << " " << y;
    }
}

struct Out {
  Bytes err = blockPlane<U8>(), err2 = blockPlane<U8>();
  Field value = blockField();
};
Out temporalBlur(float sigma, U8 cw) {
  // Static, so the images are drawn once and shared by every call; two results can then differ
  // only through sigma and cw.
  static const Field r = randomField(41), s1 = randomField(42), s2 = randomField(43);
  Out o;
  Bytes work = blockPlane<U8>();
  // The weight stays at 64, which keeps it out of the comparison.
  evalTempCandidate2xBlur(r, s1, s2, sigma, cw, 64, 9, 8, 7, 6, 11, 10, o.err, o.value, o.err2, work);
  return o;
}

TEST(TwoXCandidates, ChromaTermFromWeight9) {
  const Out none = temporalBlur(0.5f, 0), eight = temporalBlur(0.5f, 8), nine = temporalBlur(0.5f, 9);
  // err2 is compared because it is the error before the later smoothing. Weight 8 must act exactly
  // like 0, and 9 is the first that lets the chroma in.
  EXPECT_TRUE(samePlane(none.err2, eight.err2));
  EXPECT_FALSE(samePlane(none.err2, nine.err2));
}

TEST(TwoXCandidates, GaussianFormsSmoothFromFloatSigma08) {
  const Out small = temporalBlur(0.5f, 0), under = temporalBlur(0.79f, 0), at = temporalBlur(0.8f, 0);
  EXPECT_TRUE(samePlane(small.err, under.err));
  // The float 0.8f is slightly larger than the double 0.8, so it passes a threshold compared in
  // double precision.
  EXPECT_FALSE(samePlane(small.err, at.err));
  // The Gaussian reaches err only; err2 must not depend on sigma.
  EXPECT_TRUE(samePlane(small.err2, at.err2));
}

// Without the Gaussian the three-plane directional form's luma error and values follow the
// one-plane scheme when the chroma term is off.
TEST(TwoXCandidates, ThreePlaneWithoutChromaIsTheOnePlaneSchemeOnLuma) {
  const Field r = randomField(51), s = randomField(52);
  Bytes r0, s0;
  r0.resize(kW, kH);
  s0.resize(kW, kH);
  // Only the luma planes are copied, so the one-plane call works on the same samples as the luma
  // of the three-plane call.
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) r0.at(x, y) = r.at(0, x, y), s0.at(x, y) = s.at(0, x, y);
  Bytes e1 = blockPlane<U8>(), v1 = blockPlane<U8>(), e21 = blockPlane<U8>(), work = blockPlane<U8>();
  evalDirCandidate2x(r0, s0, 150, 9, 8, 7, 6, 11, 10, e1, v1, e21, work);
  Bytes e3 = blockPlane<U8>(), e23 = blockPlane<U8>();
  Field v3 = blockField();
  // A chroma weight of 8 is the highest that still keeps the chroma out of the error. The other
  // weight and the positions must equal those of the one-plane call.
  evalDirCandidate2x(r, s, 8, 150, 9, 8, 7, 6, 11, 10, e3, v3, e23, work);
  EXPECT_TRUE(samePlane(e1, e3));
  EXPECT_TRUE(samePlane(e21, e23));
  for (int y = 0; y < kBlock.height; ++y)
    for (int x = 0; x < kBlock.width; ++x) {
      ASSERT_EQ(v3.at(0, x, y), v1.at(x, y));
      // The chroma planes of the value are still averaged from the pair, even though they add
      // nothing to the error.
      for (int i = 1; i < 3; ++i) ASSERT_EQ(v3.at(i, x, y), mean(s.at(i, 7 + x, 6 + y), s.at(i, 11 + x, 10 + y)));
    }
}

}  // namespace

namespace {

// ---- the forms without a caller, against a per-sample reference -------------------------

enum class Extra { Pair, TempMax, DirSum, TempSum, Centre };
struct ExtraRow {
  std::string name;
  Extra form;
  float sigma;
  // cw and w are cast to bytes by runExtra. off reaches the directional sum form only, while
  // extraReference adds it for the temporal sum as well, so a TempSum row compared with the
  // reference must keep it at 0.
  int cw, w, off;
};

struct ExtraOut {
  // The centre form has no err2 output. That plane keeps its initial content, which
  // FollowsItsSteps expects to be 0.
  Bytes err = blockPlane<U8>(), err2 = blockPlane<U8>();
  Field value = blockField();
};

// R at X (9, 8), pair sources at P1 (7, 6) and P2 (11, 10); the maximum form's further
// images F at Q1 (5, 7) and Q3 (8, 4), G at Q2 (6, 9), H at Q4 (10, 5).
struct ExtraInputs {
  // Each image has its own seed, so reading the wrong one shows up. The order of the members
  // matters: later tests fill this struct with braces as r, s1, s2, v1, v2, f, g, h.
  Field r = randomField(71), s1 = randomField(72), s2 = randomField(73), v1 = randomField(74), v2 = randomField(75);
  Field f = randomField(76), g = randomField(77), h = randomField(78);
};

ExtraOut runExtra(const ExtraInputs& in, const ExtraRow& row) {
  ExtraOut o;
  Bytes work = blockPlane<U8>();
  const U8 cw = U8(row.cw), w = U8(row.w);
  switch (row.form) {
    case Extra::Pair:
      evalPairCandidate2xBlur(in.s1, &kBlock, row.sigma, cw, w, 7, 6, 11, 10, o.err, o.err2, o.value, work);
      break;
    case Extra::TempMax:
      // Among the trailing arguments, 5, 7 and 8, 4 are both positions in f; the first is paired
      // with g at 6, 9 and the second with h at 10, 5.
      evalTempCandidate2xMax(in.f, &kBlock, row.sigma, cw, w, in.s1, 7, 6, in.s2, 11, 10, 5, 7, in.g, 6, 9, 8, 4, in.h,
                             10, 5, o.err, o.err2, o.value, work);
      break;
    case Extra::DirSum:
      // The sum forms take no work plane, and their values come from v1 (and v2) while the errors
      // come from the s images.
      evalDirCandidate2xSum(in.r, in.s1, in.v1, row.sigma, cw, w, U8(row.off), 9, 8, 7, 6, 11, 10, o.err, o.value,
                            o.err2);
      break;
    case Extra::TempSum:
      evalTempCandidate2xSum(in.r, in.s1, in.s2, in.v1, in.v2, row.sigma, cw, w, 9, 8, 7, 6, 11, 10, o.err, o.value,
                             o.err2);
      break;
    case Extra::Centre:
      evalTempCandidate2xCentre(in.r, &kBlock, row.sigma, cw, w, 9, 8, in.s1, 7, 6, in.s2, 11, 10, o.err, o.value,
                                work);
      break;
  }
  return o;
}

// The expected err, err2 (the forms without one: left at 0) and values with sigma below 0.8.
void extraReference(const ExtraInputs& in, const ExtraRow& row, Ref& err, Ref& err2, Ref (&val)[3]) {
  const bool pairOnly = row.form == Extra::Pair;
  const Field& a = in.s1;
  // The pair and directional sum forms read both samples from s1; the other forms take the second
  // one from s2.
  const Field& b = pairOnly || row.form == Extra::DirSum ? in.s1 : in.s2;
  const Field& va = row.form == Extra::DirSum || row.form == Extra::TempSum ? in.v1 : a;
  const Field& vb = row.form == Extra::DirSum ? in.v1 : row.form == Extra::TempSum ? in.v2 : b;
  // k is the plane, c and r the column and row inside the block; the offsets match the positions
  // passed in runExtra and must change together with them.
  const auto A = [&](int k, int c, int r) { return int(a.at(k, 7 + c, 6 + r)); };
  const auto B = [&](int k, int c, int r) { return int(b.at(k, 11 + c, 10 + r)); };
  const auto R = [&](int k, int c, int r) { return int(in.r.at(k, 9 + c, 8 + r)); };
  // Unlike the luma weight of most forms, the chroma weight also applies below 64; 64 itself skips
  // the weighing.
  const auto chroma = [&](int t1, int t2) {
    const int t = mean(t1, t2);
    return row.cw != 64 ? weigh<U8>(t, row.cw) : t;
  };
  // Two luma distances of the further images, F against G and F against H, averaged.
  const auto consistency = [&](int c, int r) {
    return mean(absd<U8>(in.f.at(0, 5 + c, 7 + r), in.g.at(0, 6 + c, 9 + r)),
                absd<U8>(in.f.at(0, 8 + c, 4 + r), in.h.at(0, 10 + c, 5 + r)));
  };
  Ref e;
  for (int r = 0; r < kBlock.height; ++r)
    for (int c = 0; c < kBlock.width; ++c) {
      int v = 0, t = 0;
      const auto pairDist = [&](int k) { return absd<U8>(A(k, c, r), B(k, c, r)); };
      const auto refMean = [&](int k) { return mean(absd<U8>(R(k, c, r), B(k, c, r)), absd<U8>(R(k, c, r), A(k, c, r))); };
      // The sum saturates where refMean averages: distances of 200 and 100 give 255 here and 150
      // there.
      const auto refSum = [&](int k) { return sat<U8>(long(absd<U8>(R(k, c, r), A(k, c, r))) + absd<U8>(R(k, c, r), B(k, c, r))); };
      switch (row.form) {
        case Extra::Pair:
          v = pairDist(0), t = chroma(pairDist(1), pairDist(2));
          break;
        case Extra::TempMax:
          v = std::max(pairDist(0), consistency(c, r));
          // The row below takes part in the maximum too, except in the block's last row, which has
          // only its own.
          if (r + 1 < kBlock.height) v = std::max(v, consistency(c, r + 1));
          t = chroma(pairDist(1), pairDist(2));
          break;
        case Extra::DirSum:
        case Extra::TempSum:
          v = refSum(0), t = chroma(refSum(1), refSum(2));
          // err2 of the sum forms is the luma distance within the pair plus the offset. Neither
          // chroma nor weight enters it.
          err2(c, r) = sat<U8>(long(pairDist(0)) + row.off);
          break;
        case Extra::Centre:
          v = refMean(0), t = chroma(refMean(1), refMean(2));
          break;
      }
      // t has already been weighed; cw only decides here whether it counts at all, so a weight of
      // 8 or less drops it completely.
      if (row.cw > 8) v = sat<U8>(long(v) + t);
      // The pair form applies every weight except 64, so 32 reduces its errors. The others ignore
      // weights up to 64, and the centre form waits until after the median.
      const bool early = pairOnly ? row.w != 64 : row.w > 64 && row.form != Extra::Centre;
      if (early) v = weigh<U8>(v, row.w);
      e(c, r) = v;
      for (int k = 0; k < 3; ++k)
        val[k](c, r) = mean(va.at(k, 7 + c, 6 + r), vb.at(k, 11 + c, 10 + r));
    }
  if (row.form == Extra::DirSum || row.form == Extra::TempSum) {
    // The offset follows the weighing, so it is not scaled itself. These forms have no median,
    // hence the early return.
    for (int& v : e.g) v = sat<U8>(long(v) + row.off);
    err = e;
    return;
  }
  err = crossMedian(e);
  if (row.form == Extra::Centre) {
    // Here the weight works on the median's output; err2 stays at its initial zeros.
    if (row.w > 64)
      for (int& v : err.g) v = weigh<U8>(v, row.w);
    return;
  }
  // With no Gaussian in play, err and err2 of the pair and maximum forms are the same plane.
  err2 = err;
}

class ExtraFormTest : public ::testing::TestWithParam<ExtraRow> {};

TEST_P(ExtraFormTest, FollowsItsSteps) {
  const ExtraRow& row = GetParam();
  const ExtraInputs in;
  const ExtraOut o = runExtra(in, row);
  Ref err, err2, val[3];
  extraReference(in, row, err, err2, val);
  expectPlane(o.err, err, "err");
  expectPlane(o.err2, err2, "err2");
  for (int k = 0; k < 3; ++k) {
    // expectPlane takes a single plane, so each plane of the value is copied out first.
    Bytes plane = blockPlane<U8>();
    for (int r = 0; r < kBlock.height; ++r)
      for (int c = 0; c < kBlock.width; ++c) plane.at(c, r) = o.value.at(k, c, r);
    expectPlane(plane, val[k], "value");
  }
}

// The reference contains no Gaussian, so each sigma here must stay below the smoothing threshold.
// The pair form may use exactly 0.8f, which does not smooth there.
INSTANTIATE_TEST_SUITE_P(
    Forms, ExtraFormTest,
    ::testing::Values(ExtraRow{"pair_halves_at_32", Extra::Pair, 0.8f, 20, 32, 0},
                      ExtraRow{"pair_doubles_full_chroma", Extra::Pair, 0.5f, 64, 128, 0},
                      ExtraRow{"pair_no_chroma_at_8", Extra::Pair, 0.5f, 8, 64, 0},
                      ExtraRow{"max_of_consistency", Extra::TempMax, 0.5f, 0, 64, 0},
                      ExtraRow{"max_ignores_32_with_chroma", Extra::TempMax, 0.5f, 30, 32, 0},
                      ExtraRow{"max_weight_above_64", Extra::TempMax, 0.5f, 9, 100, 0},
                      ExtraRow{"dir_sum", Extra::DirSum, 0.5f, 0, 64, 0},
                      ExtraRow{"dir_sum_offset_10", Extra::DirSum, 0.5f, 40, 90, 10},
                      ExtraRow{"temp_sum_chroma_weight", Extra::TempSum, 0.5f, 64, 150, 0},
                      ExtraRow{"temp_sum_ignores_32", Extra::TempSum, 0.5f, 9, 32, 0},
                      ExtraRow{"centre", Extra::Centre, 0.5f, 0, 64, 0},
                      ExtraRow{"centre_weight_last", Extra::Centre, 0.5f, 20, 200, 0}),
    zvtest::ParamName());

// A pair agreeing with the reference and with itself: zero errors (the offset where there
// is one) and the pair's value, whatever the weight.
TEST(TwoXCandidates, ExtraFormsOfAnAgreeingPairHaveNoError) {
  const auto flat = [] { return flatField(60, 61, 62); };
  const ExtraInputs in{flat(), flat(), flat(), flat(), flat(), flat(), flat(), flat()};
  for (Extra form : {Extra::Pair, Extra::TempMax, Extra::DirSum, Extra::TempSum, Extra::Centre})
    for (int w : {32, 64, 200}) {
      const ExtraOut o = runExtra(in, ExtraRow{"", form, 1.2f, 64, w, 10});
      // The row carries offset 10 for every form, but runExtra passes it to the directional sum
      // only, so the temporal sum is expected to give 0.
      const int off = form == Extra::DirSum ? 10 : 0;
      for (int y = 0; y < kBlock.height; ++y)
        for (int x = 0; x < kBlock.width; ++x) {
          // For the directional sum at weight 200 this also checks the order of steps: 0 is
          // weighed to 0 and then becomes 10, whereas an offset added first would be scaled.
          ASSERT_EQ(o.err.at(x, y), off) << int(form) << " w " << w;
          if (form != Extra::Centre) {
            ASSERT_EQ(o.err2.at(x, y), off) << int(form);
          }
          for (int k = 0; k < 3; ++k) ASSERT_EQ(o.value.at(k, x, y), 60 + k);
        }
    }
}

// The Gaussian: a float 0.8 smooths in every form but the pair form (compared in single
// precision there); 0.79 smooths nowhere. The sum forms have no median, err2 is unsmoothed.
TEST(TwoXCandidates, ExtraFormsSmoothFromSigma08ButThePairForm) {
  const ExtraInputs in;
  for (Extra form : {Extra::Pair, Extra::TempMax, Extra::DirSum, Extra::TempSum, Extra::Centre}) {
    // Chroma weight 0 and weight 64 leave sigma as the only setting that can change the result.
    const auto run = [&](float sigma) { return runExtra(in, ExtraRow{"", form, sigma, 0, 64, 0}); };
    const ExtraOut none = run(0.5f), under = run(0.79f), at = run(0.8f), above = run(1.5f);
    EXPECT_TRUE(samePlane(none.err, under.err)) << int(form);
    // One check covers both outcomes: the planes must be equal for the pair form and must differ
    // for the rest.
    EXPECT_EQ(samePlane(none.err, at.err), form == Extra::Pair) << int(form);
    EXPECT_FALSE(samePlane(none.err, above.err)) << int(form);
    // For the centre form this holds because nothing writes its err2.
    EXPECT_TRUE(samePlane(none.err2, above.err2)) << int(form);
  }
}

// One 255 spike in the error (R far off at one sample, luma only) vanishes in the cross
// median of the forms that have one.
TEST(TwoXCandidates, ExtraFormsRemoveASpikeByTheCrossMedian) {
  const auto spiked = [](int x, int y) {
    Field f = flatField(0, 0, 0);
    f.at(0, x, y) = 255;
    return f;
  };
  const auto r = [&] { return spiked(9 + 5, 8 + 4); };  // the centre form: R at X
  // The pair and maximum forms: P1 of the source only (P2 misses it).
  const ExtraInputs in{r(), spiked(7 + 2, 6 + 1), flatField(0, 0, 0), r(), r(), flatField(0, 0, 0),
                       flatField(0, 0, 0), flatField(0, 0, 0)};
  for (Extra form : {Extra::Pair, Extra::TempMax, Extra::Centre}) {
    const ExtraOut o = runExtra(in, ExtraRow{"", form, 0.5f, 64, 200, 0});
    for (int y = 0; y < kBlock.height; ++y)
      for (int x = 0; x < kBlock.width; ++x) {
        ASSERT_EQ(o.err.at(x, y), 0) << int(form) << " at " << x << " " << y;
        if (form != Extra::Centre) {
          ASSERT_EQ(o.err2.at(x, y), 0) << int(form);
        }
      }
  }
}

}  // namespace
