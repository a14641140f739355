// Auto-level preview exports of the engine libraries (each exports those its list names).
#include "rqdll/src/base/base_exports.h"
#include "zvutils/auto_level.h"

ZV_EXPORT int zvPreviewAutoLevel(unsigned char* rgb, int rowBytes, int width, int height,
                                 float target) noexcept {
  return zv::previewAutoLevel(rgb, rowBytes, width, height, target);
}

ZV_EXPORT int zvRGB2YCbCrAutoLevel(unsigned char* rgb, int rowBytes, int width, int height, int mode,
                                   int level) noexcept {
  return zv::rgbToYCbCrAutoLevel(rgb, rowBytes, width, height, mode, level);
}

ZV_EXPORT int zvRGB2GDbDrAutoLevel(unsigned char* rgb, int rowBytes, int width, int height, int mode,
                                   int level) noexcept {
  return zv::rgbToGDbDrAutoLevel(rgb, rowBytes, width, height, mode, level);
}

ZV_EXPORT int zvRGBAutoLevel(unsigned char* rgb, int rowBytes, int width, int height, int mode,
                             int target) noexcept {
  return zv::rgbAutoLevel(rgb, rowBytes, width, height, mode, target);
}
