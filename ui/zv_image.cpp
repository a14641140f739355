// The image view: scale and offsets, the mapping between widget and image pixels, the
// clamping that keeps the image centred or edge to edge, painting with the selection,
// and the line, flood-fill, select and hand gestures.
#include "ui/zv_image.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPen>
#include <QResizeEvent>
#include <QTimer>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "ui/zv_numeric.h"

namespace {

// Event positions may be fractional on scaled screens; the view works on whole
// device-independent pixels.
QPoint eventPoint(const QMouseEvent* event) {
  const QPointF p = event->position();
  return QPoint(zvRound(p.x()), zvRound(p.y()));
}

// The rectangle spanned by two corners in any order. QRect::normalized() is no use
// here: it treats a reversed rectangle as a negative size and moves its corners.
QRect spanned(const QPoint& a, const QPoint& b) {
  return QRect(QPoint(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
               QPoint(std::max(a.x(), b.x()), std::max(a.y(), b.y())));
}

// A run of wheel pans ends when the wheel has been still this long; the preview is made
// once for where the run stopped.
constexpr int kWheelSettleMs = 150;
constexpr int kWheelNotch = 120;
// Widget pixels per wheel line, as Qt's scroll areas step.
constexpr int kWheelLinePixels = 20;

}  // namespace

ZvImage::ZvImage(const QImage* image, QWidget* parent) : QFrame(parent), m_image(image) {
  setBackgroundRole(QPalette::Light);
  setAutoFillBackground(true);
  m_wheelSettle = new QTimer(this);
  m_wheelSettle->setSingleShot(true);
  m_wheelSettle->setInterval(kWheelSettleMs);
  connect(m_wheelSettle, &QTimer::timeout, this, &ZvImage::viewChanged);
}

void ZvImage::setImage(const QImage* image) {
  m_image = image;
  m_selection = QRect();
  const double fit = fitScale();
  if (fit > m_scale)
    setScale(fit);
  clampOffsets();
  update();
}

QRect ZvImage::imageRect() const {
  if (!m_image || m_image->isNull())
    return QRect();
  return QRect(0, 0, m_image->width(), m_image->height());
}

int ZvImage::scaledWidth() const { return m_image ? zvRound(m_image->width() * m_scale) : 0; }
int ZvImage::scaledHeight() const { return m_image ? zvRound(m_image->height() * m_scale) : 0; }

double ZvImage::fitScale() const {
  if (!m_image || m_image->isNull())
    return 1.0;
  // A frame not laid out yet counts as one pixel, so that the scale stays positive;
  // the first real resize fits again.
  const double fw = std::max(width(), 1);
  const double fh = std::max(height(), 1);
  return std::min({fw / m_image->width(), fh / m_image->height(), 1.0});
}

int ZvImage::decimationForScale(double scale) {
  if (!(scale > 0.0) || scale >= 1.0)
    return 1;
  const double inverse = 1.0 / scale;
  if (inverse >= 1e9)
    return 1000000000;
  return std::max(1, static_cast<int>(inverse));
}

// The stop at 100 % applies only from outside setScale's tolerance of 0.001: a scale
// a hair away from 1 would otherwise be sent to 1 again and again and never move.
double ZvImage::zoomInScale(double s) {
  if (!(s < kMaxScale))
    return s;
  const double n = s * kZoomStep;
  return (s < 1.0 - kScaleTolerance && n > 1.0) ? 1.0 : n;
}

double ZvImage::zoomOutScale(double s, double fit) {
  if (!(s > fit))
    return s;
  const double n = s / kZoomStep;
  return (s > 1.0 + kScaleTolerance && n < 1.0) ? 1.0 : n;
}

double ZvImage::wholeZoomInScale(double s) { return s < 1.0 ? 1.0 : s + 1.0; }

double ZvImage::wholeZoomOutScale(double s) { return (s > 1.0 && s < 2.0) ? 1.0 : s - 1.0; }

QPoint ZvImage::imageToWidget(const QPoint& p) const {
  return QPoint(zvRound(p.x() * m_scale) + m_offsetX, zvRound(p.y() * m_scale) + m_offsetY);
}

QPoint ZvImage::widgetToImage(const QPoint& p) const {
  return QPoint(zvRound((p.x() - m_offsetX) / m_scale), zvRound((p.y() - m_offsetY) / m_scale));
}

QRect ZvImage::widgetRectOf(const QRect& r) const {
  // The far corner's pixel covers about one scale step beyond its mapped position.
  return QRect(imageToWidget(r.topLeft()), imageToWidget(r.bottomRight() + QPoint(1, 1)) - QPoint(1, 1));
}

void ZvImage::setScale(double x) {
  // Keep the centre of the visible area where it is on the screen.
  const QRect r = getViewRect();
  const QPoint centre(zvRound((r.left() + r.right()) * 0.5), zvRound((r.top() + r.bottom()) * 0.5));
  setScaleAt(x, imageToWidget(centre));
}

void ZvImage::setScaleAt(double x, const QPoint& c) {
  if (std::isnan(x) || std::fabs(x - m_scale) <= kScaleTolerance)
    return;
  const double fit = fitScale();
  if (x <= fit)
    x = fit;
  else if (x > kMaxScale)
    x = kMaxScale;

  const double k = x / m_scale;
  m_offsetX = c.x() + zvRound((m_offsetX - c.x()) * k);
  m_offsetY = c.y() + zvRound((m_offsetY - c.y()) * k);

  m_scale = x;
  clampOffsets();
  update();
  emit viewRectChanged(getViewRect(), decimationForScale(m_scale));
  scaleChanged();
}

void ZvImage::scaleChanged() {
  if (m_toolMode == LineTool)
    setCursor(Qt::ArrowCursor);
}

void ZvImage::clampOffsets() {
  const int sw = scaledWidth();
  const int sh = scaledHeight();
  const int fw = width();
  const int fh = height();
  if (sw < fw) {
    m_offsetX = (fw - sw) / 2;
  } else {
    m_offsetX = std::max(m_offsetX, fw - sw);
    m_offsetX = std::min(m_offsetX, 0);
  }
  if (sh < fh) {
    m_offsetY = (fh - sh) / 2;
  } else {
    m_offsetY = std::max(m_offsetY, fh - sh);
    m_offsetY = std::min(m_offsetY, 0);
  }
  emit viewRectChanged(getViewRect(), decimationForScale(m_scale));
}

QRect ZvImage::getViewRect() const {
  const QRect bounds = imageRect();
  if (bounds.isEmpty())
    return QRect();
  const int a = std::max(m_offsetX, 0);
  const int b = std::max(m_offsetY, 0);
  const int visibleWidth = std::min(width() - a, scaledWidth());
  const int visibleHeight = std::min(height() - b, scaledHeight());
  if (visibleWidth < 1 || visibleHeight < 1)
    return QRect();
  const QRect r(widgetToImage(QPoint(a, b)), widgetToImage(QPoint(a + visibleWidth - 1, b + visibleHeight - 1)));
  // Above 100 % the last widget column can round to one pixel past the image.
  return r & bounds;
}

void ZvImage::updateView(const QRect& rect) {
  if (rect.isNull())
    return;
  // Smooth scaling spreads a pixel over its neighbours' area as well.
  const int margin = static_cast<int>(std::ceil(m_scale)) + 1;
  update(widgetRectOf(spanned(rect.topLeft(), rect.bottomRight())).adjusted(-margin, -margin, margin, margin));
}

QPoint ZvImage::panBy(const QPoint& d) {
  const QPoint shift(zvRound(d.x() * m_scale), zvRound(d.y() * m_scale));
  m_offsetX += shift.x();
  m_offsetY += shift.y();
  clampOffsets();
  update();
  return shift;
}

void ZvImage::updateOrigPositionWithOffset(const QPoint& offset) { panBy(offset); }

void ZvImage::setAutoComp(bool bAuto) { m_autoComp = bAuto; }

void ZvImage::paintEvent(QPaintEvent* event) {
  QFrame::paintEvent(event);
  const QRect bounds = imageRect();
  if (bounds.isEmpty())
    return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);

