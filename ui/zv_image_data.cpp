// The framework's image model: view composition, decimated region access, view modes
// and the parameter history.
#include "ui/zv_image_data.h"

#include <algorithm>
#include <cstring>

#include "plugin/trace/zvtrace.h"
#include "ui/zv_errors.h"
#include "ui/zv_improc.h"

namespace {

// Bytes of one packed three-channel host pixel: 3 samples of 2 bytes for PS_RGB16, else 3 of 1
// byte. An unknown type would count as 8-bit, so setImage rejects it first.
int hostBytesPerPixel(int pixelType) { return pixelType == PS_RGB16 ? 6 : 3; }

// Display value of a 16-bit host sample (0..32768).
inline unsigned char display16(unsigned short v) { return v < 32640 ? static_cast<unsigned char>(v >> 7) : 255; }

}  // namespace

// Reverses RGB into the order blue, green, red, alpha, which is how a Format_ARGB32 pixel lies in
// memory on a little-endian machine. Both strides are in bytes and independent, so row padding on
// either side is skipped and left untouched.
void rgb8ToQImage(int width, int height, const unsigned char* src, int srcRowBytes, unsigned char* dst,
                  int dstRowBytes) {
  for (int y = 0; y < height; ++y) {
    const unsigned char* s = src + static_cast<std::ptrdiff_t>(y) * srcRowBytes;
    unsigned char* d = dst + static_cast<std::ptrdiff_t>(y) * dstRowBytes;
    for (int x = 0; x < width; ++x) {
      d[4 * x + 0] = s[3 * x + 2];
      d[4 * x + 1] = s[3 * x + 1];
      d[4 * x + 2] = s[3 * x + 0];
      d[4 * x + 3] = 255;
    }
  }
}

// As rgb8ToQImage for 16-bit samples. srcRowBytes counts bytes although src points to shorts,
// hence the casts before the row offset is added. display16 halves the range by shifting: 16384
// becomes 128, and 32640 or more becomes 255.
void rgb16ToQImage(int width, int height, const unsigned short* src, int srcRowBytes, unsigned char* dst,
                   int dstRowBytes) {
  for (int y = 0; y < height; ++y) {
    const unsigned short* s = reinterpret_cast<const unsigned short*>(
        reinterpret_cast<const unsigned char*>(src) + static_cast<std::ptrdiff_t>(y) * srcRowBytes);
    unsigned char* d = dst + static_cast<std::ptrdiff_t>(y) * dstRowBytes;
    for (int x = 0; x < width; ++x) {
      d[4 * x + 0] = display16(s[3 * x + 2]);
      d[4 * x + 1] = display16(s[3 * x + 1]);
      d[4 * x + 2] = display16(s[3 * x + 0]);
      d[4 * x + 3] = 255;
    }
  }
}

ZvImageData::ZvImageData(ZvOwner* owner, int recordSize) : m_owner(owner), m_recordSize(std::max(0, recordSize)) {}

ZvImageData::~ZvImageData() { deallcateImage(); }

bool ZvImageData::doPreProc() { return true; }

// The failure text doubles as the switch: until setPreviewRun has supplied one, a run does
// nothing. Exceptions from runPreview pass through to the caller, and the closing trace line is
// then not written.
void ZvImageData::doProc(const piParam* record) {
  if (!m_previewFailureText)
    return;
  TraceText("ZQ-MyImageData::doProc()", "begin");
  runPreview(record, m_previewFailureText, m_previewRules);
  TraceText("ZQ-MyImageData::doProc()", "end");
}

// Only the pointer to the text is kept, so it must stay valid as long as this object may run
// previews; a string literal does.
void ZvImageData::setPreviewRun(const char* failureText, PreviewRules rules) {
  m_previewFailureText = failureText;
  m_previewRules = std::move(rules);
}

// The base has no filter. Its -1 counts as a failure in runPreview, which accepts only 1, so a
// product has to override this or render through its rules.
int ZvImageData::procImData(const piParam*, int, int, int, const void*, int, void*, int, int, bool, int) { return -1; }

