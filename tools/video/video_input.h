// The input of a zvvideo run, frame by frame: a pan over a photograph made one frame at a
// time, a .y4m file, or a video file through the decoder module.
#pragma once

#include <memory>
#include <string>

#include "tools/video/frame_stream.h"
#include "tools/video/video_options.h"
#include "tools/video/video_sequences.h"

namespace zvvideo {

// A pan's frames, made one at a time.
class PanReader final : public FrameReader {
 public:
  explicit PanReader(std::unique_ptr<PanFrames> pan);
  bool next(RgbFrame* frame) override;

 private:
  std::unique_ptr<PanFrames> pan_;
  int k_ = 0;
};

// The reader of o.input (a pan of o.frames frames, panFrames when o.frames is 0); null
// with *error set when it cannot be opened.
std::unique_ptr<FrameReader> openInput(const VideoOptions& o, int panFrames, std::string* error);

}  // namespace zvvideo
