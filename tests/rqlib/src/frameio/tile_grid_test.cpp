// Tile-grid walk: the tiles' corners and inner sizes over an area, the narrow single
// column, and the refusals of sizes that leave no inner area.
#include "frameio/tile_grid.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/param_names.h"

namespace {

struct Tile {
  int x, y, width, height;
  bool operator==(const Tile&) const = default;
};

// Lets gtest print readable tiles when two lists differ.
std::ostream& operator<<(std::ostream& os, const Tile& t) {
  return os << "(" << t.x << "," << t.y << " " << t.width << "x" << t.height << ")";
}

std::vector<Tile> walk(TileGrid& g) {
  // After init the grid already stands on the first tile, so that one is recorded before next() is
  // called. The reference leaves the caller's grid on the last tile.
  std::vector<Tile> tiles{{g.x, g.y, g.width, g.height}};
  while (g.next() == 1) tiles.push_back({g.x, g.y, g.width, g.height});
  return tiles;
}

TEST(TileGrid, HundredByFiftyInTilesOfFortyWithBordersOfFour) {
  TileGrid g;
  ASSERT_EQ(1, g.init(40, 40, 4, 4, 0, 0, 100, 50));
  // The inner size is 40 - 2 * 4 = 32. Over 100 that makes 4 columns, the last 100 - 96 = 4 wide;
  // over 50 it makes 2 rows, the last 18 high; countPlusOne is 4 * 2 + 1.
  EXPECT_EQ(32, g.innerWidth);
  EXPECT_EQ(32, g.innerHeight);
  EXPECT_EQ(4, g.tilesAcross);
  EXPECT_EQ(2, g.tilesDown);
  EXPECT_EQ(4, g.lastWidth);
  EXPECT_EQ(18, g.lastHeight);
  EXPECT_EQ(9, g.countPlusOne);
  // Corners start one border before the area, at -4, and advance by the inner size, row by row.
  const std::vector<Tile> want = {{-4, -4, 32, 32}, {28, -4, 32, 32}, {60, -4, 32, 32}, {92, -4, 4, 32},
                                  {-4, 28, 32, 18}, {28, 28, 32, 18}, {60, 28, 32, 18}, {92, 28, 4, 18}};
  EXPECT_EQ(want, walk(g));
  EXPECT_EQ(8, g.counter);
  EXPECT_EQ(0, g.next()) << "the walk stays over";
  EXPECT_EQ((Tile{92, 28, 4, 18}), (Tile{g.x, g.y, g.width, g.height}));
}

TEST(TileGrid, OneColumnNarrowerThanTheInnerWidthReportsTheAreaWidth) {
  TileGrid g;
  ASSERT_EQ(1, g.init(40, 20, 4, 2, 10, 5, 20, 40));  // inner 32 x 16: one column, three rows
  // The first corner is (10 - 4, 5 - 2), and the last row keeps 40 - 32 = 8.
  const std::vector<Tile> want = {{6, 3, 20, 16}, {6, 19, 20, 16}, {6, 35, 20, 8}};
  EXPECT_EQ(want, walk(g));
}

struct RefusalRow {
  std::string name;
  int tileWidth, tileHeight, borderX, borderY, areaWidth, areaHeight;
};

const RefusalRow kRefusals[] = {
    {"borders_fill_the_width", 40, 40, 20, 4, 100, 50},
    {"borders_wider_than_the_tile", 40, 40, 25, 4, 100, 50},
    {"borders_fill_the_height", 40, 40, 4, 20, 100, 50},
    {"no_area_width", 40, 40, 4, 4, 0, 50},
    {"negative_area_height", 40, 40, 4, 4, 100, -1},
};

class TileGridRefusals : public ::testing::TestWithParam<RefusalRow> {};

TEST_P(TileGridRefusals, GiveZeroAndKeepTheGrid) {
  const RefusalRow& r = GetParam();
  TileGrid g;
  // This grid has an inner width of 10 - 2 = 8, which none of the refused sizes would give, so a
  // refusal that had already stored its own would show.
  ASSERT_EQ(1, g.init(10, 10, 1, 1, 0, 0, 16, 16));
  const TileGrid before = g;
  EXPECT_EQ(0, g.init(r.tileWidth, r.tileHeight, r.borderX, r.borderY, 0, 0, r.areaWidth, r.areaHeight));
  EXPECT_EQ(before.tilesAcross, g.tilesAcross);
  EXPECT_EQ(before.innerWidth, g.innerWidth);
  EXPECT_EQ(before.width, g.width);
}

INSTANTIATE_TEST_SUITE_P(Sizes, TileGridRefusals, ::testing::ValuesIn(kRefusals), zvtest::ParamName());

}  // namespace
