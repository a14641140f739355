// Frame high-pass (16-bit signed, 8-bit halved and centred on 127; the reference frame
// last so the work image keeps its low-pass) and the gradient activity of a block.
#include "kernels/frame_highpass.h"

#include <gtest/gtest.h>

#include <random>

#include "tests/support/param_names.h"
#include "tests/support/random_frames.h"

namespace {

using U8 = unsigned char;

// low and frame are constant sample values for the two images, and want is the sample that the
// frame must hold afterwards.
struct HalfCase {
  const char* name;
  int low;
  int frame;
  int want;
};

class HalvedHighPassTest : public ::testing::TestWithParam<HalfCase> {};

TEST_P(HalvedHighPassTest, HalvesRoundsToEvenAndCentresOn127) {
  const HalfCase& c = GetParam();
  ImgBuf<U8, 1> low, frame;
  low.resize(3, 2);
  frame.resize(3, 2);
  low.fill(U8(c.low));
  frame.fill(U8(c.frame));
  // 16-bit images of the same size as the frame, wide enough for signed differences from -255 to
  // 255.
  ImgBuf<short, 1> a, b;
  a.resize(3, 2);
  b.resize(3, 2);
  // The low-pass goes in as a const plane, while the frame's own plane is overwritten with the
  // result.
  halvedHighPass(std::as_const(low).plane(), frame.plane(), a, b);
  EXPECT_EQ(frame.at(2, 1), c.want);
}

// Half of 1 is 0.5 and goes to 0, half of 3 is 1.5 and goes to 2, giving 127 and 129. For -255 the
// half rounds to -128, and -128 + 127 = -1 clips to 0; for 255 it is 128 + 127 = 255, which just
// fits.
INSTANTIATE_TEST_SUITE_P(Differences, HalvedHighPassTest,
                         ::testing::Values(HalfCase{"plusOne", 100, 101, 127}, HalfCase{"plusThree", 100, 103, 129},
                                           HalfCase{"minusOne", 100, 99, 127}, HalfCase{"minusThree", 100, 97, 125},
                                           HalfCase{"plus255", 0, 255, 255}, HalfCase{"minus255", 255, 0, 0},
                                           HalfCase{"equal", 60, 60, 127}),
                         zvtest::ParamName());

using zvtest::randomFrame;

// Filters a window of three frames in place and checks the reference frame against a low-pass
// computed separately from a saved copy. lo and hi bound the random samples.
template <class T>
void checkWindow(int lo, int hi) {
  const int w = 30, h = 24, n = 1;
  const float sigma = 1.2f;
  // The frames are overwritten by the call, so the copies are needed to recompute the expected
  // result afterwards.
  ImgBufP3<T> frames[3], original[3];
  for (int k = 0; k < 3; ++k) {
    frames[k] = randomFrame<T>(w, h, 10 + k, lo, hi);
    frames[k].copyTo(original[k]);
  }
  frames[2].fill(T(50));  // flat: the high-pass is 0 (127) in the interior
  ImgBufP3<T> work;  // empty at entry: the temporaries follow the frames
  ASSERT_EQ(highPassFrames(frames, n, work, sigma), 1);
  // The work image holds the reference's low-pass.
  ImgBufP3<T> low;
  // Smooths the saved reference with the same sigma on the three planes. An exact match with work
  // also shows that no later frame has overwritten it.
  original[n].copyTo(low);
  ImgBuf<T, 1> temp;
  const float s[3] = {sigma, sigma, sigma};
  low.gaussSmooth(s, s, temp);
  for (int i = 0; i < 3; ++i)
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        ASSERT_EQ(work.at(i, x, y), low.at(i, x, y));
        // Taken as int, so that an 8-bit difference keeps its sign. With 16-bit samples within
        // 3000 of zero, the difference also fits a short unclipped.
        const int d = int(original[n].at(i, x, y)) - int(low.at(i, x, y));
        if constexpr (sizeof(T) == 2) {
          EXPECT_EQ(frames[n].at(i, x, y), d);
        } else {
          // nearbyint rounds ties to even in the default rounding mode, the same rule that the
          // table of halved differences pins down.
          const int half = int(std::nearbyint(d / 2.0));
          EXPECT_EQ(frames[n].at(i, x, y), std::clamp(half + 127, 0, 255));
        }
      }
  // Samples within 4 of the border are left out of the check for the flat frame.
  for (int i = 0; i < 3; ++i)
    for (int y = 4; y < h - 4; ++y)
      for (int x = 4; x < w - 4; ++x) EXPECT_EQ(frames[2].at(i, x, y), sizeof(T) == 2 ? 0 : 127);
}

