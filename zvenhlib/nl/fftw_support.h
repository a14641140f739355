// FFTW helpers shared by the block filters: aligned buffers, owned plans and the
// process-wide planner lock. FFTW's planner (and plan destruction) is not
// thread-safe, so every plan is made and destroyed under one mutex; planned
// transforms are then executed on other buffers with the new-array calls, which
// FFTW allows from several threads at once.
#pragma once

#include <fftw3.h>

#include <cstddef>
#include <memory>
#include <mutex>
#include <type_traits>

namespace zv::nl {

// The one lock that serialises every FFTW planner call of the process.
std::mutex& fftwPlannerMutex();

// Planner effort used for the filter plans. The default is FFTW_ESTIMATE: the measuring
// efforts pick an algorithm by timing it, and another algorithm rounds differently, so
// the same image would come out a little differently from process to process. Every
// flag yields the same transforms up to that rounding. Objects made afterwards use the
// new value.
unsigned plannerFlags();
void setPlannerFlags(unsigned flags);

struct FftwDeleter {
  void operator()(float* p) const noexcept { fftwf_free(p); }
};
using FftwBuffer = std::unique_ptr<float[], FftwDeleter>;

// An aligned buffer of `floats` floats from fftwf_malloc; null when it cannot be
// had (the caller throws its own code). The plans were made on such buffers, so
// every buffer handed to a new-array execute call comes from here.
FftwBuffer allocFftwBuffer(std::size_t floats) noexcept;

// True when `p` has the alignment the plans were made with.
inline bool fftwAligned(const float* p) noexcept { return fftwf_alignment_of(const_cast<float*>(p)) == 0; }

struct PlanDeleter {
  void operator()(fftwf_plan p) const noexcept;
};
// fftwf_plan is a pointer to an opaque struct. Plans are shared: one plan per
// transform size, direction and planner effort is made once and kept for the life of
// the process (planning with the default effort costs far more than a transform), and
// every filter object of that size holds it. A plan is destroyed under the planner lock.
using FftwPlan = std::shared_ptr<std::remove_pointer_t<fftwf_plan>>;

// In-place real-to-complex / complex-to-real plans of `rows` x `cols` (2-D) or
// `depth` x `rows` x `cols` (3-D; depth 1 gives the 2-D plan) for buffers from
// allocFftwBuffer whose rows hold cols / 2 * 2 + 2 floats. The first request of a
// size plans on `buffer` (whose contents the planner may overwrite); later ones
// return the kept plan and leave `buffer` alone. Null when FFTW refuses.
FftwPlan planForward(int depth, int rows, int cols, float* buffer, unsigned flags);
FftwPlan planInverse(int depth, int rows, int cols, float* buffer, unsigned flags);

// Floats per row of an in-place real-to-complex buffer of `cols` real samples.
constexpr int paddedFloats(int cols) { return cols / 2 * 2 + 2; }

}  // namespace zv::nl
