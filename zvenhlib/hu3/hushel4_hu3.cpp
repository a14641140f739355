// The noise-reduction library's handle interface: thin calls of the shared handle core
// with this library's settings.
#include "zvenhlib/hu3/hushel4_hu3.h"

#include "zvenhlib/hu3/noise_estimate.h"

namespace zv::hushel4 {

namespace {

// The eleven tuning values in the order of the settings record's fields.
Hu3BlockSettings blockSettings(float strength, float lumaGrid, float nlScale, float lumaDeblur, int medianSize,
                               float chromaShrink, float chromaGrid, float chromaKeepA, float chromaKeepB,
                               float grain, float nlWeight) {
  // The fields are filled by position, so this order must follow the record's declaration: two
  // swapped float values would still compile and silently change the result.
  return {strength,   lumaGrid,    nlScale,     lumaDeblur, medianSize, chromaShrink,
          chromaGrid, chromaKeepA, chromaKeepB, grain,      nlWeight};
}

// The call's own handle when the caller gave no slot for one.
struct CallHandle {
  Hu3Handle* handle = nullptr;
  // Runs on every exit, a thrown integer included. When the caller supplied a slot, the handle
  // here stays null, which the free call accepts.
  ~CallHandle() { hu3FreeHandle(handle); }
};

}  // namespace

// No revision is passed on, so this library's settings have no influence on the six values.
int zvHushelEstNoise(const void* pixels, int type, int rowBytes, int width, int height, float out[6]) {
  return estimateHu3Noise(pixels, type, rowBytes, width, height, out);
}

int hu3GetHandle(int mode, const float params[6], bool hasDriver, Hu3Handle** handle) {
  // The leading :: selects the shared global function instead of this namespace's function of the
  // same name.
  return ::hu3GetHandle(mode, params, hasDriver, handle, kHu3RevisionHushel4);
}

// The pointer comes by value, so the caller's copy is not cleared and must not be used afterwards.
int zvHushelFree(Hu3Handle* handle) { return hu3FreeHandle(handle); }

int hu3ProcBlock(GIMG<float>* r, GIMG<float>* g, GIMG<float>* b, const float params[6], float strength,
                 float lumaGrid, float nlScale, float lumaDeblur, int medianSize, float chromaShrink,
                 float chromaGrid, float chromaKeepA, float chromaKeepB, float grain, float nlWeight,
                 Hu3Handle** handle, int mode) {
  GIMG<float>* const planes[3] = {r, g, b};
  // Declared before the call so that it outlives it; the handle is freed only once the result has
  // been computed.
  CallHandle local;
  // The grain seed is built from constants, so successive calls get the same seed wherever their
  // tile lies in an image.
  return ::hu3ProcBlock(planes, params,
                        blockSettings(strength, lumaGrid, nlScale, lumaDeblur, medianSize, chromaShrink, chromaGrid,
                                      chromaKeepA, chromaKeepB, grain, nlWeight),
                        handle ? handle : &local.handle, mode, hu3GrainSeed(0, 0), kHu3RevisionHushel4);
}

int zvHushelHu3(const PSJob* job, const float params[6], float strength, float lumaGrid, float nlScale,
                float lumaDeblur, int medianSize, float chromaShrink, float chromaGrid, float chromaKeepA,
                float chromaKeepB, float grain, float nlWeight, Hu3Handle** handle) {
  // Unlike hu3ProcBlock, this puts no local handle in place of a null slot; the pointer is
  // forwarded as given.
  return hu3ProcessJob(job, params,
                       blockSettings(strength, lumaGrid, nlScale, lumaDeblur, medianSize, chromaShrink, chromaGrid,
                                     chromaKeepA, chromaKeepB, grain, nlWeight),
                       handle, kHu3RevisionHushel4);
}

}  // namespace zv::hushel4
