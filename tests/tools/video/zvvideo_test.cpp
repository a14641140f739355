// The zvvideo program: convert on a pan of a test photograph (PNG frames within 2 levels of
// the pan's truth), resized output, a 16-bit pan through a Y4M file, a lossless FFV1 clip
// that this test encodes with FFmpeg's libraries decoded back to its frames, and the exit
// codes of bad command lines.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include "tools/std_regex.h"
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/param_names.h"
#include "tests/support/temp_folder.h"
#include "tests/tools/video/encoded_clip.h"
#include "tests/tools/video/png_frames.h"
#include "tests/tools/video/threaded_output.h"
#include "imageio/host_image.h"
#include "tools/video/video_sequences.h"
#include "tools/video/y4m_file.h"

namespace {

using zvvideo::RgbFrame;
using zvvideo_test::pngFrames;

const std::string kPhoto = std::string(ZV_TEST_DATA_DIR) + "/astronaut.png";

int runVideo(const std::vector<std::string>& args) {
  std::vector<std::string> argv{ZVVIDEO};
  argv.insert(argv.end(), args.begin(), args.end());
  return zvtest::runCommand(argv, 60000);
}

// Largest difference between a PNG frame and the truth.
int largestDifference(const std::string& png, const RgbFrame& truth) {
  zvhost::HostImage image;
  std::string error;
  if (!zvhost::readImage(png, &image, &error)) return 100000;
  if (image.width != truth.width || image.height != truth.height) return 100000;
  int d = 0;
  for (int y = 0; y < truth.height; ++y) {
    for (int x = 0; x < truth.width; ++x) {
      for (int c = 0; c < 3; ++c) d = std::max(d, std::abs(int(image.sample(x, y, c)) - int(truth.at(x, y, c))));
    }
  }
  return d;
}

TEST(ZvvideoConvert, PanComesBackWithinTwoLevels) {
  zvtest::TempFolder folder("zvvideo");
  ASSERT_EQ(0, runVideo({"convert", "--frames", "3", "pan:" + kPhoto + ":2,1", folder.path + "/f%02d.png"}));
  zvhost::HostImage photo;
  std::string error;
  ASSERT_TRUE(zvhost::readImage(kPhoto, &photo, &error)) << error;
  const auto truth = zvvideo::panSequence(photo, 3, 2, 1, 8);
  for (int k = 0; k < 3; ++k) EXPECT_LE(largestDifference(folder.path + "/f0" + std::to_string(k) + ".png", truth[k]), 2) << k;
  EXPECT_FALSE(std::filesystem::exists(folder.path + "/f03.png"));
}

TEST(ZvvideoConvert, SizeResamplesEveryFrame) {
  zvtest::TempFolder folder("zvvideo");
  ASSERT_EQ(0, runVideo({"convert", "--frames", "2", "--size", "100x80", "pan:" + kPhoto, folder.path + "/s%d.png"}));
  for (int k = 0; k < 2; ++k) {
    zvhost::HostImage image;
    std::string error;
    ASSERT_TRUE(zvhost::readImage(folder.path + "/s" + std::to_string(k) + ".png", &image, &error)) << error;
    EXPECT_EQ(100, image.width);
    EXPECT_EQ(80, image.height);
  }
}

// The frames a run wrote as PNG files, as 8-bit frames.
std::vector<RgbFrame> panTruth(const std::string& photoPath, int frames, int depth) {
  zvhost::HostImage photo;
  std::string error;
  EXPECT_TRUE(zvhost::readImage(photoPath, &photo, &error)) << error;
  return zvvideo::panSequence(photo, frames, 1, 1, depth);
}

// The pan decimated and doubled again by the single-frame 2x driver: the pan's size, and
// close to its truth (chelsea crops: 30.8 dB measured, the co-sited Lanczos-3 baseline 32.1).
TEST(ZvvideoSingle2x, PanComesBackAtItsSize) {
  zvtest::TempFolder folder("zvvideo");
  const std::string chelsea = std::string(ZV_TEST_DATA_DIR) + "/chelsea.png";
  ASSERT_EQ(0, runVideo({"single2x", "--frames", "2", "pan:" + chelsea, folder.path + "/d%d.png"}));
  const auto truth = panTruth(chelsea, 2, 8);
  const auto frames = pngFrames(folder.path, "d", 2);
  ASSERT_EQ(2u, frames.size());
  for (int k = 0; k < 2; ++k) {
    ASSERT_EQ(truth[k].width, frames[k].width);
    ASSERT_EQ(truth[k].height, frames[k].height);
    EXPECT_GT(zvvideo::rgbPsnr(frames[k], truth[k]), 30.5) << k;
  }
  const std::string out16 = folder.path + "/d16.y4m";
  ASSERT_EQ(0, runVideo({"single2x", "--frames", "1", "--depth", "16", "pan:" + chelsea, out16}));
  std::vector<RgbFrame> frames16;
  std::string error;
  ASSERT_TRUE(zvvideo::readY4m(out16, 16, 0, &frames16, &error)) << error;
  ASSERT_EQ(1u, frames16.size());
  EXPECT_GT(zvvideo::rgbPsnr(frames16[0], panTruth(chelsea, 1, 16)[0]), 30.5);
}

// The pan blurred by a Gaussian of sigma 1 and sharpened: closer to its truth than the
// blurred input (chelsea crops: 34.7 dB against 31.8 dB measured).
TEST(ZvvideoSharpen, PanSharpenedBeyondTheBlurredInput) {
  zvtest::TempFolder folder("zvvideo");
  const std::string chelsea = std::string(ZV_TEST_DATA_DIR) + "/chelsea.png";
  ASSERT_EQ(0, runVideo({"sharpen", "--frames", "2", "pan:" + chelsea, folder.path + "/h%d.png"}));
  const auto truth = panTruth(chelsea, 2, 8);
  const auto frames = pngFrames(folder.path, "h", 2);
  ASSERT_EQ(2u, frames.size());
  for (int k = 0; k < 2; ++k) {
    const double blurred = zvvideo::rgbPsnr(zvvideo::gaussianBlur(truth[k], 1.0), truth[k]);
    EXPECT_GT(zvvideo::rgbPsnr(frames[k], truth[k]), blurred + 2.5) << k;
  }
}

// A noisy pan filtered in time at the sigma it measures: well above the noisy input against
// the clean pan (chelsea crops, noise 10: 31.7 dB against 28.2 dB before the sigma followed
// the luma noise measured on the quietest blocks).
TEST(ZvvideoTempfilt, NoisyPanComesCloserToItsTruth) {
  zvtest::TempFolder folder("zvvideo");
  const std::string chelsea = std::string(ZV_TEST_DATA_DIR) + "/chelsea.png";
  ASSERT_EQ(0, runVideo({"tempfilt", "--frames", "3", "--noise", "10", "pan:" + chelsea, folder.path + "/t%d.png"}));
  const auto truth = panTruth(chelsea, 3, 8);
  const auto frames = pngFrames(folder.path, "t", 3);
  ASSERT_EQ(3u, frames.size());
  for (int k = 0; k < 3; ++k) {
    RgbFrame noisy = truth[k];
    zvvideo::addGaussianNoise(noisy, 10.0, unsigned(k + 1));
    EXPECT_GT(zvvideo::rgbPsnr(frames[k], truth[k]), zvvideo::rgbPsnr(noisy, truth[k]) + 3.0) << k;
  }
  EXPECT_EQ(2, runVideo({"tempfilt", "--set", "n=5", "pan:" + chelsea, folder.path + "/x%d.png"}));
}

// The candidate filter's modes on a noisy chelsea pan (three frames, n = 1): the 8-bit
// modes come closer to the clean pan than the noisy input (the middle frame by 3 dB: 34.8
// dB against 31.7 measured); the 16-bit mode passes the
// frames through its YUV images (the noisy input comes back). Frames of the other depth
// and an n the driver does not take are reported (exit 2, as an n outside the settings range).
struct FilterModeRow {
  std::string label;
  std::string mode;
  int depth;
  std::string n;
  int exitCode;
  double minimumGain;  // luma dB over the noisy input (16-bit: within 0.1 dB of it)
};

class ZvvideoFilter : public ::testing::TestWithParam<FilterModeRow> {};

TEST_P(ZvvideoFilter, NoisyPanAgainstItsTruth) {
  const FilterModeRow& r = GetParam();
  zvtest::TempFolder folder("zvvideo");
  const std::string chelsea = std::string(ZV_TEST_DATA_DIR) + "/chelsea.png";
  ASSERT_EQ(r.exitCode, runVideo({r.mode, "--frames", "3", "--depth", std::to_string(r.depth), "--noise", "10",
                                  "--set", "n=" + r.n, "pan:" + chelsea, folder.path + "/f%d.png"}));
  if (r.exitCode != 0) return;
  const auto truth = panTruth(chelsea, 3, r.depth);
  auto frames = pngFrames(folder.path, "f", 3);
  ASSERT_EQ(3u, frames.size());
  for (RgbFrame& f : frames) f.depth = r.depth;  // the samples as written
  for (int k = 0; k < 3; ++k) {
    RgbFrame noisy = truth[std::size_t(k)];
    zvvideo::addGaussianNoise(noisy, r.depth == 8 ? 10.0 : 1280.0, unsigned(k + 1));
    const double input = zvvideo::lumaPsnr(noisy, truth[std::size_t(k)]);
    const double ours = zvvideo::lumaPsnr(frames[std::size_t(k)], truth[std::size_t(k)]);
    if (r.depth == 8) {
      // The end frames' windows repeat them: their motion is not symmetric about them.
      EXPECT_GT(ours, input + (k == 1 ? r.minimumGain : 0.2)) << k;
    } else {
      EXPECT_NEAR(ours, input, 0.1) << k;
    }
  }
}

// Frames are filtered side by side (filter-argb: the rows of blocks of a batch's frames): the
// same bytes on one thread as on three (a batch of three frames, then the last one alone).
TEST_P(ZvvideoFilter, SameFramesOnOneThreadAsOnSeveral) {
  const FilterModeRow& r = GetParam();
  if (r.exitCode != 0) return;
  zvtest::TempFolder folder("zvvideo");
  const std::vector<std::string> args{r.mode, "-q", "--frames", "4", "--depth", std::to_string(r.depth), "--noise",
                                      "10", "--set", "n=" + r.n, "pan:" + std::string(ZV_TEST_DATA_DIR) + "/chelsea.png"};
  const std::string one = zvvideo_test::outputWithThreads(args, folder.path, "1");
  EXPECT_FALSE(one.empty());
  EXPECT_TRUE(one == zvvideo_test::outputWithThreads(args, folder.path, "3"));
}

INSTANTIATE_TEST_SUITE_P(Modes, ZvvideoFilter,
                         ::testing::Values(FilterModeRow{"filter", "filter", 8, "1", 0, 3.0},
                                           FilterModeRow{"filter_argb", "filter-argb", 8, "1", 0, 3.0},
                                           FilterModeRow{"filter16", "filter16", 16, "1", 0, 0.0},
                                           FilterModeRow{"filter_on_16_bits", "filter", 16, "1", 2, 0.0},
                                           FilterModeRow{"filter16_on_8_bits", "filter16", 8, "1", 2, 0.0},
                                           FilterModeRow{"filter16_n_4", "filter16", 16, "4", 2, 0.0},
                                           FilterModeRow{"filter_argb_n_0", "filter-argb", 8, "0", 2, 0.0},
                                           FilterModeRow{"filter_n_5", "filter", 8, "5", 2, 0.0}),
                         zvtest::ParamName());

// The per-frame, temporal and seven-frame 2x modes work on several frames at once, one a
// thread: the same bytes on one thread as on three (a batch of three frames, then the last
// one alone, its window's far frames the clip's end repeated).
struct SideBySideRow {
  std::string label;
  std::string mode;
  int depth;
};

class ZvvideoFramesSideBySide : public ::testing::TestWithParam<SideBySideRow> {};

TEST_P(ZvvideoFramesSideBySide, SameFramesOnOneThreadAsOnThree) {
  const SideBySideRow& r = GetParam();
  zvtest::TempFolder folder("zvvideo");
  const std::vector<std::string> args{r.mode, "-q", "--frames", "4", "--depth", std::to_string(r.depth), "--noise",
                                      "6", "pan:" + std::string(ZV_TEST_DATA_DIR) + "/chelsea.png"};
  const std::string one = zvvideo_test::outputWithThreads(args, folder.path, "1");
  EXPECT_FALSE(one.empty());
  EXPECT_TRUE(one == zvvideo_test::outputWithThreads(args, folder.path, "3"));
}

INSTANTIATE_TEST_SUITE_P(Modes, ZvvideoFramesSideBySide,
                         ::testing::Values(SideBySideRow{"tempfilt", "tempfilt", 8},
                                           SideBySideRow{"tempfilt_16_bits", "tempfilt", 16},
                                           SideBySideRow{"single2x", "single2x", 8},
                                           SideBySideRow{"sr2x", "sr2x", 8},
                                           SideBySideRow{"sr2x_blur", "sr2x-blur", 8},
                                           SideBySideRow{"sr2x_argb", "sr2x-argb", 8},
                                           SideBySideRow{"sr2x_luma", "sr2x-luma", 8}),
                         zvtest::ParamName());

TEST(ZvvideoConvert, SixteenBitPanThroughY4m) {
  zvtest::TempFolder folder("zvvideo");
  const std::string out = folder.path + "/pan16.y4m";
  ASSERT_EQ(0, runVideo({"convert", "--frames", "2", "--depth", "16", "pan:" + kPhoto, out}));
  std::vector<RgbFrame> frames;
  std::string error;
  ASSERT_TRUE(zvvideo::readY4m(out, 16, 0, &frames, &error)) << error;
  ASSERT_EQ(2u, frames.size());
  zvhost::HostImage photo;
  ASSERT_TRUE(zvhost::readImage(kPhoto, &photo, &error)) << error;
  const auto truth = zvvideo::panSequence(photo, 2, 1, 1, 16);
  EXPECT_GT(zvvideo::lumaPsnr(frames[1], truth[1]), 55.0);
}

TEST(ZvvideoConvert, LosslessClipDecodesToTheFramesItHolds) {
  zvtest::TempFolder folder("zvvideo");
  zvhost::HostImage photo;
  std::string error;
  ASSERT_TRUE(zvhost::readImage(kPhoto, &photo, &error)) << error;
  const auto frames = zvvideo::panSequence(photo, 4, 3, -2, 8);
  const std::string clip = folder.path + "/clip.mkv";
  ASSERT_TRUE(zvvideo_test::encodeClip(clip, frames));
  ASSERT_EQ(0, runVideo({"convert", clip, folder.path + "/c%d.png"}));
  for (int k = 0; k < 4; ++k) EXPECT_LE(largestDifference(folder.path + "/c" + std::to_string(k) + ".png", frames[k]), 2) << k;
  EXPECT_FALSE(std::filesystem::exists(folder.path + "/c4.png"));
}

// An option a mode has no use for is refused before any frame is read, never ignored; a
// mode of one depth names the --depth it needs.
struct OptionRow {
  std::string name;
  std::vector<std::string> args;  // MODE and options
  int exitCode;
  std::string said;  // part of the refusal on standard error
};

class ZvvideoOptions : public ::testing::TestWithParam<OptionRow> {};

TEST_P(ZvvideoOptions, RefusedOrApplied) {
  const OptionRow& row = GetParam();
  zvtest::TempFolder folder("zvvideo");
  std::vector<std::string> argv{ZVVIDEO};
  argv.insert(argv.end(), row.args.begin(), row.args.end());
  argv.insert(argv.end(), {"--frames", "2", "pan:" + kPhoto, folder.path + "/out.y4m"});
  const zvtest::CapturedRun run = zvtest::runCapturing(argv, folder.path);
  EXPECT_EQ(row.exitCode, run.exitCode) << run.err;
  EXPECT_NE(std::string::npos, run.err.find(row.said)) << run.err;
  EXPECT_EQ(row.exitCode == 0, std::filesystem::exists(folder.path + "/out.y4m"));
}

INSTANTIATE_TEST_SUITE_P(
    Modes, ZvvideoOptions,
    ::testing::Values(OptionRow{"sharpen_size", {"sharpen", "--size", "100x80"}, 2, "mode sharpen does not take --size"},
                      OptionRow{"sharpen_grain", {"sharpen", "--grain", "20"}, 2, "mode sharpen does not take --grain"},
                      OptionRow{"di_size", {"di", "--size", "100x80"}, 2, "mode di does not take --size"},
                      OptionRow{"rezdi_grain", {"rezdi", "--grain", "20"}, 2, "mode rezdi does not take --grain"},
                      OptionRow{"tempfilt_field_order", {"tempfilt", "--field-order", "top"}, 2, "does not take --field-order"},
                      OptionRow{"bad_field_order", {"di", "--field-order", "first"}, 2, "bad value for --field-order"},
                      OptionRow{"filter_16", {"filter", "--depth", "16"}, 2, "takes 8-bit frames: set --depth 8"},
                      OptionRow{"filter16_8", {"filter16", "--depth", "8"}, 2, "takes 16-bit frames: set --depth 16"},
                      OptionRow{"filter16_n4", {"filter16", "--depth", "16", "--set", "n=4"}, 2, "mode filter16 takes n of 0 to 3"},
                      OptionRow{"filter16_n3", {"filter16", "--depth", "16", "--set", "n=3"}, 0, "frames out"},
                      OptionRow{"filter_argb_n0", {"filter-argb", "--set", "n=0"}, 2, "mode filter-argb takes n of 1 to 4"},
                      OptionRow{"filter_argb_n1", {"filter-argb", "--set", "n=1"}, 0, "frames out"},
                      OptionRow{"filter_n0", {"filter", "--set", "n=0"}, 0, "frames out"},
                      OptionRow{"sr2x_16", {"sr2x", "--depth", "16"}, 2, "takes 8-bit frames: set --depth 8"},
                      OptionRow{"di_16", {"di-core", "--depth", "16"}, 2, "takes 8-bit frames: set --depth 8"},
                      OptionRow{"convert_size", {"convert", "--size", "100x80", "--grain", "5"}, 0, "frames out"},
                      OptionRow{"rezdi2x_grain", {"rezdi2x", "--grain", "5"}, 0, "frames out"},
                      OptionRow{"rezdi_field_order", {"rezdi", "--field-order", "bottom"}, 0, "bottom field first (as the run interlaced the input)"}),
    zvtest::ParamName());

// --grain reaches the 2x engine as its grain setting: the same frames as --set grain.
TEST(ZvvideoOptionsGrain, ReachesTheEngine) {
  zvtest::TempFolder folder("zvvideo");
  const auto bytes = [&](const std::vector<std::string>& options, const std::string& name) {
    std::vector<std::string> args{"rez2x", "--frames", "2"};
    args.insert(args.end(), options.begin(), options.end());
    args.insert(args.end(), {"pan:" + kPhoto, folder.path + "/" + name});
    EXPECT_EQ(0, runVideo(args));
    std::ifstream in(folder.path + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };
  const std::string plain = bytes({}, "plain.y4m");
  const std::string option = bytes({"--grain", "20"}, "option.y4m");
  const std::string setting = bytes({"--set", "grain=20"}, "setting.y4m");
  EXPECT_FALSE(plain.empty());
  EXPECT_NE(plain, option);
  EXPECT_EQ(setting, option);
}

// --help gives the field order's default and the 2x modes' output grid.
TEST(Zvvideo, HelpSaysTheDefaults) {
  zvtest::TempFolder folder("zvvideo");
  const zvtest::CapturedRun run = zvtest::runCapturing({ZVVIDEO, "--help"}, folder.path);
  ASSERT_EQ(0, run.exitCode);
  EXPECT_NE(std::string::npos, run.out.find("--field-order top|bottom")) << run.out;
  EXPECT_NE(std::string::npos, run.out.find("else top field first")) << run.out;
  EXPECT_NE(std::string::npos, run.out.find("pixel i on output pixel 2i")) << run.out;
  EXPECT_NE(std::string::npos, run.out.find("only converted")) << run.out;
  EXPECT_NE(std::string::npos, run.out.find("    di-core: sigma=")) << run.out;
}

TEST(Zvvideo, BadCommandLinesAndInputsFail) {
  zvtest::TempFolder folder("zvvideo");
  EXPECT_EQ(2, runVideo({"nosuchmode", "pan:" + kPhoto, folder.path + "/x%d.png"}));
  EXPECT_EQ(2, runVideo({"sharpen", "--set", "amount=x", "pan:" + kPhoto, folder.path + "/x%d.png"}));
  EXPECT_EQ(2, runVideo({"single2x", "--set", "sigma=-1", "pan:" + kPhoto, folder.path + "/x%d.png"}));
  EXPECT_EQ(2, runVideo({"single2x", "--set", "guideSigma=1", "pan:" + kPhoto, folder.path + "/x%d.png"}));
  EXPECT_EQ(2, runVideo({"convert", "--set", "a=1", "pan:" + kPhoto, folder.path + "/x%d.png"}));
  EXPECT_EQ(2, runVideo({"convert", "--depth", "10", "pan:" + kPhoto, folder.path + "/x%d.png"}));
  // A missing input and an OUTPUT that names no frame are bad input, like every program's.
  EXPECT_EQ(2, runVideo({"convert", folder.path + "/missing.mkv", folder.path + "/x%d.png"}));
  EXPECT_EQ(2, runVideo({"convert", "--frames", "1", "pan:" + kPhoto, folder.path + "/no_number.png"}));
  EXPECT_EQ(0, runVideo({"--help"}));
}

struct FilterDefaultRow {
  std::string name;
  std::string mode;
  int noise;              // levels of Gaussian noise on the pan
  bool filtered;          // the noise measured is enough to filter
};

class ZvvideoFilterDefaults : public ::testing::TestWithParam<FilterDefaultRow> {};

// Without a sigma, the temporal filters measure the clip's noise, say the sigma they use, and
// leave the clip no worse than its noisy input: filtered where the noise is strong enough,
// left as it is where it is too faint to gain on.
TEST_P(ZvvideoFilterDefaults, MeasuredSigmaNeverWorseThanTheInput) {
  const FilterDefaultRow& row = GetParam();
  zvtest::TempFolder folder("zvvideo");
  const auto run = zvtest::runCapturing({ZVVIDEO, row.mode, "--noise", std::to_string(row.noise), "--frames", "6",
                                         "pan:" + std::string(ZV_TEST_DATA_DIR) + "/chelsea.png:3,2",
                                         folder.path + "/out.y4m"},
                                        folder.path);
  ASSERT_EQ(0, run.exitCode) << run.err;
  std::smatch psnr;
  ASSERT_TRUE(std::regex_search(run.out, psnr, std::regex("PSNR ([0-9.]+) dB baseline noisy-input ([0-9.]+) dB"))) << run.out;
  EXPECT_GE(std::stod(psnr[1]), std::stod(psnr[2])) << run.out << run.err;
  std::smatch said;
  ASSERT_TRUE(std::regex_search(run.err, said, std::regex("zvvideo: sigma ([0-9.]+)[ :]"))) << run.err;
  if (row.filtered) {
    EXPECT_GT(std::stod(said[1]), 0.5 * row.noise) << run.err;
    EXPECT_GT(std::stod(psnr[1]), std::stod(psnr[2]) + 1.0) << run.out;
  } else {
    EXPECT_EQ(0.0, std::stod(said[1])) << run.err;
    EXPECT_NE(std::string::npos, run.err.find("frames left as they are")) << run.err;
  }
  // A sigma given is used as it is, and nothing is measured.
  const auto given = zvtest::runCapturing({ZVVIDEO, row.mode, "--set", "sigma=10", "--frames", "6",
                                           "pan:" + std::string(ZV_TEST_DATA_DIR) + "/chelsea.png:3,2",
                                           folder.path + "/out.y4m"},
                                          folder.path);
  ASSERT_EQ(0, given.exitCode) << given.err;
  EXPECT_EQ(std::string::npos, given.err.find("sigma")) << given.err;
}

INSTANTIATE_TEST_SUITE_P(
    Modes, ZvvideoFilterDefaults,
    ::testing::Values(FilterDefaultRow{"tempfilt_faint", "tempfilt", 2, false},
                      FilterDefaultRow{"tempfilt_noisy", "tempfilt", 10, true},
                      FilterDefaultRow{"filter_faint", "filter", 2, false},
                      FilterDefaultRow{"filter_noisy", "filter", 10, true},
                      FilterDefaultRow{"filter_argb_faint", "filter-argb", 2, false},
                      FilterDefaultRow{"filter_argb_noisy", "filter-argb", 10, true}),
    zvtest::ParamName());

}  // namespace
