// The property list section found through the ELF section headers of a 32- or 64-bit
// module (the x86 and x64 builds of a filter); every offset and size read from the
// file is checked against the file before use.
#include "tools/host/module_info.h"

#include <elf.h>

#include <cstring>

#include "imageio/host_image.h"

namespace zvhost {

namespace {

// elfClassOf reads the class byte, the switches in readModuleSection and readModuleBinary pick
// Elf32 or Elf64 from it, and from there the same template code runs with the matching structures.
// The pick has to come before the first header is copied, because the layouts differ: a section
// header takes 40 bytes in a 32-bit file and 64 in a 64-bit one.
struct Elf32 {
  using Ehdr = Elf32_Ehdr;
  using Shdr = Elf32_Shdr;
  using Sym = Elf32_Sym;
  static constexpr unsigned char kClass = ELFCLASS32;
  static unsigned char bindingOf(const Sym& s) { return ELF32_ST_BIND(s.st_info); }
};

struct Elf64 {
  using Ehdr = Elf64_Ehdr;
  using Shdr = Elf64_Shdr;
  using Sym = Elf64_Sym;
  static constexpr unsigned char kClass = ELFCLASS64;
  static unsigned char bindingOf(const Sym& s) { return ELF64_ST_BIND(s.st_info); }
};

// The sections of one module file held in memory.
template <typename Elf>
class ModuleFile {
public:
  explicit ModuleFile(const std::vector<std::uint8_t>& file) : file_(file) {}

  // Has to succeed before the other methods are used, since they work from header_. The ELF magic
  // is not tested here; elfClassOf has done that by then.
  bool readHeader() {
    if (file_.size() < sizeof header_) return false;
    std::memcpy(&header_, file_.data(), sizeof header_);
    // Fields are used as copied, without byte swapping, hence the little-endian test. The entry
    // size must equal the structure's because sectionAt steps through the table by sizeof.
    return header_.e_ident[EI_DATA] == ELFDATA2LSB && header_.e_shentsize == sizeof(typename Elf::Shdr);
  }
  const typename Elf::Ehdr& header() const { return header_; }

  bool sectionAt(std::size_t index, typename Elf::Shdr* section) const {
    // With 64-bit headers, e_shoff 1000 and index 3 give 1000 + 3 * 64 = 1192, so the file needs
    // at least 1256 bytes.
    const std::uint64_t at = std::uint64_t(header_.e_shoff) + index * sizeof(typename Elf::Shdr);
    if (index >= header_.e_shnum || header_.e_shoff > file_.size() || at + sizeof *section > file_.size())
      return false;
    // Copied rather than cast, as a file offset need not be aligned for the structure.
    std::memcpy(section, file_.data() + at, sizeof *section);
    // The size is compared with what remains after the offset, because offset + size could wrap
    // around in 64 bits. stringAt, bytesOf and exports index the file without further tests and
    // rely on this result.
    return section->sh_offset <= file_.size() && section->sh_size <= file_.size() - section->sh_offset;
  }

  // The section of that name, or false.
  bool find(const char* wanted, typename Elf::Shdr* found) const {
    typename Elf::Shdr names;
    if (!sectionAt(header_.e_shstrndx, &names)) return false;
    for (std::size_t i = 0; i < header_.e_shnum; ++i) {
      typename Elf::Shdr section;
      // A section with bad bounds or a name outside the name table is passed over, so one damaged
      // entry does not hide the others. The first match wins.
      if (!sectionAt(i, &section) || section.sh_name >= names.sh_size) continue;
      if (stringAt(names, section.sh_name) == wanted) {
        *found = section;
        return true;
      }
    }
    return false;
  }

  // The NUL-terminated text at offset in a string table; empty when it runs off the table.
  std::string stringAt(const typename Elf::Shdr& table, std::size_t offset) const {
    if (offset >= table.sh_size) return {};
    const char* text = reinterpret_cast<const char*>(file_.data() + table.sh_offset + offset);
    // With a table of 10 bytes and offset 6 there is room for 4: three characters and their NUL.
    // strnlen returning the full 4 means no NUL was found, and the result is empty.
    const std::size_t room = table.sh_size - offset;
    const std::size_t length = ::strnlen(text, room);
    return length == room ? std::string() : std::string(text, length);
  }

  // The section must come from a successful sectionAt or find, which keeps both iterators inside
  // the file.
  std::vector<std::uint8_t> bytesOf(const typename Elf::Shdr& section) const {
    return {file_.begin() + std::ptrdiff_t(section.sh_offset),
            file_.begin() + std::ptrdiff_t(section.sh_offset + section.sh_size)};
  }

