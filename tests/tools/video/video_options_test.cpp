// zvvideo's command line: options and their ranges, pan inputs and PNG name patterns.
#include "tools/video/video_options.h"

#include <gtest/gtest.h>

#include "tests/support/param_names.h"

namespace {

TEST(VideoOptions, AllOptionsInOrder) {
  zvvideo::VideoOptions o;
  std::string error;
  ASSERT_TRUE(zvvideo::parseVideoOptions({"convert", "--frames", "5", "--depth", "16", "--size", "320x240", "--grain",
                                          "7", "--noise", "2.5", "--set", "a=1", "--set", "b=x=y", "in.y4m", "out.y4m"},
                                         &o, &error))
      << error;
  EXPECT_EQ("convert", o.mode);
  EXPECT_EQ(5, o.frames);
  EXPECT_EQ(16, o.depth);
  EXPECT_EQ(320, o.width);
  EXPECT_EQ(240, o.height);
  EXPECT_EQ(7, o.grain);
  EXPECT_EQ(2.5, o.noise);
  // This has to be an ASSERT, because the lines after it index settings[1] and would read past the
  // end of a shorter list.
  ASSERT_EQ(2u, o.settings.size());
  // "b=x=y" is split at its first equals sign, so the value keeps the second one; a split at the
  // last would give the name "b=x" and the value "y".
  EXPECT_EQ("b", o.settings[1].first);
  EXPECT_EQ("x=y", o.settings[1].second);
  EXPECT_EQ("in.y4m", o.input);
}

struct BadLine {
  std::string name;
  std::vector<std::string> args;
};

// Apart from the last row, each line still names an input and an output, so a missing file name
// cannot be what gets it refused.
const BadLine kBadLines[] = {
    {"depth_12", {"convert", "--depth", "12", "a", "b"}},
    {"size_without_x", {"convert", "--size", "320", "a", "b"}},
    {"size_zero", {"convert", "--size", "0x10", "a", "b"}},
    {"negative_noise", {"convert", "--noise", "-1", "a", "b"}},
    {"grain_too_large", {"convert", "--grain", "256", "a", "b"}},
    {"set_without_name", {"convert", "--set", "=3", "a", "b"}},
    {"unknown_option", {"convert", "--speed", "3", "a", "b"}},
    {"missing_output", {"convert", "a"}},
};

class VideoOptionRefusals : public ::testing::TestWithParam<BadLine> {};

TEST_P(VideoOptionRefusals, GiveAnError) {
  zvvideo::VideoOptions o;
  std::string error;
  // A refusal must both return false and leave a message; the wording is left free, so messages
  // can change without touching the table.
  EXPECT_FALSE(zvvideo::parseVideoOptions(GetParam().args, &o, &error));
  EXPECT_FALSE(error.empty());
}

INSTANTIATE_TEST_SUITE_P(Lines, VideoOptionRefusals, ::testing::ValuesIn(kBadLines), zvtest::ParamName());

TEST(PanInput, PhotographAndMotion) {
  zvvideo::PanInput pan;
  std::string error;
  ASSERT_TRUE(zvvideo::parsePanInput("pan:a/b.png:-2,3", &pan, &error));
  EXPECT_EQ("a/b.png", pan.photo);
  EXPECT_EQ(-2, pan.dx);
  EXPECT_EQ(3, pan.dy);
  zvvideo::PanInput plain;
  ASSERT_TRUE(zvvideo::parsePanInput("pan:c.png", &plain, &error));
  EXPECT_EQ("c.png", plain.photo);
  // Without a motion part dx falls back to 1, so a bare photograph still moves; the default of dy
  // is not held here.
  EXPECT_EQ(1, plain.dx);
  // Two kinds of false are told apart by the message: "clip.mkv" is no pan at all and leaves error
  // empty, while "pan:" is a pan without a photograph and fills it. The same string serves every
  // call here, so the empty check has to come before the malformed pan is parsed.
  EXPECT_FALSE(zvvideo::parsePanInput("clip.mkv", &plain, &error));
  EXPECT_TRUE(error.empty());
  EXPECT_FALSE(zvvideo::parsePanInput("pan:", &plain, &error));
  EXPECT_FALSE(error.empty());
}

TEST(FramePath, OneNumberConversionAndPng) {
  std::string path;
  ASSERT_TRUE(zvvideo::framePath("out%04d.png", 12, &path));
  EXPECT_EQ("out0012.png", path);
  ASSERT_TRUE(zvvideo::framePath("f%d.png", 3, &path));
  EXPECT_EQ("f3.png", path);
  // The refused patterns, in order: no conversion, which would give each frame the same file name;
  // %s, which does not take an integer; two conversions for one number; and an ending other than
  // .png.
  EXPECT_FALSE(zvvideo::framePath("out.png", 1, &path));
  EXPECT_FALSE(zvvideo::framePath("out%s.png", 1, &path));
  EXPECT_FALSE(zvvideo::framePath("o%d%d.png", 1, &path));
  EXPECT_FALSE(zvvideo::framePath("out%04d.tif", 1, &path));
}

}  // namespace
