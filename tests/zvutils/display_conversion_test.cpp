// Display conversion without colour management: byte order and the 16-bit mapping, the
// converted area and its limits, the resampling rule and the interpolated values, the
// refused inputs and the exception result.
#include "zvutils/display_conversion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "platform/ipp/ipp_memory.h"
#include "tests/support/param_names.h"
#include "tests/zvutils/display_test_images.h"

namespace {

using zvtest::DisplayBuffer;
using zvtest::expectedDisplay;
using zvtest::HostImage;
using zvtest::kUntouched;

// Every pixel of the w x h area shows the host pixel; every other byte is untouched.
void expectPlainDisplay(const HostImage& img, const DisplayBuffer& dst, int w, int h) {
  // The column count comes from the stride and not from w, so padding pixels between the converted
  // area and the end of the row are checked as well. The stride must be a multiple of 4, or the
  // leftover bytes of a row would not be looked at.
  const int columns = dst.rowBytes() / 4;
  for (int y = 0; y < dst.height(); ++y)
    for (int x = 0; x < columns; ++x) {
      const std::uint8_t* p = dst.pixel(x, y);
      if (x < w && y < h) {
        // The channel order is reversed: display byte 0 is compared with host channel 2 (blue) and
        // byte 2 with host channel 0 (red). A failing ASSERT leaves this helper but not the
        // calling test.
        ASSERT_EQ(p[0], expectedDisplay(img.get(x, y, 2), img.sixteen())) << x << "," << y;
        ASSERT_EQ(p[1], expectedDisplay(img.get(x, y, 1), img.sixteen())) << x << "," << y;
        ASSERT_EQ(p[2], expectedDisplay(img.get(x, y, 0), img.sixteen())) << x << "," << y;
        ASSERT_EQ(p[3], 255) << x << "," << y;
      } else {
        for (int i = 0; i < 4; ++i) ASSERT_EQ(p[i], kUntouched) << "outside " << x << "," << y;
      }
    }
  // Writes past the last row land in the guard tail, which the loops above do not reach.
  EXPECT_TRUE(dst.tailIntact());
}

// ---- byte order and the sample mapping -------------------------------------------------

struct PixelCase {
  int type;
  // Host samples at their full width. The extra value is written just for four-sample types and is
  // ignored for the others.
  unsigned r, g, b, extra;
  std::uint8_t blue, green, red;  // expected display bytes 0..2
};
// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of PixelCase.
void PrintTo(const PixelCase& c, std::ostream* os) {
  *os << "type" << c.type << "_" << c.r << "_" << c.g << "_" << c.b << "_" << c.extra;
}

class DisplayPixel : public ::testing::TestWithParam<PixelCase> {};

TEST_P(DisplayPixel, BytesAreBlueGreenRedOpaque) {
  const PixelCase& c = GetParam();
  // Two equal pixels, so that a wrong source step shows: reading four-sample data with a step of
  // three would still get pixel 0 right but shift the channels of pixel 1.
  HostImage img(c.type, 2, 1);
  for (int x = 0; x < 2; ++x) {
    img.set(x, 0, 0, c.r);
    img.set(x, 0, 1, c.g);
    img.set(x, 0, 2, c.b);
    if (img.step() == 4) img.setExtra(x, 0, c.extra);
  }
  PSImage rec = img.record();
  DisplayBuffer dst(8, 1);
  ASSERT_EQ(zv::psImageToDisplay(&rec, dst.data(), 8, 2, 1, 1.0f), 1);
  for (int x = 0; x < 2; ++x) {
    const std::uint8_t* p = dst.pixel(x, 0);
    EXPECT_EQ(p[0], c.blue);
    EXPECT_EQ(p[1], c.green);
    EXPECT_EQ(p[2], c.red);
    EXPECT_EQ(p[3], 255);
  }
}

// The 16-bit cases sit on the edges of the shift: 127 gives 0, 128 gives 1, 32639 gives 254 and
// 32640 gives 255. 32768 needs the separate limit, because 32768 >> 7 is 256 and would wrap to 0
// in a byte.
INSTANTIATE_TEST_SUITE_P(
    Mapping, DisplayPixel,
    ::testing::Values(PixelCase{PS_RGB8, 10, 20, 30, 0, 30, 20, 10},
                      PixelCase{PS_RGB8, 255, 0, 128, 0, 128, 0, 255},
                      // 16-bit: v >> 7 below 32768, else 255
                      PixelCase{PS_RGB16, 32768, 32767, 128, 0, 1, 255, 255},
                      PixelCase{PS_RGB16, 127, 32640, 32639, 0, 254, 255, 0},
                      PixelCase{PS_RGB16, 0, 256, 65535, 0, 255, 2, 0},
                      // four-sample pixels: the extra sample 0 is not shown
                      PixelCase{PS_ARGB8, 1, 2, 3, 77, 3, 2, 1},
                      PixelCase{PS_ARGB16, 256, 384, 32768, 9999, 255, 3, 2}), zvtest::ParamName());

// ---- converted area without resampling ------------------------------------------------

struct AreaCase {
  const char* name;
  int type;
  int imgW, imgH;
  int dstW, dstH;
  int dstRowPixels;  // stride of the display buffer in pixels
  float scale;
  // The smallest of image size, asked size and, for the width, the stride in pixels.
  int expectW, expectH;
};

class DisplayArea : public ::testing::TestWithParam<AreaCase> {};

TEST_P(DisplayArea, WritesTheOverlapOnly) {
  const AreaCase& c = GetParam();
  HostImage img(c.type, c.imgW, c.imgH);
  img.fillRandom(11);
  PSImage rec = img.record();
  // The buffer is as wide as the stride, not as dstW, so columns between the two exist and can be
  // checked for stray writes.
  DisplayBuffer dst(c.dstRowPixels * 4, std::max(c.dstH, 1));
  ASSERT_EQ(zv::psImageToDisplay(&rec, dst.data(), dst.rowBytes(), c.dstW, c.dstH, c.scale), 1);
  expectPlainDisplay(img, dst, c.expectW, c.expectH);
}

// In larger_destination_keeps_outside a 17 x 5 image goes into a 30 x 9 area with 32-pixel rows,
// so columns 17 to 31 and rows 5 to 8 must keep their fill. The scales 0.99f and 1.01f are the
// limits themselves and still count as plain.
INSTANTIATE_TEST_SUITE_P(
    Cases, DisplayArea,
    ::testing::Values(
        AreaCase{"same_size", PS_RGB8, 37, 23, 37, 23, 37, 1.0f, 37, 23},
        AreaCase{"narrower_destination", PS_RGB8, 37, 23, 20, 23, 37, 1.0f, 20, 23},
        AreaCase{"shorter_destination", PS_RGB16, 37, 23, 37, 9, 37, 1.0f, 37, 9},
        AreaCase{"larger_destination_keeps_outside", PS_RGB16, 17, 5, 30, 9, 32, 1.0f, 17, 5},
        AreaCase{"scale_1_005_not_resampled", PS_RGB8, 37, 23, 37, 23, 37, 1.005f, 37, 23},
        AreaCase{"scale_0_99f_not_resampled", PS_ARGB8, 37, 23, 37, 23, 37, 0.99f, 37, 23},
        AreaCase{"scale_1_01f_not_resampled", PS_ARGB16, 37, 23, 37, 23, 37, 1.01f, 37, 23},
        // a stride shorter than the asked width limits the written columns
        AreaCase{"stride_shorter_than_width", PS_RGB8, 37, 23, 37, 23, 11, 1.0f, 11, 23}),
    zvtest::ParamName());

// ---- the resampling rule --------------------------------------------------------------

struct RuleCase {
  float scale;
  // Expected both from the predicate and from the pixels, so the two cannot drift apart.
  bool resamples;
};

class ResampleRule : public ::testing::TestWithParam<RuleCase> {};

TEST_P(ResampleRule, OnlyOutsideOnePercent) {
  EXPECT_EQ(zv::displayResamples(GetParam().scale), GetParam().resamples);
  // A resampled view of a random image differs from the plain one somewhere.
  HostImage img(PS_RGB8, 40, 30);
  // Random content is needed here: on a flat image a resampled view would equal the plain one and
  // the comparison below would prove nothing.
  img.fillRandom(5);
  PSImage rec = img.record();
  DisplayBuffer plain(160, 30), shown(160, 30);
  ASSERT_EQ(zv::psImageToDisplay(&rec, plain.data(), 160, 40, 30, 1.0f), 1);
  ASSERT_EQ(zv::psImageToDisplay(&rec, shown.data(), 160, 40, 30, GetParam().scale), 1);
  // Works in both directions: equal bytes are required when the scale is within the limits, and at
  // least one different byte when it is not.
  EXPECT_EQ(plain.bytes() != shown.bytes(), GetParam().resamples);
}

INSTANTIATE_TEST_SUITE_P(Scales, ResampleRule,
                         ::testing::Values(RuleCase{1.0f, false}, RuleCase{1.005f, false},
                                           RuleCase{0.995f, false}, RuleCase{0.99f, false},
                                           RuleCase{1.01f, false}, RuleCase{0.5f, true},
                                           RuleCase{1.02f, true}, RuleCase{0.98f, true},
                                           RuleCase{2.0f, true}), zvtest::ParamName());

// ---- resampled values -----------------------------------------------------------------

class DisplayResampled : public ::testing::TestWithParam<int> {};

// Half scale samples the source at (2x, 2y): the pixels there, exactly.
TEST_P(DisplayResampled, HalfScalePicksEverySecondPixel) {
  // Odd sizes make the last display pixel meet the last source pixel: column 20 reads source
  // column 40 of 41, and row 13 reads source row 26 of 27.
  HostImage img(GetParam(), 41, 27);
  img.fillRandom(3);
  PSImage rec = img.record();
  DisplayBuffer dst(21 * 4, 14);
  ASSERT_EQ(zv::psImageToDisplay(&rec, dst.data(), dst.rowBytes(), 21, 14, 0.5f), 1);
  for (int y = 0; y < 14; ++y)
    for (int x = 0; x < 21; ++x) {
      const std::uint8_t* p = dst.pixel(x, y);
      ASSERT_EQ(p[0], expectedDisplay(img.get(2 * x, 2 * y, 2), img.sixteen()));
      ASSERT_EQ(p[1], expectedDisplay(img.get(2 * x, 2 * y, 1), img.sixteen()));
      ASSERT_EQ(p[2], expectedDisplay(img.get(2 * x, 2 * y, 0), img.sixteen()));
      ASSERT_EQ(p[3], 255);
    }
  EXPECT_TRUE(dst.tailIntact());
}

// Double scale on a horizontal ramp: odd columns are the mean of their neighbours
// (halves up), the last column repeats the edge.
TEST_P(DisplayResampled, DoubleScaleInterpolatesLinearly) {
  HostImage img(GetParam(), 4, 3);
  const unsigned ramp[4] = {0, 10, 20, 31};
  // Multiplying by 128 undoes the shift by 7, so one set of expected bytes serves both sample
  // widths. The order of the steps matters: the mean of 20 * 128 and 31 * 128 is 3264, which
  // shifted gives 25, while the mean of the bytes, 25.5, rounds up to the expected 26.
  const unsigned unit = img.sixteen() ? 128 : 1;
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) {
      img.set(x, y, 0, ramp[x] * unit);
      // Green falls while red rises, which pins the rounding: 174.5 must become 175, where
      // rounding halves to even would give 174.
      img.set(x, y, 1, (200 - ramp[x]) * unit);
      img.set(x, y, 2, 7 * unit);
    }
  PSImage rec = img.record();
  DisplayBuffer dst(8 * 4, 6);
  ASSERT_EQ(zv::psImageToDisplay(&rec, dst.data(), dst.rowBytes(), 8, 6, 2.0f), 1);
  // Column x samples the source at x / 2. Column 5 is at 2.5, between 20 and 31, and column 7 is
  // at 3.5, where no right neighbour exists and the edge value 31 is repeated.
  const std::uint8_t red[8] = {0, 5, 10, 15, 20, 26, 31, 31};
  const std::uint8_t green[8] = {200, 195, 190, 185, 180, 175, 169, 169};
  // The source rows are equal, so the six display rows must be equal too, including row 5, which
  // samples at 2.5, below the last source row.
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 8; ++x) {
      const std::uint8_t* p = dst.pixel(x, y);
      EXPECT_EQ(p[2], red[x]) << x << "," << y;
      EXPECT_EQ(p[1], green[x]) << x << "," << y;
      EXPECT_EQ(p[0], 7) << x << "," << y;
      EXPECT_EQ(p[3], 255);
    }
}

