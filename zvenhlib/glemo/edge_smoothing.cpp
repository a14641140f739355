// Edge-preserving smoothing of a tile: bilateral-grid cleaning per plane, luma edge shaping
// through the edge enhancer and the original texture put back at its own scale.
#include "zvenhlib/glemo/edge_smoothing.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "imgbuf/enh_edge.h"
#include "zvenhlib/grid/bilateral_grid.h"
#include "zvutils/img_filters.h"

namespace zv::glemo {

namespace {

constexpr float kTextureReference = 0.05f;
constexpr float kMinValueBin = 1.0f / 64.0f;
constexpr int kMinCell = 2;

void copyPlane(const GIMG<float>& src, GIMG<float>& dst) {
  const std::size_t bytes = std::size_t(src.roiWidth) * sizeof(float);
  for (int y = 0; y < src.roiHeight; ++y) std::memcpy(dst.row(y), src.row(y), bytes);
}

void clampPlane(GIMG<float>& p, float lo, float hi) {
  for (int y = 0; y < p.roiHeight; ++y) {
    float* r = p.row(y);
    for (int x = 0; x < p.roiWidth; ++x) r[x] = std::clamp(r[x], lo, hi);
  }
}

// result = weight * cleaned + (1 - weight) * original, into cleaned.
void mixWithOriginal(GIMG<float>& cleaned, const GIMG<float>& original, float weight) {
  if (weight >= 1.0f) return;
  const float w = std::max(0.0f, weight);
  for (int y = 0; y < cleaned.roiHeight; ++y) {
    float* c = cleaned.row(y);
    const float* o = original.row(y);
    for (int x = 0; x < cleaned.roiWidth; ++x) c[x] = w * c[x] + (1.0f - w) * o[x];
  }
}

// Passes of the bilateral grid over one plane, guided by itself.
void cleanPlane(GIMG<float>& plane, int passes, float radius, float threshold, float weight) {
  const int w = plane.roiWidth, h = plane.roiHeight;
  GIMG<float> original(w, h);
  copyPlane(plane, original);
  BilateralGrid grid;
  if (grid.setup(w, h, 0.0f, 1.0f, gridCellSize(radius), gridValueBin(threshold), 0) != 0) return;
  for (int i = 0; i < passes; ++i) grid.filter(plane, plane, 0.0f);
  grid.release();
  mixWithOriginal(plane, original, weight);
}

// Luma through the edge enhancer: base (Gaussian of edgeRadius) + detail x (sharpness +
// accent x position in the local range).
void shapeEdges(GIMG<float>& luma, const SmoothingSettings& s) {
  if (std::fabs(s.edgeSharpness - 1.0f) < 1e-4f && s.accent <= 0) return;
  const int w = luma.roiWidth, h = luma.roiHeight;
  EnhEdge e(s.edgeRadius, s.edgeRadius, s.edgeEps, 1.0, 1.0);
  e.offset = std::max(0.0f, s.edgeSharpness);
  e.gain = float(std::max(0, s.accent));
  EnhEdge::Plane in, out;
  in.alloc(w, h);
  for (int y = 0; y < h; ++y) std::memcpy(in.row(y), luma.row(y), sizeof(float) * w);
  e.enhanceLuma(in, out);
  if (out.width() != w || out.height() != h) return;
  for (int y = 0; y < h; ++y)
    std::memcpy(luma.row(y), out.row(y), sizeof(float) * w);
}

// Adds share x shaped (original - Gaussian(original)) to luma.
void putBackTexture(GIMG<float>& luma, const GIMG<float>& original, const SmoothingSettings& s) {
  if (s.texture <= 0.0f) return;
  const int w = luma.roiWidth, h = luma.roiHeight;
  GIMG<float> structure(w, h);
  copyPlane(original, structure);
  gaussSmooth(structure, s.textureSize, s.textureSize);
  const float share = std::min(s.texture, 1.0f);
  for (int y = 0; y < h; ++y) {
    float* l = luma.row(y);
    const float* o = original.row(y);
    const float* g = structure.row(y);
    for (int x = 0; x < w; ++x) l[x] += share * shapeTexture(o[x] - g[x], s.textureExponent);
  }
}

}  // namespace

SmoothingSettings forDecimation(const SmoothingSettings& s, int decimation) {
  SmoothingSettings d = s;
  if (decimation > 1) {
    const float f = 1.0f / float(decimation);
    d.radius *= f;
    d.edgeRadius *= f;
    d.textureSize *= f;
  }
  return d;
}

int gridCellSize(float radius) {
  if (!(radius >= float(kMinCell))) return kMinCell;
  return int(std::min(radius, 1000.0f) + 0.5f);
}

float gridValueBin(float threshold) { return threshold >= kMinValueBin ? std::min(threshold, 1.0f) : kMinValueBin; }

float shapeTexture(float t, float exponent) {
  if (!std::isfinite(exponent) || exponent == 1.0f || t == 0.0f) return t;
  const float m = std::pow(std::fabs(t) / kTextureReference, exponent) * kTextureReference;
  return t < 0.0f ? -m : m;
}

void smoothTile(GIMG<float>* const planes[3], const SmoothingSettings& s) {
  const int w = planes[0]->roiWidth, h = planes[0]->roiHeight;
  if (w <= 0 || h <= 0) return;
  p3RGBToYCC(planes, false);
  std::unique_ptr<GIMG<float>> originalLuma;
  if (s.texture > 0.0f) {
    originalLuma = std::make_unique<GIMG<float>>(w, h);
    copyPlane(*planes[0], *originalLuma);
  }
  if (s.passes > 0)
    for (int k = 0; k < 3; ++k) cleanPlane(*planes[k], s.passes, s.radius, s.thresholds[k], s.weights[k]);
  shapeEdges(*planes[0], s);
  if (originalLuma) putBackTexture(*planes[0], *originalLuma, s);
  for (int k = 0; k < 3; ++k) clampPlane(*planes[k], 0.0f, 1.0f);
  p3YCCToRGB(planes, false);
  for (int k = 0; k < 3; ++k) clampPlane(*planes[k], 0.0f, 1.0f);
}

}  // namespace zv::glemo
