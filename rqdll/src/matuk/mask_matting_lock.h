// The matting exports report through the one process-wide progress state, so their calls
// must not overlap: each holds this lock for the whole call. A call runs on no more OpenMP
// threads than the address space left can start (the runtime ends the program when it
// cannot start one): under a tight limit it runs on fewer, or answers that memory ran out.
#pragma once

#include <omp.h>

#include <mutex>

#include "zvutils/memory_budget.h"
#include "platform/omp/thread_count_scope.h"

namespace zvmask {

inline std::mutex& mattingCallLock() {
  static std::mutex lock;
  return lock;
}

class MattingCall {
public:
  MattingCall() : lock_(mattingCallLock()), threads_(threadsWhoseStacksFit(omp_get_max_threads(), kReserveBytes)) {}

private:
  // Kept free beside the workers' stacks: their first work buffers and the runtime's own.
  static constexpr double kReserveBytes = 32.0 * 1048576.0;
  std::lock_guard<std::mutex> lock_;
  zv::ThreadCountScope threads_;
};

}  // namespace zvmask
