// Set-up exports of every engine library: the trace switches.
#include "rqdll/src/base/setup_exports.h"
#include "zvutils/library_entry.h"

ZV_EXPORT int zvSetupLib(int mask, const char* folder) noexcept { return zv::setupLib(mask, folder); }

ZV_EXPORT int setDebugTrace(int mask, const char* folder) noexcept {
  return zv::debugTrace(mask, folder);
}
