// A modal dialog without a screen: the dialog procedure gets its initialisation,
// its timers and the user's commands exactly as a windowed dialog would, but the
// "user" is a replaceable hook (by default nobody presses anything). The shims'
// wait dialog runs on it; it ends only through EndDialog, like the real one.
#pragma once

#include <cstdint>
#include <functional>

namespace zvshim {

struct DialogWindow;
using HWND = DialogWindow*;
using DialogProc = std::intptr_t (*)(HWND dialog, unsigned message, std::uintptr_t wParam, std::intptr_t lParam);

inline constexpr unsigned WM_INITDIALOG = 0x0110;
inline constexpr unsigned WM_COMMAND = 0x0111;
inline constexpr unsigned WM_TIMER = 0x0113;
inline constexpr int IDOK_COMMAND = 1;
inline constexpr int IDCANCEL_COMMAND = 2;  // also what Escape sends

constexpr std::uintptr_t makeWParam(unsigned low, unsigned high) { return (low & 0xFFFFu) | ((high & 0xFFFFu) << 16); }

struct DialogTexts {
  const char* title;  // null: no caption
  const char* text1;
  const char* text2;
};

struct DialogPosition {
  int left, top;
};

// Runs the dialog until its procedure calls EndDialog; returns the value given there.
std::intptr_t DialogBoxParam(const DialogTexts& texts, void* owner, DialogProc proc, std::intptr_t param);
bool EndDialog(HWND dialog, std::intptr_t result);
// Starts (or restarts) timer id with the given period; the procedure receives WM_TIMER with wParam = id.
std::uintptr_t SetTimer(HWND dialog, std::uintptr_t id, unsigned periodMs);
bool KillTimer(HWND dialog, std::uintptr_t id);
void SetDialogPosition(HWND dialog, DialogPosition position);

// What a test or a host can see of a running dialog.
struct DialogState {
  DialogTexts texts;
  void* owner;
  DialogPosition position;
  int ticks;  // timer messages delivered so far
};
const DialogState& dialogState(HWND dialog);

// The user at the dialog: asked once the dialog is initialised and again after every
// timer tick; answers 0 (nothing) or a command id sent as WM_COMMAND (1 OK, 2 Cancel).
using DialogUserHook = std::function<int(HWND dialog)>;
// Installs a hook (an empty one: nobody at the dialog) and returns the previous.
DialogUserHook setDialogUserHook(DialogUserHook hook);

// Placement of a dialog of the given size: centred horizontally over the owner's
// area, one third of the free height below its top, kept on the screen; or
// centred on the screen.
DialogPosition placeOverOwner(int ownerLeft, int ownerTop, int ownerWidth, int ownerHeight, int width, int height,
                              int screenWidth, int screenHeight);
DialogPosition placeOnScreen(int width, int height, int screenWidth, int screenHeight);

}  // namespace zvshim
