// JPEG filter export: the shift-averaging core with every exception turned into a result.
#include "rqdll/src/koblet_exports.h"

#include "zvenhlib/jpeg/jpeg_shift_average.h"
#include "zvutils/engine_errors.h"

ZV_EXPORT int zvKoblet(int is16bit, void* pixels, int pixelStep, int rowStride, int width, int height,
                       unsigned char quality, int colourCode, int shiftStep, int reserved) noexcept {
  (void)reserved;
  try {
    return jpegShiftAverage(is16bit, pixels, pixelStep, rowStride, width, height, quality, colourCode, shiftStep);
  } catch (int e) {
    return zv::exportResultFor(e);
  } catch (...) {
    return zv::kExportOtherFailure;
  }
}
