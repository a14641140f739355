// zvvideo's deinterlacing modes over the drivers of five frames: `di` (nine-field routine),
// `di-core` (three-plane core on whole frames) and `di-argb` (luma core on blocks of
// four-channel frames). Every field time of an interlaced sequence becomes a frame: field
// time t = 2k + q is the earlier (q = 0) or later field of frame k completed from the five
// frames k - 2 .. k + 2; past a clip end, each field of a frame the clip lacks is the clip's
// field reflected about the end field time.
#pragma once

#include <vector>

#include "tools/video/frame_driver_modes.h"
#include "tools/video/rgb_frame.h"
#include "tools/video/task_stream.h"

namespace zvvideo {

// The three modes by the driver that deinterlaces their frames (di, di-core, di-argb), as
// their rows of the mode table name it.
enum class DeinterlaceDriver { NineField, Core, ArgbBlocks };

constexpr const char* deinterlaceModeName(DeinterlaceDriver driver) {
  switch (driver) {
    case DeinterlaceDriver::NineField: return "di";
    case DeinterlaceDriver::Core: return "di-core";
    case DeinterlaceDriver::ArgbBlocks: return "di-argb";
  }
  return "";
}

// Settings of a mode (defaults and ranges): di missingSigma, currentSigma, listSize;
// di-core sigma, ownWeight, chromaWeight, listSize, balance, dirErrorSigma,
// motionErrorSigma; di-argb sigma, ownWeight, listSize, balance, block (block width and
// height). Every mode also takes weights (1: the drivers' weight display, Y Cb Cr left in
// the frames) and interlace (1: the input is progressive and is interlaced first; a pan
// always is).
std::vector<NamedValue> deinterlaceDefaults(DeinterlaceDriver driver);

// What a frame becomes for the mode's drivers, made once for all the field times that read
// it: 8-bit packed RGB, or ARGB for the block driver. std::invalid_argument for a 16-bit frame.
std::vector<unsigned char> deinterlaceDriverFrame(DeinterlaceDriver driver, const RgbFrame& frame);
// Field time q of frame k of the 8-bit interlaced sequence, 0 the earlier (the even field
// when topFieldFirst), from the task's frames k - 2 .. k + 2 (reflected in time past the
// clip's ends, as above), each prepared by
// deinterlaceDriverFrame. Throws std::runtime_error when a driver refuses,
// std::invalid_argument for frames of different sizes or a q other than 0 and 1.
RgbFrame deinterlaceFieldTime(DeinterlaceDriver driver, const TaskFrames& frames, int k, int q,
                              const std::vector<NamedValue>& settings, bool topFieldFirst);
// The PSNR of the mean squared error of frames given by their PSNRs (peak 255): a frame
// that matches exactly (infinity) adds an error of 0 instead of making the figure infinite.
double psnrOfMeanError(const std::vector<double>& psnrs);

}  // namespace zvvideo
