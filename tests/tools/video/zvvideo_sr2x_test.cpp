// The seven-frame 2x modes of zvvideo: the sliding window, each mode on a pan of a test
// photograph decimated co-sited (RGB PSNR against the pan, beside co-sited Lanczos-3;
// floors slightly below the measured figures), and the program's command line.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/param_names.h"
#include "tests/support/temp_folder.h"
#include "imageio/host_image.h"
#include "tools/video/sr2x_modes.h"
#include "tools/video/video_sequences.h"
#include "tools/video/y4m_file.h"

namespace {

using zvvideo::RgbFrame;

struct WindowRow {
  std::string label;
  int k, count;
  std::vector<int> window;
};

class SevenFrameWindow : public ::testing::TestWithParam<WindowRow> {};

TEST_P(SevenFrameWindow, NearestFramesRepeatedAtTheEnds) {
  EXPECT_EQ(GetParam().window, zvvideo::sevenFrameWindow(GetParam().k, GetParam().count));
}

INSTANTIATE_TEST_SUITE_P(Sequences, SevenFrameWindow,
                         ::testing::Values(WindowRow{"first", 0, 10, {0, 0, 0, 0, 1, 2, 3}},
                                           WindowRow{"third", 2, 10, {0, 0, 1, 2, 3, 4, 5}},
                                           WindowRow{"middle", 5, 10, {2, 3, 4, 5, 6, 7, 8}},
                                           WindowRow{"last", 9, 10, {6, 7, 8, 9, 9, 9, 9}},
                                           WindowRow{"single_frame", 0, 1, {0, 0, 0, 0, 0, 0, 0}}),
                         zvtest::ParamName());

std::vector<RgbFrame> pan(const std::string& name, int frames) {
  zvhost::HostImage photo;
  std::string error;
  EXPECT_TRUE(zvhost::readImage(std::string(ZV_TEST_DATA_DIR) + "/" + name, &photo, &error)) << error;
  return zvvideo::panSequence(photo, frames, 1, 1, 8);
}

struct QualityRow {
  std::string label;
  zvvideo::Sr2xDriver driver;
  std::string photo;
  double floor;
};

class Sr2xModeQuality : public ::testing::TestWithParam<QualityRow> {};

// Five frames of the pan, halved co-sited, doubled by the mode: the mean RGB PSNR against
// the pan stays above the floor. On this smoothed decimation co-sited Lanczos-3 stays ahead
// (chelsea 32.04 dB, astronaut 30.07 dB); the point-sampled pans of the drivers' own
// quality test show the refinement's gain.
TEST_P(Sr2xModeQuality, PanComesBackAboveTheFloor) {
  const QualityRow& r = GetParam();
  const std::vector<RgbFrame> truth = pan(r.photo, 5);
  std::vector<RgbFrame> half;
  for (const RgbFrame& f : truth) half.push_back(zvvideo::coSitedHalf(f));
  const std::vector<RgbFrame> ours = zvvideo::sr2xFrames(r.driver, half, zvvideo::sr2xDefaults(r.driver));
  ASSERT_EQ(truth.size(), ours.size());
  double psnr = 0, lanczos = 0;
  for (std::size_t k = 0; k < truth.size(); ++k) {
    psnr += zvvideo::rgbPsnr(ours[k], truth[k]) / double(truth.size());
    lanczos += zvvideo::rgbPsnr(zvvideo::lanczos2x(half[k]), truth[k]) / double(truth.size());
  }
  std::printf("%s: %s\n", r.label.c_str(), zvvideo::psnrLine(psnr, "co-sited-lanczos3", lanczos).c_str());
  EXPECT_GE(psnr, r.floor);
}

INSTANTIATE_TEST_SUITE_P(Pans, Sr2xModeQuality,
                         ::testing::Values(QualityRow{"sr2x_chelsea", zvvideo::Sr2xDriver::SevenFrame, "chelsea.png", 31.0},
                                           QualityRow{"sr2x_blur_chelsea", zvvideo::Sr2xDriver::Blur, "chelsea.png", 30.7},
                                           QualityRow{"sr2x_argb_chelsea", zvvideo::Sr2xDriver::Argb, "chelsea.png", 30.5},
                                           QualityRow{"sr2x_luma_chelsea", zvvideo::Sr2xDriver::Luma, "chelsea.png", 30.25},
                                           QualityRow{"sr2x_astronaut", zvvideo::Sr2xDriver::SevenFrame, "astronaut.png", 29.25},
                                           QualityRow{"sr2x_blur_astronaut", zvvideo::Sr2xDriver::Blur, "astronaut.png", 29.15},
                                           QualityRow{"sr2x_argb_astronaut", zvvideo::Sr2xDriver::Argb, "astronaut.png", 29.3},
                                           QualityRow{"sr2x_luma_astronaut", zvvideo::Sr2xDriver::Luma, "astronaut.png", 29.1}),
                         zvtest::ParamName());

TEST(Sr2xModes, SixteenBitFramesAreRefused) {
  const std::vector<RgbFrame> frames(3, RgbFrame(64, 48, 16));
  EXPECT_THROW(zvvideo::sr2xFrames(zvvideo::Sr2xDriver::SevenFrame, frames, zvvideo::sr2xDefaults(zvvideo::Sr2xDriver::SevenFrame)), std::invalid_argument);
}

int runVideo(const std::vector<std::string>& args) {
  std::vector<std::string> argv{ZVVIDEO};
  argv.insert(argv.end(), args.begin(), args.end());
  return zvtest::runCommand(argv, 60000);
}

// The program doubles a pan's frames in a block mode (block smaller than the frame) and
// refuses unknown settings and 16-bit frames.
TEST(ZvvideoSr2x, PanDoubledBlockByBlock) {
  zvtest::TempFolder folder("zvvideo_sr2x");
  const std::string chelsea = std::string(ZV_TEST_DATA_DIR) + "/chelsea.png";
  const std::string out = folder.path + "/d.y4m";
  ASSERT_EQ(0, runVideo({"sr2x-luma", "--frames", "2", "--set", "blockWidth=100", "--set", "blockHeight=60",
                         "pan:" + chelsea, out}));
  std::vector<RgbFrame> frames;
  std::string error;
  ASSERT_TRUE(zvvideo::readY4m(out, 8, 0, &frames, &error)) << error;
  const std::vector<RgbFrame> truth = pan("chelsea.png", 2);
  ASSERT_EQ(2u, frames.size());
  for (int k = 0; k < 2; ++k) {
    ASSERT_EQ(truth[k].width, frames[k].width);
    ASSERT_EQ(truth[k].height, frames[k].height);
    EXPECT_GT(zvvideo::rgbPsnr(frames[k], truth[k]), 29.0) << k;
  }
  EXPECT_EQ(2, runVideo({"sr2x", "--set", "keep=3", "pan:" + chelsea, folder.path + "/x%d.png"}));
  EXPECT_EQ(2, runVideo({"sr2x-argb", "--set", "blockWidth=0", "pan:" + chelsea, folder.path + "/x%d.png"}));
  EXPECT_NE(0, runVideo({"sr2x-blur", "--frames", "1", "--depth", "16", "pan:" + chelsea, folder.path + "/x%d.png"}));
}

}  // namespace
