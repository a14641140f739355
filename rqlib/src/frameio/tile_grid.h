// Walker over a grid of overlapping tiles covering an area: each tile is an inner area
// plus a border on every side, tiles advance left to right, then top to bottom, and
// neighbours overlap by twice the border. The last column and row take what remains of
// the area.
#pragma once

struct TileGrid {
  int x = 0;  // current tile's top-left corner, border included
  int y = 0;
  int borderX = 0;
  int borderY = 0;
  int width = 0;   // current tile's inner width and height
  int height = 0;
  int counter = 0;       // 1 for the first tile
  int countPlusOne = 0;  // tile count + 1
  int tilesAcross = 0;
  int tilesDown = 0;
  int column = 0;
  int row = 0;
  int x0 = 0;  // area origin
  int y0 = 0;
  int innerWidth = 0;  // full inner size of a tile
  int innerHeight = 0;
  int lastWidth = 0;  // inner width of the last column, inner height of the last row
  int lastHeight = 0;

  // Sets up the walk on its first tile over areaWidth x areaHeight from (x0, y0), tiles
  // of tileWidth x tileHeight including the borders. 1 when done; 0, the grid unchanged,
  // when the inner size (tile size minus both borders) or the area is not positive.
  int init(int tileWidth, int tileHeight, int borderX, int borderY, int x0, int y0, int areaWidth, int areaHeight);

  // Moves to the next tile: 1, or 0 (nothing changed) when the walk is over.
  int next();
};
