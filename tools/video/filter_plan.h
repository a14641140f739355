// The temporal filters' trial of one frame where the user gives no sigma: the frame and a copy
// with a little more noise of the measured kind filtered at each sigma tried, side by side on
// the threads, and the plan the engine layer's arithmetic takes from them
// (zvenhlib/noise_measure/filter_shares.h: the sigma and, per plane and band of brightness,
// the share of the filtered frame that replaces the input).
#pragma once

#include <functional>
#include <vector>

#include "tools/video/clip_noise.h"
#include "tools/video/frame_window.h"
#include "tools/video/rgb_frame.h"
#include "zvenhlib/noise_measure/filter_shares.h"

namespace zvvideo {

using zv::noise::FilterPlan;
using zv::noise::kLeastTrialNoise;
using zv::noise::trialSigmas;

// Frame k of `frames` filtered at `sigma` (8-bit levels) as the run filters it.
using TrialFilter = std::function<RgbFrame(const FrameAt& frames, int k, double sigma)>;

// The plan for frames like frame k of `frames`, tried at each of `sigmas` (8-bit levels).
// Filters it twice per sigma (side by side on the threads); the same frames give the same
// plan whatever the threads.
FilterPlan planFilter(const ClipNoise& noise, const FrameAt& frames, int k, const std::vector<double>& sigmas,
                      const TrialFilter& filter);

// `filtered`, frame `input` through the filter at plan.sigma, as the plan takes it: each
// plane of the input moved towards the filtered frame by the share of its band.
inline void applyPlan(const FilterPlan& plan, const RgbFrame& input, RgbFrame& filtered) {
  zv::noise::applyPlan(plan, samplesOf(input), writableSamplesOf(filtered));
}

}  // namespace zvvideo
