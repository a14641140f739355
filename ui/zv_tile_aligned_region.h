// The region an engine that walks its image in overlapping tiles must filter for a 1:1
// preview to show exactly what its final pass over the whole image gives. Such an engine
// works on each tile as a whole (regional statistics, transforms, re-compression), so a
// pixel depends on where the tiles lie: the region starts on a tile of the whole image's
// walk and ends where its own walk lays its tiles on the same places over the view.
#pragma once

#include <QRect>
#include <span>

#include "zvutils/tile_plan.h"

// One tiling of an engine's passes: nominal tiles of `block` pixels overlapping by the
// fraction `overlap`, planned and walked by the engine base's tiler in `layout`. An engine
// walking the grid works on a tile that reaches past the image's end as cut there.
struct ZvTiling {
  int block;
  float overlap;
  zv::tiling::TileLayout layout = zv::tiling::TileLayout::Fitted;
};

// The smallest such region holding view (clipped to the image) that the search finds; the
// whole image when nothing smaller lays the tiles alike. passes[0] is the tiling of the
// pass that writes the result; any further ones are earlier passes whose output it reads,
// whose tiles must then lie alike over the whole region, not only over the view.
QRect zvTileAlignedRegion(const QRect& view, int width, int height, std::span<const ZvTiling> passes);
