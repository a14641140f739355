// Fields of caller frames: which frame pixel every sample of a field image or field block
// comes from (the field's own rows, margins above and below by replication, lines the
// frame lacks repeating its last one), where a pair of field images lands in alternate
// rows, how many lines a block of a pair writes (blocks tiling a frame write every row) and
// that alpha and the rows of the other field stay as they were.
#include "frameio/frame_fields.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "caller_frames.h"
#include "tests/support/param_names.h"
#include "tests/support/studio_ycbcr.h"

namespace {

using frameio_test::argbFrame;
using frameio_test::colourOf;
using frameio_test::kAlpha;
using frameio_test::rgbFrame;
using U8 = unsigned char;

constexpr int kW = 8;
constexpr int kH = 9;

enum class Reader { YCbCr, Luma };

// ---- ARGB field blocks --------------------------------------------------------------------------

struct FieldBlockRow {
  std::string name;
  Reader reader;
  int bx, by, startRow;
  std::vector<int> columns;  // frame column of each block column
  std::vector<int> rows;     // frame row of each block line
};

const FieldBlockRow kFieldBlocks[] = {
    {"luma_even_field_inside", Reader::Luma, 1, 0, 0, {1, 2, 3}, {0, 2, 4}},
    {"ycbcr_odd_field_inside", Reader::YCbCr, 1, 2, 1, {1, 2}, {3, 5, 7}},
    // two of the four frame rows above are lines of this field: copies of its first line
    {"luma_four_rows_above", Reader::Luma, 0, -4, 0, {0, 1}, {0, 0, 0, 2, 4}},
    {"ycbcr_four_rows_above", Reader::YCbCr, 0, -4, 1, {0, 1}, {1, 1, 1, 3, 5}},
    // the start row 2 reads the even field one line lower
    {"luma_start_row_two_six_above", Reader::Luma, 0, -6, 2, {0}, {2, 2, 2, 2, 4}},
    // an odd count of rows above: half of them, rounded toward zero
    {"luma_three_rows_above", Reader::Luma, 0, -3, 0, {0}, {0, 0, 2, 4}},
    // unlike the frame block's luma reader, the field reads its line on the last row
    {"luma_down_to_the_last_row", Reader::Luma, 0, 4, 0, {0}, {4, 6, 8, 8, 8}},
    {"ycbcr_past_the_bottom", Reader::YCbCr, 0, 2, 1, {0}, {3, 5, 7, 7, 7}},
    {"luma_left_and_right_margins", Reader::Luma, -2, 0, 1, {0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 7, 7}, {1}},
    {"ycbcr_left_and_right_margins", Reader::YCbCr, -1, 0, 0, {0, 0, 1, 2, 3, 4, 5, 6, 7, 7}, {0, 2}},
    // a block of the deinterlacing driver at row 0: 38 field lines above the frame
    {"luma_thirty_eight_lines_above", Reader::Luma, 0, -76, 0, {0}, std::vector<int>(38, 0)},
};

class ArgbFieldBlocks : public ::testing::TestWithParam<FieldBlockRow> {};

TEST_P(ArgbFieldBlocks, EverySampleComesFromTheFieldRowOrItsReplicatedEdge) {
  const FieldBlockRow& r = GetParam();
  const auto frame = argbFrame<U8>(kW, kH);
  const auto before = frame.samples;
  std::vector<int> rows = r.rows;
  if (r.by == -76) rows.insert(rows.end(), {0, 2});  // the block's own first lines follow
  const int bw = int(r.columns.size()), bh = int(rows.size());
  ImgBufP3<U8> ycc(bw, bh), work;
  ImgBuf<U8, 1> luma;
  luma.alloc(bw, bh);
  const int done = r.reader == Reader::YCbCr
                       ? argbFieldBlockToYCbCr(frame.data(), frame.stepBytes(), kW, kH, r.bx, r.by, r.startRow, ycc, work)
                       : argbFieldBlockToY(frame.data(), frame.stepBytes(), kW, kH, r.bx, r.by, r.startRow, luma);
  ASSERT_EQ(1, done);
  for (int i = 0; i < bh; ++i)
    for (int j = 0; j < bw; ++j) {
      const int fx = r.columns[j], fy = rows[i];
      const int red = colourOf(fx, fy, 0), green = colourOf(fx, fy, 1), blue = colourOf(fx, fy, 2);
      if (r.reader == Reader::YCbCr) {
        const zvtest::Pixel8 want = zvtest::studioYCbCr(red, green, blue);
        for (int c = 0; c < 3; ++c) ASSERT_EQ(want[c], ycc.at(c, j, i)) << "plane " << c << " at " << j << "," << i;
      } else {
        ASSERT_EQ(zvtest::studioLuma(red, green, blue), luma.at(j, i)) << j << "," << i;
      }
    }
  EXPECT_EQ(before, frame.samples);
}
INSTANTIATE_TEST_SUITE_P(Blocks, ArgbFieldBlocks, ::testing::ValuesIn(kFieldBlocks), zvtest::ParamName());

struct FieldRefusalRow {
  std::string name;
  bool nullFrame;
  int step;  // 0: the frame's own
  int bx, by, startRow;
};

const FieldRefusalRow kFieldRefusals[] = {
    {"null_frame", true, 0, 0, 0, 0},         {"short_step", false, 4 * kW - 1, 0, 0, 0},
    {"right_of_the_frame", false, 0, kW, 0, 0}, {"below_the_frame", false, 0, 0, kH - 1, 1},
    {"negative_start_row", false, 0, 0, 0, -1}, {"step_whose_double_overflows", false, 1 << 30, 0, 0, 0},
};

class ArgbFieldBlockRefusals : public ::testing::TestWithParam<FieldRefusalRow> {};

TEST_P(ArgbFieldBlockRefusals, GiveZeroAndWriteNothing) {
  const FieldRefusalRow& r = GetParam();
  const auto frame = argbFrame<U8>(kW, kH);
  const U8* data = r.nullFrame ? nullptr : frame.data();
  const int step = r.step ? r.step : frame.stepBytes();
  ImgBufP3<U8> ycc(4, 3), work;
  ImgBuf<U8, 1> luma;
  luma.alloc(4, 3);
  ycc.fill(9);
  luma.fill(9);
  EXPECT_EQ(0, argbFieldBlockToYCbCr(data, step, kW, kH, r.bx, r.by, r.startRow, ycc, work));
  EXPECT_EQ(0, argbFieldBlockToY(data, step, kW, kH, r.bx, r.by, r.startRow, luma));
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 4; ++j) {
      EXPECT_EQ(9, luma.at(j, i));
      for (int c = 0; c < 3; ++c) EXPECT_EQ(9, ycc.at(c, j, i));
    }
}
INSTANTIATE_TEST_SUITE_P(Arguments, ArgbFieldBlockRefusals, ::testing::ValuesIn(kFieldRefusals),
                         zvtest::ParamName());

