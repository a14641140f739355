// The JPEG-artefact engine's tiles on several threads: the tile pipeline runs on many
// tiles at once, while the progress callback stays on the calling thread, before each
// tile in walk order, and the tiles go back to the tiler in walk order. Every tile is
// processed exactly as in the serial walk, so the destination gets the same pixels.
#pragma once

#include <functional>

#include "zvutils/block_tiling.h"
#include "zvutils/host_formats.h"

namespace zv::koblet {

// pipeline(planes, grain seed) works on one tile; it may run on any of the threads.
using TilePipeline = std::function<bool(GIMG<float>** planes, unsigned seed)>;

// True when the walk of this initialised tiler can run on several threads: more than
// one thread and tile, and tiles that can be read a strip ahead of the write-back.
bool tilesRunInParallel(const BlockProcC3P3& tiler);

// The whole walk of an initialised tiler whose first tile has not been taken, with the
// serial walk's results (kAllTiles, kCancelled, kTileFailed; kSetupFailed when a tile
// cannot be read). An exception of the pipeline is rethrown once every thread stopped.
int walkTilesInParallel(const PSJob& job, BlockProcC3P3& tiler, const TilePipeline& pipeline);

}  // namespace zv::koblet
