// BlockProcPmPnT: the walk's tile origins and counts, the band weights and the marker rule
// of a save, the clamps that keep the marker out, refused set-ups, an identity pass over a
// photograph's planes on several threads, and the two save orders of a shared band.
#include <gtest/gtest.h>

#include <omp.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "tests/support/param_names.h"
#include "testkit/photo_plane.h"
#include "zvutils/block_proc_pmpnt.h"
#include "zvutils/block_tiling.h"

namespace {

// An output sample that still holds this value counts as not yet saved: a successful init presets
// the output planes with it, and a band row that finds it takes the new value unblended. Saved
// samples are therefore raised to -32767 at the lowest, so that finished pixels cannot be mistaken
// for untouched ones.
constexpr short kMarker = BlockProcPmPnT::kMarker;

void fill(GIMG<short>& p, short v) {
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) p.row(y)[x] = v;
}
void fill(GIMG<float>& p, float v) {
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) p.row(y)[x] = v;
}

// Every origin the walk hands out, in order.
std::vector<std::pair<int, int>> walk(BlockProcPmPnT& t) {
  // The position of the walk lives in t, so collecting the origins uses the walk up: a second call
  // on the same object returns an empty list.
  std::vector<std::pair<int, int>> origins;
  int x, y;
  while (t.getABlockLoc(&x, &y)) origins.push_back({x, y});
  return origins;
}

struct PlanCase {
  const char* name;
  // Block and overlap are in pixels here, not fractions of a tile.
  int width, block, overlap;
  int tileW, stepX;
  std::vector<int> originsX;
};

class BlockProcPmPnTPlan : public ::testing::TestWithParam<PlanCase> {};

// A height of 40 is far below the block of 240, so the rows form one tile of exactly 40, which
// leaves the walk along x as the thing under test.
TEST_P(BlockProcPmPnTPlan, TileOriginsAlongARow) {
  const PlanCase& c = GetParam();
  GIMG<short> out(c.width, 40);
  GIMG<short>* outs[] = {&out};
  BlockProcPmPnT t;
  ASSERT_TRUE(t.init(0, nullptr, 1, outs, c.block, 240, c.overlap, 12));
  EXPECT_EQ(t.tileW, c.tileW);
  EXPECT_EQ(t.stepX, c.stepX);
  EXPECT_EQ(t.tileH, 40);
  EXPECT_EQ(t.tilesX, int(c.originsX.size()));
  EXPECT_EQ(t.tilesY, 1);
  std::vector<int> xs;
  for (auto [x, y] : walk(t)) {
    EXPECT_EQ(y, 0);
    xs.push_back(x);
  }
  EXPECT_EQ(xs, c.originsX);
}

// With width 1000 the steps of 206 give 0, 206, 412 and 618; the next start, 824, would end at
// 1062, so the last tile is moved back to 1000 - 238 = 762. Width 300 is the first here with two
// tiles: 150 + 182 passes the edge, so the second starts at 300 - 182 = 118.
INSTANTIATE_TEST_SUITE_P(
    Cases, BlockProcPmPnTPlan,
    ::testing::Values(PlanCase{"width1000", 1000, 240, 32, 238, 206, {0, 206, 412, 618, 762}},
                      PlanCase{"width299OneTile", 299, 240, 32, 299, 299, {0}},
                      PlanCase{"width300TwoTiles", 300, 240, 32, 182, 150, {0, 118}},
                      PlanCase{"layerTiles", 400, 128, 8, 144, 136, {0, 136, 256}}),
    zvtest::ParamName());

// The plan's count is an estimate; the counts kept for progress are those of the walk.
TEST(BlockProcPmPnTWalk, CountsAreThoseOfTheWalk) {
  // At this width plan and walk disagree, which the EXPECT_NE below confirms; with equal counts
  // the last check would prove nothing. A height of 8 keeps the walk to one row, so its length can
  // be compared with tilesX alone.
  const int width = 13629;
  int size = 0, step = 0;
  const int planned = planTilesPx(width, 240, 32, &size, &step);
  GIMG<short> out(width, 8);
  GIMG<short>* outs[] = {&out};
  BlockProcPmPnT t;
  ASSERT_TRUE(t.init(0, nullptr, 1, outs, 240, 240, 32, 12));
  const int walked = int(walk(t).size());
  EXPECT_NE(walked, planned);
  EXPECT_EQ(t.tilesX, walked);
}

