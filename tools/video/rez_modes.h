// The driver's engine modes: the frames through one handle of the video engines, as a
// caller of the library would drive it. `rez2x` doubles every frame (one Proc per source
// period); `rezdi` deinterlaces, one progressive frame per field time (one Proc every half
// period); `rezdi2x` deinterlaces and doubles, one 2x frame per field time. The engine reads
// its frames from the driver's window of frames around the one asked for.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tools/video/frame_window.h"
#include "tools/video/rgb_frame.h"
#include "tools/video/video_options.h"

namespace zvvideo {

// The engines a mode drives, as its row of the mode table names them: the 2x engine (rez2x),
// the deinterlacing engine (rezdi), or the one that deinterlaces and doubles (rezdi2x).
enum class RezKind { Doubling, Deinterlacing, Both };

// The settings of --set NAME=VALUE for the mode, applied over the engine's defaults: the
// 2x ones (errorScale, errorScaleOrig, temporalBalance, unsharpAmount, edgeEnhance,
// candidatesKept, chromaMedianLevel, chromaMode, grain) for rez2x and rezdi2x, the
// deinterlacing ones (fieldOrder, diListSize, diSigma, diOwnWeight, diTemporalBalance) for
// rezdi and rezdi2x. False with *error set for an unknown name or a bad value.
bool checkRezSettings(RezKind kind, const VideoOptions& o, std::string* error);

// Whether --set gives the deinterlacing engine's field order (it then overrides any
// other), and which (*topFieldFirst for fieldOrder 0).
bool rezFieldOrderSet(RezKind kind, const VideoOptions& o, bool* topFieldFirst);

// Why the mode's engine refuses frames like `first` (too small a side), as "takes frames
// of at least ...", or "" when it takes them.
std::string rezFrameRefusal(RezKind kind, const RgbFrame& first);

// Handles of the mode over the frames of a window: one drives frame after frame; several
// (where the mode's row says its frames go side by side) work on different frames at once,
// each handle on one thread at a time.
class RezRun {
 public:
  RezRun();
  ~RezRun();
  // `count` handles (at least 1) for frames like `first`, with the settings of --set over
  // the engine's defaults (--grain for the 2x engines' grain, topFieldFirst for the field
  // order unless --set gives one); the first is made here, each other one when its slot
  // takes its first frame. False with *error set when the engine refuses.
  bool open(RezKind kind, const VideoOptions& o, const RgbFrame& first, bool topFieldFirst, int count,
            std::string* error);
  // The outputs of frame k (found with the frames of its margin) through handle `slot`: all
  // of them, or (part >= 0) only that one of its field times; false with *error set when
  // the engine answers an error or the frame differs from the first.
  bool outputs(const FrameLookup& frames, int k, int part, int slot, std::vector<RgbFrame>* out, std::string* error);

 private:
  struct Handle;
  std::unique_ptr<Handle> makeHandle(std::string* error) const;
  RezKind kind_ = RezKind::Doubling;
  VideoOptions options_;
  bool topFieldFirst_ = true;
  int depth_ = 8, inWidth_ = 0, inHeight_ = 0;
  std::vector<std::unique_ptr<Handle>> handles_;
};

}  // namespace zvvideo
