// One engine call at a time per library: a call from another thread waits until the
// running one has finished, so every caller gets its own result; a call made from
// inside the running one (its progress callback, on the same thread) cannot wait for
// itself and is turned away at once, as the engine's busy answer.
#pragma once

#include <atomic>
#include <mutex>
#include <thread>

namespace zv {

// A library's lock: one instance of static storage per library.
struct ExportLock {
  std::mutex mutex;
  std::atomic<std::thread::id> holder{};
};

// Holds the lock for one export call, or not at all for a re-entry from the holder.
class ExportCall {
public:
  explicit ExportCall(ExportLock& lock) noexcept : lock_(lock) {
    if (lock_.holder.load(std::memory_order_acquire) == std::this_thread::get_id()) return;
    try {
      lock_.mutex.lock();
    } catch (...) {
      return;  // the system refused the lock: treated as busy, nothing done
    }
    lock_.holder.store(std::this_thread::get_id(), std::memory_order_release);
    held_ = true;
  }
  ~ExportCall() {
    if (!held_) return;
    lock_.holder.store(std::thread::id(), std::memory_order_release);
    lock_.mutex.unlock();
  }
  ExportCall(const ExportCall&) = delete;
  ExportCall& operator=(const ExportCall&) = delete;
  // False for a re-entry: the call must answer busy and touch nothing.
  bool held() const noexcept { return held_; }

private:
  ExportLock& lock_;
  bool held_ = false;
};

}  // namespace zv
