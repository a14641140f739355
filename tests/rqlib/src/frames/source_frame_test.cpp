// Source frames: the callback protocol and its result table (planes untouched on every
// failure), the buffer handed over, the YCbCr values of a delivered picture, and the
// chroma medians on whole frames and on fields.
#include "frames/source_frame.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "frames/frame_codes.h"
#include "imgbuf/img_buf_p3.h"
#include "tests/support/param_names.h"
#include "tests/support/studio_ycbcr.h"

namespace {

// What the fake source delivers: colour of pixel (x, y) as R, G, B (8-bit scale).
using Picture = std::function<zvtest::Pixel8(int x, int y)>;

// The first group of fields steers what the callback answers and paints; the rest records what it
// received. A test sets the former before computeFrame and reads the latter after it.
struct FakeSource {
  int answer = 0;
  int format = 1;
  bool setsFormat = true;
  Picture picture = [](int, int) { return zvtest::Pixel8{255, 255, 255}; };
  int scale = 1;  // 16-bit frames: colour times this
  // What the frame handed over.
  int calls = 0;
  int time = 0, width = 0, height = 0, step = 0;
  bool clearedBuffer = true;
};

// Runs as the frame's sourceFn and finds its FakeSource through user. The buffer holds four
// samples of T per pixel, an extra one and then R, G, B. step counts bytes, so the row address is
// formed on the byte pointer before the cast to T.
template <class T>
int fakeSource(void* user, int time, unsigned char* buffer, int step, int width, int height, int* format) {
  auto& s = *static_cast<FakeSource*>(user);
  ++s.calls;
  s.time = time;
  s.width = width;
  s.height = height;
  s.step = step;
  for (int y = 0; y < height; ++y) {
    T* row = reinterpret_cast<T*>(buffer + static_cast<long long>(y) * step);
    for (int x = 0; x < width; ++x) {
      // Must run before this pixel is written below; a single non-zero sample makes the flag false
      // for good.
      for (int c = 0; c < 4; ++c) s.clearedBuffer = s.clearedBuffer && row[4 * x + c] == 0;
      const zvtest::Pixel8 p = s.picture(x, y);
      // Non-zero on purpose: the expected planes follow from R, G and B alone, so mixing this
      // sample in would show.
      row[4 * x] = T(77);
      // The largest scaled colour used here, 255 x 128 = 32640, still fits a short.
      for (int c = 0; c < 3; ++c) row[4 * x + 1 + c] = static_cast<T>(p[c] * s.scale);
    }
  }
  // Skipping the write leaves the variable as the frame passed it in, which the format_left_unset
  // row needs.
  if (s.setsFormat) *format = s.format;
  return s.answer;
}

// Wires a frame to its own FakeSource. frame.user points at the member source, so a copied fixture
// would still report to the original's source; the tests build each one in place.
template <class T>
struct SourceFixture {
  CFrameYUVfromARGB<T> frame{0};
  FakeSource source;
  SourceFixture(int w, int h) {
    frame.allocPlanes(w, h);
    for (int i = 0; i < 3; ++i) frame.planes[i].fill(T(50 + i));  // marks planes never written
    frame.sourceFn = fakeSource<T>;
    frame.user = &source;
    frame.time = -3;
  }
  bool planesUntouched() const {
    for (int i = 0; i < 3; ++i) {
      for (int y = 0; y < frame.planes[i].height(); ++y) {
        for (int x = 0; x < frame.planes[i].width(); ++x) {
          if (frame.planes[i].at(x, y) != T(50 + i)) return false;
        }
      }
    }
    return true;
  }
};

struct AnswerRow {
  std::string name;
  bool callback;
  int answer;
  bool setsFormat;
  int format;
  int result;
};

// The rows with a failing answer set the accepted format 1, and the bad-format rows answer 0, so
// each result has a single cause.
const AnswerRow kAnswers[] = {
    {"picture_format_1", true, 0, true, 1, 0},
    {"picture_format_2", true, 0, true, 2, 0},
    {"picture_format_0", true, 0, true, 0, REZ_BAD_FORMAT},
    {"format_left_unset", true, 0, false, 0, REZ_BAD_FORMAT},
    {"no_frame_for_this_time", true, REZ_CALLBACK_NO_FRAME, true, 1, REZ_NO_FRAME},
    {"refused", true, REZ_CALLBACK_REFUSED, true, 1, REZ_SOURCE_REFUSED},
    {"other_failure", true, 7, true, 1, REZ_SOURCE_FAILED},
    {"no_callback", false, 0, true, 1, REZ_NO_SOURCE_FN},
};

class SourceFrameAnswers : public ::testing::TestWithParam<AnswerRow> {};

TEST_P(SourceFrameAnswers, ResultAndPlanesFollowTheCallbacksAnswer) {
  const AnswerRow& r = GetParam();
  SourceFixture<unsigned char> f(6, 4);
  f.source.answer = r.answer;
  f.source.setsFormat = r.setsFormat;
  f.source.format = r.format;
  if (!r.callback) f.frame.sourceFn = nullptr;
  EXPECT_EQ(r.result, f.frame.computeFrame());
  EXPECT_EQ(r.callback ? 1 : 0, f.source.calls);
  if (r.result != 0) {
    EXPECT_TRUE(f.planesUntouched());
    return;
  }
  EXPECT_EQ(-3, f.source.time);
  EXPECT_EQ(6, f.source.width);
  EXPECT_EQ(4, f.source.height);
  // Six pixels of four one-byte samples need 24 bytes; a larger step is allowed for row padding.
  EXPECT_GE(f.source.step, 24);
  EXPECT_TRUE(f.source.clearedBuffer) << "the buffer is cleared before the call";
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 6; ++x) {
      // The default picture is white: 255, 255, 255 becomes luma 235 with both chroma planes at
      // the neutral 128.
      EXPECT_EQ(235, f.frame.planes[0].at(x, y));
      EXPECT_EQ(128, f.frame.planes[1].at(x, y));
      EXPECT_EQ(128, f.frame.planes[2].at(x, y));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Answers, SourceFrameAnswers, ::testing::ValuesIn(kAnswers), zvtest::ParamName());

// Column 0 is black; elsewhere each channel climbs at its own rate and wraps at 256, so red at (7,
// 0) is 287 - 256 = 31. The colour depends on x and y alone, so tests can ask for it again.
Picture pattern() {
  return [](int x, int y) {
    if (x == 0) return zvtest::Pixel8{0, 0, 0};
    return zvtest::Pixel8{std::uint8_t((x * 41 + y * 7) % 256), std::uint8_t((x * 13 + y * 97) % 256),
                          std::uint8_t((x * 3 + y * 29) % 256)};
  };
}

TEST(SourceFrame, EightBitPictureEqualsTheIntegerModel) {
  SourceFixture<unsigned char> f(9, 5);
  f.source.picture = pattern();
  ASSERT_EQ(0, f.frame.computeFrame());
  for (int y = 0; y < 5; ++y) {
    for (int x = 0; x < 9; ++x) {
      const zvtest::Pixel8 rgb = pattern()(x, y);
      const zvtest::Pixel8 want = zvtest::studioYCbCr(rgb[0], rgb[1], rgb[2]);
      for (int c = 0; c < 3; ++c) ASSERT_EQ(want[c], f.frame.planes[c].at(x, y)) << x << "," << y;
    }
  }
  EXPECT_EQ(16, f.frame.planes[0].at(0, 2)) << "black";
}

TEST(SourceFrame, SixteenBitPictureGoesThroughTheFloatTransformTruncated) {
  SourceFixture<short> f(9, 5);
  f.source.picture = pattern();
  f.source.scale = 128;  // colour up to 32640
  ASSERT_EQ(0, f.frame.computeFrame());
  // The expectation takes the same colours through float planes and cuts the result toward zero;
  // rounding to nearest would give one more wherever the fraction exceeds a half.
  ImgBufP3<float> colour;
  colour.alloc(9, 5);
  for (int y = 0; y < 5; ++y) {
    for (int x = 0; x < 9; ++x) {
      for (int c = 0; c < 3; ++c) colour.at(c, x, y) = float(pattern()(x, y)[c] * 128);
    }
  }
  colour.rgbToYCbCr(0.0f, 32767.0f);
  for (int y = 0; y < 5; ++y) {
    for (int x = 0; x < 9; ++x) {
      for (int c = 0; c < 3; ++c) ASSERT_EQ(short(std::trunc(colour.at(c, x, y))), f.frame.planes[c].at(x, y));
    }
  }
}

// Chroma alternating row by row: even rows one colour, odd rows another.
Picture alternatingRows() {
  // Green is the same in both colours while red and blue trade places, which moves both chroma
  // planes between rows.
  return [](int, int y) { return y % 2 == 0 ? zvtest::Pixel8{200, 40, 40} : zvtest::Pixel8{40, 40, 200}; };
}

struct MedianRow {
  std::string name;
  int level;
  int perField;
  bool rowsTakeTheOtherParity;
};

// On a whole frame the 7 x 7 window of level 3 holds four rows of the other parity and three of
// its own, 28 samples against 21, so the median takes the other row's chroma. The level 1 cross
// has three samples on its own row and two on the neighbours, so the row keeps its value. Per
// field, neighbouring lines share one colour and nothing changes.
const MedianRow kMedians[] = {
    {"level_3_whole_frame", 3, 0, true},
    {"level_3_per_field", 3, 1, false},
    {"level_1_whole_frame", 1, 0, false},
    {"level_1_per_field", 1, 1, false},
    {"level_2_per_field", 2, 1, false},
};

class SourceFrameMedians : public ::testing::TestWithParam<MedianRow> {};

TEST_P(SourceFrameMedians, AlternatingChromaRows) {
  const MedianRow& r = GetParam();
  SourceFixture<unsigned char> plain(16, 16), filtered(16, 16);
  plain.source.picture = filtered.source.picture = alternatingRows();
  filtered.frame.chromaMedianLevel = r.level;
  filtered.frame.chromaPerField = r.perField;
  ASSERT_EQ(0, plain.frame.computeFrame());
  ASSERT_EQ(0, filtered.frame.computeFrame());
  const int b = r.level;
  for (int p = 1; p < 3; ++p) {
    ASSERT_NE(plain.frame.planes[p].at(0, 0), plain.frame.planes[p].at(0, 1));
    for (int y = 0; y < 16; ++y) {
      for (int x = 0; x < 16; ++x) {
        // The untouched band is as wide as the window reaches: at level 3, rows and columns 3 to
        // 12 are filtered.
        const bool inside = x >= b && x < 16 - b && y >= b && y < 16 - b;
        const int otherRow = y % 2 == 0 ? 1 : 0;
        const int want = r.rowsTakeTheOtherParity && inside ? plain.frame.planes[p].at(x, otherRow)
                                                            : plain.frame.planes[p].at(x, y);
        ASSERT_EQ(want, filtered.frame.planes[p].at(x, y)) << "plane " << p << " at " << x << "," << y;
      }
    }
  }
  EXPECT_EQ(0, std::memcmp(plain.frame.planes[0].row(0), filtered.frame.planes[0].row(0), 16)) << "luma unfiltered";
}

INSTANTIATE_TEST_SUITE_P(Levels, SourceFrameMedians, ::testing::ValuesIn(kMedians), zvtest::ParamName());

// computeFrame accepts level 7 and stores 3 in the member, whereas medianChroma called directly
// refuses level 4.
TEST(SourceFrame, LevelSevenWorksAndReadsBackAsThree) {
  SourceFixture<short> seven(12, 12), three(12, 12);
  seven.source.picture = three.source.picture = pattern();
  seven.frame.chromaMedianLevel = 7;
  three.frame.chromaMedianLevel = 3;
  ASSERT_EQ(0, seven.frame.computeFrame());
  ASSERT_EQ(0, three.frame.computeFrame());
  EXPECT_EQ(3, seven.frame.chromaMedianLevel);
  for (int p = 1; p < 3; ++p) {
    for (int y = 0; y < 12; ++y) {
      for (int x = 0; x < 12; ++x) ASSERT_EQ(three.frame.planes[p].at(x, y), seven.frame.planes[p].at(x, y));
    }
  }
}

TEST(SourceFrame, LevelOneKeepsTheOuterRowsAndColumns) {
  SourceFixture<unsigned char> plain(10, 8), filtered(10, 8);
  plain.source.picture = filtered.source.picture = pattern();
  filtered.frame.chromaMedianLevel = 1;
  ASSERT_EQ(0, plain.frame.computeFrame());
  ASSERT_EQ(0, filtered.frame.computeFrame());
  // Without this count a filter that did nothing would also keep the border and pass.
  int changed = 0;
  for (int p = 1; p < 3; ++p) {
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 10; ++x) {
        const bool outer = x == 0 || y == 0 || x == 9 || y == 7;
        if (outer) {
          EXPECT_EQ(plain.frame.planes[p].at(x, y), filtered.frame.planes[p].at(x, y)) << x << "," << y;
        }
        changed += plain.frame.planes[p].at(x, y) != filtered.frame.planes[p].at(x, y);
      }
    }
  }
  EXPECT_GT(changed, 0) << "the median did filter the inside";
}

// The first argument selects the plane, the second the level, the third per-field filtering.
// Values out of range are refused; level 0 and a plane too small for the window succeed without a
// change.
TEST(SourceFrame, MedianArgumentsAndPlanesTooSmall) {
  SourceFixture<unsigned char> f(4, 4);
  EXPECT_EQ(REZ_OUT_OF_RANGE, f.frame.medianChroma(3, 1, 0));
  EXPECT_EQ(REZ_OUT_OF_RANGE, f.frame.medianChroma(-1, 1, 0));
  EXPECT_EQ(REZ_OUT_OF_RANGE, f.frame.medianChroma(1, 4, 0));
  EXPECT_EQ(REZ_OUT_OF_RANGE, f.frame.medianChroma(1, -1, 0));
  EXPECT_EQ(0, f.frame.medianChroma(1, 0, 0));
  // 4 x 4 leaves no inside for the 7 x 7 median, and no field rows for the 3 x 3 cross.
  EXPECT_EQ(0, f.frame.medianChroma(1, 3, 0));
  EXPECT_EQ(0, f.frame.medianChroma(2, 1, 1));
  EXPECT_TRUE(f.planesUntouched());
}

}  // namespace
