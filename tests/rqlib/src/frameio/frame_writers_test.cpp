// Frame writers: where every plane and phase sample lands, what the convert flag does
// (8-bit against the integer model, 16-bit clamped to 0..32767), the row and width
// limits, the clipping of blocks to the frame and the planes, alpha and padding never
// written; and the phase split against the phase merge.
#include "frameio/frame_writers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "caller_frames.h"
#include "imgbuf/img_buf_blocks.h"
#include "tests/support/param_names.h"
#include "tests/support/studio_ycbcr.h"

namespace {

using frameio_test::argbFrame;
using frameio_test::Frame;
using frameio_test::kPadding;

// Planes whose samples name their plane, column and row (and, for phases, the phase).
ImgBufP3<unsigned char> patternPlanes(int w, int h, int phase = 0) {
  ImgBufP3<unsigned char> p;
  p.alloc(w, h);
  for (int c = 0; c < 3; ++c) {
    for (int y = 0; y < h; ++y) {
      // Values stay within 16..235, so the cast loses nothing, and samples of one plane differ up
      // to 6 x 5. With c = 1, x = 2, y = 1 and phase 0 the result is 16 + (70 + 10 + 3) % 220 =
      // 99.
      for (int x = 0; x < w; ++x) p.at(c, x, y) = static_cast<unsigned char>(16 + (c * 70 + phase * 13 + x * 5 + y * 3) % 220);
    }
  }
  return p;
}

// Expected pixel for plane position (x, y). Unconverted, planes 0, 1 and 2 become channels 0, 1
// and 2 as they are; converted, studioRgb gives the reference.
zvtest::Pixel8 rgbOf(const ImgBufP3<unsigned char>& p, int x, int y, bool convert) {
  if (!convert) return {p.at(0, x, y), p.at(1, x, y), p.at(2, x, y)};
  return zvtest::studioRgb(p.at(0, x, y), p.at(1, x, y), p.at(2, x, y));
}

TEST(WriteRGB, ConvertedAndUnconvertedPlanesIntoPackedRows) {
  const auto planes = patternPlanes(5, 4);
  for (bool convert : {false, true}) {
    // The pixels take 3 * 5 * 4 = 60 bytes; the 6 spare ones make a write past the last row
    // visible.
    std::vector<unsigned char> out(3 * 5 * 4 + 6, kPadding);
    ImgBufP3<unsigned char> work;
    ASSERT_EQ(1, writeRGB(planes, out.data(), 5, 4, convert, work));
    for (int y = 0; y < 4; ++y) {
      for (int x = 0; x < 5; ++x) {
        const zvtest::Pixel8 want = rgbOf(planes, x, y, convert);
        for (int c = 0; c < 3; ++c) ASSERT_EQ(want[c], out[3 * (5 * y + x) + c]) << convert << " " << x << "," << y;
      }
    }
    EXPECT_EQ(kPadding, out[60]) << "nothing past the last row";
  }
}

TEST(WriteRGB, RowLimitAndANarrowerOutputStopTheWrite) {
  const auto planes = patternPlanes(5, 4);
  // Output of 3 pixels a row, 2 rows: planes columns 3, 4 and rows 2, 3 stay out.
  std::vector<unsigned char> out(3 * 3 * 2 + 9, kPadding);
  ImgBufP3<unsigned char> work;
  ASSERT_EQ(1, writeRGB(planes, out.data(), 3, 2, true, work));
  for (int y = 0; y < 2; ++y) {
    // Rows lie 3 pixels apart, so pixel (0, 1) starts at byte 9. A writer stepping by the plane
    // width of 5 would put it at byte 15 and fail here.
    for (int x = 0; x < 3; ++x) {
      const zvtest::Pixel8 want = rgbOf(planes, x, y, true);
      for (int c = 0; c < 3; ++c) ASSERT_EQ(want[c], out[3 * (3 * y + x) + c]);
    }
  }
  // The 3 x 2 output ends at byte 18; the 9 bytes after it are where a third row would land if the
  // limit were ignored.
  for (size_t i = 18; i < out.size(); ++i) EXPECT_EQ(kPadding, out[i]) << i;
}

// One Y, U, V triple and the R, G, B expected from it. Clamping belongs to the conversion: 32767,
// 0, 10000 gives R = 44167, cut to 32767, and G = 32767 - 5810 = 26957, while an unconverted -1000
// stays negative.
struct Yuv16Row {
  std::string name;
  short y, u, v;
  bool convert;
  short r, g, b;
};

// R = Y + 1.140 V, G = Y - 0.394 U - 0.581 V, B = Y + 2.032 U
const Yuv16Row kYuv16[] = {
    {"grey_converted", 1000, 0, 0, true, 1000, 1000, 1000},
    {"negative_rgb_clamped_at_zero", -1000, 0, 0, true, 0, 0, 0},
    {"blue_negative_only", 1000, -1000, 0, true, 1000, 1394, 0},
    {"above_full_scale_clipped", 32767, 0, 10000, true, 32767, 26957, 32767},
    {"unconverted_values_unchanged", -1000, -7, 12, false, -1000, -7, 12},
};

class WriteRGB16 : public ::testing::TestWithParam<Yuv16Row> {};

TEST_P(WriteRGB16, WholeFramesAndPhasesDeliverTheSameSamples) {
  const Yuv16Row& r = GetParam();
  ImgBufP3<short> planes;
  planes.alloc(2, 2);
  const short values[3] = {r.y, r.u, r.v};
  planes.fill(values);
  // The start value 5 is no expected result in the table, so a sample left unwritten fails the
  // loops below.
  std::vector<short> whole(3 * 2 * 2, 5), phased(3 * 4 * 4, 5);
  ASSERT_EQ(1, writeRGB(planes, whole.data(), 2, 2, r.convert));
  // Four 2 x 2 phases interleave into 4 x 4 pixels. The step of 12 counts samples, not bytes: 3 *
  // 4 shorts a row without padding, so i % 3 gives the channel throughout.
  ASSERT_EQ(1, writePolyphaseRGB(planes, planes, planes, planes, phased.data(), 12, 4, 4, r.convert));
  const short want[3] = {r.r, r.g, r.b};
  for (size_t i = 0; i < whole.size(); ++i) EXPECT_EQ(want[i % 3], whole[i]) << i;
  for (size_t i = 0; i < phased.size(); ++i) EXPECT_EQ(want[i % 3], phased[i]) << i;
}

INSTANTIATE_TEST_SUITE_P(Samples, WriteRGB16, ::testing::ValuesIn(kYuv16), zvtest::ParamName());

// The four phases of w x h, each with its own pattern.
struct Phases {
  ImgBufP3<unsigned char> p[4];
  Phases(int w, int h) {
    for (int k = 0; k < 4; ++k) p[k] = patternPlanes(w, h, k + 1);
  }
  // The phase and phase pixel behind output pixel (x, y).
  const ImgBufP3<unsigned char>& behind(int x, int y) const { return p[2 * (y % 2) + x % 2]; }
};

TEST(WritePolyphaseRGB, RowLimitTwoHMinusOneDropsTheLastRowOfCAndD) {
  const int w = 3, h = 2;
  const Phases ph(w, h);
  const int outStep = 3 * 2 * w + 3;  // padded rows
  std::vector<unsigned char> out(outStep * 2 * h, kPadding);
  ImgBufP3<unsigned char> work;
  ASSERT_EQ(1, writePolyphaseRGB(ph.p[0], ph.p[1], ph.p[2], ph.p[3], out.data(), outStep, 2 * w, 2 * h - 1, true,
                                 work));
  for (int y = 0; y < 2 * h; ++y) {
    for (int x = 0; x < 2 * w; ++x) {
      for (int c = 0; c < 3; ++c) {
        const unsigned char got = out[y * outStep + 3 * x + c];
        // Row 3 is row 1 of the last two phases and falls to the limit of 3, while row 2, which is
        // row 1 of the first two, is still written.
        if (y == 2 * h - 1) {
          EXPECT_EQ(kPadding, got) << "row past the limit, column " << x;
        } else {
          ASSERT_EQ(rgbOf(ph.behind(x, y), x / 2, y / 2, true)[c], got) << x << "," << y;
        }
      }
    }
    for (int i = 6 * w; i < outStep; ++i) EXPECT_EQ(kPadding, out[y * outStep + i]) << "row padding";
  }
}

TEST(WritePolyphaseRGB, OutputNarrowerThanTwiceThePhasesIsNotOverrun) {
  const Phases ph(3, 1);
  std::vector<unsigned char> out(3 * 5 * 2 + 3, kPadding);  // 5 pixels a row, not 6
  ImgBufP3<unsigned char> work;
  // The phases hold 6 pixels a row but the output takes 5, so the last column of the second and
  // fourth phase is left out. A sixth pixel in row 1 would land on the spare bytes 30 to 32.
  ASSERT_EQ(1, writePolyphaseRGB(ph.p[0], ph.p[1], ph.p[2], ph.p[3], out.data(), 15, 5, 2, false, work));
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 5; ++x) {
      for (int c = 0; c < 3; ++c) ASSERT_EQ(rgbOf(ph.behind(x, y), x / 2, y / 2, false)[c], out[15 * y + 3 * x + c]);
    }
  }
  for (int i = 30; i < 33; ++i) EXPECT_EQ(kPadding, out[i]);
}

