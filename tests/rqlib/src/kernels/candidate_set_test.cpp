// Candidate sets: set-up, sorted insertion, range clamps and the weighted blends of the
// one-plane (8- and 16-bit) and three-plane records against a per-pixel reference; the
// weight table and knots; and the denoising a blend of motion-compensated candidates
// gives on a photograph.
#include "kernels/candidate_set.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <stdexcept>
#include <string>

#include "kernels/pair_evaluators.h"
#include "platform/ipp/ipp_memory.h"
#include "tests/support/param_names.h"
#include "testkit/png_rgb.h"

namespace {

using U8 = unsigned char;

// T is deduced from the value, so callers cast it: U8(20) gives an 8-bit plane, a bare 20 would
// give a plane of int.
template <class T>
ImgBuf<T, 1> filled(const ImgSize& s, T value) {
  ImgBuf<T, 1> p;
  p.resize(s);
  p.fill(value);
  return p;
}

// Width and height differ so that swapped coordinates cannot go unnoticed.
const ImgSize kBlock(5, 4);

TEST(CandidateSet, SetUpFillsErrorsWithTheLargestAndValuesWithZero) {
  CCandidateSet<short> set(5, 4, 0, 0, 2, true, false);
  // The entry and sample checked are the last ones, so the fill has to cover the whole capacity
  // and the whole block.
  EXPECT_EQ(set.errors[1].at(4, 3), 32767);
  EXPECT_EQ(set.secondErrors[1].at(0, 0), 32767);
  EXPECT_EQ(set.values[0].at(2, 2), 0);
  // Index 2 is the first one beyond a capacity of 2, so it has no plane. The confidence map is
  // missing because its flag, the last argument, is false.
  EXPECT_TRUE(set.errors[2].empty());
  EXPECT_TRUE(set.confidence.empty());
  CCandidateSet<U8> none(0, 0, 0, 0, 3, true, true);  // allocates nothing and does nothing
  ImgBuf<U8, 1> out;
  // The output has no buffer here, so the blend must return before it reads or writes a sample.
  none.blendWeighted(10.0f, 1.0f, out, nullptr, 0, 2);
  EXPECT_TRUE(none.errors[0].empty());
}

// ---- the record: capacity, entries allocated, weight map, empty records --------------------

struct CapacityRow {
  std::string name;
  int capacity;
  bool threeplane;
};
class CandidateSetCapacityTest : public ::testing::TestWithParam<CapacityRow> {};

TEST_P(CandidateSetCapacityTest, CapacityOutsideOneToTwelveIsRefused) {
  const CapacityRow& row = GetParam();
  // Builds a record and drops it at once, since only the outcome of the constructor matters.
  const auto make = [&] {
    if (row.threeplane) CCandidateSetP3(4, 4, 0, 0, row.capacity, true, false);
    else CCandidateSet<short>(4, 4, 0, 0, row.capacity, true, false);
  };
  // The expected outcome follows from the capacity itself, so a new row needs no result column.
  if (row.capacity >= 1 && row.capacity <= 12) EXPECT_NO_THROW(make());
  else EXPECT_THROW(make(), std::invalid_argument);
}

INSTANTIATE_TEST_SUITE_P(Counts, CandidateSetCapacityTest,
                         ::testing::Values(CapacityRow{"zero", 0, false}, CapacityRow{"negative", -1, false},
                                           CapacityRow{"thirteen", 13, false}, CapacityRow{"one", 1, false},
                                           CapacityRow{"twelve", 12, false}, CapacityRow{"zeroThreePlane", 0, true},
                                           CapacityRow{"thirteenThreePlane", 13, true},
                                           CapacityRow{"twelveThreePlane", 12, true}),
                         zvtest::ParamName());

template <class T>
void checkCapacityOne() {
  // The value that marks an unused entry is the largest of the sample type, 255 or 32767.
  const T full = CCandidateSet<T>::kEmptyError;
  CCandidateSet<T> set(6, 3, 0, 0, 1, true, false);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 6; ++c) {
      ASSERT_EQ(set.errors[0].at(c, r), full);
      ASSERT_EQ(set.secondErrors[0].at(c, r), full);
    }
  EXPECT_FALSE(set.values[0].empty());
  // The plane arrays have kMaxCandidates slots whatever the capacity is, and the slots from the
  // capacity on stay unallocated.
  for (int i = 1; i < kMaxCandidates; ++i) {
    EXPECT_TRUE(set.errors[i].empty() && set.values[i].empty() && set.secondErrors[i].empty()) << "entry " << i;
  }
  EXPECT_EQ(set.mask.size, ImgSize(6, 3));
  EXPECT_EQ(set.work.size, ImgSize(6, 3));
  EXPECT_EQ(set.scratch2.size, ImgSize(6, 3));
  // No weight map without its flag, also after a blend.
  ImgBuf<T, 1> out = filled(ImgSize(6, 3), T(9));
  // The output enters with weight 1 against one empty entry of value 0, so its 9 has to come back
  // after rounding.
  set.blendWeighted(10.0f, 1.0f, out, nullptr, 0, 0);
  EXPECT_TRUE(set.confidence.empty());
  EXPECT_EQ(out.at(5, 2), 9);  // the empty entry weighs (practically) nothing
}

