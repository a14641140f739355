// Video files through FFmpeg's libraries (libavformat, libavcodec, libswscale): the
// first video stream decoded frame by frame and scaled into RGB at the driver's depth.
#pragma once

#include <string>
#include <vector>

#include "tools/video/rgb_frame.h"

namespace zvvideo {

// Up to maxFrames frames (0: all) of the file's best video stream, 8-bit RGB or 16-bit
// RGB on 0..32767. Frame sizes are capped like image files. False with *error set when
// the file cannot be opened or decoded.
bool decodeVideo(const std::string& path, int depth, int maxFrames, std::vector<RgbFrame>* frames, std::string* error);

}  // namespace zvvideo
