// The driver of the layered 3-D DCT noise reduction: the planes' pyramids, the budget of the
// stages, the chroma layer (two tiles at once, saved in hand-out order) and the (unused by
// the stages) wavelet smoothing of a plane. Progress is written and the callback called only
// on the calling thread.
#include <omp.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "zvenhlib/dct3d/dct_layers.h"
#include "zvenhlib/dct3d/denoise3dct.h"
#include "zvenhlib/dct3d/saved_tile_walk.h"
#include "zvenhlib/dtcwt/dtcwt_chroma_denoise.h"
#include "zvenhlib/dtcwt/dtcwt_denoise.h"
#include "zvenhlib/grid/smooth_plane_bilateral.h"
#include "zvutils/block_proc_pmpnt.h"
#include "zvutils/engine_errors.h"

namespace {

constexpr int kMinPlaneSide = 256;
constexpr int kPyramidLevels = 3;
constexpr float kSmoothMin = 0.0001f;  // smoothing strengths at or below it run no pass

constexpr int kChromaBlock = 800, kChromaOverlap = 32, kChromaBorder = 12, kChromaLevels = 4;
constexpr float kChromaGainShare = 0.65f;
constexpr float kChromaStepShare = 0.94f;
constexpr int kSmoothBlock = 400, kSmoothOverlap = 40, kSmoothBorder = 16, kSmoothLevels = 2;
constexpr float kSmoothStepShare = 0.47f;

int stepPerTile(const ProgressInfo* p, float share, const BlockProcPmPnT& tiler) {
  const int tiles = std::max(tiler.tilesX * tiler.tilesY, 1);
  return p ? int(float(p->stageEnd) * share / float(tiles)) : 0;
}

int chromaStage(Denoise3DCT& d) { return d.chromaLayer(); }

constexpr int kChromaTilesAtOnce = 2;

// A worker of the chroma layer: its wavelet denoiser, set up for the tiles, and guide tile.
struct ChromaWorker {
  CDTDWT2dDnCbCr denoiser;
  GIMG<float> guide;
  explicit ChromaWorker(const BlockProcPmPnT& tiler) : guide(tiler.tileW, tiler.tileH) {
    if (denoiser.setup(tiler.tileW, tiler.tileH, kChromaLevels, false) != 0) throw ERR_WAVELET_PLAN;
  }
};

}  // namespace

int Denoise3DCT::addPlane(GIMG<short>* plane) {
  if (planeCount >= dct3d::kLayerMaxPlanes) throw ZvBase::ZVRC::PlaneCount;
  if (!plane || plane->roiWidth < kMinPlaneSide || plane->roiHeight < kMinPlaneSide) return 4;
  pyramids[planeCount] = std::make_unique<PyramidLap16s>(plane, kPyramidLevels);
  ++planeCount;
  return 0;
}

int Denoise3DCT::run() {
  if (planeCount < 1) throw ZvBase::ZVRC::PlaneCount;
  if (progressAdvance(progress, 1) == 0) return -1;
  struct Stage {
    int shares;  // of stageEnd / 39
    int (*body)(Denoise3DCT&);
  };
  static constexpr Stage kStages[] = {
      {1, dnBaseLayer}, {4, dnLayer2}, {12, dnLayer1G}, {18, dnLayer0G}, {4, chromaStage}};
  const int unit = progress ? progress->stageEnd / 39 : 0;
  for (const Stage& stage : kStages) {
    if (progress) progress->stageEnd = stage.shares * unit;
    if (stage.body(*this) == -1) return -1;
  }
  return 0;
}

