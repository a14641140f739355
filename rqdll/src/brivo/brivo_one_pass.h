// The earlier adjustment drivers, kept beside the export: a per-tile worker that does
// the noise and JPEG clean-up and the adjustment on the same tile, and a driver that
// works in place on one host buffer, accumulating weighted overlapping tiles in float.
// No export calls them.
#pragma once

#include <memory>

#include "rqdll/src/brivo/brivo_rgb4_export.h"

namespace zv::brivo {

// Single-tile limit of the in-place driver and its tiling beyond it.
inline constexpr int kOnePassMaxSide = 2303;
inline constexpr int kOnePassTileW = 1536;
inline constexpr int kOnePassTileH = 1152;
inline constexpr float kOnePassOverlap = 0.4f;

// JPEG step, noise step (the removed difference kept per channel), adjustment stages,
// then tile += restore x difference (clamped to 0..1) when restore > 0.01. False only
// when the noise step would run without a usable estimate or the core cannot be had.
bool onePassBlock(IMG3<float>* tile, int decimation, int mode, const StageArguments& args,
                  float noiseStrength, const float* noiseEstimate, float restore, float jpegStrength,
                  std::unique_ptr<Hu3Pipeline>* holder);

// Weight of tile pixel (x, y) in a w x h tile: highest in the middle, falling towards the
// edges, never below 1e-6.
float onePassWeight(int x, int y, int w, int h);

// In-place run on one host buffer (types 1 and 3): 1 done, 0 cancelled, -2 a tile failed,
// -3 invalid arguments (before any callback). Progress in percent: (1, 100) first, then
// max(1, 90 / tiles) more before every tile. Engine codes are thrown.
int inPlaceDriver(void* pixels, int type, int rowBytes, int width, int height, int decimation,
                  HostAllocFn alloc, HostFreeFn free, ProgressFn progress, void* user, int mode,
                  const StageArguments& args, float noiseStrength, const float* noiseEstimate,
                  float restore, float jpegStrength);

}  // namespace zv::brivo
