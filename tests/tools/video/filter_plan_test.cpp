// The temporal filters' plan: the trial keeps a filter's planes by band where they gain on
// the input, and leaves the frames as they are where a filter only changes them, whatever
// the threads (the blend and the sigmas tried are tested with the engine layer's arithmetic,
// filter_shares_test.cpp). A static clip with noise of its own in every frame stands in for
// a clip, the mean of the frames for a filter that removes the noise, a hard blur for one
// that smears the picture more than the noise is worth.
#include "tools/video/filter_plan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "tests/tools/video/still_clip.h"
#include "tools/video/video_sequences.h"
#include "platform/omp/thread_count_scope.h"

namespace {

using zvvideo::FrameAt;
using zvvideo::RgbFrame;

using zvvideo_test::StillClip;
using zvvideo_test::stillClip;

RgbFrame meanOfFrames(const FrameAt& frames, int k, double) { return zvvideo_test::meanOfStillFrames(frames, k); }

RgbFrame boxBlur(const FrameAt& frames, int k, double) {
  const RgbFrame& in = frames(k);
  RgbFrame out = in;
  for (int y = 0; y < in.height; ++y)
    for (int x = 0; x < in.width; ++x)
      for (int c = 0; c < 3; ++c) {
        double sum = 0.0;
        int count = 0;
        for (int dy = -3; dy <= 3; ++dy)
          for (int dx = -3; dx <= 3; ++dx, ++count)
            sum += in.at(std::clamp(x + dx, 0, in.width - 1), std::clamp(y + dy, 0, in.height - 1), c);
        out.at(x, y, c) = std::uint16_t(std::lround(sum / count));
      }
  return out;
}

RgbFrame unchanged(const FrameAt& frames, int k, double) { return frames(k); }

// The trial frame through the filter and the plan, against the clean frame.
double plannedPsnr(const StillClip& c, const zvvideo::FilterPlan& plan, const zvvideo::TrialFilter& filter) {
  RgbFrame out = filter(zvvideo::framesOf(c.noisy), 2, plan.sigma);
  zvvideo::applyPlan(plan, c.noisy[2], out);
  return zvvideo::rgbPsnr(out, c.clean, 0);
}

TEST(FilterPlan, KeepsAFilterThatRemovesTheNoise) {
  const StillClip c = stillClip(8.0);
  const std::vector<double> sigmas = zvvideo::trialSigmas(c.noise);
  ASSERT_EQ(sigmas.size(), 3u);
  const zvvideo::FilterPlan plan = zvvideo::planFilter(c.noise, zvvideo::framesOf(c.noisy), 2, sigmas, meanOfFrames);
  EXPECT_GT(plan.sigma, 0.0);
  EXPECT_GT(plan.gain, 3.0);
  const double input = zvvideo::rgbPsnr(c.noisy[2], c.clean, 0);
  EXPECT_GT(plannedPsnr(c, plan, meanOfFrames), input + 3.0);
  // The band most of the fur lies in is taken whole, or nearly.
  std::array<int, zvvideo::kNoiseBands> pixels{};
  for (std::size_t i = 0; i < c.clean.samples.size(); i += 3)
    ++pixels[std::size_t(zvvideo::noiseBandOf(0.299 * c.clean.samples[i] + 0.587 * c.clean.samples[i + 1] +
                                              0.114 * c.clean.samples[i + 2]))];
  const std::size_t most = std::size_t(std::max_element(pixels.begin(), pixels.end()) - pixels.begin());
  EXPECT_GT(plan.share[0][most], 0.8f) << most;
  EXPECT_GT(plan.share[1][most], 0.8f) << most;
}

// The blur takes the fur away with the noise: its planes are kept where and as far as they
// gain, the blend is never below the input, and the plain blur far below it.
TEST(FilterPlan, TakesOfAFilterThatSmearsNoMoreThanPays) {
  const StillClip c = stillClip(4.0);
  const std::vector<double> sigmas = zvvideo::trialSigmas(c.noise);
  ASSERT_FALSE(sigmas.empty());
  const zvvideo::FilterPlan plan = zvvideo::planFilter(c.noise, zvvideo::framesOf(c.noisy), 2, sigmas, boxBlur);
  const double input = zvvideo::rgbPsnr(c.noisy[2], c.clean, 0);
  EXPECT_LT(zvvideo::rgbPsnr(boxBlur(zvvideo::framesOf(c.noisy), 2, 0.0), c.clean, 0), input - 3.0);
  if (plan.sigma > 0.0) {
    EXPECT_GE(plannedPsnr(c, plan, boxBlur), input);
  }
}

TEST(FilterPlan, LeavesTheFramesWhereAFilterChangesNothing) {
  const StillClip c = stillClip(8.0);
  const zvvideo::FilterPlan plan =
      zvvideo::planFilter(c.noise, zvvideo::framesOf(c.noisy), 2, zvvideo::trialSigmas(c.noise), unchanged);
  EXPECT_EQ(plan.sigma, 0.0);
}

TEST(FilterPlan, TheSamePlanWhateverTheThreads) {
  const StillClip c = stillClip(8.0);
  const auto planAt = [&](int threads) {
    zv::ThreadCountScope scope(threads);
    return zvvideo::planFilter(c.noise, zvvideo::framesOf(c.noisy), 2, zvvideo::trialSigmas(c.noise), meanOfFrames);
  };
  const zvvideo::FilterPlan one = planAt(1), four = planAt(4);
  EXPECT_EQ(one.sigma, four.sigma);
  EXPECT_EQ(one.gain, four.gain);
  EXPECT_EQ(one.share, four.share);
}

}  // namespace
