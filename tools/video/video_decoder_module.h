// The video file decoder as a module zvvideo loads only when its input is a video file:
// FFmpeg's libraries bring about 130 shared libraries with them, whose mapping and
// relocation would otherwise cost every run at start, Y4M files and pans included.
#pragma once

#include <memory>
#include <string>

#include "tools/video/frame_stream.h"

// What the module exports: openVideoReader's reader, released to the caller; null with
// *error set.
extern "C" zvvideo::FrameReader* zvvideoOpenVideoReader(const char* path, int depth, int maxFrames,
                                                         std::string* error, bool quiet);

namespace zvvideo {

// openVideoReader through the module (loaded on the first call, kept loaded); null with
// *error set when the module cannot be loaded or the file cannot be opened.
std::unique_ptr<FrameReader> openVideoReaderModule(const std::string& path, int depth, int maxFrames,
                                                   std::string* error, bool quiet);

}  // namespace zvvideo
