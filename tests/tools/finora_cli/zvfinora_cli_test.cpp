// zvfinora_cli run end to end: a photograph at 8 and 16 bits in PNG and TIFF comes out at
// the same size (or the decimated one) and depth; the product's defaults give it back, a
// detail boost changes it; bad input gives an error and no file.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/param_names.h"
#include "imageio/host_image.h"

namespace {

// Starts the command-line program through the shell and compares the picture it writes with the
// crop it was given. The fixture owns a temporary folder for each test, and photo both writes the
// crop there and returns it, so the expected samples are at hand without reading the input again.
// The run tests first establish how close the defaults stay to the crop, then ask that a boost
// goes well beyond that distance. The other tests cover the decimated size and the refusals.
class FinoraCli : public ::testing::Test {
protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("zvfinora_cli_test_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // A shell that did not exit normally gives -1, so it cannot be mistaken for success or for the
  // expected exit code 2.
  static int run(const std::string& arguments) {
    const std::string cmd = std::string(ZVFINORA_CLI) + " -q " + arguments + " 2>/dev/null";
    const int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string path(const std::string& name) const { return (dir_ / name).string(); }

  // A 200 x 150 crop of the test photograph at the given depth, written as `name`.
  zvhost::HostImage photo(const std::string& name, int bytesPerChannel) const {
    zvhost::HostImage im, crop;
    std::string error;
    EXPECT_TRUE(zvhost::readImage(std::string(ZV_TEST_DATA_DIR) + "/chelsea.png", &im, &error)) << error;
    crop.allocate(200, 150, bytesPerChannel);
    // The crop starts at column 100 and row 60, so the source picture must be at least 300 x 210.
    // For 16 bits the samples are multiplied by 128.
    for (int y = 0; y < crop.height; ++y)
      for (int x = 0; x < crop.width; ++x)
        for (int c = 0; c < 3; ++c)
          crop.setSample(x, y, c, im.sample(x + 100, y + 60, c) * (bytesPerChannel == 2 ? 128u : 1u));
    EXPECT_TRUE(zvhost::writeImage(path(name), crop, &error)) << error;
    return crop;
  }

  // Returns the largest single-sample difference and not a mean, so one stray pixel is enough to
  // fail the neutral check. The loops follow the size of a, so b must be at least as large, and
  // both must have the same depth for the number to mean anything.
  static int maxDifference(const zvhost::HostImage& a, const zvhost::HostImage& b) {
    int worst = 0;
    for (int y = 0; y < a.height; ++y)
      for (int x = 0; x < a.width; ++x)
        for (int c = 0; c < 3; ++c) worst = std::max(worst, std::abs(int(a.sample(x, y, c)) - int(b.sample(x, y, c))));
    return worst;
  }

  std::filesystem::path dir_;
};

struct RunCase {
  const char* name;
  const char* input;
  int bytes;
  const char* output;
  int neutralLimit;  // largest difference with the defaults, in samples of the depth
};

// FinoraCli is already a test fixture, so only the parameter interface is added to it.
class FinoraCliRun : public FinoraCli, public ::testing::WithParamInterface<RunCase> {};

TEST_P(FinoraCliRun, DefaultsGiveThePhotographBackAndABoostChangesIt) {
  const RunCase& c = GetParam();
  const zvhost::HostImage in = photo(c.input, c.bytes);
  ASSERT_EQ(run(path(c.input) + " " + path(c.output)), 0);
  zvhost::HostImage same, boosted;
  std::string error;
  // Has to be read before the second run, which writes to the same output path.
  ASSERT_TRUE(zvhost::readImage(path(c.output), &same, &error)) << error;
  EXPECT_EQ(same.width, in.width);
  EXPECT_EQ(same.height, in.height);
  EXPECT_EQ(same.bytesPerChannel, c.bytes);
  EXPECT_LE(maxDifference(same, in), c.neutralLimit);
  ASSERT_EQ(run("--DK 0.6 --DG 0.4 " + path(c.input) + " " + path(c.output)), 0);
  ASSERT_TRUE(zvhost::readImage(path(c.output), &boosted, &error)) << error;
  // Ten times the neutral limit is 20 levels at 8 bits and 120 samples at 16 bits, so the change
  // cannot come from the small error allowed with the defaults.
  EXPECT_GT(maxDifference(boosted, in), 10 * c.neutralLimit);
}

INSTANTIATE_TEST_SUITE_P(Cases, FinoraCliRun,
                         ::testing::Values(RunCase{"png8", "in.png", 1, "out.png", 2},
                                           RunCase{"tiff16", "in.tif", 2, "out.tif", 12}),
                         zvtest::ParamName());

TEST_F(FinoraCli, DecimationGivesTheSmallerImage) {
  photo("in.png", 1);
  ASSERT_EQ(run("--decimation 3 --DK 0.5 " + path("in.png") + " " + path("small.png")), 0);
  zvhost::HostImage out;
  std::string error;
  ASSERT_TRUE(zvhost::readImage(path("small.png"), &out, &error)) << error;
  // The remainder is dropped: 200 / 3 gives 66 columns, and 150 / 3 gives exactly 50 rows.
  EXPECT_EQ(out.width, 200 / 3);
  EXPECT_EQ(out.height, 150 / 3);
}

struct FailCase {
  const char* name;
  const char* arguments;  // {dir} is replaced by the test folder
  int exitCode;
};

class FinoraCliFail : public FinoraCli, public ::testing::WithParamInterface<FailCase> {};

TEST_P(FinoraCliFail, ErrorAndNoOutput) {
  // Present for every row, so a bad option is refused for itself and not for want of an input.
  photo("in.png", 1);
  std::string args = GetParam().arguments;
  // The position is assigned in the condition before it is used, and the loop ends when no
  // placeholder is left.
  for (std::size_t at; (at = args.find("{dir}")) != std::string::npos;) args.replace(at, 5, dir_.string());
  EXPECT_EQ(run(args), GetParam().exitCode);
  EXPECT_FALSE(std::filesystem::exists(path("out.png")));
}

// A decimation of 65 would still leave 3 x 2 pixels of the 200 x 150 crop, so that row tests the
// option's upper bound and not an empty result. The notAnImage row passes the folder itself as the
// input.
INSTANTIATE_TEST_SUITE_P(
    Cases, FinoraCliFail,
    ::testing::Values(FailCase{"missingInput", "{dir}/none.png {dir}/out.png", 2},
                      FailCase{"notAnImage", "{dir} {dir}/out.png", 2},
                      FailCase{"badValue", "--DK x {dir}/in.png {dir}/out.png", 2},
                      FailCase{"unknownCode", "--XYZ 1 {dir}/in.png {dir}/out.png", 2},
                      FailCase{"decimationAboveRange", "--decimation 65 {dir}/in.png {dir}/out.png", 2}),
    zvtest::ParamName());

}  // namespace
