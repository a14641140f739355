// Edge-smoothing image data: the engine call of every rendering, the preview and the
// thumbnail source.
#include "frontends/glemo/glemo_image_data.h"

#include <algorithm>

#include "frontends/glemo/glemo_record.h"

namespace glemo {

MyImageData::MyImageData(ZvOwner* owner) : ZvImageData(owner, kRecordSize) {
  PreviewRules rules;
  rules.sourceInDestination = true;
  rules.narrowRegionAtFullSize = false;
  setPreviewRun("procImData Error", rules);
}

int MyImageData::procImData(const piParam* record, int pixelType, int width, int height, const void* src,
                            int srcRowBytes, void* dst, int dstRowBytes, int decimation, bool showProgress,
                            int /*runKind*/) {
  return callEngine<ZvGlemoRGB2Fn>("zvGlemoRGB2", record, [&](ZvGlemoRGB2Fn smooth) {
    PSJob job = programJob(pixelType, width, height, src, srcRowBytes, dst, dstRowBytes, decimation, showProgress,
                           progressUser(m_owner), &glemoMemFreeProc);
    const EngineArguments a = engineArgumentsFor(recordOf<Record>(record));
    return smooth(&job, a.mode, a.passes, a.thresholds, a.radius, a.weights, a.edgeRadius, a.edgeSharpness,
                  a.accent, a.edgeEps, a.texture, a.textureExponent, a.textureSize);
  });
}

std::unique_ptr<QImage> MyImageData::makeThumbImage(int thumbWidth, int thumbHeight, int largestFactor,
                                                    int* factor) {
  return centredThumb(thumbWidth, thumbHeight, std::min(factor ? *factor : 1, largestFactor));
}

}  // namespace glemo
