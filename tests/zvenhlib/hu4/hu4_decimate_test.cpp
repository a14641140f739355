// Point-sampled copy of the noise estimate: sizes (148 -> 32, 147 -> nothing), the row
// pitch, which host pixel each copy pixel is, the 8-bit scale and the 16-bit cap.
#include <gtest/gtest.h>

#include "tests/support/host_picture.h"
#include "tests/support/param_names.h"
#include "zvenhlib/hu4/hu4_decimate.h"

namespace {

// Builds small host pictures, has them decimated, and compares the copy with the source pixels it
// should hold. The picture owns the bytes and the PSImage made here only points at them, so the
// picture must outlive the call. A result of 1 means the copy was made and its sizes can be read;
// 0 means refusal.
PSImage psImage(HostPicture& p) { return {p.type, 0, p.bytes.data(), p.rowBytes, p.width, p.height, 0}; }

struct SizeCase {
  const char* name;
  int width, height, factor;
  int result, outW, outH;
};

class Hu4DecimateSize : public ::testing::TestWithParam<SizeCase> {};

TEST_P(Hu4DecimateSize, CopySize) {
  const SizeCase& c = GetParam();
  HostPicture p(PS_RGB8, c.width, c.height);
  PSImage img = psImage(p);
  DecimatedImage out;
  ASSERT_EQ(hu4DecPSImage(img, c.factor, out), c.result);
  if (c.result != 1) return;
  EXPECT_EQ(out.width, c.outW);
  EXPECT_EQ(out.height, c.outH);
  // Rounds down to a multiple of 16 and then adds 16, so an already aligned row still grows: 32
  // pixels take 192 bytes and get 208.
  EXPECT_EQ(out.rowBytes, 16 * (6 * c.outW / 16) + 16);
  EXPECT_GE(out.rowBytes, 6 * c.outW);
}

// Each accepted side follows (side - 16) / factor - 1 in whole numbers: 1003 gives 246 - 1 = 245,
// while 147 gives 32 - 1 = 31 and is refused.
INSTANTIATE_TEST_SUITE_P(Sizes, Hu4DecimateSize,
                         ::testing::Values(SizeCase{"smallest", 148, 148, 4, 1, 32, 32},
                                           SizeCase{"narrow", 147, 1000, 4, 0, 0, 0},
                                           SizeCase{"short", 1000, 147, 4, 0, 0, 0},
                                           SizeCase{"tiny", 10, 10, 4, 0, 0, 0},
                                           SizeCase{"roundedDown", 151, 152, 4, 1, 32, 33},
                                           SizeCase{"wide", 1003, 200, 4, 1, 245, 45},
                                           SizeCase{"factorTwo", 90, 90, 2, 1, 36, 36},
                                           SizeCase{"factorZero", 400, 400, 0, 0, 0, 0}),
                         zvtest::ParamName());

TEST(Hu4Decimate, PointSamplesEveryFourthPixelFromSixteen) {
  HostPicture p(PS_RGB8, 160, 150);
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x)
      for (int c = 0; c < 3; ++c) p.set(x, y, c, (x * 3 + y * 7 + c * 50) % 256);
  // Host pixel (36, 24) is column 5, row 2 of the copy; its green sample becomes 255 << 7 = 32640.
  p.set(16 + 4 * 5, 16 + 4 * 2, 1, 255);
  PSImage img = psImage(p);
  DecimatedImage out;
  ASSERT_EQ(hu4DecPSImage(img, 4, out), 1);
  for (int i = 0; i < out.height; ++i)
    for (int j = 0; j < out.width; ++j)
      for (int c = 0; c < 3; ++c) ASSERT_EQ(out.row(i)[3 * j + c], short(p.sample(16 + 4 * j, 16 + 4 * i, c) << 7));
  EXPECT_EQ(out.row(2)[3 * 5 + 1], 32640);  // white
}

TEST(Hu4Decimate, SixteenBitSamplesAreCappedAt32767) {
  HostPicture p(PS_RGB16, 148, 148);
  // Copy samples are signed 16-bit, so 32768 would not fit. Values up to 32767 pass unscaled, as
  // 1234 shows at the next sampled pixel, x = 20.
  p.set(16, 16, 0, 32768);
  p.set(16, 16, 1, 65535);
  p.set(16, 16, 2, 32767);
  p.set(20, 16, 0, 1234);
  PSImage img = psImage(p);
  DecimatedImage out;
  ASSERT_EQ(hu4DecPSImage(img, 4, out), 1);
  EXPECT_EQ(out.row(0)[0], 32767);
  EXPECT_EQ(out.row(0)[1], 32767);
  EXPECT_EQ(out.row(0)[2], 32767);
  EXPECT_EQ(out.row(0)[3], 1234);
}

}  // namespace
