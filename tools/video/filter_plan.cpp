// The temporal filters' trial of one frame (see filter_plan.h).
#include "tools/video/filter_plan.h"

#include <cstddef>

#include "zvutils/threading/parallel.h"

namespace zvvideo {

// Filters frame k at every candidate sigma twice, once as given and once with probe noise added,
// so that bestPlan can judge each sigma from how its two outputs differ from their inputs.
FilterPlan planFilter(const ClipNoise& noise, const FrameAt& frames, int k, const std::vector<double>& sigmas,
                      const TrialFilter& filter) {
  if (sigmas.empty()) return {};
  const RgbFrame& input = frames(k);
  RgbFrame probed = input;
  zv::noise::addProbeNoise(noise, writableSamplesOf(probed));
  const FrameAt probedFrames = [&](int i) -> const RgbFrame& {
    const RgbFrame& f = frames(i);
    // The swap goes by address: any index that yields frame k's own object gets the probed copy,
    // while the other frames stay as they are.
    return &f == &input ? probed : f;
  };
  // Each sigma on the frame and on the probed frame.
  const int runs = 2 * int(sigmas.size());
  std::vector<RgbFrame> outputs(static_cast<std::size_t>(runs));
  zv::parallelForDynamic(0, runs, [&](int t) {
    // Each run writes only its own slot, so thread order doesn't matter; t = 3 is the second sigma
    // on the probed frame.
    outputs[std::size_t(t)] = filter(t % 2 == 0 ? frames : probedFrames, k, sigmas[std::size_t(t / 2)]);
  });
  std::vector<zv::noise::TrialSums> sums;
  for (std::size_t c = 0; c < sigmas.size(); ++c)
    sums.push_back(zv::noise::trialSums(samplesOf(input), samplesOf(probed), samplesOf(outputs[2 * c]),
                                        samplesOf(outputs[2 * c + 1])));
  return zv::noise::bestPlan(noise, sigmas, sums);
}

}  // namespace zvvideo
