// Test sequences: the pan's truth, the co-sited decimation, interlacing, reproducible
// noise, the Gaussian blur and the co-sited Lanczos doubling, the luma and RGB PSNR and
// the printed line.
#include "tools/video/video_sequences.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <stdexcept>

#include "tests/support/param_names.h"

namespace {

using zvvideo::RgbFrame;

// One step in x changes a sample by 7 and one step in y by 13, modulo 256, so a crop that is one
// pixel off along either axis cannot match by chance. For example (0, 0) holds 50 in channel 1 and
// (1, 0) holds 57.
zvhost::HostImage photo(int w, int h) {
  zvhost::HostImage image;
  image.allocate(w, h, 1);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      for (int c = 0; c < 3; ++c) image.setSample(x, y, c, (x * 7 + y * 13 + c * 50) % 256);
    }
  }
  return image;
}

struct PanRow {
  std::string name;
  int dx, dy;
  // A pan towards smaller coordinates has to start at the far side: 40 - 30 = 10 spare pixels, and
  // with dx = -3 the fourth crop starts at 10 - 9 = 1, still inside the photograph.
  int firstX, firstY;  // where the first crop starts
};

const PanRow kPans[] = {
    {"right_and_down", 2, 1, 0, 0},
    {"left_and_up", -3, -1, 10, 10},  // 40 x 40 photograph, 30 x 30 crops
    {"still", 0, 0, 0, 0},
};

class PanSequence : public ::testing::TestWithParam<PanRow> {};

