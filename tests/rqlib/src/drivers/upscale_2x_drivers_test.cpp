// Single-frame 2x drivers in place: the quarter read and every pixel rewritten, the
// sharpening threshold, the unconverted view, odd frames whose last column or row repeats
// the enlargement, and refused arguments.
#include "drivers/upscale_2x_drivers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "imgbuf/img_buf_colour.h"
#include "platform/ipp/ipp_ycbcr.h"
#include "tests/support/imgbuf_revision_scope.h"
#include "tests/support/param_names.h"
#include "tests/rqlib/src/drivers/driver_frames.h"

namespace {

class Upscale2xInPlace : public zvtest::VideoRevisionTest {};

using drivers::Upscale2xSettings;
using drivers_test::callerFrame;
using drivers_test::enlarge;
using drivers_test::photo;
using drivers_test::settings;
using zvvideo::RgbFrame;

// Images of the quarter's size filled and released, so that freed blocks hold non-zero
// samples when the driver allocates its own.
void dirtyFreedImages(int w, int h) {
  std::vector<ImgBufP3<unsigned char>> bytes(8);
  std::vector<ImgBufP3<short>> shorts(8);
  for (auto& im : bytes) {
    im.alloc(w, h);
    im.fill(0x5A);
  }
  for (auto& im : shorts) {
    im.alloc(w, h);
    im.fill(short(0x5A5A));
  }
}

struct FrameRow {
  std::string label;
  int depth;
  int width, height;
  float amount;
};

// Whatever the caller had outside the quarter (and in an odd last column or row), the
// result is the same: every pixel is rewritten from the quarter.
class EveryPixelRewritten : public zvtest::VideoRevisionTestWithParam<FrameRow> {};

TEST_P(EveryPixelRewritten, ResultDependsOnlyOnTheQuarter) {
  const FrameRow& r = GetParam();
  const RgbFrame picture = photo("astronaut.png", r.depth);
  RgbFrame a = callerFrame(picture, r.width, r.height, 1), b = callerFrame(picture, r.width, r.height, 2);
  ASSERT_EQ(1, enlarge(a, settings(r.amount, r.depth)));
  // Work images of the next call may reuse these blocks: nothing of them may show.
  dirtyFreedImages(r.width / 2, r.height / 2);
  ASSERT_EQ(1, enlarge(b, settings(r.amount, r.depth)));
  EXPECT_TRUE(a.samples == b.samples);
  // Output pixel (2j, 2i) estimates the quarter's pixel (j, i): phase (0, 0) is only
  // smoothed by its kernel (not refined here), so on average they lie close; a quarter read
  // from elsewhere or phases placed wrongly would not.
  const double unit = r.depth == 8 ? 1.0 : 128.5;
  double sum = 0;
  long n = 0;
  for (int i = 4; i < r.height / 2 - 4; ++i)
    for (int j = 4; j < r.width / 2 - 4; ++j)
      for (int c = 0; c < 3; ++c, ++n) sum += std::fabs(double(a.at(2 * j, 2 * i, c)) - picture.at(j, i, c)) / unit;
  EXPECT_LE(sum / double(n), r.amount > 1.01f ? 3.0 : 1.5);
  for (std::uint16_t s : a.samples) ASSERT_LE(s, a.maxValue());
}

INSTANTIATE_TEST_SUITE_P(Frames, EveryPixelRewritten,
                         ::testing::Values(FrameRow{"rgb8_640x480", 8, 640, 480, 1.0f},
                                           FrameRow{"rgb8_640x480_sharpened", 8, 640, 480, 1.5f},
                                           FrameRow{"rgb16_640x480", 16, 640, 480, 1.0f},
                                           FrameRow{"rgb16_640x480_sharpened", 16, 640, 480, 1.5f},
                                           FrameRow{"rgb8_odd_101x77", 8, 101, 77, 1.0f},
                                           FrameRow{"rgb8_odd_101x77_sharpened", 8, 101, 77, 1.5f},
                                           FrameRow{"rgb16_odd_100x77_sharpened", 16, 100, 77, 1.5f},
                                           FrameRow{"rgb16_odd_101x76", 16, 101, 76, 1.0f}),
                         zvtest::ParamName());

class OddEdges : public zvtest::VideoRevisionTestWithParam<FrameRow> {};

TEST_P(OddEdges, LastColumnAndRowRepeatTheEnlargement) {
  const FrameRow& r = GetParam();
  RgbFrame f = callerFrame(photo("chelsea.png", r.depth), r.width, r.height, 3);
  ASSERT_EQ(1, enlarge(f, settings(r.amount, r.depth)));
  const int w2 = r.width & ~1, h2 = r.height & ~1;
  const int tolerance = r.amount > 1.01f ? (r.depth == 8 ? 60 : 60 * 128) : 0;
  for (int c = 0; c < 3; ++c) {
    if (w2 < r.width) {
      for (int y = 0; y < h2; ++y) ASSERT_NEAR(f.at(w2 - 1, y, c), f.at(w2, y, c), tolerance) << "row " << y;
    }
    if (h2 < r.height) {
      for (int x = 0; x < r.width; ++x) ASSERT_NEAR(f.at(x, h2 - 1, c), f.at(x, h2, c), tolerance) << "column " << x;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Frames, OddEdges,
                         ::testing::Values(FrameRow{"rgb8_101x77", 8, 101, 77, 1.0f},
                                           FrameRow{"rgb16_101x77", 16, 101, 77, 1.0f},
                                           FrameRow{"rgb8_100x77_sharpened", 8, 100, 77, 1.5f},
                                           FrameRow{"rgb16_101x76_sharpened", 16, 101, 76, 1.5f}),
                         zvtest::ParamName());

RgbFrame enlarged(int depth, float amount, int showWeights) {
  RgbFrame f = callerFrame(photo("chelsea.png", depth), 200, 160, 4);
  EXPECT_EQ(1, enlarge(f, settings(amount, depth, showWeights)));
  return f;
}

TEST_F(Upscale2xInPlace, SharpensOnlyAboveOnePointZeroOne) {
  for (int depth : {8, 16}) {
    const RgbFrame plain = enlarged(depth, 1.0f, 0);
    EXPECT_TRUE(enlarged(depth, 1.01f, 0).samples == plain.samples) << depth;
    const RgbFrame sharp = enlarged(depth, 1.02f, 0);
    EXPECT_FALSE(sharp.samples == plain.samples) << depth;
    // Sharpened frames are RGB whatever showWeights says.
    EXPECT_TRUE(enlarged(depth, 1.02f, 1).samples == sharp.samples) << depth;
  }
}

TEST_F(Upscale2xInPlace, ShowWeightsWithoutSharpeningLeavesYCbCr) {
  const RgbFrame rgb = enlarged(8, 1.0f, 0);
  const RgbFrame ycc = enlarged(8, 1.0f, 1);
  ASSERT_FALSE(ycc.samples == rgb.samples);
  std::vector<unsigned char> bytes(ycc.samples.begin(), ycc.samples.end());
  EXPECT_EQ(ippStsNoErr, ippiYCbCrToRGB_8u_C3R(bytes.data(), 3 * ycc.width, bytes.data(), 3 * ycc.width, {ycc.width, ycc.height}));
  EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), rgb.samples.begin()));

