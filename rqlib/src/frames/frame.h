// The frame graph: a frame holds the content of one time and knows which frames it is
// computed from and by which time rule. Asking a frame for a time reuses whatever its
// sources already hold, exchanges list entries instead of recomputing, overwrites the
// source farthest from the needed window, and marks every failed frame empty.
#pragma once

#include <cstdint>

#include "frames/depend_times.h"
#include "frames/frame_time.h"

class Frame;

// The frames one frame is computed from; entry i serves the i-th needed time, and the
// order changes as computations exchange entries. Frames are not owned.
struct FrameList {
  static constexpr int kCapacity = 32;
  int32_t count = 0;
  Frame* frames[kCapacity] = {};
};

class Frame {
public:
  int32_t time = TIME_NONE;      // the time whose content the frame holds
  int32_t tolerance = 0;         // serves requests within +-tolerance of time
  FrameList* sources = nullptr;  // not owned; null for a source frame
  DependTimes* depend = nullptr; // not owned; null for a source frame

  Frame() = default;
  explicit Frame(int32_t frameTolerance) : tolerance(frameTolerance) {}
  virtual ~Frame() = default;
  Frame(const Frame&) = delete;
  Frame& operator=(const Frame&) = delete;

  // Computes the content for the current time from the sources; 0, REZ_NO_FRAME when no
  // content exists for it, or another frame code.
  virtual int computeFrame();

  // Makes the frame hold time t: 0 on success (also when no content exists, the frame is
  // then empty), else the first code met, with the frame empty. An exception from a
  // computation leaves the frame empty and passes on.
  int computeAt(int32_t t);

  // Empties the frame and, depth first in list order, every frame it is computed from.
  int invalidate();

  bool empty() const { return time == TIME_NONE; }

private:
  int computeSources(int32_t t);
  int overwriteCandidate(int position) const;
};

// Whether the first `count` frames of a list hold content (a time of 0 or later): all of
// them, all but some besides `centre`, or not the centre.
enum class SourceContent { All, NeighbourMissing, CentreMissing };
SourceContent sourceContent(const FrameList& list, int count, int centre);
