// Auto-level previews: the brightening gain and its rounding, the chroma stretches (one
// plane with deviations both ways, the pair with deviations above 128 only), the five
// preview modes on YCbCr and on G with halved colour differences, the refused modes, the
// channel views, and the image left alone when planes cannot be had.
#include "zvutils/auto_level.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "platform/ipp/ipp_memory.h"
#include "platform/ipp/ipp_ycbcr.h"
#include "tests/support/param_names.h"

namespace {

// round(v g / 8) with ties to even, saturated: the reference for both gains.
std::uint8_t scaled(unsigned v, unsigned g) {
  // The gain g counts eighths, so v * g / 8 is worked out in integers. The remainder r shows the
  // rounding: above 4 goes up, and exactly 4 is a tie that goes up only from an odd quotient. 12 *
  // 1 gives q = 1, r = 4 and becomes 2, while 4 * 9 = 36 gives q = 4, r = 4 and stays 4.
  const unsigned p = v * g;
  unsigned q = p / 8;
  const unsigned r = p % 8;
  if (r > 4 || (r == 4 && (q & 1))) ++q;
  // The limit has to come before the narrowing: 255 * 15 / 8 rounds to 478, which would wrap to
  // 222 as a byte instead of saturating at 255.
  return std::uint8_t(std::min(q, 255u));
}

// An RGB test image whose rows carry 5 bytes of padding. The padding is preset to 0xEE, so a write
// beyond the pixels of a row shows up. Copies own their bytes, which lets the tests keep a
// snapshot before an in-place call.
struct Rgb {
  int width, height, rowBytes;
  std::vector<std::uint8_t> bytes;
  Rgb(int w, int h) : width(w), height(h), rowBytes(w * 3 + 5), bytes(std::size_t(rowBytes) * h, 0xEE) {}
  // There is no bounds check, so x equal to width addresses the padding. The method is not const,
  // so reading a const image takes a non-const copy first.
  std::uint8_t& at(int x, int y, int c) { return bytes[std::size_t(y) * rowBytes + 3 * x + c]; }
};

// ---- brightening ----------------------------------------------------------------------

struct LevelCase {
  const char* name;
  // Even columns take a and odd columns take b. With 8 columns both occur equally often, so a
  // channel mean is exactly (a + b) / 2: blue 60 and 68 average 64.
  std::uint8_t a[3], b[3];  // the two pixel values, alternating by column
  float target;
  // The gain is in eighths, so 15 means a factor of 1.875. The value 0 is a marker of the table
  // and not a factor; multiplying by it would turn the image black.
  int gain;                 // expected g; 0 = unchanged
};

class PreviewAutoLevel : public ::testing::TestWithParam<LevelCase> {};

// Checks the result, the pixels and the padding together. The result is 1 even for the rows whose
// image stays unchanged, so it says that the request was accepted and not that something was
// written.
TEST_P(PreviewAutoLevel, GainFromLargestChannelMean) {
  const LevelCase& c = GetParam();
  Rgb img(8, 5);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 8; ++x)
      for (int ch = 0; ch < 3; ++ch) img.at(x, y, ch) = (x % 2 ? c.b : c.a)[ch];
  const std::vector<std::uint8_t> before = img.bytes;
  EXPECT_EQ(zv::previewAutoLevel(img.bytes.data(), img.rowBytes, 8, 5, c.target), 1);
  for (int y = 0; y < 5; ++y) {
    for (int x = 0; x < 8; ++x)
      for (int ch = 0; ch < 3; ++ch) {
        // The input value is taken from the table again because the call has already overwritten
        // the image.
        const unsigned v = (x % 2 ? c.b : c.a)[ch];
        ASSERT_EQ(img.at(x, y, ch), c.gain ? scaled(v, c.gain) : v) << x << " " << ch;
      }
    // The pixels fill 8 * 3 = 24 bytes of a row; bytes 24 to 28 are padding and must still hold
    // the fill value.
    for (int i = 24; i < img.rowBytes; ++i) ASSERT_EQ(img.bytes[std::size_t(y) * img.rowBytes + i], 0xEE);
  }
}

