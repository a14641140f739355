// The frames of an input around the ones a mode works on: a window that reads ahead as far
// as the mode looks forward and lets go of what it no longer looks back to, so that a run
// holds a fixed number of frames whatever the length of the clip. Frames before the first
// and after the last are the first and last repeated.
#pragma once

#include <deque>
#include <functional>
#include <vector>

#include "tools/video/frame_stream.h"
#include "tools/video/rgb_frame.h"

namespace zvvideo {

// Frame i of a sequence, the ends repeated beyond it.
using FrameAt = std::function<const RgbFrame&(int)>;

// The accessor of frames held in a vector (not empty).
FrameAt framesOf(const std::vector<RgbFrame>& frames);

// Frames as an engine's source finds them: frame i when held, else null; `end` the frames in
// the input when known (-1: not yet); `argb`, where set, an 8-bit frame's four-channel pixels
// made once (rows of 4 x width bytes), else null.
struct FrameLookup {
  std::function<const RgbFrame*(int)> find;
  int end = -1;
  std::function<const unsigned char*(int)> argb;
};

class FrameWindow {
 public:
  FrameWindow(FrameReader& reader, int before, int after);
  // Reads until frame last + after is held or the input ends, and lets go of the frames
  // before first - before. False when frame `first` is not in the input.
  bool hold(int first, int last);
  // Frame i, clamped to the input's ends; throws std::logic_error for a frame let go of or
  // not read yet.
  const RgbFrame& at(int i) const;
  // Frame i when the input has it and it is held, else null.
  const RgbFrame* find(int i) const;
  // Frames read so far; whether the input has ended.
  int count() const { return first_ + int(frames_.size()); }
  bool ended() const { return ended_; }
  FrameAt accessor() const {
    return [this](int i) -> const RgbFrame& { return at(i); };
  }
  FrameLookup lookup() const { return {[this](int i) { return find(i); }, ended_ ? count() : -1, {}}; }

 private:
  FrameReader& reader_;
  int before_, after_;
  int first_ = 0;  // index of frames_.front()
  bool ended_ = false;
  std::deque<RgbFrame> frames_;
};

}  // namespace zvvideo
