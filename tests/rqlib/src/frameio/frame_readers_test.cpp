// Frame readers: which frame pixel every block or frame sample comes from (edges
// replicated, the luma reader's bottom rule, the limits of the whole-frame readers),
// refusals that write nothing, and the 8-bit colour values against the integer model.
#include "frameio/frame_readers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "caller_frames.h"
#include "imgbuf/img_buf_colour.h"
#include "tests/support/param_names.h"
#include "tests/support/studio_ycbcr.h"

namespace {

using frameio_test::argbFrame;
using frameio_test::colourOf;
using frameio_test::rgbFrame;

// The tables below name frame columns 0 to 7 and rows 0 to 5 by number, so a change of either size
// means working out their expected lists again.
constexpr int kW = 8;
constexpr int kH = 6;

enum class Reader { YCbCr, Luma };

// GoogleTest finds this overload through argument-dependent lookup when it prints a Reader, so it
// has to stay in the enum's namespace.
void PrintTo(Reader r, std::ostream* os) { *os << (r == Reader::YCbCr ? "ycbcr" : "luma"); }

// The frame column and row each block column and row must come from.
struct BlockRow {
  std::string name;
  Reader reader;
  // Frame position of the block's top-left sample; negative values start the block left of or
  // above the frame.
  int x, y;
  std::vector<int> columns;
  std::vector<int> rows;
};

// The lists are the block's own positions clamped to the frame. From x = -5, eight columns ask for
// -5 to 2: the five negative ones become 0, then come 0, 1 and 2. Luma stops one row earlier, at
// row 4, unless the block already starts on row 5, which it then repeats.
const BlockRow kBlocks[] = {
    {"ycbcr_inside", Reader::YCbCr, 2, 1, {2, 3, 4}, {1, 2}},
    {"ycbcr_five_left_of_the_frame", Reader::YCbCr, -5, 0, {0, 0, 0, 0, 0, 0, 1, 2}, {0, 1}},
    {"luma_five_left_of_the_frame", Reader::Luma, -5, 0, {0, 0, 0, 0, 0, 0, 1, 2}, {0, 1}},
    {"ycbcr_three_past_the_right_edge", Reader::YCbCr, 3, 0, {3, 4, 5, 6, 7, 7, 7, 7}, {0}},
    {"luma_three_past_the_right_edge", Reader::Luma, 3, 0, {3, 4, 5, 6, 7, 7, 7, 7}, {0}},
    {"ycbcr_three_past_the_bottom", Reader::YCbCr, 0, 1, {0, 1}, {1, 2, 3, 4, 5, 5, 5, 5}},
    // the luma reader stops above the last row: the row above it four times
    {"luma_three_past_the_bottom", Reader::Luma, 0, 1, {0, 1}, {1, 2, 3, 4, 4, 4, 4, 4}},
    {"luma_on_the_last_row", Reader::Luma, 0, 5, {0}, {5, 5, 5}},
    {"ycbcr_above_and_left", Reader::YCbCr, -2, -3, {0, 0, 0, 1}, {0, 0, 0, 0, 1}},
    {"ycbcr_wider_than_the_frame", Reader::YCbCr, -1, 4, {0, 0, 1, 2, 3, 4, 5, 6, 7, 7}, {4, 5}},
};

class BlockReaders : public ::testing::TestWithParam<BlockRow> {};

TEST_P(BlockReaders, EverySampleComesFromTheReplicatedFramePixel) {
  const BlockRow& r = GetParam();
  const auto frame = argbFrame<unsigned char>(kW, kH);
  const auto before = frame.samples;
  // The list lengths set the block size. The readers get no size argument and have to take it from
  // the allocated output.
  const int bw = int(r.columns.size()), bh = int(r.rows.size());
  // No storage is given to work here, so the YCbCr reader has to accept an empty scratch image.
  ImgBufP3<unsigned char> ycc, work;
  ImgBuf<unsigned char, 1> luma;
  ycc.alloc(bw, bh);
  luma.alloc(bw, bh);
  const int done = r.reader == Reader::YCbCr
                       ? argbBlockToYCbCr(frame.data(), frame.stepBytes(), kW, kH, r.x, r.y, ycc, work)
                       : argbBlockToY(frame.data(), frame.stepBytes(), kW, kH, r.x, r.y, luma);
  // A refusal has to end the test here, as the loops below would otherwise compare samples that
  // were not written.
  ASSERT_EQ(1, done);
  for (int i = 0; i < bh; ++i) {
    for (int j = 0; j < bw; ++j) {
      const int fx = r.columns[j], fy = r.rows[i];
      const int red = colourOf(fx, fy, 0), green = colourOf(fx, fy, 1), blue = colourOf(fx, fy, 2);
      if (r.reader == Reader::YCbCr) {
        const zvtest::Pixel8 want = zvtest::studioYCbCr(red, green, blue);
        for (int c = 0; c < 3; ++c) ASSERT_EQ(want[c], ycc.at(c, j, i)) << "plane " << c << " at " << j << "," << i;
      } else {
        ASSERT_EQ(zvtest::studioLuma(red, green, blue), luma.at(j, i)) << j << "," << i;
      }
    }
  }
  // Compares the whole buffer, with the padding pixel at each row's end, to show that the reader
  // left its source alone.
  EXPECT_EQ(before, frame.samples);
}

INSTANTIATE_TEST_SUITE_P(Blocks, BlockReaders, ::testing::ValuesIn(kBlocks), zvtest::ParamName());

struct RefusalRow {
  std::string name;
  bool nullFrame;
  int x, y;
};

// The offsets are the first refused positions for a 4 x 3 block: x = -4 covers columns -4 to -1
// and y = -3 rows -3 to -1, so both end right before the frame, while kW and kH start right after
// it.
const RefusalRow kRefusals[] = {
    {"null_frame", true, 0, 0},
    {"right_of_the_frame", false, kW, 0},
    {"below_the_frame", false, 0, kH},
    {"left_of_the_frame", false, -4, 0},
    {"above_the_frame", false, 0, -3},
};

class BlockReaderRefusals : public ::testing::TestWithParam<RefusalRow> {};

TEST_P(BlockReaderRefusals, GiveZeroAndWriteNothing) {
  const RefusalRow& r = GetParam();
  const auto frame = argbFrame<unsigned char>(kW, kH);
  const unsigned char* data = r.nullFrame ? nullptr : frame.data();
  ImgBufP3<unsigned char> ycc, work;
  ImgBuf<unsigned char, 1> luma;
  ycc.alloc(4, 3);
  // Both outputs start at 9, so the loops at the end catch a refusal that had already written some
  // sample.
  ycc.fill(9);
  luma.alloc(4, 3);
  luma.fill(9);
  EXPECT_EQ(0, argbBlockToYCbCr(data, frame.stepBytes(), kW, kH, r.x, r.y, ycc, work));
  EXPECT_EQ(0, argbBlockToY(data, frame.stepBytes(), kW, kH, r.x, r.y, luma));
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 4; ++j) {
      EXPECT_EQ(9, luma.at(j, i));
      for (int c = 0; c < 3; ++c) EXPECT_EQ(9, ycc.at(c, j, i));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Blocks, BlockReaderRefusals, ::testing::ValuesIn(kRefusals), zvtest::ParamName());

// Whole-frame readers: limits below the planes' size repeat the last row and column read.
struct LimitRow {
  std::string name;
  // Counts of frame columns and rows to read, not indexes: a row limit of 2 reads rows 0 and 1,
  // then row 1 also fills plane rows 2 and 3.
  int widthLimit, rowLimit;
  std::vector<int> columns;  // frame column of each plane column (planes 5 x 4)
  std::vector<int> rows;
};

const LimitRow kLimits[] = {
    {"whole_frame", 5, 4, {0, 1, 2, 3, 4}, {0, 1, 2, 3}},
    {"limits_beyond_the_planes", 9, 7, {0, 1, 2, 3, 4}, {0, 1, 2, 3}},
    {"row_limit_two", 5, 2, {0, 1, 2, 3, 4}, {0, 1, 1, 1}},
    {"width_limit_three", 3, 4, {0, 1, 2, 2, 2}, {0, 1, 2, 3}},
    {"one_row_one_column", 1, 1, {0, 0, 0, 0, 0}, {0, 0, 0, 0}},
};

class WholeFrameReaders : public ::testing::TestWithParam<LimitRow> {};

TEST_P(WholeFrameReaders, EightBitRowsPastTheLimitRepeatTheLastRowRead) {
  const LimitRow& r = GetParam();
  // The frame is larger than the 5 x 4 planes, so the limits 9 and 7 still lie inside it and the
  // planes' size alone has to stop the reading.
  const auto frame = rgbFrame<unsigned char>(9, 7);
  ImgBufP3<unsigned char> ycc, work;
  ycc.alloc(5, 4);
  work.alloc(5, 4);
  work.fill(99);  // stale content that must never reach the result
  // This reader returns 0 on success and nonzero on failure, the reverse of the 16-bit one below,
  // which returns 1 on success.
  ASSERT_EQ(0, rgbRowsToYCbCr(frame.data(), frame.stepBytes(), r.widthLimit, r.rowLimit, ycc, work));
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 5; ++j) {
      const int fx = r.columns[j], fy = r.rows[i];
      const zvtest::Pixel8 want = zvtest::studioYCbCr(colourOf(fx, fy, 0), colourOf(fx, fy, 1), colourOf(fx, fy, 2));
      for (int c = 0; c < 3; ++c) ASSERT_EQ(want[c], ycc.at(c, j, i)) << j << "," << i;
    }
  }
}

