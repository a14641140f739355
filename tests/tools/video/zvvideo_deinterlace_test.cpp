// zvvideo's deinterlacing modes on an interlaced pan: every field time comes back as a
// frame of the pan's size, closer to the progressive pan than the line average of its
// field (floors measured here, minus a margin); settings and depths the modes refuse; the
// PSNR of the mean error.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <limits>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/tools/video/encoded_clip.h"
#include "tests/tools/video/pan_crops.h"
#include "tests/support/param_names.h"
#include "tests/support/temp_folder.h"
#include "tests/tools/video/png_frames.h"
#include "tests/tools/video/threaded_output.h"
#include "imageio/host_image.h"
#include "tools/video/deinterlace_modes.h"
#include "tools/video/frame_stream.h"
#include "tools/video/task_stream.h"
#include "tools/video/video_sequences.h"
#include "tools/video/y4m_file.h"

namespace {

using zvvideo::RgbFrame;

const std::string kPhoto = std::string(ZV_TEST_DATA_DIR) + "/astronaut.png";

// A clip as a reader.
class ClipReader final : public zvvideo::FrameReader {
 public:
  explicit ClipReader(const std::vector<RgbFrame>& frames) : frames_(frames) {}
  bool next(RgbFrame* f) override {
    if (next_ >= frames_.size()) return false;
    *f = frames_[next_++];
    return true;
  }

