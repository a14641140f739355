// The export sweep bounds a case by the processor time of its call, not by the wall time:
// a call that only waits passes however long the machine keeps it waiting, a call that
// works past the bound fails, and a call that waits past the hang limit fails.
#include "tests/support/export_sweep.h"
#include "tests/support/scoped_env.h"

#include <gtest/gtest-spi.h>

#include <string>
#include <thread>

namespace {

using namespace zvtest::sweep;

double threadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

// A call that does nothing but wait, as a call does on a machine other tests load.
Outcome waits(double seconds) {
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  return succeeded();
}

// A call that works for its own processor time, however the machine shares it out.
Outcome works(double seconds) {
  const double start = threadCpuSeconds();
  volatile double sink = 0;
  while (threadCpuSeconds() - start < seconds) sink = sink + 1;
  return succeeded();
}

Export oneArgument(std::function<Outcome(const Args&)> call) { return {"probe", {floatArg("x", 1)}, std::move(call)}; }

// The sweep's failures whose message holds `what`, and all of them.
struct Failures {
  int matching = 0, all = 0;
};
Failures sweepFailures(const Export& e, const CaseLimits& limits, const std::string& what) {
  ::testing::TestPartResultArray results;
  {
    ::testing::ScopedFakeTestPartResultReporter reporter(
        ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
    run(e, limits);
  }
  Failures f;
  for (int k = 0; k < results.size(); ++k) {
    if (!results.GetTestPartResult(k).failed()) continue;
    ++f.all;
    f.matching += std::string(results.GetTestPartResult(k).message()).find(what) != std::string::npos;
  }
  return f;
}

TEST(ExportSweepLimits, WaitingLongerThanTheProcessorBoundPasses) {
  const Failures f = sweepFailures(oneArgument([](const Args&) { return waits(0.02); }), {0.005, 60}, "seconds");
  EXPECT_EQ(f.all, 0);
}

TEST(ExportSweepLimits, WorkingPastTheProcessorBoundFails) {
  const Failures f = sweepFailures(oneArgument([](const Args& a) { return a.at("x") == 1 ? succeeded() : works(0.02); }),
                                   {0.005, 60}, "processor seconds");
  EXPECT_GT(f.matching, 0);
  EXPECT_EQ(f.matching, f.all);
}

TEST(ExportSweepLimits, WaitingPastTheHangLimitFails) {
  const Failures f = sweepFailures(oneArgument([](const Args& a) { return a.at("x") == 1 ? succeeded() : waits(0.02); }),
                                   {60, 0.005}, "wall seconds");
  EXPECT_GT(f.matching, 0);
  EXPECT_EQ(f.matching, f.all);
}

TEST(ExportSweepLimits, DefaultBoundGrowsWithTheThreadsACallMayUse) {
  zvtest::ScopedEnv env;
  env.set("OMP_NUM_THREADS", "1");
  const double perThread = defaultCaseLimits().cpuSeconds;
  env.set("OMP_NUM_THREADS", "4");
  EXPECT_DOUBLE_EQ(defaultCaseLimits().cpuSeconds, 4 * perThread);
}

}  // namespace
