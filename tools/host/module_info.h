// A filter module's property list (menu name, category, modes, scripting event
// and scope, filter cases), read from the module file without loading it.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace zvhost {

using ModuleProperties = std::vector<std::pair<std::string, std::string>>;

// Reads the ".zvpipl" section of a little-endian ELF module (32-bit for the x86
// modules, 64-bit for the x64 ones). False with *error set when the file is not such a
// module or has no property list.
bool readModuleProperties(const std::string& path, ModuleProperties* properties, std::string* error);

// The bytes of one named section of such a module (the terminology is ".zvaete").
bool readModuleSection(const std::string& path, const char* section, std::vector<std::uint8_t>* bytes,
                       std::string* error);

// What a module file was built for and the symbols it defines for its host.
struct ModuleBinary {
  int bits = 0;     // 32 or 64
  int machine = 0;  // ELF e_machine (EM_386, EM_X86_64)
  std::vector<std::string> exports;
};
bool readModuleBinary(const std::string& path, ModuleBinary* binary, std::string* error);

}  // namespace zvhost
