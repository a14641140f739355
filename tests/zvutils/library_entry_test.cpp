// Library entry: the set-up results, and the load sequence's effects on the loading
// thread (flush-to-zero and denormals-are-zero) and on the library's base revision.
#include "zvutils/library_entry.h"

#include <gtest/gtest.h>
#include <xmmintrin.h>

#include <thread>

#include "tests/support/param_names.h"
#include "zvutils/progress.h"

namespace {

// Checks that the set-up calls answer 0 for each listed mask, then runs libraryAttach on a thread
// of its own. The two bits belong to MXCSR, the SSE control register that each thread has for
// itself, so the loader's copy must change while the main thread's stays as it was. The progress
// state is filled before the attach and read after the join.
constexpr unsigned kFlushToZero = 1u << 15;
constexpr unsigned kDenormalsAreZero = 1u << 6;

struct SetupCase {
  int mask;
  int setup, debug;
};

class SetupResults : public ::testing::TestWithParam<SetupCase> {};

TEST_P(SetupResults, TraceBackEndAnswers) {
  EXPECT_EQ(zv::setupLib(GetParam().mask, "/tmp"), GetParam().setup);
  EXPECT_EQ(zv::setupLib(GetParam().mask, nullptr), GetParam().setup);
  EXPECT_EQ(zv::debugTrace(GetParam().mask, nullptr), GetParam().debug);
}

// The smallest int is written as a subtraction because 2147483648 does not fit an int.
INSTANTIATE_TEST_SUITE_P(Masks, SetupResults,
                         ::testing::Values(SetupCase{-1, 0, 0}, SetupCase{3, 0, 0}, SetupCase{0, 0, 0},
                                           SetupCase{-2147483647 - 1, 0, 0}), zvtest::ParamName());

TEST(LibraryAttach, SetsFloatModesOnTheCallingThreadOnly) {
  const unsigned mainBefore = _mm_getcsr();
  unsigned before = 0, after = 0;
  zv::BaseRevision installed{};
  // Non-empty values go in first, so the zeros read at the end must come from the attach.
  progressInit([](int, int, void*) { return 1; }, nullptr, 100, 7);
  std::thread loader([&] {
    // A new thread can start with its creator's modes; with a bit already set, the checks on after
    // would prove nothing.
    _mm_setcsr(_mm_getcsr() & ~(kFlushToZero | kDenormalsAreZero));
    before = _mm_getcsr();
    zv::libraryAttach(zv::kBaseRev2);
    after = _mm_getcsr();
    installed = zv::baseRevision();
  });
  // The lambda writes before, after and installed by reference, so they may be read only once the
  // thread has ended.
  loader.join();
  EXPECT_EQ(before & (kFlushToZero | kDenormalsAreZero), 0u);
  EXPECT_EQ(after & kFlushToZero, kFlushToZero);
  EXPECT_EQ(after & kDenormalsAreZero, kDenormalsAreZero);
  EXPECT_EQ(_mm_getcsr(), mainBefore);
  EXPECT_EQ(installed.iccOrder, zv::kBaseRev2.iccOrder);
  EXPECT_EQ(installed.iccSetupFailureResult, zv::kBaseRev2.iccSetupFailureResult);
  // The progress state starts from nothing.
  const ProgressState state = progressState();
  EXPECT_EQ(state.callback, nullptr);
  EXPECT_EQ(state.current, 0);
  EXPECT_EQ(state.total, 0);
  EXPECT_EQ(state.step, 0);
  zv::installBaseRevision(zv::kBaseRev1);
  zv::libraryDetach();
}

}  // namespace