// Shrinks the whole display image, where centredThumb crops its middle. A null factor or one below
// 2 means no reduction, and each side is kept at 1 pixel or more before scaling. Without an image
// the result is a null QImage, not a null pointer.
std::unique_ptr<QImage> ZvImageData::makeThumbImage(int, int, int, int* factor) {
  if (!m_image_p)
    return std::make_unique<QImage>();
  const int f = factor && *factor > 1 ? *factor : 1;
  const QSize size(std::max(1, width() / f), std::max(1, height() / f));
  return std::make_unique<QImage>(m_image_p->scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

// Source and destination must share one row stride and the host pixel type. Full quality is asked
// for even when decimation is above 1, unlike in runPreview.
int ZvImageData::procThumbData(const piParam* record, const void* src, void* dst, int width, int height,
                               int rowBytes, int decimation) {
  return procImData(record, m_pixelType, width, height, src, rowBytes, dst, rowBytes, decimation, false,
                    FullQuality);
}

bool ZvImageData::needsPostProcess() { return false; }

void ZvImageData::doPostProcess(unsigned char*, int, int, int) {}

// Takes on a new image without copying pixels: both the display bits and the host pixels stay the
// caller's and must outlive their use here. The view image is a new object, so a view that holds
// the old pointer needs the new one.
void ZvImageData::setImage(int width, int height, unsigned char* displayBits, int bytesPerLine,
                           unsigned char* hostPixels, int hostRowBytes, int pixelType) {
  // All checks come before anything is released, so a rejected call leaves the previous image and
  // history as they were.
  if (width < 1 || height < 1 || !displayBits || bytesPerLine < 4 * width || !hostPixels ||
      (pixelType != PS_RGB8 && pixelType != PS_RGB16) || hostRowBytes < width * hostBytesPerPixel(pixelType))
    throw ZvTextError("Unsupported image type");
  deallcateImage();
  m_image_p = std::make_unique<QImage>(displayBits, width, height, bytesPerLine, QImage::Format_ARGB32);
  m_viewImage_p = std::make_unique<QImage>(width, height, QImage::Format_ARGB32);
  m_hostPixels = hostPixels;
  m_hostRowBytes = hostRowBytes;
  m_pixelType = pixelType;
  m_roi = QRect(0, 0, width, height);
  // The view starts with whatever the display buffer holds now. If setup fills that buffer later,
  // the view image has to be composed again to show it.
  makeViewImage(m_roi, nullptr, false);
  m_history_p = std::make_unique<ParamHistory>(this, m_recordSize);
}

// Converts the host pixels at 1:1 into the display buffer that m_image_p wraps. It does not touch
// the view image; makeViewImage or requestUpdate brings the result there.
void ZvImageData::setup() {
  if (!m_image_p)
    return;
  TraceText("ZQ-ZvImageData::setup()", "begin");
  PSImage image{};
  image.type = m_pixelType;
  image.data = m_hostPixels;
  image.rowBytes = m_hostRowBytes;
  image.width = width();
  image.height = height();
  toDisplay(&image, m_image_p->bits(), static_cast<int>(m_image_p->bytesPerLine()), width(), height(), 1.0f);
  TraceText("ZQ-ZvImageData::setup()", "end");
}

// The source size is in image; width and height are the destination's, and scale is destination
// over source. The engine converts if there is one, otherwise the loop below does.
void ZvImageData::toDisplay(PSImage* image, unsigned char* bits, int bytesPerLine, int width, int height,
                            float scale) {
  if (ZvImProc* holder = ZvImProc::instance()) {
    holder->PS2QImage(m_owner ? m_owner->ownerWidget() : nullptr, image, bits, bytesPerLine, width, height, scale);
    return;
  }
  // No engine: nearest sampling of the source, plain conversion.
  const int bpp = hostBytesPerPixel(image->type);
  // Steps backwards from destination to source: at scale 2, destination row 5 reads source row 2.
  // The clamps matter when the sides do not divide evenly: 50 source columns shown as 101 at scale
  // 2 would ask for column 50 at the end, and get 49.
  const float inv = scale > 0.0f ? 1.0f / scale : 1.0f;
  for (int y = 0; y < height; ++y) {
    const int sy = std::min(image->height - 1, static_cast<int>(y * inv));
    const unsigned char* row = static_cast<const unsigned char*>(image->data) + static_cast<std::ptrdiff_t>(sy) * image->rowBytes;
    for (int x = 0; x < width; ++x) {
      const int sx = std::min(image->width - 1, static_cast<int>(x * inv));
      unsigned char* d = bits + static_cast<std::ptrdiff_t>(y) * bytesPerLine + 4 * x;
      if (image->type == PS_RGB16)
        rgb16ToQImage(1, 1, reinterpret_cast<const unsigned short*>(row + sx * bpp), 6, d, 4);
      else
        rgb8ToQImage(1, 1, row + sx * bpp, 3, d, 4);
    }
  }
}

// Copies host pixels, taking the top-left pixel of each step x step block without averaging. The
// rectangle must lie wholly inside the image; it is refused, not clipped. Bytes of out beyond the
// copied columns and rows keep their content.
bool ZvImageData::getInRectData(const QRect& rect, int step, void* out, int outRowBytes) const {
  if (!m_image_p || !m_hostPixels || !out || step < 1)
    return false;
  if (rect.left() < 0 || rect.top() < 0 || rect.right() >= width() || rect.bottom() >= height() ||
      rect.right() < rect.left() || rect.bottom() < rect.top())
    return false;
  // Incomplete blocks at the right and bottom are dropped: 10 columns at step 3 give 3 samples, at
  // offsets 0, 3 and 6. A step larger than the rectangle gives none, and the call still returns
  // true.
  const int count = (rect.right() - rect.left() + 1) / step;
  const int rows = (rect.bottom() - rect.top() + 1) / step;
  const int bpp = hostBytesPerPixel(m_pixelType);
  if (outRowBytes < count * bpp)
    return false;
  for (int i = 0; i < rows; ++i) {
    const unsigned char* src = m_hostPixels + static_cast<std::ptrdiff_t>(rect.top() + i * step) * m_hostRowBytes +
                               static_cast<std::ptrdiff_t>(rect.left()) * bpp;
    unsigned char* dst = static_cast<unsigned char*>(out) + static_cast<std::ptrdiff_t>(i) * outRowBytes;
    const std::ptrdiff_t srcStep = static_cast<std::ptrdiff_t>(step) * bpp;
    if (step == 1) {
      std::memcpy(dst, src, static_cast<std::size_t>(count) * bpp);
    } else if (bpp == 3) {
      for (int j = 0; j < count; ++j, src += srcStep, dst += 3) {
        dst[0] = src[0];
        dst[1] = src[1];
        dst[2] = src[2];
      }
    } else {
      for (int j = 0; j < count; ++j, src += srcStep, dst += 6)
        std::memcpy(dst, src, 6);
    }
  }
  return true;
}

// Copies between the same coordinates in both images, clipped to both. The factor 4 requires
// 32-bit formats on each side.
void ZvImageData::copyImageRect(const QImage& src, QImage& dst, const QRect& rect) {
  const QRect r = rect.normalized() & src.rect() & dst.rect();
  if (r.isEmpty())
    return;
  for (int y = r.top(); y <= r.bottom(); ++y)
    std::memcpy(dst.scanLine(y) + 4 * r.left(), src.constScanLine(y) + 4 * r.left(), 4 * static_cast<std::size_t>(r.width()));
}

// Composes one part of the view image in layers: the original, then the processed image in Preview
// mode, then the post-processing. Because the original is copied afresh each time, post-processing
// works in place without piling up. The processed image carries no position, so rect must start
// where its region started.
void ZvImageData::makeViewImage(const QRect& rect, const QImage* processed, bool postProcess) {
  if (!m_image_p || !m_viewImage_p)
    return;
  const QRect r = rect.normalized() & imageRect();
  TraceText("ZQ-ZvImageData::makeViewImage()", QStringLiteral("%1 %2 %3 %4")
                                                  .arg(r.left()).arg(r.top()).arg(r.width()).arg(r.height())
                                                  .toLatin1().constData());
  if (r.isEmpty())
    return;
  copyImageRect(*m_image_p, *m_viewImage_p, r);
  if (m_viewMode == Preview && processed && !processed->isNull()) {
    // The processed image overlays r from its top-left corner, never beyond r or itself.
    const QImage proc = processed->format() == QImage::Format_ARGB32 || processed->format() == QImage::Format_RGB32
                            ? *processed
                            : processed->convertToFormat(QImage::Format_ARGB32);
    const int cols = std::min(proc.width(), r.width());
    const int rows = std::min(proc.height(), r.height());
    for (int i = 0; i < rows; ++i)
      std::memcpy(m_viewImage_p->scanLine(r.top() + i) + 4 * r.left(), proc.constScanLine(i), 4 * static_cast<std::size_t>(cols));
  }
  if (postProcess)
    doPostProcess(m_viewImage_p->scanLine(r.top()) + 4 * r.left(), static_cast<int>(m_viewImage_p->bytesPerLine()),
                  r.width(), r.height());
}

// Drops all the images, the output buffer and the history. The display bits and host pixels belong
// to the caller and are not freed; m_hostPixels keeps its old value, and getInRectData and setup
// test m_image_p before using it.
void ZvImageData::deallcateImage() {
  TracePtr("ZQ-ZvImageData::deallcateImage() - image", m_image_p.get());
  m_image_p.reset();
  TracePtr("ZQ-ZvImageData::deallcateImage() - view image", m_viewImage_p.get());
  m_viewImage_p.reset();
  TracePtr("ZQ-ZvImageData::deallcateImage() - out data", m_outData_p.data());
  m_outData_p.clear();
  m_outData_p.shrink_to_fit();
  TracePtr("ZQ-ZvImageData::deallcateImage() - history", m_history_p.get());
  m_history_p.reset();
  TracePtr("ZQ-ZvImageData::deallcateImage() - processed image", m_procImage_p.get());
  m_procImage_p.reset();
}

// Like deallcateImage, but the output buffer stays allocated.
void ZvImageData::cleanup() {
  TracePtr("ZQ-ZvImageData::cleanup() - image", m_image_p.get());
  m_image_p.reset();
  m_viewImage_p.reset();
  m_history_p.reset();
  m_procImage_p.reset();
}

const piParam* ZvImageData::ownerParams() const { return m_owner ? m_owner->currentParams() : nullptr; }

// Cuts the thumbnail from the middle of the host image at the given decimation. For width 1000,
// thumbnail width 100 and decimation 4 it takes columns 300 to 699. An image 200 wide starts at
// column 0 and fills 50 columns, leaving the rest black.
std::unique_ptr<QImage> ZvImageData::centredThumb(int thumbWidth, int thumbHeight, int decimation) const {
  const int d = decimation;
  if (d < 1 || thumbWidth < 1 || thumbHeight < 1 || !m_image_p) {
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

// Opens a filter call in the trace and looks up the engine's function; the result is null when
// there is no engine, so callers must test it. endEngineCall closes the trace and hands the result
// code through.
QFunctionPointer ZvImageData::beginEngineCall(const char* exportName) {
  TraceText("ZQ-MyImageData::procImData()", "begin");
  const ZvImProc* holder = ZvImProc::instance();
  return holder ? holder->resolved(exportName) : nullptr;
}

int ZvImageData::endEngineCall(int result) {
  TraceInt("ZQ-MyImageData::procImData() - end, rc", result);
  return result;
}

// A null rectangle leaves the region null; it does not stand for the whole image, which is what
// setImage starts with.
void ZvImageData::setRoi(const QRect& rect) { m_roi = rect.normalized() & imageRect(); }

void ZvImageData::modeChange(const QRect& rect, int mode) {
  if (mode == m_viewMode)
    return;
  m_viewMode = mode;
  // The original is put back first, so the view image holds valid pixels even if the run below
  // stops early or throws.
  makeViewImage(rect, nullptr, needsPostProcess());
  if (m_viewMode == Preview) {
    // A stale result belongs to another region, so it is computed anew, and a finished run emits
    // updateView itself. Otherwise the cached processed image is overlaid without calling the
    // engine.
    if (m_stale) {
      doProc(ownerParams());
      return;
    }
    makeViewImage(rect, m_procImage_p.get(), needsPostProcess());
  }
  emit updateView(rect);
}

void ZvImageData::compute(int cmd) { (void)cmd; }

// Steps through the parameter history. Undo and redo recompute the preview first and then hand the
// record to the owner; if the run throws, the owner keeps its old parameters. The status signal
// goes out even when there is no history.
void ZvImageData::historyRequest(int cmd) {
  if (m_history_p) {
    switch (cmd) {
      case Push:
        m_history_p->push(ownerParams());
        break;
      case Undo:
      case Redo:
        if (cmd == Undo ? m_history_p->undo() : m_history_p->redo()) {
          // A copy: the run or the window may push while the record is in use.
          const QByteArray record(reinterpret_cast<const char*>(m_history_p->current()), m_recordSize);
          const auto* params = reinterpret_cast<const piParam*>(record.constData());
          doProc(params);
          if (m_owner)
            m_owner->setParams(params);
        }
        break;
      default:
        break;
    }
  }
  emit historyStatusChange(historyStatus());
}

// Recomposes a rectangle, null meaning the whole image. In Preview mode it also becomes the region
// to process, so that the run and the repaint cover the same pixels.
void ZvImageData::requestUpdate(const QRect& rect) {
  const QRect r = rect.isNull() ? imageRect() : rect;
  makeViewImage(r, nullptr, needsPostProcess());
  if (m_viewMode == Preview) {
    m_procRect = r.normalized() & imageRect();
    doProc(ownerParams());
  }
  emit updateView(r);
}

// Runs in any view mode. Outside Preview the result is not shown but is cached in m_procImage_p
// for a later modeChange.
void ZvImageData::doParamChanged(const piParam* record) { doProc(record); }

// Only records what the next run should cover; nothing is computed here. In Original mode the
// cached result is marked stale, so that switching to Preview recomputes it. A decimation below 1
// is accepted here and makes runPreview throw.
void ZvImageData::setInRectDec(const QRect& rect, int dec) {
  m_procRect = rect.normalized() & imageRect();
  m_decimation = dec;
  if (m_viewMode == Original)
    m_stale = true;
}

// Recomposes from the cached result without a new run, and applies doPostProcess whatever
// needsPostProcess says.
void ZvImageData::doPreviewModeChanged(const QRect& rect, int mode, int brightness) {
  (void)mode;
  (void)brightness;
  makeViewImage(rect, m_procImage_p.get(), true);
  emit updateView(rect);
}

// Clears the stale flag, so the next switch to Preview shows the cached image instead of running
// the filter.
void ZvImageData::setNeedsUpd() {
  // Without a processed image there is nothing cached to show: stay stale.
  if (m_procImage_p)
    m_stale = false;
}

// Rounds up to a multiple of 16 that is strictly larger than the pixel bytes: 100 pixels of 8-bit
// RGB take 300 bytes and get 304, while 16 pixels take 48 and get 64. Width 0 gives 16.
int ZvImageData::previewRowBytes(int pixelType, int width) {
  return (hostBytesPerPixel(pixelType) * std::max(0, width) / 16 + 1) * 16;
}

// Filters m_procRect at m_decimation, scales the result back to the region's size and shows it. A
// nested call, a missing image or an empty region ends quietly; failures throw. m_procImage_p and
// m_stale change only after success, so a failed run keeps the previous result.
void ZvImageData::runPreview(const piParam* record, const char* failureText, const PreviewRules& rules) {
  if (m_owner)
    m_owner->setStatusText(tr("processing..."));
  // Must be held before m_outData_p is touched: a nested run would reallocate the buffer that the
  // outer one is still using.
  BusyScope busy(*this);
  if (!busy.acquired()) {
    TraceText("ZQ-ZvImageData::runPreview()", "reentry blocked");
    return;
  }
  if (!m_image_p)
    return;
  const QRect region = m_procRect.normalized() & imageRect();
  const int w = std::min(region.width(), width());
  const int h = std::min(region.height(), height());
  int d = m_decimation;
  if (d < 1)
    throw ZvTextError("getInRectData failure");
  if (w < 1 || h < 1)
    return;  // no part of the image to process
  // A region 5 pixels wide at decimation 8 would give 0 columns. The rules decide between skipping
  // the run and processing at full size; setting d to 1 also brings the full-size rules below into
  // play.
  if (w / d < 1 || h / d < 1) {
    if (!rules.narrowRegionAtFullSize) {
      m_outRowBytes = previewRowBytes(m_pixelType, w / d);
      TraceText("ZQ-ZvImageData::runPreview()", "region narrower than the decimation");
      return;
    }
    d = 1;
  }
  // The output buffer lives only during the run, whatever way it ends.
  struct OutRelease {
    std::vector<unsigned char>& buf;
    ~OutRelease() {
      buf.clear();
      buf.shrink_to_fit();
    }
  } release{m_outData_p};
  // What the engine filters: the region, at 1:1 the product's wider one, or at 1:1 the
  // whole image as the engine itself reads it.
  QRect source = region;
  int rc = 0;
  bool rendered = false;
  if (d == 1 && rules.renderFullSize) {
    m_outRowBytes = previewRowBytes(m_pixelType, w);
    m_outData_p.assign(static_cast<std::size_t>(h + 1) * m_outRowBytes, 0);
    // If the product declines, the ordinary path below starts over and overwrites both the buffer
    // and rc. If it renders, source is still region, so the crop offset further down is zero.
    rendered = rules.renderFullSize(record, region, m_outData_p.data(), m_outRowBytes, &rc);
  }
  if (!rendered) {
    if (d == 1 && rules.fullSizeRegion) {
      const QRect wider = rules.fullSizeRegion(region, width(), height(), record) & imageRect();
      // A wider region is used only if it still contains the requested one after clipping;
      // otherwise the crop below would start outside the buffer.
      if (wider.contains(region))
        source = wider;
    }
    const int ow = source.width() / d;
    const int oh = source.height() / d;
    m_outRowBytes = previewRowBytes(m_pixelType, ow);
    m_outData_p.assign(static_cast<std::size_t>(oh + 1) * m_outRowBytes, 0);
    std::vector<unsigned char> in(static_cast<std::size_t>(oh) * m_outRowBytes);
    if (!getInRectData(source, d, in.data(), m_outRowBytes))
      throw ZvTextError("getInRectData failure");
    // For filters that expect the source already in the destination. It fits because the output
    // has the same stride and one row more than the input.
    if (rules.sourceInDestination) {
      TraceInt("ZQ - procInRect()-inData to outData", oh);
      std::memcpy(m_outData_p.data(), in.data(), in.size());
      TraceText("ZB - procInRect()-inData to outData", "copied");
    }
    rc = procImData(record, m_pixelType, ow, oh, in.data(), m_outRowBytes, m_outData_p.data(), m_outRowBytes, d, true,
                    d > 1 ? DecimatedPreview : FullQuality);
  }
  const int rowBytes = m_outRowBytes;
  // Only 1 means success. The product may report the code in its own way first; the exception
  // follows once that returns.
  if (rc != 1) {
    if (rules.reportFailure)
      rules.reportFailure(rc);
    throw ZvTextError(failureText);
  }
  auto processed = std::make_unique<QImage>(w, h, QImage::Format_ARGB32);
  PSImage image{};
  image.type = m_pixelType;
  // Skips the margin of a wider source: with source.left 90 and region.left 100, 8-bit pixels
  // start 30 bytes into the row. The offsets need no division by d, since source differs from
  // region only at 1:1.
  image.data = m_outData_p.data() + static_cast<std::ptrdiff_t>(region.top() - source.top()) * rowBytes +
               static_cast<std::ptrdiff_t>(region.left() - source.left()) * hostBytesPerPixel(m_pixelType);
  image.rowBytes = rowBytes;
  image.width = w / d;
  image.height = h / d;
  // The smaller ratio is used for both axes. A 100 x 50 region at decimation 3 gives 33 x 16, with
  // ratios 3.03 and 3.125, so 3.03 is taken and the last rows repeat through the clamp in
  // toDisplay.
  const float scale = std::min(static_cast<float>(w) / image.width, static_cast<float>(h) / image.height);
  toDisplay(&image, processed->bits(), static_cast<int>(processed->bytesPerLine()), w, h, scale);
  m_procImage_p = std::move(processed);
  // The same region that was processed is passed, so the overlay lands exactly on its own pixels.
  makeViewImage(region, m_procImage_p.get(), needsPostProcess());
  m_stale = false;
  if (rules.endProgress && m_owner)
    m_owner->showProgress(100, 100);
  emit updateView(region);
}
