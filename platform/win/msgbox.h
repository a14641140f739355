// Message boxes: every box goes to one replaceable handler. The default handler
// writes "caption: text" to standard error and answers as if the first button was
// pressed; tests install a handler that records the boxes and answers them. A program
// that loads modules (each with its own copy of this layer) takes their boxes as well by
// exporting kProcessMessageBoxSymbol: where no handler is installed, every copy hands its
// boxes to that function.
#pragma once

#include <functional>
#include <string>

#include "platform/win/wintypes.h"

inline constexpr unsigned MB_OK = 0x00;
inline constexpr unsigned MB_OKCANCEL = 0x01;
inline constexpr unsigned MB_YESNO = 0x04;
inline constexpr unsigned MB_ICONERROR = 0x10;
inline constexpr unsigned MB_ICONQUESTION = 0x20;
inline constexpr unsigned MB_ICONWARNING = 0x30;
inline constexpr unsigned MB_ICONINFORMATION = 0x40;

inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

namespace zvwin {

struct MessageBoxCall {
  void* owner;
  std::string text;
  std::string caption;
  unsigned type;
};

using MessageBoxHandler = std::function<int(const MessageBoxCall&)>;

// Installs a handler (an empty one restores the default) and returns the previous.
MessageBoxHandler setMessageBoxHandler(MessageBoxHandler handler);

// The answer of a box nobody looks at: its first button.
inline int firstButton(unsigned type) { return (type & 0x0F) == MB_YESNO ? IDYES : IDOK; }
// The default: "caption: text" on standard error, answered with the first button.
int showOnStandardError(const MessageBoxCall& call);

// The name, and the type, of the function a program exports to take every box of the process.
inline constexpr const char* kProcessMessageBoxSymbol = "zvwinProcessMessageBox";
using ProcessMessageBox = int (*)(void* owner, const char* text, const char* caption, unsigned type);

}  // namespace zvwin

// Shows a box through the current handler; null texts count as empty.
int MessageBox(void* owner, const char* text, const char* caption, unsigned type);
