// Parallel regions opened inside a tile while several tiles run at once: with innerThreads
// 1 they run serially (the tiles already occupy the team, a region inside one would only
// oversubscribe the cores), else on teams of innerThreads. The stages inside a tile give the
// same results on any team. A lone tile runs on the calling thread outside any region and
// keeps the team for its stages.
#pragma once

#include <omp.h>

namespace zv {

class TileNesting {
public:
  TileNesting(bool severalTiles, int innerThreads) : previous_(omp_get_max_active_levels()) {
    if (severalTiles) omp_set_max_active_levels(innerThreads > 1 ? 2 : 1);
  }
  ~TileNesting() { omp_set_max_active_levels(previous_); }
  TileNesting(const TileNesting&) = delete;
  TileNesting& operator=(const TileNesting&) = delete;

private:
  int previous_;
};

}  // namespace zv
