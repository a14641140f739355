// The calling thread's OpenMP count at one for a scope, the previous count put back. A
// threaded BLAS follows the caller's OpenMP count, and on CHOLMOD's mostly small dense
// blocks it spent more time waking its threads than factoring. (The threading layer's
// ThreadCountScope sits above the platform, so this layer keeps its own.)
#pragma once

#include <omp.h>

namespace zvmkl {

class OneThreadScope {
public:
  OneThreadScope() : previous_(omp_get_max_threads()) { omp_set_num_threads(1); }
  ~OneThreadScope() { omp_set_num_threads(previous_); }
  OneThreadScope(const OneThreadScope&) = delete;
  OneThreadScope& operator=(const OneThreadScope&) = delete;

private:
  int previous_;
};

}  // namespace zvmkl
