// The sizes the matting exports choose from the memory budget (in points of 1300 bytes,
// 0 when unknown): the pyramid level and progress step of the trimap solve, the plan of
// overlapping refinement tiles, and the whole-image path (full, half or reduced size).
// Plain arithmetic, kept apart from the exports so that each choice can be checked alone.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace zvmask {

// ---- marks ----

// Both matting exports solve only a trimap with at least four pixels marked KEEP and four
// marked CUT: with fewer the alpha means little, and the whole open area is one system to
// factor (a grey 1024 x 768 trimap with one mark of each took 22 to 45 s and 2.5 GB). Four
// of each are not enough by themselves: the marks must also reach the open pixels
// (mask_mark_reach.h).
inline constexpr int kMinMarkedPixels = 4;
inline bool enoughMarks(std::int64_t keep, std::int64_t cut) { return keep >= kMinMarkedPixels && cut >= kMinMarkedPixels; }

// ---- trimap solve ----

struct PyramidChoice {
  int level;         // levels above the work area (0..3)
  int progressStep;  // of the kicks of the solve
};

// Each pixel to solve costs about 1944 units, each pixel of the area at least 1200, against
// 1000 units a budget point; the level halves the work until it fits (an unknown budget:
// the coarsest level).
inline PyramidChoice pyramidLevel(std::int64_t unknown, std::int64_t pixels, int budget, int highQuality) {
  const double need = std::max(double(unknown) * 1944.0, double(pixels) * 1200.0);
  const double g = budget > 0 ? need / (double(budget) * 1000.0) : HUGE_VAL;
  if (g <= 1.0) return {0, 909};
  const int step = highQuality == 1 ? 181 : 909;
  return {g <= 4.0 ? 1 : g <= 8.0 ? 2 : 3, step};
}

// ---- refinement tiles ----

inline constexpr int kMaxRefineTile = 768;

// The tile edge the budget allows: 1940 units a tile pixel, at most 768; 0 for a budget
// too small for one pixel.
inline int refineTileEdge(int budget) {
  if (budget <= 0) return 0;
  return std::min(kMaxRefineTile, int(std::sqrt(double(budget) * 1000.0 / 1940.0)));
}

struct TileAxis {
  int count;  // tiles along the axis
  int size;   // tile extent
  int step;   // distance between tile origins (the last tile is moved flush with the end)
};

// Tiles about edge / 1.2 apart that overlap by a fifth. An edge below 1, an extent the edge
// covers, or a plan whose step would not advance gives one tile over the whole extent.
inline TileAxis tileAxis(int extent, int edge) {
  if (edge < 1 || extent <= edge) return {1, extent, extent};
  const double d = edge / 1.2;
  const int count = std::max(1, int(extent / d + 0.75));
  const int size = int(extent * 1.2 / count);
  const int step = extent / count - int(size * 0.2 / count);
  if (size >= extent || size < 1 || step < 1) return {1, extent, extent};
  return {count, size, step};
}

struct TilePlan {
  TileAxis across, down;
  int progressStep;  // of the kicks, one per solved tile
};

inline TilePlan refineTilePlan(int width, int height, int budget) {
  const int edge = refineTileEdge(budget);
  TilePlan plan{tileAxis(width, edge), tileAxis(height, edge), 0};
  plan.progressStep = std::max(0, 8000 / (11 * plan.across.count * plan.down.count));
  return plan;
}

// ---- whole-image matting ----

enum class MattingPath { Full, Half, Reduced };

struct MattingSize {
  MattingPath path;
  int width, height;  // of the solved images
};

// t = sqrt((1920 workload + 12 pixels) / budget units), an unknown budget counting as
// 500,000,000 units. Full size for t <= 1 below 1.5 million pixels and a workload below
// 400,000; half size for t <= 2; else width / t x height / t. An image under 2 pixels
// across or down has no smaller size: it is solved at full size; a reduced side is at
// least 1 pixel.
inline MattingSize maskAlphaPath(int width, int height, float workload, int budget) {
  double units = double(budget) * 1000.0;
  if (units < 10.0) units = 500000000.0;
  const double t = std::sqrt((double(1920.0f * workload) + 12.0 * double(width) * double(height)) / units);
  const bool small = width < 2 || height < 2;
  if (small || (t <= 1.0 && std::int64_t(width) * height < 1500000 && workload < 400000.0f))
    return {MattingPath::Full, width, height};
  if (t <= 2.0) return {MattingPath::Half, width / 2, height / 2};
  return {MattingPath::Reduced, std::max(1, int(width / t)), std::max(1, int(height / t))};
}

}  // namespace zvmask
