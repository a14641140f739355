// Transposes, out of place over odd and tile-crossing sizes and in place over squares.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "platform/ipp/ipp_core.h"
#include "tests/platform/ipp/core_test_image.h"
#include "tests/support/param_names.h"

namespace {

using zvtest::Image;

// Transposes random images and checks that the sample at column x, row y arrives at column y, row
// x, with channels kept in order. Out-of-place checks use a second image of swapped dimensions,
// while in-place checks compare against a copy saved before the call. Both also check the padding
// of the written image.
class CoreTransposeTest : public ::testing::TestWithParam<IppiSize> {};

template <class T, int Ch>
void checkTranspose(IppiSize roi, IppStatus (*fn)(const T*, int, T*, int, IppiSize)) {
  std::mt19937 rng(roi.width * 1000 + roi.height);
  // The destination has width and height swapped, while the ROI passed to the primitive stays that
  // of the source.
  Image<T> src(roi.width, roi.height, Ch), dst(roi.height, roi.width, Ch);
  src.randomize(rng);
  ASSERT_EQ(fn(src.ptr(), src.step(), dst.ptr(), dst.step(), roi), ippStsNoErr);
  for (int y = 0; y < roi.height; ++y)
    for (int x = 0; x < roi.width; ++x)
      for (int c = 0; c < Ch; ++c) ASSERT_TRUE(zvtest::sameSample(dst.at(y, x, c), src.at(x, y, c))) << x << "," << y;
  EXPECT_TRUE(dst.paddingIntact());
}

TEST_P(CoreTransposeTest, OutOfPlaceMatchesReference) {
  checkTranspose<Ipp32f, 1>(GetParam(), ippiTranspose_32f_C1R);
  checkTranspose<Ipp8u, 1>(GetParam(), ippiTranspose_8u_C1R);
  checkTranspose<Ipp8u, 3>(GetParam(), ippiTranspose_8u_C3R);
  checkTranspose<Ipp16s, 1>(GetParam(), ippiTranspose_16s_C1R);
}
INSTANTIATE_TEST_SUITE_P(Core, CoreTransposeTest,
                         ::testing::Values(IppiSize{1, 1}, IppiSize{7, 5}, IppiSize{1, 40}, IppiSize{33, 70},
                                           IppiSize{64, 64}, IppiSize{97, 31}), zvtest::ParamName());

class CoreTransposeInPlaceTest : public ::testing::TestWithParam<int> {};
template <class T>
void checkInPlace(int n, IppStatus (*fn)(T*, int, IppiSize)) {
  std::mt19937 rng(n);
  Image<T> img(n, n);
  img.randomize(rng);
  // Saved first, because the call overwrites the only other copy of the samples.
  const Image<T> src = img;
  ASSERT_EQ(fn(img.ptr(), img.step(), {n, n}), ippStsNoErr);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) ASSERT_TRUE(zvtest::sameSample(img.at(y, x), src.at(x, y))) << x << "," << y;
  EXPECT_TRUE(img.paddingIntact());
}
TEST_P(CoreTransposeInPlaceTest, SquareInPlaceMatchesReference) {
  checkInPlace<Ipp32f>(GetParam(), ippiTranspose_32f_C1IR);
  checkInPlace<Ipp8u>(GetParam(), ippiTranspose_8u_C1IR);
  checkInPlace<Ipp16u>(GetParam(), ippiTranspose_16u_C1IR);
}
// The sizes 31, 32 and 33 straddle a power of two, and 1 must leave the image as it was.
INSTANTIATE_TEST_SUITE_P(Core, CoreTransposeInPlaceTest, ::testing::Values(1, 2, 5, 31, 32, 33, 70),
                                                         zvtest::ParamName());

TEST(CoreTranspose, InPlaceNeedsASquare) {
  // Transposing 5 x 4 would need five rows, but the buffer has four, so the call must refuse with
  // a size error.
  Image<Ipp32f> img(5, 4);
  EXPECT_EQ(ippiTranspose_32f_C1IR(img.ptr(), img.step(), {5, 4}), ippStsSizeErr);
  EXPECT_TRUE(img.paddingIntact());
}

}  // namespace
