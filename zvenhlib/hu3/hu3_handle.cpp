// Handle registry, handle reuse rule, per-tile worker and tile walk of the earlier
// noise reduction.
#include "zvenhlib/hu3/hu3_handle.h"

#include <omp.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <vector>

#include "platform/ipp/ipp_signal.h"
#include "zvutils/block_tiling.h"
#include "zvutils/export_settings.h"
#include "zvutils/live_handles.h"
#include "zvutils/parallel_tile_walk.h"
#include "zvutils/ipp_status.h"

namespace {

constexpr float kPipelineOn = 0.0001f;
constexpr float kGrainOn = 0.01f;
constexpr int kTileSide = 512;
constexpr float kTileOverlap = 0.08203125f;
constexpr int kExportMode = 1;

// The live handles. A caller may hand back any pointer; only these are read.
zv::LiveHandles<Hu3Handle>& liveHandles() {
  static zv::LiveHandles<Hu3Handle> live;
  return live;
}

bool sameValue(float a, float b) { return std::fabs(a - b) <= 1e-6f; }

bool matches(const Hu3Handle& h, int mode, const float noise[6], bool withPipeline) {
  if (h.mode != mode || h.hasPipeline != withPipeline) return false;
  for (int k = 0; k < 6; ++k)
    if (!sameValue(h.noise[k], noise[k])) return false;
  return true;
}

// Frees the call's own handle when the caller gave no slot for one.
struct LocalHandle {
  Hu3Handle* handle = nullptr;
  ~LocalHandle() { hu3FreeHandle(handle); }
};

// The tiles of a job on several threads at once, each with a pipeline of its own (the
// caller's handle on the calling thread, handles of the call's own elsewhere, all
// configured alike), written back in walk order: every tile is processed exactly as the
// serial walk would, so the result is the same. Results as hu3ProcessJob.
int processTilesInParallel(const PSJob& job, BlockProcC3P3& tiler, int threads, const float noise[6],
                           const Hu3BlockSettings& s, Hu3Handle** slot, const Hu3Revision& revision) {
  std::vector<LocalHandle> own(static_cast<std::size_t>(std::max(threads, 1)));
  const zv::TileWalkOutcome walk = zv::walkTilesInParallel(
      job, tiler, threads, 10000, zv::OrderedWalkStarts::AnyWorker,
      [&](GIMG<float>** planes, TileOrigin o, int t) {
        Hu3Handle** handle = t == 0 ? slot : &own[std::size_t(t)].handle;
        return hu3ProcBlock(planes, noise, s, handle, kExportMode, hu3GrainSeed(o.x, o.y), revision) == kHu3Done;
      });
  if (walk.end == zv::OrderedWalkEnd::Stopped) return 0;
  if (walk.end == zv::OrderedWalkEnd::Failed)
    return walk.readFailed && !walk.tileFailed ? -1 : revision.badHandleResult;
  return kHu3Done;
}

}  // namespace

void hu3ModeFlags(int mode, bool* altTable, bool* extraPass) {
  switch (mode) {
    case 0: *altTable = true; *extraPass = false; break;
    case 1: *altTable = false; *extraPass = false; break;
    case 2: *altTable = true; *extraPass = true; break;
    default: *altTable = false; *extraPass = true; break;
  }
}

bool hu3IsLiveHandle(const Hu3Handle* p) { return liveHandles().contains(p); }

int hu3FreeHandle(Hu3Handle* handle) noexcept {
  if (!handle) return kHu3Done;
  if (!liveHandles().retire(handle)) return kHu3ForeignHandle;
  delete handle;
  return kHu3Done;
}

void hu3CopyValues(const float src[6], float dst[6]) {
  for (int k = 0; k < 6; ++k) dst[k] = src[k];
}

int hu3GetHandle(int mode, const float noise[6], bool withPipeline, Hu3Handle** handle,
                 const Hu3Revision& revision) {
  if (*handle) {
    if (!hu3IsLiveHandle(*handle)) return kHu3ForeignHandle;
    if (matches(**handle, mode, noise, withPipeline))
      return (*handle)->hasPipeline ? kHu3Done : kHu3ForeignHandle;
    const int freed = hu3FreeHandle(*handle);
    *handle = nullptr;
    if (freed != kHu3Done) return freed;
  }
  auto record = std::make_unique<Hu3Handle>();
  record->mode = mode;
  record->hasPipeline = withPipeline;
  hu3CopyValues(noise, record->noise);
  if (withPipeline) {
    bool altTable = false, extraPass = false;
    hu3ModeFlags(mode, &altTable, &extraPass);
    record->pipeline = std::make_unique<MultiScaleDenoiser>(revision);
    record->pipeline->configure(noise, altTable, extraPass);
  }
  liveHandles().add(record.get());
  *handle = record.release();
  return withPipeline ? kHu3Done : kHu3ForeignHandle;
}

