// Polyphase split, merge, average and the index rule.
#include "tests/support/param_names.h"
#include "zvenhlib/hu3/polyphase_set.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// Checks that an image set can be cut into fx x fy interleaved phases per channel, put back
// together, averaged, and addressed by a flat index. Expected values come from closed formulas on
// the coordinates, so each phase sample can be traced to its source pixel. The set keeps its own
// phase images between split and merge: a test can alter a phase and see the change in the merged
// result. Calls with a wrong channel count or an unsupported factor must answer with an error
// code.
struct SplitCase {
  int width, height, fx, fy, channels;
};

class PolyphaseSplitMerge : public ::testing::TestWithParam<SplitCase> {};

// Gives distinct values to all samples of the sizes used here, as 37 exceeds the largest width and
// 1000 exceeds the largest 37 * y + x. Multiples of 0.25 are exact in float, so equality can be
// tested: c = 1, x = 2, y = 3 gives 1113 * 0.25 = 278.25.
float sampleValue(int c, int x, int y) { return float(1000 * c + 37 * y + x) * 0.25f; }

TEST_P(PolyphaseSplitMerge, PhasesHoldTheSamplesAndMergeRestoresTheImage) {
  const SplitCase c = GetParam();
  // The images live on the heap, so the raw pointers collected in in and out stay valid while
  // these vectors grow.
  std::vector<std::unique_ptr<GIMG<float>>> images, merged;
  std::vector<GIMG<float>*> in, out;
  for (int ch = 0; ch < c.channels; ++ch) {
    images.push_back(std::make_unique<GIMG<float>>(c.width, c.height));
    merged.push_back(std::make_unique<GIMG<float>>(c.width, c.height));
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x) {
        images.back()->row(y)[x] = sampleValue(ch, x, y);
        // sampleValue is never negative, so a pixel that merge fails to write stays recognisable.
        merged.back()->row(y)[x] = -1.0f;
      }
    in.push_back(images.back().get());
    out.push_back(merged.back().get());
  }
  PolyphaseSet set;
  set.split(c.channels, in.data(), c.fx, c.fy);
  // Rounded up, so that a partial last step still gets a sample: width 5 at fx 2 gives phases 3
  // wide.
  const int pw = (c.width + c.fx - 1) / c.fx, ph = (c.height + c.fy - 1) / c.fy;
  ASSERT_EQ(int(set.phases.size()), c.fx * c.fy * c.channels);
  for (int ch = 0; ch < c.channels; ++ch)
    for (int py = 0; py < c.fy; ++py)
      for (int px = 0; px < c.fx; ++px) {
        const GIMG<float>& p = *set.phase(px, py, ch);
        ASSERT_EQ(p.width, pw);
        ASSERT_EQ(p.height, ph);
        for (int y = 0; y < ph; ++y)
          for (int x = 0; x < pw; ++x) {
            // Beyond the image the last column or row is repeated.
            const int sx = std::min(px + c.fx * x, c.width - 1), sy = std::min(py + c.fy * y, c.height - 1);
            // At width 5 and fx 2, sample x = 2 of phase 1 would be column 1 + 2 * 2 = 5, so it
            // repeats column 4.
            ASSERT_EQ(p.row(y)[x], sampleValue(ch, sx, sy)) << px << "," << py << " at " << x << "," << y;
          }
      }
  if (c.fx >= 2 && c.fx <= 4) {
    ASSERT_EQ(set.merge(c.channels, out.data()), 0);
    for (int ch = 0; ch < c.channels; ++ch)
      for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x) ASSERT_EQ(merged[ch]->row(y)[x], sampleValue(ch, x, y)) << x << "," << y;
  } else {
    EXPECT_EQ(set.merge(c.channels, out.data()), PolyphaseSet::kUnsupportedFactor);
  }
  // out holds only c.channels pointers, so the count must be refused before the extra one is read.
  // The cases with fx 1 and 5 also show that this check wins over the unsupported factor.
  EXPECT_EQ(set.merge(c.channels + 1, out.data()), PolyphaseSet::kChannelMismatch);
}

