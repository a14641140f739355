// Host-side memory handles on the heap, with the handle procedures a host offers
// its plug-ins. Used by the host program and by tests that play the host.
#pragma once

#include "platform/hostapi/hostapi.h"

namespace zvhost {

// The procedure table (new, dispose, size, lock, unlock) over heap handles.
HandleProcs* memoryHandleProcs();

Handle newHandle(int32 size);
void disposeHandle(Handle h);
int32 handleSize(Handle h);
Ptr lockHandle(Handle h, Boolean moveHigh);
void unlockHandle(Handle h);
// The handle's bytes without locking (host-side access).
Ptr handleData(Handle h);
int handleLockCount(Handle h);

}  // namespace zvhost
