// Memory budget from injected figures: the smallest of the three figures in units of
// 1300 bytes, capped at 3,500,000; 0 when the query fails.
#include "tests/support/param_names.h"
#include "zvutils/memory_budget.h"

#include <gtest/gtest.h>

#include "platform/win/system.h"
#include "tests/support/base_revision_scope.h"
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

}  // namespace
