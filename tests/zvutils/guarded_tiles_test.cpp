// The tilers with the masking library's settings: their tile images are guarded, so a
// tile image that cannot be had names its long side, and a processing step that writes
// one row past a tile is reported (103) when the tiles are released, never silently.
#include <gtest/gtest.h>

#include <vector>

#include "tests/support/base_revision_scope.h"
#include "tests/support/param_names.h"
#include "zvutils/block_tiling.h"
#include "zvutils/plane_tiling.h"

namespace {

// Drives the plane tiler and the host tiler through init, getBlock, setBlock and release, with
// allocation failures or a write past a tile put in on purpose. A damaged guard row does not
// disturb setBlock. It surfaces when the tiles go away, as a code thrown by release or a repeated
// init, or as one recorded by the destructor. In the plane tiler's array index 0 is the input tile
// and index 1 the output.
class GuardedTiles : public zvtest::MaskingSettingsTest {};

// Gives the int that fn throws, or 0 when it returns; the return value of fn is dropped, and an
// exception of another type passes through.
template <class Fn>
int thrownCode(Fn&& fn) {
  try {
    fn();
  } catch (int e) {
    return e;
  }
  return 0;
}

// Planes of signed 16-bit samples for one plane-to-plane walk.
struct PlanePair {
  int width, height;
  std::vector<short> in, out;
  PlanePair(int w, int h) : width(w), height(h), in(std::size_t(w) * h, 1000), out(std::size_t(w) * h, 0) {}
  // Row steps are in bytes, hence 2 * width for shorts. The tiler is given pointers into these
  // vectors, so the tests declare the planes first and the tiler is destroyed before them.
  bool init(BlockProcPmPn& t, int block) {
    const short* ins[1] = {in.data()};
    short* outs[1] = {out.data()};
    return t.init(1, ins, 2 * width, 1, outs, 2 * width, width, height, block, block, 0.1f, nullptr,
                  nullptr, nullptr);
  }
};

TEST_F(GuardedTiles, PlaneTileWiderThan5000ThatCannotBeHadThrows112) {
  PlanePair planes(6000, 4);
  BlockProcPmPn tiler;
  zv::ImageAllocFailures failing(1, 1);
  EXPECT_EQ(thrownCode([&] { planes.init(tiler, 8000); }), ERR_IMAGE_WIDTH);
}

TEST_F(GuardedTiles, HostTileWiderThan5000ThatCannotBeHadThrows112) {
  std::vector<unsigned char> host(std::size_t(6000) * 3 * 4, 50);
  BlockProcC3P3 tiler(true);
  zv::ImageAllocFailures failing(1, 1);
  EXPECT_EQ(thrownCode([&] {
              tiler.init(PS_RGB8, host.data(), 18000, host.data(), 18000, 6000, 4, 8000, 8000, 0.1f,
                         nullptr, nullptr, nullptr);
            }),
            ERR_IMAGE_WIDTH);
}

TEST_F(GuardedTiles, WriteOneRowPastAPlaneTileIsReportedOnRelease) {
  PlanePair planes(64, 40);
  BlockProcPmPn tiler;
  ASSERT_TRUE(planes.init(tiler, 32));
  GIMG<float>** tiles = tiler.getBlock();
  ASSERT_NE(tiles, nullptr);
  tiles[1]->row(tiles[1]->height)[5] = 0.5f;  // one row past the output tile
  ASSERT_TRUE(tiler.setBlock());
  EXPECT_EQ(thrownCode([&] { tiler.release(); }), ERR_GUARD_WORD);
  EXPECT_EQ(tiler.getBlock(), nullptr) << "released: the tiler needs a new init";
}

TEST_F(GuardedTiles, WriteOneRowPastAPlaneTileIsRecordedByTheDestructor) {
  // Drops an error left by an earlier test; the inner scope then ends the tiler's life before the
  // record is read.
  zv::takeEngineError();
  {
    PlanePair planes(64, 40);
    BlockProcPmPn tiler;
    ASSERT_TRUE(planes.init(tiler, 32));
    GIMG<float>** tiles = tiler.getBlock();
    ASSERT_NE(tiles, nullptr);
    tiles[0]->row(tiles[0]->height)[0] = 0.0f;
  }
  EXPECT_EQ(zv::takeEngineError(), ERR_GUARD_WORD);
}

TEST_F(GuardedTiles, RepeatedInitOfTheHostTilerReportsADamagedTile) {
  std::vector<unsigned char> host(std::size_t(40) * 3 * 30, 50);
  BlockProcC3P3 tiler(false);
  auto init = [&] {
    return tiler.init(PS_RGB8, host.data(), 120, host.data(), 120, 40, 30, 16, 16, 0.1f, nullptr,
                      nullptr, nullptr);
  };
  ASSERT_TRUE(init());
  IMG3<float>* tile = tiler.getBlockC3();
  ASSERT_NE(tile, nullptr);
  tile->row(tile->height)[0] = 0.0f;
  // The second init releases the old tiles and so finds the overwritten guard; the third has
  // nothing damaged left to report.
  EXPECT_EQ(thrownCode(init), ERR_GUARD_WORD);
  EXPECT_TRUE(init()) << "usable again after the report";
}

TEST_F(GuardedTiles, IntactTilesReleaseQuietly) {
  PlanePair planes(64, 40);
  BlockProcPmPn tiler;
  ASSERT_TRUE(planes.init(tiler, 32));
  while (GIMG<float>** tiles = tiler.getBlock()) {
    for (int y = 0; y < tiles[1]->height; ++y)
      for (int x = 0; x < tiles[1]->width; ++x) tiles[1]->row(y)[x] = tiles[0]->row(y)[x];
    ASSERT_TRUE(tiler.setBlock());
  }
  EXPECT_EQ(thrownCode([&] { tiler.release(); }), 0);
  // Index 64 * 39 + 63 is the last pixel of the 64 x 40 plane; it began as 0, so 1000 shows that
  // the last tile was written back too.
  EXPECT_EQ(planes.out[64 * 39 + 63], 1000);
}

}  // namespace
