#include "zvutils/parallel.h"

#include <gtest/gtest.h>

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
  EXPECT_THROW(zv::parallelFor(0, 8, [](int i) { if (i % 2) throw std::runtime_error("x"); }, 4),
               std::runtime_error);
}

TEST(ParallelFor, EmptyRangeRunsNothing) {
  bool ran = false;
  zv::parallelFor(5, 5, [&](int) { ran = true; });
  EXPECT_FALSE(ran);
}
