// Export of the edge-smoothing engine library: the host image is walked in overlapping
// 512 x 512 tiles of three float planes, each tile is smoothed (zvenhlib/glemo) and the
// tiler blends the tiles into the destination. Progress goes to the job's callback before
// each tile (total 10000) from the calling thread. Nothing here throws.
#pragma once

#include "zvutils/export.h"
#include "zvutils/host_formats.h"

namespace zv::glemo {

// Results.
inline constexpr int kDone = 1;
inline constexpr int kCancelled = 0;     // the progress callback answered 0
inline constexpr int kBadJob = -1;       // bad job or settings, tiler not set up

inline constexpr int kProgressTotal = 10000;
inline constexpr int kTileSize = 512;
inline constexpr float kTileOverlap = 0.125f;  // 64 of 512 pixels

}  // namespace zv::glemo

// The arguments, in order, and what the engine makes of them:
//   job             source and destination rows (same size and type; the destination may
//                   hold a copy of the source), decimation of the picture (spatial
//                   settings are full-size pixels), allocation, progress and user;
//   mode            1 (the only mode);
//   passes          bilateral-grid passes of the cleaning, 0..64 (0: no cleaning);
//   thresholds[3]   value bin of the grid per plane Y, C1, C2 (0..1 scale, at least 1/64);
//   radius          grid cell size in pixels (at least 2);
//   weights[3]      share of the cleaned plane per plane, 0..1;
//   edgeRadius      Gaussian sigma of the edge base;
//   edgeSharpness   gain of the edge detail (1 keeps edges, 0 blurs them, above 1 sharpens);
//   accent          extra edge gain in the middle of transitions, 0..16;
//   edgeEps         added to the local range of the edge enhancer;
//   texture         share of the original fine texture put back, 0..1;
//   textureExponent boost of the texture: |t| / 0.05 raised to it, 0.25..4;
//   textureSize     Gaussian sigma separating texture from structure.
// Results: 1 done, 0 cancelled, -1 for a job that describes no RGB image (null pointers,
// sizes of 0 or less, types other than 1 and 3, short strides, odd 16-bit rows) or
// settings that are not finite, before anything is written or called; an engine code e
// thrown inside gives e - 1000, any other exception -1000.
ZV_EXPORT int zvGlemoRGB2(PSJob* job, int mode, int passes, const float* thresholds, float radius,
                          const float* weights, float edgeRadius, float edgeSharpness, int accent, float edgeEps,
                          float texture, float textureExponent, float textureSize) noexcept;