  // Names of the global and weak symbols the dynamic symbol table defines.
  std::vector<std::string> exports() const {
    std::vector<std::string> names;
    typename Elf::Shdr symbols, strings;
    // A module without a dynamic symbol table yields an empty list, not an error.
    if (!find(".dynsym", &symbols) || !find(".dynstr", &strings)) return names;
    // The condition leaves out a partial entry at the end of the table.
    for (std::size_t at = 0; at + sizeof(typename Elf::Sym) <= symbols.sh_size; at += sizeof(typename Elf::Sym)) {
      typename Elf::Sym symbol;
      std::memcpy(&symbol, file_.data() + symbols.sh_offset + at, sizeof symbol);
      const unsigned char binding = Elf::bindingOf(symbol);
      // SHN_UNDEF marks symbols the module imports; local ones are of no use to a host.
      if (symbol.st_shndx == SHN_UNDEF || (binding != STB_GLOBAL && binding != STB_WEAK)) continue;
      std::string name = stringAt(strings, symbol.st_name);
      if (!name.empty()) names.push_back(std::move(name));
    }
    return names;
  }

private:
  // A reference, so the vector has to outlive this object. The callers hold it in a local variable
  // for the whole call.
  const std::vector<std::uint8_t>& file_;
  typename Elf::Ehdr header_{};
};

bool readFile(const std::string& path, std::vector<std::uint8_t>* file, std::string* error) {
  if (readFileBytes(path, file)) return true;
  *error = "cannot read " + path;
  return false;
}

// The ELF class of a module file (ELFCLASS32 / ELFCLASS64), or 0 when it is not an ELF file.
unsigned char elfClassOf(const std::vector<std::uint8_t>& file) {
  // The size test comes first: it covers both the magic bytes and the class byte read below.
  if (file.size() < EI_NIDENT || std::memcmp(file.data(), ELFMAG, SELFMAG) != 0) return 0;
  return file[EI_CLASS];
}

template <typename Elf>
bool sectionOf(const std::vector<std::uint8_t>& file, const std::string& path, const char* wanted,
               std::vector<std::uint8_t>* bytes, std::string* error) {
  ModuleFile<Elf> module(file);
  if (!module.readHeader()) {
    *error = "not a module: " + path;
    return false;
  }
  // find would also fail on an unreadable name table. Testing it here first lets the message tell
  // a damaged file from one that merely lacks the section.
  typename Elf::Shdr names;
  if (!module.sectionAt(module.header().e_shstrndx, &names)) {
    *error = "damaged section table in " + path;
    return false;
  }
  typename Elf::Shdr section;
  if (!module.find(wanted, &section)) {
    *error = std::string("no ") + wanted + " section in " + path;
    return false;
  }
  *bytes = module.bytesOf(section);
  return true;
}

template <typename Elf>
bool binaryOf(const std::vector<std::uint8_t>& file, const std::string& path, ModuleBinary* binary,
              std::string* error) {
  ModuleFile<Elf> module(file);
  if (!module.readHeader()) {
    *error = "not a module: " + path;
    return false;
  }
  binary->bits = Elf::kClass == ELFCLASS32 ? 32 : 64;
  binary->machine = module.header().e_machine;
  // An empty export list still counts as success.
  binary->exports = module.exports();
  return true;
}

}  // namespace

bool readModuleSection(const std::string& path, const char* wanted, std::vector<std::uint8_t>* bytes,
                       std::string* error) {
  std::vector<std::uint8_t> file;
  if (!readFile(path, &file, error)) return false;
  // A class byte other than these two is reported like a file without the ELF magic.
  switch (elfClassOf(file)) {
    case ELFCLASS32: return sectionOf<Elf32>(file, path, wanted, bytes, error);
    case ELFCLASS64: return sectionOf<Elf64>(file, path, wanted, bytes, error);
    default: *error = "not a module: " + path; return false;
  }
}

bool readModuleBinary(const std::string& path, ModuleBinary* binary, std::string* error) {
  std::vector<std::uint8_t> file;
  if (!readFile(path, &file, error)) return false;
  switch (elfClassOf(file)) {
    case ELFCLASS32: return binaryOf<Elf32>(file, path, binary, error);
    case ELFCLASS64: return binaryOf<Elf64>(file, path, binary, error);
    default: *error = "not a module: " + path; return false;
  }
}

bool readModuleProperties(const std::string& path, ModuleProperties* properties, std::string* error) {
  std::vector<std::uint8_t> bytes;
  if (!readModuleSection(path, ".zvpipl", &bytes, error)) {
    // Matches the start of the message sectionOf builds, "no " + wanted + " section in ", so the
    // two wordings have to change together. Other errors pass through unchanged.
    if (error->rfind("no .zvpipl", 0) == 0) *error = "no property list in " + path;
    return false;
  }
  // The text ends at the first NUL, or at the end of the section when there is none.
  std::string list(reinterpret_cast<const char*>(bytes.data()),
                   ::strnlen(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  properties->clear();
  std::size_t start = 0;
  while (start < list.size()) {
    std::size_t end = list.find('\n', start);
    if (end == std::string::npos) end = list.size();
    std::string line = list.substr(start, end - start);
    // Split at the first ": ", so "Scope: a: b" gives the key "Scope" and the value "a: b". A line
    // without the separator is skipped, and repeated keys are kept in file order.
    std::size_t colon = line.find(": ");
    if (colon != std::string::npos) properties->emplace_back(line.substr(0, colon), line.substr(colon + 2));
    start = end + 1;
  }
  return true;
}

}  // namespace zvhost
