// A small event filter owned by each control: a wheel event over the control without
// focus is ignored, and Qt passes an ignored wheel event on to the parent widgets (the
// panel's scroll area).
#include "ui/zv_wheel_focus.h"

#include <QEvent>
#include <QObject>
#include <QWidget>

namespace zvui {

namespace {

class WheelFocusFilter : public QObject {
public:
  using QObject::QObject;

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Wheel)
      return false;
    auto* control = qobject_cast<QWidget*>(watched);
    if (!control || control->hasFocus())
      return false;
    event->ignore();
    return true;
  }
};

}  // namespace

void wheelOnlyWithFocus(QWidget* control) {
  if (!control)
    return;
  if (control->focusPolicy() == Qt::WheelFocus)
    control->setFocusPolicy(Qt::StrongFocus);
  control->installEventFilter(new WheelFocusFilter(control));
}

}  // namespace zvui
