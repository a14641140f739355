// A clip's outputs as a stream of tasks over the threads of one parallel region: task i is
// part i % parts of frame k = i / parts, and starts as soon as the frames it reads (k - before
// .. k + after, the ends repeated) have been read; its outputs are handed on in order as soon
// as they and all before them are done. No task waits for a round of others to end, the
// first start after the first frames, and the last outputs go out while others are still
// worked on. Tasks taken and not emitted yet are bounded (a task a thread and one frame's
// parts), reading is bounded to a few frames ahead of what has been handed on, and a
// frame is let go of once no task to come, running or not handed on yet reads it.
#pragma once

#include <functional>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "tools/video/frame_stream.h"
#include "tools/video/rgb_frame.h"

namespace zvvideo {

// A frame read, with what the run makes of it once for every task that reads it.
struct StreamFrame {
  RgbFrame frame;
  std::vector<unsigned char> prepared;
};

// The frames one task reads.
class TaskFrames {
 public:
  // Frame i, clamped to the input's ends; throws std::logic_error outside the task's frames.
  const StreamFrame& at(int i) const;
  // Frame i when the input has it and it is among the task's frames, else null.
  const StreamFrame* find(int i) const;
  // Frames in the input when its end is among the task's frames, else -1.
  int end() const { return end_; }

 private:
  friend class TaskStream;
  int first_ = 0;  // index of frames_.front()
  int end_ = -1;
  std::vector<std::shared_ptr<const StreamFrame>> frames_;
};

// Runs work(0) .. work(count - 1), each once, on the calling thread and, when it is a task
// of a TaskStream, on the stream's threads that have nothing else to do meanwhile (the
// clip's last tasks are then not left to one thread each); returns when all are done.
// work may run on several threads at once; the first exception it throws is rethrown
// here once every item has ended.
void shareOut(int count, const std::function<void(int)>& work);

class TaskStream {
 public:
  // What the run makes of each frame read (on the reading thread, once); may throw.
  using Prepare = std::function<void(StreamFrame&)>;
  // Part q of frame k on thread `thread` of the region: its outputs, false with *error. May throw.
  using Task = std::function<bool(const TaskFrames& frames, int k, int q, int thread, std::vector<RgbFrame>* out,
                                  std::string* error)>;
  // The outputs of part q of frame k, in order, one call at a time; false with *error. May throw.
  using Emit = std::function<bool(const TaskFrames& frames, int k, int q, std::vector<RgbFrame>& out,
                                  std::string* error)>;

  // Reads `reader` (used by nothing else meanwhile) for `threads` threads (at least 1).
  TaskStream(FrameReader& reader, int before, int after, int parts, int threads, Prepare prepare = {});
  // Reads frames 0 .. after; false when the input has no frame 0. Rethrows what the reader
  // or Prepare threw.
  bool start();
  // Frame 0, once start() answered true.
  const RgbFrame& first() const;
  // Every task, its outputs emitted in order. False with *error set by the first task or
  // emission that failed; every output before it is emitted, none after. Rethrows the first
  // exception thrown by a task, an emission, the reader or Prepare, after emitting what came
  // before it.
  bool run(const Task& task, const Emit& emit, std::string* error);
  // Called once (noexcept) by each thread that finds every task taken, when it has no other
  // work (an emission) to do: it runs no task again.
  void onRetire(std::function<void()> retire) { retire_ = std::move(retire); }
  // Frames read; the most frames read and not let go of at once (the stream's, the tasks' and
  // the emitted outputs' together).
  int framesRead() const { return count_; }
  int mostHeld() const;

 private:
  struct Counter;
  std::shared_ptr<const StreamFrame> readFrame();  // null at the input's end; may throw
  void publish(std::shared_ptr<const StreamFrame> frame);  // null: the end
  void letGo(int firstNeeded);
  TaskFrames framesOf(int k) const;

  FrameReader& reader_;
  int before_, after_, parts_, threads_;
  Prepare prepare_;
  std::vector<std::shared_ptr<const StreamFrame>> held_;  // frames first_ .. count_ - 1
  int first_ = 0;
  int count_ = 0;
  bool ended_ = false;
  std::shared_ptr<Counter> counter_;
  std::function<void()> retire_;
};

}  // namespace zvvideo
