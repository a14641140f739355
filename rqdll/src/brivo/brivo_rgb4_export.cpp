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
#include "zvutils/call_threads.h"

namespace {

// What a call needs a pixel on one thread, with room to spare: the adjustment stages with the noise and JPEG passes they may run.
constexpr double kAdjustmentBytesPerPixel = 64.0;

}  // namespace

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

// True when the byte ranges the job's source and destination (dstWidth x dstHeight
// pixels of it) cover meet.
bool buffersOverlap(const PSJob* job, int dstWidth, int dstHeight) {
  const long long pixel = 3LL * psBytesPerSample(job->type);
  const auto begin = [](const void* p) { return reinterpret_cast<std::uintptr_t>(p); };
  const std::uintptr_t s0 = begin(job->src);
  const std::uintptr_t s1 = s0 + std::uintptr_t((job->height - 1) * (long long)job->srcRowBytes + pixel * job->width);
  const std::uintptr_t d0 = begin(job->dst);
  const std::uintptr_t d1 = d0 + std::uintptr_t((dstHeight - 1) * (long long)job->dstRowBytes + pixel * dstWidth);
  return s0 < d1 && d0 < s1;
}

// A view run: the whole image's rows in, the view's rows out; the view inside the image,
// its rows apart from the source's (they are written while later tiles are still read).
bool viewJobIsValid(const PSJob* job, const RunView& v) {
  if (!job || job->width <= 0 || job->height <= 0 || job->decimation < 1) return false;
  if (job->type != PS_RGB8 && job->type != PS_RGB16) return false;
  if (v.width <= 0 || v.height <= 0 || v.x < 0 || v.y < 0 || v.x > job->width - v.width ||
      v.y > job->height - v.height)
    return false;
  if (!psRowsUsable(job->type, job->src, job->srcRowBytes, job->width) ||
      !psRowsUsable(job->type, job->dst, job->dstRowBytes, v.width))
    return false;
  return !buffersOverlap(job, v.width, v.height);
}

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