// ---- whole RGB fields ------------------------------------------------------------------------------

struct RgbFieldRow {
  std::string name;
  int height, startRow;
  std::vector<int> rows;  // frame row of each field line (field height = height / 2)
};

const RgbFieldRow kRgbFields[] = {
    {"even_field", 8, 0, {0, 2, 4, 6}},
    {"odd_field", 8, 1, {1, 3, 5, 7}},
    // one line short: the last line the frame has, repeated
    {"start_row_two_of_an_even_height", 8, 2, {2, 4, 6, 6}},
    {"start_row_two_of_an_odd_height", 9, 2, {2, 4, 6, 8}},
    {"odd_field_of_an_odd_height", 9, 1, {1, 3, 5, 7}},
};

class RgbFields : public ::testing::TestWithParam<RgbFieldRow> {};

// The field image is read after another field into the same images: nothing of that read
// may show, and the frame is not changed.
TEST_P(RgbFields, EveryLineComesFromItsFrameRow) {
  const RgbFieldRow& r = GetParam();
  const auto frame = rgbFrame<U8>(kW, r.height);
  std::vector<U8> packed(size_t(3) * kW * r.height), other(packed.size(), 250);
  for (int y = 0; y < r.height; ++y)
    for (int x = 0; x < kW; ++x)
      for (int c = 0; c < 3; ++c) packed[(size_t(y) * kW + x) * 3 + c] = frame.at(x, y, c);
  const auto before = packed;
  ImgBufP3<U8> field(kW, r.height / 2), work(kW, r.height / 2);
  ASSERT_EQ(1, rgbFieldToYCbCr(other.data(), kW, r.height, 0, field, work));
  ASSERT_EQ(1, rgbFieldToYCbCr(packed.data(), kW, r.height, r.startRow, field, work));
  for (int i = 0; i < field.height(); ++i)
    for (int x = 0; x < kW; ++x) {
      const int fy = r.rows[i];
      const zvtest::Pixel8 want = zvtest::studioYCbCr(colourOf(x, fy, 0), colourOf(x, fy, 1), colourOf(x, fy, 2));
      for (int c = 0; c < 3; ++c) ASSERT_EQ(want[c], field.at(c, x, i)) << c << " at " << x << "," << i;
    }
  EXPECT_EQ(before, packed);
}
INSTANTIATE_TEST_SUITE_P(Fields, RgbFields, ::testing::ValuesIn(kRgbFields), zvtest::ParamName());

