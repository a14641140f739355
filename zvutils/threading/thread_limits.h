// Thread cap of an engine call: limitThreads remembers the OpenMP maximum thread count and
// caps later parallel regions at min(n, that maximum); restoreThreads sets the remembered
// count back. The remembered count is one process-wide value (4 before the first limit):
// only the thread that owns an engine call limits and restores, one call at a time.
#pragma once

void limitThreads(int n);
void restoreThreads();

namespace zv {

// Limits on construction and restores when the scope ends, on every exit path.
class ThreadLimitScope {
public:
  explicit ThreadLimitScope(int n) { limitThreads(n); }
  ~ThreadLimitScope() { restoreThreads(); }
  ThreadLimitScope(const ThreadLimitScope&) = delete;
  ThreadLimitScope& operator=(const ThreadLimitScope&) = delete;
};

}  // namespace zv
