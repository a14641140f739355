// Y4M files: 4:4:4 round trips at both depths, a 4:2:0 stream read with its chroma
// repeated, and headers and streams this reader refuses.
#include "tools/video/y4m_file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "tests/support/param_names.h"
#include "tests/support/temp_folder.h"

namespace {

using zvvideo::RgbFrame;

// Successive k differ by 3 levels (384 at depth 16), more than the round trip's tolerance of 2
// (256), so frames returned in the wrong order are noticed. At depth 16 the largest sample is 255
// * 128 = 32640, below the white of 32767.
RgbFrame pattern(int w, int h, int depth, int k) {
  RgbFrame f(w, h, depth);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      for (int c = 0; c < 3; ++c) f.at(x, y, c) = static_cast<std::uint16_t>(((x * 9 + y * 5 + c * 70 + k * 3) % 256) * (depth == 8 ? 1 : 128));
    }
  }
  return f;
}

// Largest absolute difference over all samples. The loop goes by a's count, so b must hold at
// least as many.
int largestDifference(const RgbFrame& a, const RgbFrame& b) {
  int d = 0;
  for (std::size_t i = 0; i < a.samples.size(); ++i) d = std::max(d, std::abs(int(a.samples[i]) - int(b.samples[i])));
  return d;
}

class Y4mRoundTrip : public ::testing::TestWithParam<int> {};

TEST_P(Y4mRoundTrip, FourFourFourStreamGivesTheFramesBack) {
  const int depth = GetParam();
  zvtest::TempFolder folder("zvy4m");
  const std::string path = folder.path + "/clip.y4m";
  const std::vector<RgbFrame> frames = {pattern(10, 6, depth, 0), pattern(10, 6, depth, 1), pattern(10, 6, depth, 2)};
  std::string error;
  ASSERT_TRUE(zvvideo::writeY4m(path, frames, &error)) << error;
  std::vector<RgbFrame> back;
  // A frame limit of 0 reads the whole clip.
  ASSERT_TRUE(zvvideo::readY4m(path, depth, 0, &back, &error)) << error;
  ASSERT_EQ(3u, back.size());
  // Studio-range YCbCr holds 8-bit RGB within 2 levels; 16-bit within 2 levels of 255 too.
  for (int k = 0; k < 3; ++k) EXPECT_LE(largestDifference(frames[k], back[k]), depth == 8 ? 2 : 2 * 128) << k;
  std::vector<RgbFrame> two;
  // The limit stops the reading after two of the three frames, and leaving the third unread is no
  // error.
  ASSERT_TRUE(zvvideo::readY4m(path, depth, 2, &two, &error)) << error;
  EXPECT_EQ(2u, two.size());
}

INSTANTIATE_TEST_SUITE_P(Depths, Y4mRoundTrip, ::testing::Values(8, 16), zvtest::ParamName());

TEST(Y4mRead, FourTwoZeroChromaCoversTwoByTwoPixels) {
  zvtest::TempFolder folder("zvy4m");
  const std::string path = folder.path + "/grey.y4m";
  {
    // The inner block closes the stream, which flushes the bytes to disk before the reader opens
    // the file.
    std::ofstream out(path, std::ios::binary);
    out << "YUV4MPEG2 W4 H2 F25:1 C420jpeg\nFRAME\n";
    // Studio range puts black at 16 and white at 235. The frame takes 8 luma bytes and, at one
    // chroma sample for 2 x 2 pixels, 2 bytes each of Cb and Cr, 12 in all; chroma 128 is neutral,
    // so the pixels come out grey.
    const unsigned char luma[8] = {16, 235, 16, 235, 126, 126, 126, 126};
    const unsigned char chroma[4] = {128, 128, 128, 128};  // Cb (2 samples), Cr (2 samples)
    out.write(reinterpret_cast<const char*>(luma), 8);
    out.write(reinterpret_cast<const char*>(chroma), 4);
  }
  std::vector<RgbFrame> frames;
  std::string error;
  ASSERT_TRUE(zvvideo::readY4m(path, 8, 0, &frames, &error)) << error;
  ASSERT_EQ(1u, frames.size());
  // Pixels 0 and 1 of this row share a chroma sample but keep their own luma: one is black and its
  // neighbour close to white.
  EXPECT_EQ(0, frames[0].at(0, 0, 0));
  EXPECT_EQ(254, frames[0].at(1, 0, 1));
}

struct BadStream {
  std::string name;
  std::string bytes;
};

// Most rows are wrong in one respect. "bad_frame_header" does carry the 3 bytes a 1 x 1 frame
// needs, so only FRAMX is at fault; "truncated_frame" has 3 of its 12 bytes. The last row declares
// 16000 * 16000 * 3 * 2 = 1,536,000,000 bytes and brings 3, so a declared size is no proof that
// the data is there.
const BadStream kBad[] = {
    {"not_y4m", "RIFF1234"},
    {"no_size", "YUV4MPEG2 F25:1 C444\nFRAME\n"},
    {"huge_size", "YUV4MPEG2 W999999 H999999 C444\nFRAME\n"},
    {"negative_width", "YUV4MPEG2 W-4 H2 C444\nFRAME\n"},
    {"unknown_layout", "YUV4MPEG2 W4 H2 C422\nFRAME\n"},
    {"odd_420", "YUV4MPEG2 W3 H2 C420\nFRAME\n"},
    {"bad_frame_header", "YUV4MPEG2 W1 H1 C444\nFRAMX\nabc"},
    {"truncated_frame", "YUV4MPEG2 W2 H2 C444\nFRAME\nabc"},
    {"large_frame_declared_few_bytes", "YUV4MPEG2 W16000 H16000 C444p16\nFRAME\nabc"},
};

