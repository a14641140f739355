// Four-channel output of a frame: written unresized at the frame's size, resampled by
// Lanczos or (both factors below 0.49) by area averaging, alpha kept, grain reproducible
// per frame time, 16-bit colour never negative and the frame's planes never changed, and
// the refusals that write nothing.
#include "frames/frame_output.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "frames/frame_codes.h"
#include "platform/ipp/ipp_resize.h"
#include "tests/support/param_names.h"
#include "tests/support/studio_ycbcr.h"

namespace {

// Differs from the 3 that fills the colour channels, so an alpha sample that was overwritten or
// swapped with colour is noticed.
constexpr int kAlphaMark = 91;

// A frame of w x h with Y, Cb, Cr planes that vary everywhere (studio range).
template <class T>
void fillPattern(CFrameP<T>& f, int w, int h, int scale = 1) {
  f.allocPlanes(w, h);
  // The grain depends on the frame's time, so the pattern comes with a fixed one that a test can
  // change.
  f.time = 40;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      f.planes[0].at(x, y) = T((16 + (x * 7 + y * 11) % 220) * scale);
      f.planes[1].at(x, y) = T((100 + (x * 3 + y * 5) % 56) * scale);
      f.planes[2].at(x, y) = T((110 + (x * 5 + y * 2) % 40) * scale);
    }
  }
}

template <class T>
struct Output {
  int width, height, step;
  std::vector<T> samples;
  // Each row has room for one pixel more than the width, so a write past the end lands in known
  // padding. The step counts bytes: 40 pixels of 8 bits give 4 * 41 = 164, of 16 bits 328.
  Output(int w, int h) : width(w), height(h), step(4 * (w + 1) * int(sizeof(T))), samples(size_t(4 * (w + 1)) * h) {
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = T(i % 4 == 0 ? kAlphaMark : 3);
  }
  T* data() { return samples.data(); }
  // Works in samples, not bytes, and accepts x == width to look at the padding pixel.
  T at(int x, int y, int c) const { return samples[size_t(y) * 4 * (width + 1) + 4 * x + c]; }
};

// The RGB the output must hold from planes y, cb, cr at (x, y).
zvtest::Pixel8 expectedRgb(const ImgBuf<unsigned char, 1>* p, int x, int y) {
  return zvtest::studioRgb(p[0].at(x, y), p[1].at(x, y), p[2].at(x, y));
}

void expectOutputOf(const ImgBuf<unsigned char, 1> (&planes)[3], const Output<unsigned char>& out) {
  for (int y = 0; y < out.height; ++y) {
    // Runs one pixel past the width on purpose, to reach the padding at the end of each row.
    for (int x = 0; x < out.width + 1; ++x) {
      if (x == out.width) {
        for (int c = 0; c < 4; ++c) ASSERT_EQ(c == 0 ? kAlphaMark : 3, out.at(x, y, c)) << "row padding";
        continue;
      }
      ASSERT_EQ(kAlphaMark, out.at(x, y, 0)) << "alpha at " << x << "," << y;
      const zvtest::Pixel8 want = expectedRgb(planes, x, y);
      for (int c = 0; c < 3; ++c) ASSERT_EQ(want[c], out.at(x, y, c + 1)) << x << "," << y;
    }
  }
}

struct SizeRow {
  std::string name;
  int width, height;
  int interpolation;  // 0: not resized
};

const SizeRow kSizes[] = {
    {"same_size_unresized", 40, 24, 0},
    {"twice_lanczos", 80, 48, IPPI_INTER_LANCZOS},
    {"half_lanczos", 20, 12, IPPI_INTER_LANCZOS},
    {"quarter_super_sampling", 10, 6, IPPI_INTER_SUPER},
    {"quarter_across_half_down_lanczos", 10, 12, IPPI_INTER_LANCZOS},
};

class ConvertARGB : public ::testing::TestWithParam<SizeRow> {};

