// JPEG-artefact image data: the engine call of every rendering and the preview.
#include "frontends/koblet/koblet_image_data.h"

#include <cstring>

#include "frontends/koblet/koblet_record.h"
#include "plugin/trace/zvtrace.h"

namespace koblet {

MyImageData::MyImageData(ZvOwner* owner) : ZvImageData(owner, kRecordSize) {}

int MyImageData::procImData(const piParam* record, int pixelType, int width, int height, const void* src,
                            int srcRowBytes, void* dst, int dstRowBytes, int decimation, bool showProgress,
                            int /*runKind*/) {
  TraceText("ZQ-MyImageData::procImData()", "begin");
  ZvImProc* holder = ZvImProc::instance();
  auto filter = holder ? holder->entry<ZvEnhJpegRGBFn>("zvEnhJpegRGB") : nullptr;
  if (!filter || !record)
    return -1;
  PSJob job = programJob(pixelType, width, height, src, srcRowBytes, dst, dstRowBytes, decimation, showProgress,
                         progressUser(m_owner));
  Record r;
  std::memcpy(r.values, record, sizeof r.values);
  const EngineArguments a = engineArgumentsFor(r);
  const int rc = filter(&job, a.strength, a.subsampling, a.lumaShrink, a.lumaScale, a.edgeGain1, a.radius,
                        a.edgeGain2, a.guideShrink, a.chroma1Shrink, a.chroma2Shrink, a.chromaScale, a.chromaRadius,
                        a.chromaThreshold, a.saturation, a.grain);
  TraceInt("ZQ-MyImageData::procImData() - end, rc", rc);
  return rc;
}

void MyImageData::doProc(const piParam* record) {
  TraceText("ZQ-MyImageData::doProc()", "begin");
  PreviewRules rules;
  // The engine's progress stops short of its total after the last tile.
  rules.endProgress = true;
  runPreview(record, "zvEnhJpegRGB Error", rules);
  TraceText("ZQ-MyImageData::doProc()", "end");
}

}  // namespace koblet
