// Exports of the video engines' handle interface: C linkage over the handle calls of the
// frame engine, which already answer every failure with a code (no exception leaves them).
#include "rqdll/src/matuk/zvimatuk20.h"

#include "rqlib/src/frames/rez_handle.h"
#include "zvutils/call_threads.h"

namespace {

// What a call needs a pixel on one thread, with room to spare: the video engine's cached frames and planes per pixel of a frame.
constexpr double kRezBytesPerPixel = 64.0;

}  // namespace

// The frame size goes to the engine as given, and a null handle from it goes straight back to the
// caller. There is no try block here, so an exception that did leave the engine would meet
// noexcept and end the program.
ZV_EXPORT RezHandle* zvRez2XInit(RezFrameSourceFn sourceFn, RezProgressFn progressFn, void* user, int period,
                                 int tolerance, int width, int height, int pixelType) noexcept {
  // The named object lives until the function returns and so spans the engine call; an unnamed
  // temporary would be gone before that call began. The cast widens the product before it is
  // formed: 65536 x 32768 is 2^31, one more than a 32-bit int holds.
  const zv::CallThreads fitting((long long)width * height, kRezBytesPerPixel);
  return rez::rez2XInit(sourceFn, progressFn, user, period, tolerance, width, height, pixelType);
}

// Only settings travel here, no pixels, so no thread estimate is made. Arguments match by position
// alone: swapping neighbours such as errorScale and errorScaleOrig would still compile.
ZV_EXPORT int zvRez2XParam(RezHandle* h, int period, float errorScale, float errorScaleOrig, float temporalBalance,
                           float unsharpAmount, float edgeEnhance, int candidatesKept, int chromaMedianLevel,
                           int chromaMode, int grain) noexcept {
  return rez::rez2XParam(h, period, errorScale, errorScaleOrig, temporalBalance, unsharpAmount, edgeEnhance,
                         candidatesKept, chromaMedianLevel, chromaMode, grain);
}

ZV_EXPORT int zvRez2XProc(RezHandle* h, void* user, int time, unsigned char* out, int outStep, int outWidth,
                          int outHeight) noexcept {
  // The cost is reckoned from the frame to be written, as the source size is not among the
  // arguments. A 1920 x 1080 output is 2,073,600 pixels, about 133 MB at 64 bytes each.
  const zv::CallThreads fitting((long long)outWidth * outHeight, kRezBytesPerPixel);
  return rez::rez2XProc(h, user, time, out, outStep, outWidth, outHeight);
}

ZV_EXPORT void zvRez2XClearCache(RezHandle* h) noexcept { rez::rez2XClearCache(h); }

ZV_EXPORT RezHandle* zvRezDIInit(RezFrameSourceFn sourceFn, RezProgressFn progressFn, void* user, int period,
                                 int tolerance, int width, int height, int pixelType) noexcept {
  const zv::CallThreads fitting((long long)width * height, kRezBytesPerPixel);
  return rez::rezDIInit(sourceFn, progressFn, user, period, tolerance, width, height, pixelType);
}

// The period stands last here but directly after the handle in the two 2x forms. Since int and
// float convert into each other implicitly, an argument order copied from those could compile and
// set the wrong values.
ZV_EXPORT int zvRezDIParam(RezHandle* h, int fieldOrder, int diListSize, float diSigma, float diOwnWeight,
                           float diTemporalBalance, int period) noexcept {
  return rez::rezDIParam(h, fieldOrder, diListSize, diSigma, diOwnWeight, diTemporalBalance, period);
}

ZV_EXPORT int zvRezDIProc(RezHandle* h, void* user, int time, unsigned char* out, int outStep, int outWidth,
                          int outHeight) noexcept {
  const zv::CallThreads fitting((long long)outWidth * outHeight, kRezBytesPerPixel);
  return rez::rezDIProc(h, user, time, out, outStep, outWidth, outHeight);
}

ZV_EXPORT void zvRezDIClearCache(RezHandle* h) noexcept { rez::rezDIClearCache(h); }

ZV_EXPORT RezHandle* zvRezDI2XInit(RezFrameSourceFn sourceFn, RezProgressFn progressFn, void* user, int period,
                                   int tolerance, int width, int height, int pixelType) noexcept {
  const zv::CallThreads fitting((long long)width * height, kRezBytesPerPixel);
  return rez::rezDI2XInit(sourceFn, progressFn, user, period, tolerance, width, height, pixelType);
}

ZV_EXPORT int zvRezDI2XParam(RezHandle* h, int period, int fieldOrder, int diListSize, float diSigma,
                             float diOwnWeight, float diTemporalBalance, float errorScale, float errorScaleOrig,
                             float temporalBalance, float unsharpAmount, float edgeEnhance, int candidatesKept,
                             int chromaMedianLevel, int chromaMode, int grain) noexcept {
  // The order joins the other two forms: the period, the deinterlacer's five settings, then the 2x
  // settings from errorScale to grain. diTemporalBalance and temporalBalance are separate values,
  // one for each stage.
  return rez::rezDI2XParam(h, period, fieldOrder, diListSize, diSigma, diOwnWeight, diTemporalBalance, errorScale,
                           errorScaleOrig, temporalBalance, unsharpAmount, edgeEnhance, candidatesKept,
                           chromaMedianLevel, chromaMode, grain);
}

ZV_EXPORT int zvRezDI2XProc(RezHandle* h, void* user, int time, unsigned char* out, int outStep, int outWidth,
                            int outHeight) noexcept {
  const zv::CallThreads fitting((long long)outWidth * outHeight, kRezBytesPerPixel);
  return rez::rezDI2XProc(h, user, time, out, outStep, outWidth, outHeight);
}

ZV_EXPORT void zvRezDI2XClearCache(RezHandle* h) noexcept { rez::rezDI2XClearCache(h); }

// These three calls serve the handles of all three Init exports, which share the one RezHandle
// type.
ZV_EXPORT int ObjGetId(RezHandle* h) noexcept { return rez::objGetId(h); }
ZV_EXPORT int ObjIsValid(RezHandle* h, int id) noexcept { return rez::objIsValid(h, id); }
ZV_EXPORT int ObjFree(RezHandle* h) noexcept { return rez::objFree(h); }
