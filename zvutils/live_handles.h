// The handles a library has handed out and not yet freed. A caller may pass any pointer
// back to an export; only one found here is read, so a stranger, a stale copy of a freed
// handle or a second free is refused without being touched. One registry per kind of
// handle (a static of the library that hands them out), safe to use from any thread.
#pragma once

#include <mutex>
#include <unordered_set>

namespace zv {

template <class Handle>
class LiveHandles {
public:
  // p is live from now on. Throws std::bad_alloc when memory runs out (nothing kept).
  void add(const Handle* p) {
    const std::lock_guard<std::mutex> lock(mutex_);
    live_.insert(p);
  }

  // True when p is live; false for null.
  bool contains(const Handle* p) const noexcept {
    const std::lock_guard<std::mutex> lock(mutex_);
    return live_.count(p) != 0;
  }

  // Takes a live p out when accept(*p) also holds, both under the lock, so that no other
  // thread retires it meanwhile: true, and the caller alone owns it. False for null, a
  // stranger or a handle retired before (only the registry is read), or when accept
  // refuses (p stays live).
  template <class Accept>
  bool retire(const Handle* p, Accept accept) noexcept {
    const std::lock_guard<std::mutex> lock(mutex_);
    const auto it = live_.find(p);
    if (it == live_.end() || !accept(*p)) return false;
    live_.erase(it);
    return true;
  }
  bool retire(const Handle* p) noexcept {
    return retire(p, [](const Handle&) { return true; });
  }

private:
  mutable std::mutex mutex_;
  std::unordered_set<const Handle*> live_;
};

}  // namespace zv