// Ordered comparisons with NaN are false, so a range test such as target <= mean does not catch it
// by itself.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// The rows fit f = target / (mean + 1), with 8 f cut to an integer: 8 * 128 / 65 = 15.75 gives 15
// and 8 * 115 / 101 = 9.1 gives 9. For the black image the divisor is 1, and 8 * 50 = 400 is
// capped at 250.
INSTANTIATE_TEST_SUITE_P(
    Cases, PreviewAutoLevel,
    ::testing::Values(
        // brightest mean 64, target 128: f just below 2, g = 15
        LevelCase{"mean64_target128", {64, 32, 10}, {64, 32, 10}, 128.0f, 15},
        // the largest mean decides, whichever channel holds it
        LevelCase{"blue_holds_the_largest_mean", {10, 32, 60}, {10, 32, 68}, 128.0f, 15},
        // mean 100, target 115: g = 9; 4 -> 4.5 -> 4 and 196 -> 220.5 -> 220 (ties to even)
        LevelCase{"ties_to_even", {4, 0, 0}, {196, 0, 0}, 115.0f, 9},
        LevelCase{"gain_capped_at_250_and_saturated", {1, 2, 0}, {1, 2, 0}, 1.0e6f, 250},
        LevelCase{"target_below_mean_unchanged", {64, 32, 10}, {64, 32, 10}, 60.0f, 0},
        LevelCase{"target_equal_to_mean_unchanged", {64, 64, 64}, {64, 64, 64}, 64.0f, 0},
        LevelCase{"black_image_large_target", {0, 0, 0}, {0, 0, 0}, 50.0f, 250},
        // grey 50, target 100: g = 15, 50 -> 93.75 -> 94
        LevelCase{"grey50_target100", {50, 50, 50}, {50, 50, 50}, 100.0f, 15}),
    zvtest::ParamName());

// An empty image has nothing to do; a missing one (AutoLevelRefused) is refused.
TEST(PreviewAutoLevelEdges, EmptyImageReturns1) {
  // One real pixel with a valid stride of 3 is passed, so the zero width or height is the only
  // unusual argument. Target 200 lies far above the pixel's values, so a brightening that ran
  // would show in pixel[0].
  std::uint8_t pixel[3] = {1, 2, 3};
  EXPECT_EQ(zv::previewAutoLevel(pixel, 3, 0, 1, 200.0f), 1);
  EXPECT_EQ(zv::previewAutoLevel(pixel, 3, 1, 0, 200.0f), 1);
  EXPECT_EQ(pixel[0], 1);
}

// Unusable strides and targets: the refusal result and the image as it was (the
// primitives' statuses were once ignored, so a short or negative stride answered 1).
enum class Preview { Brightening, YCbCr, GDbDr, Channels };

struct RefusedCase {
  const char* name;
  Preview preview;
  int mode;        // of the mode functions (their level or target is 40)
  // The pixels of a row take 11 * 3 = 33 bytes, so 32 is the largest stride that is too short.
  int rowBytes;    // of an 11 x 7 image whose rows are 38 bytes apart
  float target;    // of the brightening
  // These are the sizes handed to the function. The buffer itself stays 11 x 7, whatever a row
  // puts here.
  int width = 11, height = 7;
  bool noImage = false;  // a null buffer
};

class AutoLevelRefused : public ::testing::TestWithParam<RefusedCase> {};

// One body serves the four entry points, so a row names the function and only the arguments it
// needs. For the mode functions the row's target goes unused, and for the brightening the mode
// does.
TEST_P(AutoLevelRefused, AnswersTheRefusalAndChangesNothing) {
  const RefusedCase& c = GetParam();
  Rgb img(11, 7);
  // The bytes vary from 20 to 109, so the channel means lie below the brightening target of 200. A
  // call that went ahead instead of refusing would therefore alter the image.
  for (std::size_t i = 0; i < img.bytes.size(); ++i) img.bytes[i] = std::uint8_t(20 + i % 90);
  const std::vector<std::uint8_t> before = img.bytes;
  // A negative stride walks up from the last row, inside the buffer.
  std::uint8_t* first = c.rowBytes < 0 ? img.bytes.data() + std::size_t(img.rowBytes) * 6 : img.bytes.data();
  // This comes after the stride has chosen the starting row, so the null pointer replaces either
  // choice.
  if (c.noImage) first = nullptr;
  const int w = c.width, h = c.height;
  // The refusal result is 0, as the null-image checks further down show, so the starting value of
  // -1 cannot pass for an answer.
  int result = -1;
  switch (c.preview) {
    case Preview::Brightening: result = zv::previewAutoLevel(first, c.rowBytes, w, h, c.target); break;
    case Preview::YCbCr: result = zv::rgbToYCbCrAutoLevel(first, c.rowBytes, w, h, c.mode, 40); break;
    case Preview::GDbDr: result = zv::rgbToGDbDrAutoLevel(first, c.rowBytes, w, h, c.mode, 40); break;
    case Preview::Channels: result = zv::rgbAutoLevel(first, c.rowBytes, w, h, c.mode, 40); break;
  }
  EXPECT_EQ(result, zv::kAutoLevelRefused);
  // The whole buffer is compared, padding included, so a partial write before the refusal is
  // noticed too.
  EXPECT_EQ(img.bytes, before);
}

