// Handle calls: the registry of live handles, the calls of the three engine kinds (the 2x
// kinds with their trace lines), and the common calls. Every exception ends here: Init answers null, Param and Proc
// REZ_ALLOC_FAILED with the output untouched, ObjFree 0.
#include "frames/rez_handle.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>

#include "frames/frame_codes.h"
#include "frames/rez_engine.h"
#include "zvutils/live_handles.h"
#include "zvutils/trace.h"

namespace {

// The registry is a function-local static, so it is built on first use and shared by every handle
// call in the process, whatever the engine kind.
zv::LiveHandles<RezHandle>& liveHandles() {
  static zv::LiveHandles<RezHandle> live;
  return live;
}

// Has to come before any h-> access: a pointer that is not registered may already be released, so
// the callers put this test first and let short-circuiting skip the reads.
bool isLive(const RezHandle* h) { return liveHandles().contains(h); }

// The engine of a live handle whose id is one of the two given, else null.
template <class Engine>
Engine* engineOf(RezHandle* h, int32_t id8, int32_t id16) {
  // The order of the tests matters: liveness by pointer value first, and only then the handle's
  // own fields. A caller that accepts a single id passes -1 as the other, which no kind uses.
  if (!isLive(h) || h->engine == nullptr || (h->id != id8 && h->id != id16)) return nullptr;
  // For a concrete engine type the cast gives null if the object is not of that type; with Engine
  // = RezEngine it simply returns the stored pointer.
  return dynamic_cast<Engine*>(h->engine);
}

// The trace formats print addresses with %lx, which takes an unsigned long; where that type is
// narrower than a pointer, only the low bits show. The value serves the trace alone.
unsigned long asHex(const void* p) { return static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(p)); }
// Function pointers do not convert implicitly to const void*, so the callbacks need their own
// version of asHex.
template <class F>
unsigned long fnHex(F* f) {
  return static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(f));
}

// The arguments end in a C variadic call that checks nothing, so their types must match the format
// exactly; that is why callers write long(period) for %ld and asHex(h) for %lx.
template <class... A>
void traceLine(const char* label, const char* format, A... args) {
  // Bit 0 of the mask switches the text lines; testing it first spares the formatting when tracing
  // is off.
  if ((getTraceMask() & 1) == 0) return;
  char text[512];
  // snprintf cuts a line at 511 characters plus the terminator, so a long one is shortened rather
  // than written past the buffer.
  std::snprintf(text, sizeof text, format, args...);
  dllTraceText(label, text);
}

// The new handle only borrows the engine at this point; the caller still owns it until this has
// returned.
RezHandle* registered(int32_t id, RezEngine* engine) {
  auto* h = new RezHandle{id, engine};
  liveHandles().add(h);
  return h;
}

// A handle of the kind whose engines are Engine<unsigned char> (id8) and Engine<short>
// (id16), or null for arguments the kind refuses or when memory runs out (nothing kept).
template <template <class> class Engine>
RezHandle* initHandle(int32_t id8, int32_t id16, int minPeriod, int minSize, RezFrameSourceFn sourceFn,
                      RezProgressFn progressFn, void* user, int period, int tolerance, int width, int height,
                      int pixelType) {
  // The arguments are checked before anything is built. The minimums come from the kind: with
  // minPeriod 2, a period of 1 is refused here, since half of it would be 0.
  if ((pixelType != 1 && pixelType != 2) || period < minPeriod || width < minSize || height < minSize) return nullptr;
  try {
    std::unique_ptr<RezEngine> engine;
    // The same pixelType test picks the sample type here and the id below, so id and engine type
    // agree; paramHandle relies on this when it casts by id.
    if (pixelType == 1)
      engine = std::make_unique<Engine<unsigned char>>(sourceFn, progressFn, user, period, tolerance, width, height);
    else
      engine = std::make_unique<Engine<short>>(sourceFn, progressFn, user, period, tolerance, width, height);
    RezHandle* h = registered(pixelType == 1 ? id8 : id16, engine.get());
    // Ownership moves to the handle only once registration has succeeded. If registered throws,
    // the unique_ptr still holds the engine and deletes it.
    engine.release();
    return h;
  } catch (...) {
    return nullptr;
  }
}

