// The single-threaded filtered re-compression: offset counts, agreement with the
// parallel filter when the post-filter is off or has nothing to do, the 16-bit
// threshold scale, argument checks, and the gain on a strongly compressed photograph.
#include "zvenhlib/orient/jpeg_shift_average_filtered.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/param_names.h"
#include "testkit/png_rgb.h"
#include "tests/zvenhlib/jpeg/jpeg_test_support.h"
#include "zvenhlib/jpeg/jpeg_round_trip.h"
#include "zvenhlib/jpeg/jpeg_shift_average.h"

namespace {

using jpegtest::jpegCompressed;
using jpegtest::photoCrop;
using jpegtest::psnr;

// Calls jpegShiftAverageFiltered on small crops, which it changes in place, and checks both the
// pixels and the return value: the number of offsets averaged, 0 for a step below one, or
// kJpegShiftInvalid. The expected pixels come from the parallel filter, a round trip built by
// hand, the uncompressed original or a second call with other settings. Zero thresholds with
// boosts of 1 leave the post-filter nothing to do, so tests that pass this pair see the average
// alone.
const float kZero[3] = {0, 0, 0};
const float kOne[3] = {1, 1, 1};

// The expected count is the square of the steps needed to cover 8 pixels, rounded up: step 3 takes
// 3 each way, so 9 offsets, and step 8 takes 1.
struct AgreeCase {
  int step, expectCount;
  bool is16bit;
  float boost0;  // > 1 turns the post-filter on; with zero thresholds every scale is skipped
};

class AgreesWithParallelFilter : public ::testing::TestWithParam<AgreeCase> {};

TEST_P(AgreesWithParallelFilter, SameOffsetsSameImage) {
  const AgreeCase c = GetParam();
  // 37 x 29 is no multiple of 8 either way, so partial blocks at the right and bottom edges are
  // covered too.
  const RgbImage photo = jpegCompressed(photoCrop("chelsea.png", 90, 50, 37, 29), 30, 1);
  const int w = photo.width, h = photo.height, n = w * h * 3;
  std::vector<std::uint16_t> a16(static_cast<std::size_t>(n)), b16(static_cast<std::size_t>(n));
  std::vector<unsigned char> a8(photo.rgb), b8(photo.rgb);
  // The added 37 fills the low bits that a plain multiple of 128 leaves empty; the largest value,
  // 255 * 128 + 37 = 32677, stays below 32768.
  for (int i = 0; i < n; ++i) a16[std::size_t(i)] = b16[std::size_t(i)] = std::uint16_t(photo.rgb[std::size_t(i)] * 128 + 37);
  void* a = c.is16bit ? static_cast<void*>(a16.data()) : a8.data();
  void* b = c.is16bit ? static_cast<void*>(b16.data()) : b8.data();
  const float boosts[3] = {c.boost0, 1, 1};
  EXPECT_EQ(jpegShiftAverageFiltered(c.is16bit, a, 3, w * 3, w, h, 30, 1, c.step, kZero, boosts), c.expectCount);
  EXPECT_EQ(jpegShiftAverage(c.is16bit, b, 3, w * 3, w, h, 30, 1, c.step), c.expectCount);
  // Only the buffers of the chosen depth were filtered; the other pair still holds its equal
  // starting values, so both comparisons hold in every case.
  EXPECT_EQ(a8, b8);
  EXPECT_EQ(a16, b16);
}

INSTANTIATE_TEST_SUITE_P(Offsets, AgreesWithParallelFilter,
                         ::testing::Values(AgreeCase{4, 4, false, 1}, AgreeCase{8, 1, false, 1},
                                           AgreeCase{2, 16, false, 1}, AgreeCase{3, 9, true, 1},
                                           AgreeCase{4, 4, true, 1}, AgreeCase{8, 1, false, 2},
                                           AgreeCase{4, 4, true, 3}), zvtest::ParamName());

TEST(JpegShiftAverageFiltered, StepEightPlacesTheImageAtTheOrigin) {
  // One offset (-4, -4): the image sits at (0, 0) of the padded image, which is then
  // a plain round trip of the image with 8 replicated columns and rows appended.
  const RgbImage photo = photoCrop("astronaut.png", 150, 90, 32, 24);
  RgbImage img = photo;
  ASSERT_EQ(jpegShiftAverageFiltered(false, img.rgb.data(), 3, 96, 32, 24, 50, 0, 8, kZero, kOne), 1);
  RgbImage padded;
  padded.width = 40;
  padded.height = 32;
  padded.rgb.resize(40 * 32 * 3);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 40; ++x)
      for (int k = 0; k < 3; ++k) padded.row(y)[3 * x + k] = photo.row(std::min(y, 23))[3 * std::min(x, 31) + k];
  padded = jpegCompressed(padded, 50, 0);
  // Only the 32 x 24 pixels of the image are compared; the appended margin is dropped.
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 96; ++x) ASSERT_EQ(img.row(y)[x], padded.row(y)[x]) << x << "," << y;
}

