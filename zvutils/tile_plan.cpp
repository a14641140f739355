// Tile plans along one axis and the cross-fade ramps of tile overlaps.
#include "zvutils/tile_plan.h"

#include <algorithm>
#include <cstdint>

#include "platform/ipp/ipp_window.h"
#include "zvutils/host_formats.h"
#include "zvutils/ipp_status.h"

// ---- tile plan -----------------------------------------------------------------------------

int planTiles(int length, int block, float overlap, int* tileSize, int* tileStep) {
  // The part of a tile that is not overlap: 0.75 of its size for an overlap of 0.25.
  const float x = 1.0f - overlap;
  int size = 0, step = 0, count = 0;
  // The thresholds in 64 bits: 1.5 and 3 blocks pass the int range for blocks near it.
  if (length < std::int64_t(double(block) * 1.5)) {
    size = step = alignTo16(length);
    count = 1;
  } else if (length < std::int64_t(double(2.0f * float(block) * x) * 1.5)) {
    // Each of the two tiles covers half the axis divided by x. With block 512, overlap 0.25 and
    // length 1000, that is 666, rounded to 672, and a step of 512. An overlap of 1 or more makes
    // this branch's threshold zero or negative, so no length from 0 up divides by x here.
    size = alignTo16(int(length * 0.5 / double(x)));
    step = alignTo16(length / 2);
    count = 2;
  } else {
    size = alignTo16(block);
    // The 0.85 lets slightly longer steps absorb a remainder below about 0.15 of a step; a larger
    // one adds a tile. Length 2000, block 512, overlap 0.25: 1488 / 384 + 0.85 = 4.725, so 5 tiles
    // with a step of 1488 / 4 + 1 = 373.
    const double q = double(float(length - size) / (float(size) * x)) + 0.85;
    // An overlap of 1 or more has no sensible plan: cap the count so the step stays >= 1.
    count = q < double(length) ? int(q) + 1 : length;
    count = std::max(count, 2);
    step = (length - size) / (count - 1) + 1;
    const int rest = length - (count - 1) * step - size;
    if (rest > 0) step += rest / count + 1;
    // A step longer than the tile would leave uncovered pixels between tiles. Length 2098, block
    // 512, overlap 0 gives 4 tiles with a step of 529, cut here to 512; the walk then needs a
    // fifth tile.
    if (step >= size) step = int(float(size) * x);
    step = std::max(step, 1);
  }
  if (tileSize) *tileSize = size;
  if (tileStep) *tileStep = step;
  return count;
}

int planTilesPx(int length, int block, int overlapPx, int* tileSize, int* tileStep) {
  int size = 0, step = 0, count = 0;
  if (length < std::int64_t(float(block) * 1.25f)) {
    size = step = length;
    count = 1;
  } else if (length < std::int64_t(2.0f * float(block) * 1.25f)) {
    const int half = length / 2;
    // Length 1001 with overlapPx 64 gives size 564 and step 500. The walk pulls the second tile
    // back to 437, so the odd last pixel is covered too.
    size = alignTo2(overlapPx + half);
    step = alignTo2(half);
    count = 2;
  } else {
    // An overlap as long as the block has no sensible plan: one pixel of progress per tile.
    const int advance = std::max(block - overlapPx, 1);
    count = std::max(int(double(length) / double(advance) + 0.5), 1);
    // Spreads the overlap and the division's remainder over the steps. Length 3000, block 512,
    // overlapPx 72: 7 tiles, 428 + (72 + 4) / 7 = 438 as step and 510 as size.
    const int extra = std::max((overlapPx + length % count) / count, 0);
    step = length / count + extra;
    size = alignTo2(overlapPx + step);
  }
  if (tileSize) *tileSize = size;
  if (tileStep) *tileStep = step;
  return count;
}

