// Heap-backed host handles.
#include "platform/hostapi/host_handles.h"

#include <new>
#include <vector>

// Backs each host handle with one heap object holding a zero-filled byte vector and a lock count;
// the free functions work on that object, and a static procedure table hands five of them to
// plug-ins.
struct HostHandleObject {
  std::vector<char> bytes;
  int locks = 0;
};

namespace zvhost {

Handle newHandle(int32 size) {
  if (size < 0) return nullptr;
  auto* h = new (std::nothrow) HostHandleObject;
  if (!h) return nullptr;
  // assign can throw when memory runs out; catching it here frees the object and turns the failure
  // into null.
  try {
    h->bytes.assign(static_cast<std::size_t>(size), 0);
  } catch (...) {
    delete h;
    return nullptr;
  }
  return h;
}

void disposeHandle(Handle h) { delete h; }

int32 handleSize(Handle h) { return h ? static_cast<int32>(h->bytes.size()) : 0; }

Ptr lockHandle(Handle h, Boolean) {
  if (!h) return nullptr;
  ++h->locks;
  return h->bytes.data();
}

void unlockHandle(Handle h) {
  if (h && h->locks > 0) --h->locks;
}

Ptr handleData(Handle h) { return h ? h->bytes.data() : nullptr; }

int handleLockCount(Handle h) { return h ? h->locks : 0; }

HandleProcs* memoryHandleProcs() {
  static HandleProcs procs{1, 5, &newHandle, &disposeHandle, &handleSize, &lockHandle, &unlockHandle};
  return &procs;
}

}  // namespace zvhost
