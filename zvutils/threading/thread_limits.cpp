// Thread cap of an engine call (see thread_limits.h).
#include "zvutils/threading/thread_limits.h"

#include <algorithm>

#include <omp.h>

namespace {
int g_rememberedThreads = 4;
}

void limitThreads(int n) {
  g_rememberedThreads = omp_get_max_threads();
  // A count below 1 is not a thread count OpenMP accepts: one thread.
  omp_set_num_threads(std::max(std::min(n, g_rememberedThreads), 1));
}

void restoreThreads() { omp_set_num_threads(g_rememberedThreads); }
