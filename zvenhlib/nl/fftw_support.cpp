// FFTW helpers shared by the block filters: see fftw_support.h.
#include "zvenhlib/nl/fftw_support.h"

#include <atomic>
#include <compare>
#include <map>

namespace zv::nl {

namespace {
std::atomic<unsigned> gPlannerFlags{FFTW_ESTIMATE};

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

unsigned plannerFlags() { return gPlannerFlags.load(std::memory_order_relaxed); }
void setPlannerFlags(unsigned flags) { gPlannerFlags.store(flags, std::memory_order_relaxed); }

FftwBuffer allocFftwBuffer(std::size_t floats) noexcept {
  return FftwBuffer(static_cast<float*>(fftwf_malloc(floats * sizeof(float))));
}

void PlanDeleter::operator()(fftwf_plan p) const noexcept {
  std::lock_guard<std::mutex> lock(fftwPlannerMutex());
  fftwf_destroy_plan(p);
}

namespace {

struct PlanKey {
  bool forward;
  int depth, rows, cols;
  unsigned flags;
  auto operator<=>(const PlanKey&) const = default;
};

// The kept plans; only touched under the planner lock. Never destroyed: plans may be
// held by objects that outlive static destruction.
std::map<PlanKey, FftwPlan>& keptPlans() {
  static auto* plans = new std::map<PlanKey, FftwPlan>;
  return *plans;
}

FftwPlan keptPlan(const PlanKey& key, float* buffer) {
  makeFftwPlannerThreadSafe();
  fftwf_plan p = nullptr;
  {
    std::lock_guard<std::mutex> lock(fftwPlannerMutex());
    const std::map<PlanKey, FftwPlan>& plans = keptPlans();
    if (const auto it = plans.find(key); it != plans.end()) return it->second;
    const int depth = key.depth, rows = key.rows, cols = key.cols;
    if (key.forward)
      p = depth <= 1 ? fftwf_plan_dft_r2c_2d(rows, cols, buffer, asComplex(buffer), key.flags)
                     : fftwf_plan_dft_r2c_3d(depth, rows, cols, buffer, asComplex(buffer), key.flags);
    else
      p = depth <= 1 ? fftwf_plan_dft_c2r_2d(rows, cols, asComplex(buffer), buffer, key.flags)
                     : fftwf_plan_dft_c2r_3d(depth, rows, cols, asComplex(buffer), buffer, key.flags);
  }
  if (!p) return nullptr;
  // Owned outside the lock: should the owner or the map entry fail to allocate, the
  // deleter takes the lock itself.
  FftwPlan plan(p, PlanDeleter{});
  std::lock_guard<std::mutex> lock(fftwPlannerMutex());
  return keptPlans().try_emplace(key, plan).first->second;  // another thread's plan if it came first
}

}  // namespace

FftwPlan planForward(int depth, int rows, int cols, float* buffer, unsigned flags) {
  return keptPlan({true, depth <= 1 ? 1 : depth, rows, cols, flags}, buffer);
}

FftwPlan planInverse(int depth, int rows, int cols, float* buffer, unsigned flags) {
  return keptPlan({false, depth <= 1 ? 1 : depth, rows, cols, flags}, buffer);
}

}  // namespace zv::nl
