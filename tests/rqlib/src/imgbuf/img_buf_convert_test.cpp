// Element-type conversions: exact widening, rounding half to even and saturation when
// narrowing, for the one-channel, three-channel and three-plane records.
#include <gtest/gtest.h>

#include "imgbuf/img_buf.h"
#include "imgbuf/img_buf_p3.h"
#include "tests/support/param_names.h"

namespace {

// One input sample and the integer it must become, shared by the three float suites below. The
// expected value is an int, so the same struct serves unsigned char, short and unsigned short
// results, which are promoted to int when compared.
struct FloatCase {
  float in;
  int want;
};

// Float to 8 bits.
class Convert32f8uTest : public ::testing::TestWithParam<FloatCase> {};
// The source is filled with one value and the first and last samples of the 3 x 2 result are read,
// so a conversion that stops early in a row or skips the last row shows up. The destination is
// passed in unallocated, so convertTo has to size it.
TEST_P(Convert32f8uTest, RoundsHalfToEvenAndSaturates) {
  ImgBuf<float, 1> f;
  f.alloc(3, 2);
  f.fill(GetParam().in);
  ImgBuf<unsigned char, 1> u;
  f.convertTo(u);
  EXPECT_EQ(u.at(0, 0), GetParam().want);
  EXPECT_EQ(u.at(2, 1), GetParam().want);
}
// Ties go to the even neighbour: 2.5 gives 2 while 3.5 gives 4. 255.5 would round to 256 and is
// clamped to 255, whereas 254.5 stays in range and lands on 254.
INSTANTIATE_TEST_SUITE_P(Values, Convert32f8uTest,
                         ::testing::Values(FloatCase{254.5f, 254}, FloatCase{255.5f, 255}, FloatCase{-0.4f, 0},
                                           FloatCase{300.0f, 255}, FloatCase{2.5f, 2}, FloatCase{3.5f, 4},
                                           FloatCase{0.5f, 0}, FloatCase{1.5f, 2}, FloatCase{-7.0f, 0},
                                           FloatCase{127.49f, 127}), zvtest::ParamName());

// Float to signed 16 bits, one channel, three channels and three planes.
class Convert32f16sTest : public ::testing::TestWithParam<FloatCase> {};
TEST_P(Convert32f16sTest, RoundsHalfToEvenAndSaturatesInEveryShape) {
  const FloatCase c = GetParam();
  ImgBuf<float, 1> f1;
  f1.alloc(2, 2);
  f1.fill(c.in);
  ImgBuf<short, 1> s1;
  f1.convertTo(s1);
  EXPECT_EQ(s1.at(1, 1), c.want);

  // Interleaved samples are addressed as (x, y, channel). The last channel of the last pixel is
  // checked, the final sample of the buffer's logical order.
  ImgBuf<float, 3> f3;
  f3.alloc(2, 2);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 2; ++x)
      for (int k = 0; k < 3; ++k) f3.at(x, y, k) = c.in;
  ImgBuf<short, 3> s3;
  f3.convertTo(s3);
  EXPECT_EQ(s3.at(1, 1, 2), c.want);

  // Plane records put the plane index first, so at(2, 1, 1) below is plane 2 at x = 1, y = 1, not
  // channel 1.
  ImgBufP3<float> fp;
  fp.alloc(2, 2);
  fp.fill(c.in);
  ImgBufP3<short> sp;
  fp.convertTo(sp);
  EXPECT_EQ(sp.at(2, 1, 1), c.want);
}
// 32767.6 would round to 32768, one above the short range, so it has to clamp to 32767. The
// negative ties -2.5 and -3.5 go to -2 and -4, which rules out both truncation and rounding away
// from zero.
INSTANTIATE_TEST_SUITE_P(Values, Convert32f16sTest,
                         ::testing::Values(FloatCase{-2.5f, -2}, FloatCase{-3.5f, -4}, FloatCase{32767.6f, 32767},
                                           FloatCase{-40000.0f, -32768}, FloatCase{40000.0f, 32767},
                                           FloatCase{1234.5f, 1234}, FloatCase{-0.49f, 0}), zvtest::ParamName());

