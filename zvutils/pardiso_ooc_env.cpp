// Out-of-core solver environment of the masking library (see pardiso_ooc_env.h). The
// saved values are kept whole, however long, so that unload restores exactly what load
// found.
#include "zvutils/pardiso_ooc_env.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/win/system.h"

namespace {

constexpr const char* kPathVar = "MKL_PARDISO_OOC_PATH";
constexpr const char* kCoreSizeVar = "MKL_PARDISO_OOC_MAX_CORE_SIZE";
constexpr const char* kKeepFileVar = "MKL_PARDISO_OOC_KEEP_FILE";

struct SavedEnvironment {
  std::string path, coreSize, keepFile;
  int active = 0;
};

SavedEnvironment& saved() {
  static SavedEnvironment s;
  return s;
}

std::string valueOf(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

// The temp folder with its trailing "/", or "" when it is not an existing folder.
std::string tempFolder() {
  const std::string folder = zvwin::tempPath();
  std::error_code error;
  if (folder.empty() || !std::filesystem::is_directory(folder, error)) return "";
  return folder.back() == '/' ? folder : folder + "/";
}

}  // namespace

int pardisoOocEnvInit() noexcept {
  SavedEnvironment& s = saved();
  s.active = 0;
  try {
    s.path = valueOf(kPathVar);
    s.coreSize = valueOf(kCoreSizeVar);
    s.keepFile = valueOf(kKeepFileVar);
    if (!s.path.empty()) {
      s.active = 1;
      return 1;
    }
    const std::string temp = tempFolder();
    if (temp.empty()) return 1;
    setenv(kPathVar, temp.c_str(), 1);
    setenv(kCoreSizeVar, "1500", 1);
    setenv(kKeepFileVar, "0", 1);
    s.active = 1;
  } catch (...) {
    // No memory for a copy at load: the solver keeps the environment as it is.
  }
  return 1;
}

int pardisoOocEnvRestore() noexcept {
  const SavedEnvironment& s = saved();
  if (!s.path.empty()) setenv(kPathVar, s.path.c_str(), 1);
  if (!s.coreSize.empty()) setenv(kCoreSizeVar, s.coreSize.c_str(), 1);
  if (!s.keepFile.empty()) setenv(kKeepFileVar, s.keepFile.c_str(), 1);
  return 1;
}

int pardisoOocEnvActive() noexcept { return saved().active; }
