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
#include "zvenhlib/hu4/hu4_plane_layout.h"

namespace hushel {

namespace {

constexpr int kProgressTotal = 10000000;  // the engine replaces it with its own

int bytesPerPixel(int pixelType) { return pixelType == PS_RGB8 ? 3 : 6; }

// Pixels of the image beyond the view that a 1:1 preview's noise reduction sees on each
// side, so that the view's edges are denoised among their neighbours as in OK's pass (the
// planes' margins replicate the region's edges). Measured on noisy photographs: 32 pixels
// bring the view within the run-to-run spread of OK's randomised block matching; more
// buys little.
constexpr int kPreviewContext = 32;

// One axis of the preview region: [c0, c1) holding [v0, v1) with its context, grown to what
// the planes hold without widening their replicated margins (costs nothing) unless the
// image's end cuts it, laid so that every pixel lies on the planes' grid where OK's planes
// put it.
void alignedAxis(int v0, int v1, int length, int* c0, int* c1) {
  int from = v0 - kPreviewContext, to = v1 + kPreviewContext;
  const int lacking = (kHu4MinPlaneSide - kHu4PlaneMargin) - (to - from);
  if (lacking > 0) {
    from -= lacking / 2;
    to += lacking - lacking / 2;
  }
  if (from < 0) {
    to -= from;
    from = 0;
  }
  const int grid = kHu4PlaneGrid;
  const int whole = hu4ImageOffset(length);
  for (int start = from / grid * grid; start >= 0; start -= grid)
    for (int end = std::min(length, to); end <= length; ++end)
      if ((hu4ImageOffset(end - start) - start - whole) % grid == 0) {
        *c0 = start;
        *c1 = end;
        return;
      }
  *c0 = 0;
  *c1 = length;
}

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

QRect fullSizeRegionFor(const QRect& view, int width, int height) {
  const QRect v = view.normalized() & QRect(0, 0, width, height);
  if (v.isEmpty())
    return v;
  int x0, x1, y0, y1;
  alignedAxis(v.left(), v.right() + 1, width, &x0, &x1);
  alignedAxis(v.top(), v.bottom() + 1, height, &y0, &y1);
  return QRect(x0, y0, x1 - x0, y1 - y0);
}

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
  // The pyramid and the block matching see the image on the work planes' grid, so at 1:1
  // the engine filters the view with its context laid on OK's grid.
  rules.fullSizeRegion = [](const QRect& view, int w, int h, const piParam*) { return fullSizeRegionFor(view, w, h); };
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