bool hu3SettingsUsable(const Hu3BlockSettings& s) {
  using zv::settingInRange;
  return settingInRange(s.strength, 0.0f, 8.0f) && settingInRange(s.lumaSmooth, 0.0f, 4.0f) &&
         settingInRange(s.detail, 0.0f, 4.0f) && settingInRange(s.deblur, 0.0f, 4.0f) &&
         settingInRange(s.lumaBias, 0.0f, 4.0f) && settingInRange(s.chromaSmooth, 0.0f, 4.0f) &&
         settingInRange(s.keepFirst, 0.0f, 1.0f) && settingInRange(s.keepSecond, 0.0f, 1.0f) &&
         settingInRange(s.grain, 0.0f, 4.0f) && settingInRange(s.shrinkFloor, 0.0f, 1.0f);
}

unsigned hu3GrainSeed(int x, int y) {
  return 0x9E3779B9u ^ (unsigned(x) * 0x85EBCA6Bu) ^ (unsigned(y) * 0xC2B2AE35u);
}

int hu3ProcBlock(GIMG<float>* const planes[3], const float noise[6], const Hu3BlockSettings& s,
                 Hu3Handle** handle, int mode, unsigned grainSeed, const Hu3Revision& revision) {
  p3RGBToYCC(planes, true);
  if (s.chromaMedian > 0) {
    const int sizes[2] = {s.chromaMedian, s.chromaMedian};
    GIMG<float>* chroma[2] = {planes[1], planes[2]};
    medianFilter(chroma, 2, -1.0f, 1.0f, sizes);
  }
  if (s.strength > kPipelineOn) {
    // Never read a record that is not a live handle.
    if (hu3GetHandle(mode, noise, true, handle, revision) != kHu3Done || !(*handle)->pipeline)
      return revision.badHandleResult;
    // A tile smaller than the window comes back as kRefused and passes unchanged.
    (*handle)->pipeline->run(planes, s.shrinkFloor, s.strength, s.detail, 3.0f, 1.5f, s.deblur,
                             s.lumaSmooth, s.lumaBias, s.keepFirst, s.keepSecond, s.detail,
                             s.chromaSmooth);
  }
  if (s.grain > kGrainOn) {
    GIMG<float>& y = *planes[0];
    unsigned seed = grainSeed;
    zv::checkIpp(y.status = ippiAddRandGauss_Direct_32f_C1IR(y.data, y.step, y.roiSize(), 0.0f, s.grain * 0.025f,
                                                             &seed));
  }
  p3YCCToRGB(planes, true);
  return kHu3Done;
}

int hu3ProcessJob(const PSJob* job, const float noise[6], const Hu3BlockSettings& s,
                  Hu3Handle** handle, const Hu3Revision& revision) {
  if (!job || !hu3SettingsUsable(s)) return -1;
  if (s.strength > kPipelineOn) {
    // The estimate configures and steers every stage: a missing or non-finite one is refused.
    if (!noise) return -1;
    for (int k = 0; k < 6; ++k)
      if (!std::isfinite(noise[k])) return -1;
  }
  LocalHandle local;
  Hu3Handle** slot = handle ? handle : &local.handle;

  BlockProcC3P3 tiler(true);
  if (!tiler.init(job->type, job->src, job->srcRowBytes, job->dst, job->dstRowBytes, job->width,
                  job->height, kTileSide, kTileSide, kTileOverlap, job->alloc, job->free, job->user))
    return -1;
  const int tiles = tiler.tilesX * tiler.tilesY;
  // Tiles run on several threads when there are several, the pixels can be read ahead
  // and the caller's handle can be used; otherwise one after the other, each tile's
  // stages spreading over the threads.
  const int threads = omp_get_max_threads();
  const bool handleUsable = !(s.strength > kPipelineOn) || !*slot || hu3IsLiveHandle(*slot);
  if (threads > 1 && tiles > 1 && handleUsable && (job->type == PS_RGB8 || job->type == PS_RGB16) &&
      tiler.stripsReadAhead())
    return processTilesInParallel(*job, tiler, threads, noise, s, slot, revision);
  const int step = tiles > 0 ? 10000 / tiles : 10000;
  int done = 0;
  GIMG<float>** planes = tiler.getBlockP3();
  if (!planes) return -1;
  while (planes) {
    done += step;
    if (job->progress && job->progress(done, 10000, job->user) == 0) return 0;
    if (hu3ProcBlock(planes, noise, s, slot, kExportMode, hu3GrainSeed(tiler.curX, tiler.curY),
                     revision) != kHu3Done)
      return revision.badHandleResult;
    tiler.setBlock();
    planes = tiler.getBlockP3();
  }
  tiler.release();  // a damaged strip buffer guard is reported (104)
  return kHu3Done;
}
