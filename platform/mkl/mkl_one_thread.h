// The calling thread's OpenMP count at one for a scope, the previous count put back. A
// threaded BLAS follows the caller's OpenMP count, and on CHOLMOD's mostly small dense
// blocks it spent more time waking its threads than factoring. CHOLMOD's own parallel
// loops ask for a team of 4 whatever the count, so no region may be active on the thread
// either (the runtime keeps that level per thread): a solve given one thread ran five.
// (The threading layer's ThreadCountScope sits above the platform, so this layer keeps its
// own.)
#pragma once

#include <omp.h>

namespace zvmkl {

class OneThreadScope {
public:
  OneThreadScope() : previous_(omp_get_max_threads()), previousLevels_(omp_get_max_active_levels()) {
    omp_set_num_threads(1);
    omp_set_max_active_levels(0);
  }
  ~OneThreadScope() {
    omp_set_max_active_levels(previousLevels_);
    omp_set_num_threads(previous_);
  }
  OneThreadScope(const OneThreadScope&) = delete;
  OneThreadScope& operator=(const OneThreadScope&) = delete;

private:
  int previous_, previousLevels_;
};

// The calling thread's OpenMP count held to at most `most` for a scope (none where `most` is
// 0), the previous count put back: fewer threads where the address space left holds fewer
// of the BLAS's work buffers than the caller's count would map.
class ThreadCountCap {
public:
  explicit ThreadCountCap(int most) : previous_(omp_get_max_threads()) {
    if (most > 0 && most < previous_) omp_set_num_threads(most);
  }
  ~ThreadCountCap() { omp_set_num_threads(previous_); }
  ThreadCountCap(const ThreadCountCap&) = delete;
  ThreadCountCap& operator=(const ThreadCountCap&) = delete;

private:
  int previous_;
};

}  // namespace zvmkl