// Float to unsigned 16 bits.
class Convert32f16uTest : public ::testing::TestWithParam<FloatCase> {};
TEST_P(Convert32f16uTest, RoundsAndSaturatesToTheUnsignedRange) {
  const FloatCase c = GetParam();
  ImgBufP3<float> fp;
  fp.alloc(3, 1);
  fp.fill(c.in);
  ImgBufP3<unsigned short> up;
  fp.convertTo(up);
  EXPECT_EQ(up.at(1, 2, 0), c.want);

  ImgBuf<float, 3> f3;
  f3.alloc(1, 1);
  f3.at(0, 0, 0) = f3.at(0, 0, 1) = f3.at(0, 0, 2) = c.in;
  ImgBuf<unsigned short, 3> u3;
  f3.convertTo(u3);
  EXPECT_EQ(u3.at(0, 0, 1), c.want);
}
// 40000 and 32768.5 lie above 32767, so they would come out wrong if the samples were saturated to
// signed 16 bits on the way. 65535.4 rounds down to 65535 without needing the clamp; 70000 needs
// it.
INSTANTIATE_TEST_SUITE_P(Values, Convert32f16uTest,
                         ::testing::Values(FloatCase{-1.0f, 0}, FloatCase{65535.4f, 65535}, FloatCase{70000.0f, 65535},
                                           FloatCase{32768.5f, 32768}, FloatCase{40000.0f, 40000}),
                         zvtest::ParamName());

// Integer sources.
struct IntCase {
  int in;
  int want;
};
class Convert16s8uTest : public ::testing::TestWithParam<IntCase> {};
TEST_P(Convert16s8uTest, SaturatesToByteRange) {
  ImgBuf<short, 1> s;
  s.alloc(2, 1);
  s.fill(static_cast<short>(GetParam().in));
  ImgBuf<unsigned char, 1> u;
  s.convertTo(u);
  EXPECT_EQ(u.at(1, 0), GetParam().want);
}
// Keeping just the low byte would turn 256 into 0 and -5 into 251; the expected 255 and 0 require
// a clamp.
INSTANTIATE_TEST_SUITE_P(Values, Convert16s8uTest,
                         ::testing::Values(IntCase{-5, 0}, IntCase{0, 0}, IntCase{200, 200}, IntCase{255, 255},
                                           IntCase{256, 255}, IntCase{32767, 255}), zvtest::ParamName());

// A float holds integers up to 2^24 exactly, so 16-bit sources can be compared with EXPECT_EQ and
// no tolerance.
TEST(ImgBufConvert, IntegerToFloatIsExactForTheWholeRange) {
  ImgBuf<short, 1> s;
  s.alloc(4, 1);
  const short sv[4] = {-32768, -1, 0, 32767};
  for (int x = 0; x < 4; ++x) s.at(x, 0) = sv[x];
  ImgBuf<float, 1> f;
  s.convertTo(f);
  for (int x = 0; x < 4; ++x) EXPECT_EQ(f.at(x, 0), static_cast<float>(sv[x]));

  ImgBuf<unsigned char, 1> u;
  u.alloc(2, 1);
  u.at(0, 0) = 0;
  u.at(1, 0) = 255;
  ImgBuf<short, 1> s16;
  u.convertTo(s16);
  EXPECT_EQ(s16.at(1, 0), 255);
  ImgBuf<float, 1> f8;
  u.convertTo(f8);
  EXPECT_EQ(f8.at(1, 0), 255.0f);

  ImgBufP3<unsigned short> up;
  up.alloc(1, 1);
  // All 16 bits are set, so treating the sample as signed would give -1 instead of 65535.
  up.fill(static_cast<unsigned short>(65535));
  ImgBufP3<float> fp;
  up.convertTo(fp);
  EXPECT_EQ(fp.at(2, 0, 0), 65535.0f);

  ImgBuf<unsigned short, 3> u3;
  u3.alloc(1, 1);
  u3.at(0, 0, 0) = 1;
  u3.at(0, 0, 1) = 40000;
  u3.at(0, 0, 2) = 65535;
  ImgBuf<float, 3> f3;
  u3.convertTo(f3);
  EXPECT_EQ(f3.at(0, 0, 1), 40000.0f);
  EXPECT_EQ(f3.at(0, 0, 2), 65535.0f);

  ImgBufP3<short> sp;
  sp.alloc(2, 2);
  sp.fill(short{-300});
  ImgBufP3<float> fs;
  sp.convertTo(fs);
  EXPECT_EQ(fs.at(1, 1, 1), -300.0f);
}

// The samples run from -20 * 811 = -16220 to 19 * 811 + 2 = 15411. They are whole numbers inside
// the short range, so neither rounding nor saturation applies and the values must return exactly.
TEST(ImgBufConvert, RoundTripThroughSixteenBitsKeepsIntegers) {
  ImgBuf<float, 1> f;
  f.alloc(40, 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 40; ++x) f.at(x, y) = static_cast<float>((x - 20) * 811 + y);
  ImgBuf<short, 1> s;
  f.convertTo(s);
  ImgBuf<float, 1> back;
  s.convertTo(back);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 40; ++x) ASSERT_EQ(back.at(x, y), f.at(x, y));
}

}  // namespace
