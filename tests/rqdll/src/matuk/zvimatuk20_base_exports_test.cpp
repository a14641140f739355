// The engine-base exports of the masking library, called through the loaded library: the
// 15-to-8-bit plane export rounds half to even and saturates without allocating, the 8-to-
// 15-bit one scales by 128, and the auto-level previews answer 0 with the image unchanged
// when their buffers cannot be had, else show the components.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "rqdll/src/matuk/zvimatuk20.h"
#include "tests/support/engine_library.h"
#include "tests/support/param_names.h"

namespace {

// A named array, because the path is a template argument of the fixture and a string literal
// cannot be one.
constexpr char kLibraryPath[] = ZV_ENGINE_LIBRARY;

using U15toU8Fn = decltype(&psC1U15toU8);
using U8toU15Fn = decltype(&psC1U8toU15);
using PreviewFn = decltype(&zvPreviewAutoLevel);
using YCbCrFn = decltype(&zvRGB2YCbCrAutoLevel);

// The helpers look each export up by name in the loaded library. The header only supplies the
// function types through decltype, so a changed signature there changes the calls here too.
class BaseExports : public zvtest::EngineLibraryTest<kLibraryPath> {
protected:
  void SetUp() override { ASSERT_NE(library_.handle, nullptr); }
  // Switches the forced failures off even when an ASSERT ended the test body early.
  void TearDown() override {
    library_.failImageAllocations(0, 0);
    library_.failPrimitiveAllocations(0);
  }
  static U15toU8Fn toU8() { return symbol<U15toU8Fn>("psC1U15toU8"); }
  static U8toU15Fn toU15() { return symbol<U8toU15Fn>("psC1U8toU15"); }
  static PreviewFn preview() { return symbol<PreviewFn>("zvPreviewAutoLevel"); }
  static YCbCrFn yCbCr() { return symbol<YCbCrFn>("zvRGB2YCbCrAutoLevel"); }
};

struct SampleCase {
  const char* name;
  unsigned short in;
  unsigned char out;
};

class FifteenToEightBit : public BaseExports, public ::testing::WithParamInterface<SampleCase> {};

// With every allocation failing: the export converts directly.
TEST_P(FifteenToEightBit, RoundsHalfToEvenAndSaturates) {
  library_.failImageAllocations(1000, 1000);
  library_.failPrimitiveAllocations(1000);
  // Row steps are in bytes: 6 for these three samples, of which the width of 2 covers the first
  // two. The 9s in dst show whether the call writes beyond them.
  const unsigned short src[3] = {GetParam().in, GetParam().in, 0};  // one row of 2, padded
  unsigned char dst[4] = {9, 9, 9, 9};
  ASSERT_EQ(toU8()(src, 6, 2, 1, dst, 4), 1);
  EXPECT_EQ(dst[0], GetParam().out);
  EXPECT_EQ(dst[1], GetParam().out);
  EXPECT_EQ(dst[2], 9) << "past the row";
}

INSTANTIATE_TEST_SUITE_P(Samples, FifteenToEightBit,
                         ::testing::Values(SampleCase{"full", 32768, 255}, SampleCase{"tieDown", 32704, 254},
                                           SampleCase{"tieUp", 320, 2}, SampleCase{"belowOffset", 100, 0},
                                           SampleCase{"tieToZero", 192, 0}, SampleCase{"aboveRange", 65535, 255}),
                         zvtest::ParamName());

TEST_F(BaseExports, EightToFifteenBitScalesBy128AndChecksItsRows) {
  const unsigned char src[2] = {255, 1};
  unsigned short dst[2] = {};
  ASSERT_EQ(toU15()(src, 2, 2, 1, dst, 4), 1);
  EXPECT_EQ(dst[0], 32640);
  EXPECT_EQ(dst[1], 128);
  // A step of 3 bytes is no whole number of 16-bit samples and is refused, as is the missing
  // destination in the next call.
  EXPECT_EQ(toU15()(src, 2, 2, 1, dst, 3), 0) << "odd 16-bit stride";
  EXPECT_EQ(toU8()(dst, 4, 2, 1, nullptr, 2), 0);
}

// An RGB preview image of random colours with a padded row.
struct Rgb {
  // These stay declared before bytes: members are initialised in declaration order, and the
  // constructor sizes bytes from rowBytes and height.
  int width = 48, height = 32, rowBytes = 48 * 3 + 4;
  std::vector<unsigned char> bytes;
  Rgb() : bytes(std::size_t(rowBytes) * height) {
    std::mt19937 rng(5);
    // Samples lie in 90..149, which leaves room above for the auto-level to stretch; the fixed
    // seed gives the same image in each test.
    for (auto& b : bytes) b = static_cast<unsigned char>(90 + rng() % 60);
  }
};

// The parameter is the mode argument of zvRGB2YCbCrAutoLevel.
class YCbCrModes : public BaseExports, public ::testing::WithParamInterface<int> {};

TEST_P(YCbCrModes, WithoutBuffersAnswerZeroAndLeaveTheImage) {
  Rgb image;
  const std::vector<unsigned char> before = image.bytes;
  library_.failPrimitiveAllocations(1000);
  library_.failImageAllocations(1000, 1000);
  EXPECT_EQ(yCbCr()(image.bytes.data(), image.rowBytes, image.width, image.height, GetParam(), 40), 0);
  EXPECT_EQ(image.bytes, before);
}

TEST_P(YCbCrModes, ShowComponentsAsGrey) {
  Rgb image;
  ASSERT_EQ(yCbCr()(image.bytes.data(), image.rowBytes, image.width, image.height, GetParam(), 40), 1);
  // Mode 2 keeps its colours, so the equal-channel check below would fail; for it only the result
  // of 1 is tested.
  if (GetParam() == 2) return;  // chroma only, in colour
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) {
      const unsigned char* p = &image.bytes[std::size_t(y) * image.rowBytes + 3 * x];
      ASSERT_EQ(p[0], p[1]);
      ASSERT_EQ(p[1], p[2]);
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, YCbCrModes, ::testing::Values(1, 2, 3, 4), zvtest::ParamName());

TEST_F(BaseExports, PreviewAutoLevelStretchesAndRefusesAShortRow) {
  Rgb image;
  ASSERT_EQ(preview()(image.bytes.data(), image.rowBytes, image.width, image.height, 250.0f), 1);
  int largest = 0;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < 3 * image.width; ++x) largest = std::max<int>(largest, image.bytes[std::size_t(y) * image.rowBytes + x]);
  // No sample starts above 149, so a largest value over 160 can only come from the stretch.
  EXPECT_GT(largest, 160) << "the largest sample moves toward the target";
  // One byte less than the 144 that 48 RGB pixels need.
  EXPECT_EQ(preview()(image.bytes.data(), 3 * image.width - 1, image.width, image.height, 250.0f), 0);
}

}  // namespace
