// What the temporal filters do where the user gives no sigma: the sigma they filter with and,
// per plane (luma, Cb, Cr) and band of brightness, the share of the filtered frame that
// replaces the input. The engines take one sigma for the whole frame, while the noise a clip
// carries differs between its planes and its bands of brightness (shot noise, noise lifted in
// the shadows, colour noise), and what a filter smears of a moving picture differs from clip
// to clip. So one frame is filtered on trial at a few sigmas, and for each plane and band the
// error of the filtered frame against the unknown clean one is estimated from the frame alone
// with Stein's unbiased risk estimate for the measured noise: the change the filter makes,
// less the noise, plus twice the noise times the filter's response to it, which a second run
// with a little more noise of the same kind added to the frame measures. The share that
// minimises that estimate blends the filtered frame into the input; the sigma kept is the one
// whose blend gains most, and none is kept when no blend gains: the frames are left as they
// are.
#pragma once

#include <array>
#include <functional>
#include <vector>

#include "tools/video/clip_noise.h"
#include "tools/video/frame_window.h"
#include "tools/video/rgb_frame.h"

namespace zvvideo {

struct FilterPlan {
  double sigma = 0.0;  // 8-bit levels; 0: the frames are left as they are
  // Share of the filtered frame taken, per plane and at the middle of each band (linear
  // between the middles, by the filtered frame's luma).
  std::array<std::array<float, kNoiseBands>, 3> share{};
  double gain = 0.0;  // dB the trial frame is estimated to gain on its input
};

// No band or plane with noise under this (8-bit levels) is worth a trial: the clip's own
// texture reads up to 1.5 on clean photographs, and Gaussian noise of 2 on every sample (1.3
// in luma) up to 2.1 on the edges of a backdrop, where a trial that takes that for noise
// estimates a gain the clip does not have.
constexpr double kLeastTrialNoise = 2.5;

// Frame k of `frames` filtered at `sigma` (8-bit levels) as the run filters it.
using TrialFilter = std::function<RgbFrame(const FrameAt& frames, int k, double sigma)>;

// The sigmas tried for the noise: the trial keeps the best of them (none where the noise is
// below what any filtering gains on).
std::vector<double> trialSigmas(const ClipNoise& noise);

// The plan for frames like frame k of `frames`, tried at each of `sigmas` (8-bit levels).
// Filters it twice per sigma (side by side on the threads); the same frames give the same
// plan whatever the threads.
FilterPlan planFilter(const ClipNoise& noise, const FrameAt& frames, int k, const std::vector<double>& sigmas,
                      const TrialFilter& filter);

// `filtered`, frame `input` through the filter at plan.sigma, as the plan takes it: each
// plane of the input moved towards the filtered frame by the share of its band.
void applyPlan(const FilterPlan& plan, const RgbFrame& input, RgbFrame& filtered);

}  // namespace zvvideo
