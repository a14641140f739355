// Pair evaluators against a per-pixel reference of their stated steps (saturating sums,
// rounded means with ties to even, the bias and the row smoothing), the fused passes
// against the forms they stand for, the sorted insertion and the pair clamps.
#include "kernels/pair_evaluators.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>

#include "kernels/block_ops.h"
#include "tests/support/param_names.h"

namespace {

using U8 = unsigned char;

// The 8x6 block at (8, 7) covers columns 8..15 and rows 7..12 of the 24x20 frame, so shifts up to
// 8 columns or 7 rows either way still read inside it. A larger shift in a test needs a larger
// frame.
constexpr int kW = 24, kH = 20;
const ImgSize kBlock(8, 6);
constexpr int kX = 8, kY = 7;

// The added bit is the lowest bit of the floored mean, so an odd sum goes to the even neighbour: 3
// + 4 = 7 has floor 3, becomes 8 and gives 4, while 2 + 3 = 5 has floor 2, stays 5 and gives 2.
// For an even sum the shift drops the extra bit again: 6 becomes 7 and still gives 3.
int mean(int u, int v) { return (u + v + (((u + v) >> 1) & 1)) >> 1; }
// Only the upper end is limited, as the callers pass sums that cannot be negative.
int sat(int v) { return std::min(255, v); }

// Both bounds are inclusive. A fixed seed gives the same samples on each run, and different seeds
// keep the frames of one test apart, so mixing up two inputs changes the result.
VideoFrame randomFrame(unsigned seed, int lo = 0, int hi = 255, const ImgSize& size = ImgSize(kW, kH)) {
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> d(lo, hi);
  VideoFrame f;
  f.resize(size);
  for (int i = 0; i < 3; ++i)
    for (int y = 0; y < size.height; ++y)
      for (int x = 0; x < size.width; ++x) f.at(i, x, y) = U8(d(rng));
  return f;
}

BytePlane plane(const ImgSize& s, U8 value) {
  BytePlane p;
  p.resize(s);
  p.fill(value);
  return p;
}

// Only sizes the frame and sets no samples: a caller has to fill it or have the evaluator write it
// before reading.
VideoFrame frame(const ImgSize& s) {
  VideoFrame f;
  f.resize(s);
  return f;
}

// Sample of plane i at block pixel (c, r) shifted by s.
int at(const VideoFrame& f, int i, int c, int r, Shift s = {}) { return f.at(i, kX + c + s.dx, kY + r + s.dy); }

// Opposite shifts, so that swapping them between the two frames reads other samples. From the
// block, kA reads columns 6..13 and rows 8..13, kB columns 10..17 and rows 6..11.
const Shift kA{-2, 1}, kB{2, -1};

// The error comes from plane 0 alone, while the candidate is built in all three planes. The
// sources are read at frame positions, the two outputs at block positions starting from (0, 0).
TEST(PairEvaluators, SymPairMatchesTheSaturatedSumAndRoundedMeans) {
  const VideoFrame m = randomFrame(1), a = randomFrame(2), b = randomFrame(3);
  BytePlane error = plane(kBlock, 0);
  VideoFrame cand = frame(kBlock);
  evalSymPair(m, a, b, kX, kY, kA, kB, error, cand);
  for (int r = 0; r < kBlock.height; ++r)
    for (int c = 0; c < kBlock.width; ++c) {
      // The sum is formed in int before the limit: a sample of 200 in m against 10 and 20 gives
      // 190 + 180 = 370, stored as 255.
      const int e = sat(std::abs(at(a, 0, c, r, kA) - at(m, 0, c, r)) + std::abs(at(b, 0, c, r, kB) - at(m, 0, c, r)));
      EXPECT_EQ(error.at(c, r), e);
      for (int i = 0; i < 3; ++i) EXPECT_EQ(cand.at(i, c, r), mean(at(a, i, c, r, kA), at(b, i, c, r, kB)));
    }
}

struct ValueCase {
  const char* name;
  U8 m, a, b;
  U8 error, candidate;
};

class SymPairValueTest : public ::testing::TestWithParam<ValueCase> {};

// Flat frames make the shifts irrelevant, so one sample stands for the block. The error plane
// starts at 9, which no case expects, so a sample left unwritten would fail.
TEST_P(SymPairValueTest, StatedValues) {
  const ValueCase& v = GetParam();
  VideoFrame m = frame(ImgSize(kW, kH)), a = frame(ImgSize(kW, kH)), b = frame(ImgSize(kW, kH));
  m.fill(v.m);
  a.fill(v.a);
  b.fill(v.b);
  BytePlane error = plane(kBlock, 9);
  VideoFrame cand = frame(kBlock);
  evalSymPair(m, a, b, kX, kY, {}, {1, 1}, error, cand);
  EXPECT_EQ(error.at(3, 2), v.error);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(cand.at(i, 3, 2), v.candidate);
}

// The saturated case sums 200 + 100 = 300 to 255, while its mean of 150 is unaffected. The last
// two cases hit ties: 3.5 goes to 4 and 1.5 to 2, both upwards because the even neighbour lies
// above.
INSTANTIATE_TEST_SUITE_P(Values, SymPairValueTest,
                         ::testing::Values(ValueCase{"identical", 77, 77, 77, 0, 77},
                                           ValueCase{"saturated", 0, 200, 100, 255, 150},
                                           ValueCase{"meanThreeFour", 3, 3, 4, 1, 4},
                                           ValueCase{"meanOneTwo", 1, 1, 2, 1, 2}),
                         zvtest::ParamName());

// The three split forms: the matching planes and their shifts differ, the rest is one.
struct SplitCase {
  const char* name;
  // Selects the overload in the test's switch; 3 is taken by the default branch.
  int form;
};

class SymPairSplitTest : public ::testing::TestWithParam<SplitCase> {};

// Here the two planes have separate roles: second holds the mean distance of the matching samples
// from m, and error the distance between the two sources p and q. The candidate is the mean of p
// and q in each form, whichever planes did the matching.
TEST_P(SymPairSplitTest, MeanMatchErrorPairDifferenceAndCandidate) {
  // Five independent frames, so that matching against the wrong source, or averaging la and lb
  // into the candidate, gives other numbers.
  const VideoFrame p = randomFrame(4), q = randomFrame(5), m = randomFrame(6), la = randomFrame(7), lb = randomFrame(8);
  BytePlane ml, al, bl;
  m.copyPlaneTo(0, ml);
  la.copyPlaneTo(0, al);
  lb.copyPlaneTo(0, bl);
  const Shift dp{1, 2}, dq{-1, -2}, da{0, 1}, db{3, 0};
  BytePlane error = plane(kBlock, 0), second = plane(kBlock, 0);
  VideoFrame cand = frame(kBlock);
  // These four variables describe what the expected match reads. They start out as form 1, la and
  // lb at the shifts of the sources, and the other branches change only what differs.
  const VideoFrame* matchA = &la;
  const VideoFrame* matchB = &lb;
  Shift sa = dp, sb = dq;
  // Form 2 matches on p and q themselves, so no extra planes are passed. Form 3 matches on al and
  // bl at da and db, while p and q are still read at dp and dq.
  switch (GetParam().form) {
    case 1: evalSymPairSplit(p, q, ml, al, bl, kX, kY, dp, dq, error, second, cand); break;
    case 2:
      evalSymPairSplit(p, q, m, kX, kY, dp, dq, error, second, cand);
      matchA = &p;
      matchB = &q;
      break;
    default:
      evalSymPairSplit(p, q, m, al, bl, kX, kY, dp, dq, da, db, error, second, cand);
      sa = da;
      sb = db;
  }
  for (int r = 0; r < kBlock.height; ++r)
    for (int c = 0; c < kBlock.width; ++c) {
      const int m0 = at(m, 0, c, r);
      // No saturation is needed: each difference is at most 255, and so is their mean.
      EXPECT_EQ(second.at(c, r), mean(std::abs(at(*matchA, 0, c, r, sa) - m0), std::abs(at(*matchB, 0, c, r, sb) - m0)));
      EXPECT_EQ(error.at(c, r), std::abs(at(q, 0, c, r, dq) - at(p, 0, c, r, dp)));
      for (int i = 0; i < 3; ++i) EXPECT_EQ(cand.at(i, c, r), mean(at(p, i, c, r, dp), at(q, i, c, r, dq)));
    }
}

INSTANTIATE_TEST_SUITE_P(Forms, SymPairSplitTest,
                         ::testing::Values(SplitCase{"lumaPlanes", 1}, SplitCase{"sourcesMatch", 2},
                                           SplitCase{"ownShifts", 3}),
                         zvtest::ParamName());

// The smoothing must average a row with the raw row below it, not with one already smoothed. With
// raw values 10, 13, 20 in a column, the first result is mean(10, 13) = 12; using the smoothed
// second row, 16, would give 13.
TEST(PairEvaluators, ErrorFormSmoothsEachRowWithTheNextAndLeavesTheLast) {
  const VideoFrame m = randomFrame(9), a = randomFrame(10), b = randomFrame(11);
  BytePlane error = plane(kBlock, 0), temp = plane(kBlock, 0);
  EXPECT_EQ(evalSymPairError(m, a, b, kX, kY, kA, kB, error, temp), 0);
  // The whole raw block is computed first, because each expected row also needs the raw row after
  // it.
  int raw[6][8];
  for (int r = 0; r < kBlock.height; ++r)
    for (int c = 0; c < kBlock.width; ++c)
      raw[r][c] = sat(std::abs(at(b, 0, c, r, kB) - at(m, 0, c, r)) + std::abs(at(a, 0, c, r, kA) - at(m, 0, c, r)));
  // Row 5 has no row below within the block and keeps its raw value.
  for (int r = 0; r < kBlock.height; ++r)
    for (int c = 0; c < kBlock.width; ++c)
      EXPECT_EQ(error.at(c, r), r + 1 < kBlock.height ? mean(raw[r][c], raw[r + 1][c]) : raw[r][c]) << c << "," << r;
}

// The error plane is both input and output. The mean distance from m, less the bias and not below
// 0, is added to the incoming error, and the limited sum is then averaged with the distance
// between a and b.
TEST(PairEvaluators, BiasFormAccumulatesIntoTheIncomingError) {
  const VideoFrame m = randomFrame(12), a = randomFrame(13), b = randomFrame(14);
  BytePlane error = plane(kBlock, 0), bias = plane(kBlock, 0);
  std::mt19937 rng(15);
  for (int r = 0; r < kBlock.height; ++r)
    for (int c = 0; c < kBlock.width; ++c) {
      error.at(c, r) = U8(rng() % 256);
      bias.at(c, r) = U8(rng() % 64);
    }
  // The call overwrites error, so its incoming values have to be kept for the expected result.
  BytePlane incoming;
  error.copyTo(incoming);
  VideoFrame cand = frame(kBlock);
  evalSymPairBias(m, a, b, kX, kY, kA, kB, error, bias, cand);
  for (int r = 0; r < kBlock.height; ++r)
    for (int c = 0; c < kBlock.width; ++c) {
      const int a0 = at(a, 0, c, r, kA), b0 = at(b, 0, c, r, kB), m0 = at(m, 0, c, r);
      // Example: distances 90 and 100 average to 95, and a bias of 15 leaves 80. With an incoming
      // error of 200 the sum 280 is limited to 255, and the mean with |b - a| = 10 is 132.5,
      // rounded to 132.
      const int s1 = std::max(0, mean(std::abs(a0 - m0), std::abs(b0 - m0)) - bias.at(c, r));
      const int want = mean(sat(incoming.at(c, r) + s1), std::abs(b0 - a0));
      EXPECT_EQ(error.at(c, r), want) << c << "," << r;
      for (int i = 0; i < 3; ++i) EXPECT_EQ(cand.at(i, c, r), mean(at(a, i, c, r, kA), at(b, i, c, r, kB)));
    }
}

// An entry counts as empty when its error is the largest value of the sample type. Insertion needs
// a strictly smaller error, so a candidate that is itself at that maximum never enters.
template <class T>
void checkInsertIntoEmpty() {
  const int n = 3;
  // 255 for bytes and 32767 for short; the mask stays a byte plane at both depths.
  const T full = sizeof(T) == 1 ? T(255) : T(32767);
  ImgBuf<T, 1> errors[n];
  ImgBufP3<T> cands[n];
  for (int e = 0; e < n; ++e) {
    errors[e].resize(kBlock);
    errors[e].fill(full);
    cands[e].resize(kBlock);
    cands[e].fill(T(7));
  }
  ImgBuf<T, 1> err;
  err.resize(kBlock);
  err.fill(full);
  ImgBufP3<T> cand;
  cand.resize(kBlock);
  cand.fill(T(40));
  BytePlane mask = plane(kBlock, 0);
  insertByError(err, cand, errors, cands, n, mask);  // equal to the last: unchanged
  for (int e = 0; e < n; ++e) EXPECT_EQ(cands[e].at(1, 2, 3), T(7));
  // One below the maximum is the smallest improvement that must be accepted. The entries are still
  // in their starting state here, since the first call changed nothing.
  err.fill(T(full - 1));
  insertByError(err, cand, errors, cands, n, mask);
  for (int r = 0; r < kBlock.height; ++r)
    for (int c = 0; c < kBlock.width; ++c) {
      EXPECT_EQ(errors[0].at(c, r), T(full - 1));
      for (int i = 0; i < 3; ++i) EXPECT_EQ(cands[0].at(i, c, r), T(40));
      // The old first entry moves down with its candidate, so slot 1 shows the maximum error and
      // the value 7.
      EXPECT_EQ(errors[1].at(c, r), full);
      EXPECT_EQ(cands[1].at(2, c, r), T(7));
    }
}

TEST(PairEvaluators, InsertIntoEmptyEntriesAtBothDepths) {
  checkInsertIntoEmpty<U8>();
  checkInsertIntoEmpty<short>();
}

// The entries hold errors 10, 20, 30 with candidates 1, 2, 3. A new error of 20 is not below the
// second entry but is below the third, so it lands in slot 2 and the entry with 30 drops out.
TEST(PairEvaluators, InsertKeepsEntriesSortedAndEqualErrorsBehind) {
  const int n = 3;
  BytePlane errors[n];
  VideoFrame cands[n];
  for (int e = 0; e < n; ++e) {
    errors[e] = plane(kBlock, U8(10 * (e + 1)));
    cands[e] = frame(kBlock);
    cands[e].fill(U8(e + 1));
  }
  BytePlane err = plane(kBlock, 20);
  VideoFrame cand = frame(kBlock);
  cand.fill(U8(99));
  BytePlane mask = plane(kBlock, 0);
  insertByError(err, cand, errors, cands, n, mask);
  const int wantErr[] = {10, 20, 20}, wantVal[] = {1, 2, 99};
  for (int e = 0; e < n; ++e) {
    EXPECT_EQ(errors[e].at(4, 4), wantErr[e]);
    EXPECT_EQ(cands[e].at(1, 4, 4), wantVal[e]);
  }
}

// The fused passes against the forms they stand for, over block widths below, at and
// past the row spans (tails of every length) and heights down to one row (the row mean
// has no row below), on frames large enough for the shifts.
struct FusedCase {
  const char* name;
  int width, height;
  // da and db shift the first pair of frames, dc and dd the second pair, which only the fused
  // error and bias pass uses.
  Shift da, db, dc, dd;
};

class FusedPairTest : public ::testing::TestWithParam<FusedCase> {
protected:
  // The origin (3, 3) allows shifts down to -3. The widest block, 87, ends at column 92 with a
  // shift of 3, and the tallest, 7 rows, at row 12, both inside 96x16. Larger blocks or shifts
  // must be checked against these limits.
  static constexpr int kFW = 96, kFH = 16, kFX = 3, kFY = 3;
  static VideoFrame bigFrame(unsigned seed, int lo = 0, int hi = 255) {
    return randomFrame(seed, lo, hi, ImgSize(kFW, kFH));
  }
  static BytePlane randomPlane(const ImgSize& s, unsigned seed, int hi) {
    std::mt19937 rng(seed);
    BytePlane p = plane(s, 0);
    for (int y = 0; y < s.height; ++y)
      for (int x = 0; x < s.width; ++x) p.at(x, y) = U8(rng() % (hi + 1));
    return p;
  }
  // A failed ASSERT leaves only this helper, so one mismatch is reported and the calling test goes
  // on.
  static void expectSame(const BytePlane& got, const BytePlane& want) {
    for (int y = 0; y < want.size.height; ++y)
      for (int x = 0; x < want.size.width; ++x) ASSERT_EQ(got.at(x, y), want.at(x, y)) << x << "," << y;
  }
  static void expectSame(const VideoFrame& got, const VideoFrame& want, const ImgSize& s) {
    for (int i = 0; i < 3; ++i)
      for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x) ASSERT_EQ(got.at(i, x, y), want.at(i, x, y)) << i << ":" << x << "," << y;
  }
};

