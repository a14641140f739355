// The matting exports report through the one process-wide progress state, so their calls
// must not overlap: each holds this lock for the whole call. A call runs on no more OpenMP
// threads than the address space left can start (the runtime ends the program when it
// cannot start one), and each thread beyond the first also needs room for a BLAS buffer
// of its own (the factorisation may run beside the gradients on another thread, which
// maps one): under a tight limit the call runs on fewer threads, or answers that memory
// ran out when not even one thread's solve fits.
#pragma once

#include <omp.h>

#include <mutex>

#include "platform/mkl/mkl_blas_reserve.h"
#include "platform/omp/thread_count_scope.h"
#include "zvutils/memory_budget.h"

namespace zvmask {

inline std::mutex& mattingCallLock() {
  static std::mutex lock;
  return lock;
}

// Kept free beside the workers' stacks: their first work buffers and the runtime's own.
inline constexpr double kMattingReserveBytes = 32.0 * 1048576.0;

// The most threads, up to what their stacks allow, whose BLAS buffers fit too: the first
// thread's buffer, and for each further thread its buffer beside its stack and heap.
inline int mattingThreads() {
  const int stacks = threadsWhoseStacksFit(omp_get_max_threads(), kMattingReserveBytes);
  for (int n = stacks; n > 1; --n)
    if (zvmkl::threadsThatFit(kMattingReserveBytes + (n - 1) * workerAddressBytes(), n) >= n) return n;
  return 1;
}

class MattingCall {
public:
  MattingCall() : lock_(mattingCallLock()), threads_(mattingThreads()) {}

private:
  std::lock_guard<std::mutex> lock_;
  zv::ThreadCountScope threads_;
};

}  // namespace zvmask
