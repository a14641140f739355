// Edge smoothing for clarity, on one tile of three float RGB planes (0..1). The planes go
// to luma and two chroma planes, neighbours are linked by the colour difference of a guide
// (a one-pixel Gaussian of the tile as it came, so grain does not count as edges), and each
// cleaning pass smooths all three planes along those links with the edge-aware recursive
// filter: surfaces lose grain and clutter weaker than the threshold over about the radius,
// edges of the guide stop it, and gradients stay gradients. The guide stays the same for
// every pass: a guide taken from the pass before would turn weak texture into edges of its
// own and the picture into flat patches, which is what more passes must not do. Then every
// plane is averaged along the edge directions of the luma, as far as the passes and the
// accent ask, so outlines, stairs of aliased edges included, come out smooth and
// anti-aliased (chroma follows the luma); the edge sharpness steepens or softens the luma's
// edges without halos, and the original fine texture of the luma is put back by its share
// and boost; back to RGB. Settings that ask for nothing leave the tile untouched.
#pragma once

#include <functional>

#include "zvutils/img.h"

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

// Spatial settings measured in full-size pixels, for a picture decimated by `decimation`:
// radius, edgeRadius and textureSize divided by it and pixelScale 1 / decimation (values
// from 1 up).
SmoothingSettings forDecimation(const SmoothingSettings& s, int decimation);

// The range sigma of the cleaning for a threshold (at least 1/1024, at most 1); the length
// along edges of one pass in full-size pixels (a pixel of its own, one more for every step
// of accent); and the length of the one smoothing along edges after all passes, as long as
// the passes' lengths would add up to (sqrt(passes) x flowLength; accent pixels without
// passes).
float rangeSigma(float threshold);
float flowLength(int accent);
float alongEdgeLength(const SmoothingSettings& s);

// Texture shaping: t keeps its sign, |t| relative to the reference 0.05 is raised to
// exponent (t = +-0.05 stays as it is); non-finite exponents are taken as 1.
float shapeTexture(float t, float exponent);

// How far, in picture pixels, a pixel's result reaches for these settings: three spatial
// sigmas of the passes together, the reach along edges and of the edge and texture scales.
// A tile needs an overlap of at least this much with its neighbours.
float reachOf(const SmoothingSettings& s);

// How many progress steps smoothTile reports for these settings (at least 1).
int tileSteps(const SmoothingSettings& s);

// Smooths the three planes of a tile in place (all the same size). `step` is called after
// each of the tileSteps(s) steps; when it answers false the tile is left part-way and
// false is returned. Throws the engine codes of the image containers (102).
bool smoothTile(GIMG<float>* const planes[3], const SmoothingSettings& s,
                const std::function<bool()>& step = {});

}  // namespace zv::glemo