TEST(RgbFields, RefusalsGiveZero) {
  std::vector<U8> packed(size_t(3) * kW * kH, 1);
  ImgBufP3<U8> field(kW, kH / 2), work, empty;
  EXPECT_EQ(0, rgbFieldToYCbCr(nullptr, kW, kH, 0, field, work));
  EXPECT_EQ(0, rgbFieldToYCbCr(packed.data(), kW, kH, kH, field, work));
  EXPECT_EQ(0, rgbFieldToYCbCr(packed.data(), kW, kH, -1, field, work));
  EXPECT_EQ(0, rgbFieldToYCbCr(packed.data(), 0, kH, 0, field, work));
  EXPECT_EQ(0, rgbFieldToYCbCr(packed.data(), kW, kH, 0, empty, work));
  EXPECT_EQ(0, writeFieldPairRGB(field, empty, packed.data(), kW, kH, 0, false, work));
  EXPECT_EQ(0, writeFieldPairRGB(field, field, nullptr, kW, kH, 0, false, work));
}

// Value of sample c of line i, column j of pair image k (0 first, 1 second): every
// sample of both images differs.
U8 pairValue(int k, int i, int j, int c) { return U8(1 + k * 120 + i * 9 + j + c * 3); }

ImgBufP3<U8> pairImage(int k, int w, int h) {
  ImgBufP3<U8> image(w, h);
  for (int i = 0; i < h; ++i)
    for (int j = 0; j < w; ++j)
      for (int c = 0; c < 3; ++c) image.at(c, j, i) = pairValue(k, i, j, c);
  return image;
}

struct PairRow {
  std::string name;
  int height, startRow;
};

class RgbFieldPairs : public ::testing::TestWithParam<PairRow> {};