// The strides cover one byte too short, far too short, zero and negative. The sizes include
// INT_MIN, which has no positive counterpart in int, so code that negates a height to test it
// would overflow.
INSTANTIATE_TEST_SUITE_P(
    Cases, AutoLevelRefused,
    ::testing::Values(RefusedCase{"nanTarget", Preview::Brightening, 0, 38, kNaN},
                      RefusedCase{"infiniteTarget", Preview::Brightening, 0, 38, std::numeric_limits<float>::infinity()},
                      RefusedCase{"shortRows", Preview::Brightening, 0, 32, 200.0f},
                      RefusedCase{"zeroStride", Preview::Brightening, 0, 0, 200.0f},
                      RefusedCase{"negativeStride", Preview::Brightening, 0, -38, 200.0f},
                      RefusedCase{"shortRowsYCbCr0", Preview::YCbCr, 0, 32, 0.0f},
                      RefusedCase{"shortRowsYCbCr1", Preview::YCbCr, 1, 32, 0.0f},
                      RefusedCase{"negativeStrideYCbCr2", Preview::YCbCr, 2, -38, 0.0f},
                      RefusedCase{"zeroStrideYCbCr3", Preview::YCbCr, 3, 0, 0.0f},
                      RefusedCase{"shortRowsYCbCr4", Preview::YCbCr, 4, 1, 0.0f},
                      RefusedCase{"negativeStrideGDbDr2", Preview::GDbDr, 2, -38, 0.0f},
                      RefusedCase{"shortRowsGDbDr3", Preview::GDbDr, 3, 32, 0.0f},
                      RefusedCase{"negativeStrideChannels1", Preview::Channels, 1, -38, 0.0f},
                      RefusedCase{"shortRowsChannels0", Preview::Channels, 0, 32, 0.0f},
                      RefusedCase{"nullImage", Preview::Brightening, 0, 38, 200.0f, 11, 7, true},
                      RefusedCase{"widthMinusOne", Preview::Brightening, 0, 38, 200.0f, -1, 7},
                      RefusedCase{"heightMinusOne", Preview::Brightening, 0, 38, 200.0f, 11, -1},
                      RefusedCase{"nullImageYCbCr1", Preview::YCbCr, 1, 38, 0.0f, 11, 7, true},
                      RefusedCase{"widthMinusOneYCbCr0", Preview::YCbCr, 0, 38, 0.0f, -1, 7},
                      RefusedCase{"heightIntMinGDbDr2", Preview::GDbDr, 2, 38, 0.0f, 11, INT_MIN},
                      RefusedCase{"nullImageGDbDr3", Preview::GDbDr, 3, 38, 0.0f, 11, 7, true},
                      RefusedCase{"nullImageChannels1", Preview::Channels, 1, 38, 0.0f, 11, 7, true},
                      RefusedCase{"heightMinusOneChannels0", Preview::Channels, 0, 38, 0.0f, 11, -1}),
    zvtest::ParamName());

// ---- chroma stretch of one plane -------------------------------------------------------

struct GainCase {
  const char* name;
  std::uint8_t a, b;  // alternating plane values
  int level;
  int result;
  // The expected result is max(v - t, 0) * m / 8, with m in eighths. m = 8 with t = 0 is the
  // identity and therefore looks the same as m = 0, although the stretch is applied.
  int m, t;           // expected stretch; m = 0: unchanged
};

class ChromaAutoGain : public ::testing::TestWithParam<GainCase> {};

TEST_P(ChromaAutoGain, StretchAround128) {
  const GainCase& c = GetParam();
  // A step of 13 leaves three padding bytes after the 10 samples of a row. The even width gives a
  // and b equal shares, so a deviation found only in the a columns counts half in the mean.
  const int w = 10, h = 4, step = 13;
  std::vector<std::uint8_t> plane(std::size_t(step) * h, 0xEE);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) plane[std::size_t(y) * step + x] = x % 2 ? c.b : c.a;
  const std::vector<std::uint8_t> before = plane;
  EXPECT_EQ(zv::chromaAutoGain(plane.data(), step, IppiSize{w, h}, c.level), c.result);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < step; ++x) {
      const std::size_t i = std::size_t(y) * step + x;
      const unsigned v = before[i];
      // The subtraction stops at 0 because v is unsigned and would wrap below t. With m = 53 and t
      // = 109, 132 becomes 23 * 53 / 8 = 152 and 128 becomes 19 * 53 / 8 = 126, so a distance of 4
      // grows to 26. Padding is expected back as it was.
      const unsigned expected = x >= w || !c.m ? v : scaled(v > unsigned(c.t) ? v - c.t : 0, c.m);
      ASSERT_EQ(plane[i], expected) << c.name << " x " << x;
    }
}

