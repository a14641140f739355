// The arithmetic of the temporal filters' trial: no sigma is tried on a clip without noise,
// the blend takes each plane of the filtered frame by its share, and rows longer than their
// pixels give the trial and the blend of the frame itself.
#include "zvenhlib/noise_measure/filter_shares.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "tests/tools/video/still_clip.h"
#include "tests/zvenhlib/noise_measure/padded_rows.h"
#include "tools/video/frame_samples.h"

namespace {

using zvvideo::RgbFrame;
using zvvideo::samplesOf;
using zvvideo::writableSamplesOf;

// Runs the steps of the trial on a synthetic still clip: measure the noise, list sigmas, add a
// probe, sum up the filter's answer to it, choose a plan and blend by that plan. A plain mean of
// the clip's frames stands in for the temporal filter. Frame 2 is the input throughout, and the
// blend overwrites the filtered frame it is given, so each check works on a fresh copy.
TEST(FilterShares, NoSigmaIsTriedOnAClipWithoutNoise) {
  zvvideo_test::StillClip c = zvvideo_test::stillClip(8.0);
  // Every noisy frame becomes the same clean one, so the measure sees no difference between
  // frames.
  c.noisy.assign(zvvideo_test::kStillFrames, c.clean);
  EXPECT_TRUE(zv::noise::trialSigmas(zv::noise::measureClipNoise(
                                         {samplesOf(c.noisy[0]), samplesOf(c.noisy[1]), samplesOf(c.noisy[2])}))
                  .empty());
}

// Shares of 1 give the filtered frame and of 0 the input, bit for bit; a luma share alone
// moves the luma and keeps the input's colour differences.
TEST(FilterShares, TheBlendTakesEachPlaneByItsShare) {
  const zvvideo_test::StillClip c = zvvideo_test::stillClip(8.0);
  const RgbFrame filtered =
      zvvideo_test::meanOfStillFrames([&](int j) -> const RgbFrame& { return c.noisy[std::size_t(j)]; }, 2);
  zv::noise::FilterPlan plan;
  plan.sigma = 1.0;
  // A plan holds one row of shares per plane; filling the rows makes the blend the same at every
  // brightness.
  for (auto& plane : plan.share) plane.fill(1.0f);
  RgbFrame all = filtered;
  zv::noise::applyPlan(plan, samplesOf(c.noisy[2]), writableSamplesOf(all));
  EXPECT_EQ(all.samples, filtered.samples);
  for (auto& plane : plan.share) plane.fill(0.0f);
  RgbFrame none = filtered;
  zv::noise::applyPlan(plan, samplesOf(c.noisy[2]), writableSamplesOf(none));
  EXPECT_EQ(none.samples, c.noisy[2].samples);
  // The chroma shares are still 0 from the fill above, so only plane 0 follows the filtered frame.
  plan.share[0].fill(1.0f);
  RgbFrame luma = filtered;
  zv::noise::applyPlan(plan, samplesOf(c.noisy[2]), writableSamplesOf(luma));
  int off = 0;
  for (std::size_t i = 0; i < luma.samples.size(); i += 3) {
    const RgbFrame& in = c.noisy[2];
    const auto lumaOf = [](const std::uint16_t* p) { return 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2]; };
    const bool clippedAtAnEnd = std::min({luma.samples[i], luma.samples[i + 1], luma.samples[i + 2]}) == 0 ||
                                std::max({luma.samples[i], luma.samples[i + 1], luma.samples[i + 2]}) == 255;
    // A sample cut off at 0 or 255 no longer keeps its colour differences, so such pixels prove
    // nothing.
    if (clippedAtAnEnd) continue;
    off += std::abs(lumaOf(&luma.samples[i]) - lumaOf(&filtered.samples[i])) > 1.0;
    // An equal shift of R, G and B leaves their differences alone: (100, 90, 80) moved by 5 is
    // (105, 95, 85), and R - G stays 10. The tolerance of 1 leaves room for rounding.
    off += std::abs((int(luma.samples[i]) - luma.samples[i + 1]) - (int(in.samples[i]) - in.samples[i + 1])) > 1;
    off += std::abs((int(luma.samples[i + 2]) - luma.samples[i + 1]) - (int(in.samples[i + 2]) - in.samples[i + 1])) > 1;
  }
  EXPECT_EQ(off, 0);
}

TEST(FilterShares, PaddedRowsGiveTheTrialAndTheBlendOfTheFrame) {
  const zvvideo_test::StillClip c = zvvideo_test::stillClip(8.0);
  const RgbFrame& input = c.noisy[2];
  RgbFrame probed = input;
  zv::noise::addProbeNoise(c.noise, writableSamplesOf(probed));
  zvnoise_test::PaddedRows paddedProbe = zvnoise_test::paddedRows(input, 5);
  // Equality here needs the probe to be the same on every call and to depend on the pixel, not on
  // its place in memory.
  zv::noise::addProbeNoise(c.noise, paddedProbe.rows);
  EXPECT_EQ(zvnoise_test::pixelsOf(paddedProbe), probed.samples);

  const RgbFrame filtered =
      zvvideo_test::meanOfStillFrames([&](int j) -> const RgbFrame& { return c.noisy[std::size_t(j)]; }, 2);
  // The same mean with only frame 2 swapped for its probed copy, so whatever differs from filtered
  // is the filter's answer to the probe.
  const RgbFrame answered = zvvideo_test::meanOfStillFrames(
      [&](int j) -> const RgbFrame& { return j == 2 ? probed : c.noisy[std::size_t(j)]; }, 2);
  const zv::noise::TrialSums plain =
      zv::noise::trialSums(samplesOf(input), samplesOf(probed), samplesOf(filtered), samplesOf(answered));
  // Four different paddings, so using one frame's row length for another would change the sums.
  const zvnoise_test::PaddedRows in = zvnoise_test::paddedRows(input, 1), pr = zvnoise_test::paddedRows(probed, 9),
                                 fi = zvnoise_test::paddedRows(filtered, 2), an = zvnoise_test::paddedRows(answered, 4);
  const zv::noise::TrialSums padded = zv::noise::trialSums(in.rows.view(), pr.rows.view(), fi.rows.view(), an.rows.view());
  EXPECT_EQ(padded.change, plain.change);
  EXPECT_EQ(padded.answer, plain.answer);
  EXPECT_EQ(padded.probe, plain.probe);
  EXPECT_EQ(padded.pixels, plain.pixels);

  const zv::noise::FilterPlan plan = zv::noise::bestPlan(c.noise, {1.0}, {plain});
  // The only candidate must be taken up, or the blend below would not test a chosen plan.
  ASSERT_GT(plan.sigma, 0.0);
  RgbFrame blended = filtered;
  zv::noise::applyPlan(plan, samplesOf(input), writableSamplesOf(blended));
  zvnoise_test::PaddedRows paddedBlend = zvnoise_test::paddedRows(filtered, 3);
  // Input and output have different row lengths here too, 1 and 3 samples of padding.
  zv::noise::applyPlan(plan, in.rows.view(), paddedBlend.rows);
  EXPECT_EQ(zvnoise_test::pixelsOf(paddedBlend), blended.samples);
}

}  // namespace