TEST(CandidateSet, CapacityOneWithWeightErrorsHoldsOneEntry) {
  checkCapacityOne<U8>();
  checkCapacityOne<short>();
}

TEST(CandidateSet, EmptyRecordAllocatesNothing) {
  // An armed allocation failure survives the construction: nothing was asked for.
  zvIppFailAllocations(1);
  {
    // The extra parentheses keep the commas of the template and constructor arguments from
    // splitting the macro argument. One zero dimension is enough to make a record empty, as the
    // next two lines show.
    EXPECT_NO_THROW((CCandidateSet<U8>(0, 0, 0, 0, 12, true, true)));
    EXPECT_NO_THROW((CCandidateSet<short>(0, 7, 0, 0, 12, true, true)));
    EXPECT_NO_THROW((CCandidateSetP3(5, 0, 0, 0, 12, true, true)));
  }
  ImgBuf<U8, 1> probe;
  // This first real request meets the armed failure, which proves that none of the three records
  // above used it up.
  EXPECT_THROW(probe.resize(2, 2), MemoryException);
  // Disarms the failure so that later tests can allocate.
  zvIppFailAllocations(0);
}

template <class T>
void checkFreshInsert() {
  const T full = CCandidateSet<T>::kEmptyError;
  CCandidateSet<T> set(kBlock.width, kBlock.height, 0, 0, 3, false, false);
  // One below the empty mark, 254 or 32766, is the weakest error that can still enter a fresh set.
  ImgBuf<T, 1> err = filled(kBlock, T(full - 1)), val = filled(kBlock, T(50));
  err.at(2, 1) = full;  // the largest error displaces nothing
  set.insert(err, val, nullptr, 0, 2);
  EXPECT_EQ(set.errors[0].at(0, 0), T(full - 1));
  EXPECT_EQ(set.values[0].at(0, 0), T(50));
  EXPECT_EQ(set.errors[0].at(2, 1), full);
  EXPECT_EQ(set.values[0].at(2, 1), T(0));
  // An equal error goes behind the first.
  ImgBuf<T, 1> val2 = filled(kBlock, T(60));
  // The same errors arrive with other values. Insertion displaces only on a strictly smaller
  // error, so 50 keeps entry 0 and 60 takes entry 1.
  set.insert(err, val2, nullptr, 0, 2);
  EXPECT_EQ(set.values[0].at(0, 0), T(50));
  EXPECT_EQ(set.values[1].at(0, 0), T(60));
}

TEST(CandidateSet, FreshSetTakesACandidateBelowTheLargestErrorOnly) {
  checkFreshInsert<U8>();
  checkFreshInsert<short>();
}

TEST(CandidateSet, InsertMovesSecondErrorsWithTheirEntriesWithinTheRun) {
  CCandidateSet<U8> set(kBlock.width, kBlock.height, 0, 0, 4, true, false);
  // The errors arrive unsorted, and each second error and value is derived from its error, so a
  // plane that failed to move along would show. The run grows from 30 to 10, 30 and then 10, 20,
  // 30.
  for (int v : {30, 10, 20}) {
    ImgBuf<U8, 1> e = filled(kBlock, U8(v)), s = filled(kBlock, U8(v + 1)), val = filled(kBlock, U8(v + 2));
    set.insert(e, val, &s, 1, 3);  // entry 0 stays out of this run
  }
  // Entry 0 lies before the range given to insert and keeps its empty mark, although smaller
  // errors came in.
  EXPECT_EQ(set.errors[0].at(1, 1), 255);
  const int want[] = {10, 20, 30};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(set.errors[i + 1].at(1, 1), want[i]);
    EXPECT_EQ(set.secondErrors[i + 1].at(1, 1), want[i] + 1);
    EXPECT_EQ(set.values[i + 1].at(1, 1), want[i] + 2);
  }
}

