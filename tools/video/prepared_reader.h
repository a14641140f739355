// The frames a zvvideo mode works on, made from the input as they are read: the truth a run
// is scored against is kept (until scored), noise added, a pan decimated or blurred as the
// mode undoes it, and two field times interlaced into one frame where the mode deinterlaces
// a progressive input. A stream that changes frame size ends there, as a damaged one does.
#pragma once

#include <map>
#include <memory>
#include <mutex>

#include "tools/video/frame_stream.h"
#include "tools/video/rgb_frame.h"

namespace zvvideo {

class PreparedReader final : public FrameReader {
 public:
  struct Steps {
    bool keepCleanTruth = false;  // a pan: its frames before the noise
    bool keepNoisyTruth = false;  // a progressive file interlaced: its frames as given
    double noise = 0.0;           // sample units
    bool coSitedHalf = false;
    bool blur = false;
    bool interlace = false;
    bool topFieldFirst = true;
  };
  PreparedReader(FrameReader& in, const Steps& steps) : in_(in), steps_(steps) { info_ = in.info(); }

  bool next(RgbFrame* out) override;

  // The truth of output t, let go of once taken; null when none was kept. Safe beside next()
  // on another thread.
  std::unique_ptr<RgbFrame> takeTruth(int t);

 private:
  bool readOne(RgbFrame* f);
  void keepTruth(const RgbFrame& f);

  FrameReader& in_;
  Steps steps_;
  int k_ = 0;
  int width_ = 0, height_ = 0;  // of the first frame
  bool stopped_ = false;        // at a change of size
  std::mutex truthMutex_;
  std::map<int, RgbFrame> truth_;
};

}  // namespace zvvideo
