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
// are. Here is the arithmetic of the trial; running the filters is the caller's.
#pragma once

#include <array>
#include <vector>

#include "zvenhlib/noise_measure/clip_noise.h"
#include "zvenhlib/noise_measure/rgb_samples.h"

namespace zv::noise {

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

// The sigmas tried for the noise: the trial keeps the best of them (none where the noise is
// below what any filtering gains on).
std::vector<double> trialSigmas(const ClipNoise& noise);

// The trial frame's second run: noise of the measured kind added to `frame` in place, each
// pixel the noise of its 16 x 16 block's band (the block's mean luma, so that the noise
// itself does not move a pixel across bands), a share of it, in each plane. The same noise
// whatever the threads.
void addProbeNoise(const ClipNoise& noise, const MutableRgbSamples& frame);

// Sums over the pixels of each plane and band (by the filtered frame's luma) of the trial
// frame: the change the filter makes (y - f)^2, the probe d times the filter's answer to it
// (f' - f), d^2, and the pixels.
struct TrialSums {
  std::array<std::array<double, kNoiseBands>, 3> change{}, answer{}, probe{};
  std::array<double, kNoiseBands> pixels{};
};

// The sums of one sigma's trial: `input` and `probed` (input with addProbeNoise) filtered
// to `filtered` and `answered`, all of one size and top value. The same sums whatever the
// threads.
TrialSums trialSums(const RgbSamples& input, const RgbSamples& probed, const RgbSamples& filtered,
                    const RgbSamples& answered);

// The plan from the trial's sums at each of `sigmas` (sums[i] for sigmas[i]): the sigma
// whose shares remove most of the noise, none where its blend gains too little.
FilterPlan bestPlan(const ClipNoise& noise, const std::vector<double>& sigmas, const std::vector<TrialSums>& sums);

// `filtered`, frame `input` through the filter at plan.sigma, as the plan takes it: each
// plane of the input moved towards the filtered frame by the share of its band.
void applyPlan(const FilterPlan& plan, const RgbSamples& input, const MutableRgbSamples& filtered);

}  // namespace zv::noise
