// The tiles of a planar tiler on several threads: any worker reads and processes a tile,
// the tiler blends the finished tiles in walk order and progress is polled once per
// tile, in order (on the calling thread, or on whichever worker starts the tile, as the
// caller chooses). Every tile is processed exactly as the serial walk processes it, so
// the destination gets the same pixels whatever the thread count.
#pragma once

#include <functional>

#include "zvutils/block_tiling.h"
#include "zvutils/host_formats.h"
#include "zvutils/threading/ordered_walk.h"

namespace zv {

// process(planes, origin, worker) works on the tile at origin; worker is 0 (the calling
// thread) .. threads - 1, for callers that keep state per thread.
using TileProcess = std::function<bool(GIMG<float>** planes, TileOrigin origin, int worker)>;

// How the walk ended; readFailed and tileFailed say which hook failed a Failed walk (both
// may, on different threads).
struct TileWalkOutcome {
  OrderedWalkEnd end = OrderedWalkEnd::Done;
  bool readFailed = false;
  bool tileFailed = false;
};

// True when the walk of an initialised tiler can run on `threads` threads: more than one
// thread and tile, and strips that can be read ahead of the write-back.
bool tilesRunInParallel(const BlockProcC3P3& tiler, int threads);

// The whole walk of an initialised planar tiler whose first tile has not been taken.
// progressTotal is the progress callback's total (each tile adds its share). With
// OrderedWalkStarts::CallingThread the progress callback stays on the calling thread.
// The regions process opens inside a tile run serially, or on teams of innerThreads when
// that is above 1 (zvutils/threading/tile_nesting.h).
// A finished walk releases the tiler (a damaged guard byte is thrown then); an exception
// of process is rethrown once every thread stopped.
TileWalkOutcome walkTilesInParallel(const PSJob& job, BlockProcC3P3& tiler, int threads, int progressTotal,
                                    OrderedWalkStarts starts, const TileProcess& process, int innerThreads = 1);

}  // namespace zv
