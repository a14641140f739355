// System facts from the environment, /proc, uname and the process's limits.
#include "platform/win/system.h"

#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

DWORD GetCurrentThreadId() { return static_cast<DWORD>(::gettid()); }

namespace zvwin {

namespace {

std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

bool isFolder(const std::string& path) {
  struct stat st;
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// XDG_DOCUMENTS_DIR from user-dirs.dirs: a quoted path, "$HOME/..." or absolute.
std::string xdgDocuments(const std::string& home) {
  std::string configHome = env("XDG_CONFIG_HOME");
  if (configHome.empty() || configHome[0] != '/') configHome = home + "/.config";
  std::ifstream in(configHome + "/user-dirs.dirs");
  std::string line;
  while (std::getline(in, line)) {
    const std::string key = "XDG_DOCUMENTS_DIR=";
    std::size_t pos = line.find_first_not_of(" \t");
    if (pos == std::string::npos || line.compare(pos, key.size(), key) != 0) continue;
    std::string value = line.substr(pos + key.size());
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
      value = value.substr(1, value.size() - 2);
    if (value.rfind("$HOME", 0) == 0) value = home + value.substr(5);
    if (!value.empty() && value[0] == '/') return value;
  }
  return {};
}

}  // namespace

std::string documentsFolder() {
  std::string home = env("HOME");
  std::string docs = env("XDG_DOCUMENTS_DIR");
  if (docs.empty() && !home.empty()) docs = xdgDocuments(home);
  if (isFolder(docs)) return docs;
  if (isFolder(home)) return home;
  return {};
}

std::string fullPathName(const std::string& path) {
  if (path.empty()) return {};
  std::filesystem::path p(path);
  if (p.is_relative()) {
    std::error_code ec;
    std::filesystem::path cwd = std::filesystem::current_path(ec);
    if (ec) return {};
    p = cwd / p;
  }
  return p.lexically_normal().string();
}

std::string systemTempPath() { return "/tmp"; }

std::string tempPath() {
  std::string tmp = env("TMP");
  return tmp.empty() ? systemTempPath() : tmp;
}

std::string userName() {
  std::string name = env("USERNAME");
  if (name.empty()) name = env("USER");
  if (name.empty()) {
    if (const passwd* pw = ::getpwuid(::geteuid())) name = pw->pw_name;
  }
  return name;
}

bool bootTime(std::uint64_t* seconds) {
  std::ifstream in("/proc/stat");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("btime ", 0) == 0) {
      char* end = nullptr;
      unsigned long long v = std::strtoull(line.c_str() + 6, &end, 10);
      if (end == line.c_str() + 6) return false;
      *seconds = v;
      return true;
    }
  }
  return false;
}

SystemInfo systemInfo() {
  SystemInfo info{};
#if defined(__x86_64__)
  info.processorArchitecture = 9;
#elif defined(__i386__)
  info.processorArchitecture = 0;
#elif defined(__aarch64__)
  info.processorArchitecture = 12;
#else
  info.processorArchitecture = 0xFFFF;
#endif
  long cpus = ::sysconf(_SC_NPROCESSORS_ONLN);
  info.numberOfProcessors = cpus > 0 ? static_cast<std::uint32_t>(cpus) : 1;
  long page = ::sysconf(_SC_PAGESIZE);
  info.pageSize = page > 0 ? static_cast<std::uint32_t>(page) : 4096;
  info.minimumApplicationAddress = 0x10000;
  std::ifstream minAddr("/proc/sys/vm/mmap_min_addr");
  unsigned long long m = 0;
  if (minAddr >> m && m > 0) info.minimumApplicationAddress = static_cast<std::uintptr_t>(m);
  info.maximumApplicationAddress =
      sizeof(void*) == 8 ? static_cast<std::uintptr_t>(0x00007FFFFFFEFFFFull) : 0x7FFEFFFFu;
  std::ifstream cpuinfo("/proc/cpuinfo");
  std::string line;
  unsigned family = 0, model = 0, stepping = 0;
  while (std::getline(cpuinfo, line)) {
    if (line.empty()) break;  // first processor only
    auto field = [&](const char* key, unsigned* out) {
      if (line.rfind(key, 0) == 0) {
        std::size_t colon = line.find(':');
        if (colon != std::string::npos) *out = static_cast<unsigned>(std::strtoul(line.c_str() + colon + 1, nullptr, 10));
      }
    };
    field("cpu family", &family);
    if (line.rfind("model name", 0) != 0) field("model", &model);
    field("stepping", &stepping);
  }
  info.processorLevel = family;
  info.processorRevision = (model & 0xFF) << 8 | (stepping & 0xFF);
  return info;
}

void osVersion(int* major, int* minor) {
  *major = 0;
  *minor = 0;
  utsname u;
  if (::uname(&u) == 0) std::sscanf(u.release, "%d.%d", major, minor);
}

AddressSpace addressSpace() {
  AddressSpace space;
  rlimit limit{};
  space.limited = ::getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY;
  // 47 bits of user space on x86-64, 32 for a 32-bit process.
  const std::uint64_t userSpace = std::uint64_t(1) << (sizeof(void*) == 8 ? 47 : 32);
  space.limit = space.limited ? std::min<std::uint64_t>(limit.rlim_cur, userSpace) : userSpace;
  if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
    unsigned long long pages = 0;
    if (std::fscanf(f, "%llu", &pages) == 1) space.mapped = std::uint64_t(pages) * std::uint64_t(::sysconf(_SC_PAGESIZE));
    std::fclose(f);
  }
  return space;
}

}  // namespace zvwin