  const RgbFrame rgb16 = enlarged(16, 1.0f, 0);
  const RgbFrame yuv16 = enlarged(16, 1.0f, 1);
  std::vector<short> samples(yuv16.samples.begin(), yuv16.samples.end());
  yuvToRgb16InPlace(samples.data(), 6 * yuv16.width, yuv16.width, yuv16.height);
  int worst = 0;
  for (std::size_t k = 0; k < samples.size(); ++k)
    worst = std::max(worst, std::abs(std::clamp<int>(samples[k], 0, 32767) - int(rgb16.samples[k])));
  EXPECT_LE(worst, 1);
}

TEST_F(Upscale2xInPlace, RefusesUnusableArguments) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float badSigmas[4] = {0.0f, nan, 6.0f, 6.0f};
  std::vector<unsigned char> frame(3 * 32 * 32, 77);
  std::vector<short> frame16(3 * 32 * 32, 77);
  const auto untouched = [&] {
    return std::all_of(frame.begin(), frame.end(), [](unsigned char v) { return v == 77; }) &&
           std::all_of(frame16.begin(), frame16.end(), [](short v) { return v == 77; });
  };
  Upscale2xSettings noSigmas = settings(1.0f, 8);
  noSigmas.sigmas = nullptr;
  Upscale2xSettings nanSigma = settings(1.0f, 8);
  nanSigma.sigmas = badSigmas;
  Upscale2xSettings nanAmount = settings(nan, 8);
  for (const Upscale2xSettings& s : {noSigmas, nanSigma, nanAmount}) {
    EXPECT_EQ(0, drivers::upscale2xInPlaceRGB(frame.data(), 32, 32, s));
    EXPECT_EQ(0, drivers::upscale2xInPlaceRGB16(frame16.data(), 32, 32, s));
  }
  EXPECT_EQ(0, drivers::upscale2xInPlaceRGB(nullptr, 32, 32, settings(1.5f, 8)));
  EXPECT_EQ(0, drivers::upscale2xInPlaceRGB(frame.data(), -2, 32, settings(1.5f, 8)));
  EXPECT_EQ(0, drivers::upscale2xInPlaceRGB16(frame16.data(), 32, -1, settings(1.5f, 8)));
  // No quarter to enlarge: done, nothing changed.
  EXPECT_EQ(1, drivers::upscale2xInPlaceRGB(frame.data(), 1, 32, settings(1.5f, 8)));
  EXPECT_EQ(1, drivers::upscale2xInPlaceRGB16(frame16.data(), 32, 1, settings(1.5f, 8)));
  EXPECT_TRUE(untouched());
}

}  // namespace
