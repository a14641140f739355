// The monitor's ICC profile for a window: the file named by ZV_MONITOR_ICC when set,
// else the X11 _ICC_PROFILE property of the window's screen (_ICC_PROFILE_<n> for the
// n-th screen) when the program runs on X11, else none (the display is taken as sRGB).
#pragma once

#include <QByteArray>

class QWidget;

// Largest profile accepted; a bigger file or property is ignored.
inline constexpr qint64 kMaxMonitorProfileBytes = 64LL * 1024 * 1024;

// Fills out with the profile bytes and returns their count; 0 (out emptied) when none.
int getMonitorProfile(const QWidget* window, QByteArray* out);

// Reads a profile file: its bytes, or empty when it is missing, empty, unreadable or
// larger than kMaxMonitorProfileBytes.
QByteArray readProfileFile(const QString& path);
