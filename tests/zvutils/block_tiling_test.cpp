// Block tiling: the tile plan and the walk, blend ramps, bit-exact identity runs through
// BlockProcC3P3 (8/16-bit, interleaved/planar, in place and out of place, many sizes),
// tile-by-tile filtering against the whole image, the walk of a window of the image, the
// 16-bit clamp, the strip buffer through the caller's callbacks with its guard byte, and
// refused calls.
#include "tests/support/param_names.h"
#include "zvutils/block_tiling.h"

#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "tests/support/base_revision_scope.h"
#include "tests/support/param_names.h"

namespace {

// ---- planTiles and planTilesPx ------------------------------------------------------------------

struct PlanCase {
  const char* name;
  int length, block;
  float overlap;  // a fraction of the tile; in pixels for planTilesPx
  // The expected results: the planned number of tiles, the length of a tile, and the distance
  // between the starts of neighbouring tiles.
  int count, size, step;
  bool inPixels = false;
  bool grid = false;  // planGridTiles
};

class PlanTiles : public zvtest::SecondRevisionTest, public ::testing::WithParamInterface<PlanCase> {};

TEST_P(PlanTiles, CountSizeAndStep) {
  const PlanCase& c = GetParam();
  // Starting from -1 lets a planner that leaves a result unset fail the comparison.
  int size = -1, step = -1;
  // One table serves three planners. The overlap goes to planTilesPx as a whole number of pixels
  // and to the other two as a fraction of the tile; inPixels is looked at first, so a case should
  // set only one of the two flags.
  const int count = c.inPixels ? planTilesPx(c.length, c.block, int(c.overlap), &size, &step)
                    : c.grid   ? planGridTiles(c.length, c.block, c.overlap, &size, &step)
                               : planTiles(c.length, c.block, c.overlap, &size, &step);
  EXPECT_EQ(count, c.count);
  EXPECT_EQ(size, c.size);
  EXPECT_EQ(step, c.step);
}

// A length below one and a half blocks gets a single tile, which may be longer than the block:
// 3071 with blocks of 2048 gives 3072, the length rounded up to a multiple of 16. On the grid,
// 2400 pixels in blocks of 512 step by 512 - 64 = 448; the fifth tile ends at 2304, so a sixth
// starts at 2240 and reaches past the edge. The blocks near the top of the int range check that
// planning does not overflow.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlanTiles,
    ::testing::Values(PlanCase{"main5000", 5000, 2048, 0.4f, 4, 2048, 985},
                      PlanCase{"prepass2000", 2000, 1024, 1.0f / 64, 2, 1024, 1008},
                      PlanCase{"oneTile1500", 1500, 1024, 1.0f / 64, 1, 1504, 1504},
                      PlanCase{"oneTile300", 300, 512, 0.08203125f, 1, 304, 304},
                      PlanCase{"oneTile200", 200, 512, 0.08203125f, 1, 208, 208},
                      PlanCase{"oneTileExact", 16, 512, 0.4f, 1, 16, 16},
                      PlanCase{"justUnderOneAndHalf", 3071, 2048, 0.4f, 1, 3072, 3072},
                      PlanCase{"twoTiles3500", 3500, 2048, 0.4f, 2, 2928, 1760},
                      PlanCase{"twoTilesNoiseReduction", 1000, 512, 0.08203125f, 2, 544, 512},
                      PlanCase{"oneTile100", 100, 512, 0.1f, 1, 112, 112},
                      PlanCase{"twoTiles1000", 1000, 512, 0.1f, 2, 560, 512},
                      PlanCase{"threeTiles1500", 1500, 512, 0.1f, 3, 512, 495},
                      PlanCase{"sevenTiles3000", 3000, 512, 0.1f, 7, 512, 415},
                      PlanCase{"twoTiles2048", 2048, 1024, 0.078125f, 2, 1120, 1024},
                      PlanCase{"hugeBlockOneTile", 1000, 2147483647, 0.1f, 1, 1008, 1008},
                      PlanCase{"blockAboveHalfTheIntRangeOneTile", 5000, 1500000000, 0.3f, 1, 5008, 5008},
                      // planTilesPx: sizes even, one tile exactly the length
                      PlanCase{"px_oneTileNotRounded", 200, 256, 8, 1, 200, 200, true},
                      PlanCase{"px_oneTileOdd", 319, 256, 8, 1, 319, 319, true},
                      PlanCase{"px_twoTiles320", 320, 256, 8, 2, 168, 160, true},
                      PlanCase{"px_twoTilesOddHalf", 331, 256, 8, 2, 174, 166, true},
                      PlanCase{"px_threeTiles640", 640, 256, 8, 3, 224, 216, true},
                      PlanCase{"px_fourTilesLongerThanTheBlock", 1000, 256, 8, 4, 260, 252, true},
                      PlanCase{"px_fiveTiles1000Block240", 1000, 240, 32, 5, 238, 206, true},
                      PlanCase{"px_overlapAsLongAsTheBlock", 700, 256, 256, 700, 258, 1, true},
                      PlanCase{"px_noOverlap", 1024, 256, 0, 4, 256, 256, true},
                      // planGridTiles: the step is the block's whatever the length; the
                      // count is the walk's, whose last tile may reach past the edge
                      PlanCase{"grid_oneTileShorterThanTheBlock", 300, 512, 0.125f, 1, 304, 304, false, true},
                      PlanCase{"grid_oneTileAsLongAsTheBlock", 512, 512, 0.125f, 1, 512, 512, false, true},
                      PlanCase{"grid_twoTilesJustPastTheBlock", 513, 512, 0.125f, 2, 512, 448, false, true},
                      PlanCase{"grid_twoTilesWhereTheFittedPlanHasOne", 600, 512, 0.125f, 2, 512, 448, false, true},
                      PlanCase{"grid_sixTiles2400", 2400, 512, 0.125f, 6, 512, 448, false, true},
                      PlanCase{"grid_fourteenTiles6000", 6000, 512, 0.125f, 14, 512, 448, false, true},
                      PlanCase{"grid_threeTiles4000Block2048", 4000, 2048, 0.125f, 3, 2048, 1792, false, true},
                      PlanCase{"grid_blockRoundedUp", 1000, 500, 0.125f, 3, 512, 448, false, true},
                      PlanCase{"grid_overlapAsLongAsTheTile", 40, 16, 1.0f, 25, 16, 1, false, true}),
    zvtest::ParamName());

// Every length is covered by tiles that start at multiples of the step, the last one
// moved back to end at the edge, and neighbours overlap by at least the planned pixels.
TEST(PlanTilesPxWalk, TilesCoverTheAxisAndOverlap) {
  for (int length = 300; length <= 6000; length += 37) {
    int size = 0, step = 0;
    const int n = planTilesPx(length, 240, 32, &size, &step);
    ASSERT_GE(n, 1);
    if (n == 1) continue;
    EXPECT_GE(size - step, 32) << length;
    // Replays the walk by hand from size and step. It may take more tiles than planned, since the
    // step is kept short enough for the overlap, but fewer would mean that the plan overcounts.
    int walked = 1, x = 0;
    while (x + size < length) {
      x = std::min(x + step, length - size);
      ++walked;
    }
    EXPECT_GE(walked, n) << length;
  }
}

// Walks the tile origins along one axis with the tiler's own rule.
std::vector<int> walkAxis(int length, int block, float overlap,
                          zv::tiling::TileLayout layout = zv::tiling::TileLayout::Fitted) {
  BlockProcC3P3 bp(false);
  bp.layout = layout;
  // A single row of black pixels, processed in place, is enough because only the tile positions
  // matter. Its height of 1 gives one tile down, so every tile handed out belongs to the axis
  // under test.
  std::vector<unsigned char> img(std::size_t(length) * 3, 0);
  EXPECT_TRUE(bp.init(PS_RGB8, img.data(), length * 3, img.data(), length * 3, length, 1, block,
                      block, overlap, nullptr, nullptr, nullptr));
  std::vector<int> starts;
  while (bp.getBlockC3()) {
    // Read while the tile is handed out and before setBlock finishes it, so that curX is the start
    // of this tile.
    starts.push_back(bp.curX);
    EXPECT_EQ(bp.setBlock(), 1);
  }
  return starts;
}

// Steps of 985 would put the fourth tile of the first case at 2955, ending at 5003; it is moved
// back to 5000 - 2048 = 2952. In the second, 1008 becomes 2000 - 1024 = 976. 1500 is below one and
// a half blocks of 1024 and stays one tile.
TEST(TileWalk, StatedStartPositions) {
  EXPECT_EQ(walkAxis(5000, 2048, 0.4f), (std::vector<int>{0, 985, 1970, 2952}));
  EXPECT_EQ(walkAxis(2000, 1024, 1.0f / 64), (std::vector<int>{0, 976}));
  EXPECT_EQ(walkAxis(1500, 1024, 1.0f / 64), (std::vector<int>{0}));
}

// Over many lengths: tiles are multiples of 16, overlap their neighbours and the last one
// ends at the edge (or the only one covers it).
TEST(TileWalk, CoversEveryLengthWithOverlappingTiles) {
  for (float overlap : {0.4f, 1.0f / 64, 0.08203125f}) {
    for (int length = 1; length < 700; length += 11) {
      int size, step;
      const int n = planTiles(length, 128, overlap, &size, &step);
      ASSERT_EQ(size % 16, 0);
      ASSERT_GE(n, 1);
      const std::vector<int> starts = walkAxis(length, 128, overlap);
      ASSERT_FALSE(starts.empty());
      ASSERT_EQ(starts.front(), 0);
      for (std::size_t i = 1; i < starts.size(); ++i) {
        ASSERT_GT(starts[i], starts[i - 1]);
        // A start equal to the end of the previous tile would still leave no gap; one pixel
        // further and a column would belong to no tile.
        ASSERT_LE(starts[i], starts[i - 1] + size) << "gap at length " << length;
      }
      if (starts.size() > 1) {
        // Only a walk of several tiles ends exactly at the edge. A single tile is rounded up to a
        // multiple of 16 and may be longer than the axis, for example 208 for a length of 200.
        ASSERT_EQ(starts.back() + size, length);
      } else {
        ASSERT_GE(size, length);
      }
    }
  }
}

