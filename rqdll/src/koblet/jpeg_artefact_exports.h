// The exports of the JPEG-artefact engine library (declared in zvikoblet40.h): both
// filters walk the host image in overlapping 256 x 256 tiles of three float planes, run
// their tile pipeline and let the tiler blend the tiles into the destination. Progress goes to the job's callback before
// each tile (total 10000) from the calling thread. Nothing here throws.
#pragma once

#include "rqdll/src/koblet/zvikoblet40.h"
#include "zvutils/host_formats.h"

namespace zv::koblet {

// Results.
inline constexpr int kAllTiles = 1;
inline constexpr int kCancelled = 0;     // the progress callback answered 0
inline constexpr int kSetupFailed = -1;  // bad job, tiler not set up, or no first tile
inline constexpr int kTileFailed = -2;   // a tile pipeline reported failure

inline constexpr int kProgressTotal = 10000;
inline constexpr int kTileSize = 256;
inline constexpr float kTileOverlap = 0.078125f;  // 20 of 256 pixels

}  // namespace zv::koblet
