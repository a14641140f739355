// A filter module's property list (menu name, category, modes, scripting event
// and scope, filter cases), read from the module file without loading it.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace zvhost {

using ModuleProperties = std::vector<std::pair<std::string, std::string>>;

// Reads the ".zvpipl" section of a 64-bit little-endian ELF module. False with
// *error set when the file is not such a module or has no property list.
bool readModuleProperties(const std::string& path, ModuleProperties* properties, std::string* error);

// The bytes of one named section of such a module (the terminology is ".zvaete").
bool readModuleSection(const std::string& path, const char* section, std::vector<std::uint8_t>* bytes,
                       std::string* error);

}  // namespace zvhost