// Rows startRow + 2i take line i of the first image, rows startRow + 2i + 1 line i of the
// second, while they lie in the frame; every other row keeps its pixels.
TEST_P(RgbFieldPairs, LinesGoToAlternateRowsUnconverted) {
  const PairRow& r = GetParam();
  const int lines = r.height / 2;
  const ImgBufP3<U8> first = pairImage(0, kW, lines), second = pairImage(1, kW, lines);
  std::vector<U8> packed(size_t(3) * kW * r.height, 0);
  ImgBufP3<U8> work;
  ASSERT_EQ(1, writeFieldPairRGB(first, second, packed.data(), kW, r.height, r.startRow, false, work));
  for (int y = 0; y < r.height; ++y) {
    const int d = y - r.startRow, k = d & 1, i = d >> 1;
    const bool written = d >= 0 && i < lines;
    for (int x = 0; x < kW; ++x)
      for (int c = 0; c < 3; ++c)
        ASSERT_EQ(written ? pairValue(k, i, x, c) : 0, packed[(size_t(y) * kW + x) * 3 + c]) << y << " " << x;
  }
}
INSTANTIATE_TEST_SUITE_P(Heights, RgbFieldPairs,
                         ::testing::Values(PairRow{"even_centre", 8, 0}, PairRow{"odd_centre_keeps_row_0", 8, 1},
                                           PairRow{"even_centre_odd_height_keeps_the_last", 9, 0},
                                           PairRow{"odd_centre_odd_height_writes_the_last", 9, 1}),
                         zvtest::ParamName());

TEST(RgbFieldPairs, ConvertedLinesAreTheStudioInverse) {
  const ImgBufP3<U8> first = pairImage(0, kW, 2), second = pairImage(1, kW, 2);
  std::vector<U8> packed(size_t(3) * kW * 4, 0);
  ImgBufP3<U8> work;
  ASSERT_EQ(1, writeFieldPairRGB(first, second, packed.data(), kW, 4, 0, true, work));
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < kW; ++x) {
      const int k = y & 1, i = y >> 1;
      const zvtest::Pixel8 want = zvtest::studioRgb(pairValue(k, i, x, 0), pairValue(k, i, x, 1), pairValue(k, i, x, 2));
      for (int c = 0; c < 3; ++c) ASSERT_EQ(want[c], packed[(size_t(y) * kW + x) * 3 + c]) << y << " " << x;
    }
}

// ---- ARGB field-pair blocks --------------------------------------------------------------------------

struct LinesRow {
  std::string name;
  int height, y, bh, startRow;
  int first, second, above;
};

const LinesRow kLines[] = {
    {"inside_even_centre", 64, 16, 16, 0, 8, 8, 0},
    {"inside_odd_centre", 64, 16, 16, 1, 8, 8, 0},
    // a block ending on the last row writes rows height - 2 and height - 1 too
    {"bottom_even_centre", 64, 48, 16, 0, 8, 8, 0},
    {"bottom_odd_centre", 64, 48, 16, 1, 8, 7, 0},
    {"bottom_odd_rows_even_centre", 63, 48, 15, 0, 8, 7, 0},
    {"bottom_odd_rows_odd_centre", 63, 48, 15, 1, 7, 7, 0},
    {"bottom_single_row", 63, 62, 1, 0, 1, 0, 0},
    {"top_odd_centre_fills_row_0", 64, 0, 16, 1, 8, 8, 1},
    {"top_even_centre", 64, 0, 16, 0, 8, 8, 0},
};

class FieldPairLineCounts : public ::testing::TestWithParam<LinesRow> {};

TEST_P(FieldPairLineCounts, FollowTheBlockAndTheFrameEdges) {
  const LinesRow& r = GetParam();
  const FieldPairLines n = fieldPairLines(r.height, r.y, r.bh, r.startRow);
  EXPECT_EQ(r.first, n.first);
  EXPECT_EQ(r.second, n.second);
  EXPECT_EQ(r.above, n.secondAbove);
}
INSTANTIATE_TEST_SUITE_P(Blocks, FieldPairLineCounts, ::testing::ValuesIn(kLines), zvtest::ParamName());

struct TilingRow {
  std::string name;
  int height, tileHeight, startRow;
};

class ArgbFieldPairTiling : public ::testing::TestWithParam<TilingRow> {};

