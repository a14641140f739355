// Exports of the noise-reduction engine: argument checks and the mapping of everything
// thrown inside onto results.
#include "rqdll/src/hushel/zvihushel41.h"

#include <cmath>

#include "zvenhlib/hu4/hushel_hu4.h"
#include "zvutils/engine_errors.h"
#include "zvutils/export_call_lock.h"
#include "zvutils/export_settings.h"
#include "zvutils/host_formats.h"
#include "zvutils/image_row_cache.h"
#include "zvutils/threading/small_image_threads.h"
#include "zvutils/threading/thread_limits.h"
#include "zvutils/call_threads.h"

namespace {

// What a call needs a pixel on one thread, with room to spare: the noise reduction's planes and bands (55 measured on 3 megapixels).
constexpr double kDenoiseBytesPerPixel = 80.0;

}  // namespace

namespace {

bool usableImage(const PSImage& image) {
  return (image.type == PS_RGB8 || image.type == PS_RGB16) && image.width > 0 && image.height > 0 &&
         psRowsUsable(image.type, image.data, image.rowBytes, image.width);
}

// Noise figures and grain far beyond any image (estimates and the program's settings stay
// below 3 and 0.1): larger ones only turn the planes black or overflow the grain amplitude.
constexpr float kMaxNoiseFigure = 10.0f;
constexpr float kMaxGrain = 1.0f;

bool usableNoise(const Hu4NoiseEstimate& n) {
  return zv::allInRange({n.sigmaY, n.sigmaU, n.sigmaV, n.sigmaBlack, n.sigmaWhite}, 0.0f, kMaxNoiseFigure) &&
         std::isfinite(n.tableBlend);
}

bool usableSettings(float lumaSmooth, float deblur, float chromaAmount, float grain) {
  return zv::allFinite({lumaSmooth, deblur, chromaAmount}) && zv::settingInRange(grain, -kMaxGrain, kMaxGrain);
}

constexpr int kRefused = -3;
constexpr int kMaxThreads = 4;

// One denoising call at a time (zvutils/export_call_lock.h).
zv::ExportLock hu4Lock;

}  // namespace

ZV_EXPORT int zvHushelHu4(ProgressInfo* progress, PSImage* image, const Hu4NoiseEstimate* noise, float lumaSmooth,
                          float deblur, int medianMode, float chromaAmount, float grain, int qualityMode) noexcept {
  const zv::CallThreads fitting(zv::pixelsOf(image), kDenoiseBytesPerPixel);
  if (!progress || !image || !noise || !usableImage(*image) || !usableNoise(*noise) ||
      !usableSettings(lumaSmooth, deblur, chromaAmount, grain))
    return kRefused;
  const zv::ExportCall call(hu4Lock);
  if (!call.held()) return 1;
  try {
    const zv::ThreadLimitScope threads(kMaxThreads);
    const zv::SmallImageThreads fewerForASmallImage(image->width, image->height);
    // The layers and the chroma stage allocate the same work planes for every tile and stage.
    const zv::ImageRowCache rowCache;
    const Hu4Settings settings{lumaSmooth, deblur, medianMode, chromaAmount, grain, qualityMode};
    return runHushelHu4(*progress, *image, *noise, settings);
  } catch (int e) {
    progressAdvance(progress, 100000);
    return zv::exportResultFor(e);
  } catch (...) {
    progressAdvance(progress, 100000);
    return zv::kExportOtherFailure;
  }
}

ZV_EXPORT int zvHu4NoiseEst(PSImage* image, Hu4NoiseEstimate* out) noexcept {
  const zv::CallThreads fitting(zv::pixelsOf(image), zv::kLightBytesPerPixel);
  if (out) *out = kHu4NoiseDefaults;
  if (!image || !out || !usableImage(*image)) return 0;
  try {
    Hu4NoiseEstimate result = kHu4NoiseDefaults;
    const int rc = estimateHu4Noise(*image, result);
    if (rc == 1) *out = result;
    return rc;
  } catch (int e) {
    return zv::exportResultFor(e);
  } catch (...) {
    return zv::kExportOtherFailure;
  }
}
