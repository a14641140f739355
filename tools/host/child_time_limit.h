// A time limit on the programs a filter starts. The host cannot look into the filter,
// but the program a filter module starts is a child of the host's process: once a
// run has lasted longer than the limit, every child of this process and every process
// it started is asked to end and, after a short grace, forced (a stopped program at
// once: it would not act on the request). From then until the watch stops (the module
// has returned) the limit keeps watching, so that a program started after the deadline
// is ended as soon as it appears. While a limit is set this process adopts the
// programs whose parent ended (a child subreaper), so that a program's helper left
// behind by its parent is still found as one of ours. The filter's wait then ends as
// for a program that went away, leaves the image as it was and removes its blocks;
// the host says why. A run that ends within the limit leaves nothing behind either:
// what its programs left running (a helper that left the session, one whose parent
// ended) is ended as the watch stops, in the same way, without counting as a cut; what
// was this process's before the limit was set is left alone.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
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

  // True once the limit has run out.
  bool expired() const { return expired_.load(); }
  // True once the limit has ended a program: the run did not finish within it.
  bool endedAProgram() const { return ended_.load(); }

private:
  void watch(std::chrono::steady_clock::time_point deadline);
  // Waits up to the period; true when the watch is to stop.
  bool pause(std::chrono::milliseconds period);

  std::chrono::milliseconds grace_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stop_ = false;
  bool madeSubreaper_ = false;
  std::map<pid_t, unsigned long long> before_;  // our processes when the limit was set, by start time
  std::atomic<bool> expired_{false};
  std::atomic<bool> ended_{false};
  std::thread watcher_;
};

}  // namespace zvhost