// The starts a caller computes without a tiler are the ones the tiler walks, over many
// lengths and the blocks and overlaps in use.
TEST(TileWalk, TileStartsAreTheTilersWalk) {
  for (const auto& [block, overlap] : {std::pair{256, 0.078125f}, std::pair{128, 0.4f}, std::pair{1024, 1.0f / 64}})
    for (int length = 1; length < 3000; length += 37) {
      int size = 0, plannedSize = 0;
      // The caller's list and the tiler's walk must agree start for start, moved-back last tile
      // included, and the reported size must be the planned one, or a caller that prepares its
      // work from this list would cut other tiles than the tiler does.
      const std::vector<int> starts = zv::tiling::tileStarts(length, block, overlap, &size);
      planTiles(length, block, overlap, &plannedSize, nullptr);
      ASSERT_EQ(starts, walkAxis(length, block, overlap)) << "length " << length << ", block " << block;
      ASSERT_EQ(size, plannedSize);
    }
}

// On the grid, over many lengths: every tile starts at a multiple of the step (the block's
// whatever the length), neighbours overlap by the full share, the walk stops at the
// first tile reaching the far edge (which may reach past it) and no tile before it does;
// the starts a caller computes are the tiler's, and the tiler counts what it walks.
TEST(GridWalk, TilesLieOnTheGridAndOverlapByTheFullShare) {
  using zv::tiling::TileLayout;
  for (const auto& [block, overlap] : {std::pair{512, 0.125f}, std::pair{2048, 0.125f}, std::pair{128, 0.4f}})
    for (int length = 1; length < 5000; length += 41) {
      int size = 0, step = 0;
      const int count = planGridTiles(length, block, overlap, &size, &step);
      const std::vector<int> starts = walkAxis(length, block, overlap, TileLayout::Grid);
      ASSERT_EQ(zv::tiling::tileStarts(TileLayout::Grid, length, block, overlap, nullptr), starts);
      ASSERT_EQ(int(starts.size()), count) << "length " << length;
      // Unlike the fitted walk, the last tile is not moved back, so start k is exactly k * step.
      // At length 600 with blocks of 512 and an overlap of 0.125 the tiles start at 0 and 448, and
      // the second ends at 960.
      for (std::size_t k = 0; k < starts.size(); ++k) ASSERT_EQ(starts[k], int(k) * step) << "length " << length;
      ASSERT_GE(starts.back() + size, length);
      if (starts.size() > 1) {
        // The last tile but one must stop short of the edge; otherwise the walk would have taken a
        // tile more than it needs.
        ASSERT_LT(starts[starts.size() - 2] + size, length);
        ASSERT_EQ(size, block);
        ASSERT_GE(size - step, int(float(block) * overlap)) << "length " << length;
      }
      std::vector<unsigned char> img(std::size_t(length) * 3, 0);
      // The tiler's own count is available straight after init, and the layout has to be set
      // before that call because init plans with it.
      BlockProcC3P3 across(false);
      across.layout = TileLayout::Grid;
      ASSERT_TRUE(across.init(PS_RGB8, img.data(), length * 3, img.data(), length * 3, length, 1, block, block,
                              overlap, nullptr, nullptr, nullptr));
      ASSERT_EQ(across.tilesX, count);
    }
}

// A crop of an axis that starts on a tile of the grid and ends with a later tile, or at
// the axis' end, walks the whole axis' tiles there: what lets a preview filter a crop.
TEST(GridWalk, ACropOnTheGridWalksTheWholeAxisTiles) {
  using zv::tiling::TileLayout;
  const int length = 3000, block = 512;
  const float overlap = 0.125f;
  int size = 0;
  const std::vector<int> whole = zv::tiling::tileStarts(TileLayout::Grid, length, block, overlap, &size);
  ASSERT_GE(whole.size(), 5u);
  for (std::size_t first = 0; first < whole.size(); ++first)
    for (std::size_t last = first; last < whole.size(); ++last) {
      // Every pair of first and last tile is tried. Tiles 1 to 3 give a crop from 448 to 1344 +
      // 512 = 1856, which is 1408 long; its own walk starts at 0, 448 and 896, the whole axis'
      // starts less 448. This needs a step that does not depend on the length, which the fitted
      // plan does not offer. A crop that ends with the last tile is cut at the axis' end.
      const int c0 = whole[first], c1 = std::min(whole[last] + size, length);
      std::vector<int> expected;
      for (std::size_t k = first; k <= last; ++k) expected.push_back(whole[k] - c0);
      EXPECT_EQ(zv::tiling::tileStarts(TileLayout::Grid, c1 - c0, block, overlap, nullptr), expected)
          << "crop " << c0 << " to " << c1;
    }
}

// Drivers size their progress steps from the tiler's counts: those must be the number of
// tiles the walk hands out, for every length, block and overlap in use. (Where the plan's
// step had to be shortened to keep tiles overlapping, the walk takes one tile more than
// the plan's count, e.g. 3074 pixels in blocks of 1024 with an overlap of 1/64.)
struct CountCase {
  const char* name;
  int block;
  float overlap;
  // The test tries the lengths 1, 1 + stride and so on up to maxLength; a stride of 1 tries them
  // all.
  int maxLength, stride;
};

class TilerCounts : public ::testing::TestWithParam<CountCase> {};

