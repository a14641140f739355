// Per-pixel selection: maximum/minimum under a mask (whole and block forms, plane 0
// deciding for three planes), sorted insertion, and the weighted blend.
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <vector>

#include "filter_test_util.h"
#include "imgbuf/img_buf_p3.h"
#include "tests/support/param_names.h"

namespace {

using imgbuf_test::fillRandom;
using U8 = unsigned char;

// The levels are in ascending order, and want lists them after the insertion with the same count,
// so the largest value drops out when a smaller one enters.
struct SortedCase {
  std::vector<int> levels;
  int value;
  std::vector<int> want;
};

class InsertSortedTest : public ::testing::TestWithParam<SortedCase> {};

template <class T>
void checkInsert(const SortedCase& c) {
  const int n = static_cast<int>(c.levels.size());
  // The images must lie next to each other in memory, because insertSorted receives a pointer to
  // the first one and a count.
  std::vector<ImgBuf<T, 1>> levels(n);
  for (int i = 0; i < n; ++i) {
    levels[i].alloc(3, 2);
    levels[i].fill(static_cast<T>(c.levels[i]));
  }
  ImgBuf<T, 1> value;
  value.alloc(3, 2);
  value.fill(static_cast<T>(c.value));
  // One call thus handles both outcomes. With levels 10, 20, 30 this pixel holds 31 and is left
  // alone while the other pixels insert 15.
  value.at(2, 1) = static_cast<T>(c.levels.back() + 1);  // not smaller than the largest: unchanged
  ImgBuf<U8, 1> mask;
  mask.alloc(3, 2);
  value.insertSorted(levels.data(), n, mask);
  for (int i = 0; i < n; ++i) {
    // Inserting 15 into 10, 20, 30 moves 20 up one level and loses 30, giving 10, 15, 20.
    EXPECT_EQ(levels[i].at(0, 0), c.want[i]) << "level " << i;
    EXPECT_EQ(levels[i].at(1, 1), c.want[i]) << "level " << i;
    EXPECT_EQ(levels[i].at(2, 1), c.levels[i]) << "level " << i;
  }
}

TEST_P(InsertSortedTest, KeepsTheSmallestValuesInOrder) {
  checkInsert<U8>(GetParam());
  checkInsert<short>(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Cases, InsertSortedTest,
                         ::testing::Values(SortedCase{{10, 20, 30}, 15, {10, 15, 20}},
                                           SortedCase{{3, 5, 7}, 5, {3, 5, 5}},    // equal stays in front
                                           SortedCase{{3, 5, 7}, 9, {3, 5, 7}},    // larger: unchanged
                                           SortedCase{{3, 5, 7}, 1, {1, 3, 5}},
                                           SortedCase{{3, 5, 7}, 7, {3, 5, 7}},
                                           SortedCase{{4}, 2, {2}}), zvtest::ParamName());

TEST(InsertSorted, LevelsSmallerThanThePlaneAreRefused) {
  ImgBuf<short, 1> levels[2];
  levels[0].alloc(4, 4);
  // One column narrower than the value plane. The first level fits, so the size check has to reach
  // the second one.
  levels[1].alloc(3, 4);
  ImgBuf<short, 1> value;
  value.alloc(4, 4);
  value.fill(0);
  ImgBuf<U8, 1> mask;
  mask.alloc(4, 4);
  EXPECT_THROW(value.insertSorted(levels, 2, mask), std::invalid_argument);
}

TEST(MaxMinInto, PerPixelExtremesWholeAndBlockForms) {
  ImgBuf<U8, 1> a, b, mask;
  a.alloc(6, 5);
  b.alloc(6, 5);
  mask.alloc(6, 5);
  fillRandom(a, 1u, 0, 255);
  fillRandom(b, 2u, 0, 255);
  a.at(0, 0) = b.at(0, 0) = 77;  // equal: dst unchanged and mask 0
  ImgBuf<U8, 1> mx, mn;
  // Both destinations start as copies of b, because maxInto and minInto overwrite their
  // destination and b is still needed for the comparison.
  b.copyTo(mx);
  b.copyTo(mn);
  a.maxInto(mx, mask);
  // Checked at this point because the minInto call below uses the same mask buffer.
  EXPECT_EQ(mask.at(0, 0), 0);
  a.minInto(mn, mask);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 6; ++x) {
      ASSERT_EQ(mx.at(x, y), std::max(a.at(x, y), b.at(x, y)));
      ASSERT_EQ(mn.at(x, y), std::min(a.at(x, y), b.at(x, y)));
    }

  ImgBuf<short, 1> big, block;
  big.alloc(10, 8);
  fillRandom(big, 3u, -100, 100);
  block.alloc(4, 3);
  fillRandom(block, 4u, -100, 100);
  ImgBuf<short, 1> orig;
  // Keeps the block's values from before the call, which maxInto replaces with the result.
  block.copyTo(orig);
  ImgBuf<U8, 1> m;
  m.alloc(4, 3);
  // The block covers columns 5 to 8 and rows 4 to 6 of the 10 x 8 image.
  big.maxInto(5, 4, block, m);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) ASSERT_EQ(block.at(x, y), std::max(orig.at(x, y), big.at(5 + x, 4 + y)));
  big.minInto(6, 5, block, m);  // block reaches the corner exactly
  // Columns would end at 7 + 4 = 11, beyond the width of 10. In the next call rows would end at 6
  // + 3 = 9, beyond the height of 8.
  EXPECT_THROW(big.minInto(7, 5, block, m), std::invalid_argument);
  EXPECT_THROW(big.maxInto(0, 6, block, m), std::invalid_argument);
}

