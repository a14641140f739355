// Test switch of the primitive layer: one call of the primitives that check their
// arguments through the shared checks (the core families and the filters) can be made to
// fail, so that a caller's handling of a failed primitive can be tested. While the switch
// is off a check costs one relaxed load.
#pragma once

#include <atomic>

#include "platform/ipp/ippdefs.h"

// From now on, checked calls are counted, and the one after the first `after` of them
// returns `status` (a negative error) without doing anything. A negative `after` turns
// the switch off. Thread-safe; each library that links the primitive layer has its own.
void zvIppFailCallAfter(long long after, IppStatus status);
// Checked calls since the switch was last set (0 while it is off).
long long zvIppCheckedCalls();

namespace zvipp::detail {

extern std::atomic<bool> gCallSwitchOn;
// Counts a checked call; the status it must fail with, or ippStsNoErr.
IppStatus countCheckedCall();

inline IppStatus injectedCallFailure() {
  return gCallSwitchOn.load(std::memory_order_relaxed) ? countCheckedCall() : ippStsNoErr;
}

}  // namespace zvipp::detail