int planGridTiles(int length, int block, float overlap, int* tileSize, int* tileStep) {
  const int full = alignTo16(std::max(block, 1));
  int size = full, step = 0;
  if (length <= full) {
    size = step = alignTo16(std::max(length, 1));
  } else {
    // An overlap of 1 or more has no sensible plan: one pixel of progress per tile.
    step = std::max(int(float(size) * (1.0f - overlap)), 1);
  }
  if (tileSize) *tileSize = size;
  if (tileStep) *tileStep = step;
  // Counted by walking the plan, so it is exact: block 500, overlap 0.25 and length 1000 give size
  // 512, step 384 and starts 0, 384, 768.
  return zv::tiling::walkedTiles(zv::tiling::TileLayout::Grid, length, size, step);
}

namespace zv::tiling {

int planAxis(TileLayout layout, int length, int block, float overlap, int* tileSize, int* tileStep) {
  return layout == TileLayout::Grid ? planGridTiles(length, block, overlap, tileSize, tileStep)
                                    : planTiles(length, block, overlap, tileSize, tileStep);
}

int nextTileStart(int start, int size, int step, int length) {
  // A next tile that would end exactly at the edge still takes the full step. The outer max keeps
  // the start at 0 when the tile is longer than the axis.
  return std::max(start + size + step - length < 1 ? start + step : length - size, 0);
}

int nextTileStart(TileLayout layout, int start, int size, int step, int length) {
  return layout == TileLayout::Grid ? start + step : nextTileStart(start, size, step, length);
}

int walkedTiles(int length, int size, int step) { return walkedTiles(TileLayout::Fitted, length, size, step); }

int walkedTiles(TileLayout layout, int length, int size, int step) {
  int count = 1;
  // Needs a step of at least 1 to end. The count starts at 1, so even an empty axis has one tile.
  for (int start = 0; start + size < length; start = nextTileStart(layout, start, size, step, length)) ++count;
  return count;
}

std::vector<int> tileStarts(int length, int block, float overlap, int* tileSize) {
  return tileStarts(TileLayout::Fitted, length, block, overlap, tileSize);
}

std::vector<int> tileStarts(TileLayout layout, int length, int block, float overlap, int* tileSize) {
  int size = 0, step = 0;
  planAxis(layout, length, block, overlap, &size, &step);
  std::vector<int> starts{0};
  // Same stop test as walkedTiles, so the list has as many starts as that count.
  while (starts.back() + size < length)
    starts.push_back(nextTileStart(layout, starts.back(), size, step, length));
  if (tileSize) *tileSize = size;
  return starts;
}

}  // namespace zv::tiling

// ---- blend ramp ----------------------------------------------------------------------------

std::vector<float> makeBlendRamp(int n, float shape) {
  switch (std::max(n, 0)) {
    case 0: return {1.0f};
    case 1: return {0.5f};
    case 2: return {0.33333f, 0.66667f};
    case 3: return {0.25f, 0.5f, 0.75f};
    default: break;
  }
  std::vector<float> w(std::size_t(n), 1.0f);
  if (shape < 0.0f) {
    zv::checkIpp(ippsWinBlackman_32f_I(w.data(), n, shape));
    // Shifts the window so that its first sample is 0.
    const float first = w[0];
    for (float& v : w) v -= first;
  }
  float sum = 0.0f;
  for (float& v : w) {
    // Negative samples count as 0, so the ramp never falls.
    sum += std::max(v, 0.0f);
    v = sum;
  }
  const float lo = w[0], range = w[n - 1] - w[0];
  // Written as a negation so that a NaN range takes the fallback too.
  if (!(range > 0.0f)) {
    // A window with no positive mass (extreme shapes) falls back to the straight line.
    for (int k = 0; k < n; ++k) w[k] = float(k) / float(n - 1);
    return w;
  }
  // With shape >= 0 the window is all ones: for n = 5 the sums 1 to 5 become 0, 0.25, 0.5, 0.75,
  // 1.
  for (float& v : w) v = (v - lo) / range;
  return w;
}