TEST_P(TilerCounts, AreTheNumberOfTilesWalked) {
  const CountCase& c = GetParam();
  for (int length = 1; length <= c.maxLength; length += c.stride) {
    std::vector<unsigned char> img(std::size_t(length) * 3, 0);
    // The same length is laid once along x and once along y, so that the two counts cannot follow
    // different rules. The image that runs down is one pixel wide, hence its stride of 3 bytes.
    BlockProcC3P3 across(false), down(false);
    ASSERT_TRUE(across.init(PS_RGB8, img.data(), length * 3, img.data(), length * 3, length, 1, c.block,
                            c.block, c.overlap, nullptr, nullptr, nullptr));
    ASSERT_TRUE(down.init(PS_RGB8, img.data(), 3, img.data(), 3, 1, length, c.block, c.block, c.overlap,
                          nullptr, nullptr, nullptr));
    const int walked = int(walkAxis(length, c.block, c.overlap).size());
    ASSERT_EQ(across.tilesX, walked) << "length " << length;
    ASSERT_EQ(across.tilesY, 1);
    ASSERT_EQ(down.tilesY, walked) << "length " << length;
    ASSERT_EQ(down.tilesX, 1);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Lengths, TilerCounts,
    ::testing::Values(CountCase{"block1024Overlap1of64", 1024, 1.0f / 64, 7000, 29},
                      CountCase{"block1024Overlap04", 1024, 0.4f, 7000, 43},
                      CountCase{"block2048Overlap04", 2048, 0.4f, 11000, 97},
                      CountCase{"block512NoiseReduction", 512, 0.08203125f, 5000, 7},
                      CountCase{"block64Overlap04", 64, 0.4f, 1500, 1},
                      CountCase{"block64Overlap06", 64, 0.6f, 1500, 1}),
    zvtest::ParamName());

TEST(TilerCounts, ThreeThousandSeventyFourInBlocksOf1024WalksFourTiles) {
  int size, step;
  // The plan says 3 tiles with a step of 1008. The third starts at 2016 and ends at 3040, short of
  // 3074, so the walk adds a fourth at 3074 - 1024 = 2050. tilesX has to report this 4 and not the
  // plan's 3.
  EXPECT_EQ(planTiles(3074, 1024, 1.0f / 64, &size, &step), 3);
  EXPECT_EQ(walkAxis(3074, 1024, 1.0f / 64), (std::vector<int>{0, 1008, 2016, 2050}));
  std::vector<unsigned char> img(3074 * 3, 0);
  BlockProcC3P3 bp(false);
  ASSERT_TRUE(bp.init(PS_RGB8, img.data(), 3074 * 3, img.data(), 3074 * 3, 3074, 1, 1024, 1024, 1.0f / 64,
                      nullptr, nullptr, nullptr));
  EXPECT_EQ(bp.tilesX, 4);
}

// ---- makeBlendRamp -----------------------------------------------------------------------------

struct RampCase {
  const char* name;
  int n;
  // A negative shape gives an S-curve once the ramp has at least four weights; zero or a positive
  // shape gives a straight line.
  float shape;
  std::vector<float> expected;
  float tolerance;
};

class BlendRamp : public zvtest::SecondRevisionTest,
                  public ::testing::WithParamInterface<RampCase> {};

TEST_P(BlendRamp, Weights) {
  const RampCase& c = GetParam();
  const std::vector<float> w = makeBlendRamp(c.n, c.shape);
  ASSERT_EQ(w.size(), c.expected.size());
  for (std::size_t k = 0; k < w.size(); ++k) EXPECT_NEAR(w[k], c.expected[k], c.tolerance) << k;
}

// A length of zero or less gives the single weight 1, so that a caller always has one to use.
// Lengths 1 to 3 give (k + 1) / (n + 1), for example 0.25, 0.5, 0.75, which avoids both 0 and 1.
// From 4 on the ramp starts at 0 and ends at 1. The linear cases follow k / (n - 1).
INSTANTIATE_TEST_SUITE_P(
    Cases, BlendRamp,
    ::testing::Values(RampCase{"negative", -3, -0.05f, {1.0f}, 0.0f},
                      RampCase{"zero", 0, -0.05f, {1.0f}, 0.0f},
                      RampCase{"one", 1, -0.05f, {0.5f}, 0.0f},
                      RampCase{"two", 2, -0.05f, {0.33333f, 0.66667f}, 0.0f},
                      RampCase{"three", 3, -0.05f, {0.25f, 0.5f, 0.75f}, 0.0f},
                      RampCase{"four", 4, -0.05f, {0.0f, 0.5f, 1.0f, 1.0f}, 1e-6f},
                      RampCase{"eight", 8, -0.05f, {0.0f, 0.0474f, 0.217f, 0.5f, 0.783f, 0.9526f, 1.0f, 1.0f}, 1e-3f},
                      RampCase{"linearZeroShape", 5, 0.0f, {0.0f, 0.25f, 0.5f, 0.75f, 1.0f}, 1e-6f},
                      RampCase{"linearPositive", 3 + 2, 0.3f, {0.0f, 0.25f, 0.5f, 0.75f, 1.0f}, 1e-6f}),
    zvtest::ParamName());

TEST(BlendRampShape, SCurveFromZeroToOneForManySizes) {
  // Starts at 4 because shorter ramps follow another rule and do not begin at 0 or end at 1.
  for (int n = 4; n < 300; n += 13) {
    const std::vector<float> w = makeBlendRamp(n, -0.05f);
    ASSERT_EQ(w.front(), 0.0f);
    ASSERT_EQ(w.back(), 1.0f);
    for (int k = 1; k < n; ++k) ASSERT_GE(w[k], w[k - 1]);
    // the window ends at 0, so the last two weights are 1 and the curve is symmetric
    // over the first n - 1 positions
    ASSERT_EQ(w[n - 2], 1.0f);
    for (int k = 0; k <= n - 2; ++k) ASSERT_NEAR(w[k] + w[n - 2 - k], 1.0f, 1e-5f) << "symmetric S";
  }
}

// ---- host images for the tiler --------------------------------------------------------------------

// Rows are padded past the pixels so that a write beyond a row shows; 16-bit rows by an
// even count, as the tiler refuses odd 16-bit strides.
struct Host {
  int type, width, height, rowBytes;
  std::vector<unsigned char> bytes;
  Host(int t, int w, int h) : type(t), width(w), height(h) {
    // The spare 5 or 6 bytes a row and the 16 bytes after the last row hold 0xC7, a filler that
    // later checks look for. The 16-bit rows get the even number so that the next row starts at an
    // even offset.
    rowBytes = w * psBytesPerPixel(t) + (psBytesPerSample(t) == 2 ? 6 : 5);
    bytes.assign(std::size_t(rowBytes) * h + 16, 0xC7);
  }
  int samples() const { return width * 3; }
  unsigned get(int x, int y, int c) const {
    const unsigned char* p = bytes.data() + std::size_t(y) * rowBytes;
    // The sample is copied out with memcpy because the buffer is made of bytes, and reading it
    // through a short pointer would break the aliasing rules. The value comes back in host levels,
    // for either depth.
    if (type == PS_RGB16) {
      unsigned short v;
      std::memcpy(&v, p + 2 * (3 * x + c), 2);
      return v;
    }
    return p[3 * x + c];
  }
  void set(int x, int y, int c, unsigned v) {
    unsigned char* p = bytes.data() + std::size_t(y) * rowBytes;
    if (type == PS_RGB16) {
      const unsigned short s = static_cast<unsigned short>(v);
      std::memcpy(p + 2 * (3 * x + c), &s, 2);
    } else {
      p[3 * x + c] = static_cast<unsigned char>(v);
    }
  }
  // The 16-bit range ends at kHost16Max, which the clamp cases below show to be 32768, not at
  // 65535. Random and smooth fills scale by this, so their samples stay inside the host's range.
  unsigned maxValue() const { return type == PS_RGB16 ? kHost16Max : 255; }
};

void fillRandom(Host& h, unsigned seed) {
  // The standard fixes the sequence of mt19937 for a given seed, so the same size and seed give
  // the same pixels on every run and platform. The modulus is one above the maximum so that the
  // maximum itself can occur.
  std::mt19937 rng(seed);
  for (int y = 0; y < h.height; ++y)
    for (int x = 0; x < h.width; ++x)
      for (int c = 0; c < 3; ++c) h.set(x, y, c, rng() % (h.maxValue() + 1));
}

void fillSmooth(Host& h) {
  for (int y = 0; y < h.height; ++y)
    for (int x = 0; x < h.width; ++x)
      for (int c = 0; c < 3; ++c) {
        // The values lie between 0.05 and 0.95, so nothing is clipped, and they change slowly from
        // pixel to pixel, which keeps the effect of a tile's replicated edges small.
        const double v = 0.5 + 0.45 * std::sin(x * 0.037 + c) * std::cos(y * 0.029 - c);
        h.set(x, y, c, unsigned(std::lround(v * h.maxValue())));
      }
}

using TileFn = std::function<void(float* const planes[3], const int steps[3], int channelsPerPixel,
                                  int w, int h)>;

// Takes the tiler's next tile in its planar or interleaved form and applies fn to it;
// false once the walk is over.
bool applyToNextBlock(BlockProcC3P3& bp, bool planar, const TileFn& fn) {
  // Both forms are reduced to three channel pointers, a row step in bytes and the distance between
  // pixels in floats, so one filter serves either. A planar tile has three images and a distance
  // of 1. The caller must finish a tile it got with setBlock before asking for the next.
  if (planar) {
    GIMG<float>** p = bp.getBlockP3();
    if (!p) return false;
    float* const ptr[3] = {p[0]->data, p[1]->data, p[2]->data};
    const int steps[3] = {p[0]->step, p[1]->step, p[2]->step};
    fn(ptr, steps, 1, p[0]->width, p[0]->height);
  } else {
    IMG3<float>* t = bp.getBlockC3();
    if (!t) return false;
    // The three pointers lead into the same image, one float apart, so a filter has to move by
    // channelsPerPixel to stay in its channel.
    float* const ptr[3] = {t->data, t->data + 1, t->data + 2};
    const int steps[3] = {t->step, t->step, t->step};
    fn(ptr, steps, 3, t->width, t->height);
  }
  return true;
}

// Runs the tiler over src into dst (dst may be src) applying fn to every tile.
void runTiler(bool planar, Host& src, Host& dst, int block, float overlap, const TileFn& fn,
              int* tileCount = nullptr, zv::tiling::TileLayout layout = zv::tiling::TileLayout::Fitted) {
  BlockProcC3P3 bp(planar);
  bp.layout = layout;
  // ASSERT leaves only this function, not the calling test, which goes on to compare whatever
  // pixels dst holds by then. The failure is recorded all the same.
  ASSERT_TRUE(bp.init(src.type, src.bytes.data(), src.rowBytes, dst.bytes.data(), dst.rowBytes,
                      src.width, src.height, block, block, overlap, nullptr, nullptr, nullptr));
  int tiles = 0;
  while (applyToNextBlock(bp, planar, fn)) {
    ASSERT_EQ(bp.setBlock(), 1);
    ++tiles;
  }
  if (tileCount) *tileCount = tiles;
  // release checks the guard byte behind the strip buffer and throws when it was overwritten, so
  // each run through this helper also looks for writes past that buffer.
  EXPECT_NO_THROW(bp.release());
}

void identity(float* const[3], const int[3], int, int, int) {}

// ---- identity -----------------------------------------------------------------------------------

struct IdentityCase {
  const char* name;
  int type;
  bool planar;
  int width, height, block;
  float overlap;
};

class TilerIdentity : public ::testing::TestWithParam<IdentityCase> {};

TEST_P(TilerIdentity, ReturnsTheSourceBitExactOutOfPlace) {
  const IdentityCase& c = GetParam();
  Host src(c.type, c.width, c.height), dst(c.type, c.width, c.height);
  fillRandom(src, 1 + c.width);
  // A copy taken before the run lets the padding behind each row be compared byte for byte
  // afterwards.
  const std::vector<unsigned char> dstBefore = dst.bytes;
  runTiler(c.planar, src, dst, c.block, c.overlap, identity);
  for (int y = 0; y < c.height; ++y) {
    for (int x = 0; x < c.width; ++x)
      for (int ch = 0; ch < 3; ++ch)
        ASSERT_EQ(dst.get(x, y, ch), src.get(x, y, ch)) << x << "," << y << " ch " << ch;
    // row padding of the destination is never written
    const std::size_t rowEnd = std::size_t(y) * dst.rowBytes + std::size_t(c.width) * psBytesPerPixel(c.type);
    for (std::size_t k = rowEnd; k < std::size_t(y + 1) * dst.rowBytes; ++k) ASSERT_EQ(dst.bytes[k], dstBefore[k]);
  }
}

TEST_P(TilerIdentity, ReturnsTheSourceBitExactInPlace) {
  const IdentityCase& c = GetParam();
  Host img(c.type, c.width, c.height);
  fillRandom(img, 1 + c.width);
  const Host orig = img;
  runTiler(c.planar, img, img, c.block, c.overlap, identity);
  // Compares the whole buffers, so the padding of the rows and the 16 bytes after the last one
  // have to be unchanged as well as the pixels.
  EXPECT_EQ(img.bytes, orig.bytes);
}

// The sizes are mostly primes, so tiles that are multiples of 16 do not fit them evenly and the
// last ones overlap more than planned. An image of 300 x 200 in blocks of 512 becomes one tile of
// 304 x 208, whose extra columns and rows must not be written back.
INSTANTIATE_TEST_SUITE_P(
    Sizes, TilerIdentity,
    ::testing::Values(IdentityCase{"onePixel8", PS_RGB8, false, 1, 1, 64, 0.4f},
                      IdentityCase{"onePixel16Planar", PS_RGB16, true, 1, 1, 64, 0.4f},
                      IdentityCase{"oneRow16", PS_RGB16, false, 211, 1, 32, 0.4f},
                      IdentityCase{"oneColumn8Planar", PS_RGB8, true, 1, 199, 32, 0.4f},
                      IdentityCase{"primes8", PS_RGB8, false, 97, 61, 32, 0.4f},
                      IdentityCase{"primes16", PS_RGB16, false, 101, 103, 32, 1.0f / 64},
                      IdentityCase{"primes8Planar", PS_RGB8, true, 127, 89, 48, 0.08203125f},
                      IdentityCase{"primes16Planar", PS_RGB16, true, 131, 67, 40, 0.4f},
                      IdentityCase{"singleTile8", PS_RGB8, false, 300, 200, 512, 0.4f},
                      IdentityCase{"singleTile16Planar", PS_RGB16, true, 300, 200, 512, 0.08203125f},
                      IdentityCase{"manyTiles8", PS_RGB8, false, 257, 131, 24, 0.4f},
                      IdentityCase{"manyTiles16Planar", PS_RGB16, true, 263, 149, 24, 0.4f},
                      IdentityCase{"twoTilesEachAxis16", PS_RGB16, false, 100, 100, 64, 1.0f / 64}),
    zvtest::ParamName());

// ---- a real filter, tile by tile ---------------------------------------------------------------

// Pointwise gamma and a 3-tap horizontal+vertical smoothing within the tile: a tile's
// border pixels see replicated edges, which the blend keeps away from the output.
void gammaSmooth(float* const planes[3], const int steps[3], int cpp, int w, int h) {
  for (int c = 0; c < 3; ++c) {
    // The smoothing reads from this copy. Working in the tile itself would feed pixels that are
    // already smoothed into their right and lower neighbours.
    std::vector<float> copy(std::size_t(w) * h);
    // The row steps are in bytes and the distance between pixels is in floats, so the address is
    // worked out on a char pointer, with 4 bytes to a float.
    auto at = [&](int x, int y) -> float& {
      return *reinterpret_cast<float*>(reinterpret_cast<char*>(planes[c]) + std::ptrdiff_t(y) * steps[c] +
                                       std::ptrdiff_t(x) * cpp * 4);
    };
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) copy[std::size_t(y) * w + x] = std::sqrt(std::max(at(x, y), 0.0f));
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const auto v = [&](int xx, int yy) {
          // Coordinates outside the tile are moved to its nearest edge pixel, so the filter gives
          // other values at a tile's border than it would in the whole image. The comparison of
          // tiled and whole runs depends on this difference.
          return copy[std::size_t(std::clamp(yy, 0, h - 1)) * w + std::clamp(xx, 0, w - 1)];
        };
        // The weights 4 + 1 + 1 + 1 + 1 add up to 8, so an even area keeps its value and only the
        // square root changes it.
        at(x, y) = (4 * v(x, y) + v(x - 1, y) + v(x + 1, y) + v(x, y - 1) + v(x, y + 1)) / 8.0f;
      }
  }
}

