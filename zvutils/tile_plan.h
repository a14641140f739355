// Tile plans along one axis (planTiles, planTilesPx, planGridTiles), where the walk puts its
// tiles (nextTileStart, walkedTiles, tileStarts) and the cross-fade weights between
// overlapping tiles (makeBlendRamp): what every tiler and the shared walk plan with.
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
// A plan on a fixed grid from the axis' first pixel: tiles of alignTo16(block) pixels (an
// axis no longer than that is one tile of its own length rounded up to 16) every
// size (1 - overlap) pixels whatever the length; the walk of this plan stops at the first
// tile that reaches the far edge, so the last one may reach past it. Returns the count.
int planGridTiles(int length, int block, float overlap, int* tileSize, int* tileStep);

namespace zv::tiling {

// How a walk lays its tiles: Fitted, planTiles' plan whose step depends on the length and
// whose last tile is flush with the far edge; Grid, planGridTiles' plan, every tile on the
// grid, so tile k lies at the same place on every axis that holds it (a crop that starts
// on the grid and ends with one of its tiles, or at the axis' end, walks the same tiles).
enum class TileLayout { Fitted, Grid };

int planAxis(TileLayout layout, int length, int block, float overlap, int* tileSize, int* tileStep);

// Start of the tile after the one at `start` along an axis: one step on, or flush with the
// far edge when a full step would run past it.
int nextTileStart(int start, int size, int step, int length);
// The same in a layout: on the grid one step on, however far the tile then reaches.
int nextTileStart(TileLayout layout, int start, int size, int step, int length);
// Tiles the walk visits along an axis: it stops at the first tile reaching the far edge.
int walkedTiles(int length, int size, int step);
int walkedTiles(TileLayout layout, int length, int size, int step);
// Every tile start the walk of a planTiles plan (or of the layout's plan) visits along an
// axis of `length` pixels, in walk order; the tile size goes to *tileSize.
std::vector<int> tileStarts(int length, int block, float overlap, int* tileSize);
std::vector<int> tileStarts(TileLayout layout, int length, int block, float overlap, int* tileSize);

}  // namespace zv::tiling

// Weights of the newer tile over an overlap of n pixels, rising from the older tile's
// side: n <= 0 {1}; 1 {0.5}; 2 {0.33333, 0.66667}; 3 {0.25, 0.5, 0.75}; n >= 4 the
// normalised running sum of a Blackman window of parameter `shape` when shape < 0 (an
// S-curve from exactly 0 to exactly 1), the straight line k / (n - 1) otherwise.
std::vector<float> makeBlendRamp(int n, float shape);
