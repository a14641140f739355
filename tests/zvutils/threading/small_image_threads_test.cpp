// The thread count of a call sized to its image: a thread per kPixelsPerThread pixels, at
// least one, never more than were available, and the caller's count back afterwards.
#include <gtest/gtest.h>

#include <omp.h>

#include "tests/support/param_names.h"
#include "platform/omp/thread_count_scope.h"
#include "zvutils/threading/small_image_threads.h"

namespace {

struct SizeCase {
  const char* name;
  int width, height, available, threads;
};

class SmallImageThreads : public ::testing::TestWithParam<SizeCase> {};

TEST_P(SmallImageThreads, GiveEachThreadEnoughPixelsAndRestore) {
  const SizeCase& c = GetParam();
  zv::ThreadCountScope scope(c.available);
  {
    const zv::SmallImageThreads threads(c.width, c.height);
    EXPECT_EQ(omp_get_max_threads(), c.threads);
  }
  EXPECT_EQ(omp_get_max_threads(), c.available);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SmallImageThreads,
    ::testing::Values(SizeCase{"tinyImageOneThread", 40, 30, 8, 1}, SizeCase{"zeroSizeOneThread", 0, 0, 8, 1},
                      SizeCase{"negativeSizeOneThread", -5, 30, 8, 1},
                      SizeCase{"twoTilesTwoThreads", 256, 512, 8, 2},
                      SizeCase{"photoTakesAll", 6000, 4000, 8, 8},
                      SizeCase{"neverMoreThanAvailable", 6000, 4000, 3, 3},
                      SizeCase{"hugeSizeNoOverflow", 2147483647, 2147483647, 4, 4}),
    zvtest::ParamName());

}  // namespace