// px, py is the origin in the planes and x, y the origin in the frame. pixelsWritten is what
// clipping leaves: a 5 x 4 block at (7, 6) of a 10 x 8 frame keeps 3 columns and 2 rows, so 6.
struct BlockRow {
  std::string name;
  int frameWidth, frameHeight;
  int px, py, x, y, bw, bh;
  bool convert;
  int result;
  int pixelsWritten;
};

// Planes (and phases) are 6 x 5.
const BlockRow kArgbBlocks[] = {
    {"inside", 10, 8, 1, 1, 2, 3, 3, 2, true, 1, 6},
    {"past_right_and_bottom_clipped", 10, 8, 0, 0, 7, 6, 5, 4, false, 1, 6},
    {"larger_than_the_planes_clipped", 10, 8, 3, 2, 0, 0, 9, 9, true, 1, 9},
    {"origin_left_of_frame_refused", 10, 8, 0, 0, -1, 0, 2, 2, true, 0, 0},
    {"origin_above_frame_refused", 10, 8, 0, 0, 0, -1, 2, 2, true, 0, 0},
    {"origin_right_of_frame_refused", 10, 8, 0, 0, 10, 0, 2, 2, true, 0, 0},
    {"origin_below_frame_refused", 10, 8, 0, 0, 0, 8, 2, 2, true, 0, 0},
    {"planes_origin_outside_refused", 10, 8, 6, 0, 0, 0, 2, 2, true, 0, 0},
};

