// The primitive layer's switch that fails one call: the chosen call answers the given
// status and writes nothing, the calls before and after it run, and calls are counted.
#include <gtest/gtest.h>

#include <vector>

#include "platform/ipp/ipp_core.h"
#include "platform/ipp/ipp_fail_switch.h"
#include "platform/ipp/ipp_filters.h"
#include "tests/support/param_names.h"

namespace {

constexpr int kW = 9, kH = 5;

struct SwitchedCall {
  const char* name;
  // Runs the primitive from a filled source into dst (kW x kH, step kW).
  IppStatus (*run)(const Ipp8u* src, Ipp8u* dst);
};

const SwitchedCall kCalls[] = {
    {"copy", [](const Ipp8u* s, Ipp8u* d) { return ippiCopy_8u_C1R(s, kW, d, kW, {kW, kH}); }},
    {"set", [](const Ipp8u*, Ipp8u* d) { return ippiSet_8u_C1R(7, d, kW, {kW, kH}); }},
    {"addConstant", [](const Ipp8u* s, Ipp8u* d) { return ippiAddC_8u_C1RSfs(s, kW, 3, d, kW, {kW, kH}, 0); }},
    {"gauss3x3", [](const Ipp8u* s, Ipp8u* d) {
       return ippiFilterGauss_8u_C1R(s + kW + 1, kW, d + kW + 1, kW, {kW - 2, kH - 2}, ippMskSize3x3);
     }},
};

class FailSwitch : public ::testing::TestWithParam<SwitchedCall> {
 protected:
  void TearDown() override { zvIppFailCallAfter(-1, ippStsNoErr); }
};

TEST_P(FailSwitch, FailsTheChosenCallOnlyAndCountsCalls) {
  const SwitchedCall& c = GetParam();
  std::vector<Ipp8u> src(kW * kH);
  for (std::size_t i = 0; i < src.size(); ++i) src[i] = Ipp8u(i * 37 + 11);
  std::vector<Ipp8u> expected(kW * kH, 0xEE);
  ASSERT_EQ(c.run(src.data(), expected.data()), ippStsNoErr);

  for (const IppStatus status : {ippStsMemAllocErr, ippStsSizeErr}) {
    zvIppFailCallAfter(2, status);
    for (int call = 0; call < 4; ++call) {
      std::vector<Ipp8u> dst(kW * kH, 0xEE);
      const IppStatus got = c.run(src.data(), dst.data());
      if (call == 2) {
        EXPECT_EQ(got, status) << c.name;
        EXPECT_EQ(dst, std::vector<Ipp8u>(kW * kH, 0xEE)) << c.name << ": the failed call wrote";
      } else {
        EXPECT_EQ(got, ippStsNoErr) << c.name << " call " << call;
        EXPECT_EQ(dst, expected) << c.name << " call " << call;
      }
    }
    EXPECT_EQ(zvIppCheckedCalls(), 4) << c.name;
  }

  zvIppFailCallAfter(-1, ippStsNoErr);
  std::vector<Ipp8u> dst(kW * kH, 0xEE);
  EXPECT_EQ(c.run(src.data(), dst.data()), ippStsNoErr);
  EXPECT_EQ(zvIppCheckedCalls(), 0) << "an idle switch counts nothing";
}

INSTANTIATE_TEST_SUITE_P(Primitives, FailSwitch, ::testing::ValuesIn(kCalls), zvtest::ParamName());

}  // namespace
