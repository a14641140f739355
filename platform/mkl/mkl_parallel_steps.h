// The solver layer's loop over independent steps (pieces of a matrix, parts of a cut one).
#pragma once

#include <omp.h>

#include "platform/mkl/mkl_one_thread.h"

namespace zvmkl {

// Runs run(k) for every k in [0, count) over the OpenMP threads, handed out one at a time
// in index order. On one thread no parallel region is opened: CHOLMOD's own parallel loops
// inside a region of one thread each start new threads (tens of thousands a factorisation
// of a masking system), where outside one they reuse the runtime's pool. Given one thread,
// the steps run with CHOLMOD's own loops held to it as well (OneThreadScope).
template <class Run>
void forEachIndex(int count, Run&& run) {
  if (count > 1 && omp_get_max_threads() > 1) {
#pragma omp parallel for schedule(dynamic, 1)
    for (int k = 0; k < count; ++k) run(k);
  } else if (omp_get_max_threads() <= 1) {
    const OneThreadScope oneThread;
    for (int k = 0; k < count; ++k) run(k);
  } else {
    for (int k = 0; k < count; ++k) run(k);
  }
}

}  // namespace zvmkl