TEST_P(ConvertARGB, ResamplesWithTheExpectedFilterAndKeepsAlpha) {
  const SizeRow& r = GetParam();
  CFrameP<unsigned char> frame;
  fillPattern(frame, 40, 24);
  ImgBuf<unsigned char, 1> expected[3];
  for (int c = 0; c < 3; ++c) {
    if (r.interpolation == 0) {
      frame.planes[c].copyTo(expected[c]);
      continue;
    }
    expected[c].alloc(r.width, r.height);
    // Each plane is resampled on its own while still in YCbCr, and conversion to RGB follows in
    // expectOutputOf. Converting first would give other values after filtering and clamping.
    EXPECT_EQ(ippStsNoErr, ippiResize_8u_C1R(frame.planes[c].data, IppiSize{40, 24}, frame.planes[c].step, IppiRect{0, 0, 40, 24},
                                             expected[c].data, expected[c].step, IppiSize{r.width, r.height}, r.width / 40.0,
                                             r.height / 24.0, r.interpolation));
  }
  Output<unsigned char> out(r.width, r.height);
  ASSERT_EQ(0, convertARGB(frame, out.data(), out.step, r.width, r.height, true, 0));
  expectOutputOf(expected, out);
}

INSTANTIATE_TEST_SUITE_P(Sizes, ConvertARGB, ::testing::ValuesIn(kSizes), zvtest::ParamName());

TEST(ConvertARGB, StudioLumaLevelsBecomeRgb) {
  CFrameP<unsigned char> frame(0);
  // The chroma planes start at their neutral value, so luma alone decides the result and R, G and
  // B come out equal.
  frame.allocPlanes(3, 1);
  frame.planes[0].at(0, 0) = 16;
  frame.planes[0].at(1, 0) = 235;
  frame.planes[0].at(2, 0) = 255;
  Output<unsigned char> out(3, 1);
  ASSERT_EQ(0, convertARGB(frame, out.data(), out.step, 3, 1, true, 0));
  // Luma 255 lies above studio white: (255 - 16) * 255 / 219 is about 278, which is clamped to 255
  // rather than wrapped.
  const int want[3] = {0, 254, 255};
  for (int x = 0; x < 3; ++x) {
    for (int c = 1; c < 4; ++c) EXPECT_EQ(want[x], out.at(x, 0, c)) << x;
  }
}

TEST(ConvertARGB, UnconvertedPlanesAreCopiedAsTheyAre) {
  CFrameP<unsigned char> frame;
  fillPattern(frame, 5, 4);
  Output<unsigned char> out(5, 4);
  ASSERT_EQ(0, convertARGB(frame, out.data(), out.step, 5, 4, false, 0));
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 5; ++x) {
      // Without conversion Y, Cb and Cr land in channels 1, 2 and 3, the places R, G and B would
      // take.
      for (int c = 0; c < 3; ++c) ASSERT_EQ(frame.planes[c].at(x, y), out.at(x, y, c + 1));
    }
  }
}

TEST(ConvertARGB, GrainRepeatsForOneTimeAndKeepsAlpha) {
  CFrameP<unsigned char> frame;
  fillPattern(frame, 32, 16);
  Output<unsigned char> plain(32, 16), first(32, 16), second(32, 16), later(32, 16);
  ASSERT_EQ(0, convertARGB(frame, plain.data(), plain.step, 32, 16, true, 0));
  ASSERT_EQ(0, convertARGB(frame, first.data(), first.step, 32, 16, true, 10));
  ASSERT_EQ(0, convertARGB(frame, second.data(), second.step, 32, 16, true, 10));
  // Nothing but the time changes, so a difference between later and first comes from the grain.
  frame.time = 41;
  ASSERT_EQ(0, convertARGB(frame, later.data(), later.step, 32, 16, true, 10));
  EXPECT_EQ(first.samples, second.samples);
  EXPECT_NE(first.samples, plain.samples);
  EXPECT_NE(first.samples, later.samples);
  double sum = 0, squares = 0;
  int n = 0;
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 32; ++x) {
      ASSERT_EQ(kAlphaMark, first.at(x, y, 0));
      for (int c = 1; c < 4; ++c) {
        // Subtracting the grainless output leaves the grain, apart from samples near 0 or 255,
        // where clamping cuts part of it off.
        const int d = first.at(x, y, c) - plain.at(x, y, c);
        sum += d;
        squares += double(d) * d;
        ++n;
      }
    }
  }
  // The bounds are loose because 32 * 16 * 3 = 1536 differences give an estimate and not the exact
  // mean and spread.
  EXPECT_NEAR(0.0, sum / n, 1.5);
  EXPECT_NEAR(10.0, std::sqrt(squares / n), 2.0) << "standard deviation of the grain";
}

