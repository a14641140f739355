// zvbrivo_cli run end to end: photographs at 8 and 16 bits in PNG and TIFF come out at
// the same size and the asked depth, adjusted; bad input gives an error and no file.
#include <gtest/gtest.h>
#include <unistd.h>
#include <sys/wait.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "tests/support/param_names.h"
#include "tests/support/image_file_samples.h"
#include "imageio/host_image.h"
#include "tests/support/param_names.h"

namespace {

// Runs the command-line program through the shell on files in a temporary folder and judges it by
// its exit code and by the image it leaves there. The fixture makes the folder, writes the input
// photograph and starts the program; the tests then read the output back through the same image
// library that wrote the input. Four groups build on it: adjusted pictures at each depth,
// decimation, refused input, and the transparency plane. Each test has to write its input before
// calling run, because the folder is new for every test and removed after it.
class BrivoCli : public ::testing::Test {
protected:
  void SetUp() override {
    // The process number keeps test programs running side by side out of each other's folders.
    dir_ = std::filesystem::temp_directory_path() / ("zvbrivo_cli_test_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // Gives the program's exit code as the shell reports it, or -1 when the shell did not exit
  // normally, which matches neither the 0 nor the 2 the tests expect. The arguments are pasted in
  // unquoted, so the shell splits them at spaces, and error output is thrown away.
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
    // EXPECT and not ASSERT, because a fatal assertion returns without a value and cannot be used
    // in a function that returns a string.
    EXPECT_TRUE(zvhost::readImage(std::string(ZV_TEST_DATA_DIR) + "/chelsea.png", &im, &error)) << error;
    if (bytesPerChannel == 2) {
      zvhost::HostImage wide;
      wide.allocate(im.width, im.height, 2);
      // Widening multiplies by 128, so 255 becomes 32640, a little below the 32768 that is full
      // scale for 16 bits in the host.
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

// The parameter interface is added alone because BrivoCli already brings in ::testing::Test;
// TestWithParam would bring in a second one.
class BrivoCliRun : public BrivoCli, public ::testing::WithParamInterface<RunCase> {};

TEST_P(BrivoCliRun, AdjustsThePhotograph) {
  const RunCase& c = GetParam();
  const std::string in = photo(c.input, c.inputBytes);
  ASSERT_EQ(run(std::string(c.options) + " " + in + " " + path(c.output)), 0);
  zvhost::HostImage src, out;
  std::string error;
  // The input is read back from its file, so the comparison starts from the same samples the
  // program was given.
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
        // Dividing by 128 undoes the widening, which lets a 16-bit input be compared with an 8-bit
        // output and the other way round.
        const double a = src.sample(x, y, ch) / (src.bytesPerChannel == 2 ? 128.0 : 1.0);
        const double b = out.sample(x, y, ch) / (out.bytesPerChannel == 2 ? 128.0 : 1.0);
        diff += std::abs(a - b);
      }
  // The mean over all samples of the three channels has to exceed two 8-bit levels, so rounding
  // between depths alone cannot pass for an adjustment.
  EXPECT_GT(diff / (3.0 * src.width * src.height), 2.0);
}

// The first two rows give no --bits and expect the input's depth to be kept; the last two change
// it, once in each direction.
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
  // Integer division drops the incomplete last block: 451 / 3 gives 150 columns, and 300 / 3 gives
  // exactly 100 rows.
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
  // A good input is written for every row, so the rows with a bad option fail for that option and
  // not for a missing file.
  photo("in.png", 1);
  ASSERT_TRUE(zvtest::writeBytes(path("huge.png"), zvtest::pngDeclaring(100000, 100000)));
  ASSERT_TRUE(zvtest::writeBytes(path("huge.tif"), zvtest::tiffDeclaring(30000, 30000, 16)));
  ASSERT_TRUE(zvtest::writeBytes(path("giant.png"), zvtest::pngWithGiantChunk("tEXt")));
  std::string args = GetParam().arguments;
  // Replaces one placeholder per round until none is found; 5 is the length of "{dir}". It ends
  // because the folder's path does not itself contain the placeholder.
  for (std::size_t at; (at = args.find("{dir}")) != std::string::npos;) args.replace(at, 5, dir_.string());
  EXPECT_EQ(run(args), GetParam().exitCode);
  // Every row names out.png as its output, so this one check covers them all.
  EXPECT_FALSE(std::filesystem::exists(path("out.png")));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BrivoCliFail,
    ::testing::Values(FailCase{"missingInput", "{dir}/none.png {dir}/out.png", 2},
                      FailCase{"notAnImage", "{dir} {dir}/out.png", 2},
                      FailCase{"badOption", "--contrast x {dir}/in.png {dir}/out.png", 2},
                      FailCase{"decimationTooLarge", "--decimation 1000 {dir}/in.png {dir}/out.png", 2},
                      // Files declaring far more than they hold are refused, not allocated.
                      FailCase{"png100000Square", "{dir}/huge.png {dir}/out.png", 2},
                      FailCase{"tiff30000Square16Bit", "{dir}/huge.tif {dir}/out.png", 2},
                      FailCase{"pngGiantTextChunk", "{dir}/giant.png {dir}/out.png", 2},
                      FailCase{"bitsNotANumber", "--bits 16x {dir}/in.png {dir}/out.png", 2}),
    zvtest::ParamName());

// The transparency plane changes depth with the colours, full scale onto full scale
// (it was read past its end, and 8-bit 255 became 65279 in the file).
struct AlphaCase {
  const char* name;
  int inputBytes;
  const char* bits;
  // In the host's range of the input depth: up to 255 for 8 bits and up to 32768 for 16.
  unsigned alphaIn[3];
  unsigned alphaOut[3];  // in the host's range of the output depth
};

class BrivoCliAlpha : public BrivoCli, public ::testing::WithParamInterface<AlphaCase> {};

TEST_P(BrivoCliAlpha, TransparencyIsConvertedAtTheNewDepth) {
  const AlphaCase& c = GetParam();
  zvhost::HostImage im;
  im.allocate(64, 48, c.inputBytes);
  for (int y = 0; y < im.height; ++y)
    for (int x = 0; x < im.width; ++x)
      for (int ch = 0; ch < 3; ++ch) im.setSample(x, y, ch, unsigned(x * 3 + y + ch * 20) * (c.inputBytes == 2 ? 128u : 1u));
  // The transparency is plane 3 and has to be added before samplePtr can reach it below.
  im.addLayerPlanes(true, false, 0);
  for (int i = 0; i < 3; ++i) {
    std::uint8_t* a = im.samplePtr(i, 0, 3);
    if (c.inputBytes == 1) {
      *a = std::uint8_t(c.alphaIn[i]);
    } else {
      const auto v = std::uint16_t(c.alphaIn[i]);
      // Copied as bytes because the pointer is to bytes; writing through a cast to a 16-bit
      // pointer would break the aliasing rules.
      std::memcpy(a, &v, 2);
    }
  }
  std::string error;
  ASSERT_TRUE(zvhost::writeImage(path("alpha.png"), im, &error)) << error;
  ASSERT_EQ(run(std::string("--bits ") + c.bits + " " + path("alpha.png") + " " + path("out.png")), 0);
  zvhost::HostImage out;
  ASSERT_TRUE(zvhost::readImage(path("out.png"), &out, &error)) << error;
  ASSERT_TRUE(out.hasTransparency);
  // One transparency sample per pixel: 3072 bytes at 8 bits, 6144 at 16. Checked before any sample
  // is read from the plane.
  ASSERT_EQ(out.transparency.size(), std::size_t(64 * 48) * std::size_t(out.bytesPerChannel));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(out.planeSample(i, 0, 3), c.alphaOut[i]) << i;
}

// Scaling goes by 32768 / 255 and is rounded: 128 becomes 16448 (from 16448.25), and 16384 comes
// back as 128 (from 127.5). A plain factor of 128 would turn 255 into 32640 and miss full scale.
INSTANTIATE_TEST_SUITE_P(Cases, BrivoCliAlpha,
                         ::testing::Values(AlphaCase{"eightTo16", 1, "16", {255, 0, 128}, {32768, 0, 16448}},
                                           AlphaCase{"sixteenTo8", 2, "8", {32768, 0, 16384}, {255, 0, 128}},
                                           AlphaCase{"eightKept", 1, "8", {255, 0, 128}, {255, 0, 128}}),
                         zvtest::ParamName());

}  // namespace
