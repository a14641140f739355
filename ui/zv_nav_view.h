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

class NavView : public QFrame {
  Q_OBJECT

public:
  static constexpr int kWidth = 240;
  static constexpr int kHeight = 180;

  // The image is the image data's display image; it is only read here.
  explicit NavView(const QImage* image, QWidget* parent = nullptr);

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
};
