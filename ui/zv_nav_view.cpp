// The navigator's thumbnail, its rectangles and the drag that pans the view.
#include "ui/zv_nav_view.h"

#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPen>

#include "ui/zv_numeric.h"

namespace {

// Scales an image once into a base pixmap, then draws the outlines on a copy of it whenever a
// rectangle changes. Rectangles arrive in image pixels and are multiplied by m_thumbScale; a drag
// goes the other way, its distance divided by the same scale, and leaves as moveOrig. Dragging
// does not move the red rectangle by itself: that waits for displayImageRect. The image is read in
// the constructor only, so later changes to it do not show.
QPoint eventPoint(const QMouseEvent* event) {
  const QPointF p = event->position();
  return QPoint(zvRound(p.x()), zvRound(p.y()));
}

}  // namespace

NavView::NavView(const QImage* image, QWidget* parent) : NavView(image, NavViewLayout(), parent) {}

NavView::NavView(const QImage* image, const NavViewLayout& layout, QWidget* parent)
    : QFrame(parent), m_reportsPanEnd(layout.reportsPanEnd) {
  if (objectName().isEmpty())
    setObjectName(QStringLiteral("NavView"));
  resize(layout.frameSize);
  setMinimumSize(layout.minimumSize);
  if (layout.fixedSize)
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  setFrameShape(QFrame::StyledPanel);
  setFrameShadow(QFrame::Sunken);

  m_label = new QLabel(this);
  m_label->setObjectName(QStringLiteral("navViewLabel"));
  m_label->setGeometry(layout.labelGeometry);
  m_label->setMinimumSize(138, 130);
  m_label->setAlignment(Qt::AlignCenter);
  if (layout.darkLabel) {
    m_label->setBackgroundRole(QPalette::Dark);
    m_label->setAutoFillBackground(true);
  }
  // The drag belongs to the navigator, whatever part of it is under the mouse.
  m_label->setAttribute(Qt::WA_TransparentForMouseEvents);

  const int boxWidth = layout.thumbWidth;
  const int boxHeight = layout.thumbHeight;
  QSize thumb(boxWidth, boxHeight);
  // An empty image keeps scale 1 and a blank box: nothing divides by its size.
  if (image && !image->isNull()) {
    m_imageWidth = image->width();
    m_imageHeight = image->height();
    // The smaller ratio wins, so that both sides fit. In a 240 x 180 box, a 960 x 480 image gives
    // 0.25 by width and 0.375 by height; 0.25 stays and thumb is 240 x 121. The added 1 keeps a
    // very flat image at least one pixel high.
    m_thumbScale = double(boxWidth) / m_imageWidth;
    if (m_thumbScale > double(boxHeight) / m_imageHeight) {
      m_thumbScale = double(boxHeight) / m_imageHeight;
      thumb = QSize(static_cast<int>(m_imageWidth * m_thumbScale + 1), boxHeight);
    } else {
      thumb = QSize(boxWidth, static_cast<int>(m_imageHeight * m_thumbScale + 1));
    }
  }

  // Sharp on scaled screens; every coordinate below stays device-independent.
  const qreal dpr = devicePixelRatioF();
  // Allocated in device pixels: at ratio 2, a 240 x 121 thumb takes 480 x 242. The ratio must be
  // set before the painter opens, or the image would fill only a quarter of it.
  m_base = QPixmap(thumb * dpr);
  m_base.setDevicePixelRatio(dpr);
  m_base.fill(palette().color(QPalette::Window));
  if (m_imageWidth > 0) {
    QPainter painter(&m_base);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRect(QPoint(0, 0), thumb), *image);
  }

  // Until the first displayImageRect the whole thumbnail counts as visible.
  m_visible = QRect(QPoint(0, 0), thumb);
  draw();
}

QRect NavView::toThumb(const QRect& r) const {
  // An empty rectangle (no selection) stays empty instead of becoming one pixel.
  if (r.isEmpty())
    return QRect();
  // Both corners are scaled and cut to whole pixels. QRect's right and bottom are the last pixels
  // inside, so at scale 0.25 a left of 100 and a width of 200 (right 299) give 25 to 74, 50 pixels
  // wide.
  const double t = m_thumbScale;
  return QRect(QPoint(static_cast<int>(r.left() * t), static_cast<int>(r.top() * t)),
               QPoint(static_cast<int>(r.right() * t), static_cast<int>(r.bottom() * t)));
}

void NavView::draw() {
  QPixmap shown = m_base;
  {
    // The inner block ends the painter before the label takes the pixmap.
    QPainter painter(&shown);
    painter.setBrush(Qt::NoBrush);
    // No region of interest, nothing to outline.
    if (!m_roi.isNull()) {
      painter.setPen(QPen(Qt::white, 1, Qt::SolidLine));
      painter.drawRect(m_roi);
    }
    painter.setPen(QPen(Qt::red, 2, Qt::SolidLine));
    // The inset of 1 keeps the 2-pixel pen wholly inside the thumbnail's edge.
    painter.drawRect(m_visible.adjusted(1, 1, -1, -1));
  }
  m_label->setPixmap(shown);
}

void NavView::displayImageRect(const QRect& rect_ic, int dec) {
  (void)dec;
  m_visible = toThumb(rect_ic);
  draw();
}

void NavView::setRoi(const QRect& rect_ic) {
  m_roi = toThumb(rect_ic);
  draw();
}

void NavView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    QFrame::mousePressEvent(event);
    return;
  }
  m_lastPos = eventPoint(event);
  m_pressed = true;
}

void NavView::mouseMoveEvent(QMouseEvent* event) {
  // A move counts only after a left press seen here, because m_lastPos has no meaning before one.
  if (!(event->buttons() & Qt::LeftButton) || !m_pressed) {
    QFrame::mouseMoveEvent(event);
    return;
  }
  const QPoint pos = eventPoint(event);
  // Old position minus new: a drag 5 pixels to the right at scale 0.25 emits x = -20. The scale
  // stays 1 without an image, so the division holds.
  const QPoint d(static_cast<int>((m_lastPos.x() - pos.x()) / m_thumbScale),
                 static_cast<int>((m_lastPos.y() - pos.y()) / m_thumbScale));
  emit moveOrig(d);
  m_lastPos = pos;
}

void NavView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !m_pressed) {
    QFrame::mouseReleaseEvent(event);
    return;
  }
  // A click without any movement ends here too and also reports the end of a pan.
  m_pressed = false;
  if (m_reportsPanEnd)
    emit panningCompleted();
}