// Proc of a live handle of the kind (else REZ_INVALID_HANDLE, nothing written); every
// exception becomes REZ_ALLOC_FAILED with out untouched. sampleType: 1 or 2 by the
// handle's depth, 0 for a handle refused.
int procHandle(RezHandle* h, int32_t id8, int32_t id16, void* user, int time, unsigned char* out, int outStep,
               int outWidth, int outHeight, int* sampleType) {
  *sampleType = 0;
  try {
    // proc is virtual, so the base class is enough and both depths share this path; the two ids
    // keep out handles of another kind.
    RezEngine* e = engineOf<RezEngine>(h, id8, id16);
    if (e == nullptr) return REZ_INVALID_HANDLE;
    *sampleType = h->id == id8 ? 1 : 2;
    // sampleType is already set at this point, so the caller knows the depth even when proc
    // throws.
    return e->proc(user, time, out, outStep, outWidth, outHeight);
  } catch (...) {
    return REZ_ALLOC_FAILED;
  }
}

// Param of a live handle of the kind: call(engine8) or call(engine16); exceptions give
// REZ_ALLOC_FAILED.
template <template <class> class Engine, class Call>
int paramHandle(RezHandle* h, int32_t id8, int32_t id16, Call call) {
  try {
    // Each depth is tried with its own id, because param is not virtual and needs the concrete
    // type. A 16-bit 2x handle (63958) fails this line and is taken by the next. The call must
    // therefore compile for both engine types.
    if (auto* e = engineOf<Engine<unsigned char>>(h, id8, -1)) return call(*e);
    if (auto* e = engineOf<Engine<short>>(h, id16, -1)) return call(*e);
    return REZ_INVALID_HANDLE;
  } catch (...) {
    return REZ_ALLOC_FAILED;
  }
}

// Applied to width and height alike by both deinterlacing kinds: 4 x 4 is accepted, 3 x 100 is
// refused.
constexpr int kMinDISize = 4;

}  // namespace