TEST(BlockProcPmPnTWalk, RowByRowThenStaysFinished) {
  GIMG<short> out(500, 400);
  GIMG<short>* outs[] = {&out};
  BlockProcPmPnT t;
  ASSERT_TRUE(t.init(0, nullptr, 1, outs, 240, 240, 32, 12));
  const auto origins = walk(t);
  ASSERT_EQ(int(origins.size()), t.tilesX * t.tilesY);
  for (std::size_t i = 1; i < origins.size(); ++i)
    EXPECT_TRUE(origins[i].second > origins[i - 1].second ||
                (origins[i].second == origins[i - 1].second && origins[i].first > origins[i - 1].first));
  EXPECT_EQ(origins.back(), std::make_pair(500 - t.tileW, 400 - t.tileH));
  // The -1 shows that a finished walk leaves the caller's variables untouched, so a caller has to
  // go by the return value and not by the coordinates.
  int x = -1, y = -1;
  EXPECT_FALSE(t.getABlockLoc(&x, &y));
  EXPECT_FALSE(t.getABlockLoc(&x, &y));
  EXPECT_EQ(x, -1);
  EXPECT_FALSE(t.nextBlockLoc());
}

TEST(BlockProcPmPnTWalk, NextBlockLocCountsTheSameTiles) {
  GIMG<short> out(1000, 300);
  GIMG<short>* outs[] = {&out};
  BlockProcPmPnT t;
  ASSERT_TRUE(t.init(0, nullptr, 1, outs, 240, 240, 32, 12));
  // After init the object already stands on the first tile, so nextBlockLoc reports only the moves
  // to further ones and the total is one more than the number of successful calls.
  int further = 0;
  while (t.nextBlockLoc()) ++further;
  EXPECT_EQ(further + 1, t.tilesX * t.tilesY);
}

// One tile of 240 x 240 at (0, 0) of a plane larger than the tile, saved over `before`.
struct OneTile {
  GIMG<short> out{500, 500};
  // Points at this object's own plane, so a copied OneTile would still refer to the plane of the
  // original. The tests build it in place and size their blocks from t.tileW and t.tileH, since
  // the plan may choose another size than the block asked for.
  GIMG<short>* outs[1] = {&out};
  BlockProcPmPnT t;
  // The ASSERT macros return from the function and cannot be used in a constructor, so a refused
  // init is recorded as a failure here and the test body still runs.
  OneTile() { EXPECT_TRUE(t.init(0, nullptr, 1, outs, 240, 240, 32, 12)); }
};

TEST(BlockProcPmPnTSave, TopBandRampsFromTheOldValueInRowsTwelveToNineteen) {
  OneTile s;
  // Filled after init, which presets the marker; without an ordinary old value the band would take
  // the new samples unblended and no ramp would show.
  fill(s.out, 1000);
  GIMG<float> block(s.t.tileW, s.t.tileH);
  fill(block, 9000.0f / 32768.0f);
  ASSERT_EQ(s.t.saveOutBlock(0, 0, 0, block), 1);
  const int col = 100;  // crossed by no column band
  for (int r = 0; r < 12; ++r) EXPECT_EQ(s.out.row(r)[col], 1000) << r;
  // An overlap of 32 less a border of 12 on both sides leaves a ramp of 8 rows. Row 12 has weight
  // 0 and keeps 1000, row 16 has 4/8 and gives 5000, row 19 has 7/8 and gives 8000; from row 20
  // the tile's own 9000 stands.
  for (int k = 0; k < 8; ++k) {
    const float w = float(k) / 8.0f;
    EXPECT_EQ(s.out.row(12 + k)[col], short(9000.0f * w + 1000.0f * (1.0f - w))) << k;
  }
  for (int r = 20; r < s.t.tileH - 20; ++r) EXPECT_EQ(s.out.row(r)[col], 9000) << r;
  EXPECT_EQ(s.out.row(s.t.tileH - 13)[col], 1000);  // weight 0 at the bottom band's edge
}

