// Detail image data: the decomposition at start, the engine call of every rendering,
// the preview and the thumbnails.
#include "frontends/finora/finora_image_data.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "frontends/finora/finora_record.h"
#include "plugin/trace/zvtrace.h"
#include "ui/zv_errors.h"
#include "ui/zv_tile_aligned_region.h"

namespace finora {

namespace {

// The decomposition settings of the program.
const float kLambda[3] = {0.1f, 0.6f, 3.2f};
const float kAlpha[3] = {1.2f, 1.2f, 1.2f};
const float kOverlap[3] = {0.1f, 0.17f, 0.3f};
constexpr int kBlockSize = 384;
constexpr int kCancelled = -2;

}  // namespace

int preProcProgressProc(int done, int total, void* window) {
  return window ? static_cast<PreProcessProgress*>(window)->showPreProcessProgress(done, total, true) : 1;
}

MyImageData::MyImageData(ZvOwner* owner, PreProcessProgress* window)
    : ZvImageData(owner, kRecordSize), m_window(window) {}

MyImageData::~MyImageData() {
  ZvImProc* holder = ZvImProc::instance();
  if (m_procObj_p && holder)
    if (auto release = holder->entry<ZvFinoraFreeFn>("zvFinoraFree"))
      release(m_procObj_p);
  m_procObj_p = nullptr;
}

bool MyImageData::doPreProc() {
  TraceText("ZQ-MyImageData::doPreProc()", "begin");
  ZvImProc* holder = ZvImProc::instance();
  auto create = holder ? holder->entry<ZvFinoraCreateFn>("zvFinoraCreate") : nullptr;
  if (!create)
    throw ZvTextError("zvFinoraCreate fails");
  const EngineCallbacks callbacks{nullptr, nullptr, nullptr, &preProcProgressProc, m_window};
  const PSImage source{m_pixelType, 0, m_hostPixels, m_hostRowBytes, width(), height(), 0};
  int status = 0;
  TraceText("ZQ-MyImageData::doPreProc(), zvFinoraCreate", "begin");
  m_procObj_p = create(&callbacks, &source, 0, kLambda, kAlpha, kBlockSize, kOverlap, &status);
  TracePtr("ZQ-MyImageData::doPreProc(), zvFinoraCreate - end", m_procObj_p);
  if (m_procObj_p) {
    TraceText("ZQ-MyImageData::doPreProc()", "end");
    return true;
  }
  // Only the user's cancel ends the run quietly; a failure (or a busy engine) must reach
  // the host as one, with its message.
  if (status == kCancelled) {
    TraceText("ZQ-MyImageData::doPreProc(), end", "cancelled");
    return false;
  }
  TraceInt("ZQ-MyImageData::doPreProc(), status", status);
  throw ZvTextError("zvFinoraCreate fails");
}

int MyImageData::procImData(const piParam* record, int pixelType, void* out, int width, int height, int rowBytes,
                            int decimation, const ProcRect* rect, bool showProgress) {
  (void)decimation;  // carried by rect
  return callEngine<ZvFinoraProcFn>("zvFinoraProc", record, [&](ZvFinoraProcFn proc) {
    const EngineCallbacks callbacks{nullptr, nullptr, nullptr, showProgress ? &progressProc : nullptr,
                                    progressUser(m_owner)};
    const PSImage image{pixelType, 0, static_cast<unsigned char*>(out), rowBytes, width, height, 0};
    const ProcArguments a = procArgumentsFor(recordOf<Record>(record));
    return proc(m_procObj_p, &callbacks, &image, rect, a.details, a.boosts, a.brightness, a.contrast,
                a.protectShadow, a.protectHighlight, a.colorToTone, a.saturation, a.saturationBoost, a.hue,
                a.deblurRadius, a.deblurIterations);
  });
}

QRect fullSizeRegionFor(const QRect& view, int width, int height) {
  const ZvTiling tiles[] = {{FINORA_RENDER_TILE, FINORA_RENDER_OVERLAP}};
  return zvTileAlignedRegion(view, width, height, tiles);
}

void MyImageData::doProc(const piParam* record) {
  TraceText("ZQ-MyImageData::doProc()", "begin");
  m_owner->setStatusText(QStringLiteral("processing..."));
  if (!m_procObj_p) {
    TraceText("ZQ-MyImageData::doProc(), end", "m_procObj_p=NULL");
    return;
  }
  BusyScope busy(*this);
  if (!busy.acquired()) {
    TraceText("ZQ-MyImageData::doProc(), end", "reentry blocked");
    return;
  }
  const int d = std::max(1, m_decimation);
  const int W = m_procRect.right() - m_procRect.left() + 1;
  const int H = m_procRect.bottom() - m_procRect.top() + 1;
  const int w = W / d, h = H / d;
  // A region narrower or shorter than the decimation has nothing to render.
  if (w <= 0 || h <= 0) {
    TraceText("ZQ-MyImageData::doProc(), end", "empty region");
    return;
  }
  // At 1:1 the engine renders a region whose tiles lie where OK's pass lays them (the
  // deblur sees each tile as a whole), and the view is cut out of it.
  QRect rendered = m_procRect;
  if (d == 1) {
    const QRect wider = fullSizeRegionFor(m_procRect, width(), height());
    if (wider.contains(m_procRect))
      rendered = wider;
  }
  const int rw = rendered.width() / d, rh = rendered.height() / d;
  const int rowBytes = m_pixelType == PS_RGB8 ? ((3 * rw + 1) & ~1) : 6 * rw;
  // Zeroed: whatever the engine leaves unwritten shows black, never old memory.
  std::vector<unsigned char> buffer(std::size_t(rowBytes) * std::size_t(rh), 0);
  const ProcRect region{rendered.left() / d, rendered.top() / d, rw, rh, d};
  TraceText("ZQ-MyImageData::doProc(), rect and dec",
            QString::asprintf("%d %d %d %d %d", region.x, region.y, region.width, region.height, region.decimation)
                .toLocal8Bit()
                .constData());
  if (procImData(record, m_pixelType, buffer.data(), rw, rh, rowBytes, d, &region, true) != 1)
    throw ZvTextError("zvFinoraProc Error");
  m_procImage_p = std::make_unique<QImage>(W, H, QImage::Format_ARGB32);
  const float scale = std::min(float(W) / float(w), float(H) / float(h));
  const int bytesPerPixel = m_pixelType == PS_RGB8 ? 3 : 6;
  unsigned char* first = buffer.data() + std::ptrdiff_t(m_procRect.top() - rendered.top()) * rowBytes +
                         std::ptrdiff_t(m_procRect.left() - rendered.left()) * bytesPerPixel;
  PSImage image{m_pixelType, 0, first, rowBytes, w, h, 0};
  TraceText("ZQ-MyImageData::doProc(), PSImage2QImage()", "begin");
  toDisplay(&image, m_procImage_p->bits(), int(m_procImage_p->bytesPerLine()), W, H, scale);
  TraceText("ZQ-MyImageData::doProc(), PSImage2QImage()", "end");
  makeViewImage(m_procRect, m_procImage_p.get(), needsPostProcess());
  m_stale = false;
  emit updateView(m_procRect);
  TraceText("ZQ-MyImageData::doProc()", "end");
}

int MyImageData::procThumbData(const piParam* record, const void* /*src*/, void* dst, int width, int height,
                               int rowBytes, int decimation) {
  const ProcRect rect{0, 0, width, height, decimation};
  return procImData(record, m_pixelType, dst, width, height, rowBytes, decimation, &rect, false);
}

}  // namespace finora
