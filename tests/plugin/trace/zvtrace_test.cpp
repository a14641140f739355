// The trace log: nothing without ZVTRACE, one line per call in the given forms,
// a new session truncates and writes the system header.
#include "plugin/trace/zvtrace.h"
#include "tests/support/param_names.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

class TraceTest : public ::testing::Test {
protected:
  void SetUp() override {
    char tmpl[] = "/tmp/zvtraceXXXXXX";
    dir_ = mkdtemp(tmpl);
    ::setenv("HOME", dir_.c_str(), 1);
    ::unsetenv("XDG_CONFIG_HOME");
    ::unsetenv("XDG_DOCUMENTS_DIR");
    ::setenv("ZVTRACE", "1", 1);
  }
  void TearDown() override {
    ::unsetenv("ZVTRACE");
    std::filesystem::remove_all(dir_);
  }
  std::vector<std::string> lines() {
    std::ifstream in(dir_ + "/zvtrace.txt");
    std::vector<std::string> out;
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
  }
  std::string dir_;
};

TEST_F(TraceTest, NothingIsTouchedWithoutTheSwitch) {
  ::unsetenv("ZVTRACE");
  TraceNewSession("ZB-Entry Brivo4");
  TraceInt("a", 1);
  TraceText("a", "b");
  TracePtr("a", this);
  TraceDouble("a", 1.0);
  EXPECT_TRUE(std::filesystem::is_empty(dir_));
}

TEST_F(TraceTest, AnEmptySwitchValueStillCounts) {
  ::setenv("ZVTRACE", "", 1);
  TraceInt("x", 3);
  EXPECT_EQ(lines(), std::vector<std::string>{"x - 3"});
}

struct LineCase {
  const char* label;
  std::function<void()> call;
  std::string expect;
};

class TraceLine : public TraceTest, public ::testing::WithParamInterface<LineCase> {};

TEST_P(TraceLine, AppendsOneLineInItsForm) {
  TraceText("first", "line");
  GetParam().call();
  auto got = lines();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0], "first - line");
  EXPECT_EQ(got[1], GetParam().expect);
}

INSTANTIATE_TEST_SUITE_P(
    Forms, TraceLine,
    ::testing::Values(LineCase{"int", [] { TraceInt("ZB-Selector", 3); }, "ZB-Selector - 3"},
                      LineCase{"negativeInt", [] { TraceInt("ZB-IPC OutStatus", -128); }, "ZB-IPC OutStatus - -128"},
                      LineCase{"text", [] { TraceText("ZB-DoStart()", "begin"); }, "ZB-DoStart() - begin"},
                      LineCase{"nullText", [] { TraceText("ZB-x", nullptr); }, "ZB-x - (null)"},
                      LineCase{"nullTag", [] { TraceInt(nullptr, 1); }, "(null) - 1"},
                      LineCase{"pointer", [] { TracePtr("p", reinterpret_cast<void*>(0x1234)); }, "p - 0x1234"},
                      LineCase{"double", [] { TraceDouble("ZB: updateNoise()", 0.05); },
                               "ZB: updateNoise() - 5.000000e-02"}),
    zvtest::ParamName());

TEST_F(TraceTest, NewSessionTruncatesAndWritesTheHeader) {
  TraceText("old", "run");
  TraceNewSession("ZB-Entry Brivo4");
  TraceText("ZB-PluginMain()", "begin");
  auto got = lines();
  ASSERT_EQ(got.size(), 14u);
  const char* prefixes[] = {"ZB-Entry Brivo4 new session",
                            "System Information:",
                            "===================",
                            "OEM ID: ",
                            "Processor Architecture: ",
                            "CPU Level: ",
                            "CPU Revision: ",
                            "Number of CPUs: ",
                            "Min Address: ",
                            "Max Address: ",
                            "Page size: ",
                            "Windows Version: ",
                            "===================",
                            "ZB-PluginMain() - begin"};
  for (std::size_t i = 0; i < 14; ++i) EXPECT_EQ(got[i].rfind(prefixes[i], 0), 0u) << got[i];
}

TEST_F(TraceTest, UnavailableDocumentsFolderMakesCallsNoOps) {
  ::setenv("HOME", (dir_ + "/missing").c_str(), 1);
  TraceNewSession("x");
  TraceInt("a", 1);
  EXPECT_TRUE(std::filesystem::is_empty(dir_));
  EXPECT_STREQ(zvtrace::fileName(), "");
}

TEST_F(TraceTest, XdgDocumentsFolderIsUsedWhenConfigured) {
  std::filesystem::create_directories(dir_ + "/.config");
  std::filesystem::create_directories(dir_ + "/Dokumente");
  std::ofstream(dir_ + "/.config/user-dirs.dirs") << "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n";
  TraceInt("a", 1);
  EXPECT_TRUE(std::filesystem::exists(dir_ + "/Dokumente/zvtrace.txt"));
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/zvtrace.txt"));
}

}  // namespace
