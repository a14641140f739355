// Shared pieces of the image view tests: the one QApplication and mouse events sent
// straight to a widget with the button state a real drag has.
#pragma once

#include <QColor>
#include <QEvent>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <vector>
#include <ostream>

class QWidget;

void sendMouse(QWidget* widget, QEvent::Type type, const QPoint& pos, Qt::MouseButton button,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// Press at from, one move per point of path, release at the last point (or at from).
void dragThrough(QWidget* widget, const QPoint& from, const std::vector<QPoint>& path,
                 Qt::MouseButton button = Qt::LeftButton);
QImage solidImage(int width, int height, QColor colour);

// Readable points and rectangles in failure messages (found by argument lookup).
inline std::ostream& operator<<(std::ostream& os, const QRect& r) {
  return os << "(" << r.left() << "," << r.top() << ")-(" << r.right() << "," << r.bottom() << ")";
}
inline std::ostream& operator<<(std::ostream& os, const QPoint& p) {
  return os << "(" << p.x() << "," << p.y() << ")";
}
