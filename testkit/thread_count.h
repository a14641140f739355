// Runs a scope with a fixed OpenMP thread count and restores the previous count.
#pragma once

#include <omp.h>

namespace zvtest {

struct ThreadCount {
  explicit ThreadCount(int threads) : previous(omp_get_max_threads()) { omp_set_num_threads(threads); }
  ~ThreadCount() { omp_set_num_threads(previous); }
  ThreadCount(const ThreadCount&) = delete;
  ThreadCount& operator=(const ThreadCount&) = delete;
  int previous;
};

}  // namespace zvtest