// The rows fit k = level / (D + 1), m = 8 k cut to an integer and at most 120, and t = 128 - 1024
// / m in integer division. For m = 40 that is 128 - 25 = 103. This t keeps 128 near its place: 25
// * 40 / 8 = 125.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChromaAutoGain,
    ::testing::Values(
        // deviation mean 2 above 128, level 20: k = 6.67, m = 53, t = 109
        GainCase{"mean_deviation_2_level_20", 132, 128, 20, 1, 53, 109},
        // deviations below 128 count too: D = 4, k = 4, m = 32, t = 96
        GainCase{"deviation_below", 120, 128, 20, 1, 32, 96},
        // the larger of the two means decides: A = 1, B = 3 -> D = 3, k = 5, m = 40, t = 103
        GainCase{"both_ways_larger_wins", 130, 122, 20, 1, 40, 103},
        // strong stretch capped at m = 120, t = 120
        GainCase{"cap_at_120", 129, 128, 1000, 1, 120, 120},
        // k = 20 / 21 <= 1.12: unchanged
        GainCase{"weak_stretch_skipped", 168, 128, 20, 1, 0, 0},
        GainCase{"level_0_refused", 132, 128, 0, 0, 0, 0},
        GainCase{"negative_level_refused", 132, 128, -3, 0, 0, 0},
        // a neutral plane: D = 0, so k = level; 16 gives m = 120, t = 120 and 8 * 15 = 120
        GainCase{"neutral_level16_gives_120", 128, 128, 16, 1, 120, 120},
        GainCase{"neutral_level1_unchanged", 128, 128, 1, 1, 0, 0},
        // D = 35.5, k = 41 / 36.5 = 1.1233 just above 1.12: m = 8, t = 0, no change
        GainCase{"just_above_1_12_is_factor_8", 163, 164, 41, 1, 0, 0}),
    zvtest::ParamName());

// ---- common stretch of both chroma planes ---------------------------------------------

struct PairCase {
  const char* name;
  // Each plane is filled with one value, so its mean deviation is simply the distance of that
  // value from 128.
  std::uint8_t cb, cr;
  int level;
  int result;
  int m, t;
};

class ChromaPairAutoGain : public ::testing::TestWithParam<PairCase> {};

// Both planes must get the same m and t, taken from the larger upward deviation. Separate
// stretches would change the balance between Cb and Cr and with it the hue.
TEST_P(ChromaPairAutoGain, OnlyDeviationsAbove128Count) {
  const PairCase& c = GetParam();
  const int w = 6, h = 3, step = 8;
  std::vector<std::uint8_t> cb(std::size_t(step) * h, c.cb), cr(std::size_t(step) * h, c.cr);
  EXPECT_EQ(zv::chromaPairAutoGain(cb.data(), cr.data(), step, IppiSize{w, h}, c.level), c.result);
  auto expect = [&](std::uint8_t v) {
    // Values at or below t end at 0. In the first row Cb 100 lies under t = 109 and becomes 0,
    // while Cr 130 becomes 21 * 53 / 8 = 139.
    return c.m ? scaled(v > c.t ? v - c.t : 0, c.m) : v;
  };
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      ASSERT_EQ(cb[std::size_t(y) * step + x], expect(c.cb));
      ASSERT_EQ(cr[std::size_t(y) * step + x], expect(c.cr));
    }
}

// In the second row D = 4 comes from Cb, so k = 20 / 5 = 4. Cb 132 becomes 36 * 4 = 144, and Cr
// 129 follows with 33 * 4 = 132.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChromaPairAutoGain,
    ::testing::Values(
        // Cb far below 128 does not count; Cr 2 above: D = 2, m = 53, t = 109 on both
        PairCase{"below_128_ignored", 100, 130, 20, 1, 53, 109},
        PairCase{"larger_of_the_two", 132, 129, 20, 1, 32, 96},
        PairCase{"weak_stretch_skipped", 148, 128, 20, 1, 0, 0},
        PairCase{"level_0_refused", 100, 130, 0, 0, 0, 0}),
    zvtest::ParamName());

// ---- preview modes --------------------------------------------------------------------

// BT.601 studio-range components, written out from their definition.
std::uint8_t lumaOf(int r, int g, int b) { return std::uint8_t((16843 * r + 33030 * g + 6423 * b + 32768) / 65536 + 16); }
// The weights are scaled by 65536 and add up to 0, so equal channels give exactly 128. The offset
// 128 * 65536 is added before the division to keep the numerator positive; otherwise the
// truncation toward zero would round negative differences the wrong way. For byte inputs the
// result runs from 16 to 240.
std::uint8_t cbOf(int r, int g, int b) {
  return std::uint8_t(std::clamp((-9699 * r - 19071 * g + 28770 * b + 32768 + 128 * 65536) / 65536, 0, 255));
}

// The same seed repeats the same image, but the standard leaves the distribution's algorithm to
// the library. Tests should therefore derive their expectations from the image and not from fixed
// numbers. lo and hi bound the channel means, which decides whether a given target can brighten
// the image.
Rgb randomImage(unsigned seed, int lo = 0, int hi = 255) {
  Rgb img(11, 7);
  std::mt19937 gen(seed);
  std::uniform_int_distribution<int> dist(lo, hi);
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 11; ++x)
      for (int c = 0; c < 3; ++c) img.at(x, y, c) = std::uint8_t(dist(gen));
  return img;
}

// Shared by the YCbCr and the G, Db, Dr mode tests. It has no name member, so the PrintTo overload
// below supplies a readable text; googletest finds it by argument-dependent lookup.
struct ModeCase {
  int mode, level, result;
  bool changes;
};
void PrintTo(const ModeCase& c, std::ostream* os) { *os << "mode" << c.mode << "_level" << c.level; }

