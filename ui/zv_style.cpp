// The application style with its dark palette.
#include "ui/zv_style.h"

#include <QStyleFactory>

ZvStyle::ZvStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

QPalette ZvStyle::darkPalette() {
  QPalette palette(QColor(50, 50, 50));
  const QPalette::ColorGroup groups[] = {QPalette::Active, QPalette::Inactive, QPalette::Disabled};
  for (QPalette::ColorGroup group : groups) {
    palette.setBrush(group, QPalette::Base, QBrush(QColor(88, 88, 88)));
    palette.setBrush(group, QPalette::Light, QBrush(QColor(88, 88, 88)));
    palette.setBrush(group, QPalette::Highlight, QBrush(QColor(66, 128, 255)));
    palette.setBrush(group, QPalette::Window, QBrush(QColor(50, 50, 50)));
  }
  return palette;
}

void ZvStyle::polish(QPalette& palette) { palette = darkPalette(); }

QPalette ZvStyle::standardPalette() const { return darkPalette(); }
