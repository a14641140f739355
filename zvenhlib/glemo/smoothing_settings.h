// The settings of one edge-smoothing run and what follows from them alone: the export's
// arguments held to their ranges, their scale at a decimation, how far a pixel's result
// reaches, and the tiles the run walks its picture in. The engine and the program's 1:1
// preview region both read the walk from here, so the two lay their tiles alike.
#pragma once

#include "zvutils/tile_plan.h"

namespace zv::glemo {

struct SmoothingSettings {
  int passes = 0;                               // cleaning passes; 0 cleans nothing
  float thresholds[3] = {0.05f, 0.05f, 0.05f};  // contrast kept as an edge, per plane Y, C1, C2
  float radius = 8.0f;                          // spatial reach of the cleaning in pixels
  float weights[3] = {1, 1, 1};                 // share of the cleaned plane in the result, per plane
  float edgeRadius = 1.5f;                      // scale of edge directions and of the sharpness
  float edgeSharpness = 1.0f;                   // 1 keeps edges, 0 softens them, above 1 steepens
  int accent = 0;                               // extra smoothing along edges (0..16)
  float edgeEps = 0.025f;                       // edges weaker than this are not followed
  float texture = 0.0f;                         // share of the original texture put back (0..1)
  float textureExponent = 1.0f;                 // < 1 lifts weak texture, > 1 suppresses it
  float textureSize = 2.0f;                     // Gaussian sigma separating texture from structure
  float pixelScale = 1.0f;                      // picture pixels per full-size pixel
  float sampleOffset = 0.0f;                    // what the tile's reader added to every sample
};

inline constexpr float kMaxRadius = 200.0f;  // the program's own limit

// The settings of zvGlemoRGB2's arguments, each held to its range; false when one of them
// is not a number the engine can use.
bool smoothingSettingsOf(int passes, const float* thresholds, float radius, const float* weights, float edgeRadius,
                         float edgeSharpness, int accent, float edgeEps, float texture, float textureExponent,
                         float textureSize, SmoothingSettings* s);

// Spatial settings measured in full-size pixels, for a picture decimated by `decimation`:
// radius, edgeRadius and textureSize divided by it and pixelScale 1 / decimation (values
// from 1 up).
SmoothingSettings forDecimation(const SmoothingSettings& s, int decimation);

// Which stages the settings ask for: cleaning passes, smoothing along edges (passes or
// accent), a changed edge sharpness, texture put back.
bool cleans(const SmoothingSettings& s);
bool followsEdges(const SmoothingSettings& s);
bool sharpens(const SmoothingSettings& s);
bool putsBackTexture(const SmoothingSettings& s);

// The range sigma of the cleaning for a threshold (at least 1/1024, at most 1); the length
// along edges of one pass in full-size pixels (a pixel of its own, one more for every step
// of accent); and the length of the one smoothing along edges after all passes, as long as
// the passes' lengths would add up to (sqrt(passes) x flowLength; accent pixels without
// passes).
float rangeSigma(float threshold);
float flowLength(int accent);
float alongEdgeLength(const SmoothingSettings& s);

// How far, in picture pixels, a pixel's result reaches for these settings: three spatial
// sigmas of the passes together, the reach along edges and of the edge and texture scales.
// A tile needs an overlap of at least this much with its neighbours.
float reachOf(const SmoothingSettings& s);

// How many progress steps a tile takes for these settings (at least 1).
int tileSteps(const SmoothingSettings& s);

// The walk: tiles as small as the reach allows (small tiles keep the recursions' planes in
// the caches, and the 1:1 preview filters the tiles under its view), walked by the engine
// base's tiler on the grid from the picture's first pixel (the step is the tile less its
// overlap whatever the picture's size, so every overlap is the full one); a tile reaching
// past the picture's end is smoothed as cut there. Each tile is smoothed as a whole, so a
// pixel's result depends on where the tiles lie; on the grid they lie alike in the whole
// picture and in a crop that starts on it, which the program's 1:1 preview filters.
struct SmoothingTiles {
  int size;       // pixels a side
  float overlap;  // share of the size
};
inline constexpr zv::tiling::TileLayout kTileLayout = zv::tiling::TileLayout::Grid;

// The tiles for a reach in pixels: 512 or 1024 pixels overlapping by an eighth, the smallest
// whose overlap covers the reach; up to 256 pixels of reach 1024 overlapping by a quarter
// (2048 with an eighth would overlap as much, but a view then takes up to four times the
// pixels and tiles that large are walked one at a time); beyond that 2048 with an eighth,
// whose overlap no longer covers the reach but whose size keeps more of the smoothing.
SmoothingTiles tilesFor(float reach);
// The tiles of a run with the full-size settings s on a picture at the decimation.
SmoothingTiles runTiles(const SmoothingSettings& s, int decimation);

}  // namespace zv::glemo