class PreviewModes : public ::testing::TestWithParam<ModeCase> {};

TEST_P(PreviewModes, ResultAndWhetherTheImageChanges) {
  const ModeCase& c = GetParam();
  // Values from 20 to 120 put each channel mean in that range too. In mode 0 the levels 0 and 1
  // therefore lie below the mean and change nothing, while level 200 lies above it and must
  // brighten.
  Rgb img = randomImage(31, 20, 120);
  const std::vector<std::uint8_t> before = img.bytes;
  EXPECT_EQ(zv::rgbToYCbCrAutoLevel(img.bytes.data(), img.rowBytes, 11, 7, c.mode, c.level), c.result);
  EXPECT_EQ(img.bytes != before, c.changes);
  // Row padding is never written.
  for (int y = 0; y < 7; ++y)
    for (int i = 33; i < img.rowBytes; ++i) ASSERT_EQ(img.bytes[std::size_t(y) * img.rowBytes + i], 0xEE);
}

// Modes -1 and 5 sit just outside the accepted 0 to 4. Modes 1 to 3 change the image even at level
// 0, because the view itself replaces the pixels before a level matters.
INSTANTIATE_TEST_SUITE_P(Cases, PreviewModes,
                         ::testing::Values(ModeCase{-1, 128, 0, false}, ModeCase{5, 128, 0, false},
                                           ModeCase{1000, 0, 0, false}, ModeCase{0, 1, 1, false},
                                           ModeCase{0, 0, 1, false}, ModeCase{0, 200, 1, true},
                                           ModeCase{1, 0, 1, true}, ModeCase{2, 0, 1, true},
                                           ModeCase{3, 0, 1, true}, ModeCase{4, 30, 1, true}),
                         zvtest::ParamName());

TEST(PreviewModesValues, Mode0IsTheBrightening) {
  // With values up to 90 and a target of 150 the gain is certain to act, so the comparison is not
  // between two untouched images.
  Rgb a = randomImage(5, 0, 90), b = a;
  ASSERT_EQ(zv::rgbToYCbCrAutoLevel(a.bytes.data(), a.rowBytes, 11, 7, 0, 150), 1);
  ASSERT_EQ(zv::previewAutoLevel(b.bytes.data(), b.rowBytes, 11, 7, 150.0f), 1);
  EXPECT_EQ(a.bytes, b.bytes);
}

TEST(PreviewModesValues, Mode1ShowsLumaInEveryChannel) {
  Rgb img = randomImage(7);
  const Rgb before = img;
  ASSERT_EQ(zv::rgbToYCbCrAutoLevel(img.bytes.data(), img.rowBytes, 11, 7, 1, 0), 1);
  // A second copy is needed because at() cannot be called on the const snapshot.
  Rgb orig = before;
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 11; ++x) {
      const std::uint8_t yv = lumaOf(orig.at(x, y, 0), orig.at(x, y, 1), orig.at(x, y, 2));
      for (int c = 0; c < 3; ++c) ASSERT_EQ(img.at(x, y, c), yv) << x << "," << y;
    }
  // With a level above 1 the grey image is then brightened towards it.
  Rgb bright = before, grey = img;
  // One call with a level must equal two steps: the view at level 0, already in grey, and then the
  // brightening. Luma reaches at most 235, so the target of 250 lies above the grey mean.
  ASSERT_EQ(zv::rgbToYCbCrAutoLevel(bright.bytes.data(), bright.rowBytes, 11, 7, 1, 250), 1);
  zv::previewAutoLevel(grey.bytes.data(), grey.rowBytes, 11, 7, 250.0f);
  EXPECT_EQ(bright.bytes, grey.bytes);
}

TEST(PreviewModesValues, Mode3ShowsCbUnstretchedAtLevel0AndStretchedAbove1) {
  Rgb img = randomImage(9);
  const Rgb before = img;
  ASSERT_EQ(zv::rgbToYCbCrAutoLevel(img.bytes.data(), img.rowBytes, 11, 7, 3, 0), 1);
  // This plane has no padding, so its step is 11. It first serves as the expected view at level 0
  // and is then stretched in place to give the expected view at level 40.
  std::vector<std::uint8_t> cb(11 * 7);
  Rgb orig = before;
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 11; ++x) {
      cb[std::size_t(y) * 11 + x] = cbOf(orig.at(x, y, 0), orig.at(x, y, 1), orig.at(x, y, 2));
      for (int c = 0; c < 3; ++c) ASSERT_EQ(img.at(x, y, c), cb[std::size_t(y) * 11 + x]) << x << "," << y;
    }
  Rgb stretched = before;
  ASSERT_EQ(zv::rgbToYCbCrAutoLevel(stretched.bytes.data(), stretched.rowBytes, 11, 7, 3, 40), 1);
  // The stretch is taken from chromaAutoGain itself, whose numbers the ChromaAutoGain cases pin
  // down. This test therefore covers the link between mode 3 and that function.
  ASSERT_EQ(zv::chromaAutoGain(cb.data(), 11, IppiSize{11, 7}, 40), 1);
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 11; ++x)
      for (int c = 0; c < 3; ++c) ASSERT_EQ(stretched.at(x, y, c), cb[std::size_t(y) * 11 + x]);
}

