// The registry file every program reads: the input's first line names a key under the
// machine root, the rest is the file. The key is opened, its values counted, enumerated
// (first with buffers too small, then with room) and read by name, then one value is
// set, which writes the whole store back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/win/registry.h"
#include "tests/fuzz/fuzz_input_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const std::size_t eol = input.find('\n');
  if (eol == std::string::npos) return 0;
  const std::string keyPath = input.substr(0, eol);
  const std::string file = input.substr(eol + 1);
  const std::string path =
      zvfuzz::writeInputFile("registry.txt", reinterpret_cast<const std::uint8_t*>(file.data()), file.size());
  ::setenv("ZV_REGISTRY_FILE", path.c_str(), 1);

  HKEY key = nullptr;
  if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, keyPath.c_str(), 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return 0;
  DWORD count = 0;
  RegQueryInfoKey(key, &count);
  std::vector<std::string> names;
  for (DWORD i = 0; i < count + 1; ++i) {
    char small[2];
    BYTE tiny[2];
    DWORD nameChars = sizeof small, dataBytes = sizeof tiny, type = 0;
    RegEnumValue(key, i, small, &nameChars, &type, tiny, &dataBytes);
    std::vector<char> name(kRegMaxValueName + 1);
    std::vector<BYTE> bytes(kRegMaxValueData);
    nameChars = DWORD(name.size());
    dataBytes = DWORD(bytes.size());
    if (RegEnumValue(key, i, name.data(), &nameChars, &type, bytes.data(), &dataBytes) != ERROR_SUCCESS) break;
    if (nameChars > kRegMaxValueName || dataBytes > kRegMaxValueData) __builtin_trap();
    names.emplace_back(name.data(), nameChars);
  }
  for (const std::string& name : names) {
    DWORD type = 0, bytes = 0;
    if (RegQueryValueEx(key, name.c_str(), &type, nullptr, &bytes) != ERROR_SUCCESS) continue;
    std::vector<BYTE> value(bytes + 1);
    RegQueryValueEx(key, name.c_str(), &type, value.data(), &bytes);
  }
  const DWORD one = 1;
  RegSetValueEx(key, "zvfuzz", REG_DWORD, reinterpret_cast<const BYTE*>(&one), sizeof one);
  RegCloseKey(key);
  return 0;
}