TEST_P(PanSequence, CropsMoveByTheMotionEachFrame) {
  const PanRow& r = GetParam();
  const zvhost::HostImage image = photo(40, 40);
  for (int depth : {8, 16}) {
    const auto frames = zvvideo::panSequence(image, 4, r.dx, r.dy, depth);
    ASSERT_EQ(4u, frames.size());
    for (int k = 0; k < 4; ++k) {
      ASSERT_EQ(30, frames[k].width);
      ASSERT_EQ(30, frames[k].height);
      for (int y = 0; y < 30; y += 7) {
        for (int x = 0; x < 30; x += 5) {
          const unsigned v = image.sample(r.firstX + k * r.dx + x, r.firstY + k * r.dy + y, 1);
          // At depth 16 white is 32767, not 65535. The 127 rounds to the nearest step: v = 1 gives
          // 32894 / 255 = 128, and v = 255 gives 32767 exactly.
          ASSERT_EQ(depth == 8 ? v : (v * 32767 + 127) / 255, frames[k].at(x, y, 1)) << k << ": " << x << "," << y;
        }
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Motions, PanSequence, ::testing::ValuesIn(kPans), zvtest::ParamName());

TEST(PanSequence, MotionLeavingThePhotographIsRefused) {
  EXPECT_THROW(zvvideo::panSequence(photo(40, 40), 12, 1, 0, 8), std::invalid_argument);  // 11 > 10 columns
  // Eleven frames make ten steps, which use up exactly the ten spare columns: the longest pan of
  // one pixel a frame that fits.
  EXPECT_NO_THROW(zvvideo::panSequence(photo(40, 40), 11, 1, 0, 8));
  // The pan stands still, so its motion fits and the depth of 12 is the only thing left to refuse.
  EXPECT_THROW(zvvideo::panSequence(photo(40, 40), 2, 0, 0, 12), std::invalid_argument);
}

TEST(CoSitedHalf, SmoothsAroundTheEvenSamples) {
  // The samples vary along x only, so smoothing across the rows changes nothing and the values
  // checked below show the horizontal weights alone.
  RgbFrame f(6, 4, 8);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 6; ++x) {
      for (int c = 0; c < 3; ++c) f.at(x, y, c) = static_cast<std::uint16_t>(x == 2 ? 160 : 0);
    }
  }
  const RgbFrame half = zvvideo::coSitedHalf(f);
  ASSERT_EQ(3, half.width);
  ASSERT_EQ(2, half.height);
  // Column 2 is even: weight 2/4 at half column 1, nothing reaches columns 0 and 2 (source 0 and 4).
  EXPECT_EQ(80, half.at(1, 0, 0));
  EXPECT_EQ(0, half.at(0, 1, 2));
  EXPECT_EQ(0, half.at(2, 1, 1));
}

TEST(Interlace, FieldsComeFromConsecutiveFrames) {
  std::vector<RgbFrame> frames;
  for (int k = 0; k < 5; ++k) {
    RgbFrame f(2, 4, 8);
    for (auto& s : f.samples) s = static_cast<std::uint16_t>(10 * k);
    frames.push_back(f);
  }
  // Output k takes its even rows from frame 2k and its odd rows from frame 2k + 1. For k = 1 those
  // are frames 2 and 3, hence 20 and 30; the fifth frame has no partner and is dropped, so two
  // frames come out.
  const auto fields = zvvideo::interlace(frames);
  ASSERT_EQ(2u, fields.size());
  EXPECT_EQ(20, fields[1].at(1, 0, 0));
  EXPECT_EQ(30, fields[1].at(1, 1, 0));
  EXPECT_EQ(20, fields[1].at(0, 2, 2));
  EXPECT_EQ(30, fields[1].at(0, 3, 2));
}

TEST(GaussianNoise, SameSeedSameNoiseAndTheRightSpread) {
  RgbFrame a(64, 64, 8), b(64, 64, 8), c(64, 64, 8);
  for (RgbFrame* f : {&a, &b, &c}) {
    // Mid-grey lies about 25 sigma from either end of the 8-bit range, so clamping cannot narrow
    // the spread measured below.
    for (auto& s : f->samples) s = 128;
  }
  zvvideo::addGaussianNoise(a, 5.0, 7);
  zvvideo::addGaussianNoise(b, 5.0, 7);
  zvvideo::addGaussianNoise(c, 5.0, 8);
  EXPECT_EQ(a.samples, b.samples);
  EXPECT_NE(a.samples, c.samples);
  double sq = 0;
  // Deviations are taken from 128 and not from the samples' own mean, so noise that shifted the
  // brightness would also raise the result.
  for (auto s : a.samples) sq += (s - 128.0) * (s - 128.0);
  EXPECT_NEAR(5.0, std::sqrt(sq / a.samples.size()), 0.3);
}

TEST(LumaPsnr, IgnoresTheBorderAndUsesTheSampleRange) {
  RgbFrame a(40, 30, 8), b(40, 30, 8);
  EXPECT_TRUE(std::isinf(zvvideo::lumaPsnr(a, b)));
  for (int c = 0; c < 3; ++c) b.at(3, 3, c) = 255;  // inside the 12-sample border: ignored
  EXPECT_TRUE(std::isinf(zvvideo::lumaPsnr(a, b)));
  // With 12 samples cut from each side, 40 x 30 leaves columns 12 to 27 and rows 12 to 17, which
  // is exactly this block of 16 x 6. All three channels change alike, so luma moves by the same 10
  // and the mean square is 100, about 28.13 dB.
  for (int y = 12; y < 18; ++y) {
    for (int x = 12; x < 28; ++x) {
      for (int c = 0; c < 3; ++c) b.at(x, y, c) = 10;
    }
  }
  // 96 of 96 inside samples differ by 10 in luma: 20 log10(255 / 10).
  EXPECT_NEAR(20.0 * std::log10(255.0 / 10.0), zvvideo::lumaPsnr(a, b), 1e-6);
  // The size matches and only the depth differs: the two sample ranges have different peaks, so
  // there is no common PSNR.
  RgbFrame wide(40, 30, 16);
  EXPECT_THROW(zvvideo::lumaPsnr(a, wide), std::invalid_argument);
  // A border of 15 on both sides takes all 30 rows and leaves no sample to average.
  EXPECT_THROW(zvvideo::lumaPsnr(a, b, 15), std::invalid_argument);
}

// A frame of f(x, y, c) samples.
template <class F>
RgbFrame frameOf(int w, int h, int depth, F f) {
  // The result of f is narrowed to 16 bits without clamping, so f has to stay within the range of
  // the depth, 255 or 32767.
  RgbFrame out(w, h, depth);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < 3; ++c) out.at(x, y, c) = std::uint16_t(f(x, y, c));
  return out;
}

