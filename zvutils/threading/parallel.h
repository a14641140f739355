// Parallel loops that carry exceptions out of OpenMP regions.
// An exception must never leave an OpenMP region: the first one thrown by any
// iteration is kept, the remaining iterations are skipped, and it is rethrown on
// the calling thread once the loop has ended.
#pragma once

#include <atomic>
#include <exception>
#include <mutex>
#include <type_traits>

namespace zv {

// Collects the first exception thrown inside a parallel region.
class ExceptionCarrier {
public:
  template <class Body>
  void run(Body&& body) noexcept {
    if (failed_.load(std::memory_order_relaxed)) return;
    try {
      body();
    } catch (...) {
      std::lock_guard<std::mutex> lock(mutex_);
      if (!first_) first_ = std::current_exception();
      failed_.store(true, std::memory_order_relaxed);
    }
  }
  bool failed() const { return failed_.load(std::memory_order_relaxed); }
  void rethrow() const {
    if (first_) std::rethrow_exception(first_);
  }

private:
  std::atomic<bool> failed_{false};
  std::mutex mutex_;
  std::exception_ptr first_;
};

// Runs body(i) for i in [begin, end) with static scheduling; rethrows the first
// exception after the loop. threads <= 0 uses the OpenMP default.
template <class Body>
void parallelFor(int begin, int end, Body&& body, int threads = 0) {
  ExceptionCarrier carrier;
  if (threads <= 0) {
#pragma omp parallel for schedule(static)
    for (int i = begin; i < end; ++i) carrier.run([&] { body(i); });
  } else {
#pragma omp parallel for schedule(static) num_threads(threads)
    for (int i = begin; i < end; ++i) carrier.run([&] { body(i); });
  }
  carrier.rethrow();
}

// The same with a dynamic schedule of one iteration per chunk, for iterations of unequal
// cost (threads <= 0: the OpenMP default).
template <class Body>
void parallelForDynamic(int begin, int end, Body&& body, int threads = 0) {
  ExceptionCarrier carrier;
  if (threads <= 0) {
#pragma omp parallel for schedule(dynamic, 1)
    for (int i = begin; i < end; ++i) carrier.run([&] { body(i); });
  } else {
#pragma omp parallel for schedule(dynamic, 1) num_threads(threads)
    for (int i = begin; i < end; ++i) carrier.run([&] { body(i); });
  }
  carrier.rethrow();
}

// parallelForDynamic with a work object per thread: every thread of the region makes one
// Context (default-constructed, which must not throw) and hands it to each iteration it
// runs, so what the context holds (work buffers) is allocated once per thread, not once
// per iteration.
template <class Context, class Body>
void parallelForDynamicWith(int begin, int end, Body&& body) {
  static_assert(std::is_nothrow_default_constructible_v<Context>);
  ExceptionCarrier carrier;
#pragma omp parallel
  {
    Context context;
#pragma omp for schedule(dynamic, 1)
    for (int i = begin; i < end; ++i) carrier.run([&] { body(i, context); });
  }
  carrier.rethrow();
}

}  // namespace zv
