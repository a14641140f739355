// The stream of tasks over a clip's frames (see task_stream.h).
#include "tools/video/task_stream.h"

#include <omp.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <stdexcept>
#include <utility>
#include <vector>

namespace zvvideo {

namespace {

// Items of one shareOut call: taken by index, the owner and its helpers alike.
struct SharedItems {
  const std::function<void(int)>* work = nullptr;
  int count = 0;
  std::atomic<int> next{0};
  int helpers = 0;  // threads taking items besides the owner (under the stream's lock)
  std::mutex thrownMutex;
  std::exception_ptr thrown;

  void take() {
    for (int i = next.fetch_add(1); i < count; i = next.fetch_add(1)) {
      try {
        (*work)(i);
      } catch (...) {
        std::lock_guard<std::mutex> lock(thrownMutex);
        if (!thrown) thrown = std::current_exception();
      }
    }
  }
};

// The items a running stream's tasks share out, under the stream's own lock.
struct SharingBoard {
  std::mutex* mutex = nullptr;
  std::condition_variable* changed = nullptr;
  std::vector<SharedItems*> open;  // items left to take
};

thread_local SharingBoard* tlsBoard = nullptr;

}  // namespace

void shareOut(int count, const std::function<void(int)>& work) {
  SharingBoard* board = tlsBoard;
  if (board == nullptr || count < 2) {
    for (int i = 0; i < count; ++i) work(i);
    return;
  }
  SharedItems items;
  items.work = &work;
  items.count = count;
  {
    std::lock_guard<std::mutex> lock(*board->mutex);
    board->open.push_back(&items);
  }
  board->changed->notify_all();
  items.take();
  {
    // Off the board first, so that no helper comes to it after the wait.
    std::unique_lock<std::mutex> lock(*board->mutex);
    const auto at = std::find(board->open.begin(), board->open.end(), &items);
    if (at != board->open.end()) board->open.erase(at);
    board->changed->wait(lock, [&] { return items.helpers == 0; });
  }
  if (items.thrown) std::rethrow_exception(items.thrown);
}

// Frames alive (held by the stream, a task or an output not emitted yet) and the most at once.
struct TaskStream::Counter {
  std::atomic<int> alive{0};
  std::atomic<int> most{0};
};

const StreamFrame& TaskFrames::at(int i) const {
  if (frames_.empty()) throw std::logic_error("no frames held");
  i = std::max(i, 0);
  if (end_ >= 0) i = std::min(i, end_ - 1);
  if (i < first_ || i >= first_ + int(frames_.size()))
    throw std::logic_error("frame " + std::to_string(i) + " is outside the task's frames");
  return *frames_[std::size_t(i - first_)];
}

const StreamFrame* TaskFrames::find(int i) const {
  if (i < first_ || i >= first_ + int(frames_.size())) return nullptr;
  return frames_[std::size_t(i - first_)].get();
}

TaskStream::TaskStream(FrameReader& reader, int before, int after, int parts, int threads, Prepare prepare)
    : reader_(reader),
      before_(std::max(before, 0)),
      after_(std::max(after, 0)),
      parts_(std::max(parts, 1)),
      threads_(std::max(threads, 1)),
      prepare_(std::move(prepare)),
      counter_(std::make_shared<Counter>()) {}

int TaskStream::mostHeld() const { return counter_->most.load(); }

std::shared_ptr<const StreamFrame> TaskStream::readFrame() {
  RgbFrame f;
  if (!reader_.next(&f)) return nullptr;
  // The frame counts itself among those alive until its last holder lets go of it.
  struct Counted {
    StreamFrame frame;
    std::shared_ptr<Counter> counter;
    ~Counted() {
      if (counter) --counter->alive;
    }
  };
  auto c = std::make_shared<Counted>();
  c->frame.frame = std::move(f);
  if (prepare_) prepare_(c->frame);
  c->counter = counter_;
  const int alive = ++counter_->alive;
  for (int most = counter_->most.load(); alive > most && !counter_->most.compare_exchange_weak(most, alive);) {
  }
  return std::shared_ptr<const StreamFrame>(c, &c->frame);
}

void TaskStream::publish(std::shared_ptr<const StreamFrame> frame) {
  if (!frame) {
    ended_ = true;
    return;
  }
  held_.push_back(std::move(frame));
  ++count_;
}

bool TaskStream::start() {
  while (!ended_ && count_ <= after_) publish(readFrame());
  return count_ > 0;
}

const RgbFrame& TaskStream::first() const {
  if (first_ != 0 || held_.empty()) throw std::logic_error("frame 0 is not held");
  return held_.front()->frame;
}

// The last frame read stays: it stands in for those past the input's end.
void TaskStream::letGo(int firstNeeded) {
  std::size_t drop = 0;
  while (first_ + int(drop) < firstNeeded && first_ + int(drop) + 1 < count_) ++drop;
  held_.erase(held_.begin(), held_.begin() + std::ptrdiff_t(drop));
  first_ += int(drop);
}

TaskFrames TaskStream::framesOf(int k) const {
  TaskFrames t;
  const int from = std::max(k - before_, first_), to = std::min(k + after_, count_ - 1);
  t.first_ = from;
  for (int i = from; i <= to; ++i) t.frames_.push_back(held_[std::size_t(i - first_)]);
  if (ended_ && k + after_ >= count_ - 1) t.end_ = count_;
  return t;
}

bool TaskStream::run(const Task& task, const Emit& emit, std::string* error) {
  struct Slot {
    TaskFrames frames;
    std::vector<RgbFrame> out;
    bool done = false;
    bool ok = true;
    std::string error;
    std::exception_ptr thrown;
  };
  std::mutex mutex;
  std::condition_variable changed;
  std::deque<Slot> slots;  // tasks taken and not emitted yet, from task `emitted` on
  int emitted = 0, taken = 0;
  bool reading = false, emitting = false;
  bool failed = false;             // a task failed: no task after it is taken
  std::exception_ptr readThrown;   // the reader or Prepare threw: nothing more is read
  bool finished = false, succeeded = false;  // succeeded: every output emitted
  std::string finalError;
  std::exception_ptr finalThrown;
  // Reading stays this many frames ahead of the first frame not emitted, beyond the frames
  // its tasks read: enough tasks for every thread twice over.
  const int lead = 2 * ((threads_ + parts_ - 1) / parts_) + 1;
  // Outputs done wait in order for the slowest task before them: a task is taken only while
  // fewer than a task a thread and one frame's parts are not emitted, so that a stalled
  // task (a thread the system has put aside) holds back a bounded number of finished outputs.
  const int inFlight = threads_ + parts_;
  SharingBoard board;
  board.mutex = &mutex;
  board.changed = &changed;

  const auto ready = [&] {
    const int k = taken / parts_;
    return !failed && taken - emitted < inFlight && (k + after_ < count_ || (ended_ && k < count_));
  };
  const auto loop = [&] {
    tlsBoard = &board;
    struct Leave {
      ~Leave() { tlsBoard = nullptr; }
    } leave;
    std::unique_lock<std::mutex> lock(mutex);
    bool retired = false;
    for (;;) {
      if (!finished && ended_ && !emitting && emitted == count_ * parts_) finished = succeeded = true;
      if (finished) {
        changed.notify_all();
        return;
      }
      if (!emitting && !slots.empty() && slots.front().done) {
        Slot& s = slots.front();
        if (!s.ok) {
          finalError = s.error;
          finalThrown = s.thrown;
          finished = true;
          changed.notify_all();
          return;
        }
        emitting = true;
        const int i = emitted;
        lock.unlock();
        std::string why;
        std::exception_ptr thrown;
        bool ok = false;
        try {
          ok = emit(s.frames, i / parts_, i % parts_, s.out, &why);
        } catch (...) {
          thrown = std::current_exception();
        }
        // The slot is this thread's until it is popped: its frames, often the last hold on
        // the oldest one, are let go of without keeping the others waiting on the lock.
        s.frames = TaskFrames();
        s.out = {};
        lock.lock();
        emitting = false;
        slots.pop_front();
        ++emitted;
        if (!ok) {
          finalError = why;
          finalThrown = thrown;
          finished = true;
        } else if (ended_ && emitted == count_ * parts_) {
          finished = succeeded = true;
        }
        changed.notify_all();
        continue;
      }
      if (!reading && !ended_ && !readThrown && !failed && count_ < emitted / parts_ + lead + after_ + 1) {
        reading = true;
        lock.unlock();
        // The reader is this thread's alone while `reading` is set; what it read joins the
        // held frames under the lock.
        std::shared_ptr<const StreamFrame> frame;
        std::exception_ptr thrown;
        try {
          frame = readFrame();
        } catch (...) {
          thrown = std::current_exception();
        }
        lock.lock();
        reading = false;
        if (thrown) readThrown = thrown;
        else publish(std::move(frame));
        changed.notify_all();
        continue;
      }
      if (ready()) {
        const int i = taken++;
        slots.push_back(Slot{framesOf(i / parts_), {}, false, true, {}, nullptr});
        Slot& s = slots.back();
        letGo(taken / parts_ - before_);
        lock.unlock();
        try {
          s.ok = task(s.frames, i / parts_, i % parts_, omp_get_thread_num(), &s.out, &s.error);
        } catch (...) {
          s.thrown = std::current_exception();
          s.ok = false;
        }
        lock.lock();
        s.done = true;
        if (!s.ok) failed = true;
        changed.notify_all();
        continue;
      }
      if (readThrown && slots.empty() && !reading) {
        finalThrown = readThrown;
        finished = true;
        changed.notify_all();
        return;
      }
      if (!retired && retire_ && ended_ && taken == count_ * parts_) {
        retired = true;
        lock.unlock();
        retire_();
        lock.lock();
        continue;
      }
      // Nothing of its own to do: items another task shares out.
      if (!board.open.empty()) {
        SharedItems* items = board.open.front();
        ++items->helpers;
        lock.unlock();
        items->take();
        lock.lock();
        --items->helpers;
        // Items fully taken leave the board; their owner waits for their helpers.
        if (items->next.load() >= items->count) {
          const auto at = std::find(board.open.begin(), board.open.end(), items);
          if (at != board.open.end()) board.open.erase(at);
        }
        changed.notify_all();
        continue;
      }
      changed.wait(lock);
    }
  };
#pragma omp parallel num_threads(threads_)
  {
    try {
      loop();
    } catch (...) {
      // Only the bookkeeping's own allocations can throw here.
      std::lock_guard<std::mutex> lock(mutex);
      if (!finalThrown) finalThrown = std::current_exception();
      finished = true;
      changed.notify_all();
    }
  }
  if (finalThrown) std::rethrow_exception(finalThrown);
  if (!succeeded) {
    *error = finalError.empty() ? "a task or an output failed" : finalError;
    return false;
  }
  return true;
}

}  // namespace zvvideo
