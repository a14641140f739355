// Unsharp masks and the cored detail boost against integer reference arithmetic:
// the 1.05 threshold, the gain in 1/32 steps with its revision-dependent 8-bit cap,
// the unchanged outer ring, and the soft threshold of the cored form.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>

#include "filter_test_util.h"
#include "imgbuf/img_buf_p3.h"
#include "imgbuf/imgbuf_revision.h"
#include "tests/support/param_names.h"

namespace {

using imgbuf_test::fillRandom;
using imgbuf_test::snapshot;
using U8 = unsigned char;

// x * g / 32 rounded half to even (arithmetic shift for negative values).
int scale32(int v, int g) {
  // Bit 5 of p is the lowest bit of the quotient, so a tie rounds up only from an odd quotient: p
  // = 16 gives 31 >> 5 = 0, while p = 48 gives 64 >> 5 = 2.
  const int p = v * g;
  return (p + 15 + ((p >> 5) & 1)) >> 5;
}

int sat8(int v) { return std::clamp(v, 0, 255); }
int sat16(int v) { return std::clamp(v, SHRT_MIN, SHRT_MAX); }

// Computes the expected samples row by row. The result starts as a copy of the image and only
// inner pixels are overwritten, so the outer ring stays as it was, and the blur reads p, never
// samples that are already sharpened.
template <class T>
std::vector<int> reference(const ImgBuf<T, 1>& p, float amount, int gainCap) {
  const int w = p.width(), h = p.height();
  std::vector<int> out;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) out.push_back(p.at(x, y));
  // The comparison is in double because 1.05f lies slightly below 1.05. Compared that way, the
  // amount 1.05f takes the early return.
  if (!(static_cast<double>(amount) > 1.05)) return out;
  // The amount is limited to 8 before the conversion, so the gain is at most 256 even without the
  // cap. 1.06 gives 33.92, truncated to 33; 20 gives 256, which a cap of 255 lowers by one step.
  const int g = std::min(static_cast<int>(std::min(amount, 8.0f) * 32.0f), gainCap);
  for (int y = 1; y < h - 1; ++y)
    for (int x = 1; x < w - 1; ++x) {
      int s = 0;
      // The weights are 1, 2, 1 in each direction and add up to 16, which the shift by 4 below
      // divides out with ties to even: s = 8 gives 0, s = 24 gives 2.
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) s += (2 - std::abs(dx)) * (2 - std::abs(dy)) * p.at(x + dx, y + dy);
      const int b = (s + 7 + ((s >> 4) & 1)) >> 4;
      const int v = p.at(x, y);
      if constexpr (std::is_same_v<T, U8>) {
        // Unsigned samples cannot hold a negative difference, so the two signs are scaled apart
        // and at most one of them is non-zero. With b = 100, v = 110 and g = 64, pos is 20 and the
        // result 120.
        const int pos = sat8(scale32(std::max(v - b, 0), g));
        const int neg = sat8(scale32(std::max(b - v, 0), g));
        out[y * w + x] = std::max(0, std::min(255, pos + b) - neg);
      } else {
        // The signed difference is saturated before scaling, after scaling and again after the
        // blur is added back, so each intermediate value stays in the range of a short.
        const int d = sat16(scale32(sat16(v - b), g));
        out[y * w + x] = sat16(d + b);
      }
    }
  return out;
}

struct AmountCase {
  float amount;
  ImgBufRevision revision;
  int cap8;
};

class UnsharpTest : public ::testing::TestWithParam<AmountCase> {
protected:
  // Puts kImgBufRev1 back, so that a case run under kImgBufVideo does not leave its revision
  // selected for the tests after it.
  void TearDown() override { setImgBufRevision(kImgBufRev1); }
};