// Mode 2 on a grey image: no chroma, Y set to 128, so every pixel is the grey of Y 128.
TEST(PreviewModesValues, Mode2OnGreyGivesUniformMidGrey) {
  Rgb img(11, 7);
  // The grey levels run from 0 to 206, so a uniform result shows that the original brightness is
  // really replaced.
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 11; ++x)
      for (int c = 0; c < 3; ++c) img.at(x, y, c) = std::uint8_t(x * 20 + y);
  ASSERT_EQ(zv::rgbToYCbCrAutoLevel(img.bytes.data(), img.rowBytes, 11, 7, 2, 0), 1);
  // 1.164 (128 - 16) = 130.4 -> 130 on every channel
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 11; ++x)
      for (int c = 0; c < 3; ++c) ASSERT_EQ(img.at(x, y, c), 130) << x << "," << y;
}

// Mode 2 with a level: the colour differences grow around the mid grey.
TEST(PreviewModesValues, Mode2StretchWidensChroma) {
  Rgb img(11, 7);
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 11; ++x) {
      // A light red cast, 12 above green and blue. It lifts Cr above 128, while cbOf gives 126 for
      // Cb, so there is an upward deviation to stretch.
      img.at(x, y, 0) = 140;
      img.at(x, y, 1) = 128;
      img.at(x, y, 2) = 128;
    }
  Rgb flat = img, stretched = img;
  ASSERT_EQ(zv::rgbToYCbCrAutoLevel(flat.bytes.data(), flat.rowBytes, 11, 7, 2, 0), 1);
  ASSERT_EQ(zv::rgbToYCbCrAutoLevel(stretched.bytes.data(), stretched.rowBytes, 11, 7, 2, 40), 1);
  // The image is uniform, so one pixel stands for all. Red minus green measures the colour apart
  // from the brightness, which mode 2 sets to a fixed value.
  const int flatSpread = flat.at(0, 0, 0) - flat.at(0, 0, 1);
  const int stretchedSpread = stretched.at(0, 0, 0) - stretched.at(0, 0, 1);
  EXPECT_GT(flatSpread, 0);
  // Asking for more than twice the spread leaves room for rounding in the conversions and still
  // fails if the level is ignored.
  EXPECT_GT(stretchedSpread, 2 * flatSpread);
}

// The two component families of the preview modes.
enum class Components { YCbCr, GDbDr };
void PrintTo(Components c, std::ostream* os) { *os << (c == Components::YCbCr ? "YCbCr" : "GDbDr"); }

// Gives both families one call form, so a test can take the family as a parameter. The image is
// changed in place and the function's own result is passed on.
int componentModes(Components c, Rgb& img, int mode, int level) {
  return c == Components::YCbCr
             ? zv::rgbToYCbCrAutoLevel(img.bytes.data(), img.rowBytes, img.width, img.height, mode, level)
             : zv::rgbToGDbDrAutoLevel(img.bytes.data(), img.rowBytes, img.width, img.height, mode, level);
}

class PreviewModesAllocation : public ::testing::TestWithParam<std::tuple<Components, int>> {};

// Planes that cannot be had: 0, and the image as it was.
TEST_P(PreviewModesAllocation, FailureLeavesImageUntouched) {
  const auto [components, mode] = GetParam();
  Rgb img = randomImage(3);
  const std::vector<std::uint8_t> before = img.bytes;
  // Image and snapshot are made beforehand, and the setting goes back to 0 before the checks. Only
  // the call under test runs in between, and later tests do not inherit the failure.
  zvIppFailAllocations(1);
  const int result = componentModes(components, img, mode, 40);
  zvIppFailAllocations(0);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(img.bytes, before);
}

INSTANTIATE_TEST_SUITE_P(Modes, PreviewModesAllocation,
                         ::testing::Combine(::testing::Values(Components::YCbCr, Components::GDbDr),
                                            ::testing::Values(1, 2, 3, 4)),
                         zvtest::ParamName());

// ---- G, Db, Dr -------------------------------------------------------------------------

// Db and Dr of one pixel, seen through the views of modes 3 and 4 at level 0.
struct DifferenceCase {
  const char* name;
  std::uint8_t rgb[3];
  // The expected values are 128 + (B - G) / 2 and 128 + (R - G) / 2 in integer division. The
  // differences span -255 to 255 and halve to -127 to 127, so the results stay within 1 to 255 and
  // fit a byte without clamping.
  int db, dr;
};

class GDbDrComponents : public ::testing::TestWithParam<DifferenceCase> {};