// The temporary full-size image falls back to the heap when the aligned allocator fails.
TEST_P(DisplayResampled, TemporaryFallsBackToTheHeap) {
  HostImage img(GetParam(), 41, 27);
  img.fillRandom(8);
  PSImage rec = img.record();
  // The expected picture is made before the allocator is told to fail, so equal bytes mean that
  // the fallback changes nothing in the result.
  DisplayBuffer expected(21 * 4, 14), dst(21 * 4, 14);
  ASSERT_EQ(zv::psImageToDisplay(&rec, expected.data(), expected.rowBytes(), 21, 14, 0.5f), 1);
  zvIppFailAllocations(1);
  const int result = zv::psImageToDisplay(&rec, dst.data(), dst.rowBytes(), 21, 14, 0.5f);
  // Reset before the checks. The setting lives outside this test's objects and would otherwise
  // carry over into later allocations.
  zvIppFailAllocations(0);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(dst.bytes(), expected.bytes());
}

INSTANTIATE_TEST_SUITE_P(Types, DisplayResampled,
                         ::testing::Values(int(PS_RGB8), int(PS_RGB16), int(PS_ARGB8), int(PS_ARGB16)),
                         zvtest::ParamName());

// ---- refused inputs -------------------------------------------------------------------

struct RefusedCase {
  const char* name;
  // The defaults describe a valid 6 x 4 conversion with a display stride of 6 * 4 = 24 bytes. A
  // case changes just what it needs for the refusal, so the result can be traced to that input.
  int type = PS_RGB8;
  bool nullImage = false, nullData = false, nullDst = false;
  int width = 6, height = 4;
  // HostImage pads its rows by 10 bytes, so a 6-pixel PS_RGB8 row has a stride of 28. A delta of
  // -11 makes 17, one byte short of the 18 that the pixels need.
  int rowBytesDelta = 0;  // added to the image's stride
  int dstW = 6, dstH = 4, dstRowBytes = 24;
  float scale = 1.0f;
};

