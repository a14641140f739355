// Frame utilities: float-plane blocks (replicated edges in, rounding, saturation and
// clipping out, the caller's planes left alone), in-place colour conversion of ARGB
// frames by sample type, field rows, packed block copies with their clamps and clipping,
// and the red/blue swap.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "caller_frames.h"
#include "frameio/argb_in_place.h"
#include "frameio/field_rows.h"
#include "frameio/float_blocks.h"
#include "frameio/packed_blocks.h"
#include "imgbuf/img_buf_colour.h"
#include "tests/support/param_names.h"
#include "tests/support/studio_ycbcr.h"

namespace {

using frameio_test::argbFrame;
using frameio_test::colourOf;
using frameio_test::Frame;
using frameio_test::kAlpha;
using frameio_test::kPadding;
using frameio_test::rgbFrame;

TEST(ArgbBlockToFloatPlanes, EightAndSixteenBitBlocksReplicateTheEdges) {
  const auto frame8 = argbFrame<unsigned char>(6, 4);
  const auto frame16 = argbFrame<unsigned short>(6, 4, 130);  // up to 32630
  ImgBufP3<float> planes8, planes16;
  planes8.alloc(5, 3);
  planes16.alloc(5, 3);
  ImgBuf<unsigned char, 1> work8;
  // The 16-bit form works through signed short storage although the frame's samples are unsigned;
  // the full-scale test below covers values beyond a short's range.
  ImgBuf<short, 1> work16;
  // Block at (-2, 2): columns 0, 0, 0, 1, 2; rows 2, 3, 3.
  ASSERT_EQ(1, argbBlockToFloatPlanes(frame8.data(), frame8.stepBytes(), 6, 4, -2, 2, planes8, work8));
  // Both calls take the step in bytes: 28 for the 8-bit frame and 56 for the 16-bit one, as a row
  // holds seven pixels of four samples.
  ASSERT_EQ(1, argbBlockToFloatPlanes(frame16.data(), frame16.stepBytes(), 6, 4, -2, 2, planes16, work16));
  const int columns[5] = {0, 0, 0, 1, 2}, rows[3] = {2, 3, 3};
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 5; ++j) {
      for (int c = 0; c < 3; ++c) {
        // Plane c takes frame channel c + 1. Alpha is dropped and the value is neither scaled nor
        // offset, so 16-bit samples stay 130 times the pattern instead of being brought to the
        // 8-bit range.
        ASSERT_EQ(float(colourOf(columns[j], rows[i], c)), planes8.at(c, j, i));
        ASSERT_EQ(float(130 * colourOf(columns[j], rows[i], c)), planes16.at(c, j, i));
      }
    }
  }
  // Column 6 is the first one past a frame six pixels wide.
  EXPECT_EQ(0, argbBlockToFloatPlanes(frame8.data(), frame8.stepBytes(), 6, 4, 6, 0, planes8, work8));
  // The cast gives the null pointer a sample type, which a bare nullptr lacks.
  EXPECT_EQ(0, argbBlockToFloatPlanes(static_cast<const unsigned char*>(nullptr), 28, 6, 4, 0, 0, planes8, work8));
}

// Neither 32768 nor 65535 fits a signed short, the sample type of the work buffer, where their bit
// patterns read as -32768 and -1. The planes must still receive the unsigned values.
TEST(ArgbBlockToFloatPlanes, FullScaleSixteenBitColourKeepsItsValue) {
  Frame<unsigned short> frame(1, 1, 4);
  frame.at(0, 0, 1) = 32768;
  frame.at(0, 0, 2) = 65535;
  frame.at(0, 0, 3) = 0;
  ImgBufP3<float> planes;
  planes.alloc(1, 1);
  ImgBuf<short, 1> work;
  ASSERT_EQ(1, argbBlockToFloatPlanes(frame.data(), frame.stepBytes(), 1, 1, 0, 0, planes, work));
  EXPECT_EQ(32768.0f, planes.at(0, 0, 0));
  EXPECT_EQ(65535.0f, planes.at(1, 0, 0));
}

