// Fixed 3 x 3 / 5 x 5 Gaussians against their integer formulas, and the 17-tap
// Gaussian's kernel choice, interior and untouched frame.
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "filter_test_util.h"
#include "imgbuf/img_buf_p3.h"
#include "tests/support/param_names.h"

namespace {

using imgbuf_test::fillRandom;
using U8 = unsigned char;

// Weighted 3 x 3 sum before division. The weights are the products of 1, 2, 1 with itself and
// total 16. The caller must stay one sample away from the border.
int sum3x3(const ImgBuf<U8, 1>& p, int x, int y) {
  static const int k[3] = {1, 2, 1};
  int s = 0;
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx) s += k[dy + 1] * k[dx + 1] * p.at(x + dx, y + dy);
  return s;
}

// Weighted 5 x 5 sum of one plane before division. The weights total 571, and x and y must be at
// least two samples from the border.
int sum5x5(const ImgBufP3<U8>& p, int plane, int x, int y) {
  static const int k[5][5] = {{2, 7, 12, 7, 2}, {7, 31, 52, 31, 7}, {12, 52, 127, 52, 12}, {7, 31, 52, 31, 7},
                              {2, 7, 12, 7, 2}};
  int s = 0;
  for (int dy = -2; dy <= 2; ++dy)
    for (int dx = -2; dx <= 2; ++dx) s += k[dy + 2][dx + 2] * p.at(plane, x + dx, y + dy);
  return s;
}

TEST(FixedGauss, ThreeByThreeRoundsHalfToEvenAndFreshDestinationsGetTheRing) {
  const int w = 12, h = 9;
  ImgBuf<U8, 1> src;
  src.alloc(w, h);
  fillRandom(src, 3u, 0, 255);
  ImgBuf<U8, 1> dst;  // fresh
  EXPECT_EQ(src.gauss3x3(dst), 1);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const bool ring = x == 0 || y == 0 || x == w - 1 || y == h - 1;
      const int s = ring ? 0 : sum3x3(src, x, y);
      // Divides by 16, rounding ties to even by adding 8 when the truncated quotient is odd and 7
      // when it is even. A sum of 24 (1.5) becomes 32 >> 4 = 2, and 40 (2.5) becomes 47 >> 4 = 2.
      const int want = ring ? src.at(x, y) : (s + 7 + ((s >> 4) & 1)) >> 4;
      ASSERT_EQ(dst.at(x, y), want) << x << "," << y;
    }
  // An existing destination of the right size keeps its own ring.
  ImgBuf<U8, 1> kept;
  kept.alloc(w, h);
  kept.fill(7);
  src.gauss3x3(kept);
  EXPECT_EQ(kept.at(0, 0), 7);
  EXPECT_EQ(kept.at(w - 1, 4), 7);
  EXPECT_EQ(kept.at(5, 4), dst.at(5, 4));

  ImgBuf<short, 1> s16;
  s16.alloc(w, h);
  fillRandom(s16, 4u, 0, 30000);
  ImgBuf<short, 1> d16;
  s16.gauss3x3(d16);
  int sum = 0;
  // The factors 2 - |d| give 1, 2, 1 again. With samples up to 30000 the sum reaches at most
  // 480000, which an int holds.
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx) sum += (2 - std::abs(dx)) * (2 - std::abs(dy)) * s16.at(4 + dx, 4 + dy);
  EXPECT_EQ(d16.at(4, 4), (sum + 7 + ((sum >> 4) & 1)) >> 4);
}