TEST_P(UnsharpTest, MatchesTheIntegerRecipe) {
  const AmountCase c = GetParam();
  setImgBufRevision(c.revision);
  const int w = 13, h = 9;
  ImgBuf<U8, 1> u;
  u.alloc(w, h);
  fillRandom(u, 21u, 0, 255);
  // The reference has to be taken first, because unsharpMask overwrites the image in place.
  const std::vector<int> want8 = reference(u, c.amount, c.cap8);
  UnsharpWork<U8> work;
  unsharpMask(work, u, c.amount, false);
  std::vector<int> got8;
  for (U8 v : snapshot(u)) got8.push_back(v);
  EXPECT_EQ(got8, want8);

  ImgBuf<short, 1> s;
  s.alloc(w, h);
  // The range is wide enough to reach saturation: a pixel of 3000 among neighbours of -3000 has
  // blur -1500 and detail 4500, which a gain of 256 turns into 36000, above SHRT_MAX.
  fillRandom(s, 22u, -3000, 3000);
  const std::vector<int> want16 = reference(s, c.amount, 256);  // 16 bits are never capped below 256
  ImgBuf<short, 1> work16[3];
  unsharpMask(work16, s, c.amount, false);
  std::vector<int> got16;
  for (short v : snapshot(s)) got16.push_back(v);
  EXPECT_EQ(got16, want16);
}

INSTANTIATE_TEST_SUITE_P(
    Amounts, UnsharpTest,
    ::testing::Values(AmountCase{1.05f, kImgBufRev1, 255},   // single-precision 1.05 does not sharpen
                      AmountCase{1.0f, kImgBufRev1, 255}, AmountCase{1.06f, kImgBufRev1, 255},  // gain 33
                      AmountCase{3.3f, kImgBufRev1, 255},
                      AmountCase{20.0f, kImgBufRev1, 255},    // capped at 8: 8-bit gain saturates at 255
                      AmountCase{20.0f, kImgBufVideo, 256},   // the video library keeps 256
                      AmountCase{8.0f, kImgBufVideo, 256},
                      AmountCase{1.05f, kImgBufVideo, 256},   // the video library's threshold in double too
                      AmountCase{1.06f, kImgBufVideo, 256}), zvtest::ParamName());

TEST(Unsharp, ThreePlanesUseTheirOwnAmountsAndTheFiveByFiveBlur) {
  setImgBufRevision(kImgBufRev1);
  const int w = 12, h = 10;
  ImgBufP3<U8> img;
  img.alloc(w, h);
  for (int i = 0; i < 3; ++i)
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) img.at(i, x, y) = static_cast<U8>((x * 53 + y * 29 + i * 41) % 256);
  ImgBufP3<U8> before;
  img.copyTo(before);
  // Amounts of 1.0 are below the threshold, so planes 0 and 2 must come back untouched while plane
  // 1 is sharpened.
  const float amounts[3] = {1.0f, 2.0f, 1.0f};
  UnsharpWork<U8> work;
  unsharpMask3(work, img, amounts, true);
  bool changed1 = false;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      ASSERT_EQ(img.at(0, x, y), before.at(0, x, y));
      ASSERT_EQ(img.at(2, x, y), before.at(2, x, y));
      changed1 |= img.at(1, x, y) != before.at(1, x, y);
      // A five-tap blur reaches two pixels to each side, so the untouched ring is two pixels wide
      // here instead of one.
      if (x < 2 || y < 2 || x >= w - 2 || y >= h - 2) {
        ASSERT_EQ(img.at(1, x, y), before.at(1, x, y));  // the ring is not sharpened
      }
    }
  EXPECT_TRUE(changed1);
  // The work record was sized to the image and is reused while the size stays.
  EXPECT_EQ(work.plane[0].size, ImgSize(w, h));
  U8* const blur = work.plane[0].data;
  unsharpMask3(work, img, amounts, true);
  EXPECT_EQ(work.plane[0].data, blur);
}

// ---- cored detail boost

struct CoredCase {
  float amount;
  float threshold;
  float base;
};

class UnsharpCoredTest : public ::testing::TestWithParam<CoredCase> {};