struct FloatOutRow {
  std::string name;
  float value;
  int eightBit;
  int sixteenBit;
};

// The tie 2.5 goes to the even 2, not up to 3. Upper limits differ by sample type: 300 is cut to
// 255 in 8 bits but kept in 16, where the limit is 32768 rather than 65535, so 40000 comes out as
// 32768.
const FloatOutRow kFloatOut[] = {
    {"rounds_half_to_even_down", 2.5f, 2, 2},  {"rounds_to_nearest", 7.6f, 8, 8},
    {"negative_becomes_zero", -5.0f, 0, 0},    {"above_8_bit_saturates", 300.0f, 255, 300},
    {"full_scale_16_bit", 32768.0f, 255, 32768}, {"above_16_bit_full_scale", 40000.0f, 255, 32768},
};

class FloatPlanesToArgbBlock : public ::testing::TestWithParam<FloatOutRow> {};

TEST_P(FloatPlanesToArgbBlock, RoundsSaturatesAndLeavesThePlanesAlone) {
  const FloatOutRow& r = GetParam();
  ImgBufP3<float> planes;
  planes.alloc(3, 2);
  // With one value in all planes, this test checks where and how samples are written, not which
  // plane sample each came from.
  planes.fill(r.value);
  auto frame8 = argbFrame<unsigned char>(4, 3);
  auto frame16 = argbFrame<unsigned short>(4, 3);
  const auto before8 = frame8;
  const auto before16 = frame16;
  ImgBuf<unsigned char, 1> work8;
  ImgBuf<short, 1> work16;
  // Block of 3 x 2 from (1, 1) of the planes at (2, 2): clipped to 2 x 1 by the planes'
  // right and bottom edges, then to 2 x 1 by the frame.
  ASSERT_EQ(1, floatPlanesToArgbBlock(planes, 1, 1, frame8.data(), frame8.stepBytes(), 4, 3, 2, 2, 3, 2, work8));
  ASSERT_EQ(1, floatPlanesToArgbBlock(planes, 1, 1, frame16.data(), frame16.stepBytes(), 4, 3, 2, 2, 3, 2, work16));
  for (int y = 0; y < 3; ++y) {
    // Runs one column past the width of 4 so that the padding pixel is checked as well.
    for (int x = 0; x < 5; ++x) {
      // From (1, 1), plane columns 1 and 2 of row 1 are left to copy; they land in frame columns 2
      // and 3 of row 2.
      const bool written = x >= 2 && x < 4 && y == 2;
      EXPECT_EQ(before8.at(x, y, 0), frame8.at(x, y, 0));
      EXPECT_EQ(before16.at(x, y, 0), frame16.at(x, y, 0));
      for (int c = 1; c < 4; ++c) {
        ASSERT_EQ(written ? r.eightBit : before8.at(x, y, c), frame8.at(x, y, c)) << x << "," << y;
        ASSERT_EQ(written ? r.sixteenBit : before16.at(x, y, c), frame16.at(x, y, c)) << x << "," << y;
      }
    }
  }
  // Sample (2, 1) lies in the copied part of each plane, where rounding or clipping done in place
  // would show.
  for (int c = 0; c < 3; ++c) EXPECT_EQ(r.value, planes.at(c, 2, 1)) << "the caller's planes keep their values";
}

INSTANTIATE_TEST_SUITE_P(Values, FloatPlanesToArgbBlock, ::testing::ValuesIn(kFloatOut), zvtest::ParamName());

