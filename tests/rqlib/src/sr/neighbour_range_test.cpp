// Neighbour ranges on hand-made three-plane samples: which whole sample each of the
// horizontal, vertical and 2 x 2 ranges picks (ties keep the first), the margin on all
// three planes with saturation, and the replacement of samples outside a range.
#include "sr/neighbour_range.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/param_names.h"

namespace {

using U8 = unsigned char;
using Frame = ImgBufP3<U8>;

// Luma        Cb = 100 + 10 y + x, Cr = 200 + 10 y + x: each sample identifies itself.
// 10 50 50
// 20  5 50
Frame handMadeSource() {
  static constexpr U8 kLuma[2][3] = {{10, 50, 50}, {20, 5, 50}};
  Frame f(3, 2);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) {
      f.at(0, x, y) = kLuma[y][x];
      f.at(1, x, y) = U8(100 + 10 * y + x);
      f.at(2, x, y) = U8(200 + 10 * y + x);
    }
  return f;
}

enum class Range { H, V, Square };
struct Pick {
  int x, y;  // source sample chosen
};
struct RangeRow {
  std::string name;
  Range range;
  int width;  // region width (one row at (0, 0))
  int margin;
  std::vector<Pick> low, high;
};
class NeighbourRangeTest : public ::testing::TestWithParam<RangeRow> {};

TEST_P(NeighbourRangeTest, PicksWholeSamplesByLumaAndWidensThem) {
  const RangeRow& row = GetParam();
  const Frame src = handMadeSource();
  Frame low(row.width, 1), high(row.width, 1);
  ImgBuf<U8, 1> mask;
  mask.alloc(row.width, 1);
  if (row.range == Range::H) neighbourRangeH(src, 0, 0, row.margin, low, high, mask);
  if (row.range == Range::V) neighbourRangeV(src, 0, 0, row.margin, low, high, mask);
  if (row.range == Range::Square) neighbourRange2x2(src, 0, 0, row.margin, low, high, mask);
  const int m = std::clamp(row.margin, 0, 255);
  for (int i = 0; i < row.width; ++i)
    for (int k = 0; k < 3; ++k) {
      const Pick l = row.low[size_t(i)], h = row.high[size_t(i)];
      EXPECT_EQ(low.at(k, i, 0), std::max(0, src.at(k, l.x, l.y) - m)) << i << " " << k;
      EXPECT_EQ(high.at(k, i, 0), std::min(255, src.at(k, h.x, h.y) + m)) << i << " " << k;
    }
}
INSTANTIATE_TEST_SUITE_P(
    Cases, NeighbourRangeTest,
    ::testing::Values(RangeRow{"horizontal", Range::H, 2, 0, {{0, 0}, {1, 0}}, {{1, 0}, {1, 0}}},
                      RangeRow{"horizontal_margin_3", Range::H, 2, 3, {{0, 0}, {1, 0}}, {{1, 0}, {1, 0}}},
                      RangeRow{"vertical", Range::V, 3, 0, {{0, 0}, {1, 1}, {2, 0}}, {{0, 1}, {1, 0}, {2, 0}}},
                      RangeRow{"vertical_margin_60", Range::V, 3, 60, {{0, 0}, {1, 1}, {2, 0}},
                               {{0, 1}, {1, 0}, {2, 0}}},
                      // The greatest of four, not merely the last one above the first sample.
                      RangeRow{"square", Range::Square, 2, 0, {{1, 1}, {1, 1}}, {{1, 0}, {1, 0}}},
                      RangeRow{"square_margin_above_255", Range::Square, 2, 300, {{1, 1}, {1, 1}},
                               {{1, 0}, {1, 0}}}),
    zvtest::ParamName());

TEST(NeighbourRangeReplace, SamplesOutsideTheRangeTakeTheFallback) {
  // Target lumas at (1, 0) .. (5, 0): inside, above, below, equal to high, equal to low.
  static constexpr U8 kTarget[5] = {30, 90, 5, 60, 20};
  Frame target(7, 2), fallback(7, 2), low(5, 1), high(5, 1);
  for (int k = 0; k < 3; ++k) {
    target.fill(U8(1));
    fallback.fill(U8(2));
  }
  for (int i = 0; i < 5; ++i) {
    target.at(0, i + 1, 0) = kTarget[i];
    for (int k = 0; k < 3; ++k) low.at(k, i, 0) = 20, high.at(k, i, 0) = 60;
  }
  ImgBuf<U8, 1> mask;
  mask.alloc(5, 1);
  replaceOutOfRange(fallback, target, 1, 0, low, high, mask);
  static constexpr bool kReplaced[5] = {false, true, true, false, false};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(target.at(0, i + 1, 0), kReplaced[i] ? 2 : kTarget[i]) << i;
    for (int k = 1; k < 3; ++k) EXPECT_EQ(target.at(k, i + 1, 0), kReplaced[i] ? 2 : 1) << i;
  }
  for (int k = 0; k < 3; ++k) {  // outside the region: untouched
    EXPECT_EQ(target.at(k, 0, 0), 1);
    EXPECT_EQ(target.at(k, 6, 0), 1);
    for (int x = 0; x < 7; ++x) EXPECT_EQ(target.at(k, x, 1), 1);
  }
}

}  // namespace
