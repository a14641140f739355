// The navigator: a thumbnail of the whole image with the visible area as a red
// rectangle (and the region of interest in white). Dragging it asks the view to pan
// by the matching number of image pixels; the release ends the pan.
#pragma once

#include <QFrame>
#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QSize>

class QImage;
class QLabel;

// The navigator's box: the thumbnail fits thumbWidth x thumbHeight; the frame and its
// label take the sizes below.
struct NavViewLayout {
  int thumbWidth = 240;
  int thumbHeight = 180;
  QSize frameSize{240, 180};
  QSize minimumSize{240, 180};
  QRect labelGeometry{0, 0, 240, 180};
  bool fixedSize = false;       // fixed size policy
  bool darkLabel = false;       // the label paints the Dark role behind the thumbnail
  bool reportsPanEnd = true;    // the release of a drag emits panningCompleted
};

class NavView : public QFrame {
  Q_OBJECT

public:
  static constexpr int kWidth = 240;
  static constexpr int kHeight = 180;

  // The image is the image data's display image; it is only read here.
  explicit NavView(const QImage* image, QWidget* parent = nullptr);
  NavView(const QImage* image, const NavViewLayout& layout, QWidget* parent = nullptr);

  double thumbScale() const { return m_thumbScale; }
  QSize thumbSize() const { return m_base.deviceIndependentSize().toSize(); }
  QRect visibleRect() const { return m_visible; }
  QRect roiRect() const { return m_roi; }
  QLabel* label() const { return m_label; }

signals:
  // A pan offset in image pixels.
  void moveOrig(const QPoint& p);
  void panningCompleted();

public slots:
  // Both take image coordinates; the decimation is not used here.
  void displayImageRect(const QRect& rect_ic, int dec);
  void setRoi(const QRect& rect_ic);

protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

private:
  QRect toThumb(const QRect& rect_ic) const;
  void draw();

  double m_thumbScale = 1.0;
  int m_imageWidth = 0;
  int m_imageHeight = 0;
  QRect m_visible;
  QRect m_roi;
  QPoint m_lastPos;
  bool m_pressed = false;
  QLabel* m_label;
  QPixmap m_base;
  bool m_reportsPanEnd = true;
};
