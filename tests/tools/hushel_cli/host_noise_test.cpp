// Noise for host rows: its strength on both depths, clipping, padding left alone, and
// the same noise for the same seed.
#include "tools/hushel_cli/host_noise.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/support/host_picture.h"
#include "tests/support/param_names.h"

namespace {

// Runs addHostNoise over pictures of known levels and judges the samples it leaves: mean and
// spread at both depths, the cut at both ends of the range, and whole buffers compared between
// seeds. Each DepthCase gives a flat start level and the full scale of its depth, from which the
// first test works out the spread to expect.
struct DepthCase {
  const char* name;
  int type;
  unsigned level;
  double fullScale;
};

class HostNoise : public ::testing::TestWithParam<DepthCase> {};

// Sigma 10 on the 8-bit scale: a standard deviation of 10 / 255 of full scale.
TEST_P(HostNoise, StandardDeviationIsSigmaOver255OfFullScale) {
  const DepthCase& c = GetParam();
  HostPicture p(c.type, 300, 200, 6);
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x)
      for (int k = 0; k < 3; ++k) p.set(x, y, k, c.level);
  zvhushel::addHostNoise(p.bytes.data(), p.rowBytes, p.width, p.height, c.type == PS_RGB16 ? 2 : 1, 10.0, 5);
  double sum = 0, sum2 = 0;
  const double n = 3.0 * p.width * p.height;
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x)
      for (int k = 0; k < 3; ++k) {
        const double d = double(p.sample(x, y, k)) - c.level;
        sum += d;
        sum2 += d * d;
      }
  // 10 on 8 bits, 10 / 255 * 32768 = 1285 on 16. Both start levels lie at half scale, almost 13
  // sigma from either end, so clipping cannot narrow the spread.
  const double expected = 10.0 / 255.0 * c.fullScale;
  EXPECT_NEAR(sum / n, 0.0, 0.02 * expected);
  EXPECT_NEAR(std::sqrt(sum2 / n), expected, 0.02 * expected);
  // Row padding is not part of the image.
  for (int y = 0; y < p.height; ++y)
    for (int i = 3 * p.width * (c.type == PS_RGB16 ? 2 : 1); i < p.rowBytes; ++i)
      ASSERT_EQ(p.bytes[std::size_t(y) * p.rowBytes + i], 0);
}

INSTANTIATE_TEST_SUITE_P(Depths, HostNoise,
                         ::testing::Values(DepthCase{"eightBit", PS_RGB8, 128, 255.0},
                                           DepthCase{"sixteenBit", PS_RGB16, 16384, 32768.0}),
                         zvtest::ParamName());

TEST(HostNoiseRange, ClipsToTheSampleRange) {
  HostPicture p8(PS_RGB8, 100, 10), p16(PS_RGB16, 100, 10);
  for (int x = 0; x < 100; ++x)
    for (int k = 0; k < 3; ++k) {
      p8.set(x, 0, k, 255);
      p16.set(x, 0, k, 32768);
    }
  zvhushel::addHostNoise(p8.bytes.data(), p8.rowBytes, 100, 10, 1, 80.0, 1);
  zvhushel::addHostNoise(p16.bytes.data(), p16.rowBytes, 100, 10, 2, 80.0, 1);
  int atTop = 0, atZero = 0;
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 100; ++x)
      for (int k = 0; k < 3; ++k) {
        // A 16-bit sample can store more than 32768, so an overshoot would show here; in 8 bits it
        // could not.
        ASSERT_LE(p16.sample(x, y, k), 32768u);
        atTop += p16.sample(x, y, k) == 32768u;
        atZero += p8.sample(x, y, k) == 0;
      }
  // Row 0 starts at the top: about half of its 300 samples should be pushed up and held there.
  // Rows 1 to 9 are left unset and counted on to start at 0, so about half of their 2700 samples
  // should stay at 0.
  EXPECT_GT(atTop, 50);
  EXPECT_GT(atZero, 500);
}

TEST(HostNoiseSeed, SameSeedSameNoise) {
  HostPicture a(PS_RGB8, 64, 64), b(PS_RGB8, 64, 64), c(PS_RGB8, 64, 64);
  for (HostPicture* p : {&a, &b, &c})
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x)
        for (int k = 0; k < 3; ++k) p->set(x, y, k, 100);
  zvhushel::addHostNoise(a.bytes.data(), a.rowBytes, 64, 64, 1, 5.0, 42);
  zvhushel::addHostNoise(b.bytes.data(), b.rowBytes, 64, 64, 1, 5.0, 42);
  zvhushel::addHostNoise(c.bytes.data(), c.rowBytes, 64, 64, 1, 5.0, 43);
  EXPECT_EQ(a.bytes, b.bytes);
  EXPECT_NE(a.bytes, c.bytes);
}

}  // namespace
