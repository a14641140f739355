// The deinterlacing drivers of five frames: the field table (as given, and against the time
// order it stands for), the fields the RGB drivers read on frames whose rows encode frame
// and row numbers, the rows both RGB drivers rewrite for both centre parities and odd
// heights, the modes' conversion and weight display, and the block driver's refusals,
// missing-line chroma, alpha and a tiled run that writes every row of the output.
#include "drivers/deinterlace_drivers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "tests/support/imgbuf_revision_scope.h"
#include "tests/support/param_names.h"
#include "tests/support/studio_ycbcr.h"

namespace {

using drivers::ArgbFrames;
using drivers::FieldOrder;
using drivers::FieldSource;
using U8 = unsigned char;

// ---- field table ------------------------------------------------------------------------------

struct TableRow {
  std::string name;
  bool centreEven, topFieldFirst;
  // F0, F-1 .. F-4, F+1 .. F+4 as frame:start row
  FieldSource fields[9];
};

const TableRow kTable[] = {
    {"even_centre_top_first", true, true, {{2, 0}, {1, 1}, {1, 0}, {0, 1}, {0, 0}, {2, 1}, {3, 0}, {3, 1}, {4, 0}}},
    {"even_centre_bottom_first", true, false, {{2, 0}, {2, 1}, {1, 0}, {1, 1}, {0, 0}, {3, 1}, {3, 0}, {4, 1}, {4, 0}}},
    {"odd_centre_top_first", false, true, {{2, 1}, {2, 2}, {1, 1}, {1, 2}, {0, 1}, {3, 2}, {3, 1}, {4, 2}, {4, 1}}},
    {"odd_centre_bottom_first", false, false, {{2, 1}, {1, 2}, {1, 1}, {0, 2}, {0, 1}, {2, 2}, {3, 1}, {3, 2}, {4, 1}}},
};

int slotOf(int k) { return k == 0 ? 0 : (k < 0 ? -k : 4 + k); }

class FieldTable : public ::testing::TestWithParam<TableRow> {};

// The table as given; and field (frame f, parity q) comes at time 2f + (q is the earlier
// parity ? 0 : 1), field k lies k steps from the centre, the centre's parity starts at row
// p and the other at p + 1.
TEST_P(FieldTable, AsGivenAndInTimeOrder) {
  const TableRow& row = GetParam();
  const int p = row.centreEven ? 0 : 1, earlier = row.topFieldFirst ? 0 : 1;
  const int centreTime = 4 + (p == earlier ? 0 : 1);
  for (int k = -4; k <= 4; ++k) {
    const FieldSource s = drivers::deinterlaceFieldSource(row.centreEven, row.topFieldFirst, k);
    EXPECT_EQ(row.fields[slotOf(k)].frame, s.frame) << k;
    EXPECT_EQ(row.fields[slotOf(k)].startRow, s.startRow) << k;
    const int t = centreTime + k, f = t / 2, q = (t % 2 == 0) ? earlier : 1 - earlier;
    EXPECT_EQ(f, s.frame) << k;
    EXPECT_EQ(q == p ? p : p + 1, s.startRow) << k;
  }
}
INSTANTIATE_TEST_SUITE_P(Orders, FieldTable, ::testing::ValuesIn(kTable), zvtest::ParamName());

// Grey frames whose row y of frame f holds 40 f + 3 y: the field read for each slot holds,
// line by line, the luma of the frame and rows the table names (the last line the frame
// lacks repeating the one before).
struct ReadRow {
  std::string name;
  int table;  // row of kTable
  int height;
};

class FieldsRead : public zvtest::VideoRevisionTestWithParam<ReadRow> {};

TEST_P(FieldsRead, EachSlotHoldsItsFrameRows) {
  const ReadRow& r = GetParam();
  const TableRow& t = kTable[r.table];
  const int w = 6;
  std::vector<std::vector<U8>> frames(5, std::vector<U8>(size_t(3) * w * r.height));
  for (int f = 0; f < 5; ++f)
    for (int y = 0; y < r.height; ++y) std::fill_n(frames[f].begin() + size_t(3) * w * y, 3 * w, U8(40 * f + 3 * y));
  U8* const ptrs[5] = {frames[0].data(), frames[1].data(), frames[2].data(), frames[3].data(), frames[4].data()};
  ImgBufP3<U8> fields[9], work;
  drivers::readFieldsRGB(ptrs, w, r.height, FieldOrder{t.centreEven, t.topFieldFirst}, fields, work);
  for (int slot = 0; slot < 9; ++slot) {
    ASSERT_EQ(r.height / 2, fields[slot].height());
    for (int i = 0; i < r.height / 2; ++i) {
      int row = t.fields[slot].startRow + 2 * i;
      if (row >= r.height) row -= 2;
      const int v = 40 * t.fields[slot].frame + 3 * row;
      EXPECT_EQ(zvtest::studioYCbCr(v, v, v)[0], fields[slot].at(0, w - 1, i)) << "slot " << slot << " line " << i;
    }
  }
}
INSTANTIATE_TEST_SUITE_P(Frames, FieldsRead,
                         ::testing::Values(ReadRow{"even_top_first", 0, 10}, ReadRow{"even_bottom_first", 1, 10},
                                           ReadRow{"odd_top_first", 2, 10}, ReadRow{"odd_bottom_first", 3, 10},
                                           ReadRow{"odd_top_first_odd_height", 2, 11}),
                         zvtest::ParamName());

// ---- RGB drivers: rows rewritten ---------------------------------------------------------------------

std::vector<U8> randomRgb(int width, int height, unsigned seed) {
  std::vector<U8> px(size_t(3) * width * height);
  unsigned v = seed * 2654435761u;
  for (U8& b : px) b = U8((v = v * 1103515245u + 12345u) >> 24);
  return px;
}

enum class RgbDriver { NineField, Core };

// Runs a driver with the result left in Y, Cb, Cr (showWeights) or converted.
int runRgb(RgbDriver d, unsigned char* const frames[5], int w, int h, FieldOrder order, bool ycbcr, bool weights) {
  if (d == RgbDriver::NineField)
    return drivers::deinterlaceFramesRGB(frames, w, h, order,
                                         drivers::NineFieldSettings{ycbcr ? (weights ? 1 : 2) : 0, 20.f, 20.f, 3});
  DeinterlaceSettings s;
  s.sigma = 8.f;
  s.ownWeight = 0.2f;
  s.listSize = 3;
  s.balance = 0.5f;
  s.chromaWeight = 0.5f;
  s.weightMap = ycbcr;
  return drivers::deinterlaceCoreFramesRGB(frames, w, h, order, s);
}

struct RowsRow {
  std::string name;
  RgbDriver driver;
  int centreEven, height;
  std::vector<int> untouched;  // frame rows that keep their pixels
};

class RgbRowsRewritten : public zvtest::VideoRevisionTestWithParam<RowsRow> {};

TEST_P(RgbRowsRewritten, OnlyTheFieldPairRows) {
  const RowsRow& row = GetParam();
  const int w = 72;
  std::vector<std::vector<U8>> frames;
  for (int f = 0; f < 5; ++f) frames.push_back(randomRgb(w, row.height, 10 + f));
  const std::vector<U8> before = frames[2];
  U8* const ptrs[5] = {frames[0].data(), frames[1].data(), frames[2].data(), frames[3].data(), frames[4].data()};
  ASSERT_EQ(1, runRgb(row.driver, ptrs, w, row.height, FieldOrder{row.centreEven, 1}, true, false));
  for (int f : {0, 1, 3, 4}) EXPECT_EQ(randomRgb(w, row.height, 10 + f), frames[f]) << f;
  for (int y = 0; y < row.height; ++y) {
    const bool kept = std::find(row.untouched.begin(), row.untouched.end(), y) != row.untouched.end();
    int same = 0;
    for (int i = 0; i < 3 * w; ++i) same += frames[2][size_t(y) * 3 * w + i] == before[size_t(y) * 3 * w + i];
    if (kept)
      EXPECT_EQ(3 * w, same) << y;
    else
      EXPECT_LT(same, 3 * w / 4) << y;  // rewritten in YCbCr
  }
}
INSTANTIATE_TEST_SUITE_P(
    Heights, RgbRowsRewritten,
    ::testing::Values(RowsRow{"nine_field_even_centre", RgbDriver::NineField, 1, 160, {}},
                      RowsRow{"nine_field_odd_centre_keeps_row_0", RgbDriver::NineField, 0, 160, {0}},
                      RowsRow{"nine_field_even_centre_odd_height_keeps_last", RgbDriver::NineField, 1, 161, {160}},
                      RowsRow{"nine_field_odd_centre_odd_height_rewrites_last", RgbDriver::NineField, 0, 161, {0}},
                      RowsRow{"core_even_centre", RgbDriver::Core, 1, 160, {}},
                      RowsRow{"core_odd_centre_keeps_row_0", RgbDriver::Core, 0, 160, {0}},
                      RowsRow{"core_even_centre_odd_height_keeps_last", RgbDriver::Core, 1, 161, {160}},
                      RowsRow{"core_odd_centre_odd_height_rewrites_last", RgbDriver::Core, 0, 161, {0}}),
    zvtest::ParamName());

// ---- RGB drivers: modes --------------------------------------------------------------------------------

// The middle frame after the nine-field driver in `mode` on a still scene (every field
// alike), the current lines left as they are (sigma 0.5).
std::vector<U8> nineFieldStill(const std::vector<U8>& still, int w, int h, int mode) {
  std::vector<std::vector<U8>> frames(5, still);
  U8* const ptrs[5] = {frames[0].data(), frames[1].data(), frames[2].data(), frames[3].data(), frames[4].data()};
  EXPECT_EQ(1, drivers::deinterlaceFramesRGB(ptrs, w, h, FieldOrder{1, 1}, drivers::NineFieldSettings{mode, 20.f, 0.5f, 3}));
  return frames[2];
}

// Mode 1 differs from mode 2 only in the Cr positions (the weight display), and there in
// some; mode 0 converts back to RGB, so the centre rows stay within rounding of the
// original.
TEST(NineFieldModes, WeightsInCrOnlyWithModeOneAndRgbWithModeZero) {
  zvtest::ImgBufRevisionScope revision(kImgBufVideo);
  const int w = 96, h = 96;
  const std::vector<U8> still = randomRgb(w, h, 3);
  const std::vector<U8> rgb = nineFieldStill(still, w, h, 0), weights = nineFieldStill(still, w, h, 1),
                        plain = nineFieldStill(still, w, h, 2);
  int crDiffers = 0, otherDiffers = 0, rgbFar = 0;
  for (size_t i = 0; i < still.size(); ++i) {
    if (weights[i] != plain[i]) ++(i % 3 == 2 ? crDiffers : otherDiffers);
    if ((i / (3 * w)) % 2 == 0 && std::abs(int(rgb[i]) - int(still[i])) > 3) ++rgbFar;
  }
  EXPECT_GT(crDiffers, 0);
  EXPECT_EQ(0, otherDiffers);
  EXPECT_EQ(0, rgbFar);
}

// The core driver keeps the centre rows (a copy of the centre field): with the weight map
// they hold the field's own Y and Cb and the map in Cr (not everywhere the field's Cr),
// without it the original RGB within rounding.
TEST(CoreModes, WeightMapInCrOrRgb) {
  zvtest::ImgBufRevisionScope revision(kImgBufVideo);
  const int w = 96, h = 160;  // the core's fields need 66 lines
  const std::vector<U8> still = randomRgb(w, h, 4);
  int crDiffers = 0, rgbFar = 0;
  for (bool weights : {false, true}) {
    std::vector<std::vector<U8>> frames(5, still);
    U8* const ptrs[5] = {frames[0].data(), frames[1].data(), frames[2].data(), frames[3].data(), frames[4].data()};
    ASSERT_EQ(1, runRgb(RgbDriver::Core, ptrs, w, h, FieldOrder{1, 1}, weights, weights));
    for (int y = 0; y < h; y += 2)
      for (int x = 0; x < w; ++x) {
        const size_t i = (size_t(y) * w + x) * 3;
        if (!weights) {
          for (int c = 0; c < 3; ++c) rgbFar += std::abs(int(frames[2][i + c]) - int(still[i + c])) > 3;
          continue;
        }
        const zvtest::Pixel8 own = zvtest::studioYCbCr(still[i], still[i + 1], still[i + 2]);
        ASSERT_EQ(own[0], frames[2][i]) << x << "," << y;
        ASSERT_EQ(own[1], frames[2][i + 1]) << x << "," << y;
        crDiffers += own[2] != frames[2][i + 2];
      }
  }
  EXPECT_EQ(0, rgbFar);
  EXPECT_GT(crDiffers, 0);
}

TEST(RgbDriverArguments, RefusalsLeaveTheFramesAndFramesWithoutAFieldLineAreDone) {
  std::vector<U8> a(size_t(3) * 64 * 40, 7);
  U8* const ptrs[5] = {a.data(), a.data(), a.data(), a.data(), a.data()};
  U8* const withNull[5] = {a.data(), a.data(), nullptr, a.data(), a.data()};
  const drivers::NineFieldSettings ok{0, 20.f, 20.f, 3};
  const float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(0, drivers::deinterlaceFramesRGB(nullptr, 64, 40, {}, ok));
  EXPECT_EQ(0, drivers::deinterlaceFramesRGB(withNull, 64, 40, {}, ok));
  EXPECT_EQ(0, drivers::deinterlaceFramesRGB(ptrs, -1, 40, {}, ok));
  EXPECT_EQ(0, drivers::deinterlaceFramesRGB(ptrs, 64, -2, {}, ok));
  EXPECT_EQ(0, drivers::deinterlaceFramesRGB(ptrs, 64, 40, {}, {0, nan, 20.f, 3}));
  DeinterlaceSettings s;
  s.sigma = 8.f;
  s.listSize = 3;
  s.motionErrorSigma = std::numeric_limits<float>::infinity();
  EXPECT_EQ(0, drivers::deinterlaceCoreFramesRGB(ptrs, 64, 40, {}, s));
  EXPECT_TRUE(std::all_of(a.begin(), a.end(), [](U8 v) { return v == 7; }));
  EXPECT_EQ(1, drivers::deinterlaceFramesRGB(ptrs, 0, 40, {}, ok));
  EXPECT_EQ(1, drivers::deinterlaceFramesRGB(ptrs, 64, 1, {}, ok));
}

// ---- ARGB block driver ------------------------------------------------------------------------------------

constexpr U8 kAlpha = 201;

// Five ARGB frames of a pan over a smooth pattern with detail, rows padded by 8 bytes, and
// an output frame filled with `fill` (alpha kAlpha).
struct ArgbSequence {
  int width, height, step;
  std::vector<std::vector<U8>> frames;
  std::vector<U8> output;
  const U8* ptrs[5];
  int steps[5];