// width x height pixels of each buffer, from their first rows.
template <class T>
void restoreRows(const unsigned char* src, long long srcRowBytes, const unsigned char* pre, long long preRowBytes,
                 unsigned char* dst, long long dstRowBytes, int width, int height, float restore,
                 void (*body)(const T*, const T*, T*, int, float)) {
  const int count = 3 * width;
#pragma omp parallel for schedule(static)
  for (int y = 0; y < height; ++y)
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
// no tile is held at all: every row makes the round trip on its way through. A view's pass
// walks the tiles that reach the view and writes the view alone.
int adjustmentPass(const PSJob* job, const unsigned char* source, long long sourceRowBytes, int mode,
                   const StageArguments& args, int& done, int total, const RunView* view) {
  std::unique_ptr<HlsCore> core(new (std::nothrow) HlsCore());
  if (!core) return kTileFailed;
  zv::adjust::setStageParameters(*core, job->decimation, mode, args);
  BlockProcC3P3 tiler(BlockProcC3P3::TileForm::CallerRows);
  const bool set =
      view ? tiler.initWindow(job->type, source, int(sourceRowBytes), job->width, job->height,
                              TileWindow{view->x, view->y, view->width, view->height, job->dst, job->dstRowBytes},
                              kStagesBlock, kStagesBlock, kStagesOverlap, job->alloc, job->free, job->user)
           : tiler.init(job->type, source, int(sourceRowBytes), job->dst, job->dstRowBytes, job->width, job->height,
                        kStagesBlock, kStagesBlock, kStagesOverlap, job->alloc, job->free, job->user);
  if (!set) return kSetupFailed;
  const int step = kStagesShare / tiler.visitedTiles();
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

AxisSpan tilesReaching(int length, int block, float overlap, AxisSpan span) {
  int size = 0;
  const std::vector<int> starts = zv::tiling::tileStarts(length, block, overlap, &size);
  AxisSpan r{length, 0};
  for (const int start : starts)
    if (start < span.end && start + size > span.begin) {
      r.begin = std::min(r.begin, start);
      r.end = std::max(r.end, std::min(start + size, length));
    }
  return r;
}

namespace {

// The region of a walk's tiles that reach rect.
ImageRect regionOfTilesReaching(int width, int height, int block, float overlap, const ImageRect& rect) {
  const AxisSpan x = tilesReaching(width, block, overlap, {rect.x, rect.x + rect.width});
  const AxisSpan y = tilesReaching(height, block, overlap, {rect.y, rect.y + rect.height});
  return {x.begin, y.begin, x.end - x.begin, y.end - y.begin};
}

// The pre-pass of the whole walk over region (its tiles that reach it, written over it
// alone) into rows of the whole image's geometry at pre.
int prepassOver(const PSJob* job, const unsigned char* src, long long srcRowBytes, unsigned char* pre,
                long long preRowBytes, const ImageRect* region, float noiseStrength, const float* noiseEstimate,
                float jpegStrength, int useHushel, int& done, int total) {
  const int type = job->type, width = job->width, height = job->height;
  BlockProcC3P3 tiler(false);
  const bool set =
      region ? tiler.initWindow(type, src, int(srcRowBytes), width, height,
                                TileWindow{region->x, region->y, region->width, region->height,
                                           pre + region->y * preRowBytes + region->x * 3LL * psBytesPerSample(type),
                                           int(preRowBytes)},
                                kPrepassBlock, kPrepassBlock, kPrepassOverlap, job->alloc, job->free, job->user)
             : tiler.init(type, src, int(srcRowBytes), pre, int(preRowBytes), width, height, kPrepassBlock,
                          kPrepassBlock, kPrepassOverlap, job->alloc, job->free, job->user);
  if (!set) return kSetupFailed;
  const int step = (useHushel ? kPrepassShareHushel : kPrepassShare) / tiler.visitedTiles();
  std::unique_ptr<Hu3Pipeline> pipeline;
  while (IMG3<float>* tile = tiler.getBlockC3()) {
    done += step;
    if (!reportProgress(job, done, total)) return kCancelled;
    if (!prepassBlock(tile, job->decimation, noiseStrength, noiseEstimate, jpegStrength, useHushel, &pipeline))
      return kTileFailed;
    tiler.setBlock();
  }
  pipeline.reset();
  tiler.release();
  return kDone;
}

}  // namespace

int brivoRgb4Run(const PSJob* job, int mode, const StageArguments& args, float noiseStrength,
                 const float* noiseEstimate, float restore, float jpegStrength, int useHushel, const RunView* view) {
  // Everything that makes the job unusable is answered before any callback.
  if (!(view ? viewJobIsValid(job, *view) : jobIsValid(job)) ||
      !settingsAreUsable(args, noiseStrength, restore, jpegStrength))
    return kInvalidJob;
  const bool prepass = prepassRuns(noiseStrength, jpegStrength);
  if (prepass && noiseStepRuns(noiseStrength) && !estimateIsUsable(noiseEstimate)) return kInvalidJob;
  if (view && view->prepass && !isLivePrepass(view->prepass)) return kInvalidJob;

  const int type = job->type, width = job->width, height = job->height;
  const unsigned char* src = static_cast<const unsigned char*>(job->src);
  // Every tile allocates the same planes: keep them between tiles.
  const zv::ImageRowCache rowCache;
  long long srcRowBytes = job->srcRowBytes;

  // With a pre-pass the blend reads the original source after the destination was
  // written: a destination that shares memory with the source gets a private copy to
  // read from. Without one the tiler keeps the rows it still has to read itself. (A
  // view's destination never meets its source.)
  std::vector<unsigned char> sourceCopy;
  if (prepass && !view && buffersOverlap(job, job->width, job->height)) {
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
  const unsigned char* pre = nullptr;
  const long long preRowBytes = prepassRowBytes(type, width);
  if (prepass) {
    const long long bytes = (height + 2LL) * preRowBytes;
    if (bytes > INT_MAX || preRowBytes > INT_MAX) return kSetupFailed;
    // A view needs the pre-pass under the stage tiles that reach it, which reads the
    // source under the pre-pass tiles that reach those.
    ImageRect region, read;
    if (view) {
      region = regionOfTilesReaching(width, height, kStagesBlock, kStagesOverlap, {view->x, view->y, view->width, view->height});
      read = regionOfTilesReaching(width, height, kPrepassBlock, kPrepassOverlap, region);
    }
    PrepassInputs inputs;
    inputs.type = type;
    inputs.width = width;
    inputs.height = height;
    inputs.decimation = job->decimation;
    inputs.noiseStrength = noiseStrength;
    inputs.jpegStrength = jpegStrength;
    inputs.useHushel = useHushel;
    if (noiseStepRuns(noiseStrength)) std::memcpy(inputs.noiseEstimate, noiseEstimate, sizeof inputs.noiseEstimate);
    BrivoPrepass* kept = view ? view->prepass : nullptr;
    const bool reuse = kept && kept->pixels && kept->inputs == inputs && kept->covered.contains(region) &&
                       kept->fingerprint == sourceFingerprint(type, src, srcRowBytes, kept->read);
    unsigned char* into = nullptr;
    if (kept) {
      if (kept->bytes != bytes) {  // another image than the one it was made for
        kept->pixels.reset();  // before the new one: never both held
        kept->pixels.reset(new (std::nothrow) unsigned char[std::size_t(bytes)]);
        kept->bytes = kept->pixels ? bytes : 0;
      }
      if (!kept->pixels) return kSetupFailed;
      into = kept->pixels.get();
    } else {
      preBuffer = std::make_unique<HostBuffer>(int(bytes), job->alloc, job->free, job->user);
      if (!preBuffer->data) return kSetupFailed;
      into = reinterpret_cast<unsigned char*>(preBuffer->data);
    }
    if (!reuse) {
      if (kept) kept->covered = ImageRect{};  // nothing held until the pre-pass is whole
      total = useHushel ? kTotalPrepassHushel : kTotalPrepass;
      const int result = prepassOver(job, src, srcRowBytes, into, preRowBytes, view ? &region : nullptr, noiseStrength,
                                     noiseEstimate, jpegStrength, useHushel, done, total);
      if (result != kDone) return result;
      if (kept) {
        kept->inputs = inputs;
        kept->covered = region;
        kept->read = read;
        kept->fingerprint = sourceFingerprint(type, src, srcRowBytes, read);
        ++kept->runs;
      }
    }
    pre = into;
  }

  {
    const unsigned char* passSource = prepass ? pre : src;
    const long long passRowBytes = prepass ? preRowBytes : srcRowBytes;
    const int result = adjustmentPass(job, passSource, passRowBytes, mode, args, done, total, view);
    if (result != kDone) return result;
  }

  if (prepass) {
    // The view's pixels of source and pre-pass (all of them without a view).
    const long long at = view ? 3LL * psBytesPerSample(type) * view->x : 0;
    const int y0 = view ? view->y : 0;
    const int w = view ? view->width : width, h = view ? view->height : height;
    const unsigned char* s0 = src + y0 * srcRowBytes + at;
    const unsigned char* p0 = pre + y0 * preRowBytes + at;
    auto* d0 = static_cast<unsigned char*>(job->dst);
    if (psBytesPerSample(type) == 1)
      restoreRows<unsigned char>(s0, srcRowBytes, p0, preRowBytes, d0, job->dstRowBytes, w, h, restore, restoreBlend8);
    else
      restoreRows<unsigned short>(s0, srcRowBytes, p0, preRowBytes, d0, job->dstRowBytes, w, h, restore,
                                  restoreBlend16);
    if (preBuffer) preBuffer->release();
  }
  return kDone;
}

}  // namespace zv::brivo

namespace {

StageArguments stageArguments(float adaptiveExposure, float exposureRegion, float contrast, float brightness,
                              float highlight, float shadow, float detailThreshold, float detailRadius,
                              float inverseDetailBoost, float detailStrength, float sharpen, float adaptiveSaturation,
                              float saturationRegion, float saturation, float inverseSaturationBoost, float hue) {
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
  return args;
}

}  // namespace

ZV_EXPORT int zvBrivoRgb4(PSJob* job, int mode, float adaptiveExposure, float exposureRegion,
                          float contrast, float brightness, float highlight, float shadow,
                          float detailThreshold, float detailRadius, float inverseDetailBoost,
                          float detailStrength, float sharpen, float adaptiveSaturation,
                          float saturationRegion, float saturation, float inverseSaturationBoost,
                          float hue, float noiseStrength, const float* noiseEstimate, float restore,
                          float jpegStrength, int useHushel) noexcept {
  const zv::CallThreads fitting(zv::pixelsOf(job), kAdjustmentBytesPerPixel);
  const StageArguments args = stageArguments(adaptiveExposure, exposureRegion, contrast, brightness, highlight, shadow,
                                             detailThreshold, detailRadius, inverseDetailBoost, detailStrength, sharpen,
                                             adaptiveSaturation, saturationRegion, saturation, inverseSaturationBoost,
                                             hue);
  try {
    return zv::brivo::brivoRgb4Run(job, mode, args, noiseStrength, noiseEstimate, restore, jpegStrength,
                                   useHushel);
  } catch (int e) {
    return zv::exportResultFor(e);
  } catch (...) {
    return zv::kExportOtherFailure;
  }
}

ZV_EXPORT int zvBrivoRgb4View(PSJob* job, int viewX, int viewY, int viewWidth, int viewHeight, int mode,
                              float adaptiveExposure, float exposureRegion, float contrast, float brightness,
                              float highlight, float shadow, float detailThreshold, float detailRadius,
                              float inverseDetailBoost, float detailStrength, float sharpen,
                              float adaptiveSaturation, float saturationRegion, float saturation,
                              float inverseSaturationBoost, float hue, float noiseStrength,
                              const float* noiseEstimate, float restore, float jpegStrength, int useHushel,
                              BrivoPrepass** prepass) noexcept {
  const zv::CallThreads fitting(zv::pixelsOf(job), kAdjustmentBytesPerPixel);
  const StageArguments args = stageArguments(adaptiveExposure, exposureRegion, contrast, brightness, highlight, shadow,
                                             detailThreshold, detailRadius, inverseDetailBoost, detailStrength, sharpen,
                                             adaptiveSaturation, saturationRegion, saturation, inverseSaturationBoost,
                                             hue);
  try {
    zv::brivo::RunView view;
    view.x = viewX;
    view.y = viewY;
    view.width = viewWidth;
    view.height = viewHeight;
    if (prepass) {
      if (!*prepass) *prepass = zv::brivo::newPrepass();
      if (!*prepass) return zv::brivo::kSetupFailed;
      view.prepass = *prepass;
    }
    return zv::brivo::brivoRgb4Run(job, mode, args, noiseStrength, noiseEstimate, restore, jpegStrength, useHushel,
                                   &view);
  } catch (int e) {
    return zv::exportResultFor(e);
  } catch (...) {
    return zv::kExportOtherFailure;
  }
}

ZV_EXPORT int zvBrivoPrepassFree(BrivoPrepass* prepass) noexcept { return zv::brivo::freePrepass(prepass); }