TEST(BlockProcPmPnTSave, MarkerTakesTheTruncatedValueAndTheFrameStays) {
  OneTile s;
  GIMG<float> block(s.t.tileW, s.t.tileH);
  // This value is exact in a float, so the fraction of .75 survives the scaling by 32768 and tells
  // the two conversions apart: truncation in the band gives -1234, rounding in the interior -1235.
  fill(block, -1234.75f / 32768.0f);
  ASSERT_EQ(s.t.saveOutBlock(0, 0, 0, block), 1);
  const int col = 100;
  for (int r = 0; r < 12; ++r) EXPECT_EQ(s.out.row(r)[col], kMarker);
  for (int r = 12; r < 20; ++r) EXPECT_EQ(s.out.row(r)[col], -1234) << r;  // truncated
  EXPECT_EQ(s.out.row(100)[col], -1235);                                      // rounded
  // The left column band crosses the top frame; the frame's corner stays.
  EXPECT_EQ(s.out.row(0)[12], -1234);
  EXPECT_EQ(s.out.row(0)[0], kMarker);
  EXPECT_EQ(s.out.row(11)[11], kMarker);
}

struct ClampCase {
  const char* name;
  float value;  // in tile units (x 32768 when saved)
  short saved;
};

class BlockProcPmPnTClamp : public ::testing::TestWithParam<ClampCase> {};

// Row 100 is interior and row 14 lies in the top band over the preset marker. The two are
// converted differently, so the clamp has to hold on both.
TEST_P(BlockProcPmPnTClamp, FloatTileInteriorAndBand) {
  const ClampCase& c = GetParam();
  OneTile s;
  GIMG<float> block(s.t.tileW, s.t.tileH);
  fill(block, c.value);
  ASSERT_EQ(s.t.saveOutBlock(0, 0, 0, block), 1);
  EXPECT_EQ(s.out.row(100)[100], c.saved);
  EXPECT_EQ(s.out.row(14)[100], c.saved);
}

// A sample of exactly -1.0 scales to -32768, which a short can hold but which is raised to -32767
// to stay clear of the marker. NaN needs its own answer, 0, because converting it to an integer is
// undefined in C++.
INSTANTIATE_TEST_SUITE_P(Cases, BlockProcPmPnTClamp,
                         ::testing::Values(ClampCase{"above", 1.5f, 32767},
                                           ClampCase{"below", -2.0f, -32767},
                                           ClampCase{"exactlyMinusOne", -1.0f, -32767},
                                           ClampCase{"notANumber", std::numeric_limits<float>::quiet_NaN(), 0},
                                           ClampCase{"infinity", std::numeric_limits<float>::infinity(), 32767}),
                         zvtest::ParamName());

TEST(BlockProcPmPnTClampShort, MarkerSampleSavesAsMinus32767) {
  OneTile s;
  GIMG<short> block(s.t.tileW, s.t.tileH);
  fill(block, kMarker);
  ASSERT_EQ(s.t.saveOutBlock(0, 0, 0, block), 1);
  EXPECT_EQ(s.out.row(100)[100], -32767);
  EXPECT_EQ(s.out.row(14)[100], -32767);
  EXPECT_EQ(block.row(5)[5], -32767);  // raised in the caller's block
}

struct InitCase {
  const char* name;
  int nIn, nOut;
  bool accepted;
};

class BlockProcPmPnTInit : public ::testing::TestWithParam<InitCase> {};

