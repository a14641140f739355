// The adjustment filter from end to end in separate processes: the host program loads
// the filter module, which starts the adjustment program through the registry; the
// program reads the exchange, runs the engine without its window (recorded parameters
// played back) and answers; the host writes the result. Each test has its own TMP,
// HOME and registry file.
#include <dlfcn.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/hostapi/descriptor_store.h"
#include "platform/hostapi/host_handles.h"
#include "platform/win/registry.h"
#include "tests/support/host_test_env.h"
#include "tests/support/param_names.h"
#include "imageio/host_image.h"

namespace fs = std::filesystem;

namespace {

const std::string kBin = ZV_BIN_DIR;
const std::string kTestEngine = std::string(ZV_TEST_ENGINE_DIR) + "/libzvuitestengine.so";

std::string readText(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The real engine offers the adjustment run: a lost export fails the test that needs it.
::testing::AssertionResult realEngineHasAdjustment() {
  void* lib = dlopen((kBin + "/libzvibrivo40.so").c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!lib)
    return ::testing::AssertionFailure() << "cannot load the engine: " << dlerror();
  const bool found = dlsym(lib, "zvBrivoRgb4") != nullptr;
  dlclose(lib);
  if (!found)
    return ::testing::AssertionFailure() << "the engine does not export zvBrivoRgb4";
  return ::testing::AssertionSuccess();
}

class EndToEnd : public ::testing::Test {
protected:
  void SetUp() override {
    dir_ = zvtest::enterProgramTestDir("zvbrivoe2e", "zve2e");
    ASSERT_FALSE(dir_.empty());
    ::unsetenv("ZVBRIVO4_ENGINE");
    ASSERT_EQ(sh(kBin + "/zvregister " + kBin + " zvbrivo4_x64"), 0);
    ASSERT_EQ(sh(kBin + "/zvbrivo4_defaults " + dir_ + "/defaults.desc"), 0);
  }
  void TearDown() override {
    ::unsetenv("ZVBRIVO4_ENGINE");
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  static int sh(const std::string& command) {
    const int rc = std::system(command.c_str());
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  }

  // A small photograph-like gradient of the given sample size.
  std::string writeInput(int bytesPerChannel) {
    zvhost::HostImage image;
    image.allocate(23, 11, bytesPerChannel);
    for (int y = 0; y < image.height; ++y)
      for (int x = 0; x < image.width; ++x)
        for (int c = 0; c < 3; ++c) {
          const unsigned v8 = (x * 9 + y * 17 + c * 40) % 200 + 20;
          image.setSample(x, y, c, bytesPerChannel == 1 ? v8 : v8 * 128);
        }
    const std::string path = dir_ + "/in.png";
    std::string error;
    EXPECT_TRUE(zvhost::writeImage(path, image, &error)) << error;
    return path;
  }

  // One host run playing back the defaults without the dialog; returns zvhost's exit.
  int runHost(const std::string& in) {
    const std::string cmd = kBin + "/zvhost --plugin " + kBin + "/zvbrivo4ps_x64.8bf --in " + in + " --out " + dir_ +
                            "/out.png --play " + dir_ + "/defaults.desc --no-dialog --record " + dir_ +
                            "/recorded.desc > " + dir_ + "/stdout.txt 2> " + dir_ + "/stderr.txt";
    return sh(cmd);
  }

  std::string out() const { return readText(dir_ + "/stdout.txt"); }
  std::string err() const { return readText(dir_ + "/stderr.txt"); }

  std::string dir_;
};

class EndToEndDepths : public EndToEnd, public ::testing::WithParamInterface<int> {};

TEST_P(EndToEndDepths, HostImageChangedAsTheEngineSaysAndParametersRecorded) {
  const int bpc = GetParam();
  const std::string in = writeInput(bpc);
  ::setenv("ZVBRIVO4_ENGINE", kTestEngine.c_str(), 1);
  ASSERT_EQ(runHost(in), 0) << out() << err();
  EXPECT_NE(out().find("result: 0"), std::string::npos) << out();

  zvhost::HostImage before, after;
  std::string error;
  ASSERT_TRUE(zvhost::readImage(in, &before, &error)) << error;
  ASSERT_TRUE(zvhost::readImage(dir_ + "/out.png", &after, &error)) << error;
  ASSERT_EQ(after.width, before.width);
  ASSERT_EQ(after.height, before.height);
  ASSERT_EQ(after.bytesPerChannel, bpc);
  // The test engine inverts every sample.
  const unsigned top = bpc == 1 ? 255 : 32768;
  for (int y = 0; y < before.height; ++y)
    for (int x = 0; x < before.width; ++x)
      for (int c = 0; c < 3; ++c) {
        const int got = static_cast<int>(after.sample(x, y, c));
        const int want = static_cast<int>(top - before.sample(x, y, c));
        ASSERT_NEAR(got, want, bpc == 1 ? 0 : 1) << x << "," << y << "," << c;
      }

  // The parameters of the run are recorded as they were played.
  Handle played = zvhost::readDescriptorFile((dir_ + "/defaults.desc").c_str());
  Handle recorded = zvhost::readDescriptorFile((dir_ + "/recorded.desc").c_str());
  ASSERT_NE(recorded, nullptr);
  const auto a = zvhost::descriptorItems(played);
  const auto b = zvhost::descriptorItems(recorded);
  ASSERT_FALSE(b.empty());
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(a[i].key, b[i].key);
    EXPECT_EQ(a[i].type, b[i].type);
    EXPECT_DOUBLE_EQ(a[i].floatValue, b[i].floatValue);
    EXPECT_EQ(a[i].intValue, b[i].intValue);
  }
  zvhost::disposeHandle(played);
  zvhost::disposeHandle(recorded);
}

INSTANTIATE_TEST_SUITE_P(Depths, EndToEndDepths, ::testing::Values(1, 2), zvtest::ParamName());

TEST_F(EndToEnd, MissingEngineIsACrashForTheHostAndNoImageIsWritten) {
  const std::string in = writeInput(1);
  ::setenv("ZVBRIVO4_ENGINE", (dir_ + "/libzvnothing.so").c_str(), 1);
  EXPECT_NE(runHost(in), 0);
  EXPECT_NE(err().find("Cannot load processing engine. Plug-in will terminate."), std::string::npos) << err();
  EXPECT_NE(err().find("Error: plug-in has crashed."), std::string::npos) << err();
  EXPECT_FALSE(fs::exists(dir_ + "/out.png"));
}

// The real engine through the whole chain: recorded settings that brighten the shadows
// (adaptive exposure) and raise the saturation change the photograph that way.
TEST_F(EndToEnd, ProductEngine) {
  const std::string in = ZV_TEST_DATA_DIR "/astronaut.png";
  ASSERT_EQ(sh(kBin + "/zvbrivo4_defaults " + dir_ + "/defaults.desc klq_=0.5 ksk_=1.2"), 0);
  ASSERT_TRUE(realEngineHasAdjustment());
  const int rc = runHost(in);
  ASSERT_EQ(rc, 0) << out() << err();
  zvhost::HostImage before, after;
  std::string error;
  ASSERT_TRUE(zvhost::readImage(in, &before, &error));
  ASSERT_TRUE(zvhost::readImage(dir_ + "/out.png", &after, &error));
  ASSERT_EQ(after.width, before.width);
  ASSERT_EQ(after.height, before.height);
  ASSERT_EQ(after.pixels.size(), before.pixels.size());
  std::size_t changed = 0;
  double sumBefore = 0, sumAfter = 0;
  for (std::size_t i = 0; i < before.pixels.size(); ++i) {
    changed += before.pixels[i] != after.pixels[i];
    sumBefore += before.pixels[i];
    sumAfter += after.pixels[i];
  }
  RecordProperty("changedSamples", static_cast<int>(changed));
  EXPECT_GT(changed, before.pixels.size() / 2);
  EXPECT_GT(sumAfter, sumBefore) << "adaptive exposure brightens the shadows";
}

// Runs of the product that overlap (each started 50 ms after the one before, on its own
// photograph, all with the same settings) each give exactly the image of a run alone: no run
// opens, replaces or removes another's blocks, and none is left behind.
struct OverlapCase {
  const char* label;
  int runs;
  int rounds;
};

class OverlappingRuns : public EndToEnd, public ::testing::WithParamInterface<OverlapCase> {
protected:
  std::string hostCommand(int i, const char* tag) const {
    const std::string n = std::to_string(i);
    return kBin + "/zvhost --plugin " + kBin + "/zvbrivo4ps_x64.8bf --in " + dir_ + "/in" + n + ".png --out " + dir_ +
           "/" + tag + n + ".png --play " + dir_ + "/play.desc --no-dialog > " + dir_ + "/" + tag + n + ".out 2>&1";
  }
  // Every file left in the exchange's folders.
  std::vector<std::string> exchangeFiles() const { return zvtest::filesUnder(dir_ + "/tmp"); }
};

TEST_P(OverlappingRuns, EachGivesItsOwnResultAndLeavesNoBlock) {
  const OverlapCase& c = GetParam();
  ASSERT_TRUE(realEngineHasAdjustment());
  ASSERT_EQ(sh(kBin + "/zvbrivo4_defaults " + dir_ + "/play.desc klq_=0.5 ksk_=1.2"), 0);
  std::vector<zvhost::HostImage> alone(c.runs);
  for (int i = 0; i < c.runs; ++i) {
    zvhost::HostImage photo, crop;
    std::string error;
    ASSERT_TRUE(zvhost::readImage(std::string(ZV_TEST_DATA_DIR) + (i % 2 ? "/chelsea.png" : "/astronaut.png"), &photo,
                                  &error))
        << error;
    crop.allocate(150 + 20 * i, 110 + 10 * i, 1);
    for (int y = 0; y < crop.height; ++y)
      for (int x = 0; x < crop.width; ++x)
        for (int k = 0; k < 3; ++k) crop.setSample(x, y, k, photo.sample(x + 30 * i, y + 20 * i, k));
    ASSERT_TRUE(zvhost::writeImage(dir_ + "/in" + std::to_string(i) + ".png", crop, &error)) << error;
    ASSERT_EQ(sh(hostCommand(i, "alone")), 0) << readText(dir_ + "/alone" + std::to_string(i) + ".out");
    ASSERT_TRUE(zvhost::readImage(dir_ + "/alone" + std::to_string(i) + ".png", &alone[i], &error)) << error;
    ASSERT_NE(alone[i].pixels, crop.pixels) << "the settings change the photograph";
  }
  std::string together;
  for (int i = 0; i < c.runs; ++i)
    together.append("(").append(hostCommand(i, "run")).append("; echo $? > ").append(dir_).append("/run")
        .append(std::to_string(i)).append(".rc) & sleep 0.05; ");
  together += "wait";
  for (int round = 0; round < c.rounds; ++round) {
    ASSERT_EQ(sh(together), 0);
    for (int i = 0; i < c.runs; ++i) {
      const std::string n = std::to_string(i);
      ASSERT_EQ(readText(dir_ + "/run" + n + ".rc"), "0\n")
          << "round " << round << ", run " << i << ": " << readText(dir_ + "/run" + n + ".out");
      zvhost::HostImage result;
      std::string error;
      ASSERT_TRUE(zvhost::readImage(dir_ + "/run" + n + ".png", &result, &error)) << error;
      ASSERT_EQ(result.pixels, alone[i].pixels) << "round " << round << ", run " << i;
      fs::remove(dir_ + "/run" + n + ".png");
    }
    ASSERT_EQ(exchangeFiles(), std::vector<std::string>{}) << "round " << round;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, OverlappingRuns,
                         ::testing::Values(OverlapCase{"twoRuns", 2, 8}, OverlapCase{"fourRuns", 4, 6}),
                         zvtest::ParamName());

TEST_F(EndToEnd, ProgramStartedByHandEndsWithoutBlocks) {
  ::setenv("ZVBRIVO4_ENGINE", kTestEngine.c_str(), 1);
  const int rc = sh(kBin + "/zvbrivo4_x64 > " + dir_ + "/stdout.txt 2> " + dir_ + "/stderr.txt");
  EXPECT_EQ(rc, 255) << "exit code -1";
  EXPECT_NE(err().find("no exchange blocks"), std::string::npos) << err();
}

// The build's registration writes the product's install path, the folder the
// program's presets hang from, beside the App Paths entries.
TEST_F(EndToEnd, RegistrationWritesTheInstallPath) {
  ASSERT_EQ(sh(kBin + "/zvregister " + dir_ + "/inst zvbrivo4_x64 --install 'SOFTWARE\\Zelvo Test\\InstallPath'"), 0);
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE\\Zelvo Test\\InstallPath", 0, KEY_QUERY_VALUE, &key),
            ERROR_SUCCESS);
  char value[512] = {};
  DWORD bytes = sizeof value;
  DWORD type = 0;
  EXPECT_EQ(RegQueryValueEx(key, "", &type, reinterpret_cast<BYTE*>(value), &bytes), ERROR_SUCCESS);
  RegCloseKey(key);
  EXPECT_EQ(std::string(value), dir_ + "/inst/");
  EXPECT_EQ(sh(kBin + "/zvregister " + dir_ + " zvbrivo4_x64 --install"), 2);
}

}  // namespace