TEST(JpegShiftAverageFiltered, SixteenBitThresholdsAreScaledBy128) {
  const RgbImage photo = jpegCompressed(photoCrop("chelsea.png", 100, 60, 48, 40), 20, 1);
  const int w = photo.width, h = photo.height, n = w * h * 3;
  std::vector<unsigned char> a8(photo.rgb);
  std::vector<std::uint16_t> a16(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) a16[std::size_t(i)] = std::uint16_t(photo.rgb[std::size_t(i)] * 128);
  const float thresholds[3] = {6, 4, 3}, boosts[3] = {1, 1, 1};
  // Both calls get the same thresholds, in 8-bit units; scaling them for 16-bit samples is left to
  // the function under test.
  ASSERT_EQ(jpegShiftAverageFiltered(false, a8.data(), 3, w * 3, w, h, 20, 1, 4, thresholds, boosts), 4);
  ASSERT_EQ(jpegShiftAverageFiltered(true, a16.data(), 3, w * 3, w, h, 20, 1, 4, thresholds, boosts), 4);
  // The same filter at 128 times the scale: within rounding of the 8-bit result.
  double total = 0;
  int far = 0;
  for (int i = 0; i < n; ++i) {
    const double d = std::fabs(a16[std::size_t(i)] / 128.0 - a8[std::size_t(i)]);
    total += d;
    // Counts samples more than two 8-bit levels apart. A few may differ, as rounding can tip a
    // coefficient over a threshold; with n = 48 * 40 * 3 = 5760 the limit below allows at most 56.
    far += d > 2.0;
  }
  EXPECT_LT(total / n, 0.6);
  EXPECT_LT(far, n / 100);
}

TEST(JpegShiftAverageFiltered, PostFilterChangesOnlyWhenAThresholdIsSet) {
  const RgbImage photo = jpegCompressed(photoCrop("astronaut.png", 180, 60, 48, 40), 20, 0);
  RgbImage plain = photo, filtered = photo;
  // One threshold above zero out of three must be enough to switch the post-filter on.
  const float thresholds[3] = {0, 5, 0}, boosts[3] = {1, 1, 1};
  ASSERT_EQ(jpegShiftAverageFiltered(false, plain.rgb.data(), 3, 144, 48, 40, 20, 0, 4, kZero, kOne), 4);
  ASSERT_EQ(jpegShiftAverageFiltered(false, filtered.rgb.data(), 3, 144, 48, 40, 20, 0, 4, thresholds, boosts), 4);
  EXPECT_NE(plain.rgb, filtered.rgb);
  // The unfiltered 8-sample border is the same up to the rounding to 16 bits (the
  // unfiltered average is cut off instead).
  for (int x = 0; x < 144; ++x) EXPECT_NEAR(plain.row(3)[x], filtered.row(3)[x], 1) << x;
}

// A threshold of 0 in a case asks for the gain of the shifted average alone.
struct GainCase {
  const char* photo;
  int x, y, quality, colourCode, step;
  float threshold;
};
// GoogleTest finds this by argument-dependent lookup when it prints a parameter, so it must stay
// in the namespace of GainCase.
void PrintTo(const GainCase& c, std::ostream* os) {
  *os << c.photo << "_q" << c.quality << "_colour" << c.colourCode << "_step" << c.step;
}

class CompressedPhotoGain : public ::testing::TestWithParam<GainCase> {};

