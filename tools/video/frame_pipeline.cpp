// Reading ahead and writing behind (see frame_pipeline.h).
#include "tools/video/frame_pipeline.h"

#include <algorithm>
#include <utility>

namespace zvvideo {

// Runs a wrapped reader and a wrapped writer each on a thread of its own, joined to the caller by
// a bounded queue under one mutex and one condition variable. Frames go from ReadAhead::run() to
// next(), and from WriteBehind::write() to its run(). The slow calls, in_.next() and out_.write(),
// are made without the lock, so the caller can use the queue meanwhile. Failures are stored under
// the lock and raised on the caller's thread. finish() must follow the last write(), because the
// destructor drops frames still queued.
ReadAhead::ReadAhead(FrameReader& in, int depth) : in_(in), depth_(std::size_t(std::max(depth, 1))) {
  info_ = in.info();
  thread_ = std::thread([this] { run(); });
}

ReadAhead::~ReadAhead() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

void ReadAhead::run() {
  for (;;) {
    {
      std::unique_lock<std::mutex> lock(mutex_);
      changed_.wait(lock, [this] { return stop_ || queue_.size() < depth_; });
      if (stop_) return;
    }
    Item item;
    bool got = false;
    std::exception_ptr thrown;
    try {
      got = in_.next(&item.frame);
      // Copied with the frame, since in_ may be several frames further on by the time next() hands
      // this one out.
      item.info = in_.info();
      item.refused = in_.refused();
      // Only what in named since: a stream damaged throughout names most of its frames.
      const std::vector<long long>& damaged = in_.damaged();
      // With frames 3 and 4 in the list and damagedRead_ at 1, this item carries only 4.
      item.damaged.assign(damaged.begin() + std::ptrdiff_t(damagedRead_), damaged.end());
      damagedRead_ = damaged.size();
    } catch (...) {
      thrown = std::current_exception();
    }
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (got) {
        queue_.push_back(std::move(item));
      } else {
        ended_ = true;
        thrown_ = thrown;
        if (!thrown) {
          endInfo_ = in_.info();
          endProblem_ = in_.problem();
          endDamaged_.assign(in_.damaged().begin() + std::ptrdiff_t(damagedRead_), in_.damaged().end());
          endRefused_ = in_.refused();
        }
      }
    }
    changed_.notify_all();
    if (!got) return;
  }
}

bool ReadAhead::next(RgbFrame* frame) {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [this] { return !queue_.empty() || ended_; });
  // Queued frames go out first, so an end or an exception met while reading ahead shows only after
  // the frames before it.
  if (queue_.empty()) {
    if (thrown_) std::rethrow_exception(std::exchange(thrown_, nullptr));
    info_ = endInfo_;
    // Emptied as it is read, so that calling next() again at the end does not note the same frames
    // twice.
    for (const long long f : std::exchange(endDamaged_, {})) noteDamaged(f);
    takeRefused(endRefused_);
    if (!endProblem_.empty() && problem().empty()) endEarly(endProblem_);
    return false;
  }
  *frame = std::move(queue_.front().frame);
  info_ = queue_.front().info;
  for (const long long f : queue_.front().damaged) noteDamaged(f);
  takeRefused(queue_.front().refused);
  queue_.pop_front();
  lock.unlock();
  changed_.notify_all();
  return true;
}

WriteBehind::WriteBehind(FrameWriter& out, int depth) : out_(out), depth_(std::size_t(std::max(depth, 1))) {
  thread_ = std::thread([this] { run(); });
}

WriteBehind::~WriteBehind() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

void WriteBehind::run() {
  for (;;) {
    RgbFrame frame;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      changed_.wait(lock, [this] { return stop_ || !queue_.empty(); });
      if (stop_) return;
      frame = std::move(queue_.front());
      queue_.pop_front();
      // The frame has left queue_ but is not written yet; without this flag finish() could
      // complete the output too early.
      busy_ = true;
    }
    std::string error;
    bool written = false;
    std::exception_ptr thrown;
    try {
      written = out_.write(frame, &error);
    } catch (...) {
      thrown = std::current_exception();
    }
    {
      std::lock_guard<std::mutex> lock(mutex_);
      busy_ = false;
      if (!written) {
        // What follows a frame that failed is not written.
        queue_.clear();
        thrown_ = thrown;
        error_ = thrown || error.empty() ? "cannot write the file" : error;
        // Releases a write() or finish() that is waiting, since this thread takes no more frames.
        stop_ = true;
      }
    }
    changed_.notify_all();
    if (!written) return;
  }
}

bool WriteBehind::failed(std::string* error) {
  // Thrown once; error_ was set along with it, so later calls return false with that text.
  if (thrown_) std::rethrow_exception(std::exchange(thrown_, nullptr));
  if (error_.empty()) return false;
  *error = error_;
  return true;
}

bool WriteBehind::write(RgbFrame frame, std::string* error) {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [this] { return stop_ || queue_.size() < depth_; });
  if (failed(error)) return false;
  queue_.push_back(std::move(frame));
  lock.unlock();
  changed_.notify_all();
  return true;
}

bool WriteBehind::finish(std::string* error) {
  {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return stop_ || (queue_.empty() && !busy_); });
    if (failed(error)) return false;
  }
  return out_.finish(error);
}

}  // namespace zvvideo
