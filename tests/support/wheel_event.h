// A mouse-wheel turn sent straight to a widget, as a mouse's wheel gives it: angle in
// eighths of a degree (120 a notch, positive away from the user) at a widget point, with
// the keyboard modifiers held. Delivered as one from the window system (as QTest delivers
// its mouse events), so that an ignored event goes on to the parents as a real one does;
// sendEvent would mark it as the program's own, which Qt gives to the receiver alone.
#pragma once

#include <QApplication>
#include <QPoint>
#include <QPointF>
#include <QSpontaneKeyEvent>
#include <QWheelEvent>
#include <QWidget>

namespace zvtest {

// Returns whether a widget accepted the event.
inline bool sendWheel(QWidget* widget, const QPoint& at, QPoint angle,
                      Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QWheelEvent wheel(QPointF(at), QPointF(widget->mapToGlobal(at)), QPoint(), angle, Qt::NoButton, modifiers,
                    Qt::NoScrollPhase, false);
  QSpontaneKeyEvent::setSpontaneous(&wheel);
  QApplication::instance()->notify(widget, &wheel);
  return wheel.isAccepted();
}

inline bool sendWheel(QWidget* widget, int angle, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  return sendWheel(widget, QPoint(widget->width() / 2, widget->height() / 2), QPoint(0, angle), modifiers);
}

}  // namespace zvtest