struct FilterCase {
  const char* name;
  int type;
  bool planar;
  int width, height, block;
  float overlap;
  // Levels of the two depths differ in size: 1 of 255 in 8 bits is coarser than 64 of 32768, which
  // is 1/512 of the range.
  unsigned tolerance;  // in host levels
};

class TilerFilter : public ::testing::TestWithParam<FilterCase> {};

TEST_P(TilerFilter, TilesMatchTheWholeImageWithinTheBlendTolerance) {
  const FilterCase& c = GetParam();
  Host src(c.type, c.width, c.height);
  fillSmooth(src);
  Host whole(c.type, c.width, c.height), tiled(c.type, c.width, c.height);
  // The reference is the same tiler with a block larger than the image, so conversion and rounding
  // are alike in both runs and only the seams between tiles can differ.
  runTiler(c.planar, src, whole, 4096, c.overlap, gammaSmooth);  // one tile
  int tiles = 0;
  runTiler(c.planar, src, tiled, c.block, c.overlap, gammaSmooth, &tiles);
  // Guards the test itself: with too few tiles there would be hardly any seam to measure.
  ASSERT_GT(tiles, 3);
  unsigned worst = 0;
  for (int y = 0; y < c.height; ++y)
    for (int x = 0; x < c.width; ++x)
      for (int ch = 0; ch < 3; ++ch) {
        // The samples are unsigned, so the smaller is taken from the larger; a plain difference
        // would wrap round to a huge number.
        const unsigned a = whole.get(x, y, ch), b = tiled.get(x, y, ch);
        worst = std::max(worst, a > b ? a - b : b - a);
      }
  EXPECT_LE(worst, c.tolerance);
}

// In place, the pixels shared with a later tile are overwritten with filtered ones before that
// tile is read. It has to get the original samples all the same: a source value of 0.25 should
// become 0.5, and reading it back after the first write would give about 0.71. The identity runs
// cannot show this, because there both values are equal.
TEST_P(TilerFilter, InPlaceGivesTheSamePixelsAsOutOfPlace) {
  const FilterCase& c = GetParam();
  Host src(c.type, c.width, c.height);
  fillSmooth(src);
  Host out(c.type, c.width, c.height);
  runTiler(c.planar, src, out, c.block, c.overlap, gammaSmooth);
  Host inPlace = src;
  runTiler(c.planar, inPlace, inPlace, c.block, c.overlap, gammaSmooth);
  for (int y = 0; y < c.height; ++y)
    for (int x = 0; x < c.width; ++x)
      for (int ch = 0; ch < 3; ++ch)
        ASSERT_EQ(inPlace.get(x, y, ch), out.get(x, y, ch)) << x << "," << y << " ch " << ch;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TilerFilter,
    ::testing::Values(FilterCase{"eightBit", PS_RGB8, false, 203, 157, 64, 0.4f, 1},
                      FilterCase{"sixteenBitPlanar", PS_RGB16, true, 190, 170, 64, 0.4f, 64},
                      FilterCase{"smallOverlap", PS_RGB8, false, 150, 140, 48, 1.0f / 16, 2},
                      FilterCase{"noiseReductionShape", PS_RGB16, true, 181, 177, 48, 0.08203125f, 64}),
    zvtest::ParamName());

// Source and destination overlapping other than row for row (shifted by one row).
TEST(TilerAliasing, ShiftedBuffersAreHandledAsInPlace) {
  Host src(PS_RGB8, 120, 90);
  fillSmooth(src);
  Host expect(PS_RGB8, 120, 90);
  runTiler(false, src, expect, 32, 0.4f, gammaSmooth);
  // one buffer: the source starts one row below the destination
  std::vector<unsigned char> mem(std::size_t(src.rowBytes) * 91 + 16);
  // Row y of the source is row y + 1 of mem, and row y of the destination is row y. Writing a
  // destination row therefore destroys the source row above it, which the overlap of the next row
  // of tiles may still need.
  std::memcpy(mem.data() + src.rowBytes, src.bytes.data(), std::size_t(src.rowBytes) * 90);
  BlockProcC3P3 bp(false);
  ASSERT_TRUE(bp.init(PS_RGB8, mem.data() + src.rowBytes, src.rowBytes, mem.data(), src.rowBytes, 120, 90,
                      32, 32, 0.4f, nullptr, nullptr, nullptr));
  while (IMG3<float>* t = bp.getBlockC3()) {
    float* const ptr[3] = {t->data, t->data + 1, t->data + 2};
    const int steps[3] = {t->step, t->step, t->step};
    gammaSmooth(ptr, steps, 3, t->width, t->height);
    ASSERT_EQ(bp.setBlock(), 1);
  }
  // Compares 360 bytes a row, the 120 pixels of 3 bytes each, and leaves out the padding, which in
  // this shared buffer was copied from the source.
  for (int y = 0; y < 90; ++y)
    ASSERT_EQ(std::memcmp(mem.data() + std::size_t(y) * src.rowBytes,
                          expect.bytes.data() + std::size_t(y) * src.rowBytes, 360),
              0)
        << "row " << y;
}

// ---- threads -------------------------------------------------------------------------------------

// Tiles large enough for the tiler to split its reads and write-backs into row bands
// across threads; the pixels must be those of a one-thread run, bit for bit.
struct ThreadCase {
  const char* name;
  int type;
  bool planar, inPlace;
  int width, height, block;
  float overlap;
};

class TilerThreads : public ::testing::TestWithParam<ThreadCase> {};

Host runWithThreads(const ThreadCase& c, const Host& src, int threads) {
  // The thread count is a setting of the whole process, so it is put back before returning. A
  // failed ASSERT inside runTiler leaves only runTiler, so the line that restores it is still
  // reached.
  const int before = omp_get_max_threads();
  omp_set_num_threads(threads);
  Host out(c.type, c.width, c.height);
  if (c.inPlace) {
    // The in-place run works on a copy, because src is also the input of the run with the other
    // thread count.
    out = src;
    runTiler(c.planar, out, out, c.block, c.overlap, gammaSmooth);
  } else {
    Host in = src;
    runTiler(c.planar, in, out, c.block, c.overlap, gammaSmooth);
  }
  omp_set_num_threads(before);
  return out;
}

