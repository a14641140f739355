// A second key sequence for a button.
#include "ui/zv_second_shortcut.h"

#include <QAbstractButton>
#include <QShortcut>

void addSecondShortcut(QAbstractButton* button, const QKeySequence& keys) {
  auto* shortcut = new QShortcut(keys, button);
  shortcut->setContext(Qt::WindowShortcut);
  QObject::connect(shortcut, &QShortcut::activated, button, [button] {
    if (button->isEnabled())
      button->click();
  });
}
