// zvbrivo_cli run end to end: photographs at 8 and 16 bits in PNG and TIFF come out at
// the same size and the asked depth, adjusted; bad input gives an error and no file.
#include <gtest/gtest.h>
#include <unistd.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/param_names.h"
#include "tools/host/host_image.h"

namespace {

class BrivoCli : public ::testing::Test {
protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("zvbrivo_cli_test_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  static int run(const std::string& arguments) {
    const std::string cmd = std::string(ZVBRIVO_CLI) + " -q " + arguments + " 2>/dev/null";
    const int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string path(const std::string& name) const { return (dir_ / name).string(); }

  // The test photograph at the given depth, written as `name`.
  std::string photo(const std::string& name, int bytesPerChannel) const {
    zvhost::HostImage im;
    std::string error;
    EXPECT_TRUE(zvhost::readImage(std::string(ZV_TEST_DATA_DIR) + "/chelsea.png", &im, &error)) << error;
    if (bytesPerChannel == 2) {
      zvhost::HostImage wide;
      wide.allocate(im.width, im.height, 2);
      for (int y = 0; y < im.height; ++y)
        for (int x = 0; x < im.width; ++x)
          for (int c = 0; c < 3; ++c) wide.setSample(x, y, c, im.sample(x, y, c) * 128u);
      im = wide;
    }
    EXPECT_TRUE(zvhost::writeImage(path(name), im, &error)) << error;
    return path(name);
  }

  std::filesystem::path dir_;
};

struct RunCase {
  const char* name;
  const char* input;
  int inputBytes;
  const char* output;
  const char* options;
  int outputBytes;
};

class BrivoCliRun : public BrivoCli, public ::testing::WithParamInterface<RunCase> {};

TEST_P(BrivoCliRun, AdjustsThePhotograph) {
  const RunCase& c = GetParam();
  const std::string in = photo(c.input, c.inputBytes);
  ASSERT_EQ(run(std::string(c.options) + " " + in + " " + path(c.output)), 0);
  zvhost::HostImage src, out;
  std::string error;
  ASSERT_TRUE(zvhost::readImage(in, &src, &error)) << error;
  ASSERT_TRUE(zvhost::readImage(path(c.output), &out, &error)) << error;
  EXPECT_EQ(out.width, src.width);
  EXPECT_EQ(out.height, src.height);
  EXPECT_EQ(out.bytesPerChannel, c.outputBytes);
  // Compared on the 8-bit scale: the settings change the picture clearly.
  double diff = 0;
  for (int y = 0; y < src.height; ++y)
    for (int x = 0; x < src.width; ++x)
      for (int ch = 0; ch < 3; ++ch) {
        const double a = src.sample(x, y, ch) / (src.bytesPerChannel == 2 ? 128.0 : 1.0);
        const double b = out.sample(x, y, ch) / (out.bytesPerChannel == 2 ? 128.0 : 1.0);
        diff += std::abs(a - b);
      }
  EXPECT_GT(diff / (3.0 * src.width * src.height), 2.0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BrivoCliRun,
    ::testing::Values(RunCase{"png8", "in8.png", 1, "out8.png", "--adaptive-exposure 0.5 --contrast 0.6 --details 1.5", 1},
                      RunCase{"tiff16", "in16.tif", 2, "out16.tif", "--adaptive-exposure 0.4 --saturation 1.4", 2},
                      RunCase{"png16To8WithNoise", "in16.png", 2, "out.png", "--noise 1 --brightness 0.5 --bits 8", 1},
                      RunCase{"png8To16WithJpeg", "in8.png", 1, "out.tif", "--jpeg 0.5 --brightness 0.8 --bits 16", 2}),
    zvtest::ParamName());

TEST_F(BrivoCli, DecimationGivesTheSmallerImage) {
  const std::string in = photo("in.png", 1);
  ASSERT_EQ(run("--decimation 3 " + in + " " + path("small.png")), 0);
  zvhost::HostImage out;
  std::string error;
  ASSERT_TRUE(zvhost::readImage(path("small.png"), &out, &error)) << error;
  EXPECT_EQ(out.width, 451 / 3);
  EXPECT_EQ(out.height, 300 / 3);
}

struct FailCase {
  const char* name;
  const char* arguments;  // {dir} is replaced by the test folder
  int exitCode;
};

class BrivoCliFail : public BrivoCli, public ::testing::WithParamInterface<FailCase> {};

TEST_P(BrivoCliFail, ErrorAndNoOutput) {
  photo("in.png", 1);
  std::string args = GetParam().arguments;
  for (std::size_t at; (at = args.find("{dir}")) != std::string::npos;) args.replace(at, 5, dir_.string());
  EXPECT_EQ(run(args), GetParam().exitCode);
  EXPECT_FALSE(std::filesystem::exists(path("out.png")));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BrivoCliFail,
    ::testing::Values(FailCase{"missingInput", "{dir}/none.png {dir}/out.png", 1},
                      FailCase{"notAnImage", "{dir} {dir}/out.png", 1},
                      FailCase{"badOption", "--contrast x {dir}/in.png {dir}/out.png", 2},
                      FailCase{"decimationTooLarge", "--decimation 1000 {dir}/in.png {dir}/out.png", 1}),
    zvtest::ParamName());

}  // namespace
