// The masking engine binding: the export list with its failure texts, the region
// computation and the result mapping.
#include "frontends/matuk/matuk_binding.h"

#include "zvutils/engine_errors.h"

namespace matuk {

// Describes the masking engine's library and exports, resolves them into typed function pointers,
// and wraps the alpha computation. computeAlpha fills one parameter block from the two images,
// runs the engine synchronously and maps its return code to the holder's own results. The other
// exports are called directly by users of the holder, who pass the returned code through
// checkedEngineResult to turn certain failures into thrown ints.
ZvEngineSpec maskingEngineSpec() {
  ZvEngineSpec spec;
  spec.baseName = QStringLiteral("zvimatuk20");
  spec.exports = {QStringLiteral("zvShowImageAlpha"), QStringLiteral("zvMaskBBox"), QStringLiteral("zvKeepCutToAlpha"),
                  QStringLiteral("zvFloodFillAlpha"), QStringLiteral("zvDrawLine8u"), QStringLiteral("zvScaleAlpha")};
  // The texts follow the order of the exports, so an entry added to one list needs its partner at
  // the same place in the other.
  spec.failureTexts = {QStringLiteral("Failed to get zvShowImageAlpha function!"),
                       QStringLiteral("Failed to get zvMaskBBox function!"),
                       QStringLiteral("Failed to get MaskAlpha function!"),
                       QStringLiteral("Failed to get zvFloodFill function!"),
                       QStringLiteral("Failed to get zvDrawLine function!"),
                       QStringLiteral("Failed to get zvScaleAlpha function!")};
  return spec;
}

int progressProc(int done, int total, void* user) {
  // computeAlpha passes its window as `user`; without a window there is nothing to update.
  if (user) static_cast<ProgressDisplay*>(user)->showProgress(done, total);
  return 1;
}

ZvImProc::ZvImProc(const ZvEngineSpec& spec) : ::ZvImProc(spec) {
  zvShowImageAlpha = entry<decltype(zvShowImageAlpha)>("zvShowImageAlpha");
  zvMaskBBox = entry<decltype(zvMaskBBox)>("zvMaskBBox");
  zvKeepCutToAlpha = entry<decltype(zvKeepCutToAlpha)>("zvKeepCutToAlpha");
  zvFloodFillAlpha = entry<decltype(zvFloodFillAlpha)>("zvFloodFillAlpha");
  zvDrawLine8u = entry<decltype(zvDrawLine8u)>("zvDrawLine8u");
  zvScaleAlpha = entry<decltype(zvScaleAlpha)>("zvScaleAlpha");
}

int ZvImProc::computeAlpha(const QRect& region, QImage& colour, QImage& mask, ProgressDisplay* window, bool local) {
  // An inverted region counts as done without calling the engine.
  if (region.left() > region.right() || region.top() > region.bottom()) return kComputed;
  const QRect r = region & mask.rect();
  KeepCutParams params{};
  params.image = colour.bits();
  params.imageStep = int(colour.bytesPerLine());
  params.mask = mask.bits();
  params.maskStep = int(mask.bytesPerLine());
  params.width = colour.width();
  params.height = colour.height();
  // The image pointers and sizes describe the whole plane, and only these fields narrow the work.
  // A region that misses the mask is passed as four zeros.
  params.roiX = r.isEmpty() ? 0 : r.left();
  params.roiY = r.isEmpty() ? 0 : r.top();
  params.roiWidth = r.isEmpty() ? 0 : r.width();
  params.roiHeight = r.isEmpty() ? 0 : r.height();
  params.margin = local ? 4 : 0;
  params.progress = &progressProc;
  params.progressData = window;
  const int rc = zvKeepCutToAlpha(&params, highQuality ? 1 : 0);
  // Progress is closed at 100 of 100 whatever the engine returned.
  if (window) window->showProgress(100, 100);
  switch (rc) {
    case 0:
      computed = 1;
      return kComputed;
    case 1: return kNothingToCompute;
    case 2: return kEngineError;
    default:
      // Memory failures are picked out before the sign test, which would otherwise report a
      // negative one as an engine error.
      if (zv::outOfMemoryResult(rc)) return kOutOfMemory;
      return rc < 0 ? kEngineError : kComputed;  // a failure inside the engine is reported
  }
}

int checkedEngineResult(int result) {
  if (result == zv::kExportOtherFailure) throw int(zv::kExportOtherFailure);
  // Shifts codes below -800 up by 1000, so -801 is thrown as 199; the remaining results go back to
  // the caller unchanged.
  if (result < -800 && result > zv::kExportOtherFailure) throw int(result + 1000);
  return result;
}

}  // namespace matuk