TEST(ConvertARGB, GrainBeyondTheSampleRangeIsClampedNotWrapped) {
  // A grain of 300 is 255, not 300 & 255 = 44: far more than 44's spread reaches the output.
  CFrameP<unsigned char> frame(0);
  frame.allocPlanes(64, 64);
  // Luma 126 with neutral chroma gives a grey of about 128. A sample reaches an end of the range
  // once its grain exceeds roughly 128, which is half a spread at 255 but almost three spreads at
  // 44.
  frame.planes[0].fill(126);
  Output<unsigned char> out(64, 64);
  ASSERT_EQ(0, convertARGB(frame, out.data(), out.step, 64, 64, true, 300));
  int extremes = 0;
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) extremes += out.at(x, y, 1) == 0 || out.at(x, y, 1) == 255;
  }
  EXPECT_GT(extremes, 64 * 64 / 4);
}

TEST(ConvertARGB16, ColourNeverNegativeAndTheFramesPlanesUnchanged) {
  CFrameP<short> frame;
  fillPattern(frame, 20, 12, 128);
  frame.planes[0].at(3, 3) = -3000;  // negative luma: negative RGB before the clamp
  frame.planes[1].at(5, 5) = -20000;
  ImgBuf<short, 1> before[3];
  // Copies are needed because the planes are the frame's cached content: a conversion done in
  // place would spoil the next output from the same frame.
  for (int c = 0; c < 3; ++c) frame.planes[c].copyTo(before[c]);
  // 20 keeps the frame's size of 20 by 12, and 40 gives 40 by 24, so both the direct and the
  // resampled path must clamp.
  for (int size : {20, 40}) {
    Output<short> out(size, size * 12 / 20);
    ASSERT_EQ(0, convertARGB(frame, out.data(), out.step, out.width, out.height, true, 20 * 128));
    for (int y = 0; y < out.height; ++y) {
      for (int x = 0; x < out.width; ++x) {
        ASSERT_EQ(kAlphaMark, out.at(x, y, 0));
        for (int c = 1; c < 4; ++c) ASSERT_GE(out.at(x, y, c), 0) << size << ": " << x << "," << y;
      }
    }
  }
  for (int c = 0; c < 3; ++c) {
    for (int y = 0; y < 12; ++y) {
      for (int x = 0; x < 20; ++x) ASSERT_EQ(before[c].at(x, y), frame.planes[c].at(x, y));
    }
  }
}

TEST(ConvertARGB16, TruncatedFloatConversionWithoutGrain) {
  CFrameP<short> frame;
  fillPattern(frame, 6, 4, 128);
  Output<short> out(6, 4);
  ASSERT_EQ(0, convertARGB(frame, out.data(), out.step, 6, 4, true, 0));
  ImgBufP3<float> colour;
  colour.alloc(6, 4);
  for (int c = 0; c < 3; ++c) {
    for (int y = 0; y < 4; ++y) {
      for (int x = 0; x < 6; ++x) colour.at(c, x, y) = frame.planes[c].at(x, y);
    }
  }
  colour.yCbCrToRgb(0.0f, 32767.0f);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 6; ++x) {
      for (int c = 0; c < 3; ++c) {
        // The fraction is cut off, not rounded: 1200.9 becomes 1200.
        const float v = std::clamp(std::trunc(colour.at(c, x, y)), 0.0f, 32767.0f);
        ASSERT_EQ(short(v), out.at(x, y, c + 1)) << x << "," << y;
      }
    }
  }
}

