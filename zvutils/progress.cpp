// Progress state and kick (see progress.h).
#include "zvutils/progress.h"

#include <algorithm>

#include "zvutils/base_lock.h"

namespace {
ProgressState g_progress{0, 0, 0, nullptr, nullptr};
}

int progressAdvance(ProgressInfo* p, int step) {
  if (!p) return 1;
  // The sum is formed in 64 bits, so a large step cannot overflow int before the clamp: total 100,
  // current 90 and step 20 give 100.
  p->current = int(std::min<std::int64_t>(p->total, std::int64_t(p->current) + step));
  if (p->callback && p->user) return p->callback(p->current, p->total, p->user);
  return 1;
}

int progressReset() {
  g_progress = {0, 0, 0, nullptr, nullptr};
  return 1;
}

int progressInit(ProgressFn callback, void* user, int total, int step) {
  g_progress = {total, 0, step, callback, user};
  return 1;
}

// Keeps the current position and the callback, so the next kick climbs on from the old position
// against the new total.
int progressSet(int total, int step) {
  const int before = g_progress.current;
  g_progress.total = total;
  g_progress.step = step;
  return before;
}

int progressKick() {
  // No callback or no user pointer: nothing to report, nothing to lock.
  if (!g_progress.callback || !g_progress.user) return 1;
  std::lock_guard<std::mutex> lock(zv::baseLock());
  g_progress.current += g_progress.step;
  // With total 100 and step 30 the callback sees 30, 60, 90, 50, 80, 50: for a positive total it
  // never receives the total itself.
  if (g_progress.current >= g_progress.total) g_progress.current = g_progress.total / 2;
  return g_progress.callback(g_progress.current, g_progress.total, g_progress.user);
}

ProgressState progressState() { return g_progress; }
