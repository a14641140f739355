// The export frame of the edge-smoothing engine: argument checks, the settings of the
// smoothing, the planar tiler with one progress call per tile, and every exception turned
// into a result.
#include "rqdll/src/glemo/glemo_exports.h"

#include <algorithm>
#include <cmath>

#include "zvenhlib/glemo/edge_smoothing.h"
#include "zvutils/block_tiling.h"
#include "zvutils/engine_errors.h"
#include "zvutils/threading/small_image_threads.h"

namespace zv::glemo {

namespace {

bool finite3(const float* v) { return v && std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]); }

// The settings of the call, or false when one of them is not a number the engine can use.
bool settingsOf(int passes, const float* thresholds, float radius, const float* weights, float edgeRadius,
                float edgeSharpness, int accent, float edgeEps, float texture, float textureExponent,
                float textureSize, SmoothingSettings* s) {
  const float scalars[] = {radius, edgeRadius, edgeSharpness, edgeEps, texture, textureExponent, textureSize};
  if (!finite3(thresholds) || !finite3(weights)) return false;
  for (float v : scalars)
    if (!std::isfinite(v)) return false;
  s->passes = std::clamp(passes, 0, 64);
  for (int k = 0; k < 3; ++k) {
    s->thresholds[k] = std::clamp(thresholds[k], 0.0f, 1.0f);
    s->weights[k] = std::clamp(weights[k], 0.0f, 1.0f);
  }
  s->radius = std::clamp(radius, 0.0f, kMaxRadius);
  s->edgeRadius = std::clamp(edgeRadius, 0.0f, 16.0f);
  s->edgeSharpness = std::clamp(edgeSharpness, 0.0f, 16.0f);
  s->accent = std::clamp(accent, 0, 16);
  s->edgeEps = std::clamp(edgeEps, 0.0f, 1.0f);
  s->texture = std::clamp(texture, 0.0f, 1.0f);
  s->textureExponent = std::clamp(textureExponent, 0.25f, 4.0f);
  s->textureSize = std::clamp(textureSize, 0.0f, 64.0f);
  return true;
}

int run(const PSJob* job, const SmoothingSettings& full) {
  const zv::SmallImageThreads threads(job->width, job->height);
  SmoothingSettings s = forDecimation(full, job->decimation);
  // The planar tiler reads each sample with the readers' offset and writes back by rounding.
  s.sampleOffset = kHostReadOffset * (job->type == PS_RGB16 ? kHostScale16 : kHostScale8);
  BlockProcC3P3 tiler(true);
  const int tile = tileSizeFor(reachOf(s));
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
    const bool finished = smoothTile(planes, s, [&] {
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

int tileSizeFor(float reach) {
  int size = kSmallestTile;
  while (size < kLargestTile && float(size) * kTileOverlap < reach) size *= 2;
  return size;
}

}  // namespace zv::glemo

ZV_EXPORT int zvGlemoRGB2(PSJob* job, int /*mode*/, int passes, const float* thresholds, float radius,
                          const float* weights, float edgeRadius, float edgeSharpness, int accent, float edgeEps,
                          float texture, float textureExponent, float textureSize) noexcept {
  using namespace zv::glemo;
  try {
    SmoothingSettings s;
    if (!psRgbJobUsable(job) ||
        !settingsOf(passes, thresholds, radius, weights, edgeRadius, edgeSharpness, accent, edgeEps, texture,
                    textureExponent, textureSize, &s))
      return kBadJob;
    return run(job, s);
  } catch (int e) {
    return zv::exportResultFor(e);
  } catch (...) {
    return zv::kExportOtherFailure;
  }
}