 private:
  const std::vector<RgbFrame>& frames_;
  std::size_t next_ = 0;
};

// Every field time of the 8-bit interlaced clip, top field first, through the stream of tasks
// zvvideo runs on `threads` threads: each frame prepared for the drivers once, a task a field
// time. Rethrows what a field time throws.
std::vector<RgbFrame> streamedFieldTimes(zvvideo::DeinterlaceDriver driver, const std::vector<RgbFrame>& clip,
                                         const std::vector<zvvideo::NamedValue>& settings, int threads) {
  ClipReader reader(clip);
  zvvideo::TaskStream stream(reader, 2, 2, 2, threads, [driver](zvvideo::StreamFrame& f) {
    f.prepared = zvvideo::deinterlaceDriverFrame(driver, f.frame);
  });
  std::vector<RgbFrame> out;
  if (!stream.start()) return out;
  std::string error;
  const bool ok = stream.run(
      [&](const zvvideo::TaskFrames& frames, int k, int q, int, std::vector<RgbFrame>* fieldTime, std::string*) {
        fieldTime->push_back(zvvideo::deinterlaceFieldTime(driver, frames, k, q, settings, true));
        return true;
      },
      [&out](const zvvideo::TaskFrames&, int, int, std::vector<RgbFrame>& fieldTime, std::string*) {
        for (RgbFrame& f : fieldTime) out.push_back(std::move(f));
        return true;
      },
      &error);
  EXPECT_TRUE(ok) << error;
  return out;
}

int runVideo(const std::vector<std::string>& args) {
  std::vector<std::string> argv{ZVVIDEO};
  argv.insert(argv.end(), args.begin(), args.end());
  return zvtest::runCommand(argv, 120000);
}

struct ModeRow {
  std::string name;
  zvvideo::DeinterlaceDriver driver;
  double floor;  // mean luma dB over the field times, measured minus a margin
};

class ZvvideoDeinterlace : public ::testing::TestWithParam<ModeRow> {};

// Six progressive frames of a pan by one pixel a frame to the right, interlaced into three
// (the even rows of frame 2k, the odd rows of frame 2k + 1), deinterlaced back into six.
TEST_P(ZvvideoDeinterlace, InterlacedPanComesBackAboveTheLineAverage) {
  const ModeRow& row = GetParam();
  zvtest::TempFolder folder("zvvideo");
  const std::string mode = zvvideo::deinterlaceModeName(row.driver);
  ASSERT_EQ(0, runVideo({mode, "--frames", "6", "pan:" + kPhoto + ":1,0", folder.path + "/d%d.png"}));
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
  std::printf("%s: %.2f dB, line average %.2f dB\n", mode.c_str(), ours, lines);
  EXPECT_GT(ours, row.floor);
  EXPECT_GT(ours, lines + 1.0);  // the whole-frame drivers leave their outer bands line-averaged
}

// Frames are deinterlaced side by side, one a thread: the same bytes on one thread as on
// three (a batch of three frames, then the last two with the ends repeated).
TEST_P(ZvvideoDeinterlace, SameFramesOnOneThreadAsOnSeveral) {
  const ModeRow& row = GetParam();
  zvtest::TempFolder folder("zvvideo");
  const std::vector<std::string> args{zvvideo::deinterlaceModeName(row.driver), "-q", "--frames", "10",
                                      "pan:" + kPhoto + ":1,1"};
  const std::string one = zvvideo_test::outputWithThreads(args, folder.path, "1");
  EXPECT_FALSE(one.empty());
  EXPECT_TRUE(one == zvvideo_test::outputWithThreads(args, folder.path, "3"));
}

// Frame i of a top-field-first interlaced clip, or past its ends the frame whose fields are
// the clip's fields reflected about its first or last field time (field time -s, or last + s,
// taken from field time s, or last - s).
RgbFrame reflectedFrame(const std::vector<RgbFrame>& clip, int i) {
  const int n = int(clip.size());
  if (i >= 0 && i < n) return clip[std::size_t(i)];
  RgbFrame f = clip[0];
  for (int y = 0; y < f.height; ++y) {
    const int fieldTime = 2 * i + y % 2;
    const int reflected = fieldTime < 0 ? -fieldTime : 2 * (2 * n - 1) - fieldTime;
    const RgbFrame& from = clip[std::size_t(reflected / 2)];
    for (int x = 0; x < f.width; ++x)
      for (int c = 0; c < 3; ++c) f.at(x, y, c) = from.at(x, y, c);
  }
  return f;
}

// Field times as zvvideo streams them, each frame converted for the drivers once and shared
// by the field times that read it, are those of each field time from its own five frames
// alone (past the clip's ends its fields reflected about the end field times), on one
// thread and on three.
TEST_P(ZvvideoDeinterlace, SharedFramesGiveTheFieldTimesOfTheirWindows) {
  const ModeRow& row = GetParam();
  const std::vector<RgbFrame> clip =
      zvvideo::interlace(zvvideo_test::panCrops(kPhoto, 10, 2, 1, 100, 120, 96, 80));
  ASSERT_EQ(5u, clip.size());
  const std::vector<zvvideo::NamedValue> settings = zvvideo::deinterlaceDefaults(row.driver);
  for (int threads : {1, 3}) {
    const std::vector<RgbFrame> all = streamedFieldTimes(row.driver, clip, settings, threads);
    ASSERT_EQ(2 * clip.size(), all.size());
    for (int k = 0; k < int(clip.size()); ++k) {
      std::vector<RgbFrame> window;
      for (int i = k - 2; i <= k + 2; ++i) window.push_back(reflectedFrame(clip, i));
      const std::vector<RgbFrame> alone = streamedFieldTimes(row.driver, window, settings, 1);
      for (int q = 0; q < 2; ++q)
        EXPECT_TRUE(all[std::size_t(2 * k + q)].samples == alone[std::size_t(4 + q)].samples)
            << "field time " << q << " of frame " << k << " on " << threads << " threads";
    }
  }
}

// The first and last field times of a moving clip: with the clip's frames reflected past
// its ends they come closer to the progressive frames than with the end frames repeated
// (which weave the neighbouring field in), and above the line average.
TEST_P(ZvvideoDeinterlace, ClipEndFieldTimesFollowTheMotion) {
  const ModeRow& row = GetParam();
  const std::vector<RgbFrame> truth = zvvideo_test::panCrops(kPhoto, 10, 1, 1, 100, 120, 192, 144);
  const std::vector<RgbFrame> clip = zvvideo::interlace(truth);
  ASSERT_EQ(5u, clip.size());
  const std::vector<zvvideo::NamedValue> settings = zvvideo::deinterlaceDefaults(row.driver);
  const std::vector<RgbFrame> all = streamedFieldTimes(row.driver, clip, settings, 2);
  ASSERT_EQ(10u, all.size());
  for (const int k : {0, 4}) {
    // The frame's window with the clip's end frame repeated, the way the ends were once read.
    std::vector<RgbFrame> repeated;
    for (int i = k - 2; i <= k + 2; ++i) repeated.push_back(clip[std::size_t(std::clamp(i, 0, 4))]);
    const std::vector<RgbFrame> old = streamedFieldTimes(row.driver, repeated, settings, 1);
    const int q = k == 0 ? 0 : 1;  // the clip's first or last field time
    const RgbFrame& exact = truth[std::size_t(2 * k + q)];
    const double ours = zvvideo::lumaPsnr(all[std::size_t(2 * k + q)], exact);
    const double withRepeat = zvvideo::lumaPsnr(old[std::size_t(4 + q)], exact);
    const double lines = zvvideo::lumaPsnr(zvvideo::lineAverage(clip[std::size_t(k)], q), exact);
    std::printf("%s field time %d: %.2f dB, end frames repeated %.2f, line average %.2f\n",
                zvvideo::deinterlaceModeName(row.driver), 2 * k + q,
                ours, withRepeat, lines);
    EXPECT_GT(ours, withRepeat + 0.1) << "field time " << 2 * k + q;
    EXPECT_GT(ours, lines) << "field time " << 2 * k + q;
  }
}

// Measured (astronaut, 384 x 384 crops): 33.97, 33.66 and 39.99 dB; line average 32.56 dB.
INSTANTIATE_TEST_SUITE_P(Modes, ZvvideoDeinterlace,
                         ::testing::Values(ModeRow{"nine_field", zvvideo::DeinterlaceDriver::NineField, 33.8},
                                           ModeRow{"core", zvvideo::DeinterlaceDriver::Core, 33.5},
                                           ModeRow{"argb_blocks", zvvideo::DeinterlaceDriver::ArgbBlocks, 39.8}),
                         zvtest::ParamName());

TEST(ZvvideoDeinterlaceSettings, RefusedSettingsAndDepths) {
  zvtest::TempFolder folder("zvvideo");
  const std::string out = folder.path + "/out.y4m";
  EXPECT_EQ(2, runVideo({"di", "--set", "sigma=4", "pan:" + kPhoto, out}));
  EXPECT_EQ(2, runVideo({"di-core", "--set", "listSize=7", "pan:" + kPhoto, out}));
  EXPECT_EQ(2, runVideo({"di-argb", "--set", "block=1", "pan:" + kPhoto, out}));
  EXPECT_EQ(2, runVideo({"di", "--depth", "16", "pan:" + kPhoto, out}));
}

// The drivers read every frame of a window at the centre's size: a clip whose frames differ
// in size is refused, not read past a smaller frame's end.
TEST(ZvvideoDeinterlaceSettings, FramesOfDifferentSizesAreRefused) {
  const std::vector<RgbFrame> clip{RgbFrame(96, 80, 8), RgbFrame(96, 80, 8), RgbFrame(64, 80, 8)};
  using zvvideo::DeinterlaceDriver;
  for (DeinterlaceDriver driver : {DeinterlaceDriver::NineField, DeinterlaceDriver::Core, DeinterlaceDriver::ArgbBlocks}) {
    const char* mode = zvvideo::deinterlaceModeName(driver);
    const std::vector<zvvideo::NamedValue> settings = zvvideo::deinterlaceDefaults(driver);
    EXPECT_THROW(streamedFieldTimes(driver, clip, settings, 1), std::invalid_argument) << mode;
    EXPECT_THROW(streamedFieldTimes(driver, clip, settings, 3), std::invalid_argument) << mode;
  }
}

// An interlaced file of either field order, labelled or not: every deinterlacing mode reads
// the order the file declares (top field first when it says nothing) and says which it
// used; the default run scores within 0.5 dB of a run told the right order, and a run told
// the wrong one falls well behind (the order was read, not guessed right by chance).
struct FieldOrderRow {
  std::string name;
  std::string mode;
  bool topFieldFirst;  // how the clip was interlaced
  std::string kind;    // "y4m": its I tag; "bare": a .y4m without one; "mkv": the container's
  std::string said;    // what the run says of the order it used
};

class ZvvideoFieldOrder : public ::testing::TestWithParam<FieldOrderRow> {};

// Eight field times of a width x height window at (x, y) of a pan over a photograph (two
// pixels right, one down a field).
std::vector<RgbFrame> panFieldTimes(int x, int y, int width, int height) {
  return zvvideo_test::panCrops(std::string(ZV_TEST_DATA_DIR) + "/chelsea.png", 8, 2, 1, x, y, width, height);
}

// The field times woven two by two into interlaced frames.
std::vector<RgbFrame> woven(const std::vector<RgbFrame>& fieldTimes, bool topFieldFirst) {
  std::vector<RgbFrame> interlaced;
  for (std::size_t k = 0; k + 1 < fieldTimes.size(); k += 2)
    interlaced.push_back(zvvideo::interlaceFields(fieldTimes[k], fieldTimes[k + 1], topFieldFirst));
  return interlaced;
}

TEST_P(ZvvideoFieldOrder, ReadFromTheFile) {
  const FieldOrderRow& row = GetParam();
  zvtest::TempFolder folder("zvvideo");
  std::string error;
  const std::vector<RgbFrame> truth = panFieldTimes(90, 60, 160, 96);
  ASSERT_EQ(8u, truth.size());
  const std::vector<RgbFrame> interlaced = woven(truth, row.topFieldFirst);
  std::string clip = folder.path + "/clip.y4m";
  if (row.kind == "mkv") {
    clip = folder.path + "/clip.mkv";
    ASSERT_TRUE(zvvideo_test::encodeClip(clip, interlaced,
                                         {"matroska", AV_CODEC_ID_FFV1, row.topFieldFirst ? AV_FIELD_TT : AV_FIELD_BB}));
  } else {
    zvvideo::StreamInfo info;
    info.interlacing = row.kind == "bare" ? zvvideo::Interlacing::Unknown
                                           : (row.topFieldFirst ? zvvideo::Interlacing::TopFirst : zvvideo::Interlacing::BottomFirst);
    zvvideo::Y4mWriter writer(clip, info);
    for (const RgbFrame& f : interlaced) ASSERT_TRUE(writer.write(f, &error)) << error;
    ASSERT_TRUE(writer.finish(&error)) << error;
  }
  const bool engine = row.mode == "rezdi";
  const auto told = [&](bool top) {
    return engine ? std::vector<std::string>{"--set", std::string("fieldOrder=") + (top ? "0" : "1")}
                  : std::vector<std::string>{"--field-order", top ? "top" : "bottom"};
  };
  const auto score = [&](const std::vector<std::string>& options, std::string* said) {
    const std::string out = folder.path + "/out.y4m";
    std::vector<std::string> argv{ZVVIDEO, row.mode};
    argv.insert(argv.end(), options.begin(), options.end());
    argv.insert(argv.end(), {clip, out});
    const zvtest::CapturedRun run = zvtest::runCapturing(argv, folder.path);
    EXPECT_EQ(0, run.exitCode) << run.err;
    if (said) *said = run.err;
    std::vector<RgbFrame> frames;
    std::string readError;
    EXPECT_TRUE(zvvideo::readY4m(out, 8, 0, &frames, &readError)) << readError;
    if (frames.size() != truth.size()) {
      ADD_FAILURE() << frames.size() << " frames";
      return 0.0;
    }
    std::vector<double> psnrs;
    for (std::size_t t = 0; t < truth.size(); ++t) psnrs.push_back(zvvideo::lumaPsnr(frames[t], truth[t]));
    return zvvideo::psnrOfMeanError(psnrs);
  };
  std::string said;
  const double byDefault = score({}, &said);
  const double right = score(told(row.topFieldFirst), nullptr);
  const double wrong = score(told(!row.topFieldFirst), nullptr);
  std::printf("%s: default %.2f dB, told right %.2f, told wrong %.2f\n", row.name.c_str(), byDefault, right, wrong);
  EXPECT_NEAR(byDefault, right, 0.5);
  EXPECT_LT(wrong, right - 1.0);
  EXPECT_NE(std::string::npos, said.find("field order " + row.said)) << said;
}

INSTANTIATE_TEST_SUITE_P(
    Files, ZvvideoFieldOrder,
    ::testing::Values(FieldOrderRow{"rezdi_top_y4m", "rezdi", true, "y4m", "top field first (as the file declares)"},
                      FieldOrderRow{"rezdi_bottom_y4m", "rezdi", false, "y4m", "bottom field first (as the file declares)"},
                      FieldOrderRow{"rezdi_top_unlabelled", "rezdi", true, "bare", "top field first (the default)"},
                      FieldOrderRow{"rezdi_bottom_mkv", "rezdi", false, "mkv", "bottom field first (as the file declares)"},
                      FieldOrderRow{"di_top_mkv", "di", true, "mkv", "top field first (as the file declares)"},
                      FieldOrderRow{"di_bottom_y4m", "di", false, "y4m", "bottom field first (as the file declares)"},
                      FieldOrderRow{"core_bottom_y4m", "di-core", false, "y4m", "bottom field first (as the file declares)"},
                      FieldOrderRow{"argb_bottom_y4m", "di-argb", false, "y4m", "bottom field first (as the file declares)"}),
    zvtest::ParamName());

// Files labelled as FFmpeg's command line labels them (every top-first stream it writes is
// `tb`, every bottom-first one `bt`; `tt` and `bb` where asked; MPEG-2's picture flags;
// a .y4m file's I tag), made here with the libraries zvvideo links: every field-rate mode's
// default run gives the bytes of its run told the true order, and says where the order came
// from. A file that declares nothing is read top field first.
struct DeclaredOrderRow {
  std::string name;
  std::string file;  // the clip's file name
  zvvideo_test::ClipFormat format;
  bool topFieldFirst;  // how the frames were interlaced
  std::string source;  // where the run says the order came from
  AVFieldOrder label = AV_FIELD_UNKNOWN;  // when set, the label FFmpeg reads from the stream
};

void PrintTo(const DeclaredOrderRow& row, std::ostream* os) { *os << row.name; }

class ZvvideoDeclaredFieldOrder : public ::testing::TestWithParam<DeclaredOrderRow> {};

std::string fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST_P(ZvvideoDeclaredFieldOrder, DefaultRunIsTheRunToldTheTrueOrder) {
  const DeclaredOrderRow& row = GetParam();
  if (const AVCodec* c = avcodec_find_encoder(row.format.codec);
      !c || (row.format.encoderOption && std::string(row.format.encoderOption) == "x264-params" &&
             std::string(c->name) != "libx264"))
    GTEST_SKIP() << "no such encoder in the linked FFmpeg";
  zvtest::TempFolder folder("zvvideo");
  const std::vector<RgbFrame> interlaced = woven(panFieldTimes(120, 80, 96, 64), row.topFieldFirst);
  ASSERT_EQ(4u, interlaced.size());
  const std::string clip = folder.path + "/" + row.file;
  ASSERT_TRUE(zvvideo_test::encodeClip(clip, interlaced, row.format));
  if (row.label != AV_FIELD_UNKNOWN) {
    AVFormatContext* format = nullptr;
    ASSERT_EQ(0, avformat_open_input(&format, clip.c_str(), nullptr, nullptr));
    const bool probed = avformat_find_stream_info(format, nullptr) >= 0;
    const AVFieldOrder label = format->streams[0]->codecpar->field_order;
    avformat_close_input(&format);
    ASSERT_TRUE(probed);
    ASSERT_EQ(row.label, label) << "the stream's label";
  }
  if (row.file.ends_with(".y4m")) {
    ASSERT_NE(std::string::npos, fileBytes(clip).find(row.topFieldFirst ? " It " : " Ib ")) << "the muxer's I tag";
  }
  const auto run = [&](const std::string& mode, const std::vector<std::string>& options, std::string* said) {
    const std::string out = folder.path + "/out.y4m";
    std::vector<std::string> argv{ZVVIDEO, mode};
    argv.insert(argv.end(), options.begin(), options.end());
    argv.insert(argv.end(), {clip, out});
    const zvtest::CapturedRun done = zvtest::runCapturing(argv, folder.path);
    EXPECT_EQ(0, done.exitCode) << mode << ": " << done.err;
    if (said) *said = done.err;
    return fileBytes(out);
  };
  const std::string order = row.topFieldFirst ? "top" : "bottom";
  for (const std::string mode : {"di", "di-core", "di-argb", "rezdi", "rezdi2x"}) {
    std::string said;
    const std::string byDefault = run(mode, {}, &said);
    EXPECT_FALSE(byDefault.empty()) << mode;
    EXPECT_TRUE(byDefault == run(mode, {"--field-order", order}, nullptr)) << mode << ": " << said;
    EXPECT_NE(std::string::npos, said.find("field order " + order + " field first (" + row.source + ")"))
        << mode << ": " << said;
  }
  // The order matters on this clip: told the other one, the bytes differ.
  EXPECT_FALSE(run("di", {}, nullptr) == run("di", {"--field-order", row.topFieldFirst ? "bottom" : "top"}, nullptr));
}

zvvideo_test::ClipFormat ffv1InMatroska(AVFieldOrder order) { return {"matroska", AV_CODEC_ID_FFV1, order}; }

zvvideo_test::ClipFormat x264InMatroska(AVFieldOrder order, const char* params) {
  zvvideo_test::ClipFormat f{"matroska", AV_CODEC_ID_H264, order};
  f.encoderOption = "x264-params";
  f.encoderValue = params;
  return f;
}

// MPEG-2 pictures that say they are bottom field first in Matroska labelled `tb` (a label
// written wrong, or remuxed): the pictures' own flags hold.
zvvideo_test::ClipFormat bottomPicturesLabelledTb() {
  zvvideo_test::ClipFormat f{"matroska", AV_CODEC_ID_MPEG2VIDEO, AV_FIELD_TB};
  f.interlacedCoding = true;
  f.frameTopFirst = 0;
  return f;
}

zvvideo_test::ClipFormat mpeg2Program(AVFieldOrder order) {
  zvvideo_test::ClipFormat f{"mpeg", AV_CODEC_ID_MPEG2VIDEO, order};
  f.interlacedCoding = true;
  return f;
}

zvvideo_test::ClipFormat y4mMuxer(AVFieldOrder order) { return {"yuv4mpegpipe", AV_CODEC_ID_WRAPPED_AVFRAME, order}; }

const char* const kDeclared = "as the file declares";

INSTANTIATE_TEST_SUITE_P(
    Files, ZvvideoDeclaredFieldOrder,
    ::testing::Values(DeclaredOrderRow{"ffv1_mkv_tb", "c.mkv", ffv1InMatroska(AV_FIELD_TB), true, kDeclared, AV_FIELD_TB},
                      DeclaredOrderRow{"ffv1_mkv_bt", "c.mkv", ffv1InMatroska(AV_FIELD_BT), false, kDeclared, AV_FIELD_BT},
                      DeclaredOrderRow{"ffv1_mkv_tt", "c.mkv", ffv1InMatroska(AV_FIELD_TT), true, kDeclared, AV_FIELD_TT},
                      DeclaredOrderRow{"ffv1_mkv_bb", "c.mkv", ffv1InMatroska(AV_FIELD_BB), false, kDeclared, AV_FIELD_BB},
                      DeclaredOrderRow{"h264_mkv_top", "c.mkv", x264InMatroska(AV_FIELD_TB, "tff=1"), true, kDeclared,
                                       AV_FIELD_TB},
                      DeclaredOrderRow{"h264_mkv_bottom", "c.mkv", x264InMatroska(AV_FIELD_BT, "bff=1"), false, kDeclared,
                                       AV_FIELD_BT},
                      DeclaredOrderRow{"pictures_over_label", "c.mkv", bottomPicturesLabelledTb(), false, kDeclared,
                                       AV_FIELD_TB},
                      DeclaredOrderRow{"mpeg2_top1", "c.mpg", mpeg2Program(AV_FIELD_TT), true, kDeclared, AV_FIELD_TT},
                      DeclaredOrderRow{"mpeg2_top0", "c.mpg", mpeg2Program(AV_FIELD_BB), false, kDeclared, AV_FIELD_BB},
                      DeclaredOrderRow{"y4m_It", "c.y4m", y4mMuxer(AV_FIELD_TB), true, kDeclared},
                      DeclaredOrderRow{"y4m_Ib", "c.y4m", y4mMuxer(AV_FIELD_BT), false, kDeclared},
                      DeclaredOrderRow{"undeclared_mkv", "c.mkv", ffv1InMatroska(AV_FIELD_UNKNOWN), true, "the default"}),
    zvtest::ParamName());

TEST(ZvvideoDeinterlaceBaseline, PsnrOfTheMeanErrorKeepsExactFramesFinite) {
  EXPECT_NEAR(30.0, zvvideo::psnrOfMeanError({30.0, 30.0}), 1e-9);
  // errors 1 and 0 (an exact frame): the mean error 0.5
  const double one = 10.0 * std::log10(255.0 * 255.0);
  EXPECT_NEAR(one + 10.0 * std::log10(2.0), zvvideo::psnrOfMeanError({one, std::numeric_limits<double>::infinity()}), 1e-9);
  EXPECT_TRUE(std::isinf(zvvideo::psnrOfMeanError({std::numeric_limits<double>::infinity()})));
}

}  // namespace
