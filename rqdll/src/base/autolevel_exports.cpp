// Auto-level preview exports that both revisions of the engine base carry.
#include "rqdll/src/base/autolevel_exports.h"

#include "zvutils/auto_level.h"
#include "zvutils/call_threads.h"

// Forwards the auto-level previews to the shared core, each under a thread setting sized by the
// image's pixel count.
ZV_EXPORT int zvPreviewAutoLevel(unsigned char* rgb, int rowBytes, int width, int height,
                                 float target) noexcept {
  // The cast widens before multiplying, so 50000 x 50000 does not overflow int; the object lives
  // until the core call has returned.
  const zv::CallThreads fitting((long long)width * height, zv::kLightBytesPerPixel);
  return zv::previewAutoLevel(rgb, rowBytes, width, height, target);
}

ZV_EXPORT int zvRGB2YCbCrAutoLevel(unsigned char* rgb, int rowBytes, int width, int height, int mode,
                                   int level) noexcept {
  const zv::CallThreads fitting((long long)width * height, zv::kLightBytesPerPixel);
  return zv::rgbToYCbCrAutoLevel(rgb, rowBytes, width, height, mode, level);
}
