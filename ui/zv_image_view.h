// The container that gives the image view its place and minimum size in the main
// window, and forwards repaint requests to it.
#pragma once

#include <QRect>
#include <QWidget>

class QImage;
class ZvImage;

class ImageView : public QWidget {
  Q_OBJECT

public:
  static constexpr int kMinWidth = 690;
  static constexpr int kMinHeight = 520;
  static constexpr int kViewMinWidth = 667;
  static constexpr int kViewMinHeight = 469;

  // The image is the image data's view image (not owned).
  explicit ImageView(const QImage* image, QWidget* parent = nullptr);
  // Around a product's own variant of the view, which the container takes over.
  explicit ImageView(ZvImage* view, QWidget* parent = nullptr);

  ZvImage* imageView() const { return m_view; }

signals:
  // Part of the window's wiring; the container itself never emits them.
  void requestUpdate(const QRect& rect);
  void modeChange(const QRect& rect, int mode);

public slots:
  void updateImageView(const QRect& rect);

private:
  ZvImage* m_view;
};
