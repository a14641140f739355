// A second key sequence for a button, which holds only one: the one other programs use
// for the same command (Ctrl+Y beside Ctrl+Shift+Z for Redo), or a key that works the
// button only while the part of the window it serves has the focus (Delete on the
// presets list).
#pragma once

#include <QKeySequence>

class QAbstractButton;
class QWidget;

// A shortcut that clicks the button while it is enabled: anywhere in the button's window,
// or with a scope only while the focus is on scope or one of its children.
void addSecondShortcut(QAbstractButton* button, const QKeySequence& keys, QWidget* scope = nullptr);
