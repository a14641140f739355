// Where the video driver's frames go: the output names it takes and the writer of one.
#pragma once

#include <memory>
#include <string>

#include "tools/video/frame_stream.h"

namespace zvvideo {

// True when OUTPUT names something this driver writes: a .y4m file or a PNG pattern with
// one %d; false with *error set otherwise.
bool outputNameAllowed(const std::string& output, std::string* error);

// The writer of OUTPUT (a .y4m file labelled with `info`, or PNG files of the pattern).
std::unique_ptr<FrameWriter> openFrameWriter(const std::string& output, const StreamInfo& info);

}  // namespace zvvideo
