// Noise image data: the engine call, the preview, thumbnails and preview modes.
#include "frontends/hushel/hushel_image_data.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include <QCoreApplication>

#include "frontends/hushel/hushel_binding.h"
#include "frontends/hushel/hushel_record.h"
#include "plugin/trace/zvtrace.h"
#include "ui/zv_dialogs.h"
#include "ui/zv_errors.h"
#include "ui/zv_improc.h"
#include "ui/zv_presets.h"

namespace hushel {

namespace {

constexpr int kProgressTotal = 10000000;  // the engine replaces it with its own

int bytesPerPixel(int pixelType) { return pixelType == PS_RGB8 ? 3 : 6; }

void showEngineError(int rc) {
  zvui::BoxRequest box;
  box.kind = zvui::BoxKind::Critical;
  box.text = QStringLiteral("Proc Engine Error - %1").arg(rc);
  box.informativeText = QCoreApplication::translate(
      "ZvImageData",
      "<p>The program has encountered an unexpected error, \nplease contact Zelvo customer support with this error "
      "code.");
  zvui::showBox(box);
}

}  // namespace

int progressDialogProc(int done, int total, void* user) {
  auto* window = user ? dynamic_cast<NoiseWindowLink*>(static_cast<ZvOwner*>(user)) : nullptr;
  return window ? window->showProcessProgress(done, total) : 1;
}

PostProcessSettings postProcessSettings(int previewMode, int brightness) {
  static constexpr int kEngineModes[5] = {0, 1, 2, 4, 3};
  int level = brightness == 1 ? 100 : brightness == 2 ? 160 : 0;
  if (previewMode > 1)
    level /= 4;
  const int mode = previewMode >= 0 && previewMode < 5 ? kEngineModes[previewMode] : previewMode;
  return {mode, level};
}

MyImageData::MyImageData(ZvOwner* owner, NoiseWindowLink* window)
    : ZvImageData(owner, kRecordSize), m_window(window) {
  PreviewRules rules;
  rules.narrowRegionAtFullSize = false;
  rules.reportFailure = &showEngineError;
  rules.endProgress = true;
  setPreviewRun("ProcEngine Error", rules);
}

int MyImageData::reduceNoise(const piParam* record, int pixelType, int width, int height, const void* src,
                             int srcRowBytes, void* dst, int dstRowBytes, int decimation, bool showProgress,
                             int dialogFlag) {
  return callEngine<ZvHushelHu4Fn>("zvHushelHu4", record, [&](ZvHushelHu4Fn reduce) {
    if (!dst)
      return -1;
    if (src && src != dst) {
      const std::size_t rowBytes = std::size_t(width) * std::size_t(bytesPerPixel(pixelType));
      for (int y = 0; y < height; ++y)
        std::memcpy(static_cast<unsigned char*>(dst) + std::ptrdiff_t(y) * dstRowBytes,
                    static_cast<const unsigned char*>(src) + std::ptrdiff_t(y) * srcRowBytes, rowBytes);
    }
    const EngineArguments a = engineArgumentsFor(recordOf<Record>(record));
    PSImage image{};
    image.type = pixelType;
    image.data = dst;
    image.rowBytes = dstRowBytes;
    image.width = width;
    image.height = height;
    image.pad1 = decimation;  // not read by the engine
    ProgressInfo progress{};
    progress.stageEnd = 0;
    progress.total = kProgressTotal;
    progress.user = progressUser(m_owner);
    progress.callback = !showProgress ? nullptr : dialogFlag ? &progressDialogProc : &progressProc;
    const Hu4NoiseEstimate noise = engineNoise(a.levels);
    return reduce(&progress, &image, &noise, a.lumaSmooth, a.deblur, a.medianMode, a.chromaAmount, a.grain,
                  a.qualityMode);
  });
}

int MyImageData::procImData(const piParam* record, int pixelType, int width, int height, const void* src,
                            int srcRowBytes, void* dst, int dstRowBytes, int decimation, bool showProgress,
                            int /*runKind*/) {
  return reduceNoise(record, pixelType, width, height, src, srcRowBytes, dst, dstRowBytes, decimation, showProgress,
                     0);
}

std::unique_ptr<QImage> MyImageData::makeThumbImage(int w, int h, int maxDecimation, int* decimation) {
  return centredThumb(w, h, std::min(decimation ? *decimation : maxDecimation, maxDecimation));
}

bool MyImageData::needsPostProcess() {
  return m_window && (m_window->checkedPreviewMode() > 0 || m_window->checkedBrightness() > 0);
}

void MyImageData::doPostProcess(unsigned char* bits, int bytesPerLine, int w, int h) {
  if (!m_window || w < 1 || h < 1)
    return;
  ZvImProc* holder = ZvImProc::instance();
  auto autoLevel = holder ? holder->entry<ZvRGB2YCbCrAutoLevelFn>("zvRGB2YCbCrAutoLevel") : nullptr;
  const int rowBytes = previewRowBytes(PS_RGB8, w);
  std::vector<unsigned char> rgb(std::size_t(rowBytes) * std::size_t(h));
  qImageToRgb8(w, h, bits, bytesPerLine, rgb.data(), rowBytes);
  const PostProcessSettings p = postProcessSettings(m_window->checkedPreviewMode(), m_window->checkedBrightness());
  const int rc = autoLevel ? autoLevel(rgb.data(), rowBytes, w, h, p.mode, p.level) : 0;
  if (rc != 1) {
    TraceInt("ZQ-MyImageData::doPostProcess(), error RC", rc);
    throw ZvTextError("zvRGB2YCbCrAutoLevel error");
  }
  rgb8ToQImage(w, h, rgb.data(), rowBytes, bits, bytesPerLine);
}

}  // namespace hushel
