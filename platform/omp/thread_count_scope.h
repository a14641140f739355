// The calling thread's OpenMP thread count for a scope, the previous count put back on every
// exit path. The count is the calling thread's own setting (the runtime keeps it per thread
// and hands it to the regions the thread opens); nothing process-wide is remembered (unlike
// limitThreads). The one guard of the count, from the platform layer up to the tests.
#pragma once

#include <omp.h>

#include <algorithm>

namespace zv {

class ThreadCountScope {
public:
  explicit ThreadCountScope(int threads) : previous_(omp_get_max_threads()) {
    omp_set_num_threads(std::max(threads, 1));
  }
  ~ThreadCountScope() { omp_set_num_threads(previous_); }
  ThreadCountScope(const ThreadCountScope&) = delete;
  ThreadCountScope& operator=(const ThreadCountScope&) = delete;

  int previous() const { return previous_; }

private:
  int previous_;
};

// The calling thread's count held to at most `most` (unchanged where `most` is 0 or less).
inline int threadsAtMost(int most) {
  const int current = omp_get_max_threads();
  return most > 0 ? std::min(most, current) : current;
}

}  // namespace zv
