// Where the registry file is: ZV_REGISTRY_FILE when set; else, for a program run from
// a "bin" folder, the registry.txt beside that folder when there is one (the build
// tree and an installation keep their registry there); else registry.txt in the
// user's configuration folder.
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "platform/win/registry.h"

namespace zvwin {

namespace {

constexpr const char* kVariable = "ZV_REGISTRY_FILE";

std::string registryBesideProgramFolder() {
  std::error_code ec;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec || program.parent_path().filename() != "bin") return {};
  const std::filesystem::path candidate = program.parent_path().parent_path() / "registry.txt";
  return std::filesystem::is_regular_file(candidate, ec) ? candidate.string() : std::string();
}

// At load, before any program starts another: see anchorRegistryFileVariable.
const bool gRegistryVariableAnchored = anchorRegistryFileVariable();

}  // namespace

bool anchorRegistryFileVariable() {
  const char* value = ::getenv(kVariable);
  if (!value || !*value || *value == '/') return false;
  std::error_code ec;
  const std::string absolute = std::filesystem::absolute(value, ec).lexically_normal().string();
  return !ec && ::setenv(kVariable, absolute.c_str(), 1) == 0;
}

std::string registryFilePath() {
  const char* env = ::getenv(kVariable);
  if (env && *env) return env;
  std::string beside = registryBesideProgramFolder();
  if (!beside.empty()) return beside;
  const char* config = ::getenv("XDG_CONFIG_HOME");
  std::string folder;
  if (config && *config == '/') folder = config;
  else {
    const char* home = ::getenv("HOME");
    folder = std::string(home && *home ? home : "/tmp") + "/.config";
  }
  return folder + "/ZelvoLabs/registry.txt";
}

}  // namespace zvwin