namespace rez {

RezHandle* rez2XInit(RezFrameSourceFn sourceFn, RezProgressFn progressFn, void* user, int period, int tolerance,
                     int width, int height, int pixelType) {
  // Minimum period 1 and minimum size 1, in that order, follow the two ids.
  RezHandle* h = initHandle<Rez2XEngine>(REZ_ID_2X8, REZ_ID_2X16, 1, 1, sourceFn, progressFn, user, period, tolerance,
                                         width, height, pixelType);
  // Traced after the attempt, so refused calls are logged too, with rc=0.
  traceLine("F: zvRez2XInit", "%lx %lx %lx %ld %ld, %d, %d %d rc=%lx", fnHex(sourceFn), fnHex(progressFn), asHex(user),
            long(period), long(tolerance), width, height, pixelType, asHex(h));
  return h;
}

int rez2XParam(RezHandle* h, int period, float errorScale, float errorScaleOrig, float temporalBalance,
               float unsharpAmount, float edgeEnhance, int candidatesKept, int chromaMedianLevel, int chromaMode,
               int grain) {
  // The record is filled by position, so this order must stay that of the fields in Rez2XParams;
  // two swapped floats would still compile.
  const Rez2XParams incoming{errorScale,    errorScaleOrig, temporalBalance,  unsharpAmount, edgeEnhance,
                             candidatesKept, chromaMedianLevel, chromaMode, grain};
  // Refused settings leave the stored ones as they were.
  const int rc = paramHandle<Rez2XEngine>(h, REZ_ID_2X8, REZ_ID_2X16, [&](auto& e) {
    // The settings are checked inside the call, after the handle: a bad handle with bad settings
    // answers REZ_INVALID_HANDLE, not REZ_OUT_OF_RANGE.
    return rez2XParamsUsable(incoming) ? e.param(period, incoming) : REZ_OUT_OF_RANGE;
  });
  traceLine("F: zvRez2XParam", "%lx %d %f %f %f %f %f   %d %d %d %d rc=%d", asHex(h), period, double(errorScale),
            double(errorScaleOrig), double(temporalBalance), double(unsharpAmount), double(edgeEnhance),
            candidatesKept, chromaMedianLevel, chromaMode, grain, rc);
  return rc;
}

int rez2XProc(RezHandle* h, void* user, int time, unsigned char* out, int outStep, int outWidth, int outHeight) {
  int sampleType = 0;
  const int rc = procHandle(h, REZ_ID_2X8, REZ_ID_2X16, user, time, out, outStep, outWidth, outHeight, &sampleType);
  traceLine("F: zvRez2XProc - write ppm", "%lx %lx %ld %lx  %d %d %d - rc=%d", asHex(h), asHex(user), long(time),
            asHex(out), outStep, outWidth, outHeight, rc);
  // Bit 1 switches the picture dump independently of the text lines on bit 0.
  if ((getTraceMask() & 2) != 0) {
    // The buffer is only read back when the writer accepted it.
    const bool dumpable = out != nullptr && rc != REZ_OUT_OF_RANGE && outWidth > 0 && outHeight > 0;
    // Steps over the first sample of the first pixel, one byte at 8 bits and two at 16, so the
    // dump starts at the second of each pixel's four samples.
    const unsigned char* first = out != nullptr ? out + (sampleType == 2 ? 2 : 1) : nullptr;
    try {
      // A refused handle leaves sampleType at 0, so 0 is passed even where dumpable holds. An
      // exception from the dump is dropped so that tracing cannot alter rc.
      dllTracePPM(first, outWidth, outHeight, outStep, 4, 0, dumpable ? sampleType : 0);
    } catch (...) {
    }
  }
  return rc;
}

void rez2XClearCache(RezHandle* h) {
  RezEngine* e = engineOf<RezEngine>(h, REZ_ID_2X8, REZ_ID_2X16);
  if (e != nullptr) e->clearCache();
  // The traced value is 1 when the handle was accepted and its cache emptied, 0 when nothing was
  // done.
  if ((getTraceMask() & 1) != 0) dllTraceInt("F: zvRez2XClearCache  =", e != nullptr ? 1 : 0);
}

RezHandle* rezDIInit(RezFrameSourceFn sourceFn, RezProgressFn progressFn, void* user, int period, int tolerance,
                     int width, int height, int pixelType) {
  return initHandle<RezDIEngine>(REZ_ID_DI8, REZ_ID_DI16, 1, kMinDISize, sourceFn, progressFn, user, period,
                                 tolerance, width, height, pixelType);
}

int rezDIParam(RezHandle* h, int fieldOrder, int diListSize, float diSigma, float diOwnWeight,
               float diTemporalBalance, int period) {
  const RezDIParams incoming{fieldOrder, diListSize, diSigma, diOwnWeight, diTemporalBalance};
  return paramHandle<RezDIEngine>(h, REZ_ID_DI8, REZ_ID_DI16, [&](auto& e) {
    // The period is last in this call's arguments but first in the engine's param.
    return rezDIParamsUsable(incoming) ? e.param(period, incoming) : REZ_OUT_OF_RANGE;
  });
}

int rezDIProc(RezHandle* h, void* user, int time, unsigned char* out, int outStep, int outWidth, int outHeight) {
  // procHandle requires somewhere to put the depth; without a picture dump here it goes unused.
  int sampleType = 0;
  return procHandle(h, REZ_ID_DI8, REZ_ID_DI16, user, time, out, outStep, outWidth, outHeight, &sampleType);
}

void rezDIClearCache(RezHandle* h) {
  if (RezEngine* e = engineOf<RezEngine>(h, REZ_ID_DI8, REZ_ID_DI16)) e->clearCache();
}

RezHandle* rezDI2XInit(RezFrameSourceFn sourceFn, RezProgressFn progressFn, void* user, int period, int tolerance,
                       int width, int height, int pixelType) {
  // The minimum period of 2 keeps the halved period of the 2x step at 1 or more.
  RezHandle* h = initHandle<RezDI2XEngine>(REZ_ID_DI2X8, REZ_ID_DI2X16, 2, kMinDISize, sourceFn, progressFn, user,
                                           period, tolerance, width, height, pixelType);
  traceLine("F: zvRezDI2XInit", "%lx %lx %lx %ld %ld, %d, %d %d rc=%lx", fnHex(sourceFn), fnHex(progressFn),
            asHex(user), long(period), long(tolerance), width, height, pixelType, asHex(h));
  return h;
}

int rezDI2XParam(RezHandle* h, int period, int fieldOrder, int diListSize, float diSigma, float diOwnWeight,
                 float diTemporalBalance, float errorScale, float errorScaleOrig, float temporalBalance,
                 float unsharpAmount, float edgeEnhance, int candidatesKept, int chromaMedianLevel, int chromaMode,
                 int grain) {
  const RezDIParams di{fieldOrder, diListSize, diSigma, diOwnWeight, diTemporalBalance};
  const Rez2XParams incoming{errorScale,    errorScaleOrig, temporalBalance,  unsharpAmount, edgeEnhance,
                             candidatesKept, chromaMedianLevel, chromaMode, grain};
  const int rc = paramHandle<RezDI2XEngine>(h, REZ_ID_DI2X8, REZ_ID_DI2X16, [&](auto& e) {
    // Both records must pass before the engine sees either: a grain of 256 also keeps valid
    // deinterlacing settings from being stored.
    return rez2XParamsUsable(incoming) && rezDIParamsUsable(di) ? e.param(period, di, incoming) : REZ_OUT_OF_RANGE;
  });
  traceLine("F: zvRezDI2XParam", "%lx %d %d %d  %f %f %f  %f %f %f %f %f   %d %d %d %d rc=%d", asHex(h), period,
            fieldOrder, diListSize, double(diSigma), double(diOwnWeight), double(diTemporalBalance),
            double(errorScale), double(errorScaleOrig), double(temporalBalance), double(unsharpAmount),
            double(edgeEnhance), candidatesKept, chromaMedianLevel, chromaMode, grain, rc);
  return rc;
}

int rezDI2XProc(RezHandle* h, void* user, int time, unsigned char* out, int outStep, int outWidth, int outHeight) {
  int sampleType = 0;
  const int rc =
      procHandle(h, REZ_ID_DI2X8, REZ_ID_DI2X16, user, time, out, outStep, outWidth, outHeight, &sampleType);
  traceLine("F: zvRezDI2XProc", "%lx %lx %ld %lx  %d %d %d - rc=%d", asHex(h), asHex(user), long(time), asHex(out),
            outStep, outWidth, outHeight, rc);
  return rc;
}

void rezDI2XClearCache(RezHandle* h) {
  RezEngine* e = engineOf<RezEngine>(h, REZ_ID_DI2X8, REZ_ID_DI2X16);
  if (e != nullptr) e->clearCache();
  if ((getTraceMask() & 1) != 0) dllTraceInt("F: zvRezDI2XClearCache", e != nullptr ? 1 : 0);
}

int objGetId(RezHandle* h) {
  // Anything refused reads as 0, which is none of the kinds' ids.
  const int id = isLive(h) && h->engine != nullptr ? h->id : 0;
  dllTraceInt("F: ObjGetId  rc=", id);
  return id;
}

int objIsValid(RezHandle* h, int id) {
  dllTraceInt("F: ObjIsValid  id=", id);
  // A live handle of another kind or depth gives 0 as well: 63957 asked of a 16-bit 2x handle does
  // not match.
  const int valid = isLive(h) && h->engine != nullptr && h->id == id ? 1 : 0;
  dllTraceInt("F: ObjIsValid  rc=", valid);
  return valid;
}

int objFree(RezHandle* h) {
  int rc = 0;
  try {
    const bool retired = liveHandles().retire(h, [](const RezHandle& live) {
      // Lists every id that Init can hand out; a new engine kind must be added here or its handles
      // could not be released.
      return live.engine != nullptr && (live.id == REZ_ID_2X8 || live.id == REZ_ID_2X16 || live.id == REZ_ID_DI8 ||
                                        live.id == REZ_ID_DI16 || live.id == REZ_ID_DI2X8 || live.id == REZ_ID_DI2X16);
    });
    if (retired) {
      RezEngine* engine = h->engine;
      // The engine pointer is saved first, then the record is cleared, so it already reads as
      // refused while the engine is being destroyed.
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