class Y4mRefusals : public ::testing::TestWithParam<BadStream> {};

TEST_P(Y4mRefusals, GiveAnError) {
  zvtest::TempFolder folder("zvy4m");
  const std::string path = folder.path + "/bad.y4m";
  // The temporary stream is destroyed at the end of this statement, so the file is complete before
  // it is read.
  std::ofstream(path, std::ios::binary) << GetParam().bytes;
  std::vector<RgbFrame> frames;
  std::string error;
  EXPECT_FALSE(zvvideo::readY4m(path, 8, 0, &frames, &error));
  EXPECT_FALSE(error.empty());
}

INSTANTIATE_TEST_SUITE_P(Streams, Y4mRefusals, ::testing::ValuesIn(kBad), zvtest::ParamName());

struct InfoRow {
  std::string name;
  std::string tags;
  // 0/0 stands for a ratio the header leaves out, gives as 0:0 or writes malformed; only the
  // writer replaces it, with 25:1 for the rate and 1:1 for the aspect.
  zvvideo::Ratio rate, aspect;
  zvvideo::Interlacing interlacing;
  std::string written;  // the header a writer gives the same information
};

class Y4mInfo : public ::testing::TestWithParam<InfoRow> {};

// What the header says of the video is read, and written back the same (25 fps, square
// pixels and an unknown interlacing where it says nothing).
TEST_P(Y4mInfo, HeaderTagsReadAndWritten) {
  const InfoRow& r = GetParam();
  zvtest::TempFolder folder("zvy4m");
  const std::string path = folder.path + "/tags.y4m";
  // One 2 x 2 frame in 4:4:4 takes 12 bytes, hence the frame count of 1 below. With empty tags two
  // spaces follow each other in the header, and the reader has to cope with that.
  std::ofstream(path, std::ios::binary) << "YUV4MPEG2 W2 H2 " << r.tags << " C444\nFRAME\n" << std::string(12, char(128));
  zvvideo::StreamInfo info;
  std::string error;
  ASSERT_TRUE(zvvideo::readY4mInfo(path, &info, &error)) << error;
  // Ratios arrive in lowest terms: F50:2 is read as 25/1 and written back as F25:1.
  EXPECT_EQ(r.rate.num, info.frameRate.num);
  EXPECT_EQ(r.rate.den, info.frameRate.den);
  EXPECT_EQ(r.aspect.num, info.pixelAspect.num);
  EXPECT_EQ(r.aspect.den, info.pixelAspect.den);
  EXPECT_EQ(r.interlacing, info.interlacing);
  EXPECT_EQ(1, info.frameCount);
  EXPECT_EQ(r.written, zvvideo::y4mHeader(2, 2, 8, info));
}

// Malformed ratios such as "F25" or "A1:x" do not make the stream unreadable; they count as not
// given.
INSTANTIATE_TEST_SUITE_P(
    Headers, Y4mInfo,
    ::testing::Values(
        InfoRow{"ntsc_top", "F30000:1001 It A10:11", {30000, 1001}, {10, 11}, zvvideo::Interlacing::TopFirst,
                "YUV4MPEG2 W2 H2 F30000:1001 It A10:11 C444"},
        InfoRow{"pal_bottom", "F50:2 Ib A0:0", {25, 1}, {0, 0}, zvvideo::Interlacing::BottomFirst,
                "YUV4MPEG2 W2 H2 F25:1 Ib A1:1 C444"},
        InfoRow{"progressive", "F24:1 Ip A1:1", {24, 1}, {1, 1}, zvvideo::Interlacing::Progressive,
                "YUV4MPEG2 W2 H2 F24:1 Ip A1:1 C444"},
        InfoRow{"mixed", "Im", {0, 0}, {0, 0}, zvvideo::Interlacing::Mixed, "YUV4MPEG2 W2 H2 F25:1 Im A1:1 C444"},
        InfoRow{"nothing_said", "", {0, 0}, {0, 0}, zvvideo::Interlacing::Unknown, "YUV4MPEG2 W2 H2 F25:1 I? A1:1 C444"},
        InfoRow{"malformed_ratios", "F25 A1:x I?", {0, 0}, {0, 0}, zvvideo::Interlacing::Unknown,
                "YUV4MPEG2 W2 H2 F25:1 I? A1:1 C444"}),
    zvtest::ParamName());

// A stream cut inside a frame: the whole frames before come out, then the reader says
// where it ended.
TEST(Y4mRead, CutStreamGivesItsWholeFramesThenSaysWhere) {
  zvtest::TempFolder folder("zvy4m");
  const std::string path = folder.path + "/cut.y4m";
  // Each whole frame takes 2 * 2 * 3 = 12 bytes; the third has only 5 of them.
  std::ofstream(path, std::ios::binary) << "YUV4MPEG2 W2 H2 C444\n"
                                        << "FRAME\n" << std::string(12, char(128)) << "FRAME\n" << std::string(12, char(128))
                                        << "FRAME\n" << std::string(5, char(128));
  std::string error;
  std::unique_ptr<zvvideo::FrameReader> reader = zvvideo::openY4mReader(path, 8, 0, &error);
  // Opening succeeds because the header is whole; the cut shows only when the reader gets to it.
  ASSERT_TRUE(reader) << error;
  RgbFrame f;
  EXPECT_TRUE(reader->next(&f));
  EXPECT_TRUE(reader->next(&f));
  EXPECT_FALSE(reader->next(&f));
  // Frames are counted from 0, so the third one, which is cut, is frame 2.
  EXPECT_NE(std::string::npos, reader->problem().find("inside frame 2")) << reader->problem();
  // Once the stream has ended, asking again still gives false.
  EXPECT_FALSE(reader->next(&f));
}

}  // namespace