int Denoise3DCT::chromaLayer() {
  if (planeCount < 3) return 0;
  GIMG<short>* luma = pyramids[0]->level(0);
  // Bands 0 and 1 of each chroma plane into level 0, the residual expanded into level 1.
  for (int k = 1; k < planeCount; ++k) {
    pyramids[k]->foldLevel(1);
    pyramids[k]->collapseLevel();
  }
  const int w = luma->roiWidth, h = luma->roiHeight;
  GIMG<short> outCb(w, h), outCr(w, h);
  GIMG<short>* inputs[] = {luma, pyramids[1]->level(0), pyramids[2]->level(0)};
  GIMG<short>* outputs[] = {&outCb, &outCr};
  BlockProcPmPnT tiler;
  if (!inputs[1] || !inputs[2] ||
      !tiler.init(3, inputs, 2, outputs, kChromaBlock, kChromaBlock, kChromaOverlap, kChromaBorder))
    throw ZvBase::ZVRC::TilerSetup;

  // The wavelet stages of one tile keep at most three threads busy (and two at their end):
  // two tiles at once, each on half the team, keep the team busy at twice the memory of one
  // denoiser instead of four times.
  const std::vector<TileOrigin> origins = dct3d::handOutOrder(tiler);
  const int tiles = int(origins.size());
  const int team = omp_get_max_threads();
  const int workers = std::max(1, std::min({tiles, team / 2, kChromaTilesAtOnce}));
  const int inner = std::max(1, team / workers);
  std::vector<std::unique_ptr<ChromaWorker>> workerState(static_cast<std::size_t>(workers));
  for (auto& w : workerState) w = std::make_unique<ChromaWorker>(tiler);
  const int slots = std::min(tiles, 2 * workers);
  std::vector<std::unique_ptr<TilePlanes>> results(static_cast<std::size_t>(slots));
  for (auto& r : results) r = std::make_unique<TilePlanes>(2, tiler.tileW, tiler.tileH);
  const float t = levelStrength[0];
  const float thrCb = planeSigma[1] * 2.0f * t, thrCr = planeSigma[2] * 2.0f * t;
  const float gainCtl = kChromaGainShare * chromaFactor;
  const float thrGuide = 4.0f * chromaSmooth + 0.05f + 0.2f * planeSigma[0] * t;
  const int step = stepPerTile(progress, kChromaStepShare, tiler);
  const bool done = dct3d::savedTileWalk(
      progress, tiles, workers, inner, slots, step, 1,
      [&](int i, int k, int worker) {
        const TileOrigin o = origins[std::size_t(i)];
        ChromaWorker& w = *workerState[std::size_t(worker)];
        GIMG<float>& cb = *results[std::size_t(k)]->planes[0];
        GIMG<float>& cr = *results[std::size_t(k)]->planes[1];
        tiler.getBlock(o.x, o.y, 0, w.guide);
        tiler.getBlock(o.x, o.y, 1, cb);
        tiler.getBlock(o.x, o.y, 2, cr);
        if (denoiseC(w.denoiser, w.guide, cb, cr, thrCb, thrCr, gainCtl, thrGuide, gainCtl) != 0)
          throw ERR_WAVELET_RUN;
      },
      [&](int i, int k) {
        const TileOrigin o = origins[std::size_t(i)];
        tiler.saveOutBlock(o.x, o.y, 0, *results[std::size_t(k)]->planes[0]);
        tiler.saveOutBlock(o.x, o.y, 1, *results[std::size_t(k)]->planes[1]);
      });
  if (!done) return -1;
  copyWrittenSamples(outCb, *inputs[1]);
  copyWrittenSamples(outCr, *inputs[2]);

  for (int k = 1; k < planeCount; ++k) {
    pyramids[k]->collapseLevel();
    if (chromaSmooth > kSmoothMin) smoothPlaneBilateral(pyramids[k]->level(0), chromaSmooth, chromaSmoothSpacing);
  }
  return 1;
}

int Denoise3DCT::smoothPlaneWavelet(GIMG<short>* plane, float lo, float hi) {
  if (!plane) throw ZvBase::ZVRC::PlaneCount;
  GIMG<short> out(plane->roiWidth, plane->roiHeight);
  GIMG<short>* inputs[] = {plane};
  GIMG<short>* outputs[] = {&out};
  BlockProcPmPnT tiler;
  if (!tiler.init(1, inputs, 1, outputs, kSmoothBlock, kSmoothBlock, kSmoothOverlap, kSmoothBorder))
    throw ZvBase::ZVRC::TilerSetup;
  CDTDWT2dDenoise denoiser;
  if (denoiser.setup(tiler.tileW, tiler.tileH, kSmoothLevels) != 0) throw ERR_WAVELET_PLAN;
  const int step = stepPerTile(progress, kSmoothStepShare, tiler);
  GIMG<float> tile(tiler.tileW, tiler.tileH);
  int x, y;
  while (tiler.getABlockLoc(&x, &y)) {
    tiler.getBlock(x, y, 0, tile);
    if (denoise(denoiser, tile, lo, hi) != 0) throw ERR_WAVELET_RUN;
    tiler.saveOutBlock(x, y, 0, tile);
    if (progressAdvance(progress, step) == 0) return 0;
  }
  copyWrittenSamples(out, *plane);
  return 1;
}
