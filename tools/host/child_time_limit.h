// A time limit on the programs a filter starts. The host cannot look into the filter,
// but the program a filter module starts is a child of the host's process: once a
// run has lasted longer than the limit, every child of this process and every process
// it started is asked to end and, after a short grace, forced (a stopped program
// included). The filter's wait then ends as for a program that went away, leaves the
// image as it was and removes its blocks; the host says why.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace zvhost {

// The living children of this process (zombies not counted).
std::vector<pid_t> childProcesses();

class ChildTimeLimit {
public:
  // Starts watching; a limit of zero watches nothing.
  ChildTimeLimit(std::chrono::milliseconds limit, std::chrono::milliseconds grace = std::chrono::seconds(2));
  // Stops watching (a limit that is running out is finished first).
  ~ChildTimeLimit();
  ChildTimeLimit(const ChildTimeLimit&) = delete;
  ChildTimeLimit& operator=(const ChildTimeLimit&) = delete;

  // True once the limit has run out and the children were ended.
  bool expired() const { return expired_.load(); }

private:
  void watch(std::chrono::steady_clock::time_point deadline);

  std::chrono::milliseconds grace_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stop_ = false;
  std::atomic<bool> expired_{false};
  std::thread watcher_;
};

}  // namespace zvhost
