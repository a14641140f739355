// The application style with its dark palette.
#include "ui/zv_style.h"

#include <QAbstractButton>
#include <QStyleFactory>

// Puts one fixed dark palette over Qt's Fusion style, handed out alike by polish and
// standardPalette so that the desktop's colours don't replace it, and recolours checkable tab
// buttons with their palette's highlight colours.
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

void ZvStyle::showCheckedPlainly(QAbstractButton* button) {
  const auto follow = [button](bool checked) {
    if (!checked) {
      // A default-constructed palette sets no role of its own, so the button inherits its colours
      // again.
      button->setPalette(QPalette());
      return;
    }
    QPalette p = button->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
      p.setColor(group, QPalette::Button, p.color(group, QPalette::Highlight));
      p.setColor(group, QPalette::ButtonText, p.color(group, QPalette::HighlightedText));
    }
    button->setPalette(p);
  };
  QObject::connect(button, &QAbstractButton::toggled, button, follow);
  // toggled fires only on a change, so a button that is already checked gets its colours from this
  // direct call.
  follow(button->isChecked());
}
