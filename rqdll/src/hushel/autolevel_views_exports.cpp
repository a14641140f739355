// The two auto-level views that only the noise-reduction library exports: channel views,
// and the modes of zvRGB2YCbCrAutoLevel on G and the halved colour differences.
#include "rqdll/src/hushel/zvihushel41.h"

#include "zvutils/auto_level.h"
#include "zvutils/call_threads.h"

ZV_EXPORT int zvRGB2GDbDrAutoLevel(unsigned char* rgb, int rowBytes, int width, int height, int mode,
                                   int level) noexcept {
  const zv::CallThreads fitting((long long)width * height, zv::kLightBytesPerPixel);
  return zv::rgbToGDbDrAutoLevel(rgb, rowBytes, width, height, mode, level);
}

ZV_EXPORT int zvRGBAutoLevel(unsigned char* rgb, int rowBytes, int width, int height, int mode,
                             int target) noexcept {
  const zv::CallThreads fitting((long long)width * height, zv::kLightBytesPerPixel);
  return zv::rgbAutoLevel(rgb, rowBytes, width, height, mode, target);
}
