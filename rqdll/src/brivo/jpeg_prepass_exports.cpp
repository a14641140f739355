// The adjustment library's JPEG pre-pass export: the shift-averaging core, with every exception turned into a result.
#include "rqdll/src/brivo/zvibrivo40.h"

#include <cstdint>
#include <cstdio>

#include "zvenhlib/jpeg/jpeg_shift_average.h"
#include "zvutils/engine_errors.h"
#include "zvutils/trace.h"
#include "zvutils/call_threads.h"

namespace {

// What a call needs a pixel on one thread, with room to spare: the JPEG pre-pass's planes.
constexpr double kPrepassBytesPerPixel = 16.0;

}  // namespace

namespace {

int filterOrResult(int is16bit, void* pixels, int pixelStep, int rowStride, int width, int height,
                   unsigned char quality, int colourCode, int shiftStep) noexcept {
  try {
    return jpegShiftAverage(is16bit, pixels, pixelStep, rowStride, width, height, quality, colourCode, shiftStep);
  } catch (int e) {
    return zv::exportResultFor(e);
  } catch (...) {
    return zv::kExportOtherFailure;
  }
}

}  // namespace

ZV_EXPORT int zvKoblet(int is16bit, void* pixels, int pixelStep, int rowStride, int width, int height,
                       unsigned char quality, int colourCode, int shiftStep, int reserved) noexcept {
  const zv::CallThreads fitting((long long)width * height, kPrepassBytesPerPixel);
  const int rc = filterOrResult(is16bit, pixels, pixelStep, rowStride, width, height, quality, colourCode, shiftStep);
  if (getTraceMask() != 0) {
    char text[256];
    std::snprintf(text, sizeof text, "%d %x %d %d %d %d  %d %d %d %d  rc=%d", is16bit,
                  unsigned(reinterpret_cast<std::uintptr_t>(pixels)), pixelStep, rowStride, width, height,
                  int(quality), colourCode, shiftStep, reserved, rc);
    dllTraceText("F: zvKoblet", text);
  }
  return rc;
}
