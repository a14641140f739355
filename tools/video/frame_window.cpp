// The sliding window of frames (see frame_window.h).
#include "tools/video/frame_window.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace zvvideo {

// Gives access to frames by index, either from a whole vector, which must outlive its accessor, or
// from a sliding window over a reader. The window's hold() has to come before at() or find(), as
// only it reads frames and drops old ones.
FrameAt framesOf(const std::vector<RgbFrame>& frames) {
  return [&frames](int i) -> const RgbFrame& {
    return frames[std::size_t(std::clamp(i, 0, int(frames.size()) - 1))];
  };
}

FrameWindow::FrameWindow(FrameReader& reader, int before, int after)
    : reader_(reader), before_(before), after_(after) {}

bool FrameWindow::hold(int first, int last) {
  // With before_ 2 and after_ 1, hold(5, 5) reads through frame 6 and drops frames 0 to 2.
  while (!ended_ && count() <= last + after_) {
    RgbFrame f;
    if (!reader_.next(&f)) {
      ended_ = true;
      break;
    }
    frames_.push_back(std::move(f));
  }
  // Frame 0 stays while it stands in for the frames before it.
  while (!frames_.empty() && first_ < first - before_ && first_ + 1 < count()) {
    frames_.pop_front();
    ++first_;
  }
  return first < count();
}

const RgbFrame& FrameWindow::at(int i) const {
  if (frames_.empty()) throw std::logic_error("no frames held");
  if (i < 0) i = 0;
  // The last frame is repeated only once the end is known; until then an index past it throws.
  if (ended_ && i >= count()) i = count() - 1;
  if (i < first_ || i >= count())
    throw std::logic_error("frame " + std::to_string(i) + " is outside the frames held");
  return frames_[std::size_t(i - first_)];
}

const RgbFrame* FrameWindow::find(int i) const {
  if (i < first_ || i >= count()) return nullptr;
  return &frames_[std::size_t(i - first_)];
}

}  // namespace zvvideo
