// The export frame of the JPEG-artefact engine: argument checks, the planar tiler, one
// progress call per tile, the tile pipeline, and every exception turned into a result.
#include "rqdll/src/koblet/jpeg_artefact_exports.h"

#include <omp.h>

#include <algorithm>
#include <initializer_list>
#include <new>

#include "rqdll/src/koblet/jpeg_artefact_tiles.h"
#include "rqlib/src/imgbuf/img_exceptions.h"
#include "zvutils/block_tiling.h"
#include "zvutils/engine_errors.h"
#include "zvutils/export_settings.h"
#include "zvutils/parallel_tile_walk.h"
#include "zvutils/call_threads.h"

namespace {

// What a call needs a pixel on one thread, with room to spare: the artefact removal's planes (10 to 12 measured on 3 megapixels).
constexpr double kArtefactBytesPerPixel = 24.0;

}  // namespace

namespace zv::koblet {

namespace {

// The job's tiles through pipeline(planes, origin): on several threads when the tiler allows
// (written back in walk order, progress on the calling thread), else one after another.
template <class Pipeline>
int runTiles(const PSJob* job, Pipeline&& pipeline) {
  if (!psRgbJobUsable(job)) return kSetupFailed;
  BlockProcC3P3 tiler(true);
  if (!tiler.init(job->type, job->src, job->srcRowBytes, job->dst, job->dstRowBytes, job->width, job->height,
                  kTileSize, kTileSize, kTileOverlap, job->alloc, job->free, job->user))
    return kSetupFailed;
  const int step = kProgressTotal / std::max(1, tiler.tilesX * tiler.tilesY);
  const int threads = omp_get_max_threads();
  if (zv::tilesRunInParallel(tiler, threads)) {
    // The progress callback stays on the calling thread; stages that spread over threads
    // inside a tile run on one thread here (the region is nested), with the same results.
    const zv::TileWalkOutcome walk = zv::walkTilesInParallel(
        *job, tiler, threads, kProgressTotal, zv::OrderedWalkStarts::CallingThread,
        [&](GIMG<float>** planes, TileOrigin o, int) { return pipeline(planes, o); });
    if (walk.end == zv::OrderedWalkEnd::Stopped) return kCancelled;
    if (walk.end == zv::OrderedWalkEnd::Failed) return walk.readFailed ? kSetupFailed : kTileFailed;
    return kAllTiles;
  }
  GIMG<float>** planes = tiler.getBlockP3();
  if (!planes) return kSetupFailed;
  int done = 0;
  for (; planes; planes = tiler.getBlockP3()) {
    done = std::min(done + step, kProgressTotal);
    if (job->progress && job->progress(done, kProgressTotal, job->user) == 0) return kCancelled;
    if (!pipeline(planes, TileOrigin{tiler.curX, tiler.curY})) return kTileFailed;
    tiler.setBlock();
  }
  tiler.release();  // a damaged guard byte of the strip buffer is thrown here (104)
  return kAllTiles;
}

// Gains, saturation and grain far beyond any use only clamp whole tiles to black or white.
bool gainsUsable(std::initializer_list<float> values) {
  return zv::allInRange(values, -zv::kGainLimit, zv::kGainLimit);
}

// Memory that ran out in the edge step's buffers (the image buffer library's exception) or
// in a container answers as memory, so that a caller can say so; any other failure is -1000.
template <class Run>
int resultOf(Run&& run) noexcept {
  try {
    return run();
  } catch (int e) {
    return exportResultFor(e);
  } catch (const MemoryException&) {
    return exportResultFor(ERR_IMAGE_ALLOC);
  } catch (const std::bad_alloc&) {
    return exportResultFor(ERR_IMAGE_ALLOC);
  } catch (...) {
    return kExportOtherFailure;
  }
}

}  // namespace

}  // namespace zv::koblet

ZV_EXPORT int zvKobletRGB3(PSJob* job, float strength, float edgeGain1, float radius, float edgeGain2,
                           float grain) noexcept {
  const zv::CallThreads fitting(zv::pixelsOf(job), kArtefactBytesPerPixel);
  using namespace zv::koblet;
  // A NaN or infinite setting turns whole tiles black through the colour clamps.
  if (!zv::allFinite({strength, edgeGain1, radius, edgeGain2, grain}) || !gainsUsable({edgeGain1, edgeGain2, grain}))
    return kSetupFailed;
  const float g1 = radiusScaledGain(edgeGain1, radius);
  const float g2 = radiusScaledGain(edgeGain2, radius);
  return resultOf([&] {
    return runTiles(job, [&](GIMG<float>** planes, TileOrigin o) {
      return processTileRGB3(planes, strength, g1, radius, g2, grain, grainSeed(o.x, o.y));
    });
  });
}

ZV_EXPORT int zvEnhJpegRGB(PSJob* job, float strength, int subsampling, float lumaShrink, float lumaScale,
                           float edgeGain1, float radius, float edgeGain2, float guideShrink, float chroma1Shrink,
                           float chroma2Shrink, float chromaScale, float chromaRadius, float chromaThreshold,
                           float saturation, float grain) noexcept {
  const zv::CallThreads fitting(zv::pixelsOf(job), kArtefactBytesPerPixel);
  using namespace zv::koblet;
  if (!zv::allFinite({strength, lumaShrink, lumaScale, edgeGain1, radius, edgeGain2, guideShrink, chroma1Shrink,
                      chroma2Shrink, chromaScale, chromaRadius, chromaThreshold, saturation, grain}) ||
      !gainsUsable({edgeGain1, edgeGain2, saturation, grain}))
    return kSetupFailed;
  return resultOf([&] {
    return runTiles(job, [&](GIMG<float>** planes, TileOrigin o) {
      return processTileEnhJpeg(planes, strength, subsampling, lumaShrink, lumaScale, edgeGain1, radius, edgeGain2,
                                guideShrink, chroma1Shrink, chroma2Shrink, chromaScale, chromaRadius,
                                chromaThreshold, saturation, grain, grainSeed(o.x, o.y), o);
    });
  });
}
