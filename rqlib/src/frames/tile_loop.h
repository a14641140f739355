// The tile loop of the frames computed tile by tile (2x and deinterlaced): one OpenMP
// region, dynamic schedule, one tile a chunk. Before each tile the caller's progress
// callback is polled under a lock of its own (so a callback that re-enters the library
// never waits on the library's other locks); its first non-zero answer is the loop's
// result and stops every later tile, which then neither polls nor runs. A missing callback
// means "go on". An exception from a tile or the callback skips the remaining tiles and is
// rethrown on the calling thread after the region.
#pragma once

#include <functional>

#include "frames/rez_settings.h"

// How one side of a frame is cut into tiles: `count` tiles of `size` samples (the last
// clipped to the frame).
struct TileSpan {
  int count;
  int size;
};

// The 2x frame's tiles along a side of `extent` source samples: extent / 128 tiles, at
// least 4, of extent / count + 2 samples, at most the extent, made even.
TileSpan twoXTileSpan(int extent);

// Runs tile(k) for k = 0 .. count - 1 as above; traceLabel (may be null) writes each
// answer of the callback to the debug trace with that label. Returns 0 or the answer that
// stopped the loop.
int runTileLoop(int count, RezProgressFn progress, void* user, const char* traceLabel,
                const std::function<void(int)>& tile);
