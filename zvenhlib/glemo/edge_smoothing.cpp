// The edge-smoothing tile: cleaning passes (edge-aware recursive smoothing guided by the
// picture as it came), smoothing along the luma's edges, edge sharpness and the original
// texture put back.
#include "zvenhlib/glemo/edge_smoothing.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "zvenhlib/glemo/domain_transform.h"
#include "zvenhlib/glemo/edge_flow.h"
#include "zvenhlib/glemo/edge_sharpness.h"
#include "zvenhlib/glemo/plane_ops.h"
#include "zvutils/threading/parallel.h"

namespace zv::glemo {

namespace {

constexpr float kTextureReference = 0.05f;
// The guide: a Gaussian of this many full-size pixels, enough to keep pixel grain from
// reading as edges, small enough to keep one-pixel lines.
constexpr float kGuideBlur = 1.0f;
// Share of the range sigma below which a deviation from the guide's blur counts as grain:
// a thin line of clear contrast sticks out of the blur by far more and comes back into the
// guide, so the cleaning stops at it instead of washing it into its surroundings.
constexpr float kGrainFloor = 0.75f;
// Scale of the luma's gradients for the edge directions: over a pixel, so the stairs of an
// aliased edge point along the edge and not along each stair.
constexpr float kGradientScale = 1.0f;

void clampPlane(GIMG<float>& p, float lo, float hi) {
  parallelFor(0, p.roiHeight, [&](int y) {
    float* r = p.row(y);
    for (int x = 0; x < p.roiWidth; ++x) r[x] = std::clamp(r[x], lo, hi);
  });
}

// result = weight x cleaned + (1 - weight) x original, into cleaned.
void mixWithOriginal(GIMG<float>& cleaned, const GIMG<float>& original, float weight) {
  const float w = std::clamp(weight, 0.0f, 1.0f);
  parallelFor(0, cleaned.roiHeight, [&](int y) {
    float* c = cleaned.row(y);
    const float* o = original.row(y);
    for (int x = 0; x < cleaned.roiWidth; ++x) c[x] = w * c[x] + (1.0f - w) * o[x];
  });
}

// Links of the guide, a Gaussian of the tile's planes before any pass with what sticks out
// of it beyond the grain floor put back, as feedback.
void guideLinks(GIMG<float>* const planes[3], const SmoothingSettings& s, TransformLinks& d) {
  resetLinks(d);
  const float blur = kGuideBlur * s.pixelScale;
  std::unique_ptr<GIMG<float>> blurred;
  if (blur >= 0.3f) blurred = std::make_unique<GIMG<float>>(planes[0]->roiWidth, planes[0]->roiHeight);
  for (int k = 0; k < 3; ++k) {
    const GIMG<float>* guide = planes[k];
    if (blurred) {
      gaussianPlane(*planes[k], *blurred, blur);
      restoreBeyond(*planes[k], *blurred, kGrainFloor * rangeSigma(s.thresholds[k]));
      guide = blurred.get();
    }
    addGuideDistances(d, *guide, s.radius, rangeSigma(s.thresholds[k]));
  }
  distancesToFeedback(d, s.radius);
}

// Adds share x shaped (original - Gaussian(original)) to luma.
void putBackTexture(GIMG<float>& luma, const GIMG<float>& original, const SmoothingSettings& s) {
  const int w = luma.roiWidth, h = luma.roiHeight;
  GIMG<float> structure(w, h);
  gaussianPlane(original, structure, s.textureSize);
  const float share = std::min(s.texture, 1.0f);
  parallelFor(0, h, [&](int y) {
    float* l = luma.row(y);
    const float* o = original.row(y);
    const float* g = structure.row(y);
    for (int x = 0; x < w; ++x) l[x] += share * shapeTexture(o[x] - g[x], s.textureExponent);
  });
}

}  // namespace

float shapeTexture(float t, float exponent) {
  if (!std::isfinite(exponent) || exponent == 1.0f || t == 0.0f) return t;
  const float m = std::pow(std::fabs(t) / kTextureReference, exponent) * kTextureReference;
  return t < 0.0f ? -m : m;
}

bool smoothTile(GIMG<float>* const planes[3], const SmoothingSettings& s, const std::function<bool()>& step) {
  auto report = [&step] { return !step || step(); };
  const int w = planes[0]->roiWidth, h = planes[0]->roiHeight;
  if (w <= 0 || h <= 0 || !(followsEdges(s) || sharpens(s) || putsBackTexture(s))) {
    for (int i = 0; i < tileSteps(s); ++i)
      if (!report()) return false;
    return true;
  }
  // The reader's offset comes out for good: the write-back rounds to nearest, so a sample
  // it rounds must be the true value, or every smoothed area would come out brighter.
  addToPlanes(planes, -s.sampleOffset);
  rgbToLumaChroma(planes);
  std::unique_ptr<GIMG<float>> originals[3];
  for (int k = 0; k < 3; ++k) {
    const bool keep = (cleans(s) && s.weights[k] < 1.0f) || (k == 0 && putsBackTexture(s));
    if (!keep) continue;
    originals[k] = std::make_unique<GIMG<float>>(w, h);
    copyPlane(*planes[k], *originals[k]);
  }
  const float length = alongEdgeLength(s) * s.pixelScale;
  const float tensorScale = std::max(s.edgeRadius, 0.5f);
  if (cleans(s)) {
    TransformLinks links(w, h);
    guideLinks(planes, s, links);
    for (int i = 0; i < s.passes; ++i) {
      transformSmooth(planes, 3, links);
      if (!report()) return false;
    }
  }
  // Once, after the cleaning: every resampling along an edge softens it a little across.
  if (followsEdges(s)) smoothAlongEdges(planes, length, kGradientScale * s.pixelScale, tensorScale, s.edgeEps);
  if (cleans(s))
    for (int k = 0; k < 3; ++k)
      if (originals[k] && s.weights[k] < 1.0f) mixWithOriginal(*planes[k], *originals[k], s.weights[k]);
  shapeEdgeSharpness(*planes[0], s.edgeSharpness, s.edgeRadius);
  if (putsBackTexture(s)) putBackTexture(*planes[0], *originals[0], s);
  clampPlane(*planes[0], 0.0f, 1.0f);
  lumaChromaToRgb(planes);
  return report();
}

}  // namespace zv::glemo
