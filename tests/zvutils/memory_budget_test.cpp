// Memory budget from injected figures: the smallest of the three figures in units of
// 1300 bytes, capped at 3,500,000; 0 when the query fails.
#include "tests/support/param_names.h"
#include "zvutils/memory_budget.h"

#include <gtest/gtest.h>

#include "platform/win/system.h"
#include "tests/support/base_revision_scope.h"
#include "tests/support/scoped_env.h"
#include "tests/support/soft_address_limit.h"
#include "tests/support/param_names.h"

namespace {

constexpr std::uint64_t GiB = std::uint64_t(1) << 30;

MemoryFigures g_figures;
bool injected(MemoryFigures* out) {
  *out = g_figures;
  return true;
}
bool failing(MemoryFigures*) { return false; }

struct BudgetCase {
  const char* name;
  MemoryFigures figures;
  int expected;
};

class MemBudget : public zvtest::SecondRevisionTest, public ::testing::WithParamInterface<BudgetCase> {
protected:
  void TearDown() override { setMemoryQuery(nullptr); }
};

TEST_P(MemBudget, SmallestFigureOver1300Capped) {
  g_figures = GetParam().figures;
  setMemoryQuery(injected);
  EXPECT_EQ(memBudget(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MemBudget,
    ::testing::Values(BudgetCase{"sixteenGiB", {16 * GiB, 12 * GiB, 64 * GiB, 128 * GiB}, 3500000},
                      BudgetCase{"twoGiBPageFile", {16 * GiB, 12 * GiB, 2 * GiB, 128 * GiB}, 1651910},
                      BudgetCase{"smallPhysical", {GiB, GiB, 8 * GiB, 128 * GiB}, 825955},
                      BudgetCase{"smallVirtual", {16 * GiB, 12 * GiB, 8 * GiB, 1300 * 1000}, 1000},
                      BudgetCase{"justUnderOneUnit", {1299, 1299, 1299, 1299}, 0},
                      BudgetCase{"availPhysIgnored", {16 * GiB, 1, 64 * GiB, 128 * GiB}, 3500000},
                      BudgetCase{"eightPhysSixCommitCapped", {8 * GiB, 4 * GiB, 6 * GiB, 100 * GiB}, 3500000},
                      BudgetCase{"eightPhysTwoCommit", {8 * GiB, 4 * GiB, 2 * GiB, 100 * GiB}, 1651910}),
    zvtest::ParamName());

TEST(MemBudgetFailure, FailedQueryGivesZero) {
  setMemoryQuery(failing);
  EXPECT_EQ(memBudget(), 0);
  double p = -1, v = -1;
  EXPECT_EQ(memStatus(&p, &v), 0);
  setMemoryQuery(nullptr);
}

TEST(MemStatus, ReportsAvailablePhysicalAndVirtual) {
  g_figures = {16 * GiB, 3 * GiB, 5 * GiB, 7 * GiB};
  setMemoryQuery(injected);
  double p = 0, v = 0;
  EXPECT_NE(memStatus(&p, &v), 0);
  EXPECT_EQ(p, double(3 * GiB));
  EXPECT_EQ(v, double(7 * GiB));
  setMemoryQuery(nullptr);
}

// The available address space is what the limit leaves beside what the process maps, not
// the limit itself (GlobalMemoryStatusEx's available virtual space).
TEST(SystemMemoryQuery, AvailableAddressSpaceIsWhatTheLimitLeaves) {
  const std::uint64_t mapped = zvwin::addressSpace().mapped;
  const rlim_t limit = rlim_t(mapped) + (rlim_t(1) << 39);
  const zvtest::SoftAddressLimit scope(limit);
  ASSERT_TRUE(scope.set());
  MemoryFigures m{};
  ASSERT_TRUE(systemMemoryQuery(&m));
  EXPECT_LT(m.availVirtual, std::uint64_t(limit));
  EXPECT_NEAR(double(m.availVirtual), double(zvwin::addressSpace().left()), 64.0 * 1048576.0);
}

TEST(SystemMemoryQuery, ReadsThisMachine) {
  MemoryFigures m{};
  ASSERT_TRUE(systemMemoryQuery(&m));
  EXPECT_GT(m.totalPhys, 0u);
  EXPECT_LE(m.availPhys, m.totalPhys);
  EXPECT_GT(m.availVirtual, 0u);
  EXPECT_GE(memBudget(), 0);
}

struct StackCase {
  const char* name;
  const char* stackSize;  // OMP_STACKSIZE
  double roomInStacks;    // beside the reserve, in workers' stacks (each 64 KB more than its size)
  int wanted, expected;
};

class ThreadsWhoseStacksFit : public ::testing::TestWithParam<StackCase> {};

// Under a limit a call runs on the calling thread and as many workers as the space left holds
// beside the reserve (the stack size as OMP_STACKSIZE gives it), never more than it wants and
// never fewer than one; without a limit, what it wants.
TEST_P(ThreadsWhoseStacksFit, AsManyWorkersAsTheirStacksFit) {
  const StackCase& c = GetParam();
  zvtest::ScopedEnv env;
  env.set("OMP_STACKSIZE", std::string(c.stackSize));
  env.set("GOMP_STACKSIZE", std::nullopt);
  // A worker: its stack, guard and bookkeeping, and the 64 MB heap the C library reserves.
  const double stack = 16.0 * 1048576.0 + 65536.0 + 64.0 * 1048576.0, reserve = 32.0 * 1048576.0;
  const double mapped = double(zvwin::addressSpace().mapped);
  const zvtest::SoftAddressLimit scope(rlim_t(mapped + reserve + c.roomInStacks * stack));
  ASSERT_TRUE(scope.set());
  EXPECT_EQ(threadsWhoseStacksFit(c.wanted, reserve), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, ThreadsWhoseStacksFit,
                         ::testing::Values(StackCase{"threeWorkersFit", "16M", 3.5, 15, 4},
                                           StackCase{"fewerWanted", "16M", 3.5, 2, 2},
                                           StackCase{"kilobytesByDefault", "16384", 3.5, 15, 4},
                                           StackCase{"noRoomOneThread", "16M", 0.0, 15, 1},
                                           StackCase{"noneWantedOneThread", "16M", 3.5, 0, 1}),
                         zvtest::ParamName());

TEST(ThreadsWhoseStacksFitUnlimited, WhatTheCallWants) {
  const zvtest::SoftAddressLimit none(RLIM_INFINITY);
  if (!none.set()) GTEST_SKIP() << "the hard limit holds: no unlimited case";
  EXPECT_EQ(threadsWhoseStacksFit(15, 32.0 * 1048576.0), 15);
}

}  // namespace
