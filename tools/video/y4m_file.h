// YUV4MPEG2 (.y4m) files of the video driver. Written as 4:4:4, 8-bit ("C444") or 16-bit
// ("C444p16"), BT.601 studio range, converted from RGB; read from 4:4:4 at either depth
// or 4:2:0 8-bit (chroma repeated over its 2 x 2 pixels), converted to RGB. Files are
// outside input: sizes are capped like image files and every read is checked.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "tools/video/rgb_frame.h"

namespace zvvideo {

// Reads up to maxFrames frames (0: all) at the given depth (8 or 16). False with *error
// set when the file cannot be read or is not a YUV4MPEG2 stream this reader knows.
bool readY4m(const std::string& path, int depth, int maxFrames, std::vector<RgbFrame>* frames, std::string* error);

// Writes the frames (one size and depth) as a 4:4:4 stream at their depth, to a file
// beside path renamed over it once complete. False with *error set on failure.
bool writeY4m(const std::string& path, const std::vector<RgbFrame>& frames, std::string* error);

// The same on an open stream (the fuzz target and the writer share the parser).
bool readY4mStream(std::FILE* file, int depth, int maxFrames, std::vector<RgbFrame>* frames, std::string* error);

}  // namespace zvvideo
