// Reading ahead and writing behind: the next frames are decoded on a thread of their own
// while a mode works on the ones before, and finished frames are converted and written on
// another, so that file work and colour conversion, which run on one thread, overlap the
// modes' parallel work instead of leaving its threads idle. Each holds a bounded number of
// frames; order, stream information, damage, problems and errors pass through as they were.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tools/video/frame_stream.h"
#include "tools/video/rgb_frame.h"

namespace zvvideo {

class ReadAhead final : public FrameReader {
 public:
  // Reads `in` (used by nothing else meanwhile) up to `depth` frames ahead of next().
  ReadAhead(FrameReader& in, int depth);
  ~ReadAhead() override;
  ReadAhead(const ReadAhead&) = delete;
  ReadAhead& operator=(const ReadAhead&) = delete;
  // As in's next(), with in's info() as it stood after that frame; rethrows what in threw.
  bool next(RgbFrame* frame) override;

 private:
  struct Item {
    RgbFrame frame;
    StreamInfo info;
    std::vector<long long> damaged;  // the frames in named damaged since the item before
    long long refused = 0;           // in's refused frames when this frame was read
  };
  void run();

  FrameReader& in_;
  std::size_t depth_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Item> queue_;
  bool ended_ = false;  // in has no more frames (queue_ may still hold some)
  bool stop_ = false;
  StreamInfo endInfo_;
  std::string endProblem_;
  std::vector<long long> endDamaged_;  // named since the last item
  long long endRefused_ = 0;
  std::size_t damagedRead_ = 0;  // of in's damaged frames, those passed on (the reading thread's)
  std::exception_ptr thrown_;
  std::thread thread_;
};

class WriteBehind {
 public:
  // Writes into `out` (used by nothing else meanwhile), up to `depth` frames behind write().
  WriteBehind(FrameWriter& out, int depth);
  // Stops after the frame being written; out is left unfinished.
  ~WriteBehind();
  WriteBehind(const WriteBehind&) = delete;
  WriteBehind& operator=(const WriteBehind&) = delete;
  // Queues the frame; false with *error once an earlier frame could not be written (the
  // frames queued after it are dropped). Rethrows what out threw.
  bool write(RgbFrame frame, std::string* error);
  // Waits for the queued frames, then out's finish(); false with *error.
  bool finish(std::string* error);

 private:
  void run();
  bool failed(std::string* error);  // under mutex_

  FrameWriter& out_;
  std::size_t depth_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<RgbFrame> queue_;
  bool busy_ = false;  // a frame taken from queue_ is being written
  bool stop_ = false;
  std::string error_;
  std::exception_ptr thrown_;
  std::thread thread_;
};

}  // namespace zvvideo
