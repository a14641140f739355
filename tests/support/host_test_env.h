// A private world for tests that run the filter shim or the host program: a fresh
// temporary folder as TMP and HOME, the registry file and the fake user-interface
// program's log inside it, and App Paths entries in that registry.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/win/registry.h"

namespace zvtest {

// A fresh folder /tmp/<prefix>XXXXXX; empty after reporting a failure.
inline std::string makeTestDir(const char* prefix) {
  std::string pattern = std::string("/tmp/") + prefix + "XXXXXX";
  const char* made = mkdtemp(pattern.data());
  if (!made) {
    ADD_FAILURE() << "cannot make a temporary folder from " << pattern;
    return {};
  }
  return made;
}

// Makes /tmp/<prefix>XXXXXX and points TMP, HOME, the registry file and the fake
// program's log into it (the fake program inverts; no trace). Returns the folder.
inline std::string enterPrivateHostDir(const char* prefix) {
  const std::string dir = makeTestDir(prefix);
  if (dir.empty()) return {};
  ::setenv("TMP", dir.c_str(), 1);
  ::setenv("USERNAME", "zvtest", 1);
  ::setenv("HOME", dir.c_str(), 1);
  ::setenv("ZV_REGISTRY_FILE", (dir + "/registry.txt").c_str(), 1);
  ::setenv("ZV_FAKEUI_LOG", (dir + "/fake.log").c_str(), 1);
  ::setenv("ZV_FAKEUI_MODE", "invert", 1);
  ::unsetenv("ZVTRACE");
  return dir;
}

// The world of an end-to-end run of the real programs: /tmp/<prefix>XXXXXX with a tmp
// folder inside as TMP (the exchange's blocks), the folder itself as HOME, its config
// folder for the programs' settings, its registry file, the offscreen display, a fixed
// user name and no trace. Returns the folder (empty after a failure it reports).
inline std::string enterProgramTestDir(const char* prefix, const char* user) {
  const std::string dir = makeTestDir(prefix);
  if (dir.empty()) return {};
  std::error_code ec;
  std::filesystem::create_directories(dir + "/tmp", ec);
  if (ec) ADD_FAILURE() << "cannot make " << dir << "/tmp: " << ec.message();
  ::setenv("TMP", (dir + "/tmp").c_str(), 1);
  ::setenv("HOME", dir.c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", (dir + "/config").c_str(), 1);
  ::setenv("ZV_REGISTRY_FILE", (dir + "/registry.txt").c_str(), 1);
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  ::setenv("USERNAME", user, 1);
  ::unsetenv("ZVTRACE");
  return dir;
}

// The App Paths entry of a program; a null folder makes the key without "Path".
inline void registerAppPath(const char* program, const char* folder) {
  std::string key = std::string("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\") + program + ".exe";
  HKEY k = nullptr;
  ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_ALL_ACCESS, &k, nullptr), ERROR_SUCCESS);
  if (folder) {
    ASSERT_EQ(RegSetValueEx(k, "Path", REG_SZ, reinterpret_cast<const BYTE*>(folder),
                            DWORD(std::strlen(folder) + 1)),
              ERROR_SUCCESS);
  }
  RegCloseKey(k);
}

// The names of the files under folder, at any depth (the exchange's blocks left by a run).
inline std::vector<std::string> filesUnder(const std::string& folder) {
  std::vector<std::string> files;
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
    if (!it->is_directory()) files.push_back(it->path().filename().string());
  return files;
}

}  // namespace zvtest
