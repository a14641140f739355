// Rectangular maximum/minimum with anchors and the 3x3 erosion/dilation (both
// out-of-place and in place, where the result must come from the original values).
#include "filter_test_support.h"
#include "tests/support/param_names.h"

#include <algorithm>
#include <tuple>

using namespace zvtest;

namespace {

// Checks rectangular maximum and minimum filters and the 3x3 erosion and dilation against a direct
// scan of the neighbourhood. extreme is the shared reference: checkMaxMin calls it with the case's
// mask and anchor, check3x3 with a centred 3x3 mask. In both helpers takeMax steers the reference
// while the caller picks the matching library function, so the two choices must agree. check3x3
// also runs the in-place variant on a copy and compares both results with the untouched source.
template <class T>
T extreme(const Plane<T>& p, int x, int y, IppiSize m, IppiPoint a, bool takeMax) {
  // Starting from a real sample instead of zero keeps the result right when the samples are all
  // negative; it also means the mask must be at least 1x1.
  T best = p.at(x - a.x, y - a.y);
  for (int j = 0; j < m.height; ++j)
    for (int i = 0; i < m.width; ++i) {
      const T v = p.at(x + i - a.x, y + j - a.y);
      best = takeMax ? std::max(best, v) : std::min(best, v);
    }
  return best;
}

struct MorphCase {
  int width, height;
  IppiSize mask;
  IppiPoint anchor;
};

class MaxMinTest : public ::testing::TestWithParam<std::tuple<MorphCase, bool>> {};

template <class T, class Fn>
void checkMaxMin(const MorphCase& c, bool takeMax, Fn fn, int seed) {
  auto rng = seededRng(c.width, c.mask.width, seed);
  // The frame of 6 is used in full by the 2x7 mask with anchor 1,6, whose rows run from -6 to 0; a
  // case reaching farther needs a wider frame here.
  Plane<T> src(c.width, c.height, 6);
  src.randomizeFull(rng);
  OutPlane<T> dst(c.width, c.height);
  ASSERT_EQ(fn(src.roi(), src.step(), dst.roi(), dst.step(), src.size(), c.mask, c.anchor),
            ippStsNoErr);
  for (int y = 0; y < c.height; ++y)
    for (int x = 0; x < c.width; ++x)
      ASSERT_EQ(dst.at(x, y), extreme(src, x, y, c.mask, c.anchor, takeMax)) << x << "," << y;
  EXPECT_TRUE(dst.frameIntact());
}

TEST_P(MaxMinTest, MatchesReference) {
  const auto [c, takeMax] = GetParam();
  checkMaxMin<Ipp8u>(c, takeMax, takeMax ? ippiFilterMax_8u_C1R : ippiFilterMin_8u_C1R, 1);
  checkMaxMin<Ipp16s>(c, takeMax, takeMax ? ippiFilterMax_16s_C1R : ippiFilterMin_16s_C1R, 2);
  checkMaxMin<float>(c, takeMax, takeMax ? ippiFilterMax_32f_C1R : ippiFilterMin_32f_C1R, 3);
}

INSTANTIATE_TEST_SUITE_P(
    Masks, MaxMinTest,
    ::testing::Combine(::testing::Values(MorphCase{1, 1, {1, 1}, {0, 0}},
                                         MorphCase{9, 7, {3, 3}, {1, 1}},
                                         MorphCase{31, 5, {5, 3}, {4, 0}},
                                         MorphCase{130, 6, {2, 7}, {1, 6}},
                                         MorphCase{17, 17, {11, 11}, {5, 5}}),
                       ::testing::Bool()), zvtest::ParamName());

class Morph3x3Test : public ::testing::TestWithParam<std::tuple<int, int>> {};

template <class T, class Fn, class FnInPlace>
void check3x3(int w, int h, bool takeMax, Fn fn, FnInPlace inPlace, int seed) {
  auto rng = seededRng(w, h, seed);
  Plane<T> src(w, h, 2);
  src.randomizeFull(rng);
  OutPlane<T> dst(w, h);
  ASSERT_EQ(fn(src.roi(), src.step(), dst.roi(), dst.step(), src.size()), ippStsNoErr);
  Plane<T> image = src;
  // Output x, y overwrites a sample that the pixels to its right and in the next row still need,
  // so the filter has to keep originals aside. The reference below reads src, which must still
  // hold the values from before this call.
  ASSERT_EQ(inPlace(image.roi(), image.step(), image.size()), ippStsNoErr);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const T want = extreme(src, x, y, {3, 3}, {1, 1}, takeMax);
      ASSERT_EQ(dst.at(x, y), want) << x << "," << y;
      ASSERT_EQ(image.at(x, y), want) << "in place " << x << "," << y;
    }
  EXPECT_TRUE(dst.frameIntact());
  // frameIntact covers just the separate destination, so the frame of image is compared by hand.
  // Both rings are visited, the inner one that a 3x3 mask reads and the outer one beyond it; a 1x1
  // image has 24 such pixels.
  for (int y = -2; y < h + 2; ++y)  // the in-place frame is read, never written
    for (int x = -2; x < w + 2; ++x)
      if (x < 0 || y < 0 || x >= w || y >= h) {
        ASSERT_EQ(image.at(x, y), src.at(x, y));
      }
}

TEST_P(Morph3x3Test, ErodeAndDilate) {
  const auto [w, h] = GetParam();
  check3x3<float>(w, h, false, ippiErode3x3_32f_C1R, ippiErode3x3_32f_C1IR, 1);
  check3x3<float>(w, h, true, ippiDilate3x3_32f_C1R, ippiDilate3x3_32f_C1IR, 2);
  check3x3<Ipp8u>(w, h, false, ippiErode3x3_8u_C1R, ippiErode3x3_8u_C1IR, 3);
  check3x3<Ipp8u>(w, h, true, ippiDilate3x3_8u_C1R, ippiDilate3x3_8u_C1IR, 4);
}

INSTANTIATE_TEST_SUITE_P(Sizes, Morph3x3Test,
                         ::testing::Values(std::make_tuple(1, 1), std::make_tuple(6, 5),
                                           std::make_tuple(41, 13)), zvtest::ParamName());

}  // namespace
