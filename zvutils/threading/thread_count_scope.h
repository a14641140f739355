// The calling thread's OpenMP thread count for a scope, the previous count put back on
// every exit path. Nothing process-wide is remembered (unlike limitThreads).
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

}  // namespace zv
