// zvkoblet_cli run end to end: a photograph compressed as a JPEG first comes out filtered
// at its size and depth with the PSNR report and the saved stream; bad options and
// unreadable input give their exit codes and no file.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/param_names.h"
#include "tests/support/temp_folder.h"
#include "imageio/host_image.h"

namespace {

class KobletCli : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_FALSE(folder_.path.empty()); }

  // Exit code; standard output into *out.
  int run(const std::string& arguments, std::string* out = nullptr) const {
    const std::string cmd = std::string(ZVKOBLET_CLI) + " -q " + arguments + " 2>/dev/null";
    FILE* pipe = popen(cmd.c_str(), "r");
    if (!pipe) return -1;
    char buffer[512];
    std::string text;
    while (std::fgets(buffer, sizeof buffer, pipe)) text += buffer;
    const int status = pclose(pipe);
    if (out) *out = text;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string path(const std::string& name) const { return folder_.path + "/" + name; }

  zvtest::TempFolder folder_{"zvkoblet_cli_test"};
};

struct RunCase {
  const char* name;
  const char* photo;
  const char* output;
  const char* options;
  const char* report;  // the filter named in the report
};

class KobletCliRun : public KobletCli, public ::testing::WithParamInterface<RunCase> {};

TEST_P(KobletCliRun, FiltersTheJpegOfThePhotograph) {
  const RunCase& c = GetParam();
  const std::string in = std::string(ZV_TEST_DATA_DIR) + "/" + c.photo;
  std::string report;
  ASSERT_EQ(run(std::string(c.options) + " --jpeg 25 --save-jpeg " + path("q25.jpg") + " " + in + " " +
                    path(c.output),
                &report),
            0);
  EXPECT_NE(report.find("JPEG q25:"), std::string::npos) << report;
  EXPECT_NE(report.find(c.report), std::string::npos) << report;
  zvhost::HostImage src, out;
  std::string error;
  ASSERT_TRUE(zvhost::readImage(in, &src, &error)) << error;
  ASSERT_TRUE(zvhost::readImage(path(c.output), &out, &error)) << error;
  EXPECT_EQ(out.width, src.width);
  EXPECT_EQ(out.height, src.height);
  EXPECT_EQ(out.bytesPerChannel, src.bytesPerChannel);
  std::ifstream jpeg(path("q25.jpg"), std::ios::binary);
  unsigned char soi[2] = {};
  jpeg.read(reinterpret_cast<char*>(soi), 2);
  EXPECT_EQ(soi[0], 0xFF);
  EXPECT_EQ(soi[1], 0xD8);
}

INSTANTIATE_TEST_SUITE_P(Cases, KobletCliRun,
                         ::testing::Values(RunCase{"enh_8bit_png", "chelsea.png", "out.png", "", "zvEnhJpegRGB"},
                                           RunCase{"rgb3_16bit_tiff", "chelsea-16.png", "out.tif",
                                                   "--export rgb3 --edgeGain1 1.5 --radius 1", "zvKobletRGB3"}),
                         zvtest::ParamName());

TEST_F(KobletCli, BadOptionsAndUnreadableInputFail) {
  const std::string in = std::string(ZV_TEST_DATA_DIR) + "/chelsea.png";
  EXPECT_EQ(run("--export rgb3 --lumaShrink 0.1 " + in + " " + path("a.png")), 2);
  EXPECT_EQ(run(path("missing.png") + " " + path("b.png")), 2);
  EXPECT_FALSE(std::filesystem::exists(path("a.png")));
  EXPECT_FALSE(std::filesystem::exists(path("b.png")));
  EXPECT_EQ(run("--help"), 0);
}

}  // namespace
