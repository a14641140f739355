// A second key sequence for a button.
#include "ui/zv_second_shortcut.h"

#include <QAbstractButton>
#include <QShortcut>

// Creates a shortcut owned by the scope, or else by the button; with the button as receiver, the
// connection ends when the button is deleted.
void addSecondShortcut(QAbstractButton* button, const QKeySequence& keys, QWidget* scope) {
  auto* shortcut = new QShortcut(keys, scope ? scope : static_cast<QWidget*>(button));
  shortcut->setContext(scope ? Qt::WidgetWithChildrenShortcut : Qt::WindowShortcut);
  QObject::connect(shortcut, &QShortcut::activated, button, [button] {
    if (button->isEnabled())
      button->click();
  });
}
