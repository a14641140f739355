// The zoom bar under a product window's navigator: out, in, fit (where the product has
// it), 100 % and the scale in percent. It holds the zoom steps' rules and the buttons'
// states over one view; the window connects the buttons and decides what a new scale
// redraws.
#pragma once

#include <QFrame>
#include <QSize>
#include <QString>

class QLabel;
class QPoint;
class QPushButton;
class ZvImage;

class ZvZoomBar : public QFrame {
  Q_OBJECT

public:
  // How the bar looks in its window.
  struct Look {
    QSize barSize{240, 24};
    int buttonSide = 24;
    int stepIconSide = 22;   // out and in; 0 keeps the style's own size
    int jumpIconSide = 22;   // fit and 100 %
    bool textWithoutIcon = true;  // a button whose picture is missing shows a sign
    bool fixedLayout = true;      // the row keeps its own size inside the bar
  };
  // Which steps the bar takes.
  struct Steps {
    bool fitButton = true;
    // Whole steps (100 %, 200 %, ...): zoom-out stops at 100 % and is disabled there.
    bool wholeSteps = false;
  };

  // The view is not owned; it must outlive the bar.
  ZvZoomBar(ZvImage* view, const Look& look, const Steps& steps, QWidget* parent);

  QPushButton* zoomOutButton() const { return m_zoomOut; }
  QPushButton* zoomInButton() const { return m_zoomIn; }
  QPushButton* zoomFitButton() const { return m_zoomFit; }  // null without the fit button
  QPushButton* zoom100Button() const { return m_zoom100; }
  QLabel* zoomLabel() const { return m_label; }

  // The label's text: the scale in percent, five wide with one decimal (" 50.0%").
  static QString scaleText(double scale);

  // The scale one step in (out) leads to; NaN where the step does not apply.
  double zoomInTarget() const;
  double zoomOutTarget() const;
  // Each asks the view for its scale and answers whether it did.
  bool zoomIn();
  bool zoomOut();
  bool zoom100();
  bool zoomFit();
  // Ctrl+wheel: the steps about the pointer; answers whether the scale changed.
  bool wheelZoom(int steps, const QPoint& anchor);
  // The buttons' states and the label after the view's scale or size changed.
  void updateControls();

private:
  // The view at the target unless it is NaN; answers whether it asked.
  bool scaleTo(double target);

  ZvImage* m_view;
  Steps m_steps;
  QPushButton* m_zoomOut = nullptr;
  QPushButton* m_zoomIn = nullptr;
  QPushButton* m_zoomFit = nullptr;
  QPushButton* m_zoom100 = nullptr;
  QLabel* m_label = nullptr;
};
