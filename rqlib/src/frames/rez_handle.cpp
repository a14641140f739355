// Handle calls: the registry of live handles, the 2x kinds' calls with their trace lines,
// and the common calls. Every exception ends here: Init answers null, Param and Proc
// REZ_ALLOC_FAILED with the output untouched, ObjFree 0.
#include "frames/rez_handle.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <unordered_set>

#include "frames/frame_codes.h"
#include "frames/rez_engine.h"
#include "zvutils/trace.h"

namespace {

std::mutex& registryLock() {
  static std::mutex m;
  return m;
}
std::unordered_set<const RezHandle*>& registry() {
  static std::unordered_set<const RezHandle*> live;
  return live;
}

bool isLive(const RezHandle* h) {
  std::lock_guard<std::mutex> lock(registryLock());
  return h != nullptr && registry().count(h) != 0;
}

// The engine of a live handle whose id is one of the two given, else null.
template <class Engine>
Engine* engineOf(RezHandle* h, int32_t id8, int32_t id16) {
  if (!isLive(h) || h->engine == nullptr || (h->id != id8 && h->id != id16)) return nullptr;
  return dynamic_cast<Engine*>(h->engine);
}

unsigned long asHex(const void* p) { return static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(p)); }
template <class F>
unsigned long fnHex(F* f) {
  return static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(f));
}

template <class... A>
void traceLine(const char* label, const char* format, A... args) {
  if ((getTraceMask() & 1) == 0) return;
  char text[512];
  std::snprintf(text, sizeof text, format, args...);
  dllTraceText(label, text);
}

RezHandle* registered(int32_t id, RezEngine* engine) {
  auto* h = new RezHandle{id, engine};
  std::lock_guard<std::mutex> lock(registryLock());
  registry().insert(h);
  return h;
}

template <class T>
int procOf(RezHandle* h, void* user, int time, unsigned char* out, int outStep, int outWidth, int outHeight) {
  auto* e = dynamic_cast<Rez2XEngine<T>*>(h->engine);
  return e != nullptr ? e->proc(user, time, out, outStep, outWidth, outHeight) : REZ_INVALID_HANDLE;
}

}  // namespace

