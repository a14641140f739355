// zvvideo's seven-frame 2x modes: every frame doubled from a sliding window of seven
// frames (the first and last three frames of the sequence see the nearest frame repeated)
// by the sequence drivers: `sr2x` (seven-frame algorithm) and `sr2x-blur` (three-plane core
// with blurred ranking) on whole frames, `sr2x-argb` (three-plane core) and `sr2x-luma`
// (luma core, chroma by means) on the frame cut into blocks.
#pragma once

#include <string>
#include <vector>

#include "tools/video/frame_driver_modes.h"
#include "tools/video/frame_window.h"
#include "tools/video/rgb_frame.h"

namespace zvvideo {

// The four modes by the driver that doubles their frames (sr2x, sr2x-blur, sr2x-argb,
// sr2x-luma), as their rows of the mode table name it.
enum class Sr2xDriver { SevenFrame, Blur, Argb, Luma };

constexpr const char* sr2xModeName(Sr2xDriver driver) {
  switch (driver) {
    case Sr2xDriver::SevenFrame: return "sr2x";
    case Sr2xDriver::Blur: return "sr2x-blur";
    case Sr2xDriver::Argb: return "sr2x-argb";
    case Sr2xDriver::Luma: return "sr2x-luma";
  }
  return "";
}

// The mode's settings with their defaults and ranges (one value for every phase):
//   sr2x       sigmaA (phase (0, 0)) sigma ownWeight listSize showWeights
//   sr2x-blur  sigma amount ownWeight chromaWeight spatialList temporalList balance
//              spatialSigma temporalSigma showWeights
//   sr2x-argb  as sr2x-blur without the two sigmas, plus blockWidth blockHeight
//   sr2x-luma  sigma amount ownWeight spatialKeep temporalKeep balance blockWidth blockHeight
//              showWeights
// The defaults refine gently (sigma 6; sr2x keeps phase (0, 0) at the source sample): on
// frames already smoothed before sampling, as camera frames are, stronger refinement falls
// behind the interpolation.
std::vector<NamedValue> sr2xDefaults(Sr2xDriver driver);


// The window of seven frames around frame k of count frames (indices, ends repeated).
std::vector<int> sevenFrameWindow(int k, int count);

// Frame k doubled from frames k - 3 .. k + 3 (the accessor repeats the ends). Throws as
// sr2xFrames.
RgbFrame sr2xFrame(Sr2xDriver driver, const FrameAt& frames, int k, const std::vector<NamedValue>& settings);

// Every frame doubled. Throws std::invalid_argument for frames that are not 8-bit and
// std::runtime_error when a driver refuses a call.
std::vector<RgbFrame> sr2xFrames(Sr2xDriver driver, const std::vector<RgbFrame>& frames,
                                 const std::vector<NamedValue>& settings);

}  // namespace zvvideo