TEST(HighPassFrames, EveryFrameBecomesItsHighPassAndWorkKeepsTheReferenceLowPass) {
  checkWindow<short>(-3000, 3000);
  checkWindow<U8>(0, 255);
}

TEST(HighPassFrames, WindowOfOneFrame) {
  // The only frame is also the reference, so there are no others to filter before it.
  ImgBufP3<short> frame[1] = {randomFrame<short>(16, 16, 3, 0, 1000)};
  ImgBufP3<short> work;
  work.resize(5, 5);  // another size at entry
  ASSERT_EQ(highPassFrames(frame, 0, work, 1.0f), 1);
  EXPECT_EQ(work.size, ImgSize(16, 16));
}

struct ActivityCase {
  const char* name;
  int left, centre, right;  // one row pattern, constant down the columns
  int want;
};

class GradientActivityTest : public ::testing::TestWithParam<ActivityCase> {};

// Returns the activity of the single sample at (3, 2). The pattern fills columns 2 to 4 in all
// five rows, so the centre has both horizontal neighbours and its vertical differences are 0.
template <class T>
int activityAtCentre(const ActivityCase& c) {
  ImgBufP3<T> frame;
  frame.resize(7, 5);
  frame.fill(T(0));
  for (int y = 0; y < 5; ++y) {
    frame.at(0, 2, y) = T(c.left);
    frame.at(0, 3, y) = T(c.centre);
    frame.at(0, 4, y) = T(c.right);
  }
  ImgBuf<T, 1> out;
  out.resize(1, 1);
  // The 8-bit overload takes two extra work images, here larger than the 1 x 1 output; the 16-bit
  // one takes none.
  if constexpr (sizeof(T) == 1) {
    ImgBuf<T, 1> w1, w2;
    w1.resize(2, 2);
    w2.resize(2, 2);
    EXPECT_EQ(gradientActivity(frame, 3, 2, out, w1, w2), 1);
  } else {
    EXPECT_EQ(gradientActivity(frame, 3, 2, out), 1);
  }
  return out.at(0, 0);
}

// The values are small enough for both depths, so one expected number serves the 8-bit and the
// 16-bit version.
TEST_P(GradientActivityTest, MeanOfHorizontalAndVerticalActivity) {
  EXPECT_EQ(activityAtCentre<U8>(GetParam()), GetParam().want);
  EXPECT_EQ(activityAtCentre<short>(GetParam()), GetParam().want);
}

INSTANTIATE_TEST_SUITE_P(Patterns, GradientActivityTest,
                         ::testing::Values(ActivityCase{"alternating", 0, 10, 0, 5},    // 10 across, 0 down
                                           ActivityCase{"meanOneTwo", 0, 1, 3, 1},      // mean(1, 2) = 2, then 1
                                           ActivityCase{"meanOneZero", 0, 1, 2, 0}),    // mean(1, 1) = 1, mean(1, 0) = 0
                         zvtest::ParamName());

TEST(GradientActivity, WholeBlockOfAlternatingColumns) {
  ImgBufP3<U8> frame;
  frame.resize(12, 10);
  // Only plane 0 is filled, as the activity is expected to come from it alone.
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 12; ++x) frame.at(0, x, y) = U8(x % 2 == 0 ? 0 : 10);
  ImgBuf<U8, 1> out, w1, w2;
  out.resize(8, 6);
  w1.resize(8, 6);
  w2.resize(8, 6);
  // The block covers columns 2 to 9 and rows 2 to 7, so its edge samples have real neighbours
  // inside the frame. Each sample differs by 10 from both sides and by 0 vertically, hence 5 up to
  // the block's edge.
  gradientActivity(frame, 2, 2, out, w1, w2);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 8; ++x) EXPECT_EQ(out.at(x, y), 5);
}

}  // namespace
