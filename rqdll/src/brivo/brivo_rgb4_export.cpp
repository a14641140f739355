// zvBrivoRgb4: validates the job, runs the optional pre-pass in 1024-pixel tiles into a
// host-format buffer, the adjustment stages in 2048-pixel tiles with a large overlap
// (the regional stages need context), and finally adds back a share of what the
// pre-pass removed. Progress is reported from the calling thread before every tile.
#include "rqdll/src/brivo/brivo_rgb4_export.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#include "platform/ipp/ipp_core.h"
#include "zvenhlib/adjust/hls_core.h"
#include "zvenhlib/adjust/hls_rows.h"
#include "zvenhlib/jpeg/jpeg_shift_average.h"
#include "zvutils/block_tiling.h"
#include "zvutils/engine_errors.h"
#include "zvutils/export_settings.h"
#include "zvutils/host_buffer.h"
#include "zvutils/image_row_cache.h"
#include "zvutils/ipp_status.h"

namespace zv::brivo {

namespace {

constexpr float kTo8Bit = 255.0f;
constexpr float kFrom8Bit = 0.00392156886f;  // 1 / 255
constexpr int kJpegColourYcc422 = 1;
constexpr int kJpegAllShifts = 1;

// Settings of the noise pipeline's run for the pre-pass.
constexpr float kShrinkFloor = 0.1f;
constexpr float kDetail = 0.65f;
constexpr float kShrinkRatio = 3.0f;
constexpr float kNoiseFactor = 1.5f;
constexpr float kLumaBias = 0.2f;
constexpr float kHushelStrengthGain = 1.25f;

// Only RGB host pixels have tiles; other codes would leave the destination unwritten.
bool jobIsValid(const PSJob* job) { return psRgbJobUsable(job) && job->decimation >= 1; }

// The stages take contrast, brightness, the tone margins, the detail and saturation
// settings, hue, noise strength and restore as given: they must lie in the ranges the
// program's controls give them. The region scales and the detail radius (at least 6
// after scaling), the adaptive exposure (its amount and clip factor are clamped to 0..1)
// and the JPEG strength (its quality is limited to 1..99) need only be finite.
bool settingsAreUsable(const StageArguments& a, float noiseStrength, float restore, float jpegStrength) {
  using zv::settingInRange;
  return zv::allFinite({a.adaptiveExposure, a.exposureRegionScale, a.detailRadius, a.saturationRegionScale,
                        jpegStrength}) &&
         settingInRange(a.contrast, -4.0f, 4.0f) && settingInRange(a.brightness, -4.0f, 4.0f) &&
         settingInRange(a.highlight, 0.0f, 0.2f) && settingInRange(a.shadow, 0.0f, 0.2f) &&
         settingInRange(a.detailThreshold, 0.02f, 0.25f) && settingInRange(a.invDetailBoost, 0.25f, 4.0f) &&
         settingInRange(a.detailStrength, 0.0f, 4.0f) && settingInRange(a.sharpen, 0.0f, 4.0f) &&
         settingInRange(a.adaptiveSaturation, 0.0f, 1.0f) && settingInRange(a.saturation, 0.0f, 4.0f) &&
         settingInRange(a.invSaturationBoost, 0.25f, 4.0f) && settingInRange(a.hue, -0.1f, 0.1f) &&
         settingInRange(noiseStrength, 0.0f, 4.0f) && settingInRange(restore, 0.0f, 1.0f);
}

// True when the byte ranges the job's source and destination cover meet.
bool buffersOverlap(const PSJob* job) {
  const long long rowBytes = 3LL * psBytesPerSample(job->type) * job->width;
  const auto begin = [](const void* p) { return reinterpret_cast<std::uintptr_t>(p); };
  const std::uintptr_t s0 = begin(job->src);
  const std::uintptr_t s1 = s0 + std::uintptr_t((job->height - 1) * (long long)job->srcRowBytes + rowBytes);
  const std::uintptr_t d0 = begin(job->dst);
  const std::uintptr_t d1 = d0 + std::uintptr_t((job->height - 1) * (long long)job->dstRowBytes + rowBytes);
  return s0 < d1 && d0 < s1;
}

// The noise step sizes its filters from the estimate: it must be there and finite.
bool estimateIsUsable(const float* estimate) {
  if (!estimate) return false;
  for (int k = 0; k < 6; ++k)
    if (!std::isfinite(estimate[k])) return false;
  return true;
}

bool reportProgress(const PSJob* job, int done, int total) {
  return !job->progress || job->progress(done, total, job->user) != 0;
}

void noiseStep(IMG3<float>& tile, float noiseStrength, const float* noiseEstimate, int useHushel,
               std::unique_ptr<Hu3Pipeline>* holder) {
  const int w = tile.width, h = tile.height;
  const IppiSize size{w, h};
  GIMG<float> p0(w, h), p1(w, h), p2(w, h);
  GIMG<float>* const planes[3] = {&p0, &p1, &p2};
  for (int c = 0; c < 3; ++c)
    zv::checkIpp(ippiCopy_32f_C3C1R(tile.buffer + c, tile.step, planes[c]->buffer, planes[c]->step, size));
  p3RGBToYCC(planes, true);
  if (!*holder) {
    auto pipeline = std::make_unique<Hu3Pipeline>();
    pipeline->configure(noiseEstimate, true, false);
    *holder = std::move(pipeline);
  }
  // Block matching alone, or the grid-based luma and colour-difference stages alone.
  const float strength = useHushel ? kHushelStrengthGain * noiseStrength : 0.0f;
  const float grid = useHushel ? 0.0f : noiseStrength;
  (*holder)->run(planes, kShrinkFloor, strength, kDetail, kShrinkRatio, kNoiseFactor, 0.0f, grid,
                 kLumaBias, 0.0f, 0.0f, kDetail, grid);
  p3YCCToRGB(planes, true);
  for (int c = 0; c < 3; ++c)
    zv::checkIpp(ippiCopy_32f_C1C3R(planes[c]->buffer, planes[c]->step, tile.buffer + c, tile.step, size));
}

template <class T>
void restoreRows(const PSJob* job, const unsigned char* src, long long srcRowBytes,
                 const unsigned char* pre, long long preRowBytes, float restore,
                 void (*body)(const T*, const T*, T*, int, float)) {
  const int count = 3 * job->width;
  auto* dst = static_cast<unsigned char*>(job->dst);
  const long long dstRowBytes = job->dstRowBytes;
#pragma omp parallel for schedule(static)
  for (int y = 0; y < job->height; ++y)
    body(reinterpret_cast<const T*>(src + y * srcRowBytes), reinterpret_cast<const T*>(pre + y * preRowBytes),
         reinterpret_cast<T*>(dst + y * dstRowBytes), count, restore);
}

template <class T, int kMax>
inline void restoreBlendRow(const T* src, const T* pre, T* dst, int count, float restore) {
  for (int j = 0; j < count; ++j) {
    float v = float(dst[j]) + restore * (float(src[j]) - float(pre[j]));
    v = std::min(std::max(v, 0.0f), float(kMax));
    dst[j] = T(v);  // truncation toward zero
  }
}

// The adjustment pass. The tiles are held as hue, lightness and saturation planes (made
// once for the pass), converted while each row comes in from the host and converted back
// while it goes out; one core serves every tile and keeps its grids, and its stages' work
// planes come back from the row cache tile after tile. When no stage changes a channel,
// no tile is held at all: every row makes the round trip on its way through.
int adjustmentPass(const PSJob* job, const unsigned char* source, long long sourceRowBytes, int mode,
                   const StageArguments& args, int& done, int total) {
  std::unique_ptr<HlsCore> core(new (std::nothrow) HlsCore());
  if (!core) return kTileFailed;
  zv::adjust::setStageParameters(*core, job->decimation, mode, args);
  BlockProcC3P3 tiler(BlockProcC3P3::TileForm::CallerRows);
  if (!tiler.init(job->type, source, int(sourceRowBytes), job->dst, job->dstRowBytes, job->width, job->height,
                  kStagesBlock, kStagesBlock, kStagesOverlap, job->alloc, job->free, job->user))
    return kSetupFailed;
  const int step = kStagesShare / (tiler.tilesX * tiler.tilesY);
  if (!core->changesChannels()) {
    const auto roundTrip = [](int, int, float* rgb, int n) { zv::adjust::hlsRoundTripRow(rgb, n); };
    while (tiler.nextTile()) {
      done += step;
      if (!reportProgress(job, done, total)) return kCancelled;
      if (!tiler.passTileRows(roundTrip)) return kTileFailed;
    }
  } else {
    GIMG<float> h(tiler.tileW, tiler.tileH), l(tiler.tileW, tiler.tileH), s(tiler.tileW, tiler.tileH);
    const auto toHls = [&](int y, int, float* rgb, int n) { zv::adjust::rgbRowToHls(rgb, n, h.row(y), l.row(y), s.row(y)); };
    const auto toRgb = [&](int y, int x, float* rgb, int n) {
      zv::adjust::hlsRowToRgb(h.row(y) + x, l.row(y) + x, s.row(y) + x, n, rgb);
    };
    while (tiler.nextTile()) {
      done += step;
      if (!reportProgress(job, done, total)) return kCancelled;
      if (!tiler.readTileRows(toHls)) return kTileFailed;
      core->processPlanes(h, l, s);
      if (!tiler.writeTileRows(toRgb)) return kTileFailed;
    }
  }
  tiler.release();
  return kDone;
}

}  // namespace

void jpegTileStep(IMG3<float>& tile, float jpegStrength) {
  const int w = tile.width, h = tile.height;
  IMG3<unsigned char> bytes(w, h);
  const IppiSize size{w, h};
  const Ipp32f up[3] = {kTo8Bit, kTo8Bit, kTo8Bit};
  zv::checkIpp(ippiMulC_32f_C3IR(up, tile.buffer, tile.step, size));
  zv::checkIpp(ippiConvert_32f8u_C3R(tile.buffer, tile.step, bytes.buffer, bytes.step, size, ippRndNear));
  // The filter's own result (offsets averaged) does not change what the tile becomes.
  jpegShiftAverage(0, bytes.buffer, 3, bytes.step, w, h, jpegQualityFromStrength(jpegStrength),
                   kJpegColourYcc422, kJpegAllShifts);
  zv::checkIpp(ippiConvert_8u32f_C3R(bytes.buffer, bytes.step, tile.buffer, tile.step, size));
  const Ipp32f down[3] = {kFrom8Bit, kFrom8Bit, kFrom8Bit};
  zv::checkIpp(ippiMulC_32f_C3IR(down, tile.buffer, tile.step, size));
}

long long prepassRowBytes(int type, int width) {
  return (psBytesPerSample(type) * (long long)width * 3 / 4) * 4 + 4;
}

bool prepassBlock(IMG3<float>* tile, int decimation, float noiseStrength, const float* noiseEstimate,
                  float jpegStrength, int useHushel, std::unique_ptr<Hu3Pipeline>* holder) {
  if (!tile || !holder) return false;
  if (jpegStepRuns(jpegStrength, decimation)) jpegTileStep(*tile, jpegStrength);
  if (noiseStepRuns(noiseStrength)) {
    if (!noiseEstimate) return false;
    noiseStep(*tile, noiseStrength, noiseEstimate, useHushel, holder);
  }
  return true;
}

bool stagesBlock(IMG3<float>* tile, int decimation, int mode, const StageArguments& args) {
  if (!tile) return false;
  std::unique_ptr<HlsCore> core(new (std::nothrow) HlsCore());
  if (!core) return false;
  zv::adjust::setStageParameters(*core, decimation, mode, args);
  core->process(*tile);
  return true;
}

void restoreBlend8(const unsigned char* src, const unsigned char* pre, unsigned char* dst, int count,
                   float restore) {
  restoreBlendRow<unsigned char, 255>(src, pre, dst, count, restore);
}

void restoreBlend16(const unsigned short* src, const unsigned short* pre, unsigned short* dst,
                    int count, float restore) {
  restoreBlendRow<unsigned short, kHost16Max>(src, pre, dst, count, restore);
}

int brivoRgb4Run(const PSJob* job, int mode, const StageArguments& args, float noiseStrength,
                 const float* noiseEstimate, float restore, float jpegStrength, int useHushel) {
  // Everything that makes the job unusable is answered before any callback.
  if (!jobIsValid(job) || !settingsAreUsable(args, noiseStrength, restore, jpegStrength)) return kInvalidJob;
  const bool prepass = prepassRuns(noiseStrength, jpegStrength);
  if (prepass && noiseStepRuns(noiseStrength) && !estimateIsUsable(noiseEstimate)) return kInvalidJob;

  const int type = job->type, width = job->width, height = job->height;
  const unsigned char* src = static_cast<const unsigned char*>(job->src);
  // Every tile allocates the same planes: keep them between tiles.
  const zv::ImageRowCache rowCache;
  long long srcRowBytes = job->srcRowBytes;

  // With a pre-pass the blend reads the original source after the destination was
  // written: a destination that shares memory with the source gets a private copy to
  // read from. Without one the tiler keeps the rows it still has to read itself.
  std::vector<unsigned char> sourceCopy;
  if (prepass && buffersOverlap(job)) {
    const long long rowBytes = 3LL * psBytesPerSample(type) * width;
    try {
      sourceCopy.resize(std::size_t(rowBytes) * std::size_t(height));
    } catch (const std::bad_alloc&) {
      return kSetupFailed;
    }
    for (int y = 0; y < height; ++y)
      std::memcpy(sourceCopy.data() + y * rowBytes, src + y * srcRowBytes, std::size_t(rowBytes));
    src = sourceCopy.data();
    srcRowBytes = rowBytes;
  }

  int total = kTotalPlain;
  int done = 0;
  std::unique_ptr<HostBuffer> preBuffer;
  const long long preRowBytes = prepassRowBytes(type, width);
  if (prepass) {
    const long long bytes = (height + 2LL) * preRowBytes;
    if (bytes > INT_MAX || preRowBytes > INT_MAX) return kSetupFailed;
    preBuffer = std::make_unique<HostBuffer>(int(bytes), job->alloc, job->free, job->user);
    if (!preBuffer->data) return kSetupFailed;

    BlockProcC3P3 tiler(false);
    if (!tiler.init(type, src, int(srcRowBytes), preBuffer->data, int(preRowBytes), width, height,
                    kPrepassBlock, kPrepassBlock, kPrepassOverlap, job->alloc, job->free, job->user))
      return kSetupFailed;
    total = useHushel ? kTotalPrepassHushel : kTotalPrepass;
    const int step = (useHushel ? kPrepassShareHushel : kPrepassShare) / (tiler.tilesX * tiler.tilesY);
    std::unique_ptr<Hu3Pipeline> pipeline;
    while (IMG3<float>* tile = tiler.getBlockC3()) {
      done += step;
      if (!reportProgress(job, done, total)) return kCancelled;
      if (!prepassBlock(tile, job->decimation, noiseStrength, noiseEstimate, jpegStrength, useHushel,
                        &pipeline))
        return kTileFailed;
      tiler.setBlock();
    }
    pipeline.reset();
    tiler.release();
  }

  {
    const unsigned char* passSource = prepass ? reinterpret_cast<unsigned char*>(preBuffer->data) : src;
    const long long passRowBytes = prepass ? preRowBytes : srcRowBytes;
    const int result = adjustmentPass(job, passSource, passRowBytes, mode, args, done, total);
    if (result != kDone) return result;
  }

  if (prepass) {
    const auto* pre = reinterpret_cast<const unsigned char*>(preBuffer->data);
    if (psBytesPerSample(type) == 1)
      restoreRows<unsigned char>(job, src, srcRowBytes, pre, preRowBytes, restore, restoreBlend8);
    else
      restoreRows<unsigned short>(job, src, srcRowBytes, pre, preRowBytes, restore, restoreBlend16);
    preBuffer->release();
  }
  return kDone;
}

}  // namespace zv::brivo