  ArgbSequence(int w, int h, U8 fill) : width(w), height(h), step(4 * w + 8) {
    for (int f = 0; f < 5; ++f) {
      std::vector<U8> frame(size_t(step) * h, 0);
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          U8* p = &frame[size_t(y) * step + 4 * x];
          p[0] = kAlpha;
          const double u = x + f, v = y + 0.5 * f;
          p[1] = U8(128 + 100 * std::sin(u * 0.21) * std::cos(v * 0.17));
          p[2] = U8(128 + 90 * std::cos(u * 0.13 + v * 0.11));
          p[3] = U8(128 + 80 * std::sin(v * 0.29 - u * 0.05));
        }
      frames.push_back(std::move(frame));
    }
    for (int f = 0; f < 5; ++f) {
      ptrs[f] = frames[f].data();
      steps[f] = step;
    }
    output.assign(size_t(step) * h, fill);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) output[size_t(y) * step + 4 * x] = kAlpha;
  }
  ArgbFrames view() { return ArgbFrames{ptrs, steps, output.data(), step, width, height}; }
  U8 out(int x, int y, int c) const { return output[size_t(y) * step + 4 * x + c]; }
};

DeinterlaceSettings blockSettings(bool weights) {
  DeinterlaceSettings s;
  s.sigma = 8.f;
  s.ownWeight = 0.2f;
  s.listSize = 3;
  s.balance = 0.5f;
  s.weightMap = weights;
  return s;
}

