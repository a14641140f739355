// The progress of a zvvideo run: "frames done of total, frames a second" on a terminal,
// rewritten in place, and the run's time and rate for its last line.
#pragma once

#include <chrono>

namespace zvvideo {

class Progress {
 public:
  Progress(bool shown, long long total) : shown_(shown), total_(total), start_(std::chrono::steady_clock::now()) {}
  void frameDone();
  // Ends the progress line, where one was shown.
  void end() const;
  double seconds() const;
  double rate() const { return seconds() > 0.0 ? double(done_) / seconds() : 0.0; }

 private:
  bool shown_;
  long long total_;
  long long done_ = 0;
  std::chrono::steady_clock::time_point start_;
};

}  // namespace zvvideo
