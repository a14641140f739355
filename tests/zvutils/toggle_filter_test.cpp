// Toggle contrast: columns with known results (snap to the nearer plateau, ties to the
// maximum, sharp steps kept), the radius clamp, and a random plane against a plain
// per-pixel reference of the same passes.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "tests/support/base_revision_scope.h"
#include "tests/support/param_names.h"
#include "zvutils/img_filters.h"

namespace {

// The columns are constant, so vertical neighbours never change a maximum or minimum, and the
// expected result can be given as one value per column.
struct ColumnCase {
  const char* name;
  std::vector<float> columns;  // every column constant
  int radius;
  std::vector<float> expected;
};

class ToggleColumns : public zvtest::SecondRevisionTest,
                      public ::testing::WithParamInterface<ColumnCase> {};

TEST_P(ToggleColumns, EachColumnSnaps) {
  const ColumnCase& c = GetParam();
  const int w = int(c.columns.size()), h = 5;
  GIMG<float> img(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) img.row(y)[x] = c.columns[x];
  // The plane is filtered in place, and the call answers 1 even for radius 0 or below, where the
  // values must stay as they are.
  EXPECT_EQ(toggleFilter(img, c.radius), 1);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) ASSERT_EQ(img.row(y)[x], c.expected[x]) << "x " << x << " y " << y;
}

// The middle value 0.3 lies between a minimum of 0 and a maximum of 1; the distance 0.7 to the
// maximum is larger than 0.3, so it becomes 0. At 0.5 the distances are equal and the maximum
// wins. In rampSnaps, 0.3 is 0.6 below the maximum 0.9 but 0.2 above the minimum 0.1, so it falls
// to 0.1, while 0.8 rises to 0.9.
INSTANTIATE_TEST_SUITE_P(
    Cases, ToggleColumns,
    ::testing::Values(
        ColumnCase{"nearerToMinimum", {0, 0, 0.3f, 1, 1}, 1, {0, 0, 0, 1, 1}},
        ColumnCase{"tieGoesToMaximum", {0, 0, 0.5f, 1, 1}, 1, {0, 0, 1, 1, 1}},
        ColumnCase{"nearerToMaximum", {0, 0, 0.7f, 1, 1}, 1, {0, 0, 1, 1, 1}},
        ColumnCase{"sharpStepKept", {0, 0, 0, 1, 1, 1}, 2, {0, 0, 0, 1, 1, 1}},
        // A two-pixel ramp between plateaus: both ends snap outwards.
        ColumnCase{"rampSnaps", {0.1f, 0.1f, 0.1f, 0.3f, 0.8f, 0.9f, 0.9f, 0.9f}, 2,
                   {0.1f, 0.1f, 0.1f, 0.1f, 0.9f, 0.9f, 0.9f, 0.9f}},
        ColumnCase{"radiusZero", {0, 0.4f, 1}, 0, {0, 0.4f, 1}},
        ColumnCase{"radiusNegative", {0, 0.4f, 1}, -3, {0, 0.4f, 1}}),
    zvtest::ParamName());

// The same passes written pixel by pixel.
std::vector<float> referenceToggle(const std::vector<float>& src, int w, int h, int n) {
  // Runs n passes of a 3x3 maximum or minimum. Each pass widens the reach by one pixel, so n
  // passes cover a square of side 2n + 1 around a pixel far enough from the border.
  auto passes = [&](bool dilate) {
    std::vector<float> a = src;
    for (int k = 0; k < n; ++k) {
      // A pass reads from a and writes to b. Writing into a directly would let values spread
      // further than one pixel in a single pass.
      std::vector<float> b = a;
      for (int y = 1; y < h - 1; ++y)
        for (int x = 1; x < w - 1; ++x) {
          float v = a[y * w + x];
          for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
              const float s = a[(y + dy) * w + x + dx];
              v = dilate ? std::max(v, s) : std::min(v, s);
            }
          b[y * w + x] = v;
        }
      // The border is not filtered but copied from its inner neighbour after each pass, so the
      // next pass reads updated borders. Rows go first and columns second, which gives the corners
      // an interior value: b[0] takes b[1], which was just copied from b[w + 1].
      for (int x = 0; x < w; ++x) {
        b[x] = b[w + x];
        b[(h - 1) * w + x] = b[(h - 2) * w + x];
      }
      for (int y = 0; y < h; ++y) {
        b[y * w] = b[y * w + 1];
        b[y * w + w - 1] = b[y * w + w - 2];
      }
      a = b;
    }
    return a;
  };
  // Both start from the unchanged source, not one from the other's result.
  const auto up = passes(true), lo = passes(false);
  std::vector<float> out(src.size());
  // The comparison is strict, so equal distances choose the maximum, and a flat area, where both
  // distances are 0, keeps its value.
  for (std::size_t i = 0; i < src.size(); ++i)
    out[i] = (up[i] - src[i]) > (src[i] - lo[i]) ? lo[i] : up[i];
  return out;
}

