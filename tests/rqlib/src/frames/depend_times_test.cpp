// The time rules: the 2x window around the nearest source frame, the deinterlacing
// window around the requested field with its parity, the base rule's refusal, a period
// that never reaches a division, and slots beyond the 32-bit time range.
#include "frames/depend_times.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <limits>
#include <string>

#include "frames/frame_codes.h"
#include "tests/support/param_names.h"

namespace {

struct WindowRow {
  std::string name;
  int32_t t;
  int32_t parity;  // -1: not set by the rule
  std::array<int32_t, 7> times;
};

std::array<int32_t, 7> from(int32_t start, int32_t step, int n) {
  std::array<int32_t, 7> out{};
  for (int k = 0; k < 7; ++k) out[k] = k < n ? start + k * step : TIME_NONE;
  return out;
}

const WindowRow k2XRows[] = {
    {"t20_halfway_belongs_to_earlier", 20, -1, from(-120, 40, 7)},
    {"t21_centres_on_40", 21, -1, from(-80, 40, 7)},
    {"t400_on_a_frame", 400, -1, from(280, 40, 7)},
    {"t439_centres_on_440", 439, -1, from(320, 40, 7)},
    {"t0", 0, -1, from(-120, 40, 7)},
};

class DependTimes2XWindow : public ::testing::TestWithParam<WindowRow> {};

TEST_P(DependTimes2XWindow, CentresOnTheNearestSourceFrame) {
  DependTimes2X rule(40);
  EXPECT_EQ(rule.count, 7);
  ASSERT_EQ(rule.computeTimes(GetParam().t), 0);
  for (int k = 0; k < 7; ++k) EXPECT_EQ(rule.times[k], GetParam().times[k]) << "slot " << k;
  for (int k = 7; k < DependTimes::kCapacity; ++k) EXPECT_EQ(rule.times[k], TIME_NONE);
}

INSTANTIATE_TEST_SUITE_P(Period40, DependTimes2XWindow, ::testing::ValuesIn(k2XRows), zvtest::ParamName());

const WindowRow kDIRows[] = {
    {"t400_first_field", 400, 1, from(320, 40, 5)},
    {"t420_second_field", 420, 0, from(320, 40, 5)},
    {"t430_next_first_field", 430, 1, from(360, 40, 5)},
    {"t409_still_first_field", 409, 1, from(320, 40, 5)},
    {"t410_second_field_starts", 410, 0, from(320, 40, 5)},
    {"t429_second_field_ends", 429, 0, from(320, 40, 5)},
};

class DependTimesDIWindow : public ::testing::TestWithParam<WindowRow> {};

TEST_P(DependTimesDIWindow, FiveFramesAroundTheField) {
  DependTimesDI rule(40);
  EXPECT_EQ(rule.count, 5);
  ASSERT_EQ(rule.computeTimes(GetParam().t), 0);
  EXPECT_EQ(rule.parity, GetParam().parity);
  for (int k = 0; k < 7; ++k) EXPECT_EQ(rule.times[k], GetParam().times[k]) << "slot " << k;
}

INSTANTIATE_TEST_SUITE_P(Period40, DependTimesDIWindow, ::testing::ValuesIn(kDIRows), zvtest::ParamName());

TEST(DependTimes, BaseRuleIsNotImplemented) {
  DependTimes rule(3, 40);
  EXPECT_EQ(rule.computeTimes(400), REZ_NOT_IMPLEMENTED);
  for (int32_t t : rule.times) EXPECT_EQ(t, TIME_NONE);
}

TEST(DependTimes, PeriodBelowOneKeepsTheOldPeriod) {
  DependTimes2X rule(40);
  EXPECT_FALSE(rule.setPeriod(0));
  EXPECT_FALSE(rule.setPeriod(-40));
  EXPECT_EQ(rule.period(), 40);
  EXPECT_TRUE(rule.setPeriod(20));
  EXPECT_EQ(rule.period(), 20);
  ASSERT_EQ(rule.computeTimes(400), 0);
  EXPECT_EQ(rule.times[0], 340);
  // A rule built with no usable period still never divides by zero.
  DependTimesDI broken(0);
  EXPECT_EQ(broken.period(), 1);
  EXPECT_EQ(broken.computeTimes(7), 0);
}

TEST(DependTimes, SlotsBeyondTheTimeRangeStayEmpty) {
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  DependTimes2X rule(40);
  ASSERT_EQ(rule.computeTimes(kMax - 5), 0);
  // kMax - 5 lies 2 past a multiple of 40: the window starts three periods before that.
  const int64_t start = (static_cast<int64_t>(kMax - 5) / 40 - 3) * 40;
  for (int k = 0; k < 7; ++k) {
    const int64_t t = start + 40LL * k;
    EXPECT_EQ(rule.times[k], t <= kMax ? static_cast<int32_t>(t) : TIME_NONE) << "slot " << k;
  }
  EXPECT_EQ(rule.times[6], TIME_NONE);
  constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
  DependTimesDI di(40);
  ASSERT_EQ(di.computeTimes(kMin + 3), 0);
  EXPECT_EQ(di.times[0], TIME_NONE);
  EXPECT_NE(di.times[4], TIME_NONE);
}

}  // namespace