TEST(FloatPlanesToArgbBlock, OriginOutsideTheFrameOrPlanesIsRefused) {
  ImgBufP3<float> planes;
  planes.alloc(3, 2);
  planes.fill(1.0f);
  auto frame = argbFrame<unsigned char>(4, 3);
  const auto before = frame;
  ImgBuf<unsigned char, 1> work;
  // Each entry is plane x, plane y, frame x, frame y. The frame origins 4 and 3 equal its width
  // and height, and plane x = 3 the planes' width, so they are the first positions outside. An
  // origin of -1 is refused outright even though part of the 2 x 2 block would fall inside; the
  // packed writers tested further down clip such a block instead.
  const int origins[][4] = {{0, 0, -1, 0}, {0, 0, 0, -1}, {0, 0, 4, 0}, {0, 0, 0, 3}, {3, 0, 0, 0}, {-1, 0, 0, 0}};
  for (const auto& o : origins) {
    EXPECT_EQ(0, floatPlanesToArgbBlock(planes, o[0], o[1], frame.data(), frame.stepBytes(), 4, 3, o[2], o[3], 2, 2,
                                        work));
  }
  EXPECT_EQ(before.samples, frame.samples);
}

TEST(ArgbInPlace, EightBitWhiteAndBlackKeepTheirAlpha) {
  Frame<unsigned char> frame(2, 1, 4);
  const unsigned char white[4] = {7, 255, 255, 255}, black[4] = {9, 0, 0, 0};
  // A pixel's four samples are contiguous and start with alpha, so the address of channel 0 serves
  // as the address of the whole pixel.
  std::copy_n(white, 4, &frame.at(0, 0, 0));
  std::copy_n(black, 4, &frame.at(1, 0, 0));
  ASSERT_EQ(1, argbRgbToYCbCrInPlace(0, frame.data(), frame.stepBytes(), 2, 1));
  // Twelve bytes are the whole row, (2 + 1) * 4: two pixels and the padding pixel, which would
  // show a conversion running past the width.
  const std::vector<unsigned char> ycc(frame.samples.begin(), frame.samples.begin() + 12);
  // Studio range puts white at luma 235 and black at 16, both with neutral chroma 128; alpha stays
  // 7 and 9.
  EXPECT_EQ((std::vector<unsigned char>{7, 235, 128, 128, 9, 16, 128, 128, kPadding, kPadding, kPadding, kPadding}),
            ycc);
  ASSERT_EQ(1, argbYCbCrToRgbInPlace(0, frame.data(), frame.stepBytes(), 2, 1));
  EXPECT_EQ(7, frame.at(0, 0, 0));
  EXPECT_EQ(254, frame.at(0, 0, 1)) << "Y 235 comes back as 254";
  EXPECT_EQ(0, frame.at(1, 0, 1));
}

TEST(ArgbInPlace, EightBitFramesEqualTheIntegerModelPixelByPixel) {
  auto frame = argbFrame<unsigned char>(37, 40);  // more rows than one band
  const auto before = frame;
  ASSERT_EQ(1, argbRgbToYCbCrInPlace(0, frame.data(), frame.stepBytes(), 37, 40));
  for (int y = 0; y < 40; ++y) {
    // Column 37 is the padding pixel. Its four samples must keep the fill value, which they would
    // lose if rows were converted by their step instead of their width.
    for (int x = 0; x < 38; ++x) {
      if (x == 37) {
        for (int c = 0; c < 4; ++c) ASSERT_EQ(kPadding, frame.at(x, y, c)) << "padding of row " << y;
        continue;
      }
      const zvtest::Pixel8 want = zvtest::studioYCbCr(before.at(x, y, 1), before.at(x, y, 2), before.at(x, y, 3));
      ASSERT_EQ(kAlpha, frame.at(x, y, 0));
      for (int c = 0; c < 3; ++c) ASSERT_EQ(want[c], frame.at(x, y, c + 1)) << x << "," << y;
    }
  }
  // The way back is checked against these converted bytes, not the original colours, because the
  // round trip loses precision: white returned as 254 in the test above.
  const auto ycc = frame;
  ASSERT_EQ(1, argbYCbCrToRgbInPlace(0, frame.data(), frame.stepBytes(), 37, 40));
  for (int y = 0; y < 40; ++y) {
    for (int x = 0; x < 37; ++x) {
      const zvtest::Pixel8 want = zvtest::studioRgb(ycc.at(x, y, 1), ycc.at(x, y, 2), ycc.at(x, y, 3));
      for (int c = 0; c < 3; ++c) ASSERT_EQ(want[c], frame.at(x, y, c + 1)) << x << "," << y;
    }
  }
}