// The expected result is chained through one plane: the smoothed error of m, a, b, then the floor
// taken off, then that plane as the incoming error of the bias form on n, c, d. The order matters,
// as each step limits its values.
TEST_P(FusedPairTest, ErrorBiasIsTheErrorFormLessTheFloorThenTheBiasForm) {
  const FusedCase& k = GetParam();
  const ImgSize s(k.width, k.height);
  // Dark and bright frames beside mid ones, so that the sums saturate and the floors bite.
  const VideoFrame m = bigFrame(21), a = bigFrame(22, 0, 60), b = bigFrame(23, 190, 255);
  const VideoFrame n = bigFrame(24), c = bigFrame(25), d = bigFrame(26, 100, 255);
  const BytePlane floor = randomPlane(s, 27, 255), bias = randomPlane(s, 28, 80);
  BytePlane want = plane(s, 0), temp = plane(s, 0);
  VideoFrame wantCand = frame(s);
  evalSymPairError(m, a, b, kFX, kFY, k.da, k.db, want, temp);
  vk::subSat(vk::asConst(vk::whole(floor)), vk::whole(want));
  evalSymPairBias(n, c, d, kFX, kFY, k.dc, k.dd, want, bias, wantCand);
  // The outputs start from values unlike those of the separate path, so a fused pass that used
  // their old contents would differ.
  BytePlane got = plane(s, 1);
  VideoFrame gotCand = frame(s);
  gotCand.fill(U8(3));
  evalSymPairErrorBias(m, a, b, k.da, k.db, floor, n, c, d, k.dc, k.dd, bias, kFX, kFY, got, gotCand);
  expectSame(got, want);
  expectSame(gotCand, wantCand, s);
}

