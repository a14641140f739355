// The deinterlace core's plan: switches and bases from the balance, error scales of the
// directional and motion candidates, saturation instead of wrap-around, and the motion
// candidates' fields and offsets.
#include "di/deinterlace_plan.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/param_names.h"

namespace {

using zvdi::Depth;

struct SettingsRow {
  std::string name;
  Depth depth;
  float sigma, balance;
  bool directional, motion;
  int dirBase, motionBase, allowance;
};
class PlanSettingsTest : public ::testing::TestWithParam<SettingsRow> {};

TEST_P(PlanSettingsTest, FollowsTheBalance) {
  const SettingsRow& r = GetParam();
  const zvdi::PlanSettings s = zvdi::planSettings(r.sigma, r.balance, r.depth);
  EXPECT_EQ(s.directional, r.directional);
  EXPECT_EQ(s.motion, r.motion);
  EXPECT_EQ(s.dirBase, r.dirBase);
  EXPECT_EQ(s.motionBase, r.motionBase);
  EXPECT_EQ(s.allowance, r.allowance);
}
INSTANTIATE_TEST_SUITE_P(
    Balances, PlanSettingsTest,
    ::testing::Values(SettingsRow{"half_8bit", Depth::Byte, 10.7f, 0.5f, true, true, 64, 64, 10},
                      SettingsRow{"half_16bit", Depth::Short, 1000.5f, 0.5f, true, true, 64, 64, 1000},
                      SettingsRow{"motion_only", Depth::Byte, 3.f, 1.0f, false, true, 128, 64, 3},
                      SettingsRow{"directional_only", Depth::Byte, 3.f, 0.0f, true, false, 64, 128, 3},
                      SettingsRow{"mostly_directional", Depth::Byte, 3.f, 0.25f, true, true, 64, 96, 3},
                      SettingsRow{"mostly_motion", Depth::Byte, 3.f, 0.75f, true, true, 96, 64, 3},
                      SettingsRow{"just_below_0_95", Depth::Byte, 3.f, 0.949f, true, true, 121, 64, 3},
                      SettingsRow{"just_above_0_05", Depth::Byte, 3.f, 0.051f, true, true, 64, 121, 3},
                      // An allowance from sigma 256 and more saturates instead of wrapping to 0.
                      SettingsRow{"sigma_300_8bit", Depth::Byte, 300.f, 0.5f, true, true, 64, 64, 255},
                      SettingsRow{"sigma_256_8bit", Depth::Byte, 256.f, 0.5f, true, true, 64, 64, 255},
                      SettingsRow{"sigma_300_16bit", Depth::Short, 300.f, 0.5f, true, true, 64, 64, 300},
                      SettingsRow{"sigma_huge_16bit", Depth::Short, 1e6f, 0.5f, true, true, 64, 64, 32767}),
    zvtest::ParamName());

struct ScaleRow {
  std::string name;
  Depth depth;
  float balance;
  std::vector<int> scales;  // offsets -2 .. 2
};
class DirectionalScaleTest : public ::testing::TestWithParam<ScaleRow> {};

TEST_P(DirectionalScaleTest, ScalesEachOffset) {
  const ScaleRow& r = GetParam();
  const auto c = zvdi::directionalCandidates(zvdi::planSettings(1.f, r.balance, r.depth), r.depth);
  ASSERT_EQ(c.size(), 5u);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(c[i].m, i - 2);
    EXPECT_EQ(c[i].scale, r.scales[i]) << "offset " << i - 2;
  }
}
INSTANTIATE_TEST_SUITE_P(
    Balances, DirectionalScaleTest,
    // 64 leaves an error as it is; 1.1 x 64 + 0.499 -> 70; 1.1 x 115 + 0.499 just below 127.
    ::testing::Values(ScaleRow{"half_8bit", Depth::Byte, 0.5f, {70, 64, 64, 64, 70}},
                      ScaleRow{"half_16bit", Depth::Short, 0.5f, {70, 64, 64, 64, 70}},
                      ScaleRow{"motion_heavy_8bit", Depth::Byte, 0.9f, {126, 115, 115, 115, 126}},
                      ScaleRow{"motion_heavy_16bit", Depth::Short, 0.9f, {126, 115, 115, 115, 126}}),
    zvtest::ParamName());