TEST(CandidateSet, WeightTableOfDecayTen) {
  int t[256];
  // The expected numbers follow 255 x exp(-(e / 10)^2) cut to an integer: error 5 gives 198.6 and
  // is stored as 198, error 24 gives 0.80 and is stored as 0.
  fillWeightLut(t, 10.0f);
  EXPECT_EQ(t[0], 255);
  EXPECT_EQ(t[3], 233);
  EXPECT_EQ(t[5], 198);
  EXPECT_EQ(t[10], 93);
  EXPECT_EQ(t[23], 1);
  for (int e = 24; e < 256; ++e) EXPECT_EQ(t[e], 0) << e;
  // With so slow a decay the curve is still near 197 at error 255, so the last slot has to be set
  // to 0 separately.
  fillWeightLut(t, 500.0f);
  EXPECT_GT(t[254], 0);
  EXPECT_EQ(t[255], 0);  // an empty entry never weighs
}

struct KnotCase {
  const char* name;
  float error;
  float want;
};

class KnotWeightTest : public ::testing::TestWithParam<KnotCase> {};

// The weight depends on error / decay. At the knots it follows exp(-x^2), with straight lines
// between them: 75 lies midway between 50 and 100, so it gets (0.7788 + 0.36788) / 2 = 0.57334.
TEST_P(KnotWeightTest, PiecewiseLinearThroughTheKnots) {
  EXPECT_NEAR(knotWeight(GetParam().error, 100.0f), GetParam().want, 1e-6f);
}

INSTANTIATE_TEST_SUITE_P(Errors, KnotWeightTest,
                         ::testing::Values(KnotCase{"zero", 0.0f, 1.0f}, KnotCase{"halfDecay", 50.0f, 0.7788f},
                                           KnotCase{"betweenHalfAndOne", 75.0f, 0.57334f},
                                           KnotCase{"decay", 100.0f, 0.36788f},
                                           KnotCase{"fiveDecays", 500.0f, 1.3888e-11f},
                                           KnotCase{"largest", 32767.0f, 1.0e-11f}),
                         zvtest::ParamName());

TEST(CandidateSet, ClampRangeClampsStartAndEndToTheEntries) {
  CCandidateSet<U8> set(kBlock.width, kBlock.height, 0, 0, 12, false, false);
  for (int i = 0; i < 12; ++i) set.values[i].fill(U8(i % 2 == 0 ? 5 : 250));
  const ImgBuf<U8, 1> lo = filled(kBlock, U8(20)), hi = filled(kBlock, U8(200));
  // The range -3..40 is cut to 0..11, so all twelve entries are visited and no index leaves the
  // arrays. Values of 5 rise to 20 and values of 250 drop to 200.
  set.clampRange(lo, hi, -3, 40);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(set.values[i].at(3, 2), i % 2 == 0 ? 20 : 200) << "entry " << i;
}

TEST(CandidateSet, EmptyRangeOrNoWeightKeepsTheOutput) {
  CCandidateSet<U8> set(kBlock.width, kBlock.height, 2, 1, 3, false, false);
  ImgBuf<U8, 1> out = filled(ImgSize(9, 7), U8(77));
  // Entry 0 gets a perfect match of value 200, so the output would move away from 77 if either
  // blend below used it.
  set.insert(filled(kBlock, U8(0)), filled(kBlock, U8(200)), nullptr, 0, 2);
  set.blendWeighted(10.0f, 0.5f, out, nullptr, 2, 1);  // end < start: no entry
  EXPECT_EQ(out.at(3, 2), 77);
  // With a weight sum of 0 there is no mean to divide out, so the old sample has to stay.
  set.blendWeighted(10.0f, 0.0f, out, nullptr, 1, 2);  // own weight 0, entries empty: sum 0
  EXPECT_EQ(out.at(3, 2), 77);
}