TEST_P(FusedPairTest, SymPairMatchesTheSaturatedSumAndRoundedMeans) {
  const FusedCase& k = GetParam();
  const ImgSize s(k.width, k.height);
  // The lower bound of 100 for a makes large distances, and so saturated sums, more frequent.
  const VideoFrame m = bigFrame(31), a = bigFrame(32, 100, 255), b = bigFrame(33);
  BytePlane error = plane(s, 1);
  VideoFrame cand = frame(s);
  evalSymPair(m, a, b, kFX, kFY, k.da, k.db, error, cand);
  // The file's at() is tied to the origin kX, kY, so the larger frames need their own reader at
  // kFX, kFY.
  const auto px = [&](const VideoFrame& f, int i, int x, int y, Shift sh) {
    return int(f.at(i, kFX + x + sh.dx, kFY + y + sh.dy));
  };
  for (int y = 0; y < s.height; ++y)
    for (int x = 0; x < s.width; ++x) {
      const int m0 = px(m, 0, x, y, {});
      ASSERT_EQ(error.at(x, y), sat(std::abs(px(a, 0, x, y, k.da) - m0) + std::abs(px(b, 0, x, y, k.db) - m0)))
          << x << "," << y;
      for (int i = 0; i < 3; ++i) ASSERT_EQ(cand.at(i, x, y), mean(px(a, i, x, y, k.da), px(b, i, x, y, k.db)));
    }
}