struct TileRow {
  std::string name;
  int width, height, tileWidth, tileHeight, centreEven;
};

class ArgbTiling : public zvtest::VideoRevisionTestWithParam<TileRow> {};

// The same tiled run into outputs filled with 0 and with 255: every colour byte of the
// frame agrees (so each was written, the bottom rows and, for an odd centre, row 0
// included), alpha kept its value, and the sources are unchanged.
TEST_P(ArgbTiling, WritesEveryRowAndNoAlpha) {
  const TileRow& r = GetParam();
  ArgbSequence dark(r.width, r.height, 0), bright(r.width, r.height, 255);
  const auto sources = dark.frames;
  for (ArgbSequence* s : {&dark, &bright})
    for (int y = 0; y < r.height; y += r.tileHeight)
      for (int x = 0; x < r.width; x += r.tileWidth)
        ASSERT_EQ(1, drivers::deinterlaceFramesARGBBlock(s->view(), x, y, r.tileWidth, r.tileHeight,
                                                         FieldOrder{r.centreEven, 1}, blockSettings(false)));
  for (int y = 0; y < r.height; ++y)
    for (int x = 0; x < r.width; ++x) {
      ASSERT_EQ(kAlpha, dark.out(x, y, 0));
      ASSERT_EQ(kAlpha, bright.out(x, y, 0));
      for (int c = 1; c < 4; ++c) ASSERT_EQ(dark.out(x, y, c), bright.out(x, y, c)) << x << "," << y << " " << c;
    }
  EXPECT_EQ(sources, dark.frames);
}
INSTANTIATE_TEST_SUITE_P(Frames, ArgbTiling,
                         ::testing::Values(TileRow{"even_centre", 100, 70, 48, 32, 1},
                                           TileRow{"odd_centre", 100, 70, 48, 32, 0},
                                           TileRow{"even_centre_odd_height", 90, 61, 64, 16, 1},
                                           TileRow{"odd_centre_odd_height", 90, 61, 64, 16, 0}),
                         zvtest::ParamName());