// out = (own x 255b + sum w_i v_i) / (255b + sum w_i), rounded half to even.
TEST(CandidateSet, EightBitBlendMatchesThePerPixelMeanWithBiasAndConfidence) {
  const int count = 4;
  CCandidateSet<U8> set(kBlock.width, kBlock.height, 1, 2, count, true, true);
  std::mt19937 rng(3);
  // Five candidates compete for four entries, so each sample loses one of them, and the entries of
  // one plane can stem from different candidates from sample to sample.
  for (int k = 0; k < 5; ++k) {
    ImgBuf<U8, 1> e = filled(kBlock, U8(0)), s = filled(kBlock, U8(0)), v = filled(kBlock, U8(0));
    for (int r = 0; r < kBlock.height; ++r)
      for (int c = 0; c < kBlock.width; ++c) {
        e.at(c, r) = U8(rng() % 40);
        s.at(c, r) = U8(rng() % 40);
        v.at(c, r) = U8(rng() % 256);
      }
    set.insert(e, v, &s, 0, count - 1);
  }
  ImgBuf<U8, 1> bias = filled(kBlock, U8(3)), out = filled(ImgSize(8, 8), U8(120));
  // The blend overwrites its output, and the reference needs the old samples for their own share.
  ImgBuf<U8, 1> before;
  out.copyTo(before);
  const float decay = 12.0f, own = 0.4f;
  set.blendWeighted(decay, own, out, &bias, 0, count - 1);
  int t[256];
  fillWeightLut(t, decay);
  for (int r = 0; r < kBlock.height; ++r)
    for (int c = 0; c < kBlock.width; ++c) {
      // The own weight is scaled to the 255 of the table: 0.4 becomes 102, so it compares directly
      // with the entry weights.
      const float ownW = 255.0f * own;
      float acc = float(before.at(1 + c, 2 + r)) * ownW, ws = ownW;
      for (int i = 0; i < count; ++i) {
        // Entries are sorted by their first error but weighed by the second one when it exists.
        // The bias of 3 is taken off before the lookup and stops at 0: an error of 10 reads slot
        // 7, an error of 2 reads slot 0.
        const float w = float(t[std::max(0, set.secondErrors[i].at(c, r) - 3)]);
        ws += w;
        acc += w * float(set.values[i].at(c, r));
      }
      // The reference multiplies by the reciprocal in float, as dividing instead could round a
      // sample near a half differently.
      EXPECT_EQ(out.at(1 + c, 2 + r), int(std::nearbyint(acc * (1.0f / ws)))) << c << "," << r;
      // Confidence is the mean table weight of the entries without the own weight, so four entries
      // of weight 255 give 255.
      EXPECT_EQ(set.confidence.at(c, r), std::min(255, int(std::nearbyint((ws - ownW) * (1.0f / count)))));
    }
  EXPECT_EQ(out.at(0, 0), 120);  // outside the block
}

TEST(CandidateSet, SixteenBitBlendWeighsThroughTheKnotsAndScalesConfidence) {
  CCandidateSet<short> set(kBlock.width, kBlock.height, 0, 0, 2, false, true);
  // The worse candidate goes in first, so the second insertion has to move it back to entry 1.
  set.insert(filled(kBlock, short(50)), filled(kBlock, short(1000)), nullptr, 0, 1);
  set.insert(filled(kBlock, short(0)), filled(kBlock, short(3000)), nullptr, 0, 1);
  ImgBuf<short, 1> out = filled(kBlock, short(-500));
  set.blendWeighted(100.0f, 0.5f, out, nullptr, 0, 1);
  // Errors 0 -> raised to 1 -> 1 - 1/15 x 0.02225; 50 -> 0.7788.
  const float w0 = knotWeight(1.0f, 100.0f), w1 = knotWeight(50.0f, 100.0f);
  const float ws = 0.5f + w0 + w1;
  // In numbers: -250 + 2995.6 + 778.8 = 3524.4, divided by 2.2773 gives 1547.6, which is stored as
  // 1548.
  const float acc = -500.0f * 0.5f + w0 * 3000.0f + w1 * 1000.0f;
  EXPECT_EQ(out.at(2, 2), short(std::nearbyint(acc * (1.0f / ws))));
  // Scaling by 32767 / 2 lets two entries of full weight reach the top of the range. Here 1.7773
  // gives about 29119.
  EXPECT_EQ(set.confidence.at(2, 2), short(std::nearbyint((ws - 0.5f) * (32767.0f / 2.0f))));
}

TEST(CandidateSet, ThreePlaneFormDecidesByPlaneZero) {
  CCandidateSetP3 set(kBlock.width, kBlock.height, 0, 0, 2, false, false);
  ImgBufP3<U8> val;
  val.resize(kBlock);
  val.fill({U8(100), U8(10), U8(250)});
  set.insert(filled(kBlock, U8(5)), val, nullptr, 0, 1);
  ImgBufP3<U8> lo, hi;
  lo.resize(kBlock);
  hi.resize(kBlock);
  lo.fill({U8(20), U8(30), U8(40)});
  hi.fill({U8(100), U8(0), U8(0)});  // plane 0 equal: inside the range
  // Plane 0 holds 100, which equals the upper bound, so the sample counts as inside and planes 1
  // and 2 stay at 10 and 250 although their own bounds would exclude them.
  set.clampRange(lo, hi, 0, 1);
  EXPECT_EQ(set.values[0].at(1, 1, 1), 10);
  EXPECT_EQ(set.values[0].at(2, 1, 1), 250);
  // Now 100 exceeds 90 in plane 0, so all three planes take the values of the upper bound
  // together.
  hi.fill({U8(90), U8(1), U8(2)});
  set.clampRange(lo, hi, 0, 1);
  EXPECT_EQ(set.values[0].at(0, 1, 1), 90);
  EXPECT_EQ(set.values[0].at(1, 1, 1), 1);
  EXPECT_EQ(set.values[0].at(2, 1, 1), 2);
  ImgBufP3<U8> out;
  out.resize(kBlock);
  out.fill({U8(0), U8(0), U8(0)});
  set.blendWeighted(10.0f, 0.0f, out, nullptr, 0, 1);  // one entry weighs: its values
  EXPECT_EQ(out.at(0, 2, 2), 90);
  EXPECT_EQ(out.at(1, 2, 2), 1);
  EXPECT_EQ(out.at(2, 2, 2), 2);
}

