// The engine base's one lock (see base_lock.h).
#include "zvutils/base_lock.h"

namespace zv {

std::mutex& baseLock() noexcept {
  static std::mutex lock;
  return lock;
}

}  // namespace zv
