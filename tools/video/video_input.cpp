// The input of a zvvideo run: a pan, a .y4m file or a video file through the decoder module.
#include "tools/video/video_input.h"

#include <stdexcept>

#include "imageio/host_image.h"
#include "tools/video/video_decoder_module.h"
#include "tools/video/y4m_file.h"

namespace zvvideo {

PanReader::PanReader(std::unique_ptr<PanFrames> pan) : pan_(std::move(pan)) {
  info_.frameRate = {25, 1};
  info_.pixelAspect = {1, 1};
  info_.interlacing = Interlacing::Progressive;
  info_.frameCount = pan_->count();
}

bool PanReader::next(RgbFrame* frame) {
  // At the end *frame and k_ are left as they are.
  if (k_ >= pan_->count()) return false;
  *frame = pan_->frame(k_++);
  return true;
}

std::unique_ptr<FrameReader> openInput(const VideoOptions& o, int panFrames, std::string* error) {
  PanInput pan;
  if (parsePanInput(o.input, &pan, error)) {
    zvhost::HostImage photo;
    if (!zvhost::readImage(pan.photo, &photo, error)) return nullptr;
    try {
      // With o.frames at 0 the pan gets panFrames frames; a positive o.frames, say 12, takes
      // precedence.
      return std::make_unique<PanReader>(
          std::make_unique<PanFrames>(photo, o.frames > 0 ? o.frames : panFrames, pan.dx, pan.dy, o.depth));
    } catch (const std::invalid_argument& e) {
      *error = e.what();
      return nullptr;
    }
  }
  // When parsePanInput returns false, text in *error stops the run here, and no text means the
  // input is a file; *error must therefore be empty on entry.
  if (!error->empty()) return nullptr;
  // The suffix match is case-sensitive: clip.Y4M goes to the decoder module.
  if (o.input.ends_with(".y4m")) return openY4mReader(o.input, o.depth, o.frames, error);
  return openVideoReaderModule(o.input, o.depth, o.frames, error, o.quiet);
}

}  // namespace zvvideo
