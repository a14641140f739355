// One-channel 2x upsampler: the factor pairs it takes and refuses, the doubled channel
// against a bilinear reference with replicated edges (the margin the bilinear step reads),
// the destination's other samples untouched, and refused layouts.
#include "drivers/channel_upsample.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "tests/support/imgbuf_revision_scope.h"
#include "tests/support/param_names.h"

namespace {

class UpsampleChannel : public zvtest::VideoRevisionTest {};

int half(int p, int q) {
  // Adding bit 1 of the sum before the shift lifts a tie only when the truncated half is odd: 1
  // and 2 give (3 + 1) >> 1 = 2, while 2 and 3 give (5 + 0) >> 1 = 2. For an even sum the shift
  // drops the added bit again.
  const int s = p + q;
  return (s + ((s >> 1) & 1)) >> 1;  // rounded, ties to even
}

struct FactorRow {
  std::string label;
  int xFactor, yFactor;
};

class RefusedFactors : public zvtest::VideoRevisionTestWithParam<FactorRow> {};

TEST_P(RefusedFactors, ZeroAndNothingWritten) {
  std::vector<unsigned char> src(8 * 8, 100), dst(16 * 16 * 4, 7);
  // The rows are long enough for the 8 x 8 source and its doubled width, so the factor pair is the
  // only argument here that calls for a refusal.
  EXPECT_EQ(0, drivers::upsample2xChannel(src.data(), 1, 8, 8, 8, dst.data(), 64, GetParam().xFactor, GetParam().yFactor));
  EXPECT_TRUE(std::all_of(dst.begin(), dst.end(), [](unsigned char v) { return v == 7; }));
}

INSTANTIATE_TEST_SUITE_P(Pairs, RefusedFactors,
                         ::testing::Values(FactorRow{"x2_y1", 2, 1}, FactorRow{"x1_y1", 1, 1}, FactorRow{"x3_y2", 3, 2},
                                           FactorRow{"x0_y2", 0, 2}, FactorRow{"x2_y0", 2, 0},
                                           FactorRow{"xm1_y2", -1, 2}, FactorRow{"x2_y3", 2, 3}),
                         zvtest::ParamName());

struct DoublingRow {
  std::string label;
  // 1 doubles the rows only, 2 doubles both directions; the vertical factor is 2 in either case.
  int xFactor;
  int width, height;
  int pixelStep, channel;
};

class Doubling : public zvtest::VideoRevisionTestWithParam<DoublingRow> {};

TEST_P(Doubling, BilinearWithReplicatedEdges) {
  const DoublingRow& r = GetParam();
  // Five spare bytes a row keep the row length different from width * pixelStep, so a mix-up of
  // the two shows in the result.
  const int ps = r.pixelStep, srcRow = r.width * ps + 5;
  std::mt19937 rng(11);
  std::vector<unsigned char> src(std::size_t(srcRow) * r.height);
  for (auto& v : src) v = (unsigned char)rng();
  // Only the upper ends are clamped, since callers pass i, i + 1, j and j + 1 from non-negative
  // positions. One past the last row or column repeats the last.
  const auto S = [&](int i, int j) {
    return int(src[std::size_t(std::min(i, r.height - 1)) * srcRow + std::size_t(std::min(j, r.width - 1)) * ps + r.channel]);
  };
  const int ow = r.width * r.xFactor, oh = 2 * r.height, dstRow = ow * ps + 3;
  // One row more than the output needs, so that a write past the last row is caught.
  std::vector<unsigned char> dst(std::size_t(dstRow) * (oh + 1), 0xEE);
  const auto before = dst;
  // Both pointers start at the channel's byte, while the row lengths still count whole rows.
  ASSERT_EQ(1, drivers::upsample2xChannel(src.data() + r.channel, ps, srcRow, r.width, r.height, dst.data() + r.channel,
                                          dstRow, r.xFactor, 2));
  for (int y = 0; y < oh + 1; ++y)
    for (int k = 0; k < dstRow; ++k) {
      const std::size_t at = std::size_t(y) * dstRow + k;
      const int x = k / ps;
      // Row padding, the spare row and the pixel's other channels must all keep their fill.
      const bool written = y < oh && k < ow * ps && k % ps == r.channel;
      if (!written) {
        ASSERT_EQ(before[at], dst[at]) << "row " << y << " byte " << k;
        continue;
      }
      const int i = y / 2;
      int expected;
      if (r.xFactor == 1) {
        expected = y % 2 == 0 ? S(i, x) : half(S(i, x), S(i + 1, x));
      } else {
        const int j = x / 2;
        // Rounding happens twice, across first and then down. Samples 0, 1 above 1, 1 give half(0,
        // 1) = 0 and half(1, 1) = 1, then 0, where rounding their mean of 0.75 once would give 1.
        const auto F = [&](int ii) { return half(S(ii, j), S(ii, j + 1)); };
        if (y % 2 == 0) expected = x % 2 == 0 ? S(i, j) : F(i);
        else expected = x % 2 == 0 ? half(S(i, j), S(i + 1, j)) : half(F(i), F(i + 1));
      }
      ASSERT_EQ(expected, dst[at]) << "output (" << x << ", " << y << ")";
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, Doubling,
                         ::testing::Values(DoublingRow{"rows_plane", 1, 13, 9, 1, 0},
                                           DoublingRow{"rows_green_of_rgb", 1, 10, 7, 3, 1},
                                           DoublingRow{"both_plane", 2, 13, 9, 1, 0},
                                           DoublingRow{"both_blue_of_rgb", 2, 11, 6, 3, 2},
                                           DoublingRow{"both_alpha_of_argb", 2, 5, 4, 4, 0},
                                           DoublingRow{"both_one_pixel", 2, 1, 1, 3, 0}),
                         zvtest::ParamName());

TEST_F(UpsampleChannel, RefusesUnusableLayouts) {
  std::vector<unsigned char> src(64, 1), dst(512, 9);
  EXPECT_EQ(0, drivers::upsample2xChannel(nullptr, 1, 8, 8, 8, dst.data(), 16, 2, 2));
  EXPECT_EQ(0, drivers::upsample2xChannel(src.data(), 1, 8, 8, 8, nullptr, 16, 2, 2));
  EXPECT_EQ(0, drivers::upsample2xChannel(src.data(), 1, 7, 8, 8, dst.data(), 16, 2, 2));   // source row
  // Eight samples doubled need 16 bytes, so 15 is one short.
  EXPECT_EQ(0, drivers::upsample2xChannel(src.data(), 1, 8, 8, 8, dst.data(), 15, 2, 2));   // destination row
  EXPECT_EQ(0, drivers::upsample2xChannel(src.data(), 0, 8, 8, 8, dst.data(), 16, 2, 2));   // pixel step
  EXPECT_EQ(0, drivers::upsample2xChannel(src.data(), 1, 8, -8, 8, dst.data(), 16, 2, 2));  // size
  // Checked before the accepted call below, so one look covers all the refusals above.
  EXPECT_TRUE(std::all_of(dst.begin(), dst.end(), [](unsigned char v) { return v == 9; }));
  // An empty size succeeds even with null pointers and zero row lengths, so it must be recognised
  // before those are refused.
  EXPECT_EQ(1, drivers::upsample2xChannel(nullptr, 1, 0, 0, 0, nullptr, 0, 1, 2));  // nothing to double
}

}  // namespace