namespace rez {

RezHandle* rez2XInit(RezFrameSourceFn sourceFn, RezProgressFn progressFn, void* user, int period, int tolerance,
                     int width, int height, int pixelType) {
  RezHandle* h = nullptr;
  if ((pixelType == 1 || pixelType == 2) && period >= 1 && width >= 1 && height >= 1) {
    try {
      std::unique_ptr<RezEngine> engine;
      if (pixelType == 1)
        engine = std::make_unique<Rez2XEngine<unsigned char>>(sourceFn, progressFn, user, period, tolerance, width, height);
      else
        engine = std::make_unique<Rez2XEngine<short>>(sourceFn, progressFn, user, period, tolerance, width, height);
      h = registered(pixelType == 1 ? REZ_ID_2X8 : REZ_ID_2X16, engine.get());
      engine.release();
    } catch (...) {
      h = nullptr;
    }
  }
  traceLine("F: zvRez2XInit", "%lx %lx %lx %ld %ld, %d, %d %d rc=%lx", fnHex(sourceFn), fnHex(progressFn), asHex(user),
            long(period), long(tolerance), width, height, pixelType, asHex(h));
  return h;
}

int rez2XParam(RezHandle* h, int period, float errorScale, float errorScaleOrig, float temporalBalance,
               float unsharpAmount, float edgeEnhance, int candidatesKept, int chromaMedianLevel, int chromaMode,
               int grain) {
  int rc = REZ_INVALID_HANDLE;
  const Rez2XParams incoming{errorScale,    errorScaleOrig, temporalBalance,  unsharpAmount, edgeEnhance,
                             candidatesKept, chromaMedianLevel, chromaMode, grain};
  try {
    if (auto* e = engineOf<Rez2XEngine<unsigned char>>(h, REZ_ID_2X8, -1)) rc = e->param(period, incoming);
    else if (auto* e16 = engineOf<Rez2XEngine<short>>(h, REZ_ID_2X16, -1)) rc = e16->param(period, incoming);
  } catch (...) {
    rc = REZ_ALLOC_FAILED;
  }
  traceLine("F: zvRez2XParam", "%lx %d %f %f %f %f %f   %d %d %d %d rc=%d", asHex(h), period, double(errorScale),
            double(errorScaleOrig), double(temporalBalance), double(unsharpAmount), double(edgeEnhance),
            candidatesKept, chromaMedianLevel, chromaMode, grain, rc);
  return rc;
}

int rez2XProc(RezHandle* h, void* user, int time, unsigned char* out, int outStep, int outWidth, int outHeight) {
  int rc = REZ_INVALID_HANDLE;
  int sampleType = 0;
  try {
    if (engineOf<RezEngine>(h, REZ_ID_2X8, REZ_ID_2X16) != nullptr) {
      sampleType = h->id == REZ_ID_2X8 ? 1 : 2;
      rc = sampleType == 1 ? procOf<unsigned char>(h, user, time, out, outStep, outWidth, outHeight)
                           : procOf<short>(h, user, time, out, outStep, outWidth, outHeight);
    }
  } catch (...) {
    rc = REZ_ALLOC_FAILED;
  }
  traceLine("F: zvRez2XProc - write ppm", "%lx %lx %ld %lx  %d %d %d - rc=%d", asHex(h), asHex(user), long(time),
            asHex(out), outStep, outWidth, outHeight, rc);
  if ((getTraceMask() & 2) != 0) {
    // The buffer is only read back when the writer accepted it.
    const bool dumpable = out != nullptr && rc != REZ_OUT_OF_RANGE && outWidth > 0 && outHeight > 0;
    const unsigned char* first = out != nullptr ? out + (sampleType == 2 ? 2 : 1) : nullptr;
    try {
      dllTracePPM(first, outWidth, outHeight, outStep, 4, 0, dumpable ? sampleType : 0);
    } catch (...) {
    }
  }
  return rc;
}

void rez2XClearCache(RezHandle* h) {
  RezEngine* e = engineOf<RezEngine>(h, REZ_ID_2X8, REZ_ID_2X16);
  if (e != nullptr) e->clearCache();
  if ((getTraceMask() & 1) != 0) dllTraceInt("F: zvRez2XClearCache  =", e != nullptr ? 1 : 0);
}

int objGetId(RezHandle* h) {
  const int id = isLive(h) && h->engine != nullptr ? h->id : 0;
  dllTraceInt("F: ObjGetId  rc=", id);
  return id;
}

int objIsValid(RezHandle* h, int id) {
  dllTraceInt("F: ObjIsValid  id=", id);
  const int valid = isLive(h) && h->engine != nullptr && h->id == id ? 1 : 0;
  dllTraceInt("F: ObjIsValid  rc=", valid);
  return valid;
}

int objFree(RezHandle* h) {
  int rc = 0;
  try {
    RezEngine* engine = nullptr;
    {
      std::lock_guard<std::mutex> lock(registryLock());
      const bool known = h != nullptr && registry().count(h) != 0 && h->engine != nullptr;
      const bool knownId = known && (h->id == REZ_ID_2X8 || h->id == REZ_ID_2X16 || h->id == REZ_ID_DI8 ||
                                     h->id == REZ_ID_DI16 || h->id == REZ_ID_DI2X8 || h->id == REZ_ID_DI2X16);
      if (knownId) {
        registry().erase(h);
        engine = h->engine;
      }
    }
    if (engine != nullptr) {
      h->id = 0;
      h->engine = nullptr;
      delete engine;
      delete h;
      rc = 1;
    }
  } catch (...) {
    dllTracePtr("F: zvObjFree trapped! data_p=", h);
    rc = 0;
  }
  dllTraceInt("F: ObjFree  rc=", rc);
  return rc;
}

}  // namespace rez
