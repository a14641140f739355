// Progress state and kick (see progress.h).
#include "zvutils/progress.h"

namespace {
ProgressState g_progress{0, 0, 0, nullptr, nullptr};
}

int progressReset() {
  g_progress = {0, 0, 0, nullptr, nullptr};
  return 1;
}

int progressInit(ProgressFn callback, void* user, int total, int step) {
  g_progress = {total, 0, step, callback, user};
  return 1;
}

int progressSet(int total, int step) {
  const int before = g_progress.current;
  g_progress.total = total;
  g_progress.step = step;
  return before;
}

int progressKick() {
  // No callback or no user pointer: nothing to report, nothing to lock.
  if (!g_progress.callback || !g_progress.user) return 1;
  int r;
#pragma omp critical
  {
    g_progress.current += g_progress.step;
    if (g_progress.current >= g_progress.total) g_progress.current = g_progress.total / 2;
    r = g_progress.callback(g_progress.current, g_progress.total, g_progress.user);
  }
  return r;
}

ProgressState progressState() { return g_progress; }
