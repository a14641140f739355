// Test support for a product's filter from end to end in separate processes: the host
// program loads the product's module, which starts the product's program through the
// registry; the program runs with settings played back without the window and answers;
// the host writes the result. Each test gets its own TMP, HOME, settings and registry
// file, the offscreen platform and no engine override. Needs ZV_BIN_DIR (the build's
// programs) and ZV_TEST_DATA_DIR (the photographs); link zvhostcore.
#pragma once

#include <stdlib.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/host_test_env.h"
#include "imageio/host_image.h"

namespace zvtest {

class FilterEndToEnd : public ::testing::Test {
protected:
  // product: the name zvbrivo4_defaults knows; program and module: file names in the bin
  // folder (the module without ".8bf"); engineVariable: the program's engine override.
  FilterEndToEnd(std::string product, std::string program, std::string module, std::string engineVariable)
      : product_(std::move(product)), program_(std::move(program)), module_(std::move(module)),
        engineVariable_(std::move(engineVariable)) {}

  void SetUp() override {
    dir_ = enterProgramTestDir("zvfiltere2e", "zve2e");
    ASSERT_FALSE(dir_.empty());
    ::unsetenv(engineVariable_.c_str());
    ASSERT_EQ(sh(bin() + "/zvregister " + bin() + " " + program_), 0);
  }
  void TearDown() override {
    ::unsetenv(engineVariable_.c_str());
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  static std::string bin() { return ZV_BIN_DIR; }
  static int sh(const std::string& command) {
    const int rc = std::system(command.c_str());
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  }
  static std::string readText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  // An 8-bit crop (x, y, w, h) of tests/data/<file>, changed by edit when given, written
  // as <dir>/<name>.png; returns its path.
  std::string writeCrop(const char* file, int x, int y, int w, int h,
                        const std::function<void(zvhost::HostImage&)>& edit = {}, const char* name = "in") {
    zvhost::HostImage photo, crop;
    std::string error;
    EXPECT_TRUE(zvhost::readImage(std::string(ZV_TEST_DATA_DIR) + "/" + file, &photo, &error)) << error;
    crop.allocate(w, h, 1);
    for (int r = 0; r < h; ++r)
      for (int c = 0; c < w; ++c)
        for (int k = 0; k < 3; ++k) crop.setSample(c, r, k, photo.sample(x + c, y + r, k));
    if (edit) edit(crop);
    const std::string path = dir_ + "/" + name + ".png";
    EXPECT_TRUE(zvhost::writeImage(path, crop, &error)) << error;
    return path;
  }

  // Writes the product's defaults with settings ("code=value ...") and runs the host on
  // in; the result goes to <dir>/out.png, the recorded settings to <dir>/recorded.desc.
  int runHost(const std::string& in, const std::string& settings) {
    if (sh(bin() + "/zvbrivo4_defaults --product " + product_ + " " + dir_ + "/play.desc " + settings) != 0) return -2;
    return sh(bin() + "/zvhost --plugin " + bin() + "/" + module_ + ".8bf --in " + in + " --out " + dir_ +
              "/out.png --play " + dir_ + "/play.desc --no-dialog --record " + dir_ + "/recorded.desc > " + dir_ +
              "/stdout.txt 2> " + dir_ + "/stderr.txt");
  }
  // The program started by hand, without a shim; its exit code.
  int runProgramAlone() { return sh(bin() + "/" + program_ + " > " + dir_ + "/stdout.txt 2> " + dir_ + "/stderr.txt"); }
  void useEngineFile(const std::string& file) { ::setenv(engineVariable_.c_str(), file.c_str(), 1); }

  // The run on in with an engine file that is not there: the host sees the program crash
  // and writes no result.
  void expectAMissingEngineCrashesTheRun(const std::string& in) {
    useEngineFile(dir_ + "/libzvnothing.so");
    EXPECT_NE(runHost(in, ""), 0);
    EXPECT_NE(err().find("Cannot load processing engine. Plug-in will terminate."), std::string::npos) << err();
    EXPECT_NE(err().find("Error: plug-in has crashed."), std::string::npos) << err();
    EXPECT_FALSE(std::filesystem::exists(dir_ + "/out.png"));
  }

  // The run's input and the host's result (<dir>/out.png), read back; fails the test
  // unless both are readable and of one size.
  void readInputAndResult(const std::string& in, zvhost::HostImage* before, zvhost::HostImage* after) const {
    std::string error;
    ASSERT_TRUE(zvhost::readImage(in, before, &error)) << error;
    ASSERT_TRUE(zvhost::readImage(dir_ + "/out.png", after, &error)) << error;
    ASSERT_EQ(after->width, before->width);
    ASSERT_EQ(after->height, before->height);
  }

  std::string out() const { return readText(dir_ + "/stdout.txt"); }
  std::string err() const { return readText(dir_ + "/stderr.txt"); }

  std::string dir_;

private:
  std::string product_, program_, module_, engineVariable_;
};

}  // namespace zvtest
