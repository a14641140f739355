// zvvideo's engine modes: a pan's co-sited half doubled back by the 2x engine, a pan
// interlaced and deinterlaced back, and its half interlaced and brought back by both,
// through the library's handle calls, 8- and 16-bit, scored against the pan beside each
// mode's baseline; the same frames from one handle as from several side by side; settings
// refused by name, value or mode; frames too small for the deinterlacing engines refused by
// their rule.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/param_names.h"
#include "tests/support/temp_folder.h"
#include "tests/tools/video/threaded_output.h"
#include "imageio/host_image.h"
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

struct ModeRow {
  std::string name;
  std::string mode;
  int depth;
  int dx, dy;        // pan motion per field time
  double floor;      // luma dB of field time 4, measured minus a margin
  double gainFloor;  // least gain over the baseline, dB
};
class ZvvideoRezModes : public ::testing::TestWithParam<ModeRow> {};

// Ten pan frames are ten field times: five interlaced frames (top field first), ten
// outputs; field time 4 is the top field of the middle frame.
TEST_P(ZvvideoRezModes, InterlacedPanComesBack) {
  const ModeRow& row = GetParam();
  zvtest::TempFolder folder("zvvideo");
  const std::string out = folder.path + "/out.y4m";
  const std::string pan = "pan:" + kPhoto + ":" + std::to_string(row.dx) + "," + std::to_string(row.dy);
  ASSERT_EQ(0, runVideo({row.mode, "--depth", std::to_string(row.depth), pan, out}));
  std::vector<zvvideo::RgbFrame> frames;
  std::string error;
  ASSERT_TRUE(zvvideo::readY4m(out, row.depth, 0, &frames, &error)) << error;
  zvhost::HostImage photo;
  ASSERT_TRUE(zvhost::readImage(kPhoto, &photo, &error)) << error;
  const auto truth = zvvideo::panSequence(photo, 10, row.dx, row.dy, row.depth);
  ASSERT_EQ(frames.size(), 10u);
  ASSERT_EQ(frames[4].width, truth[4].width);
  std::vector<zvvideo::RgbFrame> source = truth;
  if (row.mode == "rezdi2x")
    for (zvvideo::RgbFrame& f : source) f = zvvideo::coSitedHalf(f);
  zvvideo::RgbFrame baseline = zvvideo::lineAverage(zvvideo::interlace(source)[2], 0);
  if (row.mode == "rezdi2x") baseline = zvvideo::lanczos2x(baseline);
  const double ours = zvvideo::lumaPsnr(frames[4], truth[4]), base = zvvideo::lumaPsnr(baseline, truth[4]);
  std::printf("%s: field time 4 luma %.2f dB, baseline %.2f dB\n", row.name.c_str(), ours, base);
  EXPECT_GT(ours, row.floor);
  EXPECT_GT(ours - base, row.gainFloor);
}

// Measured at field time 4 (baseline beside): deinterlacing 44.35 dB 8-bit (line average
// 34.19), 45.27 dB 16-bit on a (2, 2) pan (33.94); deinterlacing then 2x 30.02 dB (line
// average then Lanczos 29.59).
INSTANTIATE_TEST_SUITE_P(Modes, ZvvideoRezModes,
                         ::testing::Values(ModeRow{"deinterlace8", "rezdi", 8, 1, 0, 44.0, 9.8},
                                           ModeRow{"deinterlace16", "rezdi", 16, 2, 2, 45.0, 11.0},
                                           ModeRow{"deinterlaceThen2x8", "rezdi2x", 8, 1, 0, 29.8, 0.25}),
                         zvtest::ParamName());

struct HandlesRow {
  std::string name;
  std::string mode;
  int depth;
};
class ZvvideoRezHandles : public ::testing::TestWithParam<HandlesRow> {};

// Several threads drive a handle each, on every third frame: the same bytes as one handle
// driving every frame.
TEST_P(ZvvideoRezHandles, SameFramesOnOneThreadAsOnSeveral) {
  const HandlesRow& row = GetParam();
  zvtest::TempFolder folder("zvvideo");
  const std::vector<std::string> args{row.mode, "-q", "--frames", "8", "--depth", std::to_string(row.depth),
                                      "pan:" + kPhoto + ":1,1"};
  const std::string one = zvvideo_test::outputWithThreads(args, folder.path, "1");
  EXPECT_FALSE(one.empty());
  EXPECT_TRUE(one == zvvideo_test::outputWithThreads(args, folder.path, "3"));
}

