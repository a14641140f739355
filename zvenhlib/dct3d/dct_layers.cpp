// The four 3-D DCT layers as one routine (see the header). Each tile is matched and its planes
// filtered as one task, the tiles on every thread of the team at once; the saves follow in
// hand-out order and progress stays on the calling thread (filterTiles).
#include "zvenhlib/dct3d/dct_layers.h"

#include <omp.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/ipp/ipp_arith.h"
#include "zvenhlib/dct3d/block_match.h"
#include "zvenhlib/dct3d/group_filter.h"
#include "zvenhlib/dct3d/saved_tile_walk.h"
#include "zvenhlib/grid/smooth_plane_bilateral.h"
#include "zvutils/block_proc_pmpnt.h"
#include "zvutils/engine_errors.h"
#include "zvutils/tile_walk.h"
#include "zvutils/ipp_status.h"

namespace dct3d {

namespace {

// The level a member filters and how many planes, checked before anything is allocated.
struct LayerPlanes {
  int level = 0;
  int count = 0;
  GIMG<short>* levels[kLayerMaxPlanes] = {};
};

// Throws ZvBase::ZVRC 4 (or 7, see the header) for planes the member cannot take; sets
// count 0 when the member has nothing to do.
LayerPlanes choosePlanes(const Denoise3DCT& d, const LayerMember& m) {
  PyramidLap16s* p0 = d.planeCount >= 1 ? d.pyramids[0].get() : nullptr;
  if (m.needsOneLevel && (!p0 || p0->levels() != 1)) throw ZvBase::ZVRC::TilerSetup;
  if (!p0) throw ZvBase::ZVRC::PlaneCount;
  LayerPlanes lp;
  if (m.noLevelsDone && p0->levels() <= 0) return lp;
  lp.level = m.fixedLevel >= 0 ? m.fixedLevel : p0->levels() - 1;
  const int count = m.allPlanes ? d.planeCount : 1;
  if (count < 1 || count > kLayerMaxPlanes || lp.level < 0 || lp.level >= Denoise3DCT::kLevels)
    throw ZvBase::ZVRC::PlaneCount;
  const GIMG<short>* first = p0->level(lp.level);
  if (!first) throw ZvBase::ZVRC::PlaneCount;
  for (int k = 0; k < count; ++k) {
    const PyramidLap16s* p = d.pyramids[k].get();
    GIMG<short>* l = p ? p->level(lp.level) : nullptr;
    // A collapsing layer takes every pyramid down the same level.
    const bool sameDepth = !m.collapses || p->levels() == p0->levels();
    if (!l || !sameDepth || l->roiWidth != first->roiWidth || l->roiHeight != first->roiHeight)
      throw ZvBase::ZVRC::PlaneCount;
    lp.levels[k] = l;
  }
  lp.count = count;
  return lp;
}

// Plane 0 rebuilt at the level: the expansion of the coarsest level plus the level itself
// (saturating).
std::unique_ptr<GIMG<short>> makeGuide(PyramidLap16s& pyramid, const GIMG<short>& level) {
  auto guide = std::make_unique<GIMG<short>>(level.roiWidth, level.roiHeight);
  pyramid.expandLevel(guide.get(), 999);
  zv::checkIpp(guide->status = ippiAdd_16s_C1IRSfs(level.data, level.step, guide->data, guide->step,
                                                   level.roiSize(), 0));
  return guide;
}

int progressStep(const ProgressInfo* p, float share, int tiles) {
  const float stageEnd = p ? float(p->stageEnd) : 0.0f;
  return int(stageEnd * share / float(std::max(tiles, 1)));
}

// What one worker filters with: its matcher, match table, group filter and work tile.
struct TileWorker {
  OwnedBlockMatchTable table;
  ImBMAnn matcher;
  Dct3DGroupFilter filter;
  GIMG<float> work;

