// Message boxes routed to a replaceable handler.
#include "platform/win/msgbox.h"

#include <dlfcn.h>

#include <cstdio>
#include <mutex>

namespace {

std::mutex gMutex;
zvwin::MessageBoxHandler gHandler;

// The program's own taker of boxes, when it exports one.
zvwin::ProcessMessageBox processMessageBox() {
  static const auto taker =
      reinterpret_cast<zvwin::ProcessMessageBox>(::dlsym(RTLD_DEFAULT, zvwin::kProcessMessageBoxSymbol));
  return taker;
}

}  // namespace

namespace zvwin {

int showOnStandardError(const MessageBoxCall& call) {
  std::fprintf(stderr, "%s: %s\n", call.caption.c_str(), call.text.c_str());
  return firstButton(call.type);
}

MessageBoxHandler setMessageBoxHandler(MessageBoxHandler handler) {
  std::lock_guard<std::mutex> lock(gMutex);
  MessageBoxHandler previous = std::move(gHandler);
  gHandler = std::move(handler);
  return previous;
}

}  // namespace zvwin

int MessageBox(void* owner, const char* text, const char* caption, unsigned type) {
  zvwin::MessageBoxCall call{owner, text ? text : "", caption ? caption : "", type};
  zvwin::MessageBoxHandler handler;
  {
    std::lock_guard<std::mutex> lock(gMutex);
    handler = gHandler;
  }
  if (handler) return handler(call);
  if (const zvwin::ProcessMessageBox taker = processMessageBox()) return taker(owner, call.text.c_str(), call.caption.c_str(), type);
  return zvwin::showOnStandardError(call);
}
