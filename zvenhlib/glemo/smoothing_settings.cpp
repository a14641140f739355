// The settings of an edge-smoothing run, their reach and the tiles of its walk.
#include "zvenhlib/glemo/smoothing_settings.h"

#include <algorithm>
#include <cmath>

namespace zv::glemo {

namespace {

// Turns raw parameters into bounded settings and derives from them which stages run, how far they
// read and which tiles suit them. runTiles chains the last part: forDecimation scales the pixel
// lengths, reachOf adds up the extents of the stages, and tilesFor picks a size. smoothTile asks
// the same predicates and step count, so a change to one of them affects both the planning and the
// work.
constexpr float kMinRangeSigma = 1.0f / 1024.0f;

bool finite3(const float* v) { return v && std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]); }

}  // namespace

bool smoothingSettingsOf(int passes, const float* thresholds, float radius, const float* weights, float edgeRadius,
                         float edgeSharpness, int accent, float edgeEps, float texture, float textureExponent,
                         float textureSize, SmoothingSettings* s) {
  // All checks come before the first write, so a false return leaves *s as it was; a null
  // thresholds or weights pointer also ends in false.
  const float scalars[] = {radius, edgeRadius, edgeSharpness, edgeEps, texture, textureExponent, textureSize};
  if (!finite3(thresholds) || !finite3(weights)) return false;
  for (float v : scalars)
    if (!std::isfinite(v)) return false;
  s->passes = std::clamp(passes, 0, 64);
  for (int k = 0; k < 3; ++k) {
    s->thresholds[k] = std::clamp(thresholds[k], 0.0f, 1.0f);
    s->weights[k] = std::clamp(weights[k], 0.0f, 1.0f);
  }
  s->radius = std::clamp(radius, 0.0f, kMaxRadius);
  s->edgeRadius = std::clamp(edgeRadius, 0.0f, 16.0f);
  s->edgeSharpness = std::clamp(edgeSharpness, 0.0f, 16.0f);
  s->accent = std::clamp(accent, 0, 16);
  s->edgeEps = std::clamp(edgeEps, 0.0f, 1.0f);
  s->texture = std::clamp(texture, 0.0f, 1.0f);
  s->textureExponent = std::clamp(textureExponent, 0.25f, 4.0f);
  s->textureSize = std::clamp(textureSize, 0.0f, 64.0f);
  return true;
}

SmoothingSettings forDecimation(const SmoothingSettings& s, int decimation) {
  SmoothingSettings d = s;
  if (decimation > 1) {
    const float f = 1.0f / float(decimation);
    d.radius *= f;
    d.edgeRadius *= f;
    d.textureSize *= f;
    d.pixelScale *= f;
  }
  return d;
}

bool cleans(const SmoothingSettings& s) { return s.passes > 0; }
bool followsEdges(const SmoothingSettings& s) { return s.passes > 0 || s.accent > 0; }
bool sharpens(const SmoothingSettings& s) { return std::fabs(s.edgeSharpness - 1.0f) >= 1e-4f; }
bool putsBackTexture(const SmoothingSettings& s) { return s.texture > 0.0f; }

float rangeSigma(float threshold) {
  // A threshold of 0, or NaN, gets the minimum, which keeps the divisor in sigmaSpace / sigmaRange
  // above 0.
  return threshold >= kMinRangeSigma ? std::min(threshold, 1.0f) : kMinRangeSigma;
}

float flowLength(int accent) { return 1.0f + float(std::clamp(accent, 0, 16)); }

float alongEdgeLength(const SmoothingSettings& s) {
  if (s.passes <= 0) return s.accent > 0 ? flowLength(s.accent) - 1.0f : 0.0f;
  // The line average runs once however many passes there are; variances of repeated Gaussians add,
  // hence the square root. Accent 3 with 4 passes gives 4 x 2 = 8.
  return flowLength(s.accent) * std::sqrt(float(std::min(s.passes, 64)));
}

float reachOf(const SmoothingSettings& s) {
  // Spread also grows with the root of the passes: radius 5 and 4 passes give 3 x 5 x 2 = 30
  // pixels.
  const float cleaning = cleans(s) ? 3.0f * s.radius * std::sqrt(float(std::min(s.passes, 64))) : 0.0f;
  const float along = followsEdges(s) ? 2.0f * alongEdgeLength(s) * s.pixelScale : 0.0f;
  return cleaning + along + 3.0f * std::max(s.edgeRadius, s.textureSize) + 2.0f;
}

// Must match the number of reports smoothTile makes, one for each pass and one at the end.
int tileSteps(const SmoothingSettings& s) { return std::max(s.passes, 0) + 1; }  // the passes, then the rest

SmoothingTiles tilesFor(float reach) {
  // The reach is compared with a share of the tile size, here 64 pixels, then 128, then 256; a
  // reach of 100 takes the second choice.
  if (reach <= 512 * 0.125f) return {512, 0.125f};
  if (reach <= 1024 * 0.125f) return {1024, 0.125f};
  if (reach <= 1024 * 0.25f) return {1024, 0.25f};
  return {2048, 0.125f};
}

SmoothingTiles runTiles(const SmoothingSettings& s, int decimation) {
  return tilesFor(reachOf(forDecimation(s, decimation)));
}

}  // namespace zv::glemo