// With spans of 32 samples, 45 leaves a tail of 13, 87 is two spans and 23, and 33 leaves a single
// sample. In the one-row case the error is never averaged; with two rows only the first is.
INSTANTIATE_TEST_SUITE_P(Blocks, FusedPairTest,
                         ::testing::Values(FusedCase{"narrow", 7, 5, {-2, 1}, {2, -1}, {1, 0}, {-1, 1}},
                                           FusedCase{"oneSpan", 32, 4, {0, 0}, {3, 2}, {-3, -2}, {0, 1}},
                                           FusedCase{"spanAndTail", 45, 6, {-3, -3}, {3, 3}, {2, -1}, {-2, 1}},
                                           FusedCase{"twoSpans", 64, 3, {1, 2}, {-1, -2}, {0, 0}, {0, 0}},
                                           FusedCase{"wideOddTail", 87, 7, {2, 0}, {-2, 0}, {-1, 2}, {1, -2}},
                                           FusedCase{"oneRow", 50, 1, {1, 1}, {-1, -1}, {2, 2}, {-2, -2}},
                                           FusedCase{"twoRows", 33, 2, {0, 1}, {0, -1}, {1, 0}, {-1, 0}}),
                         zvtest::ParamName());

struct ClampCase {
  const char* name;
  bool vertical;
  U8 luma1, luma2, target;
  int want;  // 1: r1's samples, 2: r2's, 0: unchanged
};

