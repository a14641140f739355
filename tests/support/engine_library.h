// Test support for engine libraries as their callers see them: the names a library file
// exports and the libraries it needs (read with binutils), and loading it by file on a
// thread of its own, so that the load routine's floating-point modes can be seen on the
// loading thread before and after; a fixture base that does so once per suite.
#pragma once

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <xmmintrin.h>

#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <thread>

namespace zvtest {

inline constexpr unsigned kFlushToZero = 1u << 15;
inline constexpr unsigned kDenormalsAreZero = 1u << 6;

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

// Defined dynamic symbols of the library file, as the dynamic loader sees them.
inline std::set<std::string> exportedNames(const char* path) {
  std::set<std::string> names;
  detail::forEachOutputLine(std::string("nm -D --defined-only ") + path, [&](const char* line) {
    char address[64], type[8], name[900];
    if (std::sscanf(line, "%63s %7s %899s", address, type, name) == 3) names.insert(name);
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
  unsigned modesBefore = 0, modesAfter = 0;

  void load(const char* path) {
    std::thread loader([&] {
      _mm_setcsr(_mm_getcsr() & ~(kFlushToZero | kDenormalsAreZero));
      modesBefore = _mm_getcsr();
      handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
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
