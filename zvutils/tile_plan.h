// Tile plans along one axis (planTiles, planTilesPx), where the walk puts its tiles
// (nextTileStart, walkedTiles, tileStarts) and the cross-fade weights between overlapping
// tiles (makeBlendRamp): what every tiler and the shared walk plan with.
#pragma once

#include <vector>

// Tile count along an axis of `length` pixels for blocks of `block` pixels overlapping by
// the fraction `overlap`; writes the tile size (a multiple of 16) and the step.
int planTiles(int length, int block, float overlap, int* tileSize, int* tileStep);
// The same for an overlap of `overlapPx` pixels: sizes are even, not multiples of 16, and
// one tile is exactly `length` long; a tile may be longer than the block.
// Both planners estimate the count: the tilers walk until a tile is flush with the edge
// and report the tiles they walk.
int planTilesPx(int length, int block, int overlapPx, int* tileSize, int* tileStep);

namespace zv::tiling {

// Start of the tile after the one at `start` along an axis: one step on, or flush with the
// far edge when a full step would run past it.
int nextTileStart(int start, int size, int step, int length);
// Tiles the walk visits along an axis: it stops at the first tile reaching the far edge.
int walkedTiles(int length, int size, int step);
// Every tile start the walk of a planTiles plan visits along an axis of `length` pixels,
// in walk order; the tile size goes to *tileSize.
std::vector<int> tileStarts(int length, int block, float overlap, int* tileSize);

}  // namespace zv::tiling

// Weights of the newer tile over an overlap of n pixels, rising from the older tile's
// side: n <= 0 {1}; 1 {0.5}; 2 {0.33333, 0.66667}; 3 {0.25, 0.5, 0.75}; n >= 4 the
// normalised running sum of a Blackman window of parameter `shape` when shape < 0 (an
// S-curve from exactly 0 to exactly 1), the straight line k / (n - 1) otherwise.
std::vector<float> makeBlendRamp(int n, float shape);
