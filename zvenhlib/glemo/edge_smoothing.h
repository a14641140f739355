// Edge-preserving smoothing of one tile of three float RGB planes (0..1): the planes go to
// Y, C1, C2; each is cleaned by passes of a bilateral grid (cells of the clean radius,
// value bins of its threshold), the luma edges are shaped by the edge enhancer (base plus
// detail times sharpness plus accent), and the original fine texture of the luma (the
// difference to its Gaussian at the texture size) is put back with a share and a boost
// exponent; then back to RGB.
#pragma once

#include "zvutils/img.h"

namespace zv::glemo {

struct SmoothingSettings {
  int passes = 0;                      // bilateral passes; 0 cleans nothing
  float thresholds[3] = {0.05f, 0.05f, 0.05f};  // value bin width per plane (Y, C1, C2), 0..1 scale
  float radius = 8.0f;                 // grid cell size in pixels
  float weights[3] = {1, 1, 1};        // share of the cleaned plane in the result, per plane
  float edgeRadius = 1.5f;             // Gaussian sigma of the edge base
  float edgeSharpness = 1.0f;          // gain of the edge detail (1 keeps it)
  int accent = 0;                      // extra gain in the middle of edge transitions
  float edgeEps = 0.025f;              // added to the local range of the edge enhancer
  float texture = 0.0f;                // share of the original texture put back (0..1)
  float textureExponent = 1.0f;        // < 1 lifts weak texture, > 1 suppresses it
  float textureSize = 2.0f;            // Gaussian sigma separating texture from structure
};

// Spatial settings measured in full-size pixels, for a picture decimated by `decimation`:
// radius, edgeRadius and textureSize divided by it (values from 1 up).
SmoothingSettings forDecimation(const SmoothingSettings& s, int decimation);

// The grid's cell size for a radius (at least 2 pixels, the grid's smallest) and its value
// bin for a threshold (at least 1/64: finer bins only cost memory).
int gridCellSize(float radius);
float gridValueBin(float threshold);

// Texture shaping: t keeps its sign, |t| relative to the reference 0.05 is raised to
// exponent (t = +-0.05 stays as it is); non-finite exponents are taken as 1.
float shapeTexture(float t, float exponent);

// Smooths the three planes of a tile in place (all the same size). Throws the engine
// codes of the parts it uses (102 image, 1 grid arrays).
void smoothTile(GIMG<float>* const planes[3], const SmoothingSettings& s);

}  // namespace zv::glemo
