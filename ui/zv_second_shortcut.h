// A second key sequence for a button, which holds only one: the one other programs use
// for the same command (Ctrl+Y beside Ctrl+Shift+Z for Redo).
#pragma once

#include <QKeySequence>

class QAbstractButton;

// A shortcut of the button's window that clicks the button while it is enabled.
void addSecondShortcut(QAbstractButton* button, const QKeySequence& keys);