// Divides by 2^sf with ties to even; sf must be at least 1. The shift floors, so rem is never
// negative, even for negative v: with sf = 3, v = 12 leaves q = 1 and rem = 4 and gives 2, while v
// = -12 leaves q = -2 and rem = 4 and stays -2.
int roundShift(int v, int sf) {
  const int half = 1 << (sf - 1);
  const int q = v >> sf;
  const int rem = v - (q << sf);
  if (rem > half || (rem == half && (q & 1))) return q + 1;
  return q;
}

TEST_P(UnsharpCoredTest, FollowsTheEightStepRecipe) {
  const CoredCase c = GetParam();
  setImgBufRevision(kImgBufRev1);
  const int w = 15, h = 12;
  ImgBuf<short, 1> img;
  img.alloc(w, h);
  fillRandom(img, 41u, 0, 30000);
  ImgBuf<short, 1> blur;
  img.copyTo(blur);
  // The blur comes from the library's own gaussSmooth, so this test checks the arithmetic that
  // follows the blur and not the blur itself.
  blur.gaussSmooth(1.2f, 0.9f);

  // Only the part of the amount above the base is boosted. For amount 0.5 and base 1 it clamps to
  // 0, the cored term vanishes and the result is the input again.
  const float e = std::max(c.amount - c.base, 0.0f);
  const int c256 = static_cast<int>(c.base * 256.0f);
  const int g8 = static_cast<int>(e * 8.0f);
  const double et = static_cast<double>(e * c.threshold);
  // The two offsets differ when the fraction of et is from 0.50 up to 0.51: et = 2.505 gives k1 =
  // 2 and k2 = 3.
  const int k1 = static_cast<int>(et + 0.49);
  const int k2 = static_cast<int>(et + 0.5);
  std::vector<short> want;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int a = blur.at(x, y);
      const int d = sat16(img.at(x, y) - a);
      const int a2 = sat16(a + sat16(roundShift(d * c256, 8)));
      const int dd = sat16(roundShift(d * g8, 3));
      // Detail inside the threshold becomes 0 and larger detail shrinks towards 0. With k1 = k2 =
      // 25, dd = 40 gives u = 15 and l = 0, dd = -40 gives u = 0 and l = -15, and dd = 10 gives 0
      // for both.
      const int u = std::max(sat16(dd - k1), 0);
      const int l = std::min(sat16(dd + k2), 0);
      want.push_back(static_cast<short>(sat16(a2 + sat16(u + l))));
    }
  const float sigma[2] = {1.2f, 0.9f};
  EXPECT_EQ(img.sharpenThreshold(sigma, c.amount, c.threshold, c.base), 1);
  EXPECT_EQ(snapshot(img), want);
}

INSTANTIATE_TEST_SUITE_P(Settings, UnsharpCoredTest,
                         ::testing::Values(CoredCase{2.0f, 0.0f, 1.0f},   // exactly B + 2 (P - B)
                                           CoredCase{3.0f, 10.0f, 0.5f}, CoredCase{1.0f, 5.0f, 1.0f},
                                           CoredCase{5.3f, 3.7f, 0.25f}, CoredCase{0.5f, 2.0f, 1.0f}),
                         zvtest::ParamName());

TEST(UnsharpCored, ThresholdZeroBaseOneGivesBlurPlusAmountTimesDetail) {
  setImgBufRevision(kImgBufRev1);
  ImgBuf<short, 1> img;
  img.alloc(12, 12);
  // Samples from 1000 to 2000 keep blur + 2 x detail between 0 and 3000, so nothing saturates and
  // the comparison can be exact.
  fillRandom(img, 5u, 1000, 2000);
  ImgBuf<short, 1> blur;
  img.copyTo(blur);
  blur.gaussSmooth(1.0f, 1.0f);
  ImgBuf<short, 1> orig;
  img.copyTo(orig);
  img.unsharpMaskCored(1.0f, 1.0f, 2.0f, 0.0f, 1.0f);
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 12; ++x) ASSERT_EQ(img.at(x, y), blur.at(x, y) + 2 * (orig.at(x, y) - blur.at(x, y)));
}

}  // namespace
