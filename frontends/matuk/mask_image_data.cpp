// The mask model: edits of the mask plane through the engine, their undo steps and the
// partial rebuilds of the view image.
#include "frontends/matuk/mask_image_data.h"

#include <algorithm>
#include <new>

#include <QCoreApplication>

#include "ui/zv_dialogs.h"
#include "ui/zv_errors.h"
#include "ui/zv_image_data.h"

namespace matuk {

namespace {

// Turns user actions into engine calls on the shared mask plane, then records an undo step and
// repaints the part of the view that changed. Edits work within the selected region, or the whole
// image when there is none, and pass the engine coordinates relative to that region's corner. A
// brush stroke arrives as many line segments that only repaint; a final call with a negative width
// makes it one undo step. Fill all translates its class to a mask value here, where an unknown
// class counts as cut, while lines and flood fills pass the low byte of their value on.
unsigned char classValue(int trValue) {
  return trValue == TRIMAP_CLASS_KEEP ? TRIMAP_KEEP : trValue == TRIMAP_CLASS_COMPUTE ? TRIMAP_COMPUTE : TRIMAP_CUT;
}

// Edges are inclusive, so a single pixel (left equal to right) is valid.
bool valid(const QRect& r) { return r.left() <= r.right() && r.top() <= r.bottom(); }

QString translated(const char* text) { return QCoreApplication::translate("ZvImageData", text); }

}  // namespace

QRect localRecomputeBox(const QRect& changed, const QRect& image) {
  // right() - left() is one less than the width. A difference of 20 gives 42, raised to 64; 35
  // gives 72; 50 gives 102, cut to 82.
  const int mx = std::clamp(2 * (changed.right() - changed.left()) + 2, 64, 82);
  const int my = std::clamp(2 * (changed.bottom() - changed.top()) + 2, 64, 82);
  return changed.adjusted(-mx, -my, mx, my) & image;
}

ZvImageData::ZvImageData(ZvImProc& engine, ProgressDisplay* owner, QObject* parent)
    : QObject(parent), m_engine(engine), m_owner(owner) {}

ZvImageData::~ZvImageData() = default;

int ZvImageData::setImage(int width, int height, unsigned char* colourBits, int colourBytesPerLine,
                          unsigned char* maskBits, int maskBytesPerLine) {
  m_history.reset();
  m_colour.reset();
  m_mask.reset();
  m_view.reset();
  // This QImage constructor wraps the caller's buffer without copying, so the colour and mask
  // memory must outlive these images.
  m_colour = std::make_unique<QImage>(colourBits, width, height, colourBytesPerLine, QImage::Format_ARGB32);
  m_view = std::make_unique<QImage>(width, height, QImage::Format_ARGB32);
  if (m_view->isNull()) throw std::bad_alloc();
  m_mask = std::make_unique<QImage>(maskBits, width, height, maskBytesPerLine, QImage::Format_Grayscale8);
  m_roi = QRect(QPoint(0, 0), QPoint(width - 1, height - 1));
  m_history = std::make_unique<MaskHistory>(width, height);
  // The first push only sets the base state: status is still 0, and undo can return to it after
  // the next push.
  m_history->push(*m_mask);
  emit historyStatusChange(m_history->status());
  makeViewImage(imageRect());
  return 0;
}

QRect ZvImageData::workingRegion() const { return valid(m_roi) ? m_roi : imageRect(); }

void ZvImageData::makeViewImage(const QRect& rect) {
  if (!m_colour || !m_view) return;
  const QRect r = rect.normalized() & imageRect();
  if (!valid(r)) return;
  ::ZvImageData::copyImageRect(*m_colour, *m_view, r);
  // Outside this range of modes the view remains the plain colour copy made above.
  if (m_mode < SHOW_TRIMAP_OVERLAY || m_mode > SHOW_MASK) return;
  // The view pointer moves 4 bytes per pixel, the mask pointer 1, and both start at the
  // rectangle's top left corner.
  checkedEngineResult(m_engine.zvShowImageAlpha(m_view->scanLine(r.top()) + 4 * r.left(), int(m_view->bytesPerLine()),
                                                r.width(), r.height(), maskAt(r.left(), r.top()),
                                                int(m_mask->bytesPerLine()), m_engine.keepLevel, m_engine.cutLevel,
                                                m_mode, m_background));
}

void ZvImageData::redraw(QRect rect) {
  // The view image must be rendered before the signal, since directly connected receivers may
  // paint from it at once.
  makeViewImage(rect);
  emit updateView(rect);
}

void ZvImageData::pushAndReport() {
  m_history->push(*m_mask);
  emit historyStatusChange(m_history->status());
}

// A rectangle wholly outside the image becomes invalid here, and workingRegion then falls back to
// the whole image.
void ZvImageData::setRoi(QRect& rect) { m_roi = rect & imageRect(); }

void ZvImageData::modeChange(QRect& rect, int mode) {
  if (mode == m_mode) return;
  m_mode = mode;
  redraw(rect);
}

void ZvImageData::drawAlphaLine(QPoint& p0, QPoint& p1, int width, int trValue) {
  if (!m_mask) return;
  if (width == kDrawEndOfStroke) {
    pushAndReport();
    return;
  }
  if (width < kDrawEndOfStroke) {
    QRect changed;
    // The stroke has not been pushed yet, so the last stored state is the plane before it. compute
    // pushes the result, which makes stroke and recompute a single undo step.
    m_history->changedBox(changed, *m_mask, p1);
    if (!valid(changed)) return;
    const QRect saved = m_roi;
    m_local = 1;
    // compute takes its region and its local flag from these members, so the user's selection is
    // set aside and put back afterwards.
    m_roi = localRecomputeBox(changed, m_mask->rect());
    compute(0);
    m_local = 0;
    m_roi = saved;
    return;
  }
  const QRect region = workingRegion();
  checkedEngineResult(m_engine.zvDrawLine8u(maskAt(region.left(), region.top()), int(m_mask->bytesPerLine()),
                                            region.width(), region.height(), p0.x() - region.left(),
                                            p0.y() - region.top(), p1.x() - region.left(), p1.y() - region.top(),
                                            width, std::uint8_t(trValue & 0xFF)));
  // The repaint covers both end points plus the brush and a small margin. From (50, 40) to (60,
  // 40) with width 5, reach is 7 and the box spans x 43 to 67 and y 33 to 47.
  const int reach = width + 2;
  redraw(QRect(QPoint(std::min(p0.x(), p1.x()) - reach, std::min(p0.y(), p1.y()) - reach),
               QPoint(std::max(p0.x(), p1.x()) + reach, std::max(p0.y(), p1.y()) + reach)) &
         imageRect());
}

void ZvImageData::drawAlphaFlood(QPoint& p, int trValue) {
  if (!m_mask) return;
  const QRect region = workingRegion();
  if (!region.contains(p)) return;
  MaskRect out{};
  checkedEngineResult(m_engine.zvFloodFillAlpha(maskAt(region.left(), region.top()), int(m_mask->bytesPerLine()),
                                                region.width(), region.height(), p.x() - region.left(),
                                                p.y() - region.top(), m_engine.keepLevel, m_engine.cutLevel,
                                                std::uint8_t(trValue & 0xFF), 0, &out));
  // A fill that reports no changed area leaves no undo step.
  if (out.width < 1 || out.height < 1) return;
  pushAndReport();
  redraw(QRect(region.left() + out.x, region.top() + out.y, out.width, out.height) & imageRect());
}

void ZvImageData::setAlpha(int trValue) {
  if (!m_mask) return;
  const QRect region = workingRegion();
  const unsigned char v = classValue(trValue);
  // Filled row by row, because the region may be narrower than the plane and rows may carry
  // padding.
  for (int y = region.top(); y <= region.bottom(); ++y) std::fill_n(maskAt(region.left(), y), region.width(), v);
  pushAndReport();
  redraw(region);
}

void ZvImageData::setTrimapThreshold(int keepT, int cutT) {
  // Only the low byte is kept (300 becomes 44). Nothing is repainted here; the levels count from
  // the next engine call that receives them.
  m_engine.keepLevel = static_cast<unsigned char>(keepT & 0xFF);
  m_engine.cutLevel = static_cast<unsigned char>(cutT & 0xFF);
}

void ZvImageData::compute(int cmd) {
  if (cmd != 0 || !m_mask) return;
  QRect rect = m_roi;
  if (!valid(rect)) {
    rect = imageRect();
    // The whole image stands in for a missing region, and that is not a local recompute.
    m_local = 0;
  }
  const int result = m_engine.computeAlpha(rect, *m_colour, *m_mask, m_owner, m_local != 0);
  if (result == ZvImProc::kNothingToCompute)
    zvui::showBox(zvui::BoxKind::Information, QString(),
                  translated("<h3>Cannot Compute</h3><p>Please make sure you have marked enough pixels as KEEP (green) and "
                     "CUT (red) in the selected region."));
  else if (result == ZvImProc::kOutOfMemory)
    zvui::showBox(zvui::BoxKind::Information, QString(),
                  translated("<h3>Not Enough Memory</h3><p>There is not enough memory to compute the alpha of the "
                             "selected region."));
  else if (result == ZvImProc::kEngineError)
    zvui::showBox(zvui::BoxKind::Information, QString(),
                  translated("<h3>Unknow Engine Error</h3><p>Please contact Zelvo Labs support"));
  else if (result != ZvImProc::kComputed)
    throw ZvTextError("updateAlphaTrimap failed.");
  // Reached after the message boxes too, so a stroke awaiting its local recompute still gets its
  // undo step.
  pushAndReport();
  if (m_mode != 0) redraw(m_mask->rect());
}

void ZvImageData::historyRequest(int cmd) {
  if (!m_history) return;
  bool changed = false;
  switch (cmd) {
    case 0: m_history->reset(); break;
    case 1: m_history->push(*m_mask); break;
    case 2: changed = m_history->undo(*m_mask); break;
    case 3: changed = m_history->redo(*m_mask); break;
    default: break;
  }
  // Sent for each request, even when undo or redo found no state; the repaint below needs a state
  // to have been loaded.
  emit historyStatusChange(m_history->status());
  if (changed) redraw(imageRect());
}

void ZvImageData::requestUpdate(QRect& rect) {
  // The signal takes a non-const reference, so a copy protects the caller's rectangle.
  QRect r = rect.isNull() ? imageRect() : rect;
  redraw(r);
}

}  // namespace matuk
