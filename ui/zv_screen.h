// Whether the program has a screen: the offscreen and minimal platforms (a run without a
// display, the tests) have none, so nobody sees a window, clicks a box or sees one window
// raised over another; and the notices such a platform gives for every window it shows.
#pragma once

#include <QGuiApplication>
#include <QString>

inline bool zvHasScreen() {
  const QString platform = QGuiApplication::platformName();
  return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

// Without a screen, the platform's notices that it cannot raise a window or pass its size
// hints on ("This plugin does not support raise()", "... propagateSizeHints()") are true of
// every window a run without a display shows, and read like a fault on standard error:
// from now on they are dropped. Every other message goes on to the handler before. With a
// screen nothing changes. Call once, after the application object exists.
void zvDropNoScreenNotices();