  TileWorker(const Denoise3DCT& d, int level, const BlockProcPmPnT& tiler)
      : table(tiler.tileW, tiler.tileH, 8, d.refStep[level], 8),
        matcher(d.trees[level], d.checks[level], kMatchDcScale),
        work(tiler.tileW, tiler.tileH) {
    // Refused only for blocks or groups other than 8, which these tables never have.
    filter.setup(table.table(), d.levelTables[level], d.gainMix);
  }
};

// The tile walk: every tile is matched and its planes filtered by one worker, the tiles
// saved in hand-out order (savedTileWalk); one progress step per tile in the layers over
// every plane, one per two tiles (and for a lone last one) in the others. False when the
// progress callback cancelled.
bool filterTiles(Denoise3DCT& d, const LayerMember& m, const LayerPlanes& lp, BlockProcPmPnT& tiler,
                 int matchInput) {
  const int level = lp.level;
  const std::vector<TileOrigin> origins = handOutOrder(tiler);
  const int tiles = int(origins.size());
  if (tiles == 0) return true;
  const int threads = std::max(1, std::min(omp_get_max_threads(), tiles));
  // The calling thread starts tiles while it also filters one: twice the threads keep the
  // others fed.
  const int slots = std::min(tiles, 2 * threads);
  std::vector<std::unique_ptr<TileWorker>> workers(static_cast<std::size_t>(threads));
  for (auto& w : workers) w = std::make_unique<TileWorker>(d, level, tiler);
  // The filtered planes of each tile in flight, held until it is saved.
  std::vector<std::unique_ptr<TilePlanes>> results(static_cast<std::size_t>(slots));
  for (auto& r : results) r = std::make_unique<TilePlanes>(lp.count, tiler.tileW, tiler.tileH);

  float scale[kLayerMaxPlanes];
  for (int k = 0; k < lp.count; ++k) scale[k] = d.planeSigma[k] * d.levelStrength[level];
  const int step = progressStep(d.progress, m.stepShare, tiles);
  return savedTileWalk(
      d.progress, tiles, threads, 1, slots, step, m.stepPerIteration ? 2 : 1,
      [&](int i, int k, int t) {
        const TileOrigin o = origins[std::size_t(i)];
        TileWorker& w = *workers[std::size_t(t)];
        tiler.getBlock(o.x, o.y, matchInput, w.work);
        w.matcher.proc(w.work, w.table.table());
        for (int p = 0; p < lp.count; ++p) {
          GIMG<float>& tile = *results[std::size_t(k)]->planes[p];
          tiler.getBlock(o.x, o.y, p, tile);
          w.filter.filter(tile, w.table.table(), scale[p]);
        }
      },
      [&](int i, int k) {
        const TileOrigin o = origins[std::size_t(i)];
        for (int p = 0; p < lp.count; ++p) tiler.saveOutBlock(o.x, o.y, p, *results[std::size_t(k)]->planes[p]);
      });
}

}  // namespace

int runLayer(Denoise3DCT& d, const LayerMember& m) {
  const LayerPlanes lp = choosePlanes(d, m);
  if (lp.count == 0) return 0;
  PyramidLap16s& p0 = *d.pyramids[0];
  const int w = lp.levels[0]->roiWidth, h = lp.levels[0]->roiHeight;

  std::unique_ptr<GIMG<short>> guide;
  if (m.guided) guide = makeGuide(p0, *lp.levels[0]);
  GIMG<short>* inputs[kLayerMaxPlanes + 1];
  std::copy(lp.levels, lp.levels + lp.count, inputs);
  int inputCount = lp.count;
  if (guide) inputs[inputCount++] = guide.get();
  std::unique_ptr<GIMG<short>> outputs[kLayerMaxPlanes];
  GIMG<short>* outputPtrs[kLayerMaxPlanes];
  for (int k = 0; k < lp.count; ++k) {
    outputs[k] = std::make_unique<GIMG<short>>(w, h);
    outputPtrs[k] = outputs[k].get();
  }
  BlockProcPmPnT tiler;
  if (!tiler.init(inputCount, inputs, lp.count, outputPtrs, kLayerBlock, kLayerBlock, kLayerOverlap,
                  kLayerBorder))
    throw ZvBase::ZVRC::TilerSetup;

  if (!filterTiles(d, m, lp, tiler, guide ? lp.count : 0)) return -1;
  guide.reset();

  for (int k = 0; k < lp.count; ++k) {
    copyWrittenSamples(*outputs[k], *lp.levels[k]);
    outputs[k].reset();
    if (m.collapses) d.pyramids[k]->collapseLevel();
  }
  if (m.smoothsLuma && d.lumaSmooth > kLumaSmoothMin)
    smoothPlaneBilateral(p0.level(0), d.lumaSmooth, d.lumaSmoothSpacing, BilateralRange::PlaneRange);
  if (m.endShare > 0.0f) {
    const int end = d.progress ? int(float(d.progress->stageEnd) * m.endShare) : 0;
    if (progressAdvance(d.progress, end) == 0) return -1;
  }
  return 0;
}

}  // namespace dct3d

int dnBaseLayer(Denoise3DCT& d) { return dct3d::runLayer(d, dct3d::kBaseLayer); }
int dnLayer2(Denoise3DCT& d) { return dct3d::runLayer(d, dct3d::kLayer2); }
int dnLayer1G(Denoise3DCT& d) { return dct3d::runLayer(d, dct3d::kLayer1G); }
int dnLayer0G(Denoise3DCT& d) { return dct3d::runLayer(d, dct3d::kLayer0G); }