TEST(GaussianBlur, KeepsFlatAndRampsSpreadsAnImpulse) {
  const RgbFrame flat = frameOf(20, 12, 8, [](int, int, int c) { return 40 + 50 * c; });
  // The whole frame is compared, borders included, so the weights must still add up to one where
  // the kernel reaches over an edge.
  EXPECT_TRUE(zvvideo::gaussianBlur(flat, 1.0).samples == flat.samples);
  const RgbFrame ramp = frameOf(30, 20, 16, [](int x, int, int) { return 1000 * x; });
  const RgbFrame smoothRamp = zvvideo::gaussianBlur(ramp, 1.5);
  // A symmetric kernel leaves a straight ramp as it is, since what the left side lacks the right
  // side adds. That fails near the ends, where the ramp does not go on, so 6 columns, four sigma,
  // are left out on each side.
  for (int x = 6; x < 24; ++x) EXPECT_EQ(1000 * x, smoothRamp.at(x, 10, 0)) << x;
  RgbFrame impulse(21, 21, 16);
  // The impulse sits ten sigma from each edge, so practically nothing of it is lost there and the
  // sum must come back, apart from the rounding of each sample.
  impulse.at(10, 10, 1) = 30000;
  const RgbFrame spread = zvvideo::gaussianBlur(impulse, 1.0);
  double sum = 0;
  for (int y = 0; y < 21; ++y)
    for (int x = 0; x < 21; ++x) sum += spread.at(x, y, 1);
  EXPECT_NEAR(30000.0, sum, 60.0);
  EXPECT_NEAR(30000.0 / (2 * std::numbers::pi), spread.at(10, 10, 1), 60.0);  // peak of a unit-sigma Gaussian
  EXPECT_EQ(spread.at(9, 10, 1), spread.at(11, 10, 1));
  EXPECT_EQ(0, spread.at(10, 10, 0));
  EXPECT_THROW(zvvideo::gaussianBlur(flat, 0.0), std::invalid_argument);
  // NaN compares false with every number, so a check written as sigma <= 0 would let it through.
  EXPECT_THROW(zvvideo::gaussianBlur(flat, NAN), std::invalid_argument);
}

TEST(Lanczos2x, EvenSamplesAreTheInputAndRampsStayStraight) {
  // The largest sample is 150 + 36 + 2 = 188, so the ramp stays clear of the 8-bit limit and
  // clamping cannot hide an error.
  const RgbFrame ramp = frameOf(16, 10, 8, [](int x, int y, int c) { return 10 * x + 4 * y + c; });
  const RgbFrame big = zvvideo::lanczos2x(ramp);
  ASSERT_EQ(32, big.width);
  ASSERT_EQ(20, big.height);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 16; ++x)
      for (int c = 0; c < 3; ++c) ASSERT_EQ(ramp.at(x, y, c), big.at(2 * x, 2 * y, c));
  // Halfway samples of a ramp lie halfway (away from the replicated edges).
  for (int y = 6; y < 14; ++y)
    for (int x = 6; x < 26; ++x) EXPECT_EQ(5 * x + 2 * y, big.at(x, y, 0)) << x << "," << y;
  // Overshoot at a step is clamped to the sample range.
  const RgbFrame step = frameOf(12, 6, 8, [](int x, int, int) { return x < 6 ? 0 : 255; });
  // The step lies between input columns 5 and 6. Output columns 9 and 13 are the halfway samples
  // between inputs 4 and 5 and between 6 and 7, where the negative lobes of the kernel push the
  // sum below 0 and above 255.
  const RgbFrame doubled = zvvideo::lanczos2x(step);
  // The samples are unsigned, so an undershoot stored without clamping would wrap to a large
  // number; this one bound catches both ends.
  for (std::uint16_t v : doubled.samples) ASSERT_LE(v, 255);
  EXPECT_EQ(0, doubled.at(9, 4, 0));
  EXPECT_EQ(255, doubled.at(13, 4, 0));
}

TEST(RgbPsnr, AveragesTheThreeChannels) {
  const RgbFrame a = frameOf(30, 30, 8, [](int x, int y, int) { return (x + y) % 200; });
  RgbFrame b = a;
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 30; ++x) b.at(x, y, 2) += 3;  // one channel off by 3: mean square 3
  // The squares are averaged over the channels before the logarithm: (0 + 0 + 9) / 3 = 3, about
  // 43.36 dB. Averaging the PSNR of each channel would give infinity, as two of them are equal.
  EXPECT_NEAR(10.0 * std::log10(255.0 * 255.0 / 3.0), zvvideo::rgbPsnr(a, b, 4), 1e-9);
  EXPECT_TRUE(std::isinf(zvvideo::rgbPsnr(a, a, 4)));
  EXPECT_THROW(zvvideo::rgbPsnr(a, b, 15), std::invalid_argument);
}

TEST(PsnrLine, OneLineWithAOneTokenBaseline) {
  // Both figures are printed with two decimals: 34.567 is rounded to 34.57 and 31.2 is filled up
  // to 31.20.
  EXPECT_EQ("PSNR 34.57 dB baseline line-average+lanczos 31.20 dB", zvvideo::psnrLine(34.567, "line-average+lanczos", 31.2));
  // A name with a space, or an empty one, would shift the fields after it for whoever splits the
  // line at spaces.
  EXPECT_THROW(zvvideo::psnrLine(30, "line average", 29), std::invalid_argument);
  EXPECT_THROW(zvvideo::psnrLine(30, "", 29), std::invalid_argument);
}

}  // namespace
