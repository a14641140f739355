// The parallel tile walk on the ordered walk: slots hold the tiles in flight, one strip
// beyond the threads' so that in place a whole strip is read before the one above it is
// written back.
#include "zvutils/parallel_tile_walk.h"

#include <omp.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <vector>

#include "zvutils/threading/tile_nesting.h"

namespace zv {

bool tilesRunInParallel(const BlockProcC3P3& tiler, int threads) {
  return threads > 1 && tiler.tilesX * tiler.tilesY > 1 && tiler.stripsReadAhead();
}

TileWalkOutcome walkTilesInParallel(const PSJob& job, BlockProcC3P3& tiler, int threads, int progressTotal,
                                    OrderedWalkStarts starts, const TileProcess& process, int innerThreads) {
  const std::vector<TileOrigin> origins = tiler.origins();
  const int tiles = int(origins.size());
  const int perStrip = std::max(tiler.tilesX, 1);
  const int step = progressTotal / std::max(tiler.tilesX * tiler.tilesY, 1);
  threads = std::min(threads, tiles);
  const bool nested = innerThreads > 1 && threads > 1;
  const TileNesting nesting(nested, innerThreads);
  // When the calling thread starts every tile while it also processes one, twice the
  // threads' slots keep the others fed.
  const int threadSlots = starts == OrderedWalkStarts::CallingThread ? 2 * threads : threads;
  const int slotCount = threadSlots + perStrip + 1;
  std::vector<std::unique_ptr<TilePlanes>> slots(static_cast<std::size_t>(slotCount));
  for (auto& s : slots) s = std::make_unique<TilePlanes>(3, tiler.tileW, tiler.tileH);

  TileWalkOutcome outcome;
  int done = 0;
  bool readFailed = false;  // reads run one at a time
  std::atomic<bool> tileFailed{false};
  outcome.end = orderedParallelWalk(
      tiles, slotCount, threads,
      [&](int) {
        done = std::min(done + step, progressTotal);
        return !job.progress || job.progress(done, progressTotal, job.user) != 0;
      },
      [&](int i, int k) {
        const TileOrigin o = origins[std::size_t(i)];
        readFailed = !tiler.readTileP3(o.x, o.y, slots[std::size_t(k)]->planes);
        return !readFailed;
      },
      [&](int i, int k, int t) {
        // The worker's own task: its team size does not reach the caller.
        if (nested) omp_set_num_threads(innerThreads);
        if (process(slots[std::size_t(k)]->planes, origins[std::size_t(i)], t)) return true;
        tileFailed = true;
        return false;
      },
      [&](int, int k) { return tiler.setNextBlockP3(slots[std::size_t(k)]->planes) == 1; },
      [&](int i) { return i % perStrip == perStrip - 1 ? (i / perStrip + 2) * perStrip : 0; }, starts);
  outcome.readFailed = readFailed;
  outcome.tileFailed = tileFailed.load();
  if (outcome.end == OrderedWalkEnd::Done) tiler.release();  // a damaged strip buffer guard is thrown (104)
  return outcome;
}

}  // namespace zv
