// zvvideo's engine mode rez2x: a pan's co-sited half doubled back by the 2x engine through
// the library's handle calls, 8- and 16-bit, scored against the pan; settings refused by
// name or value.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/param_names.h"
#include "tests/support/temp_folder.h"
#include "tools/host/host_image.h"
#include "tools/video/video_sequences.h"
#include "tools/video/y4m_file.h"

namespace {

const std::string kPhoto = std::string(ZV_TEST_DATA_DIR) + "/chelsea.png";

int runVideo(const std::vector<std::string>& args) {
  std::vector<std::string> argv{ZVVIDEO};
  argv.insert(argv.end(), args.begin(), args.end());
  return zvtest::runCommand(argv, 120000);
}

struct DepthRow {
  std::string name;
  int depth;
  double floor;  // luma dB of the middle frame, measured minus a margin
};
class ZvvideoRez2x : public ::testing::TestWithParam<DepthRow> {};

TEST_P(ZvvideoRez2x, PanComesBackDoubled) {
  const DepthRow& row = GetParam();
  zvtest::TempFolder folder("zvvideo");
  const std::string out = folder.path + "/out.y4m";
  ASSERT_EQ(0, runVideo({"rez2x", "--frames", "7", "--depth", std::to_string(row.depth), "pan:" + kPhoto, out}));
  std::vector<zvvideo::RgbFrame> frames;
  std::string error;
  ASSERT_TRUE(zvvideo::readY4m(out, row.depth, 0, &frames, &error)) << error;
  zvhost::HostImage photo;
  ASSERT_TRUE(zvhost::readImage(kPhoto, &photo, &error)) << error;
  const auto truth = zvvideo::panSequence(photo, 7, 1, 1, row.depth);
  ASSERT_EQ(frames.size(), 7u);
  ASSERT_EQ(frames[3].width, truth[3].width);
  const double psnr = zvvideo::lumaPsnr(frames[3], truth[3]);
  std::printf("%s: middle frame luma %.2f dB\n", row.name.c_str(), psnr);
  EXPECT_GT(psnr, row.floor);
}

// Measured: 32.63 dB (8-bit), 32.89 dB (16-bit) on the middle of seven frames.
INSTANTIATE_TEST_SUITE_P(Depths, ZvvideoRez2x,
                         ::testing::Values(DepthRow{"eightBit", 8, 32.3}, DepthRow{"sixteenBit", 16, 32.6}),
                         zvtest::ParamName());

TEST(ZvvideoRez2xSettings, UnknownOrBadSettingsAreRefused) {
  zvtest::TempFolder folder("zvvideo");
  const std::string out = folder.path + "/out.y4m";
  EXPECT_EQ(2, runVideo({"rez2x", "--set", "sharpness=2", "pan:" + kPhoto, out}));
  EXPECT_EQ(2, runVideo({"rez2x", "--set", "errorScale=big", "pan:" + kPhoto, out}));
  EXPECT_EQ(2, runVideo({"rez2x", "--set", "candidatesKept=2.5", "pan:" + kPhoto, out}));
  EXPECT_EQ(0, runVideo({"rez2x", "--frames", "2", "--set", "chromaMode=1", "--set", "edgeEnhance=1.0",
                         "pan:" + kPhoto, out}));
  // An engine answer that is not 0 ends the run: chroma mode 3 is refused by the 2x frame.
  EXPECT_EQ(1, runVideo({"rez2x", "--frames", "2", "--set", "chromaMode=3", "pan:" + kPhoto, out}));
}

}  // namespace
