// Tile loop with progress polling: the poll and the result word, the OpenMP region, the
// exception carried out of it.
#include "frames/tile_loop.h"

#include <algorithm>
#include <atomic>

#include "zvutils/threading/parallel.h"
#include "zvutils/trace.h"

TileSpan twoXTileSpan(int extent) {
  const int count = std::max(extent / 128, 4);
  int size = std::min(extent / count + 2, extent);
  if (size % 2 != 0) ++size;
  return TileSpan{count, size};
}

int runTileLoop(int count, RezProgressFn progress, void* user, const char* traceLabel,
                const std::function<void(int)>& tile) {
  std::atomic<int> result{0};
  zv::parallelForDynamic(0, count, [&](int k) {
    bool go = false;
#pragma omp critical(zvRezProgressPoll)
    {
      if (result.load() == 0) {
        const int answer = progress != nullptr ? progress(user) : 0;
        result.store(answer);
        if (traceLabel != nullptr) dllTraceInt(traceLabel, answer);
        go = answer == 0;
      }
    }
    if (go) tile(k);
  });
  return result.load();
}
