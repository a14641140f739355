// The four 3-D DCT layers as one routine (see the header). Tiles are handed out on the calling
// thread, two at a time in the layers over every plane (their matching runs as two tasks, then
// the planes of each tile as tasks of their own), and in the guided single-plane layers as many
// iterations of two as the threads allow (each tile matched and filtered as a task of its own);
// saves and progress stay on the calling thread between the regions, in hand-out order.
#include "zvenhlib/dct3d/dct_layers.h"

#include <omp.h>

#include <algorithm>
#include <memory>

#include "platform/ipp/ipp_arith.h"
#include "zvenhlib/dct3d/block_match.h"
#include "zvenhlib/dct3d/group_filter.h"
#include "zvenhlib/grid/smooth_plane_bilateral.h"
#include "zvutils/block_proc_pmpnt.h"
#include "zvutils/engine_errors.h"
#include "zvutils/parallel.h"

namespace dct3d {

namespace {

// Keeps nested parallel regions serial for the layer's lifetime: the tasks already occupy the
// team, and a region opened inside one would only oversubscribe the cores.
class OneActiveLevel {
public:
  OneActiveLevel() : previous_(omp_get_max_active_levels()) { omp_set_max_active_levels(1); }
  ~OneActiveLevel() { omp_set_max_active_levels(previous_); }
  OneActiveLevel(const OneActiveLevel&) = delete;
  OneActiveLevel& operator=(const OneActiveLevel&) = delete;

private:
  int previous_;
};

// body(i) for i < count: a lone task on the calling thread, else a loop over at most `count`
// threads; the first exception of any task is rethrown after the loop.
template <class Body>
void forTasks(int count, bool dynamicSchedule, Body&& body) {
  if (count == 1) {
    body(0);
    return;
  }
  const int threads = std::max(1, std::min(count, omp_get_max_threads()));
  if (dynamicSchedule)
    zv::parallelForDynamic(0, count, body, threads);
  else
    zv::parallelFor(0, count, body, threads);
}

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
  guide->status = ippiAdd_16s_C1IRSfs(level.data, level.step, guide->data, guide->step,
                                      level.roiSize(), 0);
  return guide;
}

// Most tiles a layer works on at once: two iterations of two tiles under the export's cap.
constexpr int kMaxTilesInFlight = 4;
// The filter and work arrays below also hold one entry per plane in the layers over every plane.
static_assert(kLayerMaxPlanes <= kMaxTilesInFlight);

int progressStep(const ProgressInfo* p, float share, int tiles) {
  const float stageEnd = p ? float(p->stageEnd) : 0.0f;
  return int(stageEnd * share / float(std::max(tiles, 1)));
}

// The tile loop: returns false when the progress callback cancelled.
bool filterTiles(Denoise3DCT& d, const LayerMember& m, const LayerPlanes& lp, BlockProcPmPnT& tiler,
                 int matchInput) {
  const int level = lp.level;
  // Tiles in flight: a pair (A and B) in the layers that match both before filtering their
  // planes; in the single-plane layers as many whole iterations (pairs) as the threads allow.
  // The tiles are handed out, saved and reported in the same order either way, so the level
  // comes out the same.
  const int slots =
      m.filterPerTile ? std::min(kMaxTilesInFlight, std::max(2, 2 * (omp_get_max_threads() / 2))) : 2;
  std::unique_ptr<OwnedBlockMatchTable> ownedTables[kMaxTilesInFlight];
  BlockMatchTable* tables[kMaxTilesInFlight] = {};
  std::unique_ptr<ImBMAnn> matchers[kMaxTilesInFlight];
  for (int t = 0; t < slots; ++t) {
    ownedTables[t] = std::make_unique<OwnedBlockMatchTable>(tiler.tileW, tiler.tileH, 8, d.refStep[level], 8);
    tables[t] = &ownedTables[t]->table();
    matchers[t] = std::make_unique<ImBMAnn>(d.trees[level], d.checks[level], kMatchDcScale);
  }
  const int filterCount = m.filterPerTile ? slots : lp.count;
  std::unique_ptr<Dct3DGroupFilter> filters[kMaxTilesInFlight];
  for (int i = 0; i < filterCount; ++i) {
    filters[i] = std::make_unique<Dct3DGroupFilter>();
    // The tables have one geometry, so filters set up with table A serve tile B as well.
    const BlockMatchTable& setupTable = m.filterPerTile ? *tables[i] : *tables[0];
    // Refused only for blocks or groups other than 8, which these tables never have.
    filters[i]->setup(setupTable, d.levelTables[level], d.gainMix);
  }
  // Work tile k belongs to plane k; tile B's matching borrows work tile 1.
  const int workCount = m.filterPerTile ? slots : std::max(lp.count, 2);
  std::unique_ptr<GIMG<float>> work[kMaxTilesInFlight];
  for (int i = 0; i < workCount; ++i) work[i] = std::make_unique<GIMG<float>>(tiler.tileW, tiler.tileH);

  float scale[kLayerMaxPlanes];
  for (int k = 0; k < lp.count; ++k) scale[k] = d.planeSigma[k] * d.levelStrength[level];
  const int tiles = tiler.tilesX * tiler.tilesY;
  const int step = progressStep(d.progress, m.stepShare, tiles);

  int x[kMaxTilesInFlight], y[kMaxTilesInFlight];
  if (m.filterPerTile) {
    for (;;) {
      int count = 0;
      while (count < slots && tiler.getABlockLoc(&x[count], &y[count])) ++count;
      if (count == 0) return true;
      forTasks(count, false, [&](int t) {
        GIMG<float>& tile = *work[t];
        tiler.getBlock(x[t], y[t], matchInput, tile);
        matchers[t]->proc(tile, *tables[t]);
        tiler.getBlock(x[t], y[t], 0, tile);
        filters[t]->filter(tile, *tables[t], scale[0]);
      });
      // One progress step per iteration of two tiles, also for a lone last tile.
      for (int first = 0; first < count; first += 2) {
        for (int t = first; t < std::min(count, first + 2); ++t) tiler.saveOutBlock(x[t], y[t], 0, *work[t]);
        if (progressAdvance(d.progress, step) == 0) return false;
      }
      if (count < slots) return true;
    }
  }
  while (tiler.getABlockLoc(&x[0], &y[0])) {
    const int pair = tiler.getABlockLoc(&x[1], &y[1]) ? 2 : 1;
    forTasks(pair, false, [&](int t) {
      tiler.getBlock(x[t], y[t], matchInput, *work[t]);
      matchers[t]->proc(*work[t], *tables[t]);
    });
    for (int t = 0; t < pair; ++t) {
      forTasks(lp.count, true, [&](int k) {
        tiler.getBlock(x[t], y[t], k, *work[k]);
        filters[k]->filter(*work[k], *tables[t], scale[k]);
      });
      for (int k = 0; k < lp.count; ++k) tiler.saveOutBlock(x[t], y[t], k, *work[k]);
      if (progressAdvance(d.progress, step) == 0) return false;
    }
  }
  return true;
}

}  // namespace

int runLayer(Denoise3DCT& d, const LayerMember& m) {
  const LayerPlanes lp = choosePlanes(d, m);
  if (lp.count == 0) return 0;
  const OneActiveLevel nesting;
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
