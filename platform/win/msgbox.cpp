// Message boxes routed to a replaceable handler.
#include "platform/win/msgbox.h"

#include <cstdio>
#include <mutex>

namespace {

std::mutex gMutex;
zvwin::MessageBoxHandler gHandler;

int defaultHandler(const zvwin::MessageBoxCall& call) {
  std::fprintf(stderr, "%s: %s\n", call.caption.c_str(), call.text.c_str());
  return (call.type & 0x0F) == MB_YESNO ? IDYES : IDOK;
}

}  // namespace

namespace zvwin {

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
  return handler ? handler(call) : defaultHandler(call);
}
