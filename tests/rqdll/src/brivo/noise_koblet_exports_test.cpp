// The noise estimate and JPEG filter exports: results for good and refused calls, and
// failures inside the engine coming back as results instead of exceptions.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "platform/ipp/ipp_memory.h"
#include "rqdll/src/brivo/zvibrivo40.h"
#include "tests/support/param_names.h"
#include "zvutils/host_formats.h"

namespace {

// Builds a repeatable test image: vertical stripes 16 pixels wide, 30 levels apart, with each
// channel 20 above the one before. For a pixel at x = 20, (20 / 16) % 2 is 1, so channel 2 is 90 +
// 40 + 30 = 160 before noise. The fixed seed makes repeated calls give the same pixels.
std::vector<unsigned char> noisyRgb(int w, int h, double sigma, unsigned seed) {
  std::vector<unsigned char> px(std::size_t(w) * h * 3);
  std::mt19937 rng(seed);
  std::normal_distribution<double> noise(0.0, sigma);
  for (int i = 0; i < w * h; ++i) {
    // Drawn once per pixel, outside the channel loop, so all three channels shift together.
    const double n = noise(rng);
    for (int c = 0; c < 3; ++c) {
      const double v = 90.0 + 20.0 * c + 30.0 * ((i % w) / 16 % 2) + n;
      // Clamped before the cast, because converting a double outside the byte range to unsigned
      // char is undefined.
      px[std::size_t(i) * 3 + c] = static_cast<unsigned char>(v < 0 ? 0 : v > 255 ? 255 : v);
    }
  }
  return px;
}

struct EstCase {
  const char* name;
  // rowBytesDelta is added to width times bytes per pixel: positive pads the rows, negative makes
  // them too short for the width.
  int type, width, height, rowBytesDelta;
  bool nullPixels, nullOut;
  int result;
};

class EstNoiseExport : public ::testing::TestWithParam<EstCase> {};

TEST_P(EstNoiseExport, AnswersWithAResult) {
  const EstCase c = GetParam();
  const std::vector<unsigned char> px = noisyRgb(64, 64, 6.0, 2);
  // A type without a pixel size still gets a plausible row length, so the refusal is tied to the
  // type and not to a row length of zero.
  const int bpp = psBytesPerPixel(c.type) ? psBytesPerPixel(c.type) : 3;
  // The fives are markers: a refused call must leave every one in place.
  float out[6] = {5, 5, 5, 5, 5, 5};
  const int rc = zvHushelEstNoise(c.nullPixels ? nullptr : px.data(), c.type, c.width * bpp + c.rowBytesDelta,
                                  c.width, c.height, c.nullOut ? nullptr : out);
  EXPECT_EQ(rc, c.result);
  if (rc == 1) {
    // On success the two halves of the estimate share their first value, and the fifth is the
    // second scaled by 0.35, compared exactly in single precision.
    EXPECT_EQ(out[0], out[3]);
    EXPECT_EQ(out[2], 0.0f);
    EXPECT_EQ(out[5], 0.0f);
    EXPECT_EQ(out[4], 0.35f * out[1]);
  } else {
    for (float v : out) EXPECT_EQ(v, 5.0f);
  }
}

INSTANTIATE_TEST_SUITE_P(Calls, EstNoiseExport,
                         ::testing::Values(EstCase{"rgb8", PS_RGB8, 64, 64, 0, false, false, 1},
                                           EstCase{"padded_rows", PS_RGB8, 60, 40, 12, false, false, 1},
                                           EstCase{"tiny", PS_RGB8, 3, 2, 0, false, false, 1},
                                           EstCase{"argb8", PS_ARGB8, 48, 48, 0, false, false, 1},
                                           EstCase{"grey", PS_GRAY8, 64, 64, 0, false, false, -2},
                                           EstCase{"unknown_type", 0, 64, 64, 0, false, false, -2},
                                           EstCase{"null_pixels", PS_RGB8, 64, 64, 0, true, false, -2},
                                           EstCase{"null_out", PS_RGB8, 64, 64, 0, false, true, -2},
                                           EstCase{"short_rows", PS_RGB8, 64, 64, -3, false, false, -2},
                                           EstCase{"negative_width", PS_RGB8, -64, 64, 400, false, false, -2}),
                         zvtest::ParamName());

struct KobletCase {
  const char* name;
  int is16bit, pixelStep, width, height;
  // quality is narrowed to a byte at the call, so table values have to stay within 0..255 to
  // arrive unchanged.
  int quality, colourCode, shiftStep;
  bool nullPixels;
  // Offsets step through an 8 x 8 grid in both directions, so the count is the square of the steps
  // per side: shiftStep 3 visits 0, 3 and 6, giving 9.
  int result;
};

class KobletExport : public ::testing::TestWithParam<KobletCase> {};

// The quality byte is limited to 1..100 rather than refused; a step below 1 does nothing.
TEST_P(KobletExport, AnswersWithTheOffsetCountOrARefusal) {
  const KobletCase c = GetParam();
  // Raised to at least 1 for the buffer only; the call still receives the original width and
  // height, so zero_height is refused with real memory behind the pointer.
  const int w = std::max(c.width, 1), h = std::max(c.height, 1);
  std::vector<std::uint16_t> px(std::size_t(w) * h * std::max(c.pixelStep, 3), 9000);
  const int rc = zvKoblet(c.is16bit, c.nullPixels ? nullptr : px.data(), c.pixelStep, w * std::max(c.pixelStep, 3),
                          c.width, c.height, static_cast<unsigned char>(c.quality), c.colourCode, c.shiftStep, 0);
  EXPECT_EQ(rc, c.result);
}

INSTANTIATE_TEST_SUITE_P(
    Calls, KobletExport,
    ::testing::Values(KobletCase{"step1", 0, 3, 24, 16, 50, 1, 1, false, 64},
                      KobletCase{"step2_16bit", 1, 3, 24, 16, 50, 1, 2, false, 16},
                      KobletCase{"step3_rgb", 0, 4, 24, 16, 50, 0x10, 3, false, 9},
                      KobletCase{"step4", 1, 4, 24, 16, 50, 2, 4, false, 4},
                      KobletCase{"step8", 0, 3, 24, 16, 50, 0, 8, false, 1},
                      KobletCase{"quality_0", 0, 3, 24, 16, 0, 1, 4, false, 4},
                      KobletCase{"quality_255", 0, 3, 24, 16, 255, 1, 4, false, 4},
                      KobletCase{"step_0", 0, 3, 24, 16, 50, 1, 0, false, 0},
                      KobletCase{"null", 0, 3, 24, 16, 50, 1, 1, true, -3},
                      KobletCase{"pixel_step_1", 0, 1, 24, 16, 50, 1, 1, false, -3},
                      KobletCase{"zero_height", 0, 3, 24, 0, 50, 1, 1, false, -3}),
    zvtest::ParamName());

// The input copy and the sum fall back to the heap; the first allocation inside the
// offset loop is a stream buffer, whose failure comes back as 401 - 1000, image unchanged.
struct FailureCase {
  // With 2, the input copy and the sum use up the failures and all 64 offsets run; a third failure
  // reaches the stream buffer.
  int failures;
  int result;
};

class KobletExportFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(KobletExportFailure, ComesBackAsAResult) {
  std::vector<unsigned char> px = noisyRgb(40, 24, 10.0, 4);
  const auto before = px;
  zvIppFailAllocations(GetParam().failures);
  const int rc = zvKoblet(0, px.data(), 3, 40 * 3, 40, 24, 30, 1, 1, 0);
  // Cleared before the checks, so failures left over from the 1000 case cannot reach later
  // allocations.
  zvIppFailAllocations(0);
  EXPECT_EQ(rc, GetParam().result);
  // The filter works in place, so the pixels are compared only after a refusal.
  if (rc < 0) { EXPECT_EQ(px, before); }
}

INSTANTIATE_TEST_SUITE_P(Counts, KobletExportFailure,
                         ::testing::Values(FailureCase{2, 64}, FailureCase{3, -599}, FailureCase{1000, -599}),
                         zvtest::ParamName());

}  // namespace
