// Shift-averaged JPEG re-compression: the grid offsets, the 16-bit mapping, untouched
// samples, near identity at quality 100, the gain on JPEG-compressed photographs, thread
// independence, allocation failures inside the offset loop and refused arguments.
#include "zvenhlib/jpeg/jpeg_shift_average.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/ipp/ipp_memory.h"
#include "tests/support/param_names.h"
#include "testkit/png_rgb.h"
#include "tests/zvenhlib/jpeg/jpeg_test_support.h"
#include "zvenhlib/jpeg/jpeg_round_trip.h"
#include "zvutils/engine_errors.h"

namespace {

using jpegtest::jpegCompressed;
using jpegtest::photoCrop;
using jpegtest::psnr;

// For a step s the positions start at -4 and rise by s while below 4, so the list need not be
// symmetric: step 3 gives -4, -1, 2 and 3 x 3 = 9 offsets. A step of zero or less has an empty
// list.
struct OffsetCase {
  int step;
  int count;
  std::vector<int> positions;  // the values each of dy and dx runs through
};

// Checks the offset list and the filter's return value against the same table, so the two cannot
// drift apart.
class GridOffsets : public ::testing::TestWithParam<OffsetCase> {};

TEST_P(GridOffsets, CountsAndOrder) {
  const OffsetCase c = GetParam();
  const std::vector<JpegGridOffset> offsets = jpegGridOffsets(c.step);
  ASSERT_EQ(int(offsets.size()), c.count);
  // With an empty list k is 0, but count is then 0 as well and the loop below never divides by it.
  // For step 3, i = 5 gives 5 / 3 = 1 and 5 % 3 = 2, so dy = -1 and dx = 2.
  const int k = int(c.positions.size());
  for (int i = 0; i < c.count; ++i) {
    EXPECT_EQ(offsets[i].dy, c.positions[i / k]) << i;  // dy outer
    EXPECT_EQ(offsets[i].dx, c.positions[i % k]) << i;  // dx inner
  }
  // The filter reports the same count on a small image.
  std::vector<unsigned char> img(24 * 16 * 3, 90);
  EXPECT_EQ(jpegShiftAverage(0, img.data(), 3, 24 * 3, 24, 16, 80, 0, c.step), c.count);
}

INSTANTIATE_TEST_SUITE_P(Steps, GridOffsets,
                         ::testing::Values(OffsetCase{1, 64, {-4, -3, -2, -1, 0, 1, 2, 3}},
                                           OffsetCase{2, 16, {-4, -2, 0, 2}}, OffsetCase{3, 9, {-4, -1, 2}},
                                           OffsetCase{4, 4, {-4, 0}}, OffsetCase{8, 1, {-4}},
                                           OffsetCase{0, 0, {}}, OffsetCase{-2, 0, {}}), zvtest::ParamName());

// The quality is the JPEG scale of 1 to 100, and a higher strength must never give a higher one.
struct StrengthCase {
  double strength;
  int quality;
};

class QualityFromStrength : public ::testing::TestWithParam<StrengthCase> {};

// Strong settings must give the lowest quality, not wrap round to a nearly lossless one.
TEST_P(QualityFromStrength, SignedAndLimited) {
  EXPECT_EQ(jpegQualityFromStrength(GetParam().strength), GetParam().quality);
}

INSTANTIATE_TEST_SUITE_P(Strengths, QualityFromStrength,
                         ::testing::Values(StrengthCase{0.0, 99}, StrengthCase{-0.3, 99}, StrengthCase{0.03, 97},
                                           StrengthCase{0.5, 57}, StrengthCase{1.0, 15}, StrengthCase{1.16, 1},
                                           StrengthCase{1.2, 1}, StrengthCase{3.0, 1}, StrengthCase{NAN, 1}),
                         zvtest::ParamName());

struct MappingCase {
  std::uint16_t in;
  std::uint16_t out;
};

class SixteenBitMapping : public ::testing::TestWithParam<MappingCase> {};

// A flat grey survives the round trips exactly, so the output shows the mapping alone:
// s >> 7 limited to 255 on the way in, x 128 on the way out.
TEST_P(SixteenBitMapping, ShiftInScaleOut) {
  // The stride passed below is w * 3 for 16-bit data too: it counts samples, not bytes.
  const MappingCase c = GetParam();
  const int w = 20, h = 12;
  std::vector<std::uint16_t> img(std::size_t(w) * h * 3, c.in);
  ASSERT_EQ(jpegShiftAverage(1, img.data(), 3, w * 3, w, h, 100, 0, 4), 4);
  for (std::uint16_t v : img) ASSERT_EQ(v, c.out);
}

// 12927 >> 7 is 100, which returns as 12800, so the low seven bits are lost. 32768 >> 7 is 256 and
// needs the limit: without it the byte would wrap to 0 and white would turn black.
INSTANTIATE_TEST_SUITE_P(Values, SixteenBitMapping,
                         ::testing::Values(MappingCase{32767, 32640}, MappingCase{32768, 32640},
                                           MappingCase{65535, 32640}, MappingCase{0, 0}, MappingCase{127, 0},
                                           MappingCase{12800, 12800}, MappingCase{12927, 12800}), zvtest::ParamName());

// The mean of 16 copies of 255 is exactly 255, so a loss in the sum or the division would show
// here as 254. Neither 17 nor 9 is a multiple of the 8-sample block.
TEST(JpegShiftAverage, EightBitFlatGreyIsKept) {
  std::vector<unsigned char> img(17 * 9 * 3, 255);
  ASSERT_EQ(jpegShiftAverage(0, img.data(), 3, 17 * 3, 17, 9, 100, 0, 2), 16);
  for (unsigned char v : img) ASSERT_EQ(v, 255);
}

// Row layouts for the stride rule: a row takes width x pixelStep + padSamples samples, for
// instance 21 x 3 + 5 = 68.
struct LayoutCase {
  int is16bit;
  int pixelStep;
  int padSamples;  // samples after each row
};

class UntouchedSamples : public ::testing::TestWithParam<LayoutCase> {};

// Only the first three samples of each pixel change; a fourth sample and row padding keep
// their values.
TEST_P(UntouchedSamples, FourthSampleAndPaddingKeepTheirValues) {
  const LayoutCase c = GetParam();
  const int w = 21, h = 13;
  const int stride = w * c.pixelStep + c.padSamples;
  std::vector<std::uint16_t> img16(std::size_t(stride) * h);
  std::vector<std::uint8_t> img8(std::size_t(stride) * h);
  // 37 and 251 have no common factor, so the pattern runs through all of 0..250 before it repeats.
  // The added 5 keeps each 16-bit sample off the multiples of 32 that the filter writes, so a
  // rewritten sample cannot pass for an untouched one.
  for (int i = 0; i < stride * h; ++i) {
    const int v = (i * 37) % 251;
    img16[i] = std::uint16_t(v * 128 + 5);
    img8[i] = std::uint8_t(v);
  }
  const auto before16 = img16;
  const auto before8 = img8;
  void* data = c.is16bit ? static_cast<void*>(img16.data()) : static_cast<void*>(img8.data());
  ASSERT_EQ(jpegShiftAverage(c.is16bit, data, c.pixelStep, stride, w, h, 60, 1, 4), 4);
  int changed = 0;
  for (int y = 0; y < h; ++y)
    for (int s = 0; s < stride; ++s) {
      const std::size_t i = std::size_t(y) * stride + s;
      // Both conditions are needed: with four samples per pixel the padding starts at s = 84,
      // where 84 % 4 = 0 would otherwise count as a colour sample.
      const bool colour = s < w * c.pixelStep && s % c.pixelStep < 3;
      const bool same = c.is16bit ? img16[i] == before16[i] : img8[i] == before8[i];
      if (!colour) {
        ASSERT_TRUE(same) << "row " << y << " sample " << s;
      } else {
        changed += !same;
        if (c.is16bit) {
          ASSERT_LE(img16[i], 32767);
          // Four bytes that sum to 403 give 403 x 32 = 12896, which is their mean 100.75 x 128:
          // the 16-bit result can hold quarters of a level.
          ASSERT_EQ(img16[i] % (128 / 4), 0);  // 128 / n with n = 4 offsets
        }
      }
    }
  // There are 21 x 13 x 3 = 819 colour samples and more than a third must change. Asking for all
  // would be wrong, as a filtered 8-bit sample may land on its old value.
  EXPECT_GT(changed, w * h);  // the colour samples were filtered
}

INSTANTIATE_TEST_SUITE_P(Layouts, UntouchedSamples,
                         ::testing::Values(LayoutCase{0, 4, 0}, LayoutCase{0, 3, 5}, LayoutCase{1, 4, 3},
                                           LayoutCase{1, 3, 0}, LayoutCase{0, 5, 2}), zvtest::ParamName());

TEST(JpegShiftAverage, QualityHundredWithoutSubsamplingIsNearIdentity) {
  RgbImage img = photoCrop("astronaut.png", 180, 60, 64, 48);
  // Stops on an empty crop, for which psnr would divide by zero samples.
  ASSERT_GT(img.width, 0);
  const RgbImage original = img;
  ASSERT_EQ(jpegShiftAverage(0, img.rgb.data(), 3, img.width * 3, img.width, img.height, 100, 0x00, 2), 16);
  int worst = 0;
  for (std::size_t i = 0; i < img.rgb.size(); ++i) worst = std::max(worst, std::abs(img.rgb[i] - original.rgb[i]));
  // The two limits cover different errors. An error of 4 in every sample would pass this one at
  // only about 36 dB, and the PSNR limit rules that out; a single large error would hardly move
  // the PSNR but fails here.
  EXPECT_LE(worst, 4);
  EXPECT_GT(psnr(img, original), 45.0);
}

struct GainCase {
  const char* image;
  int x, y;
  int quality;
  int colourCode;
  int shiftStep;
  double minGain;  // dB
};
// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of GainCase. The colour code prints in decimal: 0x10 appears as colour16.
void PrintTo(const GainCase& c, std::ostream* os) {
  *os << c.image << "_q" << c.quality << "_colour" << c.colourCode << "_step" << c.shiftStep;
}

class JpegArtefactGain : public ::testing::TestWithParam<GainCase> {};

// A photograph compressed at a low quality comes closer to its original after the
// shift-averaged re-compression at the same quality. Measured gains on these crops:
// 0.40 to 0.84 dB (the truncating write-back costs part of it); the cases ask 0.25 dB.
TEST_P(JpegArtefactGain, PsnrRisesAgainstTheOriginal) {
  const GainCase c = GetParam();
  const RgbImage original = photoCrop(c.image, c.x, c.y, 80, 64);
  ASSERT_GT(original.width, 0);
  // The filter works in place on the compressed copy, so its PSNR has to be taken before the call.
  RgbImage img = jpegCompressed(original, c.quality, c.colourCode);
  const double before = psnr(img, original);
  const int n = int(jpegGridOffsets(c.shiftStep).size());
  ASSERT_EQ(jpegShiftAverage(0, img.rgb.data(), 3, img.width * 3, img.width, img.height, c.quality, c.colourCode,
                             c.shiftStep),
            n);
  const double after = psnr(img, original);
  // A gain of 0.25 dB means a mean squared error about 5.6 % lower, whatever the starting PSNR.
  EXPECT_GT(after, before + c.minGain) << "before " << before << " after " << after;
}

INSTANTIATE_TEST_SUITE_P(Photographs, JpegArtefactGain,
                         ::testing::Values(GainCase{"astronaut.png", 180, 60, 25, 0x01, 1, 0.25},
                                           GainCase{"astronaut.png", 180, 60, 30, 0x00, 2, 0.25},
                                           GainCase{"chelsea.png", 150, 80, 20, 0x01, 1, 0.25},
                                           GainCase{"chelsea.png", 150, 80, 30, 0x10, 2, 0.25}), zvtest::ParamName());

// The last argument is the thread count. The final check matters as much as the equality: two
// images left unfiltered would agree as well.
TEST(JpegShiftAverage, EightThreadsAndOneAgree) {
  const RgbImage original = jpegCompressed(photoCrop("chelsea.png", 100, 60, 72, 56), 30, 1);
  ASSERT_GT(original.width, 0);
  RgbImage one = original, eight = original;
  ASSERT_EQ(jpegShiftAverage(0, one.rgb.data(), 3, one.width * 3, one.width, one.height, 30, 1, 1, 1), 64);
  ASSERT_EQ(jpegShiftAverage(0, eight.rgb.data(), 3, eight.width * 3, eight.width, eight.height, 30, 1, 1, 8), 64);
  EXPECT_EQ(one.rgb, eight.rgb);
  EXPECT_NE(one.rgb, original.rgb);
}

// With one thread the allocations come in a fixed order: the input copy and the sum
// (both may fall back to the heap), then per offset the stream buffer and the shifted
// image. A missing stream buffer is reported as 401 after the loop, the image unchanged.
TEST(JpegShiftAverage, FailedStreamBufferInsideTheLoopIsThrownAfterIt) {
  const RgbImage original = photoCrop("chelsea.png", 100, 60, 40, 32);
  RgbImage reference = original;
  // A run without failures, against which the heap fallback is compared at the end.
  ASSERT_EQ(jpegShiftAverage(0, reference.rgb.data(), 3, 40 * 3, 40, 32, 40, 1, 4, 1), 4);

  RgbImage img = original;
  // The first two failures are absorbed by the heap fallbacks and the third hits the stream buffer
  // of the first offset. The other three offsets can still allocate, yet the call has to throw and
  // must not write back their partial mean.
  zvIppFailAllocations(3);
  int thrown = 0;
  try {
    jpegShiftAverage(0, img.rgb.data(), 3, 40 * 3, 40, 32, 40, 1, 4, 1);
  } catch (int e) {
    thrown = e;
  }
  zvIppFailAllocations(0);
  EXPECT_EQ(thrown, ERR_REJPEG);
  EXPECT_EQ(img.rgb, original.rgb);

  // Failures that only hit the input copy and the sum change nothing.
  img = original;
  // Both failures are used up before the offset loop starts, so all four offsets count and the
  // result must equal the reference byte for byte.
  zvIppFailAllocations(2);
  EXPECT_EQ(jpegShiftAverage(0, img.rgb.data(), 3, 40 * 3, 40, 32, 40, 1, 4, 1), 4);
  zvIppFailAllocations(0);
  EXPECT_EQ(img.rgb, reference.rgb);
}

// An exception that leaves an OpenMP parallel region ends the program, so each thread has to catch
// its own and the error is thrown again after the loop. Step 1 makes 64 offsets with two
// allocations each, well under the 1000 failures set. No particular code is asked for, since eight
// threads allocate in no fixed order.
TEST(JpegShiftAverage, FailuresOnEveryThreadNeverEscapeTheLoop) {
  const RgbImage original = photoCrop("chelsea.png", 100, 60, 40, 32);
  RgbImage img = original;
  zvIppFailAllocations(1000);
  bool threw = false;
  try {
    jpegShiftAverage(0, img.rgb.data(), 3, 40 * 3, 40, 32, 40, 1, 1, 8);
  } catch (...) {
    threw = true;
  }
  zvIppFailAllocations(0);
  EXPECT_TRUE(threw);
  EXPECT_EQ(img.rgb, original.rgb);
}

// Each case breaks a single rule and keeps the other arguments valid, so a refusal points to that
// rule: short_stride has 29 samples where 10 pixels of 3 need 30.
struct InvalidCase {
  const char* name;
  bool nullPixels;
  int pixelStep, rowStride, width, height;
};

class JpegShiftInvalid : public ::testing::TestWithParam<InvalidCase> {};

TEST_P(JpegShiftInvalid, RefusedWithoutTouchingThePixels) {
  const InvalidCase c = GetParam();
  // The too_wide case describes a row far longer than these 4096 bytes, so the refusal has to come
  // before any pixel is read.
  std::vector<unsigned char> img(4096, 77);
  EXPECT_EQ(jpegShiftAverage(0, c.nullPixels ? nullptr : img.data(), c.pixelStep, c.rowStride, c.width, c.height,
                             50, 0, 1),
            kJpegShiftInvalid);
  for (unsigned char v : img) ASSERT_EQ(v, 77);
}

INSTANTIATE_TEST_SUITE_P(Cases, JpegShiftInvalid,
                         ::testing::Values(InvalidCase{"null", true, 3, 30, 10, 10},
                                           InvalidCase{"zero_width", false, 3, 30, 0, 10},
                                           InvalidCase{"negative_height", false, 3, 30, 10, -1},
                                           InvalidCase{"pixel_step_2", false, 2, 30, 10, 10},
                                           InvalidCase{"short_stride", false, 3, 29, 10, 10},
                                           InvalidCase{"too_wide", false, 3, 3 * 65493, 65493, 1}),
                         zvtest::ParamName());

TEST(JpegShiftAverage, StepBelowOneDoesNothing) {
  std::vector<unsigned char> img(10 * 10 * 3, 33);
  // A flat image could pass through the filter unchanged, so one bright sample is set to make any
  // filtering show.
  img[5] = 200;
  const auto before = img;
  EXPECT_EQ(jpegShiftAverage(0, img.data(), 3, 30, 10, 10, 50, 0, 0), 0);
  EXPECT_EQ(img, before);
}

struct RoundTripCase {
  const char* name;
  int quality;
  int colourCode;
  std::size_t bufferBytes;  // 0: the full size
  bool ok;
};

class RoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(RoundTrip, CodesOrReportsFailure) {
  const RoundTripCase c = GetParam();
  // 33 x 17 is one past a multiple of 16 both ways, so blocks at the right and bottom edges are
  // only partly filled, with subsampled chroma too.
  RgbImage img = photoCrop("astronaut.png", 100, 100, 33, 17);
  const RgbImage original = img;
  std::vector<unsigned char> stream(c.bufferBytes ? c.bufferBytes : jpegStreamBufferSize(33 * 3, 17));
  // The colour code packs two settings: a zero high digit selects YCbCr, otherwise RGB is coded,
  // and the low digit is the chroma subsampling.
  EXPECT_EQ(jpegRoundTrip(img.rgb.data(), 33 * 3, 33, 17, stream.data(), stream.size(), (c.colourCode & 0xF0) == 0,
                          c.colourCode & 0xF, c.quality),
            c.ok);
  // The image is judged only after a success; what a failed round trip leaves in the pixels is not
  // checked.
  if (c.ok) { EXPECT_GT(psnr(img, original), c.quality >= 90 ? 35.0 : 24.0); }
}

// Qualities 0 and 101 lie just outside the valid range. A 40-byte buffer cannot hold any stream,
// as one 8-bit quantisation table alone takes 64 bytes.
INSTANTIATE_TEST_SUITE_P(Cases, RoundTrip,
                         ::testing::Values(RoundTripCase{"ycbcr444_q95", 95, 0x00, 0, true},
                                           RoundTripCase{"ycbcr422_q50", 50, 0x01, 0, true},
                                           RoundTripCase{"ycbcr420_q50", 50, 0x02, 0, true},
                                           RoundTripCase{"rgb_q90", 90, 0x10, 0, true},
                                           RoundTripCase{"quality_0", 0, 0x00, 0, false},
                                           RoundTripCase{"quality_101", 101, 0x00, 0, false},
                                           RoundTripCase{"buffer_too_small", 75, 0x00, 40, false}),
                         zvtest::ParamName());

}  // namespace