TEST_P(WholeFrameReaders, SixteenBitLimitsLikeTheEightBitReader) {
  const LimitRow& r = GetParam();
  const auto frame = rgbFrame<short>(9, 7);
  // The reference: the frame pixels the table names, through the library's own transform.
  ImgBuf<unsigned short, 3> picked;
  picked.alloc(5, 4);
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 5; ++j) {
      for (int c = 0; c < 3; ++c) picked.at(j, i, c) = static_cast<unsigned short>(frame.at(r.columns[j], r.rows[i], c));
    }
  }
  ImgBufP3<short> want, yuv;
  ASSERT_EQ(1, rgbToYuvPlanes(picked, want, ImgRect(0, 0, 5, 4)));
  // The size of yuv has to be set before the call, since rgb16ToYuvPlanes is given limits for the
  // frame but no size for the planes.
  yuv.alloc(5, 4);
  // The step is in samples, 30 for this frame; stepBytes would give 60 and skip every other row.
  ASSERT_EQ(1, rgb16ToYuvPlanes(frame.data(), frame.stepSamples, r.widthLimit, r.rowLimit, yuv));
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 5; ++j) {
      for (int c = 0; c < 3; ++c) ASSERT_EQ(want.at(c, j, i), yuv.at(c, j, i)) << j << "," << i;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Limits, WholeFrameReaders, ::testing::ValuesIn(kLimits), zvtest::ParamName());

