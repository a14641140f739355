// System facts the shims and programs ask the operating system for: the user's
// documents folder, the temporary path, the user name, the boot time, the calling
// thread's id, the processor and version figures of the trace header, and the process's
// address space.
#pragma once

#include <cstdint>
#include <string>

#include "platform/win/wintypes.h"

// The operating system's id of the calling thread.
DWORD GetCurrentThreadId();

namespace zvwin {

// The XDG documents folder when it is configured and exists, else $HOME;
// empty when neither is available.
std::string documentsFolder();

// The absolute form of path, made from the current folder without touching the
// disk: "." and ".." folded, repeated slashes joined, a trailing slash kept. Empty
// when path is empty or the current folder cannot be had.
std::string fullPathName(const std::string& path);

// The system temporary path ("/tmp"), at most 1024 characters.
std::string systemTempPath();

// $TMP when set and not empty, else systemTempPath().
std::string tempPath();

// $USERNAME when set and not empty, else $USER, else the account name; may be empty.
std::string userName();

// The time the system booted (seconds since the epoch, "btime" of /proc/stat).
bool bootTime(std::uint64_t* seconds);

struct SystemInfo {
  std::uint32_t oemId;
  std::uint32_t processorArchitecture;  // 0 x86, 9 x64, 12 ARM64, 0xFFFF other
  std::uint32_t processorLevel;         // CPU family
  std::uint32_t processorRevision;      // model << 8 | stepping
  std::uint32_t numberOfProcessors;
  std::uintptr_t minimumApplicationAddress;
  std::uintptr_t maximumApplicationAddress;
  std::uint32_t pageSize;
};
SystemInfo systemInfo();

// Major and minor number of the running kernel.
void osVersion(int* major, int* minor);

// The address space of the process: what it may map in all (its RLIMIT_AS, or the whole
// user space without one) and what it maps now (/proc/self/statm, 0 when unreadable).
struct AddressSpace {
  bool limited = false;      // a limit is set
  std::uint64_t limit = 0;   // bytes
  std::uint64_t mapped = 0;  // bytes
  // What one more mapping may still take: the available address space of the process.
  std::uint64_t left() const { return limit > mapped ? limit - mapped : 0; }
};
AddressSpace addressSpace();

}  // namespace zvwin
