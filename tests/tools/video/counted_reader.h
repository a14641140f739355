// Test support for the zvvideo tests: a reader of small numbered frames that counts what was
// read, and ends early or throws where asked.
#pragma once

#include <atomic>
#include <cstdint>
#include <stdexcept>

#include "tools/video/frame_stream.h"

namespace zvvideo_test {

// count frames of 2 x 2, frame k filled with k; the frame rate's numerator counts the frames
// read; ends early with a problem, or throws at frame `throwAt`.
class CountedReader final : public zvvideo::FrameReader {
 public:
  CountedReader(int count, bool endsEarly, int throwAt = -1)
      : count_(count), endsEarly_(endsEarly), throwAt_(throwAt) {}
  bool next(zvvideo::RgbFrame* f) override {
    if (read == throwAt_) throw std::runtime_error("reader broke");
    if (read >= count_) {
      if (endsEarly_) endEarly("cut short");
      return false;
    }
    *f = zvvideo::RgbFrame(2, 2, 8);
    for (auto& s : f->samples) s = std::uint16_t(read);
    ++read;
    info_.frameRate = {read.load(), 1};
    return true;
  }
  std::atomic<int> read{0};

 private:
  int count_;
  bool endsEarly_;
  int throwAt_;
};

}  // namespace zvvideo_test
