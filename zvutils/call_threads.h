// The OpenMP threads of one engine call, held to what the address space left can start
// beside the call's own work: the runtime ends the process when it cannot start a thread
// (the detail driver died that way under 1.5 GB on 15 cores), and a worker that starts late
// in a call finds the room its images took. Each export that computes sizes its call with
// this scope before its first parallel region; the count is put back when the call ends.
// Fewer threads give the same pixels: the engines' results do not depend on the count.
// Without a limit nothing changes.
#pragma once

#include <omp.h>

#include <algorithm>

#include "platform/omp/thread_count_scope.h"
#include "platform/win/system.h"
#include "zvutils/host_records.h"
#include "zvutils/memory_budget.h"

namespace zv {

// Kept free beside the call's work and the workers: the runtime's and the C library's own
// (the stacks it keeps of threads that ended, up to 40 MB, and a new thread's heap, which is
// mapped at twice its size before the rest is given back).
inline constexpr double kCallSpareBytes = 128.0 * 1048576.0;

// What the light calls need a pixel (conversions, displays, mask edits, estimates).
inline constexpr double kLightBytesPerPixel = 16.0;

// The pixels of a job's or an image's record (0 without one: the export refuses it later).
inline long long pixelsOf(const PSJob* job) { return job ? (long long)job->width * job->height : 0; }
inline long long pixelsOf(const PSImage* image) { return image ? (long long)image->width * image->height : 0; }

// The threads a call on `pixels` pixels may run on when one thread of it needs about
// `bytesPerPixel` bytes a pixel (its peak at one thread, with room to spare). A call whose
// `teams` sections each open regions of the whole count at once (nested) runs teams times
// the count: its count is the share of what fits.
inline int callThreads(long long pixels, double bytesPerPixel, int teams = 1) {
  const double work = double(pixels > 0 ? pixels : 0) * bytesPerPixel + kCallSpareBytes;
  teams = std::max(teams, 1);
  const int fitting = threadsWhoseStacksFit(omp_get_max_threads() * teams, work);
  return std::max(1, fitting / teams);
}

class CallThreads {
public:
  CallThreads(long long pixels, double bytesPerPixel, int teams = 1) : count_(callThreads(pixels, bytesPerPixel, teams)) {}

private:
  ThreadCountScope count_;
};

// A program's own OpenMP count as it starts (`wanted`, else the runtime's), held under an
// address-space limit to the threads that fit in half the space left, the other half kept
// for its images: the stages it runs itself (reading, conversions, its own estimates) open
// regions outside any engine call. The engines' calls size theirs again, never above it.
inline void holdProgramThreads(int wanted = 0) {
  const int count = wanted > 0 ? wanted : omp_get_max_threads();
  const zvwin::AddressSpace space = zvwin::addressSpace();
  const double half = space.limited ? double(space.left()) / 2.0 : 0.0;
  omp_set_num_threads(threadsWhoseStacksFit(count, std::max(half, kCallSpareBytes)));
}

}  // namespace zv
