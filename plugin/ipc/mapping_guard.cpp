// The SIGBUS handler of the guarded exchange mappings. The handler reads only atomics of
// a fixed table and calls mmap, which on Linux is a plain system call and safe there.
#include "plugin/ipc/mapping_guard.h"

#include <signal.h>
#include <sys/mman.h>

#include <atomic>
#include <cstdint>
#include <mutex>

namespace zv::ipc {

namespace {

// One guarded mapping; begin 0: free.
struct Slot {
  std::atomic<std::uintptr_t> begin{0};
  std::atomic<std::size_t> bytes{0};
  std::atomic<bool> cut{false};
};

// A run maps at most a few blocks at a time (three and their Info blocks).
constexpr int kSlots = 64;
Slot gSlots[kSlots];

std::mutex gInstallMutex;  // guards the fields below (never taken in the handler)
int gGuards = 0;
struct sigaction gPrevious {};
std::atomic<bool> gInstalled{false};

void passOn(int signal, siginfo_t* info, void* context) {
  if (gPrevious.sa_flags & SA_SIGINFO) {
    if (gPrevious.sa_sigaction) {
      gPrevious.sa_sigaction(signal, info, context);
      return;
    }
  } else if (gPrevious.sa_handler != SIG_DFL && gPrevious.sa_handler != SIG_IGN) {
    gPrevious.sa_handler(signal);
    return;
  }
  // What would have happened without us: the default action (a fault cannot be ignored).
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  ::sigaction(SIGBUS, &fallback, nullptr);
  ::raise(SIGBUS);  // delivered as the handler returns
}

void onBusError(int signal, siginfo_t* info, void* context) {
  const auto address = reinterpret_cast<std::uintptr_t>(info ? info->si_addr : nullptr);
  for (Slot& slot : gSlots) {
    const std::uintptr_t begin = slot.begin.load(std::memory_order_acquire);
    const std::size_t bytes = slot.bytes.load(std::memory_order_acquire);
    if (begin == 0 || address < begin || address - begin >= bytes) continue;
    void* zeros = ::mmap(reinterpret_cast<void*>(begin), bytes, PROT_READ | PROT_WRITE,
                         MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
    if (zeros == MAP_FAILED) break;
    slot.cut.store(true, std::memory_order_release);
    return;
  }
  passOn(signal, info, context);
}

void installLocked() {
  struct sigaction ours {};
  ours.sa_sigaction = &onBusError;
  ours.sa_flags = SA_SIGINFO | SA_RESTART;
  sigemptyset(&ours.sa_mask);
  if (::sigaction(SIGBUS, &ours, &gPrevious) == 0) gInstalled = true;
}

// Puts the handler that was there back, unless somebody replaced ours meanwhile (then it
// stays: theirs may pass on to it).
void uninstallLocked() {
  if (!gInstalled) return;
  struct sigaction now {};
  if (::sigaction(SIGBUS, nullptr, &now) == 0 && (now.sa_flags & SA_SIGINFO) && now.sa_sigaction == &onBusError) {
    ::sigaction(SIGBUS, &gPrevious, nullptr);
    gInstalled = false;
  }
}

}  // namespace

MappingGuard::MappingGuard(void* begin, std::size_t bytes) {
  if (!begin || bytes == 0) return;
  std::lock_guard<std::mutex> lock(gInstallMutex);
  for (int i = 0; i < kSlots; ++i) {
    if (gSlots[i].begin.load(std::memory_order_relaxed) != 0) continue;
    gSlots[i].cut.store(false, std::memory_order_relaxed);
    gSlots[i].bytes.store(bytes, std::memory_order_relaxed);
    gSlots[i].begin.store(reinterpret_cast<std::uintptr_t>(begin), std::memory_order_release);
    slot_ = i;
    break;
  }
  if (slot_ >= 0 && gGuards++ == 0 && !gInstalled) installLocked();
}

MappingGuard::~MappingGuard() {
  if (slot_ < 0) return;
  std::lock_guard<std::mutex> lock(gInstallMutex);
  gSlots[slot_].begin.store(0, std::memory_order_release);
  if (--gGuards == 0) uninstallLocked();
}

bool MappingGuard::cut() const { return slot_ >= 0 && gSlots[slot_].cut.load(std::memory_order_acquire); }

}  // namespace zv::ipc