// Unconverted, the centre rows carry the centre field's own chroma and each missing row
// the rounded mean (ties to even) of the centre rows above and below it.
class ArgbBlock : public zvtest::VideoRevisionTest {};

TEST_F(ArgbBlock, MissingLinesTakeTheMeanChromaOfTheCentreLines) {
  ArgbSequence seq(80, 64, 0);
  ASSERT_EQ(1, drivers::deinterlaceFramesARGBBlock(seq.view(), 0, 0, 80, 64, FieldOrder{1, 1}, blockSettings(true)));
  for (int y = 0; y < 64; y += 2)
    for (int x = 0; x < 80; ++x) {
      const U8* p = &seq.frames[2][size_t(y) * seq.step + 4 * x];
      const zvtest::Pixel8 own = zvtest::studioYCbCr(p[1], p[2], p[3]);
      for (int c = 1; c < 3; ++c) {
        ASSERT_EQ(own[c], seq.out(x, y, c + 1)) << x << "," << y;
        if (y + 2 < 64) {
          const int sum = seq.out(x, y, c + 1) + seq.out(x, y + 2, c + 1);
          const int mean = (sum / 2) + ((sum & 1) && ((sum / 2) & 1) ? 1 : 0);
          ASSERT_EQ(mean, seq.out(x, y + 1, c + 1)) << x << "," << y + 1;
        }
      }
    }
}

