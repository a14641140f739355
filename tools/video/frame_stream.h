// Frames as the video driver streams them: a reader hands out one frame at a time with what
// its file says of the video (frame rate, pixel aspect, interlacing), a writer takes one at
// a time, so that no run holds more than the frames its mode works on at once.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tools/video/rgb_frame.h"

namespace zvvideo {

enum class Interlacing { Unknown, Progressive, TopFirst, BottomFirst, Mixed };

struct Ratio {
  int num = 0;
  int den = 0;  // 0: not known
  bool known() const { return num > 0 && den > 0; }
};

struct StreamInfo {
  Ratio frameRate;    // frames a second
  Ratio pixelAspect;  // width over height of one pixel
  Interlacing interlacing = Interlacing::Unknown;
  long long frameCount = 0;  // frames the file declares or holds; 0: not known
};

// Ratio reduced by its greatest common divisor (both parts positive, else unknown).
Ratio reducedRatio(long long num, long long den);

// "frame 5 was" or "frames 5, 6 and 9 were" (the first 20 of a longer list named, then the
// count of the rest), for saying which frames came from damaged data.
std::string framesWere(const std::vector<long long>& frames);

class FrameReader {
 public:
  virtual ~FrameReader() = default;
  // The next frame; false at the end of the input, or where it ends early (problem() then
  // says where and why; the frames before were whole).
  virtual bool next(RgbFrame* frame) = 0;
  const std::string& problem() const { return problem_; }
  // The frames (numbered from 1 as read) that were decoded from damaged data, the decoder
  // concealing what was lost, as far as the reader has read.
  const std::vector<long long>& damaged() const { return damaged_; }
  // How many frames of damaged data the decoder refused (it gave nothing of them, so they
  // are not among the frames read), as far as the reader has read.
  long long refused() const { return refused_; }
  // What is known of the video; the decoder knows the field order once a frame is decoded.
  const StreamInfo& info() const { return info_; }

 protected:
  void endEarly(const std::string& why) { problem_ = why; }
  void noteDamaged(long long frame) { damaged_.push_back(frame); }
  void noteRefused() { ++refused_; }
  // A reader over another takes what it knows of the damage.
  void takeDamaged(const std::vector<long long>& frames) { damaged_ = frames; }
  void takeRefused(long long frames) { refused_ = frames; }
  StreamInfo info_;

 private:
  std::string problem_;
  std::vector<long long> damaged_;
  long long refused_ = 0;
};

class FrameWriter {
 public:
  virtual ~FrameWriter() = default;
  // False with *error set when the frame cannot be written.
  virtual bool write(const RgbFrame& frame, std::string* error) = 0;
  // Completes the output (a .y4m file is renamed over OUTPUT only here); false with *error.
  virtual bool finish(std::string* error) = 0;
  // The file being written until finish() completes the output (OUTPUT.part of a .y4m
  // file), or empty where each frame's file is whole once written.
  virtual std::string partialPath() const { return {}; }
};

}  // namespace zvvideo