struct RefusalRow {
  std::string name;
  bool nullOut;
  // Added to 16, the bytes of a row of four 8-bit pixels with four channels, so -1 gives a step
  // one byte too short.
  int stepDelta;
  int width, height;
  int planeCount;
  int result;
};

// Zero height is the one row that is not an error: there is nothing to write, so the call answers
// 0.
const RefusalRow kRefusals[] = {
    {"null_output", true, 0, 4, 3, 3, REZ_OUT_OF_RANGE},
    {"step_shorter_than_a_row", false, -1, 4, 3, 3, REZ_OUT_OF_RANGE},
    {"negative_width", false, 0, -4, 3, 3, REZ_OUT_OF_RANGE},
    {"two_planes", false, 0, 4, 3, 2, REZ_OUT_OF_RANGE},
    {"zero_height_writes_nothing", false, 0, 4, 0, 3, 0},
};

class ConvertARGBRefusals : public ::testing::TestWithParam<RefusalRow> {};

TEST_P(ConvertARGBRefusals, WriteNothing) {
  const RefusalRow& r = GetParam();
  CFrameP<unsigned char> frame;
  fillPattern(frame, 4, 3);
  frame.planeCount = r.planeCount;
  Output<unsigned char> out(4, 3);
  const auto before = out.samples;
  // The buffer itself has a step of 20 because of its padding pixel; 16 is the shortest step that
  // still holds a row of width 4.
  const int step = 16 + r.stepDelta;
  EXPECT_EQ(r.result, convertARGB(frame, r.nullOut ? nullptr : out.data(), step, r.width, r.height, true, 0));
  // The whole buffer is compared, alpha and padding included.
  EXPECT_EQ(before, out.samples);
}

INSTANTIATE_TEST_SUITE_P(Arguments, ConvertARGBRefusals, ::testing::ValuesIn(kRefusals), zvtest::ParamName());

TEST(WritePlanesARGB, ClippedToTheBufferAndRefusedOutsideIt) {
  CFrameP<unsigned char> frame;
  fillPattern(frame, 6, 5);
  Output<unsigned char> out(4, 3);
  ImgBufP3<unsigned char> work;
  // The target column 4 equals the buffer's width, so no pixel falls inside and the answer is 0. A
  // write would have hit the padding column.
  EXPECT_EQ(0, writePlanesARGB(frame.planes[0], frame.planes[1], frame.planes[2], 0, 0, out.data(), out.step, 4, 3,
                               4, 0, 2, 2, true, work));
  // A block of 6 by 6 placed at (2, 1) in a 4 by 3 buffer is clipped to 2 by 2, at columns 2 and 3
  // and rows 1 and 2.
  EXPECT_EQ(1, writePlanesARGB(frame.planes[0], frame.planes[1], frame.planes[2], 1, 1, out.data(), out.step, 4, 3,
                               2, 1, 6, 6, true, work));
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 5; ++x) {
      const bool written = x >= 2 && x < 4 && y >= 1;
      // The source starts at (1, 1) and the target at (2, 1), so the sample for x comes from x - 1
      // while the row stays the same.
      const zvtest::Pixel8 want = written ? expectedRgb(frame.planes, x - 1, y) : zvtest::Pixel8{3, 3, 3};
      for (int c = 0; c < 3; ++c) ASSERT_EQ(want[c], out.at(x, y, c + 1)) << x << "," << y;
    }
  }
}

}  // namespace
