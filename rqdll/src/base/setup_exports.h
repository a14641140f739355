// The set-up exports of the engine base: the trace switches a program may call first.
// Carried by every engine library but the edge-smoothing one. Nothing here throws.
#pragma once

#include "zvutils/export.h"

// Trace set-up: 0 (a negative mask returns 0 at once).
ZV_EXPORT int zvSetupLib(int mask, const char* folder) noexcept;
ZV_EXPORT int setDebugTrace(int mask, const char* folder) noexcept;
