// The driver's engine modes: the frames through one handle of the video engines, as a
// caller of the library would drive it. `rez2x` doubles every frame (one Proc per source
// period); `rezdi` deinterlaces, one progressive frame per field time (one Proc every half
// period); `rezdi2x` deinterlaces and doubles, one 2x frame per field time. A pan input is
// first made what the mode undoes (decimated co-sited, interlaced top field first, or
// both), so that the pan itself is the truth, and the mode's baseline is made beside.
#pragma once

#include <string>
#include <vector>

#include "tools/video/rgb_frame.h"
#include "tools/video/video_options.h"

namespace zvvideo {

bool isRezMode(const std::string& mode);

// The settings of --set NAME=VALUE for the mode, applied over the engine's defaults: the
// 2x ones (errorScale, errorScaleOrig, temporalBalance, unsharpAmount, edgeEnhance,
// candidatesKept, chromaMedianLevel, chromaMode, grain) for rez2x and rezdi2x, the
// deinterlacing ones (fieldOrder, diListSize, diSigma, diOwnWeight, diTemporalBalance) for
// rezdi and rezdi2x. False with *error set for an unknown name or a bad value.
bool checkRezSettings(const VideoOptions& o, std::string* error);

// Runs the mode over `input` (one size and depth) into *output; topFieldFirst sets the
// deinterlacing field order unless --set gives one. False with *error set when the
// engine refuses or a frame fails.
bool runRezMode(const VideoOptions& o, const std::vector<RgbFrame>& input, bool topFieldFirst,
                std::vector<RgbFrame>* output, std::string* error);

// A pan (its frames one field time apart for the deinterlacing modes) as the mode's input:
// rez2x its co-sited halves, rezdi its frames interlaced, rezdi2x its halves interlaced.
std::vector<RgbFrame> rezPanInput(const std::string& mode, const std::vector<RgbFrame>& pan);

// The baseline of the mode's output frames from the same input: co-sited Lanczos-3
// doubling, the line average of each field, or the line average doubled by Lanczos-3;
// *name names it for the PSNR line.
std::vector<RgbFrame> rezBaseline(const std::string& mode, const std::vector<RgbFrame>& input, std::string* name);

}  // namespace zvvideo
