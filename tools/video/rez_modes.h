// The driver's engine modes: the frames through one handle of the video engines, as a
// caller of the library would drive it. `rez2x` doubles every frame (one Proc per source
// period); a pan input is first decimated co-sited so that the pan itself is the truth.
#pragma once

#include <string>
#include <vector>

#include "tools/video/rgb_frame.h"
#include "tools/video/video_options.h"

namespace zvvideo {

bool isRezMode(const std::string& mode);

// The settings of --set NAME=VALUE for the mode, applied over the engine's defaults
// (errorScale, errorScaleOrig, temporalBalance, unsharpAmount, edgeEnhance, candidatesKept,
// chromaMedianLevel, chromaMode, grain). False with *error set for an unknown name or a
// bad value.
bool checkRezSettings(const VideoOptions& o, std::string* error);

// Runs the mode over `input` (one size and depth) into *output; false with *error set
// when the engine refuses or a frame fails.
bool runRezMode(const VideoOptions& o, const std::vector<RgbFrame>& input, std::vector<RgbFrame>* output,
                std::string* error);

}  // namespace zvvideo
