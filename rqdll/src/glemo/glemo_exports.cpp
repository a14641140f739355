// The export frame of the edge-smoothing engine: argument checks, the settings of the
// smoothing, the planar tiler with one progress call per tile, and every exception turned
// into a result.
#include "rqdll/src/glemo/glemo_exports.h"

#include <omp.h>

#include <algorithm>

#include "zvenhlib/glemo/edge_smoothing.h"
#include "zvutils/block_tiling.h"
#include "zvutils/engine_errors.h"
#include "zvutils/parallel_tile_walk.h"
#include "zvutils/threading/small_image_threads.h"
#include "zvutils/call_threads.h"

namespace {

// What a call needs a pixel on one thread, with room to spare: the edge smoothing's planes and tiles.
constexpr double kSmoothingBytesPerPixel = 32.0;

}  // namespace

namespace zv::glemo {

namespace {

// The tile's planes as far as they lie inside the picture: a tile reaching past its end is
// smoothed as cut there, so the samples the reader replicated beyond it take no work and
// pull on nothing.
struct InsidePlanes {
  GIMG<float> cut[3];
  GIMG<float>* planes[3] = {&cut[0], &cut[1], &cut[2]};
  InsidePlanes(GIMG<float>* const tile[3], int cols, int rows)
      : cut{{cols, rows, tile[0]->row(0), tile[0]->step},
            {cols, rows, tile[1]->row(0), tile[1]->step},
            {cols, rows, tile[2]->row(0), tile[2]->step}} {}
};

// Pixels of the tiles smoothed at once (a tile's smoothing holds about a dozen planes of
// its size): those of the largest tile, which is walked alone.
constexpr long long kPixelsAtOnce = 2048LL * 2048;

// Tiles smoothed at once: as many as the threads within kPixelsAtOnce, so small tiles,
// whose loops are too short to share among threads, each get a thread of their own (512:
// every thread, 1024: four), and the largest keep every thread inside the one tile.
int tilesAtOnce(const BlockProcC3P3& tiler, int threads) {
  const long long tile = std::max(1LL, (long long)tiler.tileW * tiler.tileH);
  return int(std::clamp<long long>(kPixelsAtOnce / tile, 1, std::max(threads, 1)));
}

int run(const PSJob* job, const SmoothingSettings& full) {
  const zv::SmallImageThreads smallImage(job->width, job->height);
  SmoothingSettings s = forDecimation(full, job->decimation);
  // The planar tiler reads each sample with the readers' offset and writes back by rounding.
  s.sampleOffset = kHostReadOffset * (job->type == PS_RGB16 ? kHostScale16 : kHostScale8);
  BlockProcC3P3 tiler(true);
  // Tiles on a grid from the picture's first pixel: a tile lies where it lies in any crop
  // starting on the grid, so the program's 1:1 preview filters the few tiles under its view
  // and shows what the whole picture's run writes there.
  tiler.layout = kTileLayout;
  const SmoothingTiles tiles = runTiles(full, job->decimation);
  if (!tiler.init(job->type, job->src, job->srcRowBytes, job->dst, job->dstRowBytes, job->width, job->height,
                  tiles.size, tiles.size, tiles.overlap, job->alloc, job->free, job->user))
    return kBadJob;
  const int threads = omp_get_max_threads();
  const int workers = std::min(tilesAtOnce(tiler, threads), tiler.tilesX * tiler.tilesY);
  if (workers > 1 && zv::tilesRunInParallel(tiler, workers)) {
    // Every tile is smoothed as the serial walk smooths it (its loops on the threads the
    // tiles leave) and blended in walk order, so the pixels are the same; progress comes
    // once a tile, on the calling thread.
    if (job->progress && job->progress(0, kProgressTotal, job->user) == 0) return kCancelled;
    const zv::TileWalkOutcome walk = zv::walkTilesInParallel(
        *job, tiler, workers, kProgressTotal, zv::OrderedWalkStarts::CallingThread,
        [&](GIMG<float>** planes, TileOrigin o, int) {
          InsidePlanes inside(planes, std::min(tiler.tileW, job->width - o.x),
                              std::min(tiler.tileH, job->height - o.y));
          return smoothTile(inside.planes, s, {});
        },
        threads / workers);
    if (walk.end == zv::OrderedWalkEnd::Stopped) return kCancelled;
    if (walk.end == zv::OrderedWalkEnd::Failed) return kBadJob;
    if (job->progress) job->progress(kProgressTotal, kProgressTotal, job->user);
    return kDone;
  }
  // Progress in steps of the tiles' passes, so a large tile still shows movement.
  const long long steps = std::max(1LL, (long long)tiler.tilesX * tiler.tilesY * tileSteps(s));
  long long done = 0;
  auto goOn = [&] {
    const int at = int(std::min<long long>(kProgressTotal, done * kProgressTotal / steps));
    return !job->progress || job->progress(at, kProgressTotal, job->user) != 0;
  };
  GIMG<float>** planes = tiler.getBlockP3();
  if (!planes) return kBadJob;
  if (!goOn()) return kCancelled;
  for (; planes; planes = tiler.getBlockP3()) {
    InsidePlanes inside(planes, tiler.tileCols(), tiler.tileRows());
    const bool finished = smoothTile(inside.planes, s, [&] {
      ++done;
      return done >= steps || goOn();
    });
    if (!finished) return kCancelled;
    tiler.setBlock();
  }
  tiler.release();  // a damaged guard byte of the strip buffer is thrown here (104)
  if (job->progress) job->progress(kProgressTotal, kProgressTotal, job->user);
  return kDone;
}

}  // namespace

}  // namespace zv::glemo

ZV_EXPORT int zvGlemoRGB2(PSJob* job, int /*mode*/, int passes, const float* thresholds, float radius,
                          const float* weights, float edgeRadius, float edgeSharpness, int accent, float edgeEps,
                          float texture, float textureExponent, float textureSize) noexcept {
  const zv::CallThreads fitting(zv::pixelsOf(job), kSmoothingBytesPerPixel);
  using namespace zv::glemo;
  try {
    SmoothingSettings s;
    if (!psRgbJobUsable(job) ||
        !smoothingSettingsOf(passes, thresholds, radius, weights, edgeRadius, edgeSharpness, accent, edgeEps, texture,
                    textureExponent, textureSize, &s))
      return kBadJob;
    return run(job, s);
  } catch (int e) {
    return zv::exportResultFor(e);
  } catch (...) {
    return zv::kExportOtherFailure;
  }
}
