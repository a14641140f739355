// Controls inside scrolling panels take the mouse wheel only once the user has given
// them focus (a click or Tab); until then the wheel scrolls the panel, so that a value
// never changes while the user only meant to move past it.
#pragma once

class QWidget;

namespace zvui {

// The wheel over `control` goes to its parents unless the control has focus; the
// control keeps click and Tab focus but no longer takes focus from the wheel itself.
void wheelOnlyWithFocus(QWidget* control);

}  // namespace zvui