ZV_EXPORT int zvBrivoRgb4(PSJob* job, int mode, float adaptiveExposure, float exposureRegion,
                          float contrast, float brightness, float highlight, float shadow,
                          float detailThreshold, float detailRadius, float inverseDetailBoost,
                          float detailStrength, float sharpen, float adaptiveSaturation,
                          float saturationRegion, float saturation, float inverseSaturationBoost,
                          float hue, float noiseStrength, const float* noiseEstimate, float restore,
                          float jpegStrength, int useHushel) noexcept {
  StageArguments args;
  args.adaptiveExposure = adaptiveExposure;
  args.exposureRegionScale = exposureRegion;
  args.contrast = contrast;
  args.brightness = brightness;
  args.highlight = highlight;
  args.shadow = shadow;
  args.detailThreshold = detailThreshold;
  args.detailRadius = detailRadius;
  args.invDetailBoost = inverseDetailBoost;
  args.detailStrength = detailStrength;
  args.sharpen = sharpen;
  args.adaptiveSaturation = adaptiveSaturation;
  args.saturationRegionScale = saturationRegion;
  args.saturation = saturation;
  args.invSaturationBoost = inverseSaturationBoost;
  args.hue = hue;
  try {
    return zv::brivo::brivoRgb4Run(job, mode, args, noiseStrength, noiseEstimate, restore, jpegStrength,
                                   useHushel);
  } catch (int e) {
    return zv::exportResultFor(e);
  } catch (...) {
    return zv::kExportOtherFailure;
  }
}
