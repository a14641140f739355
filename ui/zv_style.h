// The application style: the platform's plain widget style with a dark palette.
#pragma once

#include <QPalette>
#include <QProxyStyle>

class QAbstractButton;

class ZvStyle : public QProxyStyle {
  Q_OBJECT

public:
  ZvStyle();
  // The palette derived from the button colour (50, 50, 50) with Base and Light
  // (88, 88, 88), Highlight (66, 128, 255) and Window (50, 50, 50) in every group.
  static QPalette darkPalette();
  // A checkable button that stands for a tab (the Original and Preview views): while
  // checked it is drawn in the highlight colour with the highlighted text colour, so the
  // active one is plain to see; unchecked it takes its parent's palette again.
  static void showCheckedPlainly(QAbstractButton* button);

  void polish(QPalette& palette) override;
  QPalette standardPalette() const override;
  using QProxyStyle::polish;
};
