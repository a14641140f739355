// YUV4MPEG2 (.y4m) files of the video driver. Written as 4:4:4, 8-bit ("C444") or 16-bit
// ("C444p16"), BT.601 studio range, converted from RGB, labelled with the frame rate, pixel
// aspect and interlacing of the video written; read from 4:4:4 at either depth or 4:2:0
// 8-bit (chroma repeated over its 2 x 2 pixels), converted to RGB, one frame at a time.
// Files are outside input: sizes are capped like image files and every read is checked.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "tools/video/frame_stream.h"
#include "tools/video/rgb_frame.h"

namespace zvvideo {

// Frames of a stream, one at a time. The header is read on opening: open() answers false
// with *error set for a stream this reader does not know.
class Y4mReader final : public FrameReader {
 public:
  // Reads from `file` (not owned; closed by the caller after the reader) at depth 8 or 16,
  // up to maxFrames frames (0: all).
  Y4mReader(std::FILE* file, int depth, int maxFrames);
  ~Y4mReader() override;
  bool open(std::string* error);
  bool next(RgbFrame* frame) override;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// The reader of a file: null with *error set when it cannot be opened or read.
std::unique_ptr<FrameReader> openY4mReader(const std::string& path, int depth, int maxFrames, std::string* error);

// Frames of one size and depth as a 4:4:4 stream at their depth, to a file beside path
// renamed over it by finish().
class Y4mWriter final : public FrameWriter {
 public:
  Y4mWriter(const std::string& path, const StreamInfo& info);
  ~Y4mWriter() override;
  bool write(const RgbFrame& frame, std::string* error) override;
  bool finish(std::string* error) override;
  std::string partialPath() const override;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// The header line of a stream of frames of width x height at `depth`, as labelled by info
// (25 fps and square pixels where it says nothing), without the newline.
std::string y4mHeader(int width, int height, int depth, const StreamInfo& info);

// Reads up to maxFrames frames (0: all) at the given depth (8 or 16). False with *error
// set when the file cannot be read or is not a YUV4MPEG2 stream this reader knows.
bool readY4m(const std::string& path, int depth, int maxFrames, std::vector<RgbFrame>* frames, std::string* error);

// Writes the frames (one size and depth) as a 4:4:4 stream at their depth (25 fps,
// progressive). False with *error set on failure.
bool writeY4m(const std::string& path, const std::vector<RgbFrame>& frames, std::string* error);

// The same on an open stream (the fuzz target and the writer share the parser).
bool readY4mStream(std::FILE* file, int depth, int maxFrames, std::vector<RgbFrame>* frames, std::string* error);

// What a stream's header says of the video; false with *error for a header this reader
// does not know.
bool readY4mInfo(const std::string& path, StreamInfo* info, std::string* error);

}  // namespace zvvideo
