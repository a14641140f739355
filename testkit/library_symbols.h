// Hidden symbols of a loaded library, found through the file's own symbol table (nm), for
// white-box hooks of tests and benchmarks; no test framework needed.
#pragma once

#include <dlfcn.h>
#include <link.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace zvtest {

namespace detail {
// Every line of a command's output, split into whitespace-separated words.
template <class Fn>
void forEachOutputLine(const std::string& command, Fn&& fn) {
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return;
  char line[1024];
  while (std::fgets(line, sizeof line, pipe)) fn(line);
  pclose(pipe);
}
}  // namespace detail

// Address in the loaded library `handle` (loaded from `path`) of a symbol the library keeps
// hidden, by its demangled name as nm -C prints it; null when there is none.
inline void* hiddenSymbol(const char* path, void* handle, const std::string& demangled) {
  link_map* map = nullptr;
  if (!handle || dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0 || !map) return nullptr;
  unsigned long long offset = 0;
  bool found = false;
  detail::forEachOutputLine(std::string("nm -C --defined-only ") + path, [&](const char* line) {
    char address[64], type[8];
    int consumed = 0;
    if (found || std::sscanf(line, "%63s %7s %n", address, type, &consumed) < 2 || consumed == 0) return;
    std::string name(line + consumed);
    while (!name.empty() && (name.back() == '\n' || name.back() == ' ')) name.pop_back();
    if (name != demangled) return;
    offset = std::strtoull(address, nullptr, 16);
    found = true;
  });
  return found ? reinterpret_cast<void*>(map->l_addr + offset) : nullptr;
}

}  // namespace zvtest
