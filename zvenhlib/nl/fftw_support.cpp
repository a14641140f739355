// FFTW helpers shared by the block filters: see fftw_support.h.
#include "zvenhlib/nl/fftw_support.h"

#include <atomic>

namespace zv::nl {

namespace {
std::atomic<unsigned> gPlannerFlags{FFTW_PATIENT};

fftwf_complex* asComplex(float* p) { return reinterpret_cast<fftwf_complex*>(p); }

// Our mutex serialises the planner within this library only; every engine library
// links its own copy, while FFTW itself is one shared library in the process. FFTW's
// own switch makes its planner safe against planning from the other libraries too.
void makeFftwPlannerThreadSafe() {
#ifdef ZV_HAVE_FFTW_THREADS
  static std::once_flag once;
  std::call_once(once, [] { fftwf_make_planner_thread_safe(); });
#endif
}
}  // namespace

std::mutex& fftwPlannerMutex() {
  static std::mutex m;
  return m;
}

std::mutex& outputMutex() {
  static std::mutex m;
  return m;
}

unsigned plannerFlags() { return gPlannerFlags.load(std::memory_order_relaxed); }
void setPlannerFlags(unsigned flags) { gPlannerFlags.store(flags, std::memory_order_relaxed); }

FftwBuffer allocFftwBuffer(std::size_t floats) noexcept {
  return FftwBuffer(static_cast<float*>(fftwf_malloc(floats * sizeof(float))));
}

void PlanDeleter::operator()(fftwf_plan p) const noexcept {
  std::lock_guard<std::mutex> lock(fftwPlannerMutex());
  fftwf_destroy_plan(p);
}

FftwPlan planForward(int depth, int rows, int cols, float* buffer, unsigned flags) {
  makeFftwPlannerThreadSafe();
  std::lock_guard<std::mutex> lock(fftwPlannerMutex());
  fftwf_plan p = depth <= 1 ? fftwf_plan_dft_r2c_2d(rows, cols, buffer, asComplex(buffer), flags)
                            : fftwf_plan_dft_r2c_3d(depth, rows, cols, buffer, asComplex(buffer), flags);
  return FftwPlan(p);
}

FftwPlan planInverse(int depth, int rows, int cols, float* buffer, unsigned flags) {
  makeFftwPlannerThreadSafe();
  std::lock_guard<std::mutex> lock(fftwPlannerMutex());
  fftwf_plan p = depth <= 1 ? fftwf_plan_dft_c2r_2d(rows, cols, asComplex(buffer), buffer, flags)
                            : fftwf_plan_dft_c2r_3d(depth, rows, cols, asComplex(buffer), buffer, flags);
  return FftwPlan(p);
}

}  // namespace zv::nl
