// Non-local-means filtering of a plane, directly or through its polyphase components.
#include "zvenhlib/hu3/nl_denoise_pipeline.h"

#include <algorithm>
#include <vector>

#include "platform/ipp/ipp_core.h"
#include "zvenhlib/hu3/luma_noise_estimator.h"
#include "zvenhlib/hu3/polyphase_set.h"
#include "zvutils/ipp_status.h"

namespace {

// Configure builds one of two filters by scale, and run uses it on the plane's region of interest.
// At scale 1 the region is copied, and the filter takes the copy as input and writes the region.
// At scales 2 to 4 the region is split into phases, which are filtered into a second set, and only
// the final merge writes the plane. Configure must succeed before run, which refuses without a
// filter; estimate needs only the scale and tile size.
constexpr float kNoNoise = 1e-4f;

// The phases of a plane and their average, of the phase size.
struct AveragedPhases {
  PolyphaseSet set;
  std::unique_ptr<GIMG<float>> mean;

  // The mean takes its size from a phase because average works over the size of the image it is
  // given. A plane 33 wide at scale 2 gives phases and a mean 17 wide.
  AveragedPhases(GIMG<float>& plane, int scale) {
    GIMG<float>* in[1] = {&plane};
    set.split(1, in, scale, scale);
    const GIMG<float>& p0 = *set.phases[0];
    mean = std::make_unique<GIMG<float>>(p0.width, p0.height);
    GIMG<float>* out[1] = {mean.get()};
    set.average(1, out);
  }
};

}  // namespace

int NlDenoisePipeline::configure(int newScale, int newTileSize, bool newFast) {
  if (newScale < 1 || newScale > 4 || newTileSize < 1) return kRefused;
  // Both filters are dropped before the new one is built, so if a constructor throws, the old
  // scale stays but run refuses until a later configure succeeds.
  denoiser.reset();
  nl.reset();
  if (newScale == 1) {
    denoiser = std::make_unique<CNLImDenoise>(newFast ? 3 : 4, 2, 10, newTileSize);
    const int b = denoiser->patchWidth;
    // The step never exceeds the patch width, so neighbouring reference patches leave no gap:
    // width 5 gives step 5 when fast and 4 otherwise, width 4 gives 3 and 4.
    const int step = newFast ? (b > 4 ? 5 : b - 1) : (b > 3 ? 4 : b - 1);
    denoiser->stepX = denoiser->stepY = step;
  } else {
    nl = std::make_unique<CNLImDnCn>(newFast ? 8 : 12, 1, 8, newTileSize / newScale);
    const int b = nl->patchWidth;
    const int step = newFast ? (b > 3 ? 4 : b - 1) : (b > 2 ? 3 : b - 1);
    nl->stepX = nl->stepY = step;
  }
  scale = newScale;
  tileSize = newTileSize;
  fast = newFast;
  return 0;
}

bool NlDenoisePipeline::fits(const GIMG<float>& plane) const {
  return scale >= 1 && scale <= 4 && plane.roiWidth >= tileSize && plane.roiHeight >= tileSize;
}

int NlDenoisePipeline::estimate(GIMG<float>& plane, float out[2]) {
  if (!fits(plane)) return 0;
  LumaNoiseEstimator estimator;
  if (scale == 1) return estimator.estimateTwoScale(plane, out);
  // Split reads the whole area of its image, so it gets a header covering the region of interest
  // alone.
  GIMG<float> region(plane.roiWidth, plane.roiHeight, plane.data, plane.step);
  AveragedPhases phases(region, scale);
  return estimator.estimateTwoScale(*phases.mean, out);
}

int NlDenoisePipeline::run(GIMG<float>& plane, float noise[2], float a, float c, float b) {
  if (!fits(plane) || (scale == 1 ? !denoiser : !nl)) return kRefused;
  weightA = a;
  weightC = c;
  weightB = b;
  GIMG<float> region(plane.roiWidth, plane.roiHeight, plane.data, plane.step);

  if (scale == 1) {
    if (noise[0] < kNoNoise) estimate(region, noise);
    CNLImDenoise& d = *denoiser;
    const float thresholds[CNLImDenoise::kMaxChannels] = {weightA, weightB, weightC, float(scale)};
    std::copy(std::begin(thresholds), std::end(thresholds), d.thresholdScale);
    d.rampFactor = weightC;
    std::fill(std::begin(d.noiseSigma), std::end(d.noiseSigma), noise[0]);
    d.reservedParam = weightB;
    d.groupRatio = 2.5f;
    GIMG<float> copy(region.width, region.height);
    zv::checkIpp(ippiCopy_32f_C1R(region.data, region.step, copy.data, copy.step, region.roiSize()));
    GIMG<float>* in[1] = {&copy};
    GIMG<float>* out[1] = {&region};
    const int rc = d.filter(&copy, 1, in, out);
    return rc == 0 ? 0 : kRefused;
  }

  AveragedPhases phases(region, scale);
  // The mean is already at hand, so it is measured directly; calling estimate would split the
  // region a second time.
  if (noise[0] < kNoNoise) {
    LumaNoiseEstimator estimator;
    estimator.estimateTwoScale(*phases.mean, noise);
  }
  if (nl->setParams(0.11f, weightA, weightC, noise[0], 1.5f, 0.03f, weightB, 2, 0.0f) != 0) return kRefused;
  // Keeping the results apart from the input phases means a refusal in any batch leaves the plane
  // as it was.
  PolyphaseSet filtered(1, region.width, region.height, scale, scale);
  const int count = int(phases.set.phases.size());
  GIMG<float>* match[1] = {phases.mean.get()};
  // The phase images go through the collaborative filter in batches of its channel limit,
  // all matched on the averaged phases.
  for (int first = 0; first < count; first += CNLImDnCn::kMaxChannels) {
    const int n = std::min(CNLImDnCn::kMaxChannels, count - first);
    std::vector<GIMG<float>*> in, out;
    for (int i = first; i < first + n; ++i) {
      in.push_back(phases.set.phases[std::size_t(i)].get());
      out.push_back(filtered.phases[std::size_t(i)].get());
    }
    if (nl->filter(1, match, phases.mean.get(), nullptr, n, in.data(), out.data()) != 0) return kRefused;
  }
  GIMG<float>* dst[1] = {&region};
  return filtered.merge(1, dst) == 0 ? 0 : kRefused;
}
