// The walk and the write-back arithmetic that every tiler shares (BlockProcC3P3 and the
// plane tilers): tiles go left to right along a band (the last one flush with the right
// edge), bands top to bottom; a finished tile's left overlap is cross-faded in float with
// what the previous tile left in the band buffer, and a finished band's top overlap is
// cross-faded with the destination rows on integers (truncating).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/ipp/ippdefs.h"
#include "zvutils/host_formats.h"
#include "zvutils/img.h"
#include "zvutils/tile_plan.h"
#include "zvutils/threading/parallel.h"

// Top-left pixel of a tile of the walk.
struct TileOrigin {
  int x, y;
};

// Float planes of one tile, for walks that hold several tiles in flight (one per slot).
struct TilePlanes {
  static constexpr int kMaxPlanes = 6;
  std::unique_ptr<GIMG<float>> owned[kMaxPlanes];
  GIMG<float>* planes[kMaxPlanes] = {};
  // count (at most kMaxPlanes) planes of w x h; throws as the images do.
  TilePlanes(int count, int w, int h) {
    for (int k = 0; k < count && k < kMaxPlanes; ++k) {
      owned[k] = std::make_unique<GIMG<float>>(w, h);
      planes[k] = owned[k].get();
    }
  }
};

// Tile plan and cursor of a tiler. Tiles are tileW x tileH; the cursor (curX, curY) is the
// current tile's top-left pixel; writtenX is one past the right-most band column written
// in the current band (0 at a band's start), writtenY one past the last row of the
// previous band (0 during the first band).
struct TileWalk {
  int width = 0, height = 0;    // walked region
  int tileW = 0, tileH = 0;     // tile size from the layout's plan
  int stepX = 0, stepY = 0;     // planned distance between tile origins
  int tilesX = 0, tilesY = 0;   // tiles the walk visits per axis (progress steps)
  // How plan lays the tiles (set before it): Fitted to the length, or on the grid from the
  // first pixel, where a tile past the last one on the grid is cut at the far edge.
  zv::tiling::TileLayout layout = zv::tiling::TileLayout::Fitted;
  int curX = 0, curY = 0;
  int writtenX = 0;             // written-to column
  int writtenY = 0;             // previous band end

  // Plans both axes in the layout and puts the cursor on tile (0, 0). The counts are
  // those of the walk, which can be one more than the plan's where the plan's step had
  // to be shortened; drivers size their progress from them.
  void plan(int w, int h, int blockW, int blockH, float overlap);
  // Moves to the next tile: along the band, or to the start of the next band (recording
  // the band's end). False when the current tile is the last one.
  bool nextBlockLoc();
  // Every tile origin from the current tile on, in walk order (the cursor stays put); a
  // driver that processes tiles out of order hands them back in this order.
  std::vector<TileOrigin> origins() const;

  int tileCols() const { return std::min(tileW, width - curX); }   // clipped to the region
  int tileRows() const { return std::min(tileH, height - curY); }
  bool endsBand() const { return curX + tileW >= width; }
};

namespace zv::tiling {

// Releases an owned image or buffer now and forgets it. A failure (a damaged guard) is
// kept in `firstCode` unless one is there already, so that the caller can release
// everything else before it throws the first.
template <class P>
void releaseKeepingFirst(std::unique_ptr<P>& owned, int& firstCode) noexcept {
  if (!owned) return;
  try {
    owned->release();
  } catch (int e) {
    if (!firstCode) firstCode = e;
  }
  owned.reset();
}

// Regions below this many samples stay on the calling thread, where a parallel region
// would cost more than the work.
inline constexpr std::int64_t kParallelSamples = std::int64_t(1) << 16;
inline constexpr int kBandRows = 16;

// body(r0, r1) over [0, rows) in bands of kBandRows rows, across threads when the region
// is large. Every row is independent, so a band does the same per-pixel work as the
// whole region would; the result does not depend on the thread count. Bands go to
// whichever thread is free (a thread held up by other work delays only its band).
template <class Body>
void forBands(int rows, std::int64_t samplesPerRow, Body&& body) {
  if (rows <= 0) return;
  if (std::int64_t(rows) * samplesPerRow < kParallelSamples) {
    body(0, rows);
    return;
  }
  const int bands = (rows + kBandRows - 1) / kBandRows;
  zv::parallelForDynamic(0, bands, [&](int b) {
    const int r0 = b * kBandRows;
    body(r0, std::min(r0 + kBandRows, rows));
  });
}

// Left-overlap cross-fade of one tile row (float, band units) with channel c of a band
// row of `channels` interleaved samples S: t[j] = s[j] (1 - w[j]) + t[j] w[j], j < w.size().
template <class S>
void blendLeft(float* t, const S* band, int channels, int c, const std::vector<float>& w) {
  const int overlap = int(w.size());
  for (int j = 0; j < overlap; ++j)
    t[j] = float(band[std::ptrdiff_t(channels) * j + c]) * (1.0f - w[j]) + w[j] * t[j];
}

// The same for an interleaved three-channel tile row against an interleaved band row.
template <class S>
void blendLeftC3(float* t, const S* band, const std::vector<float>& w) {
  const int overlap = int(w.size());
  for (int j = 0; j < overlap; ++j)
    for (int c = 0; c < 3; ++c)
      t[3 * j + c] = float(band[3 * j + c]) * (1.0f - w[j]) + w[j] * t[3 * j + c];
}

// Top-overlap cross-fade of one destination row with a band row: trunc(d + (s - d) w).
// Written as a difference so that equal samples come back unchanged whatever w is.
template <class S>
void blendRow(S* d, const S* s, int samples, float w) {
  for (int k = 0; k < samples; ++k) {
    const float dv = float(d[k]);
    d[k] = S(dv + (float(s[k]) - dv) * w);
  }
}

// Float rows (host units) into host samples: rounded to nearest (ties to even),
// saturated, 16-bit samples clamped to the host's 32768.
[[nodiscard]] IppStatus toHostC1(const float* s, int ss, Ipp8u* d, int ds, IppiSize z);
[[nodiscard]] IppStatus toHostC1(const float* s, int ss, Ipp16u* d, int ds, IppiSize z);
[[nodiscard]] IppStatus toHostC3(const float* s, int ss, Ipp8u* d, int ds, IppiSize z);
[[nodiscard]] IppStatus toHostC3(const float* s, int ss, Ipp16u* d, int ds, IppiSize z);
// One plane into channel 0 of three interleaved samples at d.
[[nodiscard]] IppStatus intoChannel(const Ipp8u* s, int ss, Ipp8u* d, int ds, IppiSize z);
[[nodiscard]] IppStatus intoChannel(const Ipp16u* s, int ss, Ipp16u* d, int ds, IppiSize z);

// Reads the host tile at (x, y) into three float planes of the tile's size (psReadBlockP3
// in bands of rows across threads; rows below the image repeat the last one). False for a
// type other than 1 and 3 or a tile outside the image.
bool readHostTileP3(int type, const void* data, int rowBytes, int width, int height, int x, int y,
                    GIMG<float>* const planes[3]);

}  // namespace zv::tiling
