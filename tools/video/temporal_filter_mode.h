// zvvideo's tempfilt mode: every frame filtered in time with the 2n + 1 frames around it
// (the first and last frames repeated at the ends of the sequence), through YCbCr (8-bit)
// or YUV (16-bit) planes that carry the filter's 8-sample replicated border.
#pragma once

#include <vector>

#include "tools/video/frame_driver_modes.h"
#include "tools/video/frame_window.h"
#include "tools/video/rgb_frame.h"

namespace zvvideo {

// n (frames each side, 0..4), sigma (8-bit levels; x 128 for 16-bit frames), strength,
// keep (1..12).
std::vector<NamedValue> tempfiltDefaults();

// Frame k filtered with frames k - n .. k + n (the accessor repeats the ends). Throws
// std::runtime_error when the filter refuses a window (frames smaller than 2 x 2).
RgbFrame temporalFilterFrame(const FrameAt& frames, int k, const std::vector<NamedValue>& settings);
}  // namespace zvvideo