// ---- quality ------------------------------------------------------------------------

TEST(CandidateSetQuality, BlendOfMotionCompensatedPairsDenoisesAPhotograph) {
  const RgbImage photo = loadPngRgb(std::string(ZV_TEST_DATA_DIR) + "/chelsea.png");
  ASSERT_GT(photo.width, 0);
  // The crop starts well inside the photograph, so the shifted samples of the neighbouring frames
  // still come from real picture content.
  const int w = 192, h = 160, ox = 120, oy = 60;
  // Frames n-1, n, n+1 of a pan by (d, d / 2): clean(p) = prev(p - v) = next(p + v).
  const Shift v{2, 1};
  std::mt19937 rng(11);
  std::normal_distribution<float> noise(0.0f, 8.0f);
  VideoFrame clean, prev, cur, next;
  for (VideoFrame* f : {&clean, &prev, &cur, &next}) f->resize(w, h);
  const auto sample = [&](int x, int y, int k) { return photo.row(oy + y)[3 * (ox + x) + k]; };
  // Each call draws new noise, so the three frames carry independent errors, which is what lets a
  // blend of them reduce the noise.
  const auto noisy = [&](int s) { return U8(std::clamp(int(std::lround(s + noise(rng))), 0, 255)); };
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int k = 0; k < 3; ++k) {
        clean.at(k, x, y) = sample(x, y, k);
        cur.at(k, x, y) = noisy(sample(x, y, k));
        prev.at(k, x, y) = noisy(sample(x + v.dx, y + v.dy, k));
        next.at(k, x, y) = noisy(sample(x - v.dx, y - v.dy, k));
      }
  VideoFrame out;
  // The output starts as the noisy frame because the blend reads it for the own share, and samples
  // outside the blocks are never written.
  cur.copyTo(out);
  const int block = 32;
  BytePlane error;
  error.resize(block, block);
  VideoFrame cand;
  cand.resize(block, block);
  // The margin of 8 leaves room for the displacements of up to 2. Only whole blocks are taken:
  // rows start at 8, 40, 72 and 104, columns also at 136.
  for (int by = 8; by + block <= h - 8; by += block)
    for (int bx = 8; bx + block <= w - 8; bx += block) {
      // Each block gets a fresh set placed at its corner, so no candidate carries over from the
      // block before.
      CCandidateSetP3 set(block, block, bx, by, 3, false, false);
      for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx) {
          // The two shifts are opposite, matching steady motion through the current frame. The
          // pass with dx = 2 and dy = 1 hits the true motion, and the set keeps the best three of
          // the 25 pairs per sample.
          evalSymPair(cur, prev, next, bx, by, Shift{-dx, -dy}, Shift{dx, dy}, error, cand);
          set.insert(error, cand, nullptr, 0, 2);
        }
      set.blendWeighted(24.0f, 0.25f, out, nullptr, 0, 2);
    }
  // Measures only the blended area: the remainders of 16 are cut off, leaving x from 8 to 167 and
  // y from 8 to 135, so untouched noisy borders do not dilute the gain.
  const auto psnr = [&](const VideoFrame& a) {
    double se = 0;
    long n = 0;
    for (int k = 0; k < 3; ++k)
      for (int y = 8; y < h - 8 - (h - 16) % block; ++y)
        for (int x = 8; x < w - 8 - (w - 16) % block; ++x) {
          const double d = double(a.at(k, x, y)) - clean.at(k, x, y);
          se += d * d;
          ++n;
        }
    return 10.0 * std::log10(255.0 * 255.0 / (se / double(n)));
  };
  const double before = psnr(cur), after = psnr(out);
  std::printf("candidate blend of motion-compensated pairs: PSNR %.2f -> %.2f dB\n", before, after);
  EXPECT_GT(after - before, 1.8);
}

}  // namespace