class WriteARGBBlock : public ::testing::TestWithParam<BlockRow> {};

TEST_P(WriteARGBBlock, WritesTheClippedBlockAndNothingElse) {
  const BlockRow& r = GetParam();
  const auto planes = patternPlanes(6, 5);
  auto frame = argbFrame<unsigned char>(r.frameWidth, r.frameHeight);
  const auto before = frame;
  ImgBufP3<unsigned char> work;
  int pixels = 0;
  ASSERT_EQ(r.result, writeARGBBlock(planes, r.px, r.py, frame.data(), frame.stepBytes(), r.frameWidth,
                                     r.frameHeight, r.x, r.y, r.bw, r.bh, r.convert, work));
  for (int fy = 0; fy < r.frameHeight; ++fy) {
    for (int fx = 0; fx < r.frameWidth + 1; ++fx) {  // the padding pixel too
      const int j = fx - r.x, i = fy - r.y;
      // The test's own clipping: (j, i) is the position in the block, and a written pixel must lie
      // in the frame, the block and the 6 x 5 planes. A refused call makes this false everywhere,
      // so the whole frame must be unchanged.
      const bool written = r.result == 1 && fx < r.frameWidth && j >= 0 && i >= 0 && j < r.bw && i < r.bh &&
                           r.px + j < 6 && r.py + i < 5;
      pixels += written;
      EXPECT_EQ(before.at(fx, fy, 0), frame.at(fx, fy, 0)) << "alpha at " << fx << "," << fy;
      for (int c = 0; c < 3; ++c) {
        const int want = written ? rgbOf(planes, r.px + j, r.py + i, r.convert)[c] : before.at(fx, fy, c + 1);
        ASSERT_EQ(want, frame.at(fx, fy, c + 1)) << fx << "," << fy;
      }
    }
  }
  // Holds the condition above to the table's count, so a clipping mistake shared by test and
  // writer would still show.
  EXPECT_EQ(r.pixelsWritten, pixels);
}

