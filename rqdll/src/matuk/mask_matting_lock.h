// The matting exports report through the one process-wide progress state, so their calls
// must not overlap: each holds this lock for the whole call.
#pragma once

#include <mutex>

namespace zvmask {

inline std::mutex& mattingCallLock() {
  static std::mutex lock;
  return lock;
}

}  // namespace zvmask