TEST_P(BlockProcPmPnTInit, PlaneCounts) {
  const InitCase& c = GetParam();
  std::vector<std::unique_ptr<GIMG<short>>> planes;
  std::vector<GIMG<short>*> ptrs;
  // Eight planes are more than the largest count asked for, 7, so a refusal comes from the count
  // and not from a short pointer list. The fill of 7 makes a marker preset by a refused init
  // visible.
  for (int i = 0; i < 8; ++i) {
    planes.push_back(std::make_unique<GIMG<short>>(64, 64));
    ptrs.push_back(planes.back().get());
    fill(*planes.back(), 7);
  }
  BlockProcPmPnT t;
  EXPECT_EQ(t.init(c.nIn, ptrs.data(), c.nOut, ptrs.data(), 32, 32, 8, 2), c.accepted);
  if (!c.accepted) {
    EXPECT_EQ(t.nOut, 0);
    EXPECT_EQ(planes[0]->row(3)[3], 7);  // nothing preset
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, BlockProcPmPnTInit,
                         ::testing::Values(InitCase{"noInput", 0, 1, true},
                                           InitCase{"sixAndSix", 6, 6, true},
                                           InitCase{"sevenInputs", 7, 1, false},
                                           InitCase{"negativeInputs", -1, 1, false},
                                           InitCase{"noOutput", 1, 0, false},
                                           InitCase{"sevenOutputs", 1, 7, false}),
                         zvtest::ParamName());

TEST(BlockProcPmPnTInitSizes, RefusesPlanesSmallerThanTheAreaAndMissingPlanes) {
  GIMG<short> out(100, 80), small(99, 80);
  GIMG<short>* outs[] = {&out};
  GIMG<short>* smallIn[] = {&small};
  GIMG<short>* missing[] = {nullptr};
  BlockProcPmPnT t;
  EXPECT_FALSE(t.init(1, smallIn, 1, outs, 64, 64, 8, 2));
  EXPECT_FALSE(t.init(1, missing, 1, outs, 64, 64, 8, 2));
  EXPECT_FALSE(t.init(0, nullptr, 1, missing, 64, 64, 8, 2));
  EXPECT_FALSE(t.init(0, nullptr, 1, outs, 0, 64, 8, 2));
  // The same object takes a good set-up after four refused ones, and a plane may serve as input
  // and output at once.
  EXPECT_TRUE(t.init(1, outs, 1, outs, 64, 64, 8, 2));
}

TEST(BlockProcPmPnTSave, RefusesATileOutsideTheOutput) {
  OneTile s;
  GIMG<float> block(s.t.tileW, s.t.tileH), small(s.t.tileW - 1, s.t.tileH);
  fill(block, 0.5f);
  // One column too far to the right, then a negative row, an output index equal to the count, and
  // a block one column too narrow: each must return 0 and leave the preset marker in place.
  EXPECT_EQ(s.t.saveOutBlock(500 - s.t.tileW + 1, 0, 0, block), 0);
  EXPECT_EQ(s.t.saveOutBlock(0, -1, 0, block), 0);
  EXPECT_EQ(s.t.saveOutBlock(0, 0, 1, block), 0);
  EXPECT_EQ(s.t.saveOutBlock(0, 0, 0, small), 0);
  EXPECT_EQ(s.out.row(100)[100], kMarker);
  EXPECT_EQ(s.t.getBlock(0, 0, 0, block), 0);  // no input
}

// Identity processing of a photograph's three planes: the interior comes back sample for
// sample, and the marker remains only in the plane's outer frame of `border` pixels.
struct IdentityCase {
  const char* name;
  bool floatTiles;
  int threads;
};

class BlockProcPmPnTIdentity : public ::testing::TestWithParam<IdentityCase> {};

TEST_P(BlockProcPmPnTIdentity, PhotographPlanes) {
  const IdentityCase& c = GetParam();
  auto photo = zvtest::photoPlanes16("astronaut.png", 0, 0, 512, 512);
  std::unique_ptr<GIMG<short>> outs[3];
  GIMG<short>* outPtrs[3];
  for (int k = 0; k < 3; ++k) {
    outs[k] = std::make_unique<GIMG<short>>(512, 512);
    outPtrs[k] = outs[k].get();
  }
  BlockProcPmPnT t;
  ASSERT_TRUE(t.init(3, photo.planes, 3, outPtrs, 240, 240, 32, 12));
#pragma omp parallel num_threads(c.threads)
  {
    // The threads share t, which deals out the tiles, but each needs its own blocks and its own x
    // and y, hence the declarations inside the parallel region.
    GIMG<float> f(t.tileW, t.tileH);
    GIMG<short> s(t.tileW, t.tileH);
    int x, y;
    while (t.getABlockLoc(&x, &y))
      for (int k = 0; k < 3; ++k) {
        if (c.floatTiles) {
          t.getBlock(x, y, k, f);
          t.saveOutBlock(x, y, k, f);
        } else {
          t.getBlock(x, y, k, s);
          t.saveOutBlock(x, y, k, s);
        }
      }
  }
  for (int k = 0; k < 3; ++k)
    for (int y = 0; y < 512; ++y)
      for (int x = 0; x < 512; ++x) {
        const short v = outs[k]->row(y)[x];
        const bool frame = x < 12 || y < 12 || x >= 500 || y >= 500;
        // Tiles may be saved in any order because old and new samples are equal: v * k/8 + v * (8
        // - k)/8 is exact in a float, so truncation loses nothing. Frame pixels may hold the
        // marker or, where a band crosses the frame, the source sample.
        if (!frame || v != kMarker) { ASSERT_EQ(v, photo.planes[k]->row(y)[x]) << k << " " << x << "," << y; }
      }
}

INSTANTIATE_TEST_SUITE_P(Cases, BlockProcPmPnTIdentity,
                         ::testing::Values(IdentityCase{"float4Threads", true, 4},
                                           IdentityCase{"short4Threads", false, 4},
                                           IdentityCase{"float1Thread", true, 1}),
                         zvtest::ParamName());

// Two tiles overlapping by exactly `overlap` share one band of D columns: whichever is
// saved second ramps over the first, so the two orders differ there by one ramp step
// (plus truncation) and nowhere else in rows both tiles own.
TEST(BlockProcPmPnTOrder, SharedBandDiffersByOneRampStep) {
  const int a = 4000, b = 12000;
  struct Run {
    std::unique_ptr<GIMG<short>> out = std::make_unique<GIMG<short>>(600, 300);
    BlockProcPmPnT t;
  };
  auto run = [&](bool aFirst) {
    auto r = std::make_unique<Run>();
    GIMG<short>* outs[] = {r->out.get()};
    EXPECT_TRUE(r->t.init(0, nullptr, 1, outs, 240, 240, 32, 12));
    BlockProcPmPnT& t = r->t;
    // Placed by hand, not by the walk, whose last tile may be moved back and then overlap by more
    // than the planned 32 columns.
    const int bx = t.tileW - t.overlap;
    GIMG<short> ta(t.tileW, t.tileH), tb(t.tileW, t.tileH);
    fill(ta, short(a));
    fill(tb, short(b));
    const int first = aFirst ? 0 : bx, second = aFirst ? bx : 0;
    EXPECT_EQ(t.saveOutBlock(first, 0, 0, aFirst ? ta : tb), 1);
    EXPECT_EQ(t.saveOutBlock(second, 0, 0, aFirst ? tb : ta), 1);
    return r;
  };
  const auto ab = run(true), ba = run(false);
  const BlockProcPmPnT& t = ab->t;
  const int ramp = t.overlap - 2 * t.border;
  const int bandStart = t.tileW - t.overlap + t.border;  // B's left band, absolute
  for (int y = 20; y < t.tileH - 20; ++y)
    for (int x = 0; x < 2 * t.tileW - t.overlap; ++x) {
      const int d = std::abs(ab->out->row(y)[x] - ba->out->row(y)[x]);
      // One ramp step is (12000 - 4000) / 8 = 1000, and truncation may add 1. In the band's first
      // column B saved second has weight 0 and leaves 4000, while A saved second has weight 7/8
      // and gives 5000.
      if (x >= bandStart && x < bandStart + ramp)
        ASSERT_LE(d, (b - a) / ramp + 1) << x;
      else
        ASSERT_EQ(d, 0) << x << "," << y;
    }
  // Makes sure that the two orders do differ inside the band; the upper bound above would also
  // hold if both runs gave equal pixels.
  EXPECT_GT(std::abs(ab->out->row(100)[bandStart + 3] - ba->out->row(100)[bandStart + 3]), 0);
}

}  // namespace
