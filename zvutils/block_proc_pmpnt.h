// BlockProcPmPnT: the threads of one parallel region walk a set of equally sized signed
// 16-bit planes in overlapping tiles. Each thread asks for the next tile position, reads
// the tiles of the inputs it needs (as float scaled to about +-1, or as 16-bit), processes
// them and saves each result into an output plane. A save overwrites the tile's interior
// and blends a linear ramp at each edge with what neighbouring tiles have written, so no
// seam shows; the outputs start at the marker -32768 ("nothing written yet"), which a
// saved sample never equals. Hand-out and saves take the base lock (zvutils/base_lock.h).
#pragma once

#include "zvutils/img.h"

class BlockProcPmPnT {
public:
  static constexpr int kMaxPlanes = 6;
  static constexpr short kMarker = -32768;
  static constexpr float kSaveLimit = 32767.0f;

  int nIn = 0;
  GIMG<short>* inputs[kMaxPlanes] = {};
  int nOut = 0;
  GIMG<short>* outputs[kMaxPlanes] = {};  // outputs[0]'s ROI is the tiled area
  int tileW = 0, tileH = 0;
  int stepX = 0, stepY = 0;
  int tilesX = 0, tilesY = 0;  // tiles the walk hands out per axis (progress shares)
  int overlap = 8;             // of neighbouring tiles, in pixels
  int border = 0;              // outer pixels of a tile that its own save leaves alone
  int curX = 0, curY = 0;      // origin of the next tile
  float scaleIn = 1.0f / 32768.0f;
  float scaleOut = 32768.0f;

  // False, with nothing stored, for nIn outside 0..6 or nOut outside 1..6, a missing plane
  // among the counted ones, an empty area, a plane smaller than outputs[0]'s ROI, a
  // non-positive block or a negative overlap or border. Otherwise sets every output's ROI
  // to the marker, plans both axes with planTilesPx and starts the walk.
  bool init(int nIn, GIMG<short>* const* inputs, int nOut, GIMG<short>* const* outputs,
            int blockW, int blockH, int overlap, int border);

  // Thread-safe: the next tile origin (row by row, the last tile of a row and the last row
  // flush with the area's edges); false once every tile has been handed out.
  bool getABlockLoc(int* x, int* y);
  // The same advance, unlocked and without handing out: true while a further tile exists.
  // For use outside parallel regions.
  bool nextBlockLoc();

  // Input `index` at (x, y) over the block's ROI size: as float times scaleIn, or copied.
  // 1; 0 (block untouched) for an index or a region outside the input.
  int getBlock(int x, int y, int index, GIMG<float>& block) const;
  int getBlock(int x, int y, int index, GIMG<short>& block) const;

  // Saves a processed tileW x tileH tile with its origin at (x, y) into output `index`.
  // The float form first scales the caller's block by scaleOut and clamps it to +-32767
  // (NaN becomes 0); the 16-bit form raises -32768 to -32767. Under the base lock the
  // interior (a frame of overlap - border left out) is overwritten, rounded to nearest,
  // then the bands top, bottom, left and right, overlap - 2 border wide, are blended with
  // weight k / width: an output still at the marker takes the truncated block value, any
  // other becomes trunc(block w + old (1 - w)); band crossings blend twice. 1; 0 (nothing
  // written) for an index, a block or a tile region that does not fit.
  int saveOutBlock(int x, int y, int index, GIMG<float>& block);
  int saveOutBlock(int x, int y, int index, GIMG<short>& block);

private:
  bool advance();
  bool tileFits(int x, int y, int index, int blockW, int blockH) const;
  template <class T>
  void writeTile(int x, int y, GIMG<short>& out, const GIMG<T>& block);
};

// Copies the samples of a tiler's output that some tile wrote (every one but the marker) over
// the same region of `plane`: samples no tile reaches (the plane's outer frame of `border`
// pixels) keep the plane's own values instead of the marker. Sizes are out's ROI.
void copyWrittenSamples(const GIMG<short>& out, GIMG<short>& plane);
