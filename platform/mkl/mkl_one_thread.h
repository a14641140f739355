// The calling thread's OpenMP count at one for a scope, the previous count put back. A
// threaded BLAS follows the caller's OpenMP count, and on CHOLMOD's mostly small dense
// blocks it spent more time waking its threads than factoring. CHOLMOD's own parallel
// loops ask for a team of 4 whatever the count, so no region may be active on the thread
// either (the runtime keeps that level per thread): a solve given one thread ran five.
#pragma once

#include <omp.h>

#include "platform/omp/thread_count_scope.h"

namespace zvmkl {

class OneThreadScope {
public:
  OneThreadScope() : previousLevels_(omp_get_max_active_levels()) { omp_set_max_active_levels(0); }
  ~OneThreadScope() { omp_set_max_active_levels(previousLevels_); }
  OneThreadScope(const OneThreadScope&) = delete;
  OneThreadScope& operator=(const OneThreadScope&) = delete;

private:
  zv::ThreadCountScope one_{1};
  int previousLevels_;
};

}  // namespace zvmkl