// Random pixels make a row that a band skips, repeats or takes from the wrong place show up, where
// a smooth image might hide it. The comparison allows no tolerance: splitting the work must not
// change the rounding.
TEST_P(TilerThreads, ManyThreadsGiveTheOneThreadPixels) {
  const ThreadCase& c = GetParam();
  Host src(c.type, c.width, c.height);
  fillRandom(src, 7 + c.width);
  const Host one = runWithThreads(c, src, 1);
  const Host many = runWithThreads(c, src, 4);
  for (int y = 0; y < c.height; ++y)
    ASSERT_EQ(std::memcmp(one.bytes.data() + std::size_t(y) * one.rowBytes,
                          many.bytes.data() + std::size_t(y) * many.rowBytes,
                          std::size_t(c.width) * psBytesPerPixel(c.type)),
              0)
        << "row " << y;
  // and the filter really ran: the output is not the source
  EXPECT_NE(one.bytes, src.bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TilerThreads,
    ::testing::Values(ThreadCase{"interleaved16", PS_RGB16, false, false, 613, 437, 256, 0.4f},
                      ThreadCase{"interleaved8InPlace", PS_RGB8, false, true, 601, 443, 256, 0.4f},
                      ThreadCase{"planar16InPlace", PS_RGB16, true, true, 587, 421, 256, 0.08203125f},
                      ThreadCase{"planar8", PS_RGB8, true, false, 599, 409, 256, 1.0f / 64},
                      ThreadCase{"wideOverlapInPlace16", PS_RGB16, false, true, 571, 463, 192, 0.6f},
                      ThreadCase{"singleTileRowsReplicated", PS_RGB16, false, false, 333, 250, 512, 0.4f},
                      ThreadCase{"singleTilePlanarInPlace", PS_RGB8, true, true, 333, 250, 512, 0.4f}),
    zvtest::ParamName());

// ---- tiles the caller holds, row by row ----------------------------------------------------------

// The tile a caller keeps: read row by row into an interleaved float image of its own,
// filtered there, written back row by row. Every pixel must be the one the interleaved
// tile gives, whatever the thread count.
struct CallerRowsCase {
  const char* name;
  int type;
  bool inPlace;
  int width, height, block;
  float overlap;
  int threads;
};

class TilerCallerRows : public ::testing::TestWithParam<CallerRowsCase> {};

// Runs the walk with a tile the helper owns. With pointwise set each row is read, filtered and
// written in one call; otherwise the whole tile is collected first, filtered, and handed back.
// Both ways end in the pixels of the destination, returned as a copy.
Host runCallerRows(const CallerRowsCase& c, const Host& src, const TileFn& fn, bool pointwise,
                   zv::tiling::TileLayout layout = zv::tiling::TileLayout::Fitted) {
  const int before = omp_get_max_threads();
  omp_set_num_threads(c.threads);
  Host in = src, out(c.type, c.width, c.height);
  // In place, source and destination are the same buffer; otherwise out receives the pixels and in
  // stays as read.
  Host& dst = c.inPlace ? in : out;
  BlockProcC3P3 bp(BlockProcC3P3::TileForm::CallerRows);
  bp.layout = layout;
  EXPECT_TRUE(bp.init(c.type, in.bytes.data(), in.rowBytes, dst.bytes.data(), dst.rowBytes, c.width, c.height,
                      c.block, c.block, c.overlap, nullptr, nullptr, nullptr));
  // The getter must also leave the walk where it is. If it used up the first tile, the comparison
  // of the pixels would fail later.
  EXPECT_EQ(bp.getBlockC3(), nullptr);  // no tile of the tiler's own
  // Sized after init, which sets tileW and tileH. The callbacks may run on several threads, which
  // is possible because each call touches only row i of this buffer.
  std::vector<float> tile(std::size_t(bp.tileW) * bp.tileH * 3);
  const auto rowOf = [&](int i) { return tile.data() + std::size_t(i) * bp.tileW * 3; };
  while (bp.nextTile()) {
    // The filter sees a tile of n x 1 here, so this path is right only for one that looks at no
    // neighbours and needs no sum over the tile. Its row step of n * 12 bytes stands for three
    // floats a pixel.
    if (pointwise) {
      EXPECT_EQ(bp.passTileRows([&](int, int, float* rgb, int n) {
        float* const p[3] = {rgb, rgb + 1, rgb + 2};
        const int steps[3] = {n * 12, n * 12, n * 12};
        fn(p, steps, 3, n, 1);
      }), 1);
      continue;
    }
    // Reading fills the full tile width, even where the tile reaches past the image, so the filter
    // gets complete rows. Writing asks for tileCols() columns only, those that go back to the
    // image.
    EXPECT_TRUE(bp.readTileRows([&](int i, int, float* rgb, int n) {
      EXPECT_EQ(n, bp.tileW);
      std::copy(rgb, rgb + 3 * n, rowOf(i));
    }));
    float* const p[3] = {tile.data(), tile.data() + 1, tile.data() + 2};
    const int steps[3] = {bp.tileW * 12, bp.tileW * 12, bp.tileW * 12};
    fn(p, steps, 3, bp.tileW, bp.tileH);
    EXPECT_EQ(bp.writeTileRows([&](int i, int x, float* rgb, int n) {
      EXPECT_EQ(x, 0);
      EXPECT_EQ(n, bp.tileCols());
      std::copy(rowOf(i), rowOf(i) + 3 * n, rgb);
    }), 1);
  }
  EXPECT_NO_THROW(bp.release());
  omp_set_num_threads(before);
  // Returned by value because dst refers to a local; the copy is made before in and out go away.
  return dst;
}

void squareRoot(float* const planes[3], const int steps[3], int cpp, int w, int h) {
  for (int c = 0; c < 3; ++c)
    for (int y = 0; y < h; ++y) {
      float* r = reinterpret_cast<float*>(reinterpret_cast<char*>(planes[c]) + std::ptrdiff_t(y) * steps[c]);
      // Each pixel depends on itself alone, so the result is the same whether the filter gets a
      // whole tile or one row at a time. Negative input counts as 0, since its square root would
      // be NaN.
      for (int x = 0; x < w; ++x) r[std::ptrdiff_t(x) * cpp] = std::sqrt(std::max(r[std::ptrdiff_t(x) * cpp], 0.0f));
    }
}

void expectSamePixels(const Host& a, const Host& b) {
  for (int y = 0; y < a.height; ++y)
    ASSERT_EQ(std::memcmp(a.bytes.data() + std::size_t(y) * a.rowBytes, b.bytes.data() + std::size_t(y) * b.rowBytes,
                          std::size_t(a.width) * psBytesPerPixel(a.type)),
              0)
        << "row " << y;
}

TEST_P(TilerCallerRows, RowsReadAndWrittenGiveTheInterleavedTilePixels) {
  const CallerRowsCase& c = GetParam();
  Host src(c.type, c.width, c.height);
  fillSmooth(src);
  Host expect(c.type, c.width, c.height);
  // runTiler takes its source as a Host it could write to, so it gets a copy and src stays as it
  // is for the second run.
  Host in = src;
  runTiler(false, in, expect, c.block, c.overlap, gammaSmooth);
  expectSamePixels(runCallerRows(c, src, gammaSmooth, false), expect);
}

TEST_P(TilerCallerRows, RowsPassedThroughGiveTheInterleavedTilePixels) {
  const CallerRowsCase& c = GetParam();
  Host src(c.type, c.width, c.height);
  fillRandom(src, 3 + c.height);
  Host expect(c.type, c.width, c.height);
  Host in = src;
  // The square root is used instead of the smoothing because rows passed through one at a time
  // have no neighbours above or below.
  runTiler(false, in, expect, c.block, c.overlap, squareRoot);
  expectSamePixels(runCallerRows(c, src, squareRoot, true), expect);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TilerCallerRows,
    ::testing::Values(CallerRowsCase{"manyTiles8", PS_RGB8, false, 257, 131, 24, 0.4f, 1},
                      CallerRowsCase{"manyTiles16InPlace", PS_RGB16, true, 263, 149, 24, 0.4f, 1},
                      CallerRowsCase{"bandsOnThreads16", PS_RGB16, false, 613, 437, 256, 0.4f, 4},
                      CallerRowsCase{"bandsOnThreads8InPlace", PS_RGB8, true, 601, 443, 256, 0.4f, 4},
                      CallerRowsCase{"wideOverlapInPlace16", PS_RGB16, true, 571, 463, 192, 0.6f, 4},
                      CallerRowsCase{"singleTileRowsReplicated", PS_RGB16, false, 333, 250, 512, 0.4f, 4}),
    zvtest::ParamName());

// Rows are available only between a successful nextTile and the end of the walk. The two early
// calls must return false and 0 without calling back, which the total confirms: it counts just the
// 30 rows of the one tile, as many as the image has, although the tile is rounded up to 32.
TEST(TilerCallerRowsRefuses, NoRowsBeforeTheFirstTileOrAfterTheLast) {
  Host img(PS_RGB8, 40, 30), out(PS_RGB8, 40, 30);
  BlockProcC3P3 bp(BlockProcC3P3::TileForm::CallerRows);
  ASSERT_TRUE(bp.init(PS_RGB8, img.bytes.data(), img.rowBytes, out.bytes.data(), out.rowBytes, 40, 30, 64, 64,
                      0.4f, nullptr, nullptr, nullptr));
  int calls = 0;
  const auto count = [&](int, int, float*, int) { ++calls; };
  EXPECT_FALSE(bp.readTileRows(count));
  EXPECT_EQ(bp.writeTileRows(count), 0);
  ASSERT_TRUE(bp.nextTile());
  EXPECT_EQ(bp.passTileRows(count), 1);
  EXPECT_EQ(calls, 30);
  EXPECT_FALSE(bp.nextTile());
}

// ---- a window of the image ----------------------------------------------------------------------

// A filter whose every pixel depends on the whole tile (each channel pushed away from the
// tile's mean): a window's walk shows its pixels as the whole walk's only when it lays
// every tile that holds them where the whole walk does, blended alike.
void awayFromTileMean(float* const planes[3], const int steps[3], int cpp, int w, int h) {
  for (int c = 0; c < 3; ++c) {
    auto at = [&](int x, int y) -> float& {
      return *reinterpret_cast<float*>(reinterpret_cast<char*>(planes[c]) + std::ptrdiff_t(y) * steps[c] +
                                       std::ptrdiff_t(x) * cpp * 4);
    };
    double sum = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) sum += at(x, y);
    // One mean for the whole tile ties every pixel to the tile's exact place. With a mean of 0.4,
    // a sample of 0.6 becomes 0.4 + 1.5 * 0.2 = 0.7; a tile shifted by a pixel would have another
    // mean and give other values throughout.
    const float mean = float(sum / (double(w) * h));
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) at(x, y) = std::clamp(mean + 1.5f * (at(x, y) - mean), 0.0f, 1.0f);
  }
}

