// Edge-smoothing image data: the engine call of every rendering, the preview and the
// thumbnail source.
#include "frontends/glemo/glemo_image_data.h"

#include <algorithm>

#include "frontends/glemo/glemo_record.h"

namespace glemo {

MyImageData::MyImageData(ZvOwner* owner) : ZvJobImageData(owner, kRecordSize, "zvGlemoRGB2", &glemoMemFreeProc) {
  PreviewRules rules;
  rules.sourceInDestination = true;
  rules.narrowRegionAtFullSize = false;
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