  const QRect e = event->rect();
  const QRectF source((e.x() - m_offsetX) / m_scale, (e.y() - m_offsetY) / m_scale, e.width() / m_scale,
                      e.height() / m_scale);
  // Only the part of the exposed area that shows the image is drawn; the rest keeps
  // the background.
  const QRectF clipped = source & QRectF(bounds);
  if (!clipped.isEmpty()) {
    const QRectF target(e.x() + (clipped.x() - source.x()) * m_scale, e.y() + (clipped.y() - source.y()) * m_scale,
                        clipped.width() * m_scale, clipped.height() * m_scale);
    painter.drawImage(target, *m_image, clipped);
  }

  if (m_selection.width() > 3 && m_selection.height() > 3) {
    const QRect r(imageToWidget(m_selection.topLeft()), imageToWidget(m_selection.bottomRight()));
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::black, 1, Qt::SolidLine));
    painter.drawRect(r);
    QPen dashed(Qt::white, 1, Qt::CustomDashLine);
    dashed.setDashPattern({6.0, 5.0});
    painter.setPen(dashed);
    painter.drawRect(r);
  }
}

void ZvImage::resizeEvent(QResizeEvent* event) {
  QFrame::resizeEvent(event);
  const double fit = fitScale();
  if (fit > m_scale)
    setScale(fit);
  clampOffsets();
  update();
}