// The order is used as an index into the names in windowName, so a new form needs a name at the
// same place there.
enum class WalkForm { Interleaved, Planar, CallerRows, CallerRowsPassed };

struct WindowCase {
  const char* name;
  int type;
  int x, y, width, height;  // of the window, on a 211 x 157 image in blocks of 32
};

// Both sides are primes, so neither is a multiple of the tile or the step, and the far edges
// exercise the last tile of each layout.
constexpr int kWindowImageW = 211, kWindowImageH = 157, kWindowBlock = 32;

// The window's walk of one form over src with fn, into rows of the window's size.
Host runWindow(WalkForm form, zv::tiling::TileLayout layout, const Host& src, const WindowCase& c, const TileFn& fn,
               int* visited, int* tiles) {
  Host out(src.type, c.width, c.height);
  BlockProcC3P3 bp(form == WalkForm::Interleaved ? BlockProcC3P3::TileForm::Interleaved
                   : form == WalkForm::Planar    ? BlockProcC3P3::TileForm::Planar
                                                 : BlockProcC3P3::TileForm::CallerRows);
  bp.layout = layout;
  // The place is given in pixels of the image, while the buffer holds the window alone: its first
  // row and column are those of the window. The stride is that of the small image.
  const TileWindow window{c.x, c.y, c.width, c.height, out.bytes.data(), out.rowBytes};
  EXPECT_TRUE(bp.initWindow(src.type, src.bytes.data(), src.rowBytes, src.width, src.height, window, kWindowBlock,
                            kWindowBlock, 0.4f, nullptr, nullptr, nullptr));
  *visited = bp.visitedTiles();
  *tiles = 0;
  // Needed only by the CallerRows form, but sized for all of them; tileW and tileH are known once
  // initWindow has returned.
  std::vector<float> tile(std::size_t(bp.tileW) * bp.tileH * 3);
  const auto rowOf = [&](int i) { return tile.data() + std::size_t(i) * bp.tileW * 3; };
  for (;;) {
    // Each form ends its own way: the tiler's tiles when the getter returns null, the caller's
    // rows when nextTile returns false. The tile is counted only after it has been written.
    if (form == WalkForm::Interleaved || form == WalkForm::Planar) {
      if (!applyToNextBlock(bp, form == WalkForm::Planar, fn)) break;
      EXPECT_EQ(bp.setBlock(), 1);
    } else {
      if (!bp.nextTile()) break;
      if (form == WalkForm::CallerRowsPassed) {
        EXPECT_EQ(bp.passTileRows([&](int, int, float* rgb, int n) {
          float* const p[3] = {rgb, rgb + 1, rgb + 2};
          const int steps[3] = {n * 12, n * 12, n * 12};
          fn(p, steps, 3, n, 1);
        }), 1);
      } else {
        EXPECT_TRUE(bp.readTileRows([&](int i, int, float* rgb, int n) { std::copy(rgb, rgb + 3 * n, rowOf(i)); }));
        float* const p[3] = {tile.data(), tile.data() + 1, tile.data() + 2};
        const int steps[3] = {bp.tileW * 12, bp.tileW * 12, bp.tileW * 12};
        fn(p, steps, 3, bp.tileW, bp.tileH);
        // A window may begin inside a tile, so x tells where in the tile's row the wanted columns
        // start, and the copy has to skip 3 * x floats. In a walk of the whole image x is 0.
        EXPECT_EQ(bp.writeTileRows([&](int i, int x, float* rgb, int n) {
          std::copy(rowOf(i) + 3 * x, rowOf(i) + 3 * (x + n), rgb);
        }), 1);
      }
    }
    ++*tiles;
  }
  EXPECT_NO_THROW(bp.release());
  return out;
}

// In either layout: a walk on the grid from the first pixel lays other tiles than the
// fitted one, and its window must follow them.
class TilerWindow
    : public ::testing::TestWithParam<std::tuple<WindowCase, WalkForm, zv::tiling::TileLayout>> {};

TEST_P(TilerWindow, GivesTheWholeWalksPixelsThereAndVisitsOnlyTheTilesThatReachIt) {
  const auto& [c, form, layout] = GetParam();
  Host src(c.type, kWindowImageW, kWindowImageH);
  fillRandom(src, 11 + c.x);
  // Rows passed through one at a time cannot supply a tile's mean, so that form is tested with the
  // square root, and the whole walk it is compared with uses the same filter.
  const bool pointwise = form == WalkForm::CallerRowsPassed;
  const TileFn fn = pointwise ? TileFn(squareRoot) : TileFn(awayFromTileMean);
  // The whole walk through the plain road.
  Host whole(c.type, kWindowImageW, kWindowImageH);
  // The reference goes through the same form and the same layout as the window, so any difference
  // comes from the window and not from another way of reading or another plan.
  if (form == WalkForm::Interleaved || form == WalkForm::Planar) {
    Host in = src;
    runTiler(form == WalkForm::Planar, in, whole, kWindowBlock, 0.4f, fn, nullptr, layout);
  } else {
    whole = runCallerRows(CallerRowsCase{c.name, c.type, false, kWindowImageW, kWindowImageH, kWindowBlock, 0.4f, 1},
                          src, fn, pointwise, layout);
  }
  int visited = 0, tiles = 0;
  const Host out = runWindow(form, layout, src, c, fn, &visited, &tiles);
  for (int y = 0; y < c.height; ++y)
    ASSERT_EQ(std::memcmp(out.bytes.data() + std::size_t(y) * out.rowBytes,
                          whole.bytes.data() + std::size_t(c.y + y) * whole.rowBytes +
                              std::size_t(c.x) * psBytesPerPixel(c.type),
                          std::size_t(c.width) * psBytesPerPixel(c.type)),
              0)
        << "window row " << y;
  // The padding behind each window row stays as it was.
  for (int y = 0; y < c.height; ++y)
    for (int k = c.width * psBytesPerPixel(c.type); k < out.rowBytes; ++k)
      ASSERT_EQ(out.bytes[std::size_t(y) * out.rowBytes + std::size_t(k)], 0xC7) << "row " << y << " byte " << k;
  // The tiles reaching the window, counted from the plan along both axes.
  int size = 0;
  // Counts the tiles [start, start + size) that share at least one pixel with [lo, hi). A tile
  // that ends exactly at lo, or starts at hi, has none and is left out.
  const auto reaching = [&](int length, int lo, int hi) {
    int n = 0;
    for (const int start : zv::tiling::tileStarts(layout, length, kWindowBlock, 0.4f, &size))
      n += start < hi && start + size > lo;
    return n;
  };
  // Tiles stand in full rows and columns, so the number reaching the window is the product of the
  // counts along the axes. A higher number would mean filtering tiles that the window does not
  // show.
  EXPECT_EQ(tiles, reaching(kWindowImageW, c.x, c.x + c.width) * reaching(kWindowImageH, c.y, c.y + c.height));
  // visitedTiles was read right after initWindow, before the first tile, so it has to be right in
  // advance and can serve for progress.
  EXPECT_EQ(visited, tiles);
}

// The windows cover the corners, the inside, a single pixel, bands as wide or as high as the
// image, and the whole image, so the walk has to leave out tiles on either side of either axis, or
// none.
const WindowCase kWindows[] = {
    {"corner8", PS_RGB8, 0, 0, 17, 13},
    {"middle16", PS_RGB16, 61, 47, 50, 40},
    {"onePixel8", PS_RGB8, 97, 71, 1, 1},
    {"farCorner16", PS_RGB16, kWindowImageW - 30, kWindowImageH - 20, 30, 20},
    {"bandOfRows8", PS_RGB8, 0, 50, kWindowImageW, 20},
    {"bandOfColumns16", PS_RGB16, 80, 0, 15, kWindowImageH},
    {"whole8", PS_RGB8, 0, 0, kWindowImageW, kWindowImageH},
    // Ends short of the image's right edge, between the last start of the fitted walk and
    // the last of the grid's, which lie apart there.
    {"shortOfTheRightEdge8", PS_RGB8, 150, 60, 35, 30},
};

