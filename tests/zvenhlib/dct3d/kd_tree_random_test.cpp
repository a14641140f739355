// The random numbers of the block matcher's kd-trees: one generator per thread (the C
// library's single locked generator made tiles matched side by side queue on it), draws in
// their stated ranges, and the shuffled index sequence FLANN's samplers take.
#include <gtest/gtest.h>

#include <omp.h>

#include <algorithm>
#include <array>
#include <vector>

#include "zvenhlib/dct3d/kd_tree_random.h"

namespace {

// Seeded alike, two threads draw the same sequence although their draws alternate; with one
// generator shared by the process they would split one sequence between them.
TEST(KdTreeRandom, EachThreadDrawsFromItsOwnGenerator) {
  constexpr int kDraws = 64;
  std::array<std::array<int, kDraws>, 2> draws{};
  int team = 0;
#pragma omp parallel num_threads(2)
  {
    const int t = omp_get_thread_num();
#pragma omp single
    team = omp_get_num_threads();
    flann::seed_random(17u);
#pragma omp barrier
    for (int i = 0; i < kDraws; ++i) {
      if (team == 2) draws[t][i] = flann::rand_int(1000);
#pragma omp barrier
    }
  }
  if (team != 2) GTEST_SKIP() << "no second thread";
  EXPECT_EQ(draws[0], draws[1]);
}

TEST(KdTreeRandom, DrawsStayInTheirRanges) {
  flann::seed_random(3u);
  std::array<int, 7> seen{};
  for (int i = 0; i < 10000; ++i) {
    const int v = flann::rand_int(10, 3);
    ASSERT_GE(v, 3);
    ASSERT_LT(v, 10);
    ++seen[v - 3];
    const double d = flann::rand_double();
    ASSERT_GE(d, 0.0);
    ASSERT_LT(d, 1.0);
  }
  for (int count : seen) EXPECT_GT(count, 1000);  // about 1430 each
}

TEST(KdTreeRandom, UniqueRandomGivesEveryIndexOnce) {
  flann::UniqueRandom order(50);
  std::vector<int> got;
  for (int v = order.next(); v != -1; v = order.next()) got.push_back(v);
  ASSERT_EQ(got.size(), 50u);
  std::sort(got.begin(), got.end());
  for (int i = 0; i < 50; ++i) EXPECT_EQ(got[i], i);
  EXPECT_EQ(order.next(), -1);
}

}  // namespace