void ZvImage::updateSelection(const QRect& widgetRect) {
  QRect region = widgetRect;
  if (!m_selection.isNull())
    region |= widgetRectOf(m_selection);
  region.adjust(-8, -8, 8, 8);

  // The null rectangle clears the selection itself: mapped, its corners would land about
  // 1 / scale image pixels apart and leave a selection at low zooms.
  QRect selection;
  if (!widgetRect.isNull())
    selection = spanned(widgetToImage(widgetRect.topLeft()), widgetToImage(widgetRect.bottomRight())) & imageRect();
  if (selection.width() < 4 || selection.height() < 4)
    selection = QRect();
  m_selection = selection;
  emit setRoi(m_selection);
  update(region);
}

void ZvImage::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    QFrame::mousePressEvent(event);
    return;
  }
  const QPoint pos = eventPoint(event);
  m_lastPos = pos;
  switch (m_toolMode) {
    case LineTool: {
      const QPoint p = widgetToImage(pos);
      if (event->modifiers() & Qt::ShiftModifier) {
        const QPoint from = m_lastLinePoint;
        emit drawAlphaLine(from, p, m_brushWidth, m_tmValue);
      } else {
        emit drawAlphaLine(p, p, m_brushWidth, m_tmValue);
      }
      m_lastLinePoint = p;
      break;
    }
    case FloodTool: {
      const QPoint p = widgetToImage(pos);
      if (imageRect().contains(p))
        emit drawAlphaFlood(p, m_tmValue);
      break;
    }
    case SelectTool: {
      if (!m_selection.isNull())
        update(widgetRectOf(m_selection).adjusted(-8, -8, 8, 8));
      m_selection = QRect();
      emit setRoi(m_selection);
      break;
    }
    case HandTool:
      m_pressPos = pos;
      emit mousePressedOnImage(true);
      break;
    default:
      break;
  }
}

void ZvImage::mouseMoveEvent(QMouseEvent* event) {
  if (!(event->buttons() & Qt::LeftButton)) {
    QFrame::mouseMoveEvent(event);
    return;
  }
  const QPoint pos = eventPoint(event);
  switch (m_toolMode) {
    case LineTool: {
      // From the image point last drawn: a wheel zoom or pan in the middle of a stroke
      // has moved the image under the last widget position.
      const QPoint from = m_lastLinePoint;
      const QPoint to = widgetToImage(pos);
      emit drawAlphaLine(from, to, m_brushWidth, m_tmValue);
      m_lastLinePoint = to;
      m_lastPos = pos;
      break;
    }
    case SelectTool:
      updateSelection(spanned(m_lastPos, pos));
      break;
    case HandTool: {
      m_moved = true;
      const QPoint d(zvRound((pos.x() - m_lastPos.x()) / m_scale), zvRound((pos.y() - m_lastPos.y()) / m_scale));
      // Only the distance the image moved is taken from the mouse: what rounding left
      // over stays for the next move, so slow drags above 100 % still pan.
      m_lastPos += panBy(d);
      break;
    }
    default:
      break;
  }
}

void ZvImage::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    QFrame::mouseReleaseEvent(event);
    return;
  }
  const QPoint pos = eventPoint(event);
  switch (m_toolMode) {
    case LineTool: {
      const QPoint r = widgetToImage(pos);
      emit drawAlphaLine(r, r, m_autoComp ? -2 : -1, m_tmValue);
      break;
    }
    case HandTool:
      if (m_moved) {
        if (std::abs(pos.x() - m_pressPos.x()) < 5 && std::abs(pos.y() - m_pressPos.y()) < 5)
          emit smallMouseMovement();
        m_moved = false;
      }
      emit mousePressedOnImage(false);
      break;
    default:
      break;
  }
}

void ZvImage::wheelEvent(QWheelEvent* event) {
  if (!m_wheelNavigation || imageRect().isEmpty()) {
    QFrame::wheelEvent(event);
    return;
  }
  // Over the preview the wheel never reaches the panel or window behind it.
  event->accept();
  if (event->modifiers() & Qt::ControlModifier) {
    m_zoomWheel += event->angleDelta().y();
    const int steps = m_zoomWheel / kWheelNotch;
    m_zoomWheel -= steps * kWheelNotch;
    if (steps != 0)
      emit wheelZoom(steps, QPoint(zvRound(event->position().x()), zvRound(event->position().y())));
    return;
  }
  m_zoomWheel = 0;
  if (scaledWidth() <= width() && scaledHeight() <= height())
    return;
  QPoint shift = event->pixelDelta();
  if (shift.isNull()) {
    const QPoint a = event->angleDelta();
    const int line = QApplication::wheelScrollLines() * kWheelLinePixels;
    shift = QPoint(a.x() * line / kWheelNotch, a.y() * line / kWheelNotch);
  }
  // Shift turns a plain wheel sideways, as in scroll areas.
  if ((event->modifiers() & Qt::ShiftModifier) && shift.x() == 0)
    shift = QPoint(shift.y(), 0);
  const QPoint before = offset();
  m_offsetX += shift.x();
  m_offsetY += shift.y();
  clampOffsets();
  if (offset() != before) {
    update();
    m_wheelSettle->start();
  }
}
