// The memory-driven choices of the matting exports: the pyramid level and progress step,
// the refinement tile plan (also for budgets too small for a tile) and the whole-image
// solving size (also for images too small to reduce).
#include <gtest/gtest.h>

#include <ostream>

#include "rqdll/src/matuk/mask_work_plan.h"
#include "tests/support/param_names.h"

namespace {

using zvmask::MattingPath;

// unknown, pixels, budget and highQuality are the inputs, level and step the expected answers.
// With no unknown pixel each pixel weighs 1200 and each budget unit 1000: 2500 pixels make 3e6,
// exactly a budget of 3000.
struct LevelCase {
  const char* name;
  std::int64_t unknown, pixels;
  int budget, highQuality;
  int level, step;
};

class PyramidLevel : public ::testing::TestWithParam<LevelCase> {};

// The ratio g of estimate to budget picks the level, and a limit belongs to the lower level: up to
// 1 gives 0, up to 4 gives 1, up to 8 gives 2, beyond that 3. With a budget of 3000, 10000 pixels
// give exactly 4 and level 1, 10001 give level 2.
TEST_P(PyramidLevel, FromTheBudget) {
  const LevelCase& c = GetParam();
  const zvmask::PyramidChoice choice = zvmask::pyramidLevel(c.unknown, c.pixels, c.budget, c.highQuality);
  EXPECT_EQ(choice.level, c.level);
  EXPECT_EQ(choice.progressStep, c.step);
}

// The step is 181 only where highQuality is exactly 1 and the level is above 0; a highQuality of
// 2, or level 0, keeps 909. A budget of zero or less goes straight to level 3.
INSTANTIATE_TEST_SUITE_P(
    Cases, PyramidLevel,
    ::testing::Values(
        // 2000^2 with 1e6 unknown at the cap: g = 4.8e9 / 3.5e9 = 1.37.
        LevelCase{"area_2000_at_cap", 1000000, 4000000, 3500000, 0, 1, 909},
        LevelCase{"area_2000_at_cap_hq", 1000000, 4000000, 3500000, 1, 1, 181},
        LevelCase{"area_2000_at_cap_hq2", 1000000, 4000000, 3500000, 2, 1, 909},
        LevelCase{"area_1000_at_cap", 1000000, 1000000, 3500000, 1, 0, 909},  // g = 0.34
        LevelCase{"unknown_weighs_more", 3000000, 3000000, 3500000, 0, 1, 909},  // 5.8e9 vs 3.6e9
        LevelCase{"exactly_one", 0, 2500, 3000, 0, 0, 909},                        // 3e6 / 3e6 units
        LevelCase{"exactly_four", 0, 10000, 3000, 0, 1, 909},
        LevelCase{"just_above_four", 0, 10001, 3000, 0, 2, 909},
        LevelCase{"exactly_eight", 0, 20000, 3000, 0, 2, 909},
        LevelCase{"just_above_eight", 0, 20001, 3000, 0, 3, 909},
        LevelCase{"no_budget", 10, 100, 0, 1, 3, 181},
        LevelCase{"negative_budget", 10, 100, -5, 0, 3, 909}),
    zvtest::ParamName());

// The expected progressStep is 727 divided by the tiles in both directions, rounded down: 727 / 9
// = 80 for 3 by 3, 727 / 36 = 20 for 6 by 6.
struct TileCase {
  const char* name;
  int width, height, budget;
  int count, size, step, progressStep;  // across (square cases) and the kick step
};

class RefineTiles : public ::testing::TestWithParam<TileCase> {};

TEST_P(RefineTiles, Plan) {
  const TileCase& c = GetParam();
  const zvmask::TilePlan plan = zvmask::refineTilePlan(c.width, c.height, c.budget);
  EXPECT_EQ(plan.across.count, c.count);
  EXPECT_EQ(plan.across.size, c.size);
  EXPECT_EQ(plan.across.step, c.step);
  EXPECT_EQ(plan.progressStep, c.progressStep);
  // Every tile fits and the last one ends at the edge after the walk moves it flush.
  EXPECT_LE(plan.across.size, c.width);
  // A step of 0 would keep the tile walk on the same spot for ever.
  EXPECT_GE(plan.across.step, 1);
  // The left side is where the last tile ends before it is moved. It may pass the edge, as 613 * 2
  // + 800 = 2026 does for a width of 2000, or stop at most one step short of it.
  EXPECT_GE(std::int64_t(plan.across.step) * (plan.across.count - 1) + plan.across.size, c.width - plan.across.step);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RefineTiles,
    ::testing::Values(TileCase{"level_2000_at_cap", 2000, 2000, 3500000, 3, 800, 613, 80},
                      TileCase{"no_budget_one_tile", 2000, 2000, 0, 1, 2000, 2000, 727},
                      TileCase{"level_under_the_edge", 700, 700, 3500000, 1, 700, 700, 727},
                      TileCase{"level_equal_to_the_edge", 768, 768, 3500000, 1, 768, 768, 727},
                      // Budget 2: an edge of 1 pixel would plan tiles that never advance.
                      TileCase{"edge_of_one_pixel", 2000, 2000, 2, 1, 2000, 2000, 727},
                      // Budget 100000: edge trunc(sqrt(51546.4)) = 227.
                      TileCase{"edge_227", 1000, 1000, 100000, 6, 200, 160, 20}),
    zvtest::ParamName());

TEST(RefineTileEdge, CappedAndFromTheBudget) {
  EXPECT_EQ(zvmask::refineTileEdge(3500000), 768);  // the square root gives 1343
  EXPECT_EQ(zvmask::refineTileEdge(100000), 227);
  // The edge is the truncated root of budget / 1.94, here of 0.52, which gives 0.
  EXPECT_EQ(zvmask::refineTileEdge(1), 0);
  EXPECT_EQ(zvmask::refineTileEdge(0), 0);
}

struct PathCase {
  const char* name;
  int width, height;
  float workload;
  int budget;
  MattingPath path;
  int solvedWidth, solvedHeight;
};

void PrintTo(MattingPath p, std::ostream* os) {
  *os << (p == MattingPath::Full ? "full" : p == MattingPath::Half ? "half" : "reduced");
}

class MaskAlphaPath : public ::testing::TestWithParam<PathCase> {};

// At 1000 by 1000 without workload the estimate is 12000, and t is the root of estimate over
// budget. Up to 1 the image is solved in full, up to 2 at half size, beyond that each side is
// divided by t and truncated: budget 2999 gives 1000 / 2.0003 = 499.9, so 499.
TEST_P(MaskAlphaPath, FromTheEstimate) {
  const PathCase& c = GetParam();
  const zvmask::MattingSize size = zvmask::maskAlphaPath(c.width, c.height, c.workload, c.budget);
  EXPECT_EQ(size.path, c.path);
  EXPECT_EQ(size.width, c.solvedWidth);
  EXPECT_EQ(size.height, c.solvedHeight);
}

// A budget of 0 sets no limit here, unlike in pyramidLevel, yet the pixel count alone can still
// force half size. An image one pixel wide or high stays full whatever its workload, and a reduced
// side that would truncate to 0 becomes 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, MaskAlphaPath,
    ::testing::Values(
        PathCase{"full_at_12000", 1000, 1000, 0.0f, 12000, MattingPath::Full, 1000, 1000},
        PathCase{"half_at_11999", 1000, 1000, 0.0f, 11999, MattingPath::Half, 500, 500},
        PathCase{"half_at_3000", 1000, 1000, 0.0f, 3000, MattingPath::Half, 500, 500},
        PathCase{"reduced_at_2999", 1000, 1000, 0.0f, 2999, MattingPath::Reduced, 499, 499},
        PathCase{"reduced_at_1", 1000, 1000, 0.0f, 1, MattingPath::Reduced, 9, 9},  // t = sqrt(12000)
        PathCase{"full_without_budget", 1000, 1000, 0.0f, 0, MattingPath::Full, 1000, 1000},
        PathCase{"pixel_limit_half", 2000, 1500, 0.0f, 0, MattingPath::Half, 1000, 750},
        PathCase{"workload_limit_half", 100, 100, 400000.0f, 3500000, MattingPath::Half, 50, 50},
        PathCase{"workload_weighs_in", 1000, 1000, 10000.0f, 12000, MattingPath::Half, 500, 500},
        PathCase{"one_column_full", 1, 5000, 1e9f, 1, MattingPath::Full, 1, 5000},
        PathCase{"one_row_full", 5000, 1, 1e9f, 1, MattingPath::Full, 5000, 1},
        PathCase{"reduced_side_at_least_one", 4000, 2, 1e9f, 1, MattingPath::Reduced, 1, 1}),
    zvtest::ParamName());

}  // namespace