INSTANTIATE_TEST_SUITE_P(Modes, ZvvideoRezHandles,
                         ::testing::Values(HandlesRow{"twice8", "rez2x", 8}, HandlesRow{"twice16", "rez2x", 16},
                                           HandlesRow{"deinterlace8", "rezdi", 8}),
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

struct SettingRow {
  std::string name;
  std::string mode, setting;
  int exitCode;  // 2: refused before any frame is read
};
class ZvvideoRezSettings : public ::testing::TestWithParam<SettingRow> {};

// Each mode takes the settings of the engines it drives, and only those.
TEST_P(ZvvideoRezSettings, ReachTheEnginesOfTheMode) {
  zvtest::TempFolder folder("zvvideo");
  const std::string out = folder.path + "/out.y4m";
  EXPECT_EQ(GetParam().exitCode,
            runVideo({GetParam().mode, "--frames", "2", "--set", GetParam().setting, "pan:" + kPhoto, out}));
}

INSTANTIATE_TEST_SUITE_P(
    Names, ZvvideoRezSettings,
    ::testing::Values(SettingRow{"deinterlaceTakesSigma", "rezdi", "diSigma=6", 0},
                      SettingRow{"deinterlaceRefusesErrorScale", "rezdi", "errorScale=2", 2},
                      SettingRow{"deinterlaceRefusesFractionalListSize", "rezdi", "diListSize=1.5", 2},
                      SettingRow{"bothTakeFieldOrder", "rezdi2x", "fieldOrder=1", 0},
                      SettingRow{"bothTakeErrorScale", "rezdi2x", "errorScale=2", 0},
                      SettingRow{"doublingRefusesSigma", "rez2x", "diSigma=6", 2}),
    zvtest::ParamName());

struct SmallFrameRow {
  std::string name;
  std::string mode;
  int width, height;
  int exitCode;   // 2: refused by its rule before any frame is worked on
  std::string said;  // part of standard error
};
class ZvvideoRezSmallFrames : public ::testing::TestWithParam<SmallFrameRow> {};

// The deinterlacing engines take frames of 4 x 4 pixels and more: a smaller frame is refused
// with the rule, as the mode's other refusals are, not as an engine failure.
TEST_P(ZvvideoRezSmallFrames, RefusedByTheirRule) {
  const SmallFrameRow& row = GetParam();
  zvtest::TempFolder folder("zvvideo");
  std::vector<zvvideo::RgbFrame> frames;
  for (int k = 0; k < 4; ++k) {
    zvvideo::RgbFrame f(row.width, row.height, 8);
    for (std::size_t i = 0; i < f.samples.size(); ++i) f.samples[i] = static_cast<std::uint16_t>((i * 37 + k * 11) % 256);
    frames.push_back(std::move(f));
  }
  const std::string clip = folder.path + "/small.y4m", out = folder.path + "/out.y4m";
  std::string error;
  ASSERT_TRUE(zvvideo::writeY4m(clip, frames, &error)) << error;
  const zvtest::CapturedRun run = zvtest::runCapturing({ZVVIDEO, row.mode, clip, out}, folder.path);
  EXPECT_EQ(row.exitCode, run.exitCode) << run.err;
  EXPECT_NE(std::string::npos, run.err.find(row.said)) << run.err;
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, ZvvideoRezSmallFrames,
    ::testing::Values(
        SmallFrameRow{"deinterlace_narrow", "rezdi", 3, 16, 2, "mode rezdi takes frames of at least 4 x 4 pixels, not 3 x 16"},
        SmallFrameRow{"deinterlace_low", "rezdi", 16, 2, 2, "mode rezdi takes frames of at least 4 x 4 pixels, not 16 x 2"},
        SmallFrameRow{"both_narrow", "rezdi2x", 2, 8, 2, "mode rezdi2x takes frames of at least 4 x 4 pixels, not 2 x 8"},
        SmallFrameRow{"both_low", "rezdi2x", 8, 3, 2, "mode rezdi2x takes frames of at least 4 x 4 pixels, not 8 x 3"},
        SmallFrameRow{"deinterlace_smallest", "rezdi", 4, 4, 0, "frames out"},
        SmallFrameRow{"both_smallest", "rezdi2x", 4, 4, 0, "frames out"},
        SmallFrameRow{"doubling_small", "rez2x", 2, 2, 0, "frames out"}),
    zvtest::ParamName());

}  // namespace
