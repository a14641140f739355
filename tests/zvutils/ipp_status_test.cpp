// The engines' check of a primitive's status: errors become the engine's codes as thrown
// ints, warnings and success pass, and a failing primitive inside a parallel loop comes
// out of it as its code.
#include "zvutils/ipp_status.h"

#include <gtest/gtest.h>

#include "platform/ipp/ipp_fail_switch.h"
#include "platform/ipp/ipp_set.h"
#include "tests/support/param_names.h"
#include "zvutils/threading/parallel.h"

namespace {

struct StatusCase {
  const char* name;
  IppStatus status;
  int thrown;  // 0: nothing thrown
};

const StatusCase kStatuses[] = {
    {"success", ippStsNoErr, 0},
    {"divisionByZeroWarning", ippStsDivByZero, 0},
    {"allocation", ippStsMemAllocErr, ERR_SCRATCH_ALLOC},
    {"size", ippStsSizeErr, ERR_PRIMITIVE},
    {"nullPointer", ippStsNullPtrErr, ERR_PRIMITIVE},
    {"step", ippStsStepErr, ERR_PRIMITIVE},
    {"divisionByZeroError", ippStsDivByZeroErr, ERR_PRIMITIVE},
};

class CheckIpp : public ::testing::TestWithParam<StatusCase> {};

TEST_P(CheckIpp, ThrowsTheEngineCodeOfAnError) {
  const StatusCase& c = GetParam();
  int thrown = 0;
  try {
    zv::checkIpp(c.status);
  } catch (int code) {
    thrown = code;
  }
  EXPECT_EQ(thrown, c.thrown);
}

INSTANTIATE_TEST_SUITE_P(Statuses, CheckIpp, ::testing::ValuesIn(kStatuses), zvtest::ParamName());

TEST(CheckIpp, AFailedPrimitiveInAParallelLoopComesOutAsItsCode) {
  std::vector<Ipp8u> rows(64 * 16, 0);
  zvIppFailCallAfter(5, ippStsMemAllocErr);
  int thrown = 0;
  try {
    zv::parallelFor(0, 16, [&](int y) { zv::checkIpp(ippiSet_8u_C1R(9, rows.data() + 64 * y, 64, {64, 1})); });
  } catch (int code) {
    thrown = code;
  }
  zvIppFailCallAfter(-1, ippStsNoErr);
  EXPECT_EQ(thrown, ERR_SCRATCH_ALLOC);
}

}  // namespace