TEST_P(CompressedPhotoGain, PsnrRises) {
  const GainCase c = GetParam();
  const RgbImage original = photoCrop(c.photo, c.x, c.y, 96, 80);
  RgbImage img = jpegCompressed(original, c.quality, c.colourCode);
  // Has to be taken before the call, which overwrites img.
  const double before = psnr(img, original);
  const float thresholds[3] = {c.threshold, c.threshold, c.threshold}, boosts[3] = {1, 1, 1};
  // The count depends on the step of the case, so the test asks only that some offsets ran.
  ASSERT_GT(jpegShiftAverageFiltered(false, img.rgb.data(), 3, 96 * 3, 96, 80, c.quality, c.colourCode, c.step,
                                     thresholds, boosts),
            0);
  const double after = psnr(img, original);
  EXPECT_GT(after, before + 0.1) << before << " -> " << after;
}

INSTANTIATE_TEST_SUITE_P(Photos, CompressedPhotoGain,
                         ::testing::Values(GainCase{"astronaut.png", 180, 60, 20, 0x01, 4, 0.5f},
                                           GainCase{"chelsea.png", 150, 80, 20, 0x01, 2, 0.5f},
                                           GainCase{"chelsea.png", 100, 40, 20, 0x00, 4, 0.5f},
                                           GainCase{"astronaut.png", 100, 120, 20, 0x01, 2, 0.0f}),
                         zvtest::ParamName());

// Each case breaks one argument of a valid call with pixel step 3, row stride 96 and a 32 x 32
// image. A stride of 95, for example, is one byte short of 32 * 3.
struct BadCase {
  bool nullPixels;
  int pixelStep, rowStride, width, height;
  bool nullThresholds;
};

class BadArguments : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadArguments, RefusedWithoutTouchingPixels) {
  const BadCase c = GetParam();
  // Larger than any case describes and filled with one value, so a write by a refused call shows
  // up in the scan below.
  std::vector<unsigned char> img(64 * 64 * 4, 77);
  EXPECT_EQ(jpegShiftAverageFiltered(false, c.nullPixels ? nullptr : img.data(), c.pixelStep, c.rowStride, c.width,
                                     c.height, 50, 0, 4, c.nullThresholds ? nullptr : kZero, kOne),
            kJpegShiftInvalid);
  for (unsigned char v : img) ASSERT_EQ(v, 77);
}

INSTANTIATE_TEST_SUITE_P(Cases, BadArguments,
                         ::testing::Values(BadCase{true, 3, 96, 32, 32, false}, BadCase{false, 2, 96, 32, 32, false},
                                           BadCase{false, 3, 95, 32, 32, false}, BadCase{false, 3, 96, 0, 32, false},
                                           BadCase{false, 3, 96, 32, -1, false}, BadCase{false, 3, 96, 32, 32, true}),
                         zvtest::ParamName());

TEST(JpegShiftAverageFiltered, QualityIsTakenFromItsLowByte) {
  const RgbImage photo = photoCrop("chelsea.png", 120, 70, 24, 20);
  RgbImage a = photo, b = photo, c = photo;
  // 256 + 40 = 296 has the low byte 40, so this must equal the call with 40. The third call, at
  // 90, shows that quality does change the pixels, without which the equality would prove little.
  ASSERT_EQ(jpegShiftAverageFiltered(false, a.rgb.data(), 3, 72, 24, 20, 256 + 40, 1, 4, kZero, kOne), 4);
  ASSERT_EQ(jpegShiftAverageFiltered(false, b.rgb.data(), 3, 72, 24, 20, 40, 1, 4, kZero, kOne), 4);
  ASSERT_EQ(jpegShiftAverageFiltered(false, c.rgb.data(), 3, 72, 24, 20, 90, 1, 4, kZero, kOne), 4);
  EXPECT_EQ(a.rgb, b.rgb);
  EXPECT_NE(b.rgb, c.rgb);
}

TEST(JpegShiftAverageFiltered, StepBelowOneDoesNothing) {
  std::vector<unsigned char> img(32 * 32 * 3, 90);
  // The other arguments are valid, so 0 comes from the step alone: no offsets, which is a
  // different answer from a refusal.
  for (int step : {0, -4}) EXPECT_EQ(jpegShiftAverageFiltered(false, img.data(), 3, 96, 32, 32, 50, 0, step, kZero, kOne), 0);
  for (unsigned char v : img) ASSERT_EQ(v, 90);
}

}  // namespace
