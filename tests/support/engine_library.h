// Test support for engine libraries as their callers see them: the names a library file
// exports and the libraries it needs (read with binutils), the names of its export map,
// and loading it by file on a thread of its own, so that the load routine's floating-point
// modes can be seen on the loading thread before and after; a fixture base that does so
// once per suite. For white-box checks of a loaded library (its settings, its test hooks)
// hidden symbols are found through the file's own symbol table.
#pragma once

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <link.h>
#include <xmmintrin.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <thread>

#include "platform/ipp/ipp_memory.h"
#include "testkit/library_symbols.h"
#include "zvutils/img.h"

namespace zvtest {

inline constexpr unsigned kFlushToZero = 1u << 15;
inline constexpr unsigned kDenormalsAreZero = 1u << 6;

// Defined dynamic symbols of the library file, as the dynamic loader sees them.
inline std::set<std::string> exportedNames(const char* path) {
  std::set<std::string> names;
  detail::forEachOutputLine(std::string("nm -D --defined-only ") + path, [&](const char* line) {
    char address[64], type[8], name[900];
    if (std::sscanf(line, "%63s %7s %899s", address, type, name) == 3) names.insert(name);
  });
  return names;
}

// The global names of a linker version script ("{ global: a; b; local: *; };").
inline std::set<std::string> exportMapNames(const char* path) {
  std::set<std::string> names;
  std::ifstream in(path);
  std::string word;
  bool global = false;
  while (in >> word) {
    if (word == "global:") global = true;
    else if (word == "local:") global = false;
    else if (global && word.size() > 1 && word.back() == ';') names.insert(word.substr(0, word.size() - 1));
  }
  return names;
}

// Demangled names of the functions a file defines (nm -C types T and t), for a static
// archive its members' together; with globalOnly just the T ones (an archive's functions).
inline std::set<std::string> definedFunctions(const char* path, bool globalOnly) {
  std::set<std::string> names;
  detail::forEachOutputLine(std::string("nm -C --defined-only ") + path, [&](const char* line) {
    char address[64], type[8];
    int consumed = 0;
    if (std::sscanf(line, "%63s %7s %n", address, type, &consumed) < 2 || consumed == 0) return;
    if (std::strcmp(type, "T") != 0 && (globalOnly || std::strcmp(type, "t") != 0)) return;
    std::string name(line + consumed);
    while (!name.empty() && (name.back() == '\n' || name.back() == ' ')) name.pop_back();
    names.insert(name);
  });
  return names;
}

// The NEEDED entries of the library file (file names such as "libgomp.so.1").
inline std::set<std::string> neededLibraries(const char* path) {
  std::set<std::string> names;
  detail::forEachOutputLine(std::string("readelf -d ") + path, [&](const char* line) {
    const char* open = std::strstr(line, "(NEEDED)");
    const char* start = open ? std::strchr(open, '[') : nullptr;
    const char* end = start ? std::strchr(start, ']') : nullptr;
    if (start && end) names.emplace(start + 1, end);
  });
  return names;
}

// A library loaded by file on its own thread, with that thread's flush-to-zero and
// denormals-are-zero bits cleared before and read after loading.
struct LoadedLibrary {
  void* handle = nullptr;
  const char* path = nullptr;
  unsigned modesBefore = 0, modesAfter = 0;

  void load(const char* file) {
    path = file;
    std::thread loader([&] {
      _mm_setcsr(_mm_getcsr() & ~(kFlushToZero | kDenormalsAreZero));
      modesBefore = _mm_getcsr();
      handle = dlopen(file, RTLD_NOW | RTLD_LOCAL);
      modesAfter = _mm_getcsr();
    });
    loader.join();
  }
  void close() {
    if (handle) dlclose(handle);
    handle = nullptr;
  }
  template <class Fn>
  Fn symbol(const char* name) const {
    return reinterpret_cast<Fn>(dlsym(handle, name));
  }
  // A hidden function or object of the library (see hiddenSymbol).
  template <class P>
  P hidden(const std::string& demangled) const {
    return reinterpret_cast<P>(hiddenSymbol(path, handle, demangled));
  }
  // The library's own test hooks of its image rows (zv::failImageAllocations) and of its
  // primitive allocator (zvIppFailAllocations).
  void failImageAllocations(int aligned, int heap) const {
    hidden<decltype(&zv::failImageAllocations)>("zv::failImageAllocations(int, int)")(aligned, heap);
  }
  void failPrimitiveAllocations(int count) const {
    hidden<decltype(&zvIppFailAllocations)>("zvIppFailAllocations(int)")(count);
  }
  // The two calls of the library's switch that fails one primitive call
  // (platform/ipp/ipp_fail_switch.h), as FailSwitch fields take them.
  template <class Switch>
  Switch failSwitch() const {
    Switch s;
    s.failCallAfter = hidden<decltype(s.failCallAfter)>("zvIppFailCallAfter(long long, int)");
    s.checkedCalls = hidden<decltype(s.checkedCalls)>("zvIppCheckedCalls()");
    return s;
  }
};

// Fixture base of a suite that loads the library at `path` once (on its own thread).
template <const char* path>
class EngineLibraryTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { library_.load(path); }
  static void TearDownTestSuite() { library_.close(); }
  template <class Fn>
  static Fn symbol(const char* name) {
    return library_.symbol<Fn>(name);
  }
  // Loading switched flush-to-zero and denormals-are-zero on for the loading thread.
  static void expectLoadingSetTheFloatModes() {
    ASSERT_NE(library_.handle, nullptr) << dlerror();
    EXPECT_EQ(library_.modesBefore & (kFlushToZero | kDenormalsAreZero), 0u);
    EXPECT_EQ(library_.modesAfter & kFlushToZero, kFlushToZero);
    EXPECT_EQ(library_.modesAfter & kDenormalsAreZero, kDenormalsAreZero);
  }
  static inline LoadedLibrary library_;
};

}  // namespace zvtest