std::string windowName(
    const ::testing::TestParamInfo<std::tuple<WindowCase, WalkForm, zv::tiling::TileLayout>>& info) {
  static const char* const forms[] = {"interleaved", "planar", "callerRows", "callerRowsPassed"};
  const bool grid = std::get<2>(info.param) == zv::tiling::TileLayout::Grid;
  // The three parameters together make the name unique, as GoogleTest requires, for example
  // corner8_planar_onTheGrid. Only letters, digits and underscores may occur in it.
  return std::string(std::get<0>(info.param).name) + "_" + forms[int(std::get<1>(info.param))] +
         (grid ? "_onTheGrid" : "");
}

INSTANTIATE_TEST_SUITE_P(Cases, TilerWindow,
                         ::testing::Combine(::testing::ValuesIn(kWindows),
                                            ::testing::Values(WalkForm::Interleaved, WalkForm::Planar,
                                                              WalkForm::CallerRows, WalkForm::CallerRowsPassed),
                                            ::testing::Values(zv::tiling::TileLayout::Fitted,
                                                              zv::tiling::TileLayout::Grid)),
                         windowName);

struct RefusedWindow {
  const char* name;
  int x, y, width, height;
  bool intoSource;  // the window's rows in the source's buffer
};

class TilerWindowRefused : public ::testing::TestWithParam<RefusedWindow> {};

TEST_P(TilerWindowRefused, InitWindowFailsAndNothingIsWalked) {
  const RefusedWindow& c = GetParam();
  Host src(PS_RGB8, 64, 48), out(PS_RGB8, 64, 48);
  // With intoSource the window's rows lie in the source's own buffer. init accepts such an overlap
  // and works in place, but initWindow refuses it.
  Host& into = c.intoSource ? src : out;
  BlockProcC3P3 bp(false);
  const TileWindow window{c.x, c.y, c.width, c.height, into.bytes.data() + into.rowBytes, into.rowBytes};
  EXPECT_FALSE(bp.initWindow(PS_RGB8, src.bytes.data(), src.rowBytes, 64, 48, window, 32, 32, 0.4f, nullptr, nullptr,
                             nullptr));
  EXPECT_EQ(bp.getBlockC3(), nullptr);
}

// The image is 64 x 48, so 60 + 5 = 65 passes the right edge by one column and 44 + 5 = 49 the
// bottom by one row. A window that sticks out is refused as a whole, not cut to the image.
INSTANTIATE_TEST_SUITE_P(Cases, TilerWindowRefused,
                         ::testing::Values(RefusedWindow{"empty", 3, 3, 0, 5, false},
                                           RefusedWindow{"pastTheRight", 60, 0, 5, 5, false},
                                           RefusedWindow{"pastTheBottom", 0, 44, 5, 5, false},
                                           RefusedWindow{"leftOfTheImage", -1, 0, 5, 5, false},
                                           RefusedWindow{"inTheSourceRows", 8, 8, 16, 16, true}),
                         zvtest::ParamName());

// ---- the 16-bit clamp ----------------------------------------------------------------------------

struct ClampCase {
  const char* name;
  int type;
  bool planar;
  float value;
  unsigned expected;
};

class TilerClamp : public zvtest::SecondRevisionTest,
                   public ::testing::WithParamInterface<ClampCase> {};

TEST_P(TilerClamp, OutputNeverExceedsTheHostRange) {
  const ClampCase& c = GetParam();
  Host src(c.type, 90, 70), dst(c.type, 90, 70);
  fillRandom(src, 4);
  // Every sample of every tile is set to one value, so blending changes nothing and the output
  // shows the conversion to host levels alone.
  runTiler(c.planar, src, dst, 32, 0.4f, [&](float* const p[3], const int s[3], int cpp, int w, int h) {
    for (int k = 0; k < 3; ++k)
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
          reinterpret_cast<float*>(reinterpret_cast<char*>(p[k]) + std::ptrdiff_t(y) * s[k])[x * cpp] = c.value;
  });
  for (int y = 0; y < 70; ++y)
    for (int x = 0; x < 90; ++x)
      for (int ch = 0; ch < 3; ++ch) ASSERT_EQ(dst.get(x, y, ch), c.expected) << x << "," << y;
}

// A value of 1.2 scales to about 39321, which still fits 16 bits and would pass unnoticed without
// the clamp. 2.5 scales to 81920, and cutting that to 16 bits would leave 16384, a mid grey
// instead of white.
INSTANTIATE_TEST_SUITE_P(Cases, TilerClamp,
                         ::testing::Values(ClampCase{"sixteen", PS_RGB16, false, 1.2f, 32768},
                                           ClampCase{"sixteenPlanar", PS_RGB16, true, 1.2f, 32768},
                                           ClampCase{"sixteenFar", PS_RGB16, false, 2.5f, 32768},
                                           ClampCase{"eight", PS_RGB8, false, 1.2f, 255},
                                           ClampCase{"eightPlanarNegative", PS_RGB8, true, -0.2f, 0}),
                         zvtest::ParamName());

// ---- strip buffer, callbacks, guard ---------------------------------------------------------------

struct Ledger {
  // Counts the calls that reach the host's callbacks and keeps the sizes asked for. It arrives as
  // the user pointer given to init, so it has to outlive the tiler, whose destructor may still
  // free memory through it.
  int allocs = 0, frees = 0;
  std::vector<std::size_t> sizes;
};
void* ledgerAlloc(std::size_t n, void* u) {
  auto* l = static_cast<Ledger*>(u);
  ++l->allocs;
  l->sizes.push_back(n);
  // Each pointer comes from malloc, so ledgerFree has to return it with std::free.
  return std::malloc(n);
}
void ledgerFree(void* p, void* u) {
  ++static_cast<Ledger*>(u)->frees;
  std::free(p);
}

struct StripCase {
  const char* name;
  int type, width, height, block;
  int rowStride;
};

class TilerStrip : public ::testing::TestWithParam<StripCase> {};

TEST_P(TilerStrip, StripComesFromTheCallbacksWithItsStride) {
  const StripCase& c = GetParam();
  Host img(c.type, c.width, c.height);
  Host out(c.type, c.width, c.height);
  Ledger ledger;
  {
    // The inner block ends the tiler's life before the frees are counted, since here it is the
    // destructor that gives the strip back.
    BlockProcC3P3 bp(false);
    ASSERT_TRUE(bp.init(c.type, img.bytes.data(), img.rowBytes, out.bytes.data(), out.rowBytes, c.width,
                        c.height, c.block, c.block, 0.4f, ledgerAlloc, ledgerFree, &ledger));
    EXPECT_EQ(bp.rowStride, c.rowStride);
    EXPECT_EQ(bp.stripRowBytes(), c.rowStride);
    ASSERT_EQ(ledger.allocs, 1);
    // The strip holds one row more than the tile is high, and the guard byte comes on top. For
    // eight13 the height 9 is rounded up to 16, so the size is 40 * 17 + 1 = 681 bytes.
    EXPECT_EQ(ledger.sizes[0], std::size_t(c.rowStride) * (bp.tileH + 1) + 1);
    EXPECT_TRUE(bp.rowBuffer->fromHost);
  }
  EXPECT_EQ(ledger.frees, 1);
}

// The stride is the image row in bytes rounded up to a multiple of 8: 13 * 3 = 39 gives 40, 13 * 6
// = 78 gives 80, and 100 * 3 = 300 gives 304.
INSTANTIATE_TEST_SUITE_P(Cases, TilerStrip,
                         ::testing::Values(StripCase{"eight13", PS_RGB8, 13, 9, 64, 40},
                                           StripCase{"sixteen13", PS_RGB16, 13, 9, 64, 80},
                                           StripCase{"eight100", PS_RGB8, 100, 50, 32, 304}),
                         zvtest::ParamName());

TEST(TilerGuard, OverwrittenStripGuardIsReportedAt104) {
  zvtest::BaseRevisionScope revision(zv::kBaseRev2);
  Host img(PS_RGB8, 40, 30), out(PS_RGB8, 40, 30);
  Ledger ledger;
  BlockProcC3P3 bp(true);
  ASSERT_TRUE(bp.init(PS_RGB8, img.bytes.data(), img.rowBytes, out.bytes.data(), out.rowBytes, 40, 30, 64,
                      64, 0.4f, ledgerAlloc, ledgerFree, &ledger));
  // size leaves out the guard, so this index is the guard byte itself, the first one behind the
  // usable strip. Changing it stands in for a row written too far.
  bp.rowBuffer->data[bp.rowBuffer->size] = 0;
  int code = 0;
  try {
    bp.release();
  } catch (int e) {
    code = e;
  }
  EXPECT_EQ(code, ERR_GUARD_BYTE);
  // Checked while bp is still alive, so release must have freed the strip although it threw. The
  // error must not cost the host its memory.
  EXPECT_EQ(ledger.frees, 1);
}

TEST(TilerGuard, DestructorRecordsInsteadOfThrowing) {
  // Takes away an error that an earlier test may have recorded; otherwise the check at the end
  // could pass on an old one.
  zv::takeEngineError();
  Host img(PS_RGB16, 40, 30), out(PS_RGB16, 40, 30);
  {
    BlockProcC3P3 bp(false);
    ASSERT_TRUE(bp.init(PS_RGB16, img.bytes.data(), img.rowBytes, out.bytes.data(), out.rowBytes, 40, 30,
                        64, 64, 0.4f, nullptr, nullptr, nullptr));
    // Destructors are noexcept by default, so throwing from one would end the program. The damage
    // is therefore recorded and picked up with takeEngineError after the block.
    bp.rowBuffer->data[bp.rowBuffer->size] = 'x';
  }
  EXPECT_EQ(zv::takeEngineError(), ERR_GUARD_BYTE);
}