struct BlockRefusal {
  std::string name;
  int x, y, bw, bh;
  int outputStep;  // 0: the frames' own
  float sigma;
};

const BlockRefusal kBlockRefusals[] = {
    {"left_of_the_frame", -2, 0, 16, 16, 0, 8.f},   {"right_of_the_frame", 64, 0, 16, 16, 0, 8.f},
    {"below_the_frame", 0, 48, 16, 16, 0, 8.f},     {"odd_y", 0, 3, 16, 16, 0, 8.f},
    {"one_column", 0, 0, 1, 16, 0, 8.f},            {"one_row", 0, 0, 16, 1, 0, 8.f},
    {"short_output_step", 0, 0, 16, 16, 255, 8.f},  {"not_a_number", 0, 0, 16, 16, 0, std::nanf("")},
};

class ArgbBlockRefusals : public zvtest::VideoRevisionTestWithParam<BlockRefusal> {};

TEST_P(ArgbBlockRefusals, AnswerZeroAndWriteNothing) {
  const BlockRefusal& r = GetParam();
  ArgbSequence seq(64, 48, 9);
  const auto before = seq.output;
  ArgbFrames f = seq.view();
  if (r.outputStep) f.outputStep = r.outputStep;
  DeinterlaceSettings s = blockSettings(false);
  s.sigma = r.sigma;
  EXPECT_EQ(0, drivers::deinterlaceFramesARGBBlock(f, r.x, r.y, r.bw, r.bh, FieldOrder{1, 1}, s));
  EXPECT_EQ(before, seq.output);
}
INSTANTIATE_TEST_SUITE_P(Arguments, ArgbBlockRefusals, ::testing::ValuesIn(kBlockRefusals), zvtest::ParamName());

TEST_F(ArgbBlock, NullFramesAreRefused) {
  ArgbSequence seq(64, 48, 9);
  ArgbFrames f = seq.view();
  f.steps = nullptr;
  EXPECT_EQ(0, drivers::deinterlaceFramesARGBBlock(f, 0, 0, 16, 16, FieldOrder{1, 1}, blockSettings(false)));
  f = seq.view();
  seq.ptrs[4] = nullptr;
  EXPECT_EQ(0, drivers::deinterlaceFramesARGBBlock(f, 0, 0, 16, 16, FieldOrder{1, 1}, blockSettings(false)));
  EXPECT_TRUE(std::all_of(seq.output.begin(), seq.output.end(), [](U8 v) { return v == 9 || v == kAlpha; }));
}

}  // namespace