class ClampToPairTest : public ::testing::TestWithParam<ClampCase> {};

// Plane 0 alone decides whether and to which side the target is clamped, and the other planes
// follow that choice. The values 101, 102 and 201, 202 show which sample of the pair was copied.
TEST_P(ClampToPairTest, TakesAllThreeSamplesOfTheBound) {
  const ClampCase& c = GetParam();
  VideoFrame ref = frame(ImgSize(6, 6)), t = frame(ImgSize(6, 6));
  ref.fill({U8(0), U8(0), U8(0)});
  t.fill({c.target, U8(33), U8(44)});
  // The second sample of the pair is the one below for the vertical form and the one to the right
  // for the horizontal form.
  const int x2 = c.vertical ? 2 : 3, y2 = c.vertical ? 3 : 2;
  ref.at(0, 2, 2) = c.luma1;
  ref.at(1, 2, 2) = 101;
  ref.at(2, 2, 2) = 102;
  ref.at(0, x2, y2) = c.luma2;
  ref.at(1, x2, y2) = 201;
  ref.at(2, x2, y2) = 202;
  if (c.vertical) clampToPairV(ref, t, 2, 2, 1, 1);
  else clampToPairH(ref, t, 2, 2, 1, 1);
  const U8 want0 = c.want == 0 ? c.target : (c.want == 1 ? c.luma1 : c.luma2);
  const U8 want1 = c.want == 0 ? 33 : (c.want == 1 ? 101 : 201);
  const U8 want2 = c.want == 0 ? 44 : (c.want == 1 ? 102 : 202);
  EXPECT_EQ(t.at(0, 2, 2), want0);
  EXPECT_EQ(t.at(1, 2, 2), want1);
  EXPECT_EQ(t.at(2, 2, 2), want2);
  EXPECT_EQ(t.at(1, 3, 3), 33);  // outside the region
}

// A target of 10 under the pair 50, 80 takes the first sample whole, (50, 101, 102); 90 takes (80,
// 201, 202). With both at 50 the luma cannot tell them apart, so planes 1 and 2 show that a tie
// takes the first sample from below and the second from above.
INSTANTIATE_TEST_SUITE_P(Cases, ClampToPairTest,
                         ::testing::Values(ClampCase{"belowLowerH", false, 50, 80, 10, 1},
                                           ClampCase{"aboveUpperH", false, 50, 80, 90, 2},
                                           ClampCase{"insideH", false, 50, 80, 60, 0},
                                           ClampCase{"secondLowerV", true, 80, 50, 10, 2},
                                           ClampCase{"tieBelowTakesFirstV", true, 50, 50, 10, 1},
                                           ClampCase{"tieAboveTakesSecondV", true, 50, 50, 90, 2}),
                         zvtest::ParamName());

}  // namespace