// radius goes to the filter and effectiveRadius is the number of passes in the reference; they
// differ only where the limit applies.
struct RandomCase {
  const char* name;
  int w, h, radius, effectiveRadius;
};

class ToggleRandom : public zvtest::SecondRevisionTest,
                     public ::testing::WithParamInterface<RandomCase> {};

TEST_P(ToggleRandom, MatchesReference) {
  const RandomCase& c = GetParam();
  // The seed depends on size and radius, so each case has its own repeatable plane: radius1 uses
  // 11 + 900 + 1 = 912.
  std::mt19937 rng(c.w + 100 * c.h + c.radius);
  std::uniform_real_distribution<float> dist(0.0f, 1.0f);
  std::vector<float> src(std::size_t(c.w) * c.h);
  for (auto& v : src) v = dist(rng);
  GIMG<float> img(c.w, c.h);
  for (int y = 0; y < c.h; ++y)
    for (int x = 0; x < c.w; ++x) img.row(y)[x] = src[y * c.w + x];
  // The test below compares for exact equality, which is possible because the filter only selects
  // existing samples and calculates no new ones.
  EXPECT_EQ(toggleContrast(img, c.radius), 1);
  const auto ref = referenceToggle(src, c.w, c.h, c.effectiveRadius);
  for (int y = 0; y < c.h; ++y)
    for (int x = 0; x < c.w; ++x)
      ASSERT_EQ(img.row(y)[x], ref[y * c.w + x]) << "x " << x << " y " << y;
}

// A 3x3 plane has a single interior pixel and a strip of height 3 a single interior row, so there
// the border copies decide most of the result.
INSTANTIATE_TEST_SUITE_P(Cases, ToggleRandom,
                         ::testing::Values(RandomCase{"radius1", 11, 9, 1, 1},
                                           RandomCase{"radius3", 17, 13, 3, 3},
                                           RandomCase{"smallest", 3, 3, 2, 2},
                                           RandomCase{"thinStrip", 40, 3, 4, 4},
                                           // Above 32 the radius acts as 32.
                                           RandomCase{"radius100", 90, 6, 100, 32}),
                         zvtest::ParamName());

// A horizontal ramp shifts by the radius (31 and 32 differ), so every radius above 32
// must give the result of 32.
TEST(ToggleContrast, RadiusAboveLimitActsAs32) {
  // Away from the ends, maximum and minimum are equally far from a ramp value, and the tie goes to
  // the maximum. With radius 32, pixel 40 lies between 8 and 72 and becomes 72; with 31 it becomes
  // 71.
  const int w = 100, h = 3;
  auto run = [&](int radius) {
    GIMG<float> img(w, h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) img.row(y)[x] = float(x);
    toggleSharpen(img, radius);
    std::vector<float> row(img.row(1), img.row(1) + w);
    return row;
  };
  const auto r100 = run(100), r32 = run(32), r33 = run(33);
  EXPECT_EQ(r100, r32);
  EXPECT_EQ(r33, r32);
  // Guards the two checks above: if the radius had no effect on this ramp, they would hold for any
  // limit.
  EXPECT_NE(r32, run(31));
}

TEST(ToggleContrast, PlanesWithoutInteriorUnchanged) {
  GIMG<float> img(2, 7);
  // Every pixel gets a different value from 0 to 13, so any copy between neighbours would show.
  // With two columns there is no interior column for a border to be copied from.
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 2; ++x) img.row(y)[x] = float(x * 7 + y);
  EXPECT_EQ(toggleContrast(img, 2), 1);
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 2; ++x) ASSERT_EQ(img.row(y)[x], float(x * 7 + y));
}

}  // namespace
