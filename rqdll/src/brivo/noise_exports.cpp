// Noise estimate export: the shared estimate with every exception turned into a result.
#include "rqdll/src/brivo/zvibrivo40.h"

#include "zvenhlib/hu3/noise_estimate.h"
#include "zvutils/engine_errors.h"
#include "zvutils/call_threads.h"

ZV_EXPORT int zvHushelEstNoise(const void* pixels, int type, int rowBytes, int width, int height,
                               float* out) noexcept {
  const zv::CallThreads fitting((long long)width * height, zv::kLightBytesPerPixel);
  try {
    return estimateHu3Noise(pixels, type, rowBytes, width, height, out);
  } catch (int e) {
    return zv::exportResultFor(e);
  } catch (...) {
    return zv::kExportOtherFailure;
  }
}
