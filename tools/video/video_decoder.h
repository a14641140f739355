// Video files through FFmpeg's libraries (libavformat, libavcodec, libswscale): the
// first video stream decoded frame by frame and scaled into RGB at the driver's depth.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tools/video/frame_stream.h"
#include "tools/video/rgb_frame.h"

namespace zvvideo {

// The reader of the file's best video stream, up to maxFrames frames (0: all), 8-bit RGB
// or 16-bit RGB on 0..32767; frame sizes are capped like image files. Null with *error set
// when the file cannot be opened. A stream that stops decoding (nothing after a frame the
// decoder refuses decodes), is cut short inside a frame, ends before the frames its
// container declares, or whose container cannot be read to the file's end, ends early with
// the reason. Whether the file ends inside its last frame is told by where it ends: a
// transport stream where its end cuts the video's data, another file by its container's
// flag or, where the container cannot tell, by the decoder finding that frame incomplete.
// Damaged data within the stream (packets flagged damaged, errors the decoder conceals,
// frames it refuses) is decoded on: its frames, and those predicted from them up to the
// next intra picture decoded whole, are given out and named in damaged() (not in order),
// those refused counted in refused(). The field order, once the first
// frame is decoded, is that frame's own (when it says it is interlaced), else the stream's
// label read as FFmpeg reads it (`tt` and `tb` top field first); the container's before.
// The libraries' own lines on standard error are their errors, or none where `quiet`.
std::unique_ptr<FrameReader> openVideoReader(const std::string& path, int depth, int maxFrames, std::string* error,
                                             bool quiet = false);

// Every frame of the reader as above; false with *error set when the file cannot be
// opened or ends early (the frames before are in *frames).
bool decodeVideo(const std::string& path, int depth, int maxFrames, std::vector<RgbFrame>* frames, std::string* error);

}  // namespace zvvideo
