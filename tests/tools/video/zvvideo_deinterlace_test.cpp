// zvvideo's deinterlacing modes on an interlaced pan: every field time comes back as a
// frame of the pan's size, closer to the progressive pan than the line average of its
// field (floors measured here, minus a margin); settings and depths the modes refuse; the
// PSNR of the mean error.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/param_names.h"
#include "tests/support/temp_folder.h"
#include "tests/tools/video/png_frames.h"
#include "tools/host/host_image.h"
#include "tools/video/deinterlace_modes.h"
#include "tools/video/video_sequences.h"

namespace {

using zvvideo::RgbFrame;

const std::string kPhoto = std::string(ZV_TEST_DATA_DIR) + "/astronaut.png";

int runVideo(const std::vector<std::string>& args) {
  std::vector<std::string> argv{ZVVIDEO};
  argv.insert(argv.end(), args.begin(), args.end());
  return zvtest::runCommand(argv, 120000);
}

struct ModeRow {
  std::string name;
  std::string mode;
  double floor;  // mean luma dB over the field times, measured minus a margin
};

class ZvvideoDeinterlace : public ::testing::TestWithParam<ModeRow> {};

// Six progressive frames of a pan by one pixel a frame to the right, interlaced into three
// (the even rows of frame 2k, the odd rows of frame 2k + 1), deinterlaced back into six.
TEST_P(ZvvideoDeinterlace, InterlacedPanComesBackAboveTheLineAverage) {
  const ModeRow& row = GetParam();
  zvtest::TempFolder folder("zvvideo");
  ASSERT_EQ(0, runVideo({row.mode, "--frames", "6", "pan:" + kPhoto + ":1,0", folder.path + "/d%d.png"}));
  const std::vector<RgbFrame> frames = zvvideo_test::pngFrames(folder.path, "d", 6);
  std::string error;
  zvhost::HostImage photo;
  ASSERT_TRUE(zvhost::readImage(kPhoto, &photo, &error)) << error;
  const auto truth = zvvideo::panSequence(photo, 6, 1, 0, 8);
  const auto interlaced = zvvideo::interlace(truth);
  ASSERT_EQ(6u, frames.size());
  double ours = 0, lines = 0;
  for (std::size_t t = 0; t < 6; ++t) {
    ASSERT_EQ(truth[t].width, frames[t].width);
    ASSERT_EQ(truth[t].height, frames[t].height);
    ours += zvvideo::lumaPsnr(frames[t], truth[t]) / 6;
    lines += zvvideo::lumaPsnr(zvvideo::lineAverage(interlaced[t / 2], int(t % 2)), truth[t]) / 6;
  }
  std::printf("%s: %.2f dB, line average %.2f dB\n", row.mode.c_str(), ours, lines);
  EXPECT_GT(ours, row.floor);
  EXPECT_GT(ours, lines + 1.0);  // the whole-frame drivers leave their outer bands line-averaged
}

// Measured (astronaut, 384 x 384 crops): 33.97, 33.66 and 39.99 dB; line average 32.56 dB.
INSTANTIATE_TEST_SUITE_P(Modes, ZvvideoDeinterlace,
                         ::testing::Values(ModeRow{"nine_field", "di", 33.8}, ModeRow{"core", "di-core", 33.5},
                                           ModeRow{"argb_blocks", "di-argb", 39.8}),
                         zvtest::ParamName());

TEST(ZvvideoDeinterlaceSettings, RefusedSettingsAndDepths) {
  zvtest::TempFolder folder("zvvideo");
  const std::string out = folder.path + "/out.y4m";
  EXPECT_EQ(2, runVideo({"di", "--set", "sigma=4", "pan:" + kPhoto, out}));
  EXPECT_EQ(2, runVideo({"di-core", "--set", "listSize=7", "pan:" + kPhoto, out}));
  EXPECT_EQ(2, runVideo({"di-argb", "--set", "block=1", "pan:" + kPhoto, out}));
  EXPECT_EQ(2, runVideo({"di", "--depth", "16", "pan:" + kPhoto, out}));
}

TEST(ZvvideoDeinterlaceBaseline, PsnrOfTheMeanErrorKeepsExactFramesFinite) {
  EXPECT_NEAR(30.0, zvvideo::psnrOfMeanError({30.0, 30.0}), 1e-9);
  // errors 1 and 0 (an exact frame): the mean error 0.5
  const double one = 10.0 * std::log10(255.0 * 255.0);
  EXPECT_NEAR(one + 10.0 * std::log10(2.0), zvvideo::psnrOfMeanError({one, std::numeric_limits<double>::infinity()}), 1e-9);
  EXPECT_TRUE(std::isinf(zvvideo::psnrOfMeanError({std::numeric_limits<double>::infinity()})));
}

}  // namespace
