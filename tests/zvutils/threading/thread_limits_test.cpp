// limitThreads / restoreThreads: the cap applies to later parallel regions and never raises
// the count; the scope guard restores on every exit path.
#include <gtest/gtest.h>

#include <omp.h>

#include <stdexcept>

#include "tests/support/param_names.h"
#include "platform/omp/thread_count_scope.h"
#include "zvutils/threading/thread_limits.h"

namespace {

// Measures the team that a parallel region really gets. The query must be made inside the region,
// since outside it the answer is 1, and single lets one thread alone write n.
int teamSize() {
  int n = 0;
#pragma omp parallel
  {
#pragma omp single
    n = omp_get_num_threads();
  }
  return n;
}

// capped is the smaller of available and limit, with a limit below 1 counted as 1: 2 and 4 give 2,
// 3 and -2 give 1.
struct LimitCase {
  const char* name;
  int available, limit, capped;
};

class ThreadLimits : public ::testing::TestWithParam<LimitCase> {};

TEST_P(ThreadLimits, LaterRegionsUseTheCapUntilRestored) {
  const LimitCase& c = GetParam();
  zv::ThreadCountScope scope(c.available);
  limitThreads(c.limit);
  EXPECT_EQ(omp_get_max_threads(), c.capped);
  EXPECT_EQ(teamSize(), c.capped);
  // Called while the outer scope is still in force, so the count must return to available.
  restoreThreads();
  EXPECT_EQ(omp_get_max_threads(), c.available);
  EXPECT_EQ(teamSize(), c.available);
}

INSTANTIATE_TEST_SUITE_P(Cases, ThreadLimits,
                         ::testing::Values(LimitCase{"eightAvailable", 8, 4, 4},
                                           LimitCase{"twoAvailable", 2, 4, 2},
                                           LimitCase{"zeroMeansOne", 3, 0, 1},
                                           LimitCase{"negativeMeansOne", 3, -2, 1}),
                         zvtest::ParamName());

TEST(ThreadLimitsScope, RestoresWhenAnExceptionLeavesTheScope) {
  zv::ThreadCountScope scope(6);
  try {
    // Unwinding destroys this guard before the handler is entered, while the outer scope of 6 is
    // still alive.
    zv::ThreadLimitScope limit(4);
    EXPECT_EQ(omp_get_max_threads(), 4);
    throw std::runtime_error("stage failed");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(omp_get_max_threads(), 6);
}

}  // namespace
