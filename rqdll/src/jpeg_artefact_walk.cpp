// Parallel tile walk of the JPEG-artefact engine on the ordered walk: the calling thread
// polls progress for each tile in order, any worker reads and processes, and the tiler
// blends the finished tiles in walk order. Stages that spread over threads inside a tile
// run on one thread here (the region is nested), which gives them the same results.
#include "rqdll/src/jpeg_artefact_walk.h"

#include <omp.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "rqdll/src/jpeg_artefact_exports.h"
#include "rqdll/src/jpeg_artefact_tiles.h"
#include "zvutils/ordered_walk.h"

namespace zv::koblet {

bool tilesRunInParallel(const BlockProcC3P3& tiler) {
  return omp_get_max_threads() > 1 && tiler.tilesX * tiler.tilesY > 1 && tiler.stripsReadAhead();
}

int walkTilesInParallel(const PSJob& job, BlockProcC3P3& tiler, const TilePipeline& pipeline) {
  const std::vector<TileOrigin> origins = tiler.origins();
  const int tiles = int(origins.size());
  const int perStrip = std::max(tiler.tilesX, 1);
  const int step = kProgressTotal / std::max(1, tiler.tilesX * tiler.tilesY);
  const int threads = std::min(omp_get_max_threads(), tiles);
  // The calling thread starts tiles while it also processes one, so twice the threads
  // keep the others fed; in place, a whole strip is read before the one above is written.
  const int slotCount = 2 * threads + perStrip + 1;
  std::vector<std::unique_ptr<TilePlanes>> slots(static_cast<std::size_t>(slotCount));
  for (auto& s : slots) s = std::make_unique<TilePlanes>(3, tiler.tileW, tiler.tileH);

  int done = 0;
  bool readFailed = false;  // reads run one at a time
  const OrderedWalkEnd end = orderedParallelWalk(
      tiles, slotCount, threads,
      [&](int) {
        done = std::min(done + step, kProgressTotal);
        return !job.progress || job.progress(done, kProgressTotal, job.user) != 0;
      },
      [&](int i, int k) {
        const TileOrigin o = origins[std::size_t(i)];
        readFailed = !tiler.readTileP3(o.x, o.y, slots[std::size_t(k)]->planes);
        return !readFailed;
      },
      [&](int i, int k, int) {
        const TileOrigin o = origins[std::size_t(i)];
        return pipeline(slots[std::size_t(k)]->planes, grainSeed(o.x, o.y));
      },
      [&](int, int k) { return tiler.setNextBlockP3(slots[std::size_t(k)]->planes) == 1; },
      [&](int i) { return i % perStrip == perStrip - 1 ? (i / perStrip + 2) * perStrip : 0; },
      OrderedWalkStarts::CallingThread);
  if (end == OrderedWalkEnd::Stopped) return kCancelled;
  if (end == OrderedWalkEnd::Failed) return readFailed ? kSetupFailed : kTileFailed;
  tiler.release();  // a damaged guard byte of the strip buffer is thrown here (104)
  return kAllTiles;
}

}  // namespace zv::koblet
