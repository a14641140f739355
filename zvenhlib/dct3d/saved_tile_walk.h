// The tile walk of the 3-D DCT layers and of the chroma layer, on the ordered walk
// (zvutils/threading/ordered_walk.h): tiles processed on several threads at once and saved one at a
// time in hand-out order, so a tiler that blends each save into what the earlier ones left
// gets the serial walk's result; progress follows the saved tiles and is given on the
// calling thread only.
#pragma once

#include <omp.h>

#include <atomic>
#include <vector>

#include "zvutils/block_proc_pmpnt.h"
#include "zvutils/threading/ordered_walk.h"
#include "zvutils/threading/tile_nesting.h"
#include "zvutils/progress.h"
#include "zvutils/tile_walk.h"

namespace dct3d {

// Every tile origin the tiler hands out, in hand-out order (its walk is used up).
inline std::vector<TileOrigin> handOutOrder(BlockProcPmPnT& tiler) {
  std::vector<TileOrigin> origins;
  TileOrigin o{};
  while (tiler.getABlockLoc(&o.x, &o.y)) origins.push_back(o);
  return origins;
}

// process(i, slot, worker) for tiles 0..count-1 on up to `threads` workers at once (each
// opening its own regions on innerThreads), each tile's result held in slot i % slots until
// save(i, slot) runs, one at a time in hand-out order. `step` is added to the progress for
// every `tilesPerStep` saved tiles (and once for a last, smaller group), on the calling
// thread only. False when the callback cancelled (nothing is saved after that); the first
// exception of a hook is rethrown once every worker has stopped.
template <class Process, class Save>
bool savedTileWalk(ProgressInfo* progress, int count, int threads, int innerThreads, int slots, int step,
                   int tilesPerStep, Process&& process, Save&& save) {
  const bool severalTiles = threads > 1 && count > 1;
  const zv::TileNesting nesting(severalTiles, innerThreads);
  std::atomic<int> saved{0};
  int reported = 0;  // steps given so far
  const auto report = [&] {
    const int done = saved.load();
    const int due = done == count ? (count + tilesPerStep - 1) / tilesPerStep : done / tilesPerStep;
    for (; reported < due; ++reported)
      if (progressAdvance(progress, step) == 0) return false;
    return true;
  };
  const zv::OrderedWalkEnd end = zv::orderedParallelWalk(
      count, slots, threads, [&](int) { return report(); }, [](int, int) { return true; },
      [&](int i, int slot, int worker) {
        // The worker's own task: its team size does not reach the caller.
        if (severalTiles && innerThreads > 1) omp_set_num_threads(innerThreads);
        process(i, slot, worker);
        return true;
      },
      [&](int i, int slot) {
        save(i, slot);
        saved.fetch_add(1);
        return true;
      },
      [](int) { return 0; }, zv::OrderedWalkStarts::CallingThread);
  return end == zv::OrderedWalkEnd::Done && report();
}

}  // namespace dct3d
