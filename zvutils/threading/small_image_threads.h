// Thread count of an engine call sized to its image. A call on a small image opens and
// joins its parallel regions hundreds of times; each region's start and join costs about
// as much as a few tens of thousands of pixels of work, and on a busy machine a region
// waits for its slowest thread. So a call gives a thread at least kPixelsPerThread pixels.
// The count is the calling thread's own OpenMP setting, restored when the scope ends
// (ThreadCountScope); it does not touch the remembered count of limitThreads.
#pragma once

#include <omp.h>

#include <algorithm>

#include "platform/omp/thread_count_scope.h"

namespace zv {

inline constexpr long long kPixelsPerThread = 65536;

inline int threadsWorthUsing(long long pixels, int available) {
  return int(std::clamp<long long>(pixels / kPixelsPerThread, 1, std::max(available, 1)));
}

class SmallImageThreads {
public:
  SmallImageThreads(int width, int height)
      : count_(threadsWorthUsing((long long)width * height, omp_get_max_threads())) {}

private:
  ThreadCountScope count_;
};

}  // namespace zv
