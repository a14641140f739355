// JPEG-artefact image data: the engine call of every rendering and the preview.
#include "frontends/koblet/koblet_image_data.h"


#include "frontends/koblet/koblet_record.h"

namespace koblet {

MyImageData::MyImageData(ZvOwner* owner) : ZvImageData(owner, kRecordSize) {
  PreviewRules rules;
  // The engine's progress stops short of its total after the last tile.
  rules.endProgress = true;
  setPreviewRun("zvEnhJpegRGB Error", rules);
}

int MyImageData::procImData(const piParam* record, int pixelType, int width, int height, const void* src,
                            int srcRowBytes, void* dst, int dstRowBytes, int decimation, bool showProgress,
                            int /*runKind*/) {
  return callEngine<ZvEnhJpegRGBFn>("zvEnhJpegRGB", record, [&](ZvEnhJpegRGBFn filter) {
    PSJob job = programJob(pixelType, width, height, src, srcRowBytes, dst, dstRowBytes, decimation, showProgress,
                           progressUser(m_owner));
    const EngineArguments a = engineArgumentsFor(recordOf<Record>(record));
    return filter(&job, a.strength, a.subsampling, a.lumaShrink, a.lumaScale, a.edgeGain1, a.radius, a.edgeGain2,
                  a.guideShrink, a.chroma1Shrink, a.chroma2Shrink, a.chromaScale, a.chromaRadius,
                  a.chromaThreshold, a.saturation, a.grain);
  });
}

}  // namespace koblet
