// The export frame of the edge-smoothing engine: argument checks, the settings of the
// smoothing, the planar tiler with one progress call per tile, and every exception turned
// into a result.
#include "rqdll/src/glemo/glemo_exports.h"

#include <algorithm>

#include "zvenhlib/glemo/edge_smoothing.h"
#include "zvutils/block_tiling.h"
#include "zvutils/engine_errors.h"
#include "zvutils/threading/small_image_threads.h"

namespace zv::glemo {

namespace {

int run(const PSJob* job, const SmoothingSettings& full) {
  const zv::SmallImageThreads threads(job->width, job->height);
  SmoothingSettings s = forDecimation(full, job->decimation);
  // The planar tiler reads each sample with the readers' offset and writes back by rounding.
  s.sampleOffset = kHostReadOffset * (job->type == PS_RGB16 ? kHostScale16 : kHostScale8);
  BlockProcC3P3 tiler(true);
  // Tiles on a grid from the picture's first pixel: a tile lies where it lies in any crop
  // starting on the grid, so the program's 1:1 preview filters the few tiles under its view
  // and shows what the whole picture's run writes there.
  tiler.layout = kTileLayout;
  const int tile = runTileSize(full, job->decimation);
  if (!tiler.init(job->type, job->src, job->srcRowBytes, job->dst, job->dstRowBytes, job->width, job->height, tile,
                  tile, kTileOverlap, job->alloc, job->free, job->user))
    return kBadJob;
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
    // A tile reaching past the picture's end is smoothed as cut there: the samples the
    // reader replicated beyond it take no work and pull on nothing.
    GIMG<float> cut[3] = {{tiler.tileCols(), tiler.tileRows(), planes[0]->row(0), planes[0]->step},
                          {tiler.tileCols(), tiler.tileRows(), planes[1]->row(0), planes[1]->step},
                          {tiler.tileCols(), tiler.tileRows(), planes[2]->row(0), planes[2]->step}};
    GIMG<float>* const inside[3] = {&cut[0], &cut[1], &cut[2]};
    const bool finished = smoothTile(inside, s, [&] {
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
