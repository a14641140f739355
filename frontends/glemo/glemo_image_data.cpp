// Edge-smoothing image data: the engine call of every rendering, the preview and the
// thumbnail source.
#include "frontends/glemo/glemo_image_data.h"

#include <algorithm>

#include "frontends/glemo/glemo_record.h"
#include "ui/zv_tile_aligned_region.h"
#include "zvenhlib/glemo/smoothing_settings.h"

namespace glemo {

QRect fullSizeRegionFor(const QRect& view, int width, int height, const Record& record) {
  const EngineArguments a = engineArgumentsFor(record);
  zv::glemo::SmoothingSettings s;
  if (!zv::glemo::smoothingSettingsOf(a.passes, a.thresholds, a.radius, a.weights, a.edgeRadius, a.edgeSharpness,
                                      a.accent, a.edgeEps, a.texture, a.textureExponent, a.textureSize, &s))
    return view;  // the engine refuses such settings whatever it is given
  const zv::glemo::SmoothingTiles walk = zv::glemo::runTiles(s, 1);
  const ZvTiling tiles[] = {{walk.size, walk.overlap, zv::glemo::kTileLayout}};
  return zvTileAlignedRegion(view, width, height, tiles);
}

MyImageData::MyImageData(ZvOwner* owner) : ZvJobImageData(owner, kRecordSize, "zvGlemoRGB2", &glemoMemFreeProc) {
  PreviewRules rules;
  rules.sourceInDestination = true;
  rules.narrowRegionAtFullSize = false;
  // The engine smooths each of its tiles as a whole, so at 1:1 it filters a region whose
  // tiles lie where OK's pass lays them: the preview is the result wherever the view stands.
  rules.fullSizeRegion = [](const QRect& view, int w, int h, const piParam* record) {
    return fullSizeRegionFor(view, w, h, recordOf<Record>(record));
  };
  setPreviewRun("procImData Error", rules);
}

int MyImageData::runJob(ZvGlemoRGB2Fn smooth, const piParam* record, PSJob* job, int /*runKind*/) {
  const EngineArguments a = engineArgumentsFor(recordOf<Record>(record));
  return smooth(job, a.mode, a.passes, a.thresholds, a.radius, a.weights, a.edgeRadius, a.edgeSharpness, a.accent,
                a.edgeEps, a.texture, a.textureExponent, a.textureSize);
}

std::unique_ptr<QImage> MyImageData::makeThumbImage(int thumbWidth, int thumbHeight, int largestFactor,
                                                    int* factor) {
  return centredThumb(thumbWidth, thumbHeight, std::min(factor ? *factor : 1, largestFactor));
}

}  // namespace glemo
