// Exports of the noise-reduction engine: argument checks and the mapping of everything
// thrown inside onto results.
#include "rqdll/src/hushel4_if.h"

#include "zvutils/engine_errors.h"
#include "zvutils/host_formats.h"

namespace {

bool usableImage(const PSImage& image) {
  return (image.type == PS_RGB8 || image.type == PS_RGB16) && image.width > 0 && image.height > 0 &&
         psRowsUsable(image.type, image.data, image.rowBytes, image.width);
}

}  // namespace

ZV_EXPORT int zvHu4NoiseEst(PSImage* image, Hu4NoiseEstimate* out) noexcept {
  if (out) *out = kHu4NoiseDefaults;
  if (!image || !out || !usableImage(*image)) return 0;
  try {
    Hu4NoiseEstimate result = kHu4NoiseDefaults;
    const int rc = estimateHu4Noise(*image, result);
    if (rc == 1) *out = result;
    return rc;
  } catch (int e) {
    return zv::exportResultFor(e);
  } catch (...) {
    return zv::kExportOtherFailure;
  }
}