TEST(FixedGauss, FiveByFiveOfPlaneZeroAndOfEveryPlane) {
  const int w = 11, h = 10;
  ImgBufP3<U8> src;
  src.alloc(w, h);
  for (int i = 0; i < 3; ++i)
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) src.at(i, x, y) = static_cast<U8>((x * 37 + y * 11 + i * 90) % 256);
  ImgBuf<U8, 1> luma;
  EXPECT_EQ(src.gauss5x5(luma), 1);
  ImgBuf<U8, 1> luma3;
  EXPECT_EQ(src.gauss3x3(luma3), 1);
  ImgBufP3<U8> all;
  EXPECT_EQ(src.gauss5x5Planes(all), 1);
  for (int y = 2; y < h - 2; ++y)
    for (int x = 2; x < w - 2; ++x) {
      // Adding 286 rounds a division by the weight total 571, since 2^24 / 571 is about 29382. A
      // window of 255s sums to 145605 and gives 255. The product there is about 4.29e9, beyond a
      // signed 32-bit int, hence the 64-bit cast.
      const int want0 = static_cast<int>((static_cast<int64_t>(sum5x5(src, 0, x, y) + 286) * 29382) >> 24);
      ASSERT_EQ(luma.at(x, y), want0);
      for (int i = 0; i < 3; ++i) {
        const int want = static_cast<int>((static_cast<int64_t>(sum5x5(src, i, x, y) + 286) * 29382) >> 24);
        ASSERT_EQ(all.at(i, x, y), want) << i;
      }
    }
  EXPECT_EQ(all.at(2, 1, 1), src.at(2, 1, 1));  // fresh destination: ring from the source
}

// The type is passed to gaussFilter17, while sigma only builds the expected kernel. The types
// listed with sigma 0 must leave the destination alone.
struct Filter17Case {
  int type;
  double sigma;  // 0: no filtering
};

class GaussFilter17Test : public ::testing::TestWithParam<Filter17Case> {};

TEST_P(GaussFilter17Test, KernelChosenByTypeAndFrameLeftAlone) {
  const Filter17Case c = GetParam();
  const int n = 31;
  ImgBuf<float, 1> src, dst, work;
  src.alloc(n, n);
  src.fill(0.0f);
  // With a single 1 at the centre, the output is the kernel itself, so each tap product can be
  // read off directly.
  src.at(n / 2, n / 2) = 1.0f;
  dst.alloc(n, n);
  // Expected results are not negative, so -1 identifies samples that were not written.
  dst.fill(-1.0f);
  work.alloc(n, n);
  gaussFilter17(src, dst, c.type, work);
  double k[17];
  double sum = 0.0;
  // The sum collects the raw weights as they are stored, and the division by it comes later. For
  // sigma 0 it stays 0, but the loop below skips those cases before dividing.
  for (int i = 0; i < 17; ++i) sum += k[i] = c.sigma > 0 ? std::exp(-(i - 8.0) * (i - 8.0) / (2 * c.sigma * c.sigma)) : 0;
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      // A 17-tap window reaches 8 samples each way, so with n = 31 only positions 8 to 22 have
      // full support.
      const bool frame = x < 8 || y < 8 || x >= n - 8 || y >= n - 8;
      if (frame || c.sigma == 0) {
        ASSERT_EQ(dst.at(x, y), -1.0f) << x << "," << y;
        continue;
      }
      const int dx = x - n / 2, dy = y - n / 2;
      const double want = std::abs(dx) <= 8 && std::abs(dy) <= 8 ? k[dx + 8] / sum * k[dy + 8] / sum : 0.0;
      ASSERT_NEAR(dst.at(x, y), want, 1e-6) << x << "," << y;
    }
  // A constant plane stays constant inside.
  ImgBuf<float, 1> flat;
  flat.alloc(n, n);
  flat.fill(3.0f);
  gaussFilter17(flat, dst, c.type, work);
  if (c.sigma > 0) {
    EXPECT_NEAR(dst.at(n / 2, 9), 3.0f, 1e-5);
  }
}

INSTANTIATE_TEST_SUITE_P(Types, GaussFilter17Test,
                         ::testing::Values(Filter17Case{1, 1.0}, Filter17Case{2, 2.5}, Filter17Case{3, 4.0},
                                           Filter17Case{4, 2.0}, Filter17Case{5, 5.0}, Filter17Case{0, 0},
                                           Filter17Case{6, 0}), zvtest::ParamName());

TEST(GaussFilter17, SmallDestinationOrWorkIsRefused) {
  ImgBuf<float, 1> src, dst, work;
  src.alloc(20, 20);
  src.fill(1.0f);
  dst.alloc(19, 20);
  work.alloc(20, 20);
  EXPECT_THROW(gaussFilter17(src, dst, 1, work), std::invalid_argument);
  // The destination is brought to full size first, so the second throw can come only from the work
  // plane with too few rows.
  dst.alloc(20, 20);
  work.alloc(20, 10);
  EXPECT_THROW(gaussFilter17(src, dst, 1, work), std::invalid_argument);
}

}  // namespace
