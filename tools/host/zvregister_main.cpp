// zvregister FOLDER PROGRAM...: writes the App Paths entries the installer would
// write, so that the filter modules find their user-interface programs in FOLDER.
// The registry file is the one the programs use (ZV_REGISTRY_FILE).
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/win/registry.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: zvregister FOLDER PROGRAM...\n");
    return 2;
  }
  const char* folder = argv[1];
  for (int i = 2; i < argc; ++i) {
    std::string key = std::string("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\") + argv[i] + ".exe";
    HKEY k = nullptr;
    if (RegCreateKeyEx(HKEY_LOCAL_MACHINE, key.c_str(), REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, &k, nullptr) !=
            ERROR_SUCCESS ||
        RegSetValueEx(k, "Path", REG_SZ, reinterpret_cast<const BYTE*>(folder), DWORD(std::strlen(folder) + 1)) !=
            ERROR_SUCCESS) {
      if (k) RegCloseKey(k);
      std::fprintf(stderr, "zvregister: cannot write %s in %s\n", key.c_str(), zvwin::registryFilePath().c_str());
      return 1;
    }
    RegCloseKey(k);
  }
  return 0;
}
