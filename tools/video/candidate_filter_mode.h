// zvvideo's modes over the candidate filter's frame-sequence drivers: `filter` (whole
// 8-bit frames), `filter-argb` (the frame as ARGB, filtered block by block) and `filter16`
// (16-bit frames, which the 16-bit driver only converts through its YUV images: it has
// no filter step). Every frame is
// filtered with the 2n + 1 frames around it, the first and last frames repeated at the
// ends of the sequence.
#pragma once

#include <string>
#include <vector>

#include "tools/video/frame_driver_modes.h"
#include "tools/video/frame_window.h"
#include "tools/video/rgb_frame.h"

namespace zvvideo {

// The three modes by the driver that filters their frames (filter, filter-argb, filter16),
// as their rows of the mode table name it.
enum class CandidateFilterDriver { WholeFrames, ArgbBlocks, SixteenBit };

constexpr const char* candidateFilterModeName(CandidateFilterDriver driver) {
  switch (driver) {
    case CandidateFilterDriver::WholeFrames: return "filter";
    case CandidateFilterDriver::ArgbBlocks: return "filter-argb";
    case CandidateFilterDriver::SixteenBit: return "filter16";
  }
  return "";
}

// n (frames each side), sigma, amount, ownWeight, chroma, keepSpatial, keepTemporal,
// balance, errSigma (both ranking widths), showWeights, block (filter-argb's block side).
std::vector<NamedValue> candidateFilterDefaults();

// Why the mode cannot run on frames of `depth` with this n, as "takes ..." naming the
// option or setting to change, or empty when it can.
std::string candidateFilterRefusal(CandidateFilterDriver driver, int depth, int n);

// Frame k filtered by the mode's driver with frames k - n .. k + n (the accessor repeats the
// ends). Throws std::runtime_error for frames of the wrong depth (filter and filter-argb take
// 8-bit frames, filter16 16-bit ones), an n the driver does not take (filter-argb 1..4,
// filter16 0..3), or a refused frame. Re-entrant: several frames may be filtered at once.
RgbFrame candidateFilterFrame(CandidateFilterDriver driver, const FrameAt& frames, int k,
                              const std::vector<NamedValue>& settings);

// filter-argb's frames first .. first + count - 1 (count >= 1) at once, as candidateFilterFrame
// gives them one by one, with the frames' rows of blocks spread over the threads (call it
// outside a parallel region). Throws as candidateFilterFrame.
std::vector<RgbFrame> candidateFilterArgbFrames(const FrameAt& frames, int first, int count,
                                                const std::vector<NamedValue>& settings);

}  // namespace zvvideo
