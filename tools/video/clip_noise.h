// The noise of a clip as the video driver reads it, per plane and band of brightness: the
// measure of the engine layer (zvenhlib/noise_measure/clip_noise.h) under the driver's
// names, its meter fed the driver's frames (frame_samples.h).
#pragma once

#include "tools/video/frame_samples.h"
#include "zvenhlib/noise_measure/clip_noise.h"

namespace zvvideo {

using zv::noise::BandSigmas;
using zv::noise::ClipNoise;
using zv::noise::combinedNoise;
using zv::noise::FrameNoise;
using zv::noise::kCodedChromaShare;
using zv::noise::kNoiseBandEdges;
using zv::noise::kNoiseBands;
using zv::noise::noiseBandOf;
using zv::noise::noiseBandPosition;

// The engine's meter of consecutive frames (zv::noise::NoiseMeter), read a frame of the
// driver's at a time.
class NoiseMeter {
 public:
  FrameNoise measure(const RgbFrame& frame) { return meter_.measure(samplesOf(frame)); }

 private:
  zv::noise::NoiseMeter meter_;
};

}  // namespace zvvideo