INSTANTIATE_TEST_SUITE_P(Blocks, WriteARGBBlock, ::testing::ValuesIn(kArgbBlocks), zvtest::ParamName());

// Double-size blocks: (x, y), bw, bh in phase units of a W x H frame.
const BlockRow kPolyphaseBlocks[] = {
    {"inside", 12, 10, 1, 1, 1, 1, 3, 2, true, 1, 24},
    {"ends_at_an_even_right_edge", 8, 10, 0, 0, 2, 1, 2, 2, true, 1, 16},
    {"passes_an_odd_right_edge", 7, 10, 0, 0, 2, 1, 3, 2, false, 1, 12},
    {"passes_the_bottom_by_one_row", 12, 7, 0, 0, 0, 2, 3, 3, true, 1, 18},
    {"larger_than_the_phases_clipped", 20, 20, 2, 2, 0, 0, 9, 9, false, 1, 48},
    {"origin_past_the_right_edge_refused", 8, 10, 0, 0, 4, 0, 1, 1, true, 0, 0},
    {"origin_left_of_frame_refused", 8, 10, 0, 0, -1, 0, 2, 2, true, 0, 0},
};

// A phase unit covers 2 x 2 frame pixels, but clipping works on single pixels, so half a unit can
// survive. With x = 2 and bw = 3 in a frame 7 wide, columns 4, 5 and 6 remain; times 4 rows that
// is 12.
class WritePolyphaseARGBBlock : public ::testing::TestWithParam<BlockRow> {};

TEST_P(WritePolyphaseARGBBlock, WritesTheFramePixelsInsideAndNothingElse) {
  const BlockRow& r = GetParam();
  const Phases ph(6, 5);
  auto frame = argbFrame<unsigned char>(r.frameWidth, r.frameHeight);
  const auto before = frame;
  ImgBufP3<unsigned char> work;
  ASSERT_EQ(r.result, writePolyphaseARGBBlock(ph.p[0], ph.p[1], ph.p[2], ph.p[3], r.px, r.py, frame.data(),
                                              frame.stepBytes(), r.frameWidth, r.frameHeight, r.x, r.y, r.bw, r.bh,
                                              r.convert, work));
  int written = 0;
  for (int fy = 0; fy < r.frameHeight; ++fy) {
    for (int fx = 0; fx < r.frameWidth + 1; ++fx) {
      const int j = fx / 2 - r.x, i = fy / 2 - r.y;
      const bool inside = r.result == 1 && fx < r.frameWidth && j >= 0 && i >= 0 && j < r.bw && i < r.bh &&
                          r.px + j < 6 && r.py + i < 5;
      written += inside;
      EXPECT_EQ(before.at(fx, fy, 0), frame.at(fx, fy, 0)) << "alpha at " << fx << "," << fy;
      for (int c = 0; c < 3; ++c) {
        // The parity of the frame position picks the phase. This works because a block starts at
        // pixel (2 * x, 2 * y), which is even both ways.
        const int want =
            inside ? rgbOf(ph.behind(fx, fy), r.px + j, r.py + i, r.convert)[c] : before.at(fx, fy, c + 1);
        ASSERT_EQ(want, frame.at(fx, fy, c + 1)) << fx << "," << fy;
      }
    }
  }
  EXPECT_EQ(r.pixelsWritten, written);
}