RefusedCase refused(const char* name) { RefusedCase c; c.name = name; return c; }

class DisplayRefused : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(DisplayRefused, ReturnsMinus3AndWritesNothing) {
  const RefusedCase& c = GetParam();
  // Types for which psChannels does not give 3 are built as PS_RGB8, so that real pixels stand
  // behind the record. The type under test is put into the record afterwards.
  HostImage img(psChannels(c.type) == 3 ? c.type : PS_RGB8, 6, 4);
  img.fillRandom(1);
  PSImage rec = img.record();
  rec.type = c.type;
  rec.width = c.width;
  rec.height = c.height;
  rec.rowBytes += c.rowBytesDelta;
  if (c.nullData) rec.data = nullptr;
  // Sized for the default area whatever the case asks for, and compared below including its guard
  // tail.
  DisplayBuffer dst(24, 4);
  const int result = zv::psImageToDisplay(c.nullImage ? nullptr : &rec, c.nullDst ? nullptr : dst.data(),
                                          c.dstRowBytes, c.dstW, c.dstH, c.scale);
  EXPECT_EQ(result, zv::kDisplayRefused);
  for (std::uint8_t b : dst.bytes()) ASSERT_EQ(b, kUntouched);
}

std::vector<RefusedCase> refusedCases() {
  std::vector<RefusedCase> v;
  for (int type : {7, 8, 0, 2, 4, 9, -1}) {
    // These cases share one name; the index added by the name generator of the suite keeps the
    // test names unique, as GoogleTest requires.
    RefusedCase c = refused("type");
    c.type = type;
    v.push_back(c);
  }
  { auto c = refused("null_image"); c.nullImage = true; v.push_back(c); }
  { auto c = refused("null_data"); c.nullData = true; v.push_back(c); }
  { auto c = refused("null_destination"); c.nullDst = true; v.push_back(c); }
  { auto c = refused("zero_width"); c.width = 0; v.push_back(c); }
  { auto c = refused("negative_height"); c.height = -1; v.push_back(c); }
  { auto c = refused("stride_shorter_than_row"); c.rowBytesDelta = -11; v.push_back(c); }
  { auto c = refused("zero_destination_width"); c.dstW = 0; v.push_back(c); }
  { auto c = refused("zero_destination_height"); c.dstH = 0; v.push_back(c); }
  { auto c = refused("destination_stride_below_a_pixel"); c.dstRowBytes = 3; v.push_back(c); }
  { auto c = refused("zero_scale"); c.scale = 0.0f; v.push_back(c); }
  { auto c = refused("negative_scale"); c.scale = -0.5f; v.push_back(c); }
  { auto c = refused("infinite_scale"); c.scale = std::numeric_limits<float>::infinity(); v.push_back(c); }
  // NaN is neither above nor below the resampling limits: it once passed for no resampling.
  { auto c = refused("nan_scale"); c.scale = std::numeric_limits<float>::quiet_NaN(); v.push_back(c); }
  { auto c = refused("odd_stride_16"); c.type = PS_RGB16; c.rowBytesDelta = 1; v.push_back(c); }
  return v;
}

INSTANTIATE_TEST_SUITE_P(Inputs, DisplayRefused, ::testing::ValuesIn(refusedCases()),
                         [](const ::testing::TestParamInfo<RefusedCase>& info) {
                           return std::string(info.param.name) + "_" + std::to_string(info.index);
                         });

// A temporary image that cannot be had ends as -1001, not as an escaping exception. The
// source is never read: the allocation fails first.
TEST(DisplayException, UnallocatableTemporaryGivesMinus1001) {
  unsigned char pixels[16] = {};
  // Chosen so that the source stride still fits an int: 3 * 2^29 is 1610612736. At four bytes a
  // pixel, one display row of this width would take 2^31 bytes, one more than the largest int.
  const int width = 1 << 29;
  PSImage rec{PS_RGB8, 0, pixels, width * 3, width, 1, 0};
  DisplayBuffer dst(16, 2);
  // The scale of 0.5 matters, as the temporary belongs to resampling.
  EXPECT_EQ(zv::psImageToDisplay(&rec, dst.data(), 16, 4, 2, 0.5f), zv::kDisplayException);
  for (std::uint8_t b : dst.bytes()) ASSERT_EQ(b, kUntouched);
}

}  // namespace
