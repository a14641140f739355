// FinoraEngine::recombine: renders one rectangle of the image from the stored planes.
// At decimation d > 1 the planes are first reduced by nearest-neighbour sampling of
// plane(x * d, y * d). The rectangle is walked in 348-pixel tiles; per tile the small
// detail layer is optionally deblurred (full size only), each layer is shaped by its
// curve, the base by the tone curve, the layers are summed into the luminance, chroma is
// mixed into it, shadows and highlights are protected, saturation and hue are applied
// and the tile goes back to RGB into the caller's rows. Tiles render on several threads at
// once and go back in walk order.
#include <omp.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/ipp/ipp_core.h"
#include "platform/ipp/ipp_resize.h"
#include "zvenhlib/deconv/deconv_lr.h"
#include "zvenhlib/detail/curve_table.h"
#include "zvenhlib/detail/finora_engine.h"
#include "zvutils/img.h"
#include "zvutils/threading/ordered_walk.h"
#include "zvutils/threading/parallel.h"
#include "zvutils/plane_tiling.h"
#include "zvutils/ipp_status.h"

namespace {

constexpr int kRenderBlock = FINORA_RENDER_TILE;
constexpr float kRenderOverlap = FINORA_RENDER_OVERLAP;
constexpr float kRenderRampShape = 0.01f;
constexpr int kDeblurMargin = 8;
constexpr int kRenderTotal = 10000;

bool inUse(float v) { return v > 0.001f || v < -0.001f; }

// Lucy-Richardson on the small detail layer, lifted by 0.5 so that it stays positive,
// with an 8-sample replicated margin so that the tile's own edges are not disturbed.
void deblurSmallDetail(GIMG<float>& layer, float radius, int iterations) {
  const IppiSize z = layer.roiSize();
  const int m = kDeblurMargin;
  GIMG<float> a(z.width + 2 * m, z.height + 2 * m), b(z.width + 2 * m, z.height + 2 * m);
  zv::checkIpp(a.status = ippiCopy_32f_C1R(layer.data, layer.step, a.row(m) + m, a.step, z));
  a.replicateBorder(m, m, m, m);
  zv::checkIpp(a.status = ippiAddC_32f_C1IR(0.5f, a.data, a.step, a.roiSize()));
  DeconvLR lr;
  if (lr.setup(radius, iterations, -1.0f) != 0 || lr.apply(a, b) != 0) return;
  zv::checkIpp(layer.status = ippiCopy_32f_C1R(b.row(m) + m, b.step, layer.data, layer.step, z));
  zv::checkIpp(layer.status = ippiAddC_32f_C1IR(-0.5f, layer.data, layer.step, z));
}

// L += weight * chroma, the product formed in the scratch tile first.
void addWeighted(GIMG<float>& l, const GIMG<float>& chroma, float weight, GIMG<float>& scratch) {
  const IppiSize z = l.roiSize();
  zv::checkIpp(scratch.status = ippiMulC_32f_C1R(chroma.data, chroma.step, weight, scratch.data, scratch.step, z));
  zv::checkIpp(l.status = ippiAdd_32f_C1IR(scratch.data, scratch.step, l.data, l.step, z));
}

}  // namespace

void FinoraEngine::reportRender(int done) const {
  // A rendering cannot be cancelled: the program's previews and its OK pass read every tile.
  if (progress) (void)progress(done, kRenderTotal, progressUser);
}

void FinoraEngine::renderTile(GIMG<float>* const* t, bool deblur, const FinoraRenderSettings& s) const {
  GIMG<float>& l = *t[0];
  const IppiSize z = l.roiSize();
  if (deblur) deblurSmallDetail(l, s.deblurRadius, s.deblurIterations);
  zv::parallelFor(0, 3, [&](int i) {
    CurveTable curve;
    curve.detailCurve(*t[i], s.boosts[i], s.details[i], kneeThreshold[i], -0.75f, 0.75f, gainScale[i]);
  });
  CurveTable curve;
  curve.toneCurve(*t[3], s.brightness, s.contrast, 1.5f, 0.35f);
  for (int k = 1; k <= 3; ++k) zv::checkIpp(l.status = ippiAdd_32f_C1IR(t[k]->data, t[k]->step, l.data, l.step, z));
  const GIMG<float>& c1 = *t[4];
  const GIMG<float>& c2 = *t[5];
  GIMG<float>& scratch = *t[1];
  const float cyanRed = s.colorToTone[0], magentaGreen = s.colorToTone[1], yellowBlue = s.colorToTone[2];
  if (inUse(cyanRed)) addWeighted(l, c2, 3.0f * cyanRed, scratch);
  if (inUse(magentaGreen)) {
    addWeighted(l, c2, -3.0f * magentaGreen, scratch);
    addWeighted(l, c1, -3.0f * magentaGreen, scratch);
  }
  if (inUse(yellowBlue)) addWeighted(l, c1, 3.0f * yellowBlue, scratch);
  curve.protectCurve(l, s.protectShadow, s.protectHighlight);
  zv::checkIpp(t[1]->status = ippiCopy_32f_C1R(c1.data, c1.step, t[1]->data, t[1]->step, z));
  zv::checkIpp(t[2]->status = ippiCopy_32f_C1R(c2.data, c2.step, t[2]->data, t[2]->step, z));
  curve.saturationHue(*t[1], *t[2], s.saturation, s.saturationBoost, s.hue);
  p3YCCToRGB(t, true);
}

