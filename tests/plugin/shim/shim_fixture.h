// A host of our own (in this process) around the shared filter entry, with its
// own TMP, HOME and registry file per test, recorded message boxes, and the
// fake user-interface programs registered where the entry looks for them.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/win/msgbox.h"
#include "platform/win/registry.h"
#include "tests/support/host_test_env.h"
#include "plugin/shim/filter_entry.h"
#include "plugin/shim/wait_dialog.h"
#include "tools/host/filter_host.h"

namespace shimtest {

inline const zvshim::ShimProduct*& currentProduct() {
  static const zvshim::ShimProduct* product = nullptr;
  return product;
}

inline void testEntry(int16 selector, void* record, std::intptr_t* data, int16* result) {
  zvshim::pluginMain(*currentProduct(), selector, record, data, result);
}

inline constexpr const char* kReportAgain = "Error: please report this error to Zelvo Labs.";

class ShimFixture : public ::testing::Test {
protected:
  void SetUp() override {
    dir_ = zvtest::enterPrivateHostDir("zvshim");
    ::unsetenv("XDG_CONFIG_HOME");
    boxes_ = std::make_shared<std::vector<zvwin::MessageBoxCall>>();
    auto boxes = boxes_;
    zvwin::setMessageBoxHandler([boxes](const zvwin::MessageBoxCall& call) {
      boxes->push_back(call);
      return 1;
    });
    zvshim::setDialogUserHook({});
    useProduct(zv::Product::Brivo);
    host_ = std::make_unique<zvhost::FilterHost>();
    host_->setEntry(&testEntry);
  }
  void TearDown() override {
    zvwin::setMessageBoxHandler({});
    zvshim::setDialogUserHook({});
    host_.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  void useProduct(zv::Product p) { currentProduct() = zvshim::shimProduct(p); }

  // The App Paths entry of a program; a null folder makes the key without "Path".
  void registerProgram(const char* program, const char* folder) { zvtest::registerAppPath(program, folder); }
  void registerFakePrograms() {
    for (const char* p : {"zvbrivo4_x64", "zvhushel4_x64", "zvglemo3_x64", "zvmatuk2_x64"})
      registerProgram(p, FAKEUI_DIR);
  }

  // A document whose samples differ from pixel to pixel and channel to channel.
  void makeImage(int w, int h, int bpc) {
    zvhost::HostImage& im = host_->image();
    im.allocate(w, h, bpc);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        for (int c = 0; c < 3; ++c)
          im.setSample(x, y, c, bpc == 1 ? unsigned(x * 7 + y * 13 + c * 101) % 256
                                         : unsigned(x * 977 + y * 331 + c * 4099) % 32769);
  }

  std::map<std::string, std::string> fakeLog() const {
    std::map<std::string, std::string> values;
    std::ifstream in(dir_ + "/fake.log");
    std::string line;
    while (std::getline(in, line)) {
      auto eq = line.find('=');
      if (eq != std::string::npos) values[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return values;
  }

  // Exchange files left anywhere below our TMP.
  std::vector<std::string> blockFiles() const {
    std::vector<std::string> files;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(dir_, ec);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
      if (it->path().filename().string().rfind("__zelvo", 0) == 0) files.push_back(it->path().string());
    return files;
  }

  std::vector<std::string> boxTexts() const {
    std::vector<std::string> texts;
    for (const auto& b : *boxes_) texts.push_back(b.text);
    return texts;
  }

  std::string dir_;
  std::shared_ptr<std::vector<zvwin::MessageBoxCall>> boxes_;
  std::unique_ptr<zvhost::FilterHost> host_;
};

}  // namespace shimtest
