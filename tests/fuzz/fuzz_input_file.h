// Readers that take a file name get the fuzzer's bytes through one file in a private
// folder of this process, made on first use and removed at exit.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

namespace zvfuzz {

// The process's own folder (under $TMPDIR, else /tmp).
inline const std::string& privateFolder() {
  static const std::string folder = [] {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/zvfuzzXXXXXX";
    const char* made = ::mkdtemp(pattern.data());
    if (!made) std::abort();
    std::string path = made;
    static struct Remover {
      std::string path;
      ~Remover() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
      }
    } remover{path};
    return path;
  }();
  return folder;
}

// Writes the bytes to NAME in the private folder and returns its path.
inline std::string writeInputFile(const char* name, const std::uint8_t* data, std::size_t size) {
  std::string path = privateFolder() + "/" + name;
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) std::abort();
  if (size && std::fwrite(data, 1, size, f) != size) std::abort();
  std::fclose(f);
  return path;
}

}  // namespace zvfuzz