TEST_P(GDbDrComponents, HalvedDifferencesTruncatedTowardZero) {
  const DifferenceCase& c = GetParam();
  for (int mode = 1; mode <= 4; ++mode) {
    // The image is built anew for each mode because the call overwrites it with the view.
    Rgb img(5, 3);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 5; ++x)
        for (int ch = 0; ch < 3; ++ch) img.at(x, y, ch) = c.rgb[ch];
    ASSERT_EQ(zv::rgbToGDbDrAutoLevel(img.bytes.data(), img.rowBytes, 5, 3, mode, 0), 1);
    // mode 2: G = 128 and the differences back through the YCbCr-to-RGB conversion
    std::uint8_t expected[3];
    // Db and Dr take the places of Cb and Cr in the plane order. The expected colour comes from
    // converting a single pixel, with plane step 1 and destination step 3, so the test does not
    // repeat the conversion's arithmetic.
    if (mode == 2) {
      std::uint8_t g = 128, db = std::uint8_t(c.db), dr = std::uint8_t(c.dr);
      const Ipp8u* planes[3] = {&g, &db, &dr};
      EXPECT_EQ(ippStsNoErr, ippiYCbCrToRGB_8u_P3C3R(planes, 1, expected, 3, IppiSize{1, 1}));
    } else {
      // Modes 1, 3 and 4 show one component in all three channels: G, Db and Dr in that order.
      const int shown = mode == 1 ? c.rgb[1] : mode == 3 ? c.db : c.dr;
      expected[0] = expected[1] = expected[2] = std::uint8_t(shown);
    }
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 5; ++x)
        for (int ch = 0; ch < 3; ++ch) ASSERT_EQ(img.at(x, y, ch), expected[ch]) << "mode " << mode;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GDbDrComponents,
    ::testing::Values(DifferenceCase{"neutral_grey", {90, 90, 90}, 128, 128},
                      DifferenceCase{"white", {255, 255, 255}, 128, 128},
                      // B - G = 55 -> 27, R - G = -190 -> -95
                      DifferenceCase{"green_leaning", {10, 200, 255}, 155, 33},
                      // -1 / 2 and 1 / 2 both truncate to 0
                      DifferenceCase{"odd_differences_truncate", {100, 101, 102}, 128, 128},
                      DifferenceCase{"minus_three_is_minus_one", {97, 100, 103}, 129, 127},
                      DifferenceCase{"extremes", {255, 0, 0}, 128, 255},
                      DifferenceCase{"other_extremes", {0, 255, 255}, 128, 1}),
    zvtest::ParamName());

class GDbDrModes : public ::testing::TestWithParam<ModeCase> {};

TEST_P(GDbDrModes, ResultAndWhetherTheImageChanges) {
  const ModeCase& c = GetParam();
  Rgb img = randomImage(37, 20, 120);
  const std::vector<std::uint8_t> before = img.bytes;
  EXPECT_EQ(zv::rgbToGDbDrAutoLevel(img.bytes.data(), img.rowBytes, 11, 7, c.mode, c.level), c.result);
  EXPECT_EQ(img.bytes != before, c.changes);
}

// Mode 3 at level 1 still counts as a change, since the view of Db replaces the pixels whether or
// not a stretch follows.
INSTANTIATE_TEST_SUITE_P(Cases, GDbDrModes,
                         ::testing::Values(ModeCase{-1, 128, 0, false}, ModeCase{5, 128, 0, false},
                                           ModeCase{0, 1, 1, false}, ModeCase{0, 200, 1, true},
                                           ModeCase{1, 0, 1, true}, ModeCase{2, 0, 1, true},
                                           ModeCase{3, 1, 1, true}, ModeCase{4, 30, 1, true}),
                         zvtest::ParamName());

// With a level, modes 3 and 4 show the difference plane stretched like a YCbCr chroma plane.
TEST(GDbDrModesValues, Mode4StretchesDrAsChromaAutoGainDoes) {
  Rgb img = randomImage(41, 60, 200);
  // Dr has to be computed before the call, which overwrites the image. Values from 60 to 200 keep
  // the halved differences within 70 of 128, so Dr lies between 58 and 198.
  std::vector<std::uint8_t> dr(11 * 7);
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 11; ++x)
      dr[std::size_t(y) * 11 + x] = std::uint8_t(128 + (img.at(x, y, 0) - img.at(x, y, 1)) / 2);
  ASSERT_EQ(zv::chromaAutoGain(dr.data(), 11, IppiSize{11, 7}, 60), 1);
  ASSERT_EQ(zv::rgbToGDbDrAutoLevel(img.bytes.data(), img.rowBytes, 11, 7, 4, 60), 1);
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 11; ++x)
      for (int c = 0; c < 3; ++c) ASSERT_EQ(img.at(x, y, c), dr[std::size_t(y) * 11 + x]);
}

