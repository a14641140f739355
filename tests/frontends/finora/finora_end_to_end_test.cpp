// The detail filter from end to end in separate processes: the host program loads the
// detail module, which starts the detail program through the registry; the program
// decomposes the image and renders it with the recorded settings played back without
// the window, and answers; the host writes the result. Each test has its own TMP, HOME
// and registry file.
#include <stdlib.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "platform/hostapi/descriptor_store.h"
#include "platform/hostapi/host_handles.h"
#include "tools/host/host_image.h"

namespace fs = std::filesystem;

namespace {

const std::string kBin = ZV_BIN_DIR;

std::string readText(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class FinoraEndToEnd : public ::testing::Test {
protected:
  void SetUp() override {
    char tmpl[] = "/tmp/zvfinorae2eXXXXXX";
    dir_ = mkdtemp(tmpl);
    fs::create_directories(dir_ + "/tmp");
    ::setenv("TMP", (dir_ + "/tmp").c_str(), 1);
    ::setenv("HOME", dir_.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (dir_ + "/config").c_str(), 1);
    ::setenv("ZV_REGISTRY_FILE", (dir_ + "/registry.txt").c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::setenv("USERNAME", "zve2e", 1);
    ::unsetenv("ZVTRACE");
    ::unsetenv("ZVFINORA2_ENGINE");
    ASSERT_EQ(sh(kBin + "/zvregister " + kBin + " zvfinora2_x64"), 0);
  }
  void TearDown() override {
    ::unsetenv("ZVFINORA2_ENGINE");
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  static int sh(const std::string& command) {
    const int rc = std::system(command.c_str());
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  }

  // A crop of the test photograph written as in.png.
  std::string writeInput() {
    zvhost::HostImage photo, crop;
    std::string error;
    EXPECT_TRUE(zvhost::readImage(ZV_TEST_DATA_DIR "/astronaut.png", &photo, &error)) << error;
    crop.allocate(160, 120, 1);
    for (int y = 0; y < crop.height; ++y)
      for (int x = 0; x < crop.width; ++x)
        for (int c = 0; c < 3; ++c) crop.setSample(x, y, c, photo.sample(x + 150, y + 100, c));
    const std::string path = dir_ + "/in.png";
    EXPECT_TRUE(zvhost::writeImage(path, crop, &error)) << error;
    return path;
  }

  int runHost(const std::string& in, const std::string& settings) {
    if (sh(kBin + "/zvbrivo4_defaults --product finora " + dir_ + "/play.desc " + settings) != 0) return -2;
    return sh(kBin + "/zvhost --plugin " + kBin + "/zvfinora2ps_x64.8bf --in " + in + " --out " + dir_ +
              "/out.png --play " + dir_ + "/play.desc --no-dialog --record " + dir_ + "/recorded.desc > " + dir_ +
              "/stdout.txt 2> " + dir_ + "/stderr.txt");
  }

  std::string out() const { return readText(dir_ + "/stdout.txt"); }
  std::string err() const { return readText(dir_ + "/stderr.txt"); }

  std::string dir_;
};

// More small detail with its boost: the image changes, its mean stays, and its local
// contrast (sum of absolute horizontal differences) rises; the settings are recorded.
TEST_F(FinoraEndToEnd, TheHostImageChangesAsTheRecordedDetailSays) {
  const std::string in = writeInput();
  ASSERT_EQ(runHost(in, "kdk_=0.6 kdg_=0.4"), 0) << out() << err();
  EXPECT_NE(out().find("result: 0"), std::string::npos) << out();
  zvhost::HostImage before, after;
  std::string error;
  ASSERT_TRUE(zvhost::readImage(in, &before, &error)) << error;
  ASSERT_TRUE(zvhost::readImage(dir_ + "/out.png", &after, &error)) << error;
  ASSERT_EQ(after.width, before.width);
  ASSERT_EQ(after.height, before.height);
  double meanBefore = 0, meanAfter = 0, edgesBefore = 0, edgesAfter = 0;
  for (int y = 0; y < before.height; ++y)
    for (int x = 0; x < before.width; ++x)
      for (int c = 0; c < 3; ++c) {
        meanBefore += before.sample(x, y, c);
        meanAfter += after.sample(x, y, c);
        if (x > 0) {
          edgesBefore += std::abs(int(before.sample(x, y, c)) - int(before.sample(x - 1, y, c)));
          edgesAfter += std::abs(int(after.sample(x, y, c)) - int(after.sample(x - 1, y, c)));
        }
      }
  const double n = 3.0 * before.width * before.height;
  EXPECT_NEAR(meanAfter / n, meanBefore / n, 4.0);
  EXPECT_GT(edgesAfter, 1.3 * edgesBefore);

  Handle recorded = zvhost::readDescriptorFile((dir_ + "/recorded.desc").c_str());
  ASSERT_NE(recorded, nullptr);
  bool sawDetail = false;
  for (const auto& item : zvhost::descriptorItems(recorded))
    if (item.key == zvFourCC("kdk_")) {
      EXPECT_NEAR(item.floatValue, 0.6, 1e-9);
      sawDetail = true;
    }
  EXPECT_TRUE(sawDetail);
  zvhost::disposeHandle(recorded);
}

TEST_F(FinoraEndToEnd, AnEngineFailureReachesTheHostWithTheProgramsMessage) {
  const std::string in = writeInput();
  ::setenv("ZVFINORA2_ENGINE", (std::string(ZV_FINORA_TEST_ENGINE_DIR) + "/libzvfinorafailengine.so").c_str(), 1);
  EXPECT_NE(runHost(in, ""), 0);
  EXPECT_NE(err().find("zvFinoraCreate fails"), std::string::npos) << err();
  EXPECT_NE(out().find("-128"), std::string::npos) << out();
  EXPECT_FALSE(fs::exists(dir_ + "/out.png"));
}

TEST_F(FinoraEndToEnd, AMissingEngineIsACrashForTheHost) {
  const std::string in = writeInput();
  ::setenv("ZVFINORA2_ENGINE", (dir_ + "/libzvnothing.so").c_str(), 1);
  EXPECT_NE(runHost(in, ""), 0);
  EXPECT_NE(err().find("Cannot load processing engine. Plug-in will terminate."), std::string::npos) << err();
  EXPECT_NE(err().find("Error: plug-in has crashed."), std::string::npos) << err();
  EXPECT_FALSE(fs::exists(dir_ + "/out.png"));
}

TEST_F(FinoraEndToEnd, TheProgramStartedWithoutAShimEndsAtOnce) {
  const int rc = sh(kBin + "/zvfinora2_x64 > " + dir_ + "/stdout.txt 2> " + dir_ + "/stderr.txt");
  EXPECT_EQ(rc, 255) << "exit code -1";
  EXPECT_NE(err().find("no exchange blocks"), std::string::npos) << err();
}

}  // namespace