TEST(WholeFrameReaders16, NegativeSamplesReadAsZero) {
  auto negative = rgbFrame<short>(4, 3);
  auto zero = rgbFrame<short>(4, 3);
  negative.at(1, 1, 0) = -1;
  // -32768 has the bit pattern of 32768, so a reader that took samples as unsigned would see a
  // large value where 0 is wanted.
  negative.at(2, 0, 2) = -32768;
  zero.at(1, 1, 0) = 0;
  zero.at(2, 0, 2) = 0;
  ImgBufP3<short> a, b;
  a.alloc(4, 3);
  b.alloc(4, 3);
  ASSERT_EQ(1, rgb16ToYuvPlanes(negative.data(), negative.stepSamples, 4, 3, a));
  ASSERT_EQ(1, rgb16ToYuvPlanes(zero.data(), zero.stepSamples, 4, 3, b));
  for (int c = 0; c < 3; ++c) {
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 4; ++j) EXPECT_EQ(b.at(c, j, i), a.at(c, j, i));
    }
  }
}

// A plain test can use this suite name because the parameterized tests are registered under the
// prefix Limits/.
TEST(WholeFrameReaders, BadArgumentsWriteNothing) {
  const auto frame = rgbFrame<unsigned char>(4, 3);
  const auto frame16 = rgbFrame<short>(4, 3);
  ImgBufP3<unsigned char> ycc, work;
  ImgBufP3<short> yuv;
  ycc.alloc(4, 3);
  ycc.fill(9);
  yuv.alloc(4, 3);
  yuv.fill(9);
  EXPECT_NE(0, rgbRowsToYCbCr(nullptr, frame.stepBytes(), 4, 3, ycc, work));
  EXPECT_NE(0, rgbRowsToYCbCr(frame.data(), frame.stepBytes(), 4, 0, ycc, work));
  EXPECT_NE(0, rgbRowsToYCbCr(frame.data(), 11, 4, 3, ycc, work));  // shorter than 4 pixels
  EXPECT_EQ(0, rgb16ToYuvPlanes(nullptr, frame16.stepSamples, 4, 3, yuv));
  EXPECT_EQ(0, rgb16ToYuvPlanes(frame16.data(), frame16.stepSamples, 0, 3, yuv));
  for (int c = 0; c < 3; ++c) {
    // Sample (3, 2) is the bottom right corner of the 4 x 3 planes and stands for the rest of each
    // plane.
    EXPECT_EQ(9, ycc.at(c, 3, 2));
    EXPECT_EQ(9, yuv.at(c, 3, 2));
  }
}

}  // namespace
