// Tile-grid walk (see tile_grid.h); sizes are formed in 64 bits and refused when they
// leave the int range.
#include "tile_grid.h"

#include <climits>

namespace {

// Ceiling division for positive arguments: a length of 100 over an inner size of 32 gives (100 +
// 31) / 32 = 4 tiles.
long long tilesFor(long long length, long long inner) { return (length + inner - 1) / inner; }

}  // namespace

int TileGrid::init(int tileWidth, int tileHeight, int bx, int by, int ox, int oy, int areaWidth, int areaHeight) {
  const long long iw = static_cast<long long>(tileWidth) - 2LL * bx;
  const long long ih = static_cast<long long>(tileHeight) - 2LL * by;
  if (iw <= 0 || ih <= 0 || iw > INT_MAX || ih > INT_MAX || areaWidth <= 0 || areaHeight <= 0) return 0;
  const long long across = tilesFor(areaWidth, iw);
  const long long down = tilesFor(areaHeight, ih);
  // The product stays strictly below INT_MAX because countPlusOne adds one to it in int.
  if (across * down >= INT_MAX || static_cast<long long>(ox) - bx < INT_MIN ||
      static_cast<long long>(oy) - by < INT_MIN)
    return 0;
  borderX = bx;
  borderY = by;
  x0 = ox;
  y0 = oy;
  innerWidth = static_cast<int>(iw);
  innerHeight = static_cast<int>(ih);
  tilesAcross = static_cast<int>(across);
  tilesDown = static_cast<int>(down);
  // What the full columns leave, from 1 to iw: 100 - 32 * 3 = 4, while an exact multiple leaves a
  // full inner width.
  lastWidth = static_cast<int>(areaWidth - iw * (across - 1));
  lastHeight = static_cast<int>(areaHeight - ih * (down - 1));
  column = 0;
  row = 0;
  counter = 1;
  countPlusOne = tilesAcross * tilesDown + 1;
  x = x0 - borderX;
  y = y0 - borderY;
  // A lone column is also the last one, so the first tile already takes the remainder.
  width = tilesAcross == 1 ? lastWidth : innerWidth;
  height = tilesDown == 1 ? lastHeight : innerHeight;
  return 1;
}

int TileGrid::next() {
  if (column + 1 < tilesAcross) {
    ++column;
    width = column == tilesAcross - 1 ? lastWidth : innerWidth;
  } else {
    // Tested before any field changes, so further calls keep returning 0 with the last tile still
    // current.
    if (row + 1 >= tilesDown) return 0;
    column = 0;
    width = tilesAcross == 1 ? lastWidth : innerWidth;
    ++row;
    height = row == tilesDown - 1 ? lastHeight : innerHeight;
  }
  // Steps by the inner size, so borders overlap: column 2, inner width 32, origin 0 and border 4
  // give x = 60.
  x = column * innerWidth + x0 - borderX;
  y = row * innerHeight + y0 - borderY;
  ++counter;
  return 1;
}
