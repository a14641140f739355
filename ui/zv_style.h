// The application style: the platform's plain widget style with a dark palette.
#pragma once

#include <QPalette>
#include <QProxyStyle>

class ZvStyle : public QProxyStyle {
  Q_OBJECT

public:
  ZvStyle();
  // The palette derived from the button colour (50, 50, 50) with Base and Light
  // (88, 88, 88), Highlight (66, 128, 255) and Window (50, 50, 50) in every group.
  static QPalette darkPalette();

  void polish(QPalette& palette) override;
  QPalette standardPalette() const override;
  using QProxyStyle::polish;
};
