// The preview region that lays the engine's tiles where the final pass lays them.
#include "frontends/koblet/koblet_preview_region.h"

#include "ui/zv_tile_aligned_region.h"

namespace koblet {

QRect fullSizeRegionFor(const QRect& view, int width, int height) {
  const ZvTiling tiles[] = {{kEngineTile, kEngineTileOverlap}};
  return zvTileAlignedRegion(view, width, height, tiles);
}

}  // namespace koblet
