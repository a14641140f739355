// The export of the edge-smoothing engine library (declared in zviglemo30.h): the host
// image is walked in overlapping tiles of three float planes on a grid from its first
// pixel, as small as the settings' reach allows (zvenhlib/glemo/smoothing_settings.h),
// each tile is smoothed (zvenhlib/glemo) and the tiler blends the tiles into the
// destination; tiles of 512 and 1024 pixels are smoothed several at once, with the same
// pixels. Progress goes to the job's callback from the calling thread (total 10000): before
// the first tile and after every pass of every tile, or when tiles run at once before each
// tile. Nothing here throws.
#pragma once

#include "rqdll/src/glemo/zviglemo30.h"
#include "zvenhlib/glemo/smoothing_settings.h"
#include "zvutils/host_formats.h"

namespace zv::glemo {

// Results.
inline constexpr int kDone = 1;
inline constexpr int kCancelled = 0;     // the progress callback answered 0
inline constexpr int kBadJob = -1;       // bad job or settings, tiler not set up

inline constexpr int kProgressTotal = 10000;

}  // namespace zv::glemo
