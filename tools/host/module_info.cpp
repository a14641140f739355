// The property list section found through the ELF section headers; every offset
// and size read from the file is checked against the file before use.
#include "tools/host/module_info.h"

#include <elf.h>

#include <cstring>

#include "tools/host/host_image.h"

namespace zvhost {

bool readModuleSection(const std::string& path, const char* wanted, std::vector<std::uint8_t>* bytes,
                       std::string* error) {
  std::vector<std::uint8_t> file;
  if (!readFileBytes(path, &file)) {
    *error = "cannot read " + path;
    return false;
  }
  Elf64_Ehdr header;
  if (file.size() < sizeof header) {
    *error = "not a module: " + path;
    return false;
  }
  std::memcpy(&header, file.data(), sizeof header);
  if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64 ||
      header.e_ident[EI_DATA] != ELFDATA2LSB || header.e_shentsize != sizeof(Elf64_Shdr)) {
    *error = "not a 64-bit module: " + path;
    return false;
  }
  auto sectionAt = [&](std::size_t index, Elf64_Shdr* section) {
    std::uint64_t at = header.e_shoff + index * sizeof(Elf64_Shdr);
    if (index >= header.e_shnum || header.e_shoff > file.size() || at + sizeof(Elf64_Shdr) > file.size())
      return false;
    std::memcpy(section, file.data() + at, sizeof *section);
    return section->sh_offset <= file.size() && section->sh_size <= file.size() - section->sh_offset;
  };
  Elf64_Shdr names;
  if (!sectionAt(header.e_shstrndx, &names)) {
    *error = "damaged section table in " + path;
    return false;
  }
  for (std::size_t i = 0; i < header.e_shnum; ++i) {
    Elf64_Shdr section;
    if (!sectionAt(i, &section) || section.sh_name >= names.sh_size) continue;
    const char* name = reinterpret_cast<const char*>(file.data() + names.sh_offset + section.sh_name);
    std::size_t room = names.sh_size - section.sh_name;
    if (::strnlen(name, room) == room || std::strcmp(name, wanted) != 0) continue;
    bytes->assign(file.begin() + std::ptrdiff_t(section.sh_offset),
                  file.begin() + std::ptrdiff_t(section.sh_offset + section.sh_size));
    return true;
  }
  *error = std::string("no ") + wanted + " section in " + path;
  return false;
}

bool readModuleProperties(const std::string& path, ModuleProperties* properties, std::string* error) {
  std::vector<std::uint8_t> bytes;
  if (!readModuleSection(path, ".zvpipl", &bytes, error)) {
    if (error->rfind("no .zvpipl", 0) == 0) *error = "no property list in " + path;
    return false;
  }
  std::string list(reinterpret_cast<const char*>(bytes.data()),
                   ::strnlen(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  properties->clear();
  std::size_t start = 0;
  while (start < list.size()) {
    std::size_t end = list.find('\n', start);
    if (end == std::string::npos) end = list.size();
    std::string line = list.substr(start, end - start);
    std::size_t colon = line.find(": ");
    if (colon != std::string::npos) properties->emplace_back(line.substr(0, colon), line.substr(colon + 2));
    start = end + 1;
  }
  return true;
}

}  // namespace zvhost