struct SampleTypeRow {
  std::string name;
  // Type 0 stands for 8-bit samples and 1 for 16-bit ones. Type 2 is accepted with result 1 yet
  // leaves the frame alone, so a result of 1 does not by itself mean that samples were converted.
  int type;
  int result;
  bool changes;
};

const SampleTypeRow kSampleTypes[] = {
    {"sixteen_bit_converts", 1, 1, true},
    {"type_2_unchanged", 2, 1, false},
    {"type_3_refused", 3, 0, false},
    {"negative_type_refused", -1, 0, false},
};

class ArgbInPlaceTypes : public ::testing::TestWithParam<SampleTypeRow> {};

TEST_P(ArgbInPlaceTypes, ResultAndBufferByType) {
  const SampleTypeRow& r = GetParam();
  auto frame = argbFrame<unsigned short>(5, 3, 100);
  auto expected = frame;
  if (r.changes) {
    // The expected frame goes through the 16-bit conversion directly, so the test shows that type
    // 1 leads to the same result; the arithmetic itself is not checked here.
    ASSERT_EQ(1, argb16RgbToYCbCrInPlace(expected.data(), expected.stepBytes(), ImgSize(5, 3)));
  }
  EXPECT_EQ(r.result, argbRgbToYCbCrInPlace(r.type, frame.data(), frame.stepBytes(), 5, 3));
  EXPECT_EQ(expected.samples, frame.samples);
  if (r.changes) {
    // Guards against both calls leaving their frames unchanged, in which case the comparison above
    // would still hold.
    EXPECT_NE(argbFrame<unsigned short>(5, 3, 100).samples, frame.samples);
  }
}

INSTANTIATE_TEST_SUITE_P(Types, ArgbInPlaceTypes, ::testing::ValuesIn(kSampleTypes), zvtest::ParamName());

TEST(ArgbInPlace, BadBuffersAreRefused) {
  auto frame = argbFrame<unsigned char>(4, 2);
  const auto before = frame;
  EXPECT_EQ(0, argbRgbToYCbCrInPlace(0, nullptr, 20, 4, 2));
  // Four ARGB pixels need 16 bytes, so a step of 15 is one short; 20 is the frame's real step.
  EXPECT_EQ(0, argbRgbToYCbCrInPlace(0, frame.data(), 15, 4, 2));
  EXPECT_EQ(0, argbYCbCrToRgbInPlace(0, frame.data(), 20, -1, 2));
  EXPECT_EQ(before.samples, frame.samples);
}

