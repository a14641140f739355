// The driver's `convert` mode: every frame through a source frame of the frame engine
// (its callback hands over the picture) and the four-channel output, resized when asked
// and with optional grain.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tools/video/rgb_frame.h"

namespace zvvideo {

struct ConvertSettings {
  int width = 0;   // output size; 0: the input's
  int height = 0;
  int grain = 0;   // standard deviation of the grain in 8-bit levels (times 128 for 16-bit frames)
};

class ConverterBase;

// The mode over the frames of a run, one at a time in order (frame k read at time k).
class FrameConverter {
 public:
  // The source frame and output buffer for frames of the first one's size and depth.
  FrameConverter(const RgbFrame& first, const ConvertSettings& settings);
  ~FrameConverter();
  // False with *error set for a frame of another size or one that fails.
  bool convert(const RgbFrame& in, int k, RgbFrame* out, std::string* error);

 private:
  std::unique_ptr<ConverterBase> impl_;
};

}  // namespace zvvideo
