// Whether the program has a screen: the offscreen and minimal platforms (a run without a
// display, the tests) have none, so nobody sees a window, clicks a box or sees one window
// raised over another.
#pragma once

#include <QGuiApplication>
#include <QString>

inline bool zvHasScreen() {
  const QString platform = QGuiApplication::platformName();
  return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}
