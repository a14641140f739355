// The three detail exports: one call at a time, the engines that are live, argument
// checks, the clamps of the rendering settings, and the mapping of everything thrown
// inside onto result codes.
#include "rqdll/src/finora/finora_live_engines.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>

#include "zvutils/call_threads.h"
#include "zvutils/engine_errors.h"
#include "zvutils/export_call_lock.h"
#include "zvutils/export_settings.h"
#include "zvutils/live_handles.h"

namespace {

// One export call at a time (zvutils/export_call_lock.h); the engines handed out and
// not yet freed, so that a freed or foreign pointer is refused before it is read.
zv::ExportLock g_lock;
zv::LiveHandles<FinoraEngine> g_liveEngines;

bool isLive(const FinoraEngine* engine) { return g_liveEngines.contains(engine); }

constexpr int kBadArguments = -2;
constexpr int kNoEngine = -3;

bool finite3(const float* v) {
  return v && std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]);
}

// Tile sizes and rendering settings far beyond any sensible use (the program passes 384 and
// settings within -1..1); larger ones only overflow the tile plans or the curves.
constexpr int kMinBlockSize = 32, kMaxBlockSize = 65536;
constexpr float kRenderSettingLimit = 1000.0f;

bool renderSettings3Usable(const float* v) {
  return v && zv::allInRange({v[0], v[1], v[2]}, -kRenderSettingLimit, kRenderSettingLimit);
}

// What a call needs a pixel on one thread, with room to spare: the decomposition's planes
// and passes (104 bytes of address space measured on 3 megapixels), the rendering's work on
// its rectangle (in the pixels it renders).
constexpr double kDecomposeBytesPerPixel = 128.0, kRenderBytesPerPixel = 24.0;
// The decomposition's three scale sections run at once, each opening regions of the whole
// count inside (three teams of 15 threads on 15 cores).
constexpr int kDecomposeTeams = 3;

EngineCallbacks callbacksOf(const EngineCallbacks* c) {
  return c ? *c : EngineCallbacks{nullptr, nullptr, nullptr, nullptr, nullptr};
}

}  // namespace

ZV_EXPORT FinoraEngine* zvFinoraCreate(const EngineCallbacks* callbacks, const PSImage* image,
                                       int /*reserved*/, const float lambda[3], const float alpha[3],
                                       int blockSize, const float overlap[3], int* status) noexcept {
  const zv::ExportCall call(g_lock);
  if (!call.held() || !status) return nullptr;
  *status = 1;
  if (!image || !image->data || image->width <= 0 || image->height <= 0 || blockSize < kMinBlockSize || blockSize > kMaxBlockSize ||
      !finite3(lambda) || !finite3(alpha) || !finite3(overlap)) {
    *status = kBadArguments;
    return nullptr;
  }
  const EngineCallbacks cb = callbacksOf(callbacks);
  const zv::CallThreads fitting((long long)image->width * image->height, kDecomposeBytesPerPixel, kDecomposeTeams);
  std::unique_ptr<FinoraEngine> engine(new (std::nothrow) FinoraEngine);
  if (!engine) {
    *status = -1;
    return nullptr;
  }
  zv::takeEngineError();
  try {
    engine->setCallbacks(cb);
    engine->createPlanes(image->width, image->height);
    const FinoraScaleSettings s{{lambda[0], lambda[1], lambda[2]},
                                {alpha[0], alpha[1], alpha[2]},
                                blockSize,
                                {overlap[0], overlap[1], overlap[2]}};
    const int rc = engine->decompose(cb, *image, s);
    if (const int recorded = zv::takeEngineError()) throw recorded;
    if (rc != 1) {
      engine->releasePlanes();
      *status = kBadArguments;
      return nullptr;
    }
    g_liveEngines.add(engine.get());
    return engine.release();
  } catch (int e) {
    *status = zv::exportResultFor(e);
  } catch (...) {
    *status = zv::kExportOtherFailure;
  }
  // The engine and whatever planes it holds go with it; a second guard report is moot.
  engine.reset();
  zv::takeEngineError();
  return nullptr;
}

ZV_EXPORT int zvFinoraProc(FinoraEngine* engine, const EngineCallbacks* callbacks,
                           const PSImage* destination, const ProcRect* rect, const float details[3],
                           const float boosts[3], float brightness, float contrast,
                           float protectShadow, float protectHighlight, const float colorToTone[3],
                           float saturation, float saturationBoost, float hue, float deblurRadius,
                           int deblurIterations) noexcept {
  const zv::ExportCall call(g_lock);
  if (!call.held()) return 1;
  if (!isLive(engine)) return kNoEngine;
  if (!destination || !rect || !renderSettings3Usable(details) || !renderSettings3Usable(boosts) ||
      !renderSettings3Usable(colorToTone) || engine->planeCount != FinoraEngine::kPlaneCount || !engine->planes[0])
    return kBadArguments;
  if (!zv::allInRange({brightness, contrast, protectShadow, protectHighlight, saturation, saturationBoost, hue},
                      -kRenderSettingLimit, kRenderSettingLimit))
    return kBadArguments;
  // fmin/fmax also turn a NaN radius into the largest one.
  const FinoraRenderSettings s{
      {details[0], details[1], details[2]},
      {boosts[0], boosts[1], boosts[2]},
      brightness,
      contrast,
      protectShadow,
      protectHighlight,
      {colorToTone[0], colorToTone[1], colorToTone[2]},
      saturation,
      saturationBoost,
      hue,
      std::fmax(0.5f, std::fmin(2.0f, deblurRadius)),
      deblurIterations < 0 ? 0 : deblurIterations > 20 ? 20 : deblurIterations};
  const zv::CallThreads fitting((long long)std::max(rect->width, 0) * std::max(rect->height, 0), kRenderBytesPerPixel);
  zv::takeEngineError();
  try {
    if (callbacks) engine->setCallbacks(*callbacks);
    const int rc = engine->recombine(*destination, *rect, s);
    if (zv::takeEngineError()) return zv::kExportOtherFailure;
    return rc;
  } catch (...) {
    zv::takeEngineError();
    return zv::kExportOtherFailure;
  }
}

ZV_EXPORT int zvFinoraFree(FinoraEngine* engine) noexcept {
  const zv::ExportCall call(g_lock);
  if (!call.held()) return 1;
  if (!g_liveEngines.retire(engine)) return kNoEngine;
  std::unique_ptr<FinoraEngine> owner(engine);
  try {
    engine->releasePlanes();
  } catch (int e) {
    return zv::exportResultFor(e);
  } catch (...) {
    return zv::kExportOtherFailure;
  }
  return 1;
}

void finoraAdoptEngine(FinoraEngine* engine) noexcept {
  const zv::ExportCall call(g_lock);
  try {
    if (engine) g_liveEngines.add(engine);
  } catch (...) {
  }
}

void finoraDisownEngine(FinoraEngine* engine) noexcept {
  const zv::ExportCall call(g_lock);
  g_liveEngines.retire(engine);
}