// Blocks of tileHeight rows down a frame, each written from images whose block starts at
// (2, 3): every row of the covered columns takes its line (row r of the block from y: line
// (r - y - p) / 2 of the first image when r - y - p is even, else of the second; row 0 of
// an odd centre the second image's line above the block), the columns beside the blocks
// and alpha keep their bytes.
TEST_P(ArgbFieldPairTiling, EveryRowOfTheColumnsIsWrittenOnce) {
  const TilingRow& r = GetParam();
  constexpr int px = 2, py = 3, w = 7, x = 1, bw = 5;
  const int imageLines = r.tileHeight / 2 + 1 + py;
  const ImgBufP3<U8> first = pairImage(0, px + bw, imageLines), second = pairImage(1, px + bw, imageLines);
  auto out = argbFrame<U8>(w, r.height);
  const auto before = out;
  ImgBufP3<U8> work;
  for (int y = 0; y < r.height; y += r.tileHeight)
    ASSERT_EQ(1, writeFieldPairARGBBlock(first, second, px, py, out.data(), out.stepBytes(), w, r.height, x, y, bw,
                                         std::min(r.tileHeight, r.height - y), r.startRow, false, work));
  for (int row = 0; row < r.height; ++row) {
    const int y = row / r.tileHeight * r.tileHeight, d = row - y - r.startRow;
    // The odd centre's missing line at a block's top row belongs to the block above.
    const int k = d < 0 ? 1 : (d & 1), i = d < 0 ? (y == 0 ? -1 : r.tileHeight / 2 - 1) : d >> 1;
    for (int col = 0; col < w; ++col) {
      ASSERT_EQ(kAlpha, out.at(col, row, 0));
      for (int c = 0; c < 3; ++c) {
        const bool inside = col >= x && col < x + bw;
        ASSERT_EQ(inside ? pairValue(k, py + i, px + col - x, c) : before.at(col, row, c + 1), out.at(col, row, c + 1))
            << "row " << row << " column " << col;
      }
    }
  }
}
INSTANTIATE_TEST_SUITE_P(Frames, ArgbFieldPairTiling,
                         ::testing::Values(TilingRow{"even_centre_even_height", 24, 8, 0},
                                           TilingRow{"odd_centre_even_height", 24, 8, 1},
                                           TilingRow{"even_centre_odd_height", 23, 8, 0},
                                           TilingRow{"odd_centre_odd_height", 23, 8, 1},
                                           TilingRow{"even_centre_last_block_one_row", 17, 8, 0}),
                         zvtest::ParamName());

TEST(ArgbFieldPairBlocks, RefusalsWriteNothing) {
  const ImgBufP3<U8> first = pairImage(0, 6, 6), second = pairImage(1, 6, 6), other = pairImage(1, 5, 6);
  auto out = argbFrame<U8>(8, 8);
  const auto before = out.samples;
  ImgBufP3<U8> work;
  const int step = out.stepBytes();
  EXPECT_EQ(0, writeFieldPairARGBBlock(first, second, 0, 0, nullptr, step, 8, 8, 0, 0, 4, 4, 0, false, work));
  EXPECT_EQ(0, writeFieldPairARGBBlock(first, second, 0, 0, out.data(), 31, 8, 8, 0, 0, 4, 4, 0, false, work));
  EXPECT_EQ(0, writeFieldPairARGBBlock(first, second, 0, 0, out.data(), step, 8, 8, 8, 0, 4, 4, 0, false, work));
  EXPECT_EQ(0, writeFieldPairARGBBlock(first, second, 0, 0, out.data(), step, 8, 8, 0, -2, 4, 4, 0, false, work));
  EXPECT_EQ(0, writeFieldPairARGBBlock(first, second, 6, 0, out.data(), step, 8, 8, 0, 0, 4, 4, 0, false, work));
  EXPECT_EQ(0, writeFieldPairARGBBlock(first, other, 0, 0, out.data(), step, 8, 8, 0, 0, 4, 4, 0, false, work));
  EXPECT_EQ(0, writeFieldPairARGBBlock(first, second, 0, 0, out.data(), step, 8, 8, 0, 0, 4, 4, -1, false, work));
  EXPECT_EQ(before, out.samples);
}

}  // namespace