INSTANTIATE_TEST_SUITE_P(Blocks, WritePolyphaseARGBBlock, ::testing::ValuesIn(kPolyphaseBlocks), zvtest::ParamName());

template <class T>
ImgBuf<T, 1> patternPlane(int w, int h) {
  ImgBuf<T, 1> p;
  p.alloc(w, h);
  for (int y = 0; y < h; ++y) {
    // The remainder stays below 250, so it fits an unsigned char as well as a short.
    for (int x = 0; x < w; ++x) p.at(x, y) = static_cast<T>((x * 31 + y * 17) % 250);
  }
  return p;
}

TEST(SplitPolyphase, SplitThenMergeGivesThePlaneBack) {
  const auto plane = patternPlane<unsigned char>(10, 6);
  ImgBuf<unsigned char, 1> a, b, c, d, merged;
  for (auto* p : {&a, &b, &c, &d}) p->alloc(5, 3);
  ASSERT_EQ(1, splitPolyphase(plane, a, b, c, d));
  // The round trip alone would also pass if split and merge swapped two phases in the same way.
  // These two samples fix the layout: b takes odd columns of even rows, c even columns of odd
  // rows.
  EXPECT_EQ(plane.at(3, 0), b.at(1, 0));
  EXPECT_EQ(plane.at(2, 1), c.at(1, 0));
  merged.alloc(10, 6);
  ASSERT_EQ(1, mergePolyphase(a, b, c, d, merged));
  for (int y = 0; y < 6; ++y) {
    for (int x = 0; x < 10; ++x) ASSERT_EQ(plane.at(x, y), merged.at(x, y)) << x << "," << y;
  }
}

// Phases a, b and c get phaseW x phaseH and d gets smallW x phaseH, so d alone can be too small. A
// 10 x 6 plane needs 5 x 3.
struct SplitRefusal {
  std::string name;
  int planeW, planeH, phaseW, phaseH, smallW;
};

const SplitRefusal kSplitRefusals[] = {
    {"odd_plane_width", 9, 6, 5, 3, 5},
    {"odd_plane_height", 10, 7, 5, 3, 5},
    {"phase_a_too_small", 10, 6, 4, 3, 4},
    {"phase_d_narrower_than_a", 10, 6, 5, 3, 4},
};

class SplitPolyphaseRefusals : public ::testing::TestWithParam<SplitRefusal> {};

TEST_P(SplitPolyphaseRefusals, GiveZeroAndWriteNothing) {
  const SplitRefusal& r = GetParam();
  const auto plane = patternPlane<short>(r.planeW, r.planeH);
  ImgBuf<short, 1> a, b, c, d;
  for (auto* p : {&a, &b, &c}) p->alloc(r.phaseW, r.phaseH);
  d.alloc(r.smallW, r.phaseH);
  // The plane's pattern is never negative, so -3 still standing at (0, 0) shows that no sample was
  // stored there, even in phases that were large enough.
  for (auto* p : {&a, &b, &c, &d}) p->fill(-3);
  EXPECT_EQ(0, splitPolyphase(plane, a, b, c, d));
  for (auto* p : {&a, &b, &c, &d}) EXPECT_EQ(-3, p->at(0, 0));
}

INSTANTIATE_TEST_SUITE_P(Sizes, SplitPolyphaseRefusals, ::testing::ValuesIn(kSplitRefusals), zvtest::ParamName());

}  // namespace
