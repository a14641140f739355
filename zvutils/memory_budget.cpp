// Memory figures and budget (see memory_budget.h).
#include "zvutils/memory_budget.h"

#include "platform/win/system.h"

#include <malloc.h>
#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

std::atomic<MemoryQueryFn> g_query{&systemMemoryQuery};

// Value of a "Name:  123 kB" line of /proc/meminfo, in bytes.
bool meminfoValue(const char* text, const char* name, std::uint64_t* out) {
  const char* p = std::strstr(text, name);
  if (!p) return false;
  unsigned long long kb = 0;
  if (std::sscanf(p + std::strlen(name), " %llu", &kb) != 1) return false;
  *out = std::uint64_t(kb) * 1024;
  return true;
}

// The stack size the OpenMP runtime gives its workers: OMP_STACKSIZE, else GOMP_STACKSIZE
// (a size in kilobytes, or with a suffix B, K, M or G), else the threads' default.
double workerStackBytes() {
  for (const char* name : {"OMP_STACKSIZE", "GOMP_STACKSIZE"}) {
    const char* text = std::getenv(name);
    if (!text) continue;
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    while (end && std::isspace(static_cast<unsigned char>(*end))) ++end;
    const char unit = end && *end ? char(std::toupper(static_cast<unsigned char>(*end))) : 'K';
    const double scale = unit == 'B' ? 1.0 : unit == 'K' ? 1024.0 : unit == 'M' ? 1048576.0 : unit == 'G' ? 1073741824.0 : 0.0;
    if (value > 0.0 && scale > 0.0) return value * scale;
  }
  std::size_t bytes = 8u << 20;
  pthread_attr_t attr;
  if (pthread_getattr_default_np(&attr) == 0) {
    std::size_t size = 0;
    if (pthread_attr_getstacksize(&attr, &size) == 0 && size > 0) bytes = size;
    pthread_attr_destroy(&attr);
  }
  return double(bytes);
}

}  // namespace

bool systemMemoryQuery(MemoryFigures* out) {
  if (!out) return false;
  std::FILE* f = std::fopen("/proc/meminfo", "r");
  if (!f) return false;
  char text[8192];
  const std::size_t n = std::fread(text, 1, sizeof text - 1, f);
  std::fclose(f);
  text[n] = '\0';
  std::uint64_t total = 0, avail = 0, swapFree = 0, commitLimit = 0, committed = 0;
  if (!meminfoValue(text, "\nMemTotal:", &total) && !meminfoValue(text, "MemTotal:", &total))
    return false;
  if (!meminfoValue(text, "\nMemAvailable:", &avail)) meminfoValue(text, "\nMemFree:", &avail);
  meminfoValue(text, "\nSwapFree:", &swapFree);
  const bool haveCommit = meminfoValue(text, "\nCommitLimit:", &commitLimit) &&
                          meminfoValue(text, "\nCommitted_AS:", &committed);
  int overcommit = 0;
  if (std::FILE* m = std::fopen("/proc/sys/vm/overcommit_memory", "r")) {
    if (std::fscanf(m, "%d", &overcommit) != 1) overcommit = 0;
    std::fclose(m);
  }
  out->totalPhys = total;
  out->availPhys = avail;
  out->availPageFile = overcommit == 2 && haveCommit
                           ? (commitLimit > committed ? commitLimit - committed : 0)
                           : avail + swapFree;
  out->availVirtual = zvwin::addressSpace().left();
  return true;
}

MemoryQueryFn setMemoryQuery(MemoryQueryFn query) {
  return g_query.exchange(query ? query : &systemMemoryQuery);
}

int memStatus(double* availPhys, double* availVirtual) {
  MemoryFigures m{};
  if (!g_query.load()(&m)) return 0;
  if (availPhys) *availPhys = double(m.availPhys);
  if (availVirtual) *availVirtual = double(m.availVirtual);
  return 1;
}

int memBudget() {
  MemoryFigures m{};
  if (!g_query.load()(&m)) return 0;
  const std::uint64_t least = std::min({m.totalPhys, m.availPageFile, m.availVirtual});
  return int(std::min<std::uint64_t>(least / kMemBudgetUnit, kMemBudgetCap));
}

namespace {

// The C library gives each thread that allocates a heap of its own (up to eight per core),
// and each heap reserves 64 MB of address space at once and keeps it: under a limit the
// heaps took the room the threads' stacks were counted in, and a worker started later
// failed; the heaps of a call on many threads stayed, and a later call ran out of memory.
#if defined(__GLIBC__) && UINTPTR_MAX > 0xffffffffu
constexpr double kThreadHeapBytes = 64.0 * 1048576.0;
#else
constexpr double kThreadHeapBytes = 0.0;
#endif
// The heaps the threads are held to (0: not held, a heap for each thread).
std::atomic<int> g_heldHeaps{0};

}  // namespace

int threadHeapsUnderLimit(std::uint64_t limitBytes) {
  // A quarter of the limit at most, and never fewer than two: threads that share a heap
  // wait for each other's allocations (the detail engine on 15 threads spent a quarter more
  // processor time with two heaps, a tenth more with six).
  const double heaps = std::floor(double(limitBytes) / 4.0 / (64.0 * 1048576.0));
  return int(std::clamp(heaps, 2.0, 64.0));
}

void holdThreadHeapsUnderLimit() {
#if defined(__GLIBC__) && UINTPTR_MAX > 0xffffffffu
  const zvwin::AddressSpace space = zvwin::addressSpace();
  if (!space.limited) return;
  const int heaps = threadHeapsUnderLimit(space.limit);
  if (mallopt(M_ARENA_MAX, heaps) == 1) g_heldHeaps.store(heaps);
#endif
}

double workerAddressBytes() {
  // A worker's stack, its guard page and its share of the thread's bookkeeping, and its own
  // heap unless the heaps are held to a few for every thread.
  return workerStackBytes() + 65536.0 + (g_heldHeaps.load() > 0 ? 0.0 : kThreadHeapBytes);
}

int memBudgetWithoutAddressLimit() {
  MemoryFigures m{};
  if (!g_query.load()(&m)) return 0;
  const std::uint64_t least = std::min(m.totalPhys, m.availPageFile);
  return int(std::min<std::uint64_t>(least / kMemBudgetUnit, kMemBudgetCap));
}

int threadsWhoseStacksFit(int wanted, double reserveBytes) {
  wanted = std::max(wanted, 1);
  const zvwin::AddressSpace space = zvwin::addressSpace();
  if (!space.limited) return wanted;
  const double perWorker = workerAddressBytes();
  // Held heaps: those there may be beside the first thread's are counted as still to come,
  // as many as the workers could use.
  const int held = g_heldHeaps.load();
  const double heaps = held > 0 ? std::min(held - 1, wanted - 1) * kThreadHeapBytes : 0.0;
  const double room = double(space.left()) - reserveBytes - heaps;
  const double workers = room > 0.0 ? std::floor(room / perWorker) : 0.0;
  return int(std::min<double>(wanted, 1.0 + workers));
}
