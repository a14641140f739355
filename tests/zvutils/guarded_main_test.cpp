// The guard of every program's main: whatever escapes the body ends as one line
// "PROGRAM: REASON" on standard error and status 2; a body that returns keeps its status.
#include "zvutils/guarded_main.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "tests/support/param_names.h"

namespace {

// Runs throwing bodies through zv::runGuardedMain under a stderr capture and compares the status
// and the full text, then checks that returned statuses 0 and 1 pass through unchanged.
struct GuardCase {
  const char* label;
  void (*fail)();
  const char* message;
};

class GuardedMain : public ::testing::TestWithParam<GuardCase> {};

TEST_P(GuardedMain, AnEscapingFailureIsReportedWithStatusTwo) {
  ::testing::internal::CaptureStderr();
  const int status = zv::runGuardedMain("zvprog", [this] {
    GetParam().fail();
    return 0;
  });
  EXPECT_EQ(status, 2);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), GetParam().message);
}

// bad_alloc is a std::exception as well, yet it has to end in the same fixed text as a thrown
// ERR_IMAGE_ALLOC, so it needs handling ahead of the general what() case. The double matches no
// int handler, as catch clauses do not convert numbers, and so needs a catch-all.
INSTANTIATE_TEST_SUITE_P(
    Cases, GuardedMain,
    ::testing::Values(GuardCase{"outOfMemory", [] { throw std::bad_alloc(); }, "zvprog: not enough memory\n"},
                      GuardCase{"libraryError", [] { throw std::runtime_error("bad header"); }, "zvprog: bad header\n"},
                      GuardCase{"engineOutOfMemory", [] { throw ERR_IMAGE_ALLOC; }, "zvprog: not enough memory\n"},
                      GuardCase{"engineCode", [] { throw ERR_PRIMITIVE; }, "zvprog: stopped by an engine failure (105)\n"},
                      GuardCase{"anythingElse", [] { throw 7.0; }, "zvprog: stopped by an unexpected failure\n"}),
    zvtest::ParamName());

TEST(GuardedMainStatus, ABodyThatReturnsKeepsItsStatus) {
  EXPECT_EQ(zv::runGuardedMain("zvprog", [] { return 0; }), 0);
  EXPECT_EQ(zv::runGuardedMain("zvprog", [] { return 1; }), 1);
}

}  // namespace
