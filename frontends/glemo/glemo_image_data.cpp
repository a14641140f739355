// Edge-smoothing image data: the engine call of every rendering, the preview and the
// thumbnail source.
#include "frontends/glemo/glemo_image_data.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "frontends/glemo/glemo_record.h"
#include "plugin/trace/zvtrace.h"
#include "ui/zv_errors.h"

namespace glemo {

MyImageData::MyImageData(ZvOwner* owner) : ZvImageData(owner, kRecordSize) {}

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

void MyImageData::doProc(const piParam* record) {
  TraceText("ZQ-MyImageData::doProc()", "begin");
  PreviewRules rules;
  rules.sourceInDestination = true;
  rules.narrowRegionAtFullSize = false;
  runPreview(record, "procImData Error", rules);
  TraceText("ZQ-MyImageData::doProc()", "end");
}

std::unique_ptr<QImage> MyImageData::makeThumbImage(int thumbWidth, int thumbHeight, int largestFactor,
                                                    int* factor) {
  const int d = std::min(factor ? *factor : 1, largestFactor);
  if (d <= 0 || thumbWidth <= 0 || thumbHeight <= 0 || !displayImage()) {
    TraceText("ZB:DoProc() - getInRectData", "failure");
    throw ZvTextError("getInRectData failure");
  }
  const int x0 = std::max(0, (width() - thumbWidth * d) / 2);
  const int y0 = std::max(0, (height() - thumbHeight * d) / 2);
  const QRect rect(QPoint(x0, y0), QPoint(x0 + std::min(thumbWidth * d, width()) - 1,
                                          y0 + std::min(thumbHeight * d, height()) - 1));
  const int rowBytes = previewRowBytes(m_pixelType, thumbWidth);
  // Zeroed: an image smaller than the thumbnail leaves black, never old memory.
  std::vector<unsigned short> buffer((std::size_t(rowBytes) * std::size_t(thumbHeight) + 1) / 2, 0);
  if (!getInRectData(rect, d, buffer.data(), rowBytes)) {
    TraceText("ZB:DoProc() - getInRectData", "failure");
    throw ZvTextError("getInRectData failure");
  }
  auto thumb = std::make_unique<QImage>(thumbWidth, thumbHeight, QImage::Format_ARGB32);
  if (m_pixelType == PS_RGB16)
    rgb16ToQImage(thumbWidth, thumbHeight, buffer.data(), rowBytes, thumb->bits(), int(thumb->bytesPerLine()));
  else
    rgb8ToQImage(thumbWidth, thumbHeight, reinterpret_cast<const unsigned char*>(buffer.data()), rowBytes,
                 thumb->bits(), int(thumb->bytesPerLine()));
  return thumb;
}

}  // namespace glemo