TEST(MaxMinInto, PlaneZeroDecidesForAllThreePlanes) {
  ImgBufP3<U8> src, dst;
  src.alloc(4, 4);
  dst.alloc(2, 1);
  const U8 s[3] = {100, 200, 200};
  src.fill(s);
  src.at(0, 2, 1) = 50;  // block (1, 1): first pixel plane 0 = 100, second = 50
  const U8 d[3] = {100, 10, 10};
  dst.fill(d);
  ImgBuf<U8, 1> mask;
  mask.alloc(2, 1);
  // Plane 0 compares 100 with 100 and 50 with 100. Neither source sample is larger, so dst stays
  // as filled and minInto below starts from the same values.
  src.maxInto(1, 1, dst, mask);
  // First pixel: plane 0 equal -> all three keep dst values although planes 1, 2 are larger.
  EXPECT_EQ(dst.at(1, 0, 0), 10);
  src.minInto(1, 1, dst, mask);
  EXPECT_EQ(dst.at(0, 1, 0), 50);   // 50 < 100: all three planes copied
  // Plane 1 rises from 10 to 200 although this is the minimum form, because its own values take no
  // part in the decision.
  EXPECT_EQ(dst.at(1, 1, 0), 200);
  EXPECT_EQ(dst.at(1, 0, 0), 10);
}

// The two weights need not add up to 255; the last case uses 255 for both.
struct BlendCase {
  U8 thisValue;
  U8 thisWeight;
  U8 otherValue;
  U8 otherWeight;
};
void PrintTo(const BlendCase& c, std::ostream* os) {
  *os << int(c.thisValue) << "x" << int(c.thisWeight) << "_" << int(c.otherValue) << "x" << int(c.otherWeight);
}

class BlendTest : public ::testing::TestWithParam<BlendCase> {};

TEST_P(BlendTest, WeightedSumOverTwoFiftyFiveRoundedHalfToEven) {
  const BlendCase c = GetParam();
  ImgBufP3<U8> img, other;
  img.alloc(3, 2);
  other.alloc(3, 2);
  img.fill(c.thisValue);
  other.fill(c.otherValue);
  ImgBuf<U8, 1> wt, wo;
  wt.alloc(3, 2);
  wo.alloc(3, 2);
  wt.fill(c.thisWeight);
  wo.fill(c.otherWeight);
  // Passed unallocated, so blendInto has to provide the accumulator's memory itself.
  ImgBuf<float, 1> acc;
  // The blend is written to other, which is why the check below reads that image and not img.
  img.blendInto(wt, other, wo, acc);
  const float sum = static_cast<float>(c.thisValue) * c.thisWeight + static_cast<float>(c.otherValue) * c.otherWeight;
  // 200 * 100 + 40 * 155 = 26200, and divided by 255 this is about 102.7, so 103. Two full weights
  // on 255 give 510, which the clamp brings down to 255.
  const float want = std::clamp(std::nearbyint(sum * (1.0f / 255.0f)), 0.0f, 255.0f);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(other.at(i, 2, 1), want) << i;
}

INSTANTIATE_TEST_SUITE_P(Weights, BlendTest,
                         ::testing::Values(BlendCase{173, 255, 9, 0},    // copies this exactly
                                           BlendCase{0, 128, 255, 128},  // 128
                                           BlendCase{200, 100, 40, 155}, BlendCase{255, 255, 255, 255}),
                         zvtest::ParamName());

}  // namespace