TEST(DeinterlacePlan, ErrorScalesSaturate) {
  EXPECT_EQ(zvdi::errorScale(3.0, 128, Depth::Byte), 255);
  EXPECT_EQ(zvdi::errorScale(3.0, 128, Depth::Short), 384);
  EXPECT_EQ(zvdi::errorScale(1000.0, 128, Depth::Short), 32767);
}

struct CountRow {
  std::string name;
  int reach;
  std::size_t wholeRow;
};
class MotionPlanTest : public ::testing::TestWithParam<CountRow> {};

// The candidates around a displacement: their count, and each velocity's fields lying
// on one straight track through the pixel (A and D opposite, B twice as far as A, or the
// sub-row ones' same-parity fields at two and four intervals).
TEST_P(MotionPlanTest, CandidatesFollowTheirVelocities) {
  const CountRow& r = GetParam();
  const zvdi::PlanSettings s = zvdi::planSettings(1.f, 0.5f, Depth::Byte);
  const int dx = 2, dy = -1;
  const auto c = zvdi::motionCandidates(s, dx, dy, r.reach, Depth::Byte);
  ASSERT_EQ(c.size(), r.wholeRow + 16);
  for (std::size_t n = 0; n < r.wholeRow; ++n) {
    const auto& m = c[n];
    EXPECT_EQ(m.a.time, n % 2 == 0 ? -1 : 1);
    EXPECT_EQ(m.b.time, 2 * m.a.time);
    EXPECT_EQ(m.d.time, -m.a.time);
    EXPECT_EQ(m.b.dx, 2 * m.a.dx);
    EXPECT_EQ(m.b.dy, 2 * m.a.dy);
    EXPECT_EQ(m.d.dx, -m.a.dx);
    EXPECT_EQ(m.d.dy, -m.a.dy);
  }
  // The first pair: k = -reach, i = -2; the centre pair follows the displacement.
  EXPECT_EQ(c[0].a.dx, -(dx + r.reach));
  EXPECT_EQ(c[0].a.dy, -(dy + 2));
  const std::size_t centre = r.wholeRow / 2 - 1;  // k = 0, i = 0, backward
  EXPECT_EQ(c[centre].a.dx, -dx);
  EXPECT_EQ(c[centre].a.dy, -dy);
  EXPECT_EQ(c[centre + 1].a.dx, dx);
  EXPECT_EQ(c[centre].scale, 91);  // sqrt(2) x 64
  for (std::size_t n = r.wholeRow; n < c.size(); ++n) {
    const auto& m = c[n];
    EXPECT_EQ(std::abs(m.a.time), 2);
    EXPECT_EQ(m.b.time, 2 * m.a.time);
    EXPECT_EQ(m.d.time, -m.a.time);
  }
  // i = -3, j = 0 backward: A = F-2 at (x - 3 - 2dx, y - 2dy), B = F-4 at (x - 6 - 4dx,
  // y - 4dy - 1), D = F+2 at (x + 2dx + 3, y + 2dy + 1); scale sqrt(1.21 + 1) x 64.
  const auto& first = c[r.wholeRow];
  EXPECT_EQ(first.a.dx, -3 - 2 * dx);
  EXPECT_EQ(first.a.dy, -2 * dy);
  EXPECT_EQ(first.b.dx, -6 - 4 * dx);
  EXPECT_EQ(first.b.dy, -4 * dy - 1);
  EXPECT_EQ(first.d.dx, 2 * dx + 3);
  EXPECT_EQ(first.d.dy, 2 * dy + 1);
  EXPECT_EQ(first.scale, 95);
  // The largest whole-row factor: |k| = reach, |i| = 2.
  const double fk = r.reach == 4 ? 1.15 : 1.1;
  EXPECT_EQ(c[0].scale, int(std::sqrt(fk * fk + 1.05 * 1.05) * 64 + 0.499));
}
INSTANTIATE_TEST_SUITE_P(Reaches, MotionPlanTest,
                         ::testing::Values(CountRow{"one_plane", 3, 70}, CountRow{"three_planes", 4, 90}),
                         zvtest::ParamName());

}  // namespace
