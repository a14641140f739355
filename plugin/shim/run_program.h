// Running the user-interface program for one filter run: the wait dialog's
// procedure, the liveness check of the launched program and the error report.
#pragma once

#include <cstdint>

#include "plugin/shim/wait_dialog.h"

namespace zvshim {

// The wait dialog's procedure: positions the dialog and starts a 150 ms timer;
// ends the dialog on OK/Cancel/Escape, or at a tick where the status byte is no
// longer pending or the program is gone.
std::intptr_t DissolveProc(HWND dialog, unsigned message, std::uintptr_t wParam, std::intptr_t lParam);

// True while the launched program runs (an ended program is reaped here).
bool IsUiProcessAlive();

// Sets the host result to user-cancelled; with a text shows it in a
// "Cannot Proceed" warning box first.
void ReportError(const char* text);

// The screen size the wait dialog is placed on (no display: a common desktop).
void setScreenSize(int width, int height);

}  // namespace zvshim
