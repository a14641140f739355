// The zoomable, pannable view of the image data's view image. It turns mouse gestures
// into signals and reports the visible image rectangle with the decimation that goes
// with its zoom; the window and the image data decide what to compute. All geometry is
// in device-independent pixels, so the display's scaling factor never changes it.
#pragma once

#include <QFrame>
#include <QPoint>
#include <QRect>

class QImage;
class QTimer;
class QWheelEvent;

class ZvImage : public QFrame {
  Q_OBJECT

public:
  enum ToolMode { LineTool = 1, FloodTool = 2, SelectTool = 3, HandTool = 4 };
  static constexpr double kMaxScale = 4.0;
  // Zoom factor of one step of the window's zoom buttons.
  static constexpr double kZoomStep = 1.41421356;
  // setScale ignores requests this close to the current scale.
  static constexpr double kScaleTolerance = 0.001;

  // The image is not owned; it must outlive the view or be replaced first.
  explicit ZvImage(const QImage* image, QWidget* parent = nullptr);

  // Largest scale at which the whole image fits the frame, never above 1.0.
  double fitScale() const;
  // Zooms to x (clamped to [fit, 4]) around the centre of the visible area.
  void setScale(double x);
  // As setScale, keeping the image point under a widget point where it is.
  void setScaleAt(double x, const QPoint& anchor);
  // The main window's wheel: Ctrl+wheel asks for zoom steps (wheelZoom), the plain
  // wheel pans an image larger than the view. Off, the wheel goes to the parent.
  void setWheelNavigation(bool on) { m_wheelNavigation = on; }
  // The visible part of the image, in image coordinates (inclusive corners).
  QRect getViewRect() const;
  // Centres a smaller image and keeps a larger one from showing blank strips.
  void clampOffsets();

  // Integer part of 1 / scale, at least 1.
  static int decimationForScale(double scale);
  // The window's zoom steps: in stops at 4 and at 1 from below; out stops at the fit
  // scale and at 1 from above. A step that does not apply returns s unchanged. Meant for
  // the window's zoom buttons.
  static double zoomInScale(double s);
  static double zoomOutScale(double s, double fit);
  // Whole steps: in goes to 1 from below, else one more; out goes to 1 from between 1
  // and 2, else one less (the view's clamp keeps it at the fit scale or above).
  static double wholeZoomInScale(double s);
  static double wholeZoomOutScale(double s);

  // Mapping with halves rounded toward positive infinity.
  QPoint imageToWidget(const QPoint& p) const;
  QPoint widgetToImage(const QPoint& p) const;

  double scale() const { return m_scale; }
  int toolMode() const { return m_toolMode; }
  void setToolMode(int mode) { m_toolMode = mode; }
  int brushWidth() const { return m_brushWidth; }
  void setBrushWidth(int width) { m_brushWidth = width; }
  int brushValue() const { return m_tmValue; }
  void setBrushValue(int value) { m_tmValue = value; }
  bool autoComp() const { return m_autoComp; }
  QPoint offset() const { return QPoint(m_offsetX, m_offsetY); }
  QRect selection() const { return m_selection; }
  const QImage* image() const { return m_image; }
  // The selection from a widget rectangle (corners in any order), within the image; a
  // null rectangle, or one under 4 x 4 image pixels, clears it. Emits setRoi.
  void updateSelection(const QRect& widgetRect);
  // For an image data that replaces or releases its view image (null shows nothing).
  void setImage(const QImage* image);
  QRect imageRect() const;

signals:
  void drawAlphaFlood(const QPoint& pos, int m_tmValue);
  void drawAlphaLine(const QPoint& p0, const QPoint& p1, int width, int c);
  void viewRectChanged(const QRect& rect, int dec);
  void setRoi(const QRect& rect);
  void viewChanged();
  void mousePressedOnImage(bool pressed);
  void smallMouseMovement();
  // Ctrl+wheel: steps > 0 zoom in, < 0 out, about the widget point anchor.
  void wheelZoom(int steps, const QPoint& anchor);

public slots:
  // Repaints the widget area that shows the image rectangle.
  void updateView(const QRect& rect);
  // Pans by an offset in image pixels.
  void updateOrigPositionWithOffset(const QPoint& offset);
  void setAutoComp(bool bAuto);

protected:
  // Called after every zoom change; the base gives the line tool the arrow cursor.
  virtual void scaleChanged();
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

private:
  // Pans by d image pixels; returns the widget shift that was asked of the offsets.
  QPoint panBy(const QPoint& d);
  // Image rectangle (inclusive corners) to the widget rectangle that shows it whole.
  QRect widgetRectOf(const QRect& imageRect) const;
  int scaledWidth() const;
  int scaledHeight() const;

  int m_toolMode = LineTool;
  int m_brushWidth = 0;
  int m_tmValue = 0;
  bool m_autoComp = false;
  QPoint m_lastPos;        // widget coordinates
  QPoint m_lastLinePoint;  // image coordinates
  QPoint m_pressPos;       // widget coordinates
  bool m_moved = false;
  double m_scale = 1.0;
  int m_offsetX = 0;
  int m_offsetY = 0;
  const QImage* m_image;
  QRect m_selection;  // image coordinates; null (0, 0, -1, -1) when there is none
  bool m_wheelNavigation = false;
  int m_zoomWheel = 0;  // angle not yet turned into a zoom step (a notch is 120)
  QTimer* m_wheelSettle = nullptr;  // one preview after a run of wheel pans
};