TEST(GDbDrModesValues, Mode0IsTheBrighteningAndEmptyImagesAreLeftAlone) {
  Rgb a = randomImage(43, 0, 90), b = a;
  ASSERT_EQ(zv::rgbToGDbDrAutoLevel(a.bytes.data(), a.rowBytes, 11, 7, 0, 150), 1);
  ASSERT_EQ(zv::previewAutoLevel(b.bytes.data(), b.rowBytes, 11, 7, 150.0f), 1);
  EXPECT_EQ(a.bytes, b.bytes);
  std::uint8_t pixel[3] = {1, 2, 3};
  // An empty image with a valid mode answers 1, but a null image or the unknown mode 9 with a real
  // size answers 0. The pixel must survive all of these calls.
  EXPECT_EQ(zv::rgbToGDbDrAutoLevel(pixel, 3, 0, 1, 2, 40), 1);
  EXPECT_EQ(zv::rgbToGDbDrAutoLevel(nullptr, 3, 1, 1, 3, 40), 0) << "no image";
  EXPECT_EQ(zv::rgbToGDbDrAutoLevel(pixel, 3, 1, 1, 9, 40), 0);
  EXPECT_EQ(pixel[0], 1);
}

// ---- channel views --------------------------------------------------------------------

struct ChannelCase {
  const char* name;
  // Mode 0 keeps the colours, and modes 1 to 3 copy red, green or blue into all channels. A target
  // of 0 or 1 does not brighten these images, which isolates the view.
  int mode, target, result;
  std::uint8_t in[3];
  std::uint8_t out[3];  // after the view and the brightening
};

class ChannelView : public ::testing::TestWithParam<ChannelCase> {};

// The order of the two steps matters. For {200, 50, 7} in mode 2 the brightening must measure the
// green view with mean 50; measured on the original, the red mean of 200 would exceed the target
// of 100 and the result would stay at 50.
TEST_P(ChannelView, OneChannelInAllThreeThenBrightened) {
  const ChannelCase& c = GetParam();
  Rgb img(6, 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x)
      for (int ch = 0; ch < 3; ++ch) img.at(x, y, ch) = c.in[ch];
  EXPECT_EQ(zv::rgbAutoLevel(img.bytes.data(), img.rowBytes, 6, 4, c.mode, c.target), c.result);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 6; ++x)
      for (int ch = 0; ch < 3; ++ch) ASSERT_EQ(img.at(x, y, ch), c.out[ch]) << x << "," << y << ":" << ch;
    for (int i = 18; i < img.rowBytes; ++i) ASSERT_EQ(img.bytes[std::size_t(y) * img.rowBytes + i], 0xEE);
  }
}

// In the brightened mode 0 row the largest mean, 50, sets g = 15 for all channels. Green 20 gives
// 37.5, a tie that goes to the even 38, and blue 10 gives 18.75 and so 19.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChannelView,
    ::testing::Values(ChannelCase{"mode0_nothing", 0, 0, 1, {10, 20, 30}, {10, 20, 30}},
                      ChannelCase{"mode1_red", 1, 0, 1, {10, 20, 30}, {10, 10, 10}},
                      ChannelCase{"mode2_pure_green_gives_white", 2, 0, 1, {0, 255, 0}, {255, 255, 255}},
                      ChannelCase{"mode3_blue", 3, 1, 1, {10, 20, 30}, {30, 30, 30}},
                      // green 50 in every channel, target 100: g = 15, 94
                      ChannelCase{"mode2_then_brightened", 2, 100, 1, {200, 50, 7}, {94, 94, 94}},
                      ChannelCase{"mode0_brightened", 0, 100, 1, {50, 20, 10}, {94, 38, 19}},
                      ChannelCase{"mode4_refused", 4, 100, 0, {10, 20, 30}, {10, 20, 30}},
                      ChannelCase{"mode_minus1_refused", -1, 0, 0, {10, 20, 30}, {10, 20, 30}}),
    zvtest::ParamName());

TEST(ChannelViewEdges, EmptyImagesAnswerOne) {
  std::uint8_t pixel[3] = {1, 2, 3};
  EXPECT_EQ(zv::rgbAutoLevel(pixel, 3, 0, 1, 2, 100), 1);
  // The null pointer comes with a size of 1 x 1, so this is a missing image and not an empty one,
  // and it is refused.
  EXPECT_EQ(zv::rgbAutoLevel(nullptr, 3, 1, 1, 2, 100), 0) << "no image";
  EXPECT_EQ(pixel[0], 1);
}

TEST(PreviewModesEdges, EmptyImage) {
  std::uint8_t pixel[3] = {1, 2, 3};
  EXPECT_EQ(zv::rgbToYCbCrAutoLevel(pixel, 3, 0, 1, 1, 40), 1);
  EXPECT_EQ(zv::rgbToYCbCrAutoLevel(pixel, 3, 1, 0, 2, 40), 1);
  // An unknown mode is refused even when the image is empty, so the mode check must come before
  // the early answer for empty images.
  EXPECT_EQ(zv::rgbToYCbCrAutoLevel(pixel, 3, 0, 0, 7, 40), 0);
  EXPECT_EQ(pixel[0], 1);
}

}  // namespace
