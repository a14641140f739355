// zvregister FOLDER PROGRAM... [--install KEY]...: writes the App Paths entries the
// installer would write, so that the filter modules find their user-interface
// programs in FOLDER, and, for each --install KEY, the product's install path (the
// key's default value, FOLDER with a trailing separator) under which the programs
// look for their presets. The registry file is the one the programs use
// (ZV_REGISTRY_FILE).
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/win/registry.h"
#include "zvutils/guarded_main.h"

namespace {

bool writeString(const std::string& key, const char* name, const std::string& value) {
  HKEY k = nullptr;
  const bool ok =
      RegCreateKeyEx(HKEY_LOCAL_MACHINE, key.c_str(), REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, &k, nullptr) ==
          ERROR_SUCCESS &&
      RegSetValueEx(k, name, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()), DWORD(value.size() + 1)) ==
          ERROR_SUCCESS;
  if (k) RegCloseKey(k);
  if (!ok) {
    const std::string refusal = zvwin::registryFileRefusal();
    std::fprintf(stderr, "zvregister: cannot write %s in %s%s%s\n", key.c_str(), zvwin::registryFilePath().c_str(),
                 refusal.empty() ? "" : ": ", refusal.c_str());
  }
  return ok;
}

int run(int argc, char** argv) {
  if (zv::answerHelp(argc, argv,
                     "usage: zvregister FOLDER PROGRAM... [--install KEY]...\n"
                     "  writes the App Paths entry of each PROGRAM (found in FOLDER) and, for each KEY,\n"
                     "  the product's install path FOLDER, into the registry file the programs use\n"))
    return zv::kExitDone;
  if (argc < 3) return zv::refuseCommandLine("zvregister", "needs FOLDER and at least one PROGRAM");
  if (argv[1][0] == '-') return zv::refuseCommandLine("zvregister", (std::string("unknown option ") + argv[1]).c_str());
  const std::string folder = argv[1];
  for (int i = 2; i < argc; ++i) {
    if (std::strcmp(argv[i], "--install") == 0) {
      if (i + 1 >= argc) {
        return zv::refuseCommandLine("zvregister", "--install needs a key");
      }
      const std::string install = folder.empty() || folder.back() == '/' ? folder : folder + "/";
      if (!writeString(argv[++i], "", install)) return 1;
      continue;
    }
    const std::string key = std::string("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\") + argv[i] + ".exe";
    if (!writeString(key, "Path", folder)) return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  return zv::runGuardedMain("zvregister", [&] { return run(argc, argv); });
}