INSTANTIATE_TEST_SUITE_P(Sizes, PolyphaseSplitMerge,
                         ::testing::Values(SplitCase{5, 3, 2, 2, 1}, SplitCase{7, 4, 3, 3, 1},
                                           SplitCase{8, 8, 4, 4, 2}, SplitCase{9, 7, 3, 2, 3},
                                           SplitCase{6, 5, 2, 3, 1}, SplitCase{11, 10, 4, 4, 1},
                                           SplitCase{6, 6, 1, 1, 1}, SplitCase{10, 5, 5, 1, 1}), zvtest::ParamName());

struct AverageCase {
  int width, height, factor;
  bool constant;
};

class PolyphaseAverage : public ::testing::TestWithParam<AverageCase> {};

TEST_P(PolyphaseAverage, IsTheMeanOfThePhases) {
  const AverageCase c = GetParam();
  GIMG<float> img(c.width, c.height);
  // 0.375 is exact in binary, and repeated edge samples do not change the mean of a constant
  // image, so the expected value holds for padded sizes such as 9 x 7 as well.
  for (int y = 0; y < c.height; ++y)
    for (int x = 0; x < c.width; ++x) img.row(y)[x] = c.constant ? 0.375f : float((x * 7 + y * 3) % 11);
  GIMG<float>* in[1] = {&img};
  PolyphaseSet set(1, in, c.factor, c.factor);
  const int pw = (c.width + c.factor - 1) / c.factor, ph = (c.height + c.factor - 1) / c.factor;
  GIMG<float> avg(pw, ph);
  GIMG<float>* out[1] = {&avg};
  ASSERT_EQ(set.average(1, out), 0);
  for (int y = 0; y < ph; ++y)
    for (int x = 0; x < pw; ++x) {
      float sum = 0.0f;
      for (int py = 0; py < c.factor; ++py)
        for (int px = 0; px < c.factor; ++px) sum += set.phase(px, py, 0)->row(y)[x];
      const float expected = c.constant ? 0.375f : sum * (1.0f / float(c.factor * c.factor));
      ASSERT_NEAR(avg.row(y)[x], expected, 1e-6f);
    }
  EXPECT_EQ(set.average(2, out), PolyphaseSet::kChannelMismatch);
}

INSTANTIATE_TEST_SUITE_P(Sizes, PolyphaseAverage,
                         ::testing::Values(AverageCase{9, 7, 2, true}, AverageCase{12, 12, 3, true},
                                           AverageCase{16, 12, 4, false}, AverageCase{10, 6, 2, false}),
                         zvtest::ParamName());

// Width 7 at fx 3: column 6 is sample x = 2 of phase 0.
TEST(PolyphaseSet, MergeWritesTheLastColumnFromPhaseZero) {
  GIMG<float> img(7, 3), out(7, 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 7; ++x) img.row(y)[x] = float(10 * y + x);
  GIMG<float>* in[1] = {&img};
  GIMG<float>* merged[1] = {&out};
  PolyphaseSet set(1, in, 3, 3);
  ASSERT_EQ(set.phase(0, 0, 0)->width, 3);
  // Phases 1 and 2 would have their sample x = 2 at columns 7 and 8, outside the image, so this
  // marker can only surface in column 6.
  set.phase(0, 0, 0)->row(0)[2] = -5.0f;
  ASSERT_EQ(set.merge(1, merged), 0);
  EXPECT_EQ(out.row(0)[6], -5.0f);
  for (int x = 0; x < 6; ++x) EXPECT_EQ(out.row(0)[x], float(x));
}

TEST(PolyphaseSet, DecomposeInvertsTheIndexRule) {
  PolyphaseSet set(3, 8, 8, 4, 2);
  for (int py = 0; py < 2; ++py)
    for (int px = 0; px < 4; ++px)
      for (int c = 0; c < 3; ++c) {
        int qx = -1, qy = -1, qc = -1;
        // The channel runs fastest, then px, then py: c = 2, px = 3, py = 1 is 2 + 3 * (3 + 4 * 1)
        // = 23, the last of 24 phases.
        EXPECT_EQ(set.decompose(c + 3 * (px + 4 * py), qx, qy, qc), px);
        EXPECT_EQ(qx, px);
        EXPECT_EQ(qy, py);
        EXPECT_EQ(qc, c);
      }
  EXPECT_EQ(set.phase(3, 1, 2)->width, 2);
  EXPECT_EQ(set.phase(3, 1, 2)->height, 4);
}

}  // namespace
