// JPEG-artefact image data: the engine call of every rendering and the preview.
#include "frontends/koblet/koblet_image_data.h"

#include "frontends/koblet/koblet_preview_region.h"
#include "frontends/koblet/koblet_record.h"

namespace koblet {

MyImageData::MyImageData(ZvOwner* owner) : ZvJobImageData(owner, kRecordSize, "zvEnhJpegRGB") {
  PreviewRules rules;
  // The engine's progress stops short of its total after the last tile.
  rules.endProgress = true;
  // At 1:1 the engine's tiles lie where the final pass lays them, so the preview is the result.
  rules.fullSizeRegion = [](const QRect& view, int w, int h, const piParam*) {
    return fullSizeRegionFor(view, w, h);
  };
  setPreviewRun("zvEnhJpegRGB Error", rules);
}

int MyImageData::runJob(ZvEnhJpegRGBFn filter, const piParam* record, PSJob* job, int /*runKind*/) {
  const EngineArguments a = engineArgumentsFor(recordOf<Record>(record));
  return filter(job, a.strength, a.subsampling, a.lumaShrink, a.lumaScale, a.edgeGain1, a.radius, a.edgeGain2,
                a.guideShrink, a.chroma1Shrink, a.chroma2Shrink, a.chromaScale, a.chromaRadius, a.chromaThreshold,
                a.saturation, a.grain);
}

}  // namespace koblet