// ---- refused calls -------------------------------------------------------------------------------

TEST(TilerRefuses, WrongModeGetterAnswersNull) {
  Host img(PS_RGB8, 20, 20), out(PS_RGB8, 20, 20);
  BlockProcC3P3 planar(true), interleaved(false);
  ASSERT_TRUE(planar.init(PS_RGB8, img.bytes.data(), img.rowBytes, out.bytes.data(), out.rowBytes, 20, 20,
                          64, 64, 0.4f, nullptr, nullptr, nullptr));
  ASSERT_TRUE(interleaved.init(PS_RGB8, img.bytes.data(), img.rowBytes, out.bytes.data(), out.rowBytes, 20,
                               20, 64, 64, 0.4f, nullptr, nullptr, nullptr));
  // The wrong getter returns null, which otherwise means the end of the walk, so a caller that
  // mixes up the forms sees an empty image. The calls after it show that the walk has not moved
  // and the first tile is still to be had.
  EXPECT_EQ(planar.getBlockC3(), nullptr);
  EXPECT_EQ(interleaved.getBlockP3(), nullptr);
  EXPECT_NE(planar.getBlockP3(), nullptr);
  EXPECT_NE(interleaved.getBlockC3(), nullptr);
}

TEST(TilerRefuses, UnhandledTypeGivesNoTileAndNoWrite) {
  // The first three codes have a known pixel layout, so init can check their strides and accepts
  // them, but no tile follows. 0 has no layout and fails in init.
  for (int type : {int(PS_ARGB8), int(PS_ARGB16), int(PS_GRAY8), 0}) {
    std::vector<unsigned char> img(4096, 1), out(4096, 9);
    BlockProcC3P3 bp(false);
    // A code without a pixel layout has no row to check: refused at once.
    EXPECT_EQ(bp.init(type, img.data(), 128, out.data(), 128, 10, 10, 64, 64, 0.4f, nullptr, nullptr, nullptr),
              type != 0);
    EXPECT_EQ(bp.getBlockC3(), nullptr);
    // With no tile handed out there is nothing to write, so setBlock answers 0 and the destination
    // keeps its 9s.
    EXPECT_EQ(bp.setBlock(), 0);
    for (unsigned char v : out) ASSERT_EQ(v, 9);
  }
}

TEST(TilerRefuses, GapBetweenTilesFailsWithoutWriting) {
  Host img(PS_RGB8, 200, 40), out(PS_RGB8, 200, 40);
  fillRandom(img, 2);
  const std::vector<unsigned char> before = out.bytes;
  BlockProcC3P3 bp(false);
  ASSERT_TRUE(bp.init(PS_RGB8, img.bytes.data(), img.rowBytes, out.bytes.data(), out.rowBytes, 200, 40, 64,
                      64, 0.4f, nullptr, nullptr, nullptr));
  ASSERT_NE(bp.getBlockC3(), nullptr);
  bp.curX = 5;  // writtenX is 0: a gap of 5 columns
  // Writing from column 5 would leave columns 0 to 4 without pixels, so the tile is refused before
  // any byte of it reaches the destination.
  EXPECT_EQ(bp.setBlock(), 0);
  EXPECT_EQ(out.bytes, before);
}

TEST(TilerRefuses, InitRefusesEmptyImagesAndMissingBuffers) {
  std::vector<unsigned char> buf(1024);
  // One object takes all the refused calls in turn, and the last check shows that none of them
  // left it with a walk to start.
  BlockProcC3P3 bp(false);
  // In order: no width, a negative height, no source, no destination, and a block width of 0. The
  // buffer is large enough for 5 rows of 30 bytes, so nothing else could be the reason.
  EXPECT_FALSE(bp.init(PS_RGB8, buf.data(), 30, buf.data(), 30, 0, 5, 64, 64, 0.4f, nullptr, nullptr, nullptr));
  EXPECT_FALSE(bp.init(PS_RGB8, buf.data(), 30, buf.data(), 30, 5, -1, 64, 64, 0.4f, nullptr, nullptr, nullptr));
  EXPECT_FALSE(bp.init(PS_RGB8, nullptr, 30, buf.data(), 30, 5, 5, 64, 64, 0.4f, nullptr, nullptr, nullptr));
  EXPECT_FALSE(bp.init(PS_RGB8, buf.data(), 30, nullptr, 30, 5, 5, 64, 64, 0.4f, nullptr, nullptr, nullptr));
  EXPECT_FALSE(bp.init(PS_RGB8, buf.data(), 30, buf.data(), 30, 5, 5, 0, 64, 0.4f, nullptr, nullptr, nullptr));
  EXPECT_EQ(bp.getBlockC3(), nullptr);
}

// Strides that would walk rows backwards (a heap overflow before the check), write every
// row onto the first, read past a row, or load 16-bit samples off their alignment.
struct StrideCase {
  const char* name;
  int type;
  int srcRowBytes, dstRowBytes;  // rows of the 32 x 24 image: 96 bytes (8-bit), 192 (16-bit)
  int srcOffset = 0;             // bytes the source starts past its buffer's start
};

class TilerStrides : public ::testing::TestWithParam<StrideCase> {};

TEST_P(TilerStrides, InitRefusesAndNothingIsWritten) {
  const StrideCase& c = GetParam();
  const int w = 32, h = 24, row = w * psBytesPerPixel(c.type);
  // The 64 spare bytes leave room for the offset and the slightly longer strides. Source and
  // destination hold different values, so a single copied pixel would show.
  std::vector<unsigned char> src(std::size_t(row) * h + 64, 3), dst(std::size_t(row) * h + 64, 9);
  const std::vector<unsigned char> before = dst;
  BlockProcC3P3 bp(true);
  EXPECT_FALSE(bp.init(c.type, src.data() + c.srcOffset, c.srcRowBytes, dst.data(), c.dstRowBytes, w, h, 512,
                       512, 0.08203125f, nullptr, nullptr, nullptr));
  EXPECT_EQ(bp.getBlockP3(), nullptr);
  EXPECT_EQ(bp.setBlock(), 0);
  EXPECT_EQ(dst, before);
}

// Each case breaks one rule: 95 and 191 are one byte short of a row, 197 and 195 are long enough
// but odd, and the last has good strides but a source at an odd offset, which would put each
// 16-bit sample on an odd address.
INSTANTIATE_TEST_SUITE_P(
    Cases, TilerStrides,
    ::testing::Values(StrideCase{"negativeDestination8", PS_RGB8, 96, -96},
                      StrideCase{"zeroDestination8", PS_RGB8, 96, 0},
                      StrideCase{"fourByteDestination8", PS_RGB8, 96, 4},
                      StrideCase{"negativeSource8", PS_RGB8, -96, 96},
                      StrideCase{"oneShortSource8", PS_RGB8, 95, 96},
                      StrideCase{"oneShortSource16", PS_RGB16, 191, 192},
                      StrideCase{"oddSource16", PS_RGB16, 197, 192},
                      StrideCase{"oddDestination16", PS_RGB16, 192, 195},
                      StrideCase{"oddSourceAddress16", PS_RGB16, 192, 192, 1}),
    zvtest::ParamName());

// The same strides for 8-bit samples are fine: any positive stride of at least a row.
TEST(TilerStrides8Bit, OddStridesAndAddressesAreAccepted) {
  // The stride of 97 is one more than the 96 bytes of a row, and the 8 extra bytes make room for
  // the offsets of 1 and 3. 8-bit samples have no alignment to keep, so these odd numbers must be
  // accepted.
  std::vector<unsigned char> src(97 * 24 + 8, 3), dst(97 * 24 + 8, 9);
  BlockProcC3P3 bp(false);
  ASSERT_TRUE(bp.init(PS_RGB8, src.data() + 1, 97, dst.data() + 3, 97, 32, 24, 512, 512, 0.4f, nullptr, nullptr,
                      nullptr));
  ASSERT_NE(bp.getBlockC3(), nullptr);
  EXPECT_EQ(bp.setBlock(), 1);
  // Only the 96 pixel bytes of each row are compared; the 97th is padding and not part of the
  // image.
  for (int y = 0; y < 24; ++y)
    for (int k = 0; k < 96; ++k) ASSERT_EQ(dst[3 + std::size_t(y) * 97 + k], 3) << y << "," << k;
}

TEST(TilerWalk, SingleTileThenNull) {
  zvtest::BaseRevisionScope revision(zv::kBaseRev2);
  Host img(PS_RGB8, 300, 200), out(PS_RGB8, 300, 200);
  BlockProcC3P3 bp(false);
  ASSERT_TRUE(bp.init(PS_RGB8, img.bytes.data(), img.rowBytes, out.bytes.data(), out.rowBytes, 300, 200, 512,
                      512, 0.4f, nullptr, nullptr, nullptr));
  // 300 and 200 are rounded up to the next multiples of 16, so the only tile is larger than the
  // image and smaller than the block of 512.
  EXPECT_EQ(bp.tileW, 304);
  EXPECT_EQ(bp.tileH, 208);
  EXPECT_EQ(bp.tilesX * bp.tilesY, 1);
  ASSERT_NE(bp.getBlockC3(), nullptr);
  EXPECT_EQ(bp.setBlock(), 1);
  EXPECT_EQ(bp.getBlockC3(), nullptr);
  // Asked a second time on purpose: once the walk is over the getter keeps returning null and does
  // not start again at the first tile.
  EXPECT_EQ(bp.getBlockC3(), nullptr);
}

}  // namespace