int FinoraEngine::recombine(const PSImage& destination, const ProcRect& rect,
                            const FinoraRenderSettings& s) {
  reportRender(10);
  const int d = std::max(1, int(rect.decimation));
  // The rectangle in whole decimated pixels inside the image.
  if (rect.x < 0 || rect.y < 0) return -2;
  const std::int64_t x0 = std::int64_t(rect.x) * d, y0 = std::int64_t(rect.y) * d;
  const int w = int(std::clamp<std::int64_t>(std::min<std::int64_t>(rect.width, (width - x0) / d), 0, rect.width));
  const int h = int(std::clamp<std::int64_t>(std::min<std::int64_t>(rect.height, (height - y0) / d), 0, rect.height));
  if (w <= 0 || h <= 0) return -1;

  const short* sources[kPlaneCount];
  int sourceStep = planeStep;
  // The reduced planes are stacked in one image, so that they share one row step.
  std::unique_ptr<GIMG<short>> reduced;
  if (d == 1) {
    for (int k = 0; k < kPlaneCount; ++k) sources[k] = planeAt(k, int(x0), int(y0));
  } else {
    reduced = std::make_unique<GIMG<short>>(w, kPlaneCount * h);
    const IppiRect region{0, 0, w * d, h * d};
    for (int k = 0; k < kPlaneCount; ++k) {
      short* to = reduced->row(k * h);
      zv::checkIpp(ippiResize_16s_C1R(planeAt(k, int(x0), int(y0)), {w * d, h * d}, planeStep, region, to,
                                      reduced->step, {w, h}, 1.0 / d, 1.0 / d, IPPI_INTER_NN));
      sources[k] = to;
    }
    sourceStep = reduced->step;
  }
  reportRender(110);

  BlockProcPnC3 tiler;
  tiler.rampShape = kRenderRampShape;
  if (!tiler.init(kPlaneCount, sources, sourceStep, destination.type, destination.data,
                  destination.rowBytes, w, h, kRenderBlock, kRenderBlock, kRenderOverlap, alloc, free,
                  allocUser))
    return -2;
  const int step = (kRenderTotal - 210) / std::max(1, tiler.tilesX * tiler.tilesY) / 2;
  int done = 110;
  const bool deblur = d == 1 && s.deblurIterations > 0 && s.deblurRadius > 0.5f;
  // Tiles are rendered on several threads at once and written back in walk order, so the
  // rows are those of a serial walk; the calling thread makes both progress calls of each
  // tile before it is rendered.
  const std::vector<TileOrigin> origins = tiler.origins();
  const int tiles = int(origins.size());
  const int threads = std::min(omp_get_max_threads(), tiles);
  const int slotCount = 2 * threads;
  std::vector<std::unique_ptr<TilePlanes>> slots(static_cast<std::size_t>(slotCount));
  for (auto& t : slots) t = std::make_unique<TilePlanes>(kPlaneCount, tiler.tileW, tiler.tileH);
  const zv::OrderedWalkEnd end = zv::orderedParallelWalk(
      tiles, slotCount, threads,
      [&](int) {
        for (int k = 0; k < 2; ++k) {
          done += step;
          reportRender(done);
        }
        return true;
      },
      [&](int i, int k) {
        const TileOrigin o = origins[std::size_t(i)];
        return tiler.readTile(o.x, o.y, slots[std::size_t(k)]->planes);
      },
      [&](int, int k, int) {
        renderTile(slots[std::size_t(k)]->planes, deblur, s);
        return true;
      },
      [&](int, int k) { return tiler.setNextBlock(slots[std::size_t(k)]->planes); },
      [](int) { return 0; },  // the destination is not read
      zv::OrderedWalkStarts::CallingThread);
  if (end != zv::OrderedWalkEnd::Done) return -1;
  tiler.release();
  reportRender(kRenderTotal);
  return 1;
}
