// Each exchange test gets its own TMP (and HOME for the trace file), so that
// tests running side by side never meet in the same folder.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

class IpcFixture : public ::testing::Test {
protected:
  void SetUp() override {
    char tmpl[] = "/tmp/zvipcXXXXXX";
    dir_ = mkdtemp(tmpl);
    ::setenv("TMP", dir_.c_str(), 1);
    ::setenv("USERNAME", "zvtest", 1);
    ::setenv("HOME", dir_.c_str(), 1);
    ::unsetenv("XDG_CONFIG_HOME");
    ::unsetenv("XDG_DOCUMENTS_DIR");
    ::unsetenv("ZVTRACE");
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  std::string base() const { return dir_ + "/boost_interprocess_zvtest"; }
  std::string dir_;
};
