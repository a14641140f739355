// The driver's `convert` mode: every frame through a source frame of the frame engine
// (its callback hands over the picture) and the four-channel output, resized when asked
// and with optional grain.
#pragma once

#include <string>
#include <vector>

#include "tools/video/rgb_frame.h"

namespace zvvideo {

struct ConvertSettings {
  int width = 0;   // output size; 0: the input's
  int height = 0;
  int grain = 0;   // standard deviation of the grain in 8-bit levels (times 128 for 16-bit frames)
};

// Frames of one size and depth; false with *error set for mixed sizes or a failing frame.
bool convertFrames(const std::vector<RgbFrame>& in, const ConvertSettings& settings, std::vector<RgbFrame>* out,
                   std::string* error);

}  // namespace zvvideo
