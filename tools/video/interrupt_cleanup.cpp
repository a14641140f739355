// The removal of a partial output on interrupt (see interrupt_cleanup.h). The handler only
// calls unlink and raise, both async-signal-safe, on a path copied beforehand into a fixed
// buffer; which of two buffers is current is one lock-free atomic, so the handler never
// reads a path being written.
#include "tools/video/interrupt_cleanup.h"

#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

namespace zvvideo {
namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

char gPaths[2][PATH_MAX];
std::atomic<int> gCurrent{-1};  // the buffer to remove, -1: none
static_assert(std::atomic<int>::is_always_lock_free);

extern "C" void removeAndEnd(int signal) {
  const int current = gCurrent.load();
  if (current >= 0) ::unlink(gPaths[current]);
  // The handler was installed to reset itself: the signal, raised again once this returns,
  // ends the program as it would have without one.
  ::raise(signal);
}

bool installHandlers() {
  struct sigaction action {};
  action.sa_handler = removeAndEnd;
  action.sa_flags = SA_RESETHAND;
  sigemptyset(&action.sa_mask);
  for (int s : kSignals) sigaddset(&action.sa_mask, s);
  for (int s : kSignals) {
    struct sigaction before {};
    if (::sigaction(s, nullptr, &before) != 0) return false;
    // A signal the caller chose to ignore (nohup's SIGHUP) stays ignored.
    if (before.sa_handler == SIG_IGN) continue;
    if (::sigaction(s, &action, nullptr) != 0) return false;
  }
  return true;
}

}  // namespace

bool removeOnInterrupt(const std::string& path) {
  static const bool installed = installHandlers();
  if (path.empty() || path.size() >= sizeof gPaths[0] || path.find('\0') != std::string::npos) {
    gCurrent.store(-1);
    return path.empty() && installed;
  }
  const int next = gCurrent.load() == 0 ? 1 : 0;
  std::memcpy(gPaths[next], path.c_str(), path.size() + 1);
  gCurrent.store(next);
  return installed;
}

}  // namespace zvvideo
