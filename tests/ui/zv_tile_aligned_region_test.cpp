// The 1:1 preview region of engines that walk overlapping tiles: for views at the tile
// grid's corner, in the middle, off the grid, at the far corner and against the image's
// edges, under one tiling, under two (a pass that reads an earlier one's output) and on
// the grid from the first pixel, the laid region holds the view, lies inside the image and
// starts on a tile of the whole image's walk (on the grid it is just the tiles reaching the
// view); and a tiled stand-in engine (the engine base's tiler, every tile replaced
// by its own mean, which no two tile layouts give alike) filtering the region gives over
// the view exactly what it gives over the whole image.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "tests/support/param_names.h"
#include "ui/zv_tile_aligned_region.h"
#include "zvutils/block_tiling.h"
#include "zvutils/tile_plan.h"

namespace {

struct RegionCase {
  const char* name;
  int width, height;  // the image
  QRect view;
  std::vector<ZvTiling> passes;  // passes[0] writes the result
  bool local = false;            // the region stays within half the image each way
};

// The stand-in engine on an 8-bit RGB picture: pass by pass, from the last tiling of the
// list to the first, every tile becomes the mean of each of its planes (plus a ramp along
// the tile, so that the blends between tiles show as well); on the grid, of the tile as cut
// at the picture's end, as the engines that walk the grid work on it.
std::vector<unsigned char> filtered(const std::vector<unsigned char>& picture, int width, int height,
                                    const std::vector<ZvTiling>& passes) {
  std::vector<unsigned char> rows = picture;
  for (auto it = passes.rbegin(); it != passes.rend(); ++it) {
    std::vector<unsigned char> out(rows.size(), 0);
    BlockProcC3P3 tiler(true);
    tiler.layout = it->layout;
    EXPECT_TRUE(tiler.init(PS_RGB8, rows.data(), 3 * width, out.data(), 3 * width, width, height, it->block,
                           it->block, it->overlap, nullptr, nullptr, nullptr));
    for (GIMG<float>** planes = tiler.getBlockP3(); planes; planes = tiler.getBlockP3()) {
      const bool cut = it->layout == zv::tiling::TileLayout::Grid;
      for (int k = 0; k < 3; ++k) {
        GIMG<float> inside(cut ? tiler.tileCols() : planes[k]->roiWidth, cut ? tiler.tileRows() : planes[k]->roiHeight,
                           planes[k]->row(0), planes[k]->step);
        GIMG<float>& p = inside;
        double sum = 0;
        for (int y = 0; y < p.roiHeight; ++y)
          for (int x = 0; x < p.roiWidth; ++x) sum += p.row(y)[x];
        const float mean = float(sum / (double(p.roiWidth) * p.roiHeight));
        const float along = 0.5f / float(p.roiWidth + p.roiHeight);
        for (int y = 0; y < p.roiHeight; ++y)
          for (int x = 0; x < p.roiWidth; ++x) p.row(y)[x] = mean * (0.75f + along * float(x + y));
      }
      EXPECT_EQ(tiler.setBlock(), 1);
    }
    tiler.release();
    rows.swap(out);
  }
  return rows;
}

// A picture whose every tile has a mean of its own.
std::vector<unsigned char> pictureOf(int width, int height) {
  std::vector<unsigned char> p(std::size_t(3) * width * height);
  std::uint32_t state = 12345;
  for (unsigned char& v : p) {
    state = state * 1664525u + 1013904223u;
    v = static_cast<unsigned char>(state >> 24);
  }
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      p[std::size_t(3) * (std::size_t(y) * width + x)] = static_cast<unsigned char>((x * 7 + y * 3) & 255);
  return p;
}

class TileAlignedRegion : public ::testing::TestWithParam<RegionCase> {};

TEST_P(TileAlignedRegion, HoldsTheViewInsideTheImageAndFiltersItAsTheWholeImage) {
  const RegionCase& c = GetParam();
  const QRect image(0, 0, c.width, c.height);
  const QRect view = c.view & image;
  const QRect region = zvTileAlignedRegion(c.view, c.width, c.height, c.passes);
  EXPECT_TRUE(region.contains(view)) << region.x() << ' ' << region.y() << ' ' << region.width() << ' '
                                     << region.height();
  EXPECT_TRUE(image.contains(region));
  // Its first pixel on a tile of the whole image's walk of the result's pass.
  const ZvTiling& t = c.passes[0];
  const std::vector<int> xs = zv::tiling::tileStarts(t.layout, c.width, t.block, t.overlap, nullptr);
  const std::vector<int> ys = zv::tiling::tileStarts(t.layout, c.height, t.block, t.overlap, nullptr);
  EXPECT_NE(std::find(xs.begin(), xs.end(), region.left()), xs.end()) << region.left();
  EXPECT_NE(std::find(ys.begin(), ys.end(), region.top()), ys.end()) << region.top();

  const std::vector<unsigned char> picture = pictureOf(c.width, c.height);
  const std::vector<unsigned char> whole = filtered(picture, c.width, c.height, c.passes);
  std::vector<unsigned char> crop(std::size_t(3) * region.width() * region.height());
  for (int y = 0; y < region.height(); ++y)
    std::copy_n(picture.begin() + 3 * (std::ptrdiff_t(region.top() + y) * c.width + region.left()), 3 * region.width(),
                crop.begin() + 3 * std::ptrdiff_t(y) * region.width());
  const std::vector<unsigned char> part = filtered(crop, region.width(), region.height(), c.passes);
  long differing = 0;
  for (int y = view.top(); y <= view.bottom(); ++y)
    for (int x = view.left(); x <= view.right(); ++x)
      for (int k = 0; k < 3; ++k)
        differing += whole[3 * (std::size_t(y) * c.width + x) + k] !=
                     part[3 * (std::size_t(y - region.top()) * region.width() + (x - region.left())) + k];
  EXPECT_EQ(differing, 0);
  if (c.local) {
    EXPECT_LT(region.width(), c.width / 2);
    EXPECT_LT(region.height(), c.height / 2);
  }
  // On the grid the region is the tiles that reach the view, no more: it starts on the
  // last tile whose blend with the one before lies before the view and ends with the last
  // tile starting in it (or at the image's end).
  if (t.layout == zv::tiling::TileLayout::Grid && c.passes.size() == 1) {
    int size = 0;
    for (const auto& [starts, v0, v1, length, begin, end] :
         {std::tuple{xs, view.left(), view.right() + 1, c.width, region.left(), region.right() + 1},
          std::tuple{ys, view.top(), view.bottom() + 1, c.height, region.top(), region.bottom() + 1}}) {
      zv::tiling::tileStarts(t.layout, length, t.block, t.overlap, &size);
      std::size_t first = 0, last = 0;
      for (std::size_t k = 1; k < starts.size(); ++k)
        if (starts[k - 1] + size <= v0) first = k;
      for (std::size_t k = 0; k < starts.size(); ++k)
        if (starts[k] < v1) last = k;
      EXPECT_EQ(begin, starts[first]);
      EXPECT_EQ(end, std::min(starts[last] + size, length));
    }
  }
}

const ZvTiling kTiles{256, 0.078125f};
const std::vector<ZvTiling> kOne{kTiles};
// Tiles on the grid from the first pixel (the edge smoothing's walk).
const std::vector<ZvTiling> kGrid{{512, 0.125f, zv::tiling::TileLayout::Grid}};
// A pass over an earlier one's output (the adjustment product's stage over its pre-pass).
const std::vector<ZvTiling> kTwo{{384, 0.25f}, {128, 0.015625f}};

INSTANTIATE_TEST_SUITE_P(
    Views, TileAlignedRegion,
    ::testing::Values(RegionCase{"gridCorner", 1200, 900, QRect(0, 0, 300, 200), kOne},
                      RegionCase{"middle", 1200, 900, QRect(420, 330, 300, 200), kOne},
                      RegionCase{"offTheGrid", 1200, 900, QRect(37, 23, 300, 200), kOne},
                      RegionCase{"farCorner", 1200, 900, QRect(900, 700, 300, 200), kOne},
                      RegionCase{"rightEdge", 1200, 900, QRect(1100, 300, 100, 100), kOne},
                      RegionCase{"bottomEdge", 1200, 900, QRect(500, 850, 120, 50), kOne},
                      RegionCase{"beyondTheEdges", 1200, 900, QRect(-40, 800, 400, 300), kOne},
                      RegionCase{"wholeImage", 1200, 900, QRect(0, 0, 1200, 900), kOne},
                      RegionCase{"onePixel", 1200, 900, QRect(613, 411, 1, 1), kOne},
                      RegionCase{"oneTileAxis", 1200, 300, QRect(500, 40, 200, 100), kOne},
                      RegionCase{"middleOfALargeImage", 3000, 2400, QRect(1400, 1100, 300, 200), kOne, true},
                      RegionCase{"farCornerOfALargeImage", 3000, 2400, QRect(2700, 2200, 300, 200), kOne, true},
                      RegionCase{"twoPassesGridCorner", 1300, 1000, QRect(0, 0, 300, 200), kTwo},
                      RegionCase{"twoPassesMiddle", 1300, 1000, QRect(501, 377, 300, 200), kTwo},
                      RegionCase{"twoPassesFarCorner", 1300, 1000, QRect(1000, 800, 300, 200), kTwo},
                      RegionCase{"gridCornerOnTheGrid", 1800, 1300, QRect(0, 0, 500, 300), kGrid},
                      RegionCase{"gridOffTheGrid", 1800, 1300, QRect(37, 23, 500, 300), kGrid},
                      RegionCase{"gridMiddle", 1800, 1300, QRect(650, 500, 500, 300), kGrid},
                      RegionCase{"gridInABlend", 1800, 1300, QRect(900, 440, 300, 200), kGrid},
                      RegionCase{"gridFarCorner", 1800, 1300, QRect(1300, 1000, 500, 300), kGrid},
                      RegionCase{"gridRightEdge", 1800, 1300, QRect(1750, 300, 50, 100), kGrid},
                      RegionCase{"gridBeyondTheEdges", 1800, 1300, QRect(-40, 1100, 400, 300), kGrid},
                      RegionCase{"gridWholeImage", 1800, 1300, QRect(0, 0, 1800, 1300), kGrid},
                      RegionCase{"gridOneTileAxis", 1800, 400, QRect(800, 40, 200, 100), kGrid}),
    zvtest::ParamName());

TEST(TileAlignedRegionEmpty, AViewOutsideTheImageOrNoTilingLaysNothingWider) {
  const ZvTiling tiles[] = {kTiles};
  EXPECT_TRUE(zvTileAlignedRegion(QRect(1300, 10, 50, 50), 1200, 900, tiles).isEmpty());
  EXPECT_EQ(zvTileAlignedRegion(QRect(10, 10, 50, 50), 1200, 900, {}), QRect(10, 10, 50, 50));
}

}  // namespace
