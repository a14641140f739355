/*
 * Runs the parallel loop helpers over small index ranges and checks that each index is visited
 * once, that an exception thrown in a body reaches the caller, and that an empty range runs
 * nothing. Counts shared between threads are kept in one vector element per index or in atomics.
 * The context tests share a static counter, so the test that measures it resets it first.
 */
#include "zvutils/threading/parallel.h"

#include <gtest/gtest.h>

#include <omp.h>

#include <atomic>
#include <stdexcept>
#include <vector>

TEST(ParallelFor, VisitsEveryIndexOnce) {
  std::vector<int> hits(1000, 0);
  zv::parallelFor(0, 1000, [&](int i) { hits[i] += 1; });
  for (int h : hits) EXPECT_EQ(h, 1);
}

TEST(ParallelFor, CarriesIntegerExceptionOutOfTheLoop) {
  std::atomic<int> done{0};
  try {
    zv::parallelFor(0, 64, [&](int i) {
      // Index 17 leaves before the increment, so at most 63 of the 64 iterations can be counted.
      if (i == 17) throw 104;
      ++done;
    });
    FAIL() << "no exception";
  } catch (int code) {
    EXPECT_EQ(code, 104);
  }
  EXPECT_LT(done.load(), 64);
}

TEST(ParallelFor, CarriesStandardExceptionWithFixedThreadCount) {
  // The odd indices 1, 3, 5 and 7 all throw, so several of the four threads may fail at once; the
  // caller must still get one exception.
  EXPECT_THROW(zv::parallelFor(0, 8, [](int i) { if (i % 2) throw std::runtime_error("x"); }, 4),
               std::runtime_error);
}

TEST(ParallelFor, EmptyRangeRunsNothing) {
  bool ran = false;
  zv::parallelFor(5, 5, [&](int) { ran = true; });
  EXPECT_FALSE(ran);
}

// A context per thread: no more contexts than threads, each iteration run once with one of
// them, and a context's earlier iterations are visible to its later ones.
struct CountingContext {
  static inline std::atomic<int> made{0};
  int runs = 0;
  CountingContext() noexcept { ++made; }
};

TEST(ParallelForDynamicWith, OneContextPerThreadReusedAcrossIterations) {
  CountingContext::made = 0;
  std::vector<int> hits(200, 0);
  std::atomic<int> firstRuns{0};
  zv::parallelForDynamicWith<CountingContext>(0, 200, [&](int i, CountingContext& c) {
    hits[i] += 1;
    ++c.runs;
    // Counts the contexts that ran at least one iteration. A thread may build a context and get no
    // index, so this can be below the number made.
    if (c.runs == 1) ++firstRuns;
  });
  for (int h : hits) EXPECT_EQ(h, 1);
  EXPECT_GE(firstRuns.load(), 1);
  EXPECT_LE(firstRuns.load(), CountingContext::made.load());
  EXPECT_LE(CountingContext::made.load(), omp_get_max_threads());
}

TEST(ParallelForDynamicWith, CarriesTheExceptionOutOfTheLoop) {
  EXPECT_THROW(zv::parallelForDynamicWith<CountingContext>(0, 50, [](int i, CountingContext&) {
                 if (i == 9) throw std::runtime_error("x");
               }),
               std::runtime_error);
}
