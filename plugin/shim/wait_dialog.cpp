// The screenless modal dialog: a loop that sleeps until the next timer is due,
// delivers it, and asks the user hook for a command in between.
#include "plugin/shim/wait_dialog.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <mutex>
#include <thread>

namespace zvshim {

using Clock = std::chrono::steady_clock;

// Runs a modal dialog as a plain loop on the calling thread, with its state in one window record
// on that thread's stack, so a handle is valid only until the loop returns. The procedure and the
// user hook act on that record through the handle: they start or kill timers and set the ended
// flag, which the loop tests between messages. The hook is process-wide and guarded by a mutex.
struct DialogWindow {
  DialogState state{};
  bool ended = false;
  std::intptr_t result = 0;
  struct Timer {
    std::chrono::milliseconds period;
    Clock::time_point due;
  };
  std::map<std::uintptr_t, Timer> timers;
};

namespace {

std::mutex gHookMutex;
DialogUserHook gHook;

// The hook is copied under the lock and called after its release, so a hook may install another
// one without deadlocking.
int askUser(HWND dialog) {
  DialogUserHook hook;
  {
    std::lock_guard<std::mutex> lock(gHookMutex);
    hook = gHook;
  }
  return hook ? hook(dialog) : 0;
}

// A command answered after the procedure has ended the dialog is dropped.
void sendCommand(HWND dialog, DialogProc proc, int command) {
  if (command != 0 && !dialog->ended) proc(dialog, WM_COMMAND, makeWParam(static_cast<unsigned>(command), 0), 0);
}

}  // namespace

DialogUserHook setDialogUserHook(DialogUserHook hook) {
  std::lock_guard<std::mutex> lock(gHookMutex);
  DialogUserHook previous = std::move(gHook);
  gHook = std::move(hook);
  return previous;
}

std::intptr_t DialogBoxParam(const DialogTexts& texts, void* owner, DialogProc proc, std::intptr_t param) {
  if (!proc) return -1;
  DialogWindow window;
  window.state.texts = texts;
  window.state.owner = owner;
  HWND dialog = &window;
  proc(dialog, WM_INITDIALOG, 0, param);
  sendCommand(dialog, proc, askUser(dialog));
  while (!window.ended) {
    if (window.timers.empty()) {
      // Nothing will happen by itself: only the user can end the dialog now.
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      sendCommand(dialog, proc, askUser(dialog));
      continue;
    }
    // Among equal due times the smallest id wins: the map is ordered by id and min_element keeps
    // the first minimum.
    auto next = std::min_element(window.timers.begin(), window.timers.end(),
                                 [](const auto& a, const auto& b) { return a.second.due < b.second.due; });
    // The id is copied and the due time advanced before the procedure runs, because the procedure
    // may kill this timer and so invalidate the iterator.
    std::uintptr_t id = next->first;
    std::this_thread::sleep_until(next->second.due);
    next->second.due += next->second.period;  // no drift: ticks stay on the period's grid
    ++window.state.ticks;
    proc(dialog, WM_TIMER, id, 0);
    if (!window.ended) sendCommand(dialog, proc, askUser(dialog));
  }
  return window.result;
}

bool EndDialog(HWND dialog, std::intptr_t result) {
  if (!dialog) return false;
  dialog->ended = true;
  dialog->result = result;
  return true;
}

std::uintptr_t SetTimer(HWND dialog, std::uintptr_t id, unsigned periodMs) {
  if (!dialog || periodMs == 0) return 0;
  auto period = std::chrono::milliseconds(periodMs);
  // An existing id gets a new period and due time, so its next tick is one full period from now.
  dialog->timers[id] = {period, Clock::now() + period};
  return id;
}

bool KillTimer(HWND dialog, std::uintptr_t id) { return dialog && dialog->timers.erase(id) > 0; }

void SetDialogPosition(HWND dialog, DialogPosition position) {
  if (dialog) dialog->state.position = position;
}

const DialogState& dialogState(HWND dialog) { return dialog->state; }

DialogPosition placeOverOwner(int ownerLeft, int ownerTop, int ownerWidth, int ownerHeight, int width, int height,
                              int screenWidth, int screenHeight) {
  int left = ownerLeft + (ownerWidth - width) / 2;
  int top = ownerTop + (ownerHeight - height) / 3;
  // An owner at 100, 800 wide, puts a 400 wide dialog at 300; a 640 wide screen pulls it back to
  // 240. The max with 0 is applied last, so a dialog larger than the screen starts at 0.
  left = std::max(0, std::min(left, screenWidth - width));
  top = std::max(0, std::min(top, screenHeight - height));
  return {left, top};
}

DialogPosition placeOnScreen(int width, int height, int screenWidth, int screenHeight) {
  return {(screenWidth - width) / 2, (screenHeight - height) / 2};
}

}  // namespace zvshim