TEST(FieldRows, FirstRowOneOfFiveCopiesRowsOneAndThree) {
  const int w = 3, h = 5;
  // The field buffer has room for three rows although rows 1 and 3 make only two; the third keeps
  // its fill value unless a row too many is written.
  std::vector<unsigned char> frame(3 * w * h), field(3 * w * 3, kPadding);
  // The 45 bytes get the values 0 to 44, all different, so a row taken from the wrong place or
  // shifted by a byte cannot match.
  for (size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<unsigned char>(i);
  ASSERT_EQ(1, frameRowsToField(1, frame.data(), w, h, field.data()));
  for (int i = 0; i < 3 * w; ++i) {
    EXPECT_EQ(frame[1 * 3 * w + i], field[i]);
    EXPECT_EQ(frame[3 * 3 * w + i], field[3 * w + i]);
    EXPECT_EQ(kPadding, field[6 * w + i]) << "two rows only";
  }
  // Back into a blank frame: rows 1 and 3 only.
  std::vector<unsigned char> back(frame.size(), 0);
  ASSERT_EQ(1, fieldToFrameRows(1, back.data(), w, h, field.data()));
  for (int y = 0; y < h; ++y) {
    // Rows 0, 2 and 4 must still be 0: writing one field may not fill in the rows of the other.
    for (int i = 0; i < 3 * w; ++i) EXPECT_EQ(y == 1 || y == 3 ? frame[y * 3 * w + i] : 0, back[y * 3 * w + i]);
  }
}

TEST(FieldRows, SixteenBitRowsAreSixBytesAPixel) {
  const int w = 2, h = 4;
  std::vector<short> frame(3 * w * h), field(3 * w * 2);
  // Values run from 0 down to -23000, all within a short. A copy of three bytes a pixel would
  // bring only half of each row.
  for (size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<short>(-1000 * int(i));
  ASSERT_EQ(1, frameRowsToField(0, frame.data(), w, h, field.data()));
  for (int i = 0; i < 3 * w; ++i) {
    EXPECT_EQ(frame[i], field[i]);
    // Field row 1 comes from frame row 2: with six samples a row, samples 12 to 17 land at 6 to
    // 11.
    EXPECT_EQ(frame[2 * 3 * w + i], field[3 * w + i]);
  }
  // Row 2 exists in this frame but is refused as a first row, unlike the start row 2 that
  // rgbFieldToYCbCr accepts.
  EXPECT_EQ(0, frameRowsToField(2, frame.data(), w, h, field.data()));
  EXPECT_EQ(0, fieldToFrameRows(0, frame.data(), w, h, static_cast<const short*>(nullptr)));
}

// Packed copies out of a 6 x 4 frame: the frame column and row of each block pixel.
enum class Copy { Argb, Rgbx, Argb16, Argb16Clamped };

struct PackedOutRow {
  std::string name;
  Copy copy;
  int x, y;
  std::vector<int> columns;
  std::vector<int> rows;
};

// The lists are positions clamped to the 6 x 4 frame: from y = -2, four rows ask for -2 to 1 and
// get 0, 0, 0, 1.
const PackedOutRow kPackedOut[] = {
    {"argb_two_left_of_the_frame", Copy::Argb, -2, 0, {0, 0, 0, 1}, {0, 1, 2, 3}},
    {"rgbx_past_right_and_bottom", Copy::Rgbx, 4, 2, {4, 5, 5}, {2, 3, 3, 3}},
    {"argb16_above", Copy::Argb16, 1, -2, {1, 2}, {0, 0, 0, 1}},
    {"argb16_clamped_wider_than_the_frame", Copy::Argb16Clamped, -1, 1, {0, 0, 1, 2, 3, 4, 5, 5}, {1}},
};

class PackedBlocksFromFrame : public ::testing::TestWithParam<PackedOutRow> {};

TEST_P(PackedBlocksFromFrame, EveryPixelComesFromTheReplicatedFramePixel) {
  const PackedOutRow& r = GetParam();
  const int bw = int(r.columns.size()), bh = int(r.rows.size());
  // The two spare samples make the step differ from the packed width: with four columns, row 1
  // starts at sample 14, not 12.
  const int dstStep = 3 * bw + 2;  // padded destination rows
  const bool wide = r.copy == Copy::Argb16 || r.copy == Copy::Argb16Clamped;
  // Colour-first frames hold their colour in channels 0..2: the same pattern, moved.
  auto frame8 = argbFrame<unsigned char>(6, 4);
  if (r.copy == Copy::Rgbx) {
    for (int y = 0; y < 4; ++y) {
      for (int x = 0; x < 6; ++x) {
        for (int c = 0; c < 3; ++c) frame8.at(x, y, c) = static_cast<unsigned char>(colourOf(x, y, c));
        frame8.at(x, y, 3) = kAlpha;
      }
    }
  }
  // Scale 100 keeps the pattern at or below 25000, so the two samples set to 32768 below are the
  // only ones the clamped form has to change.
  auto frame16 = argbFrame<unsigned short>(6, 4, 100);
  // Pixels (0, 1) and (1, 0) are the first ones read by the clamped and the plain 16-bit table
  // rows, which is why the checks at the end look at out[0]. Moving those blocks means moving
  // these samples too.
  frame16.at(0, 1, 1) = 32768;  // read as unsigned: the clamped form gives 32767
  frame16.at(1, 0, 1) = 32768;
  // Results of both sample widths are gathered as int so that one set of loops can compare them.
  std::vector<int> out(static_cast<size_t>(dstStep) * bh);
  if (wide) {
    std::vector<short> dst(out.size(), -7);
    const int done = r.copy == Copy::Argb16
                         ? argb16BlockToRgb16(dst.data(), dstStep, bw, bh, frame16.data(), frame16.stepSamples, 6, 4,
                                              r.x, r.y)
                         : argb16BlockToRgb16Clamped(dst.data(), dstStep, bw, bh, frame16.data(), frame16.stepSamples,
                                                     6, 4, r.x, r.y);
    ASSERT_EQ(1, done);
    std::copy(dst.begin(), dst.end(), out.begin());
  } else {
    std::vector<unsigned char> dst(out.size(), 7);
    const int done =
        r.copy == Copy::Argb
            ? argbBlockToRgb(dst.data(), dstStep, bw, bh, frame8.data(), frame8.stepBytes(), 6, 4, r.x, r.y)
            : rgbxBlockToRgb(dst.data(), dstStep, bw, bh, frame8.data(), frame8.stepBytes(), 6, 4, r.x, r.y);
    ASSERT_EQ(1, done);
    std::copy(dst.begin(), dst.end(), out.begin());
  }
  for (int i = 0; i < bh; ++i) {
    for (int j = 0; j < bw; ++j) {
      for (int c = 0; c < 3; ++c) {
        // The cast to short turns 32768 into -32768, the same bits, as the plain 16-bit copy must
        // keep them. The 8-bit values come straight from colourOf because both channel orders
        // carry the same pattern.
        int want = wide ? short(frame16.at(r.columns[j], r.rows[i], c + 1)) : colourOf(r.columns[j], r.rows[i], c);
        if (r.copy == Copy::Argb16Clamped && frame16.at(r.columns[j], r.rows[i], c + 1) >= 32768) want = 32767;
        ASSERT_EQ(want, out[i * dstStep + 3 * j + c]) << j << "," << i;
      }
    }
    // Catches a copy that writes four samples for the last pixel of a row or fills the row up to
    // its step.
    for (int p = 3 * bw; p < dstStep; ++p) EXPECT_EQ(wide ? -7 : 7, out[i * dstStep + p]) << "row padding";
  }
  if (r.copy == Copy::Argb16Clamped) {
    EXPECT_EQ(32767, out[3 * 0 + 0]) << "32768 written as 32767";
  }
  if (r.copy == Copy::Argb16) {
    EXPECT_EQ(-32768, out[0]) << "bit pattern kept";
  }
}

INSTANTIATE_TEST_SUITE_P(Blocks, PackedBlocksFromFrame, ::testing::ValuesIn(kPackedOut), zvtest::ParamName());

TEST(PackedBlocksFromFrame, BlockMissingTheFrameIsRefused) {
  const auto frame = argbFrame<unsigned char>(6, 4);
  std::vector<unsigned char> dst(12, 7);
  // Room for two rows of two RGB pixels, six bytes each. The refused calls are a block starting
  // right past the last column, one ending right above row 0, and a step of 5 that cannot hold a
  // row.
  EXPECT_EQ(0, argbBlockToRgb(dst.data(), 6, 2, 2, frame.data(), frame.stepBytes(), 6, 4, 6, 0));
  EXPECT_EQ(0, argbBlockToRgb(dst.data(), 6, 2, 2, frame.data(), frame.stepBytes(), 6, 4, 0, -2));
  EXPECT_EQ(0, argbBlockToRgb(dst.data(), 5, 2, 2, frame.data(), frame.stepBytes(), 6, 4, 0, 0));
  EXPECT_EQ(std::vector<unsigned char>(12, 7), dst);
}

// Packed copies into a 5 x 4 frame from a 4 x 3 source.
struct PackedInRow {
  std::string name;
  // The block's position in the frame, its requested size, and the source pixel that its top-left
  // corner comes from.
  int x, y, w, h, sx, sy;
  int result;
};

// Blocks are clipped against both buffers and no edge is replicated, unlike in the reading
// direction. A 4 x 4 block at (3, 2) shrinks to frame columns 3 and 4 of rows 2 and 3. A 5 x 5
// block from source pixel (2, 1) shrinks to 2 x 2, as the source ends at column 3 and row 2.
const PackedInRow kPackedIn[] = {
    {"inside_both", 1, 1, 2, 2, 1, 0, 1},
    {"past_the_frame_right_and_bottom", 3, 2, 4, 4, 0, 0, 1},
    {"past_the_source_edges", 0, 0, 5, 5, 2, 1, 1},
    {"left_of_the_frame", -2, 0, 4, 2, 0, 0, 1},
    {"wholly_outside_the_frame", 5, 0, 2, 2, 0, 0, 0},
};

class PackedBlocksIntoFrame : public ::testing::TestWithParam<PackedInRow> {};

TEST_P(PackedBlocksIntoFrame, WritesOnlyPixelsInsideBothBuffers) {
  const PackedInRow& r = GetParam();
  auto src8 = rgbFrame<unsigned char>(4, 3);
  auto src16 = rgbFrame<short>(4, 3);
  // The first two table rows copy source pixel (1, 1). The plain form keeps its bits, which read
  // as 65531 in the unsigned frame.
  src16.at(1, 1, 0) = -5;  // the clamped form writes 0
  auto argb = argbFrame<unsigned char>(5, 4);
  auto rgbx = argbFrame<unsigned char>(5, 4);
  auto argb16 = argbFrame<unsigned short>(5, 4);
  auto clamped = argbFrame<unsigned short>(5, 4);
  // One saved copy per sample width is enough, since the two 8-bit frames start out equal, as do
  // the two 16-bit ones. In rgbx the fourth byte starts as a colour value, not kAlpha, and still
  // has to survive.
  const auto before8 = argb;
  const auto before16 = argb16;
  EXPECT_EQ(r.result, rgbToArgbBlock(argb.data(), argb.stepSamples, 5, 4, r.x, r.y, r.w, r.h, src8.data(),
                                     src8.stepSamples, 4, 3, r.sx, r.sy));
  EXPECT_EQ(r.result, rgbToRgbxBlock(rgbx.data(), rgbx.stepSamples, 5, 4, r.x, r.y, r.w, r.h, src8.data(),
                                     src8.stepSamples, 4, 3, r.sx, r.sy));
  // Steps are in samples for the 16-bit writers, 24 for the frame and 15 for the source, not in
  // bytes.
  EXPECT_EQ(r.result, rgb16ToArgb16Block(argb16.data(), argb16.stepSamples, 5, 4, r.x, r.y, r.w, r.h, src16.data(),
                                         src16.stepSamples, 4, 3, r.sx, r.sy));
  EXPECT_EQ(r.result, rgb16ToArgb16BlockClamped(clamped.data(), clamped.stepSamples, 5, 4, r.x, r.y, r.w, r.h,
                                                src16.data(), src16.stepSamples, 4, 3, r.sx, r.sy));
  for (int fy = 0; fy < 4; ++fy) {
    for (int fx = 0; fx < 6; ++fx) {  // the padding pixel too
      // (j, i) is the frame pixel's offset inside the block, and the source pixel is taken at the
      // same offset. With x = -2, frame column 0 has j = 2 and so gets source column 2: the part
      // cut off on the left is skipped in the source too.
      const int j = fx - r.x, i = fy - r.y;
      const int sx = r.sx + j, sy = r.sy + i;
      const bool written = fx < 5 && j >= 0 && i >= 0 && j < r.w && i < r.h && sx < 4 && sy < 3;
      for (int c = 0; c < 3; ++c) {
        ASSERT_EQ(written ? src8.at(sx, sy, c) : before8.at(fx, fy, c + 1), argb.at(fx, fy, c + 1)) << fx << "," << fy;
        ASSERT_EQ(written ? src8.at(sx, sy, c) : before8.at(fx, fy, c), rgbx.at(fx, fy, c)) << fx << "," << fy;
        ASSERT_EQ(written ? static_cast<unsigned short>(src16.at(sx, sy, c)) : before16.at(fx, fy, c + 1),
                  argb16.at(fx, fy, c + 1));
        ASSERT_EQ(written ? static_cast<unsigned short>(std::max<short>(src16.at(sx, sy, c), 0))
                          : before16.at(fx, fy, c + 1),
                  clamped.at(fx, fy, c + 1));
      }
      EXPECT_EQ(before8.at(fx, fy, 0), argb.at(fx, fy, 0)) << "alpha";
      EXPECT_EQ(before8.at(fx, fy, 3), rgbx.at(fx, fy, 3)) << "fourth byte";
      EXPECT_EQ(before16.at(fx, fy, 0), clamped.at(fx, fy, 0)) << "alpha";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Blocks, PackedBlocksIntoFrame, ::testing::ValuesIn(kPackedIn), zvtest::ParamName());

TEST(PackedBlocksIntoFrame, NegativeSixteenBitSampleWrittenAsZero) {
  Frame<short> src(1, 1, 3);
  src.at(0, 0, 0) = -5;
  // 32767 must pass unchanged. Only the lower end needs a limit in this direction, as a short
  // cannot hold more.
  src.at(0, 0, 1) = 32767;
  src.at(0, 0, 2) = 0;
  auto frame = argbFrame<unsigned short>(1, 1);
  ASSERT_EQ(1, rgb16ToArgb16BlockClamped(frame.data(), frame.stepSamples, 1, 1, 0, 0, 1, 1, src.data(),
                                         src.stepSamples, 1, 1, 0, 0));
  EXPECT_EQ(0, frame.at(0, 0, 1));
  EXPECT_EQ(32767, frame.at(0, 0, 2));
}

// Bytes are exchanged by position, whatever they hold: in this ARGB frame, alpha trades places
// with the second colour sample.
TEST(SwapRedBlue, ExchangesBytesZeroAndTwoOnly) {
  auto frame = argbFrame<unsigned char>(3, 2);
  const auto before = frame;
  ASSERT_EQ(1, swapRedBlue(frame.data(), frame.stepBytes(), 3, 2));
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 4; ++x) {
      const bool inside = x < 3;
      EXPECT_EQ(before.at(x, y, inside ? 2 : 0), frame.at(x, y, 0));
      EXPECT_EQ(before.at(x, y, 1), frame.at(x, y, 1));
      EXPECT_EQ(before.at(x, y, inside ? 0 : 2), frame.at(x, y, 2));
      EXPECT_EQ(before.at(x, y, 3), frame.at(x, y, 3));
    }
  }
  // Three pixels of four bytes need 12, so a step of 11 is refused.
  EXPECT_EQ(0, swapRedBlue(frame.data(), 11, 3, 2));
}

}  // namespace
