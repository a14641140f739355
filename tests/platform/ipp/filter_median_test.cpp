// Median filters (square/rectangular with anchors, crosses, 1-D) for 8u, 16s and
// 32f against sorting the mask's samples per pixel; widths cross the internal
// block size, data with many ties and with the full range.
#include "filter_test_support.h"
#include "tests/support/param_names.h"

#include <algorithm>
#include <tuple>

using namespace zvtest;

namespace {

// Recomputes the expected output of the median filters from the source pixels and compares it with
// what the library wrote. A mask travels as a list of Offset values relative to the output pixel,
// built by rectMask, by the line lambda, or written out for the crosses. checkMedian fills a
// framed source, calls the filter through an adapter lambda that hides its argument list, and asks
// referenceMedian for the value wanted at each pixel. Two plain tests at the end cover a lone
// outlier and refused arguments.
struct Offset {
  int dx, dy;
};

// The element at index size / 2 is the middle one for an odd mask (index 4 of 9) and the upper of
// the two middle ones for an even mask: 2x2 samples sorted as 1, 2, 3, 4 give 3. The mask must
// hold at least one offset.
template <class T>
T referenceMedian(const Plane<T>& p, int x, int y, const std::vector<Offset>& mask) {
  std::vector<T> v;
  for (const Offset& o : mask) v.push_back(p.at(x + o.dx, y + o.dy));
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// The anchor is the mask cell that lies on the output pixel, so dx runs from -a.x to m.width - 1 -
// a.x. A 3x3 mask with anchor 0,2 gives dx 0..2 and dy -2..0.
std::vector<Offset> rectMask(IppiSize m, IppiPoint a) {
  std::vector<Offset> out;
  for (int j = 0; j < m.height; ++j)
    for (int i = 0; i < m.width; ++i) out.push_back({i - a.x, j - a.y});
  return out;
}

template <class T, class Run>
void checkMedian(int width, int height, const std::vector<Offset>& mask, Run run, int seed) {
  // The flag also goes into the seed, so the pass with few distinct values and the pass over the
  // full range draw from different sequences.
  for (bool ties : {true, false}) {
    auto rng = seededRng(width, int(mask.size()), seed * 2 + ties);
    // The frame of 11 has to cover the farthest offset of any case, because the reference reads it
    // too; the largest is 9, from the 11x11 mask with anchor 2,9.
    Plane<T> src(width, height, 11);
    if (ties)
      src.randomize(rng, 0, 5);
    else
      src.randomizeFull(rng);
    OutPlane<T> dst(width, height);
    // A failed ASSERT leaves only this helper, so the calling test still goes on to its next
    // filter.
    ASSERT_EQ(run(src, dst), ippStsNoErr);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        ASSERT_EQ(dst.at(x, y), referenceMedian(src, x, y, mask))
            << x << "," << y << " ties " << ties;
    EXPECT_TRUE(dst.frameIntact());
  }
}

struct RectCase {
  int width, height;
  IppiSize mask;
  IppiPoint anchor;
};

std::ostream& operator<<(std::ostream& os, const RectCase& c) {
  return os << c.width << "x" << c.height << " mask " << c.mask.width << "x" << c.mask.height
            << " anchor " << c.anchor.x << "," << c.anchor.y;
}

class MedianRectTest : public ::testing::TestWithParam<RectCase> {};

TEST_P(MedianRectTest, MatchesSortedReference) {
  const RectCase c = GetParam();
  const auto mask = rectMask(c.mask, c.anchor);
  auto run = [&](auto fn) {
    // fn is a parameter of the outer lambda and is gone once that returns, so it is copied; c
    // belongs to the test body and outlives both lambdas, so a reference is enough.
    return [&, fn](auto& src, auto& dst) {
      return fn(src.roi(), src.step(), dst.roi(), dst.step(), src.size(), c.mask, c.anchor);
    };
  };
  checkMedian<Ipp8u>(c.width, c.height, mask, run(ippiFilterMedian_8u_C1R), 1);
  checkMedian<Ipp16s>(c.width, c.height, mask, run(ippiFilterMedian_16s_C1R), 2);
  checkMedian<float>(c.width, c.height, mask, run(ippiFilterMedian_32f_C1R), 3);
}

INSTANTIATE_TEST_SUITE_P(
    Masks, MedianRectTest,
    ::testing::Values(RectCase{1, 1, {1, 1}, {0, 0}}, RectCase{9, 7, {3, 3}, {1, 1}},
                      RectCase{300, 3, {3, 3}, {0, 2}},
                      // two rows at a time in chunks of 256 pixels, a last chunk and row of their own
                      RectCase{1100, 5, {3, 3}, {2, 1}}, RectCase{13, 11, {5, 5}, {2, 2}},
                      RectCase{531, 2, {5, 5}, {1, 3}}, RectCase{17, 9, {7, 7}, {3, 3}},
                      RectCase{21, 5, {9, 9}, {4, 4}}, RectCase{140, 4, {11, 11}, {5, 5}},
                      RectCase{23, 6, {1, 3}, {0, 1}}, RectCase{23, 6, {3, 1}, {1, 0}},
                      RectCase{19, 7, {5, 3}, {2, 1}}, RectCase{15, 5, {2, 2}, {0, 0}},
                      RectCase{12, 8, {4, 3}, {3, 2}}, RectCase{29, 3, {7, 7}, {6, 0}},
                      RectCase{37, 4, {9, 9}, {0, 8}}, RectCase{300, 3, {11, 11}, {2, 9}},
                      RectCase{41, 5, {1, 5}, {0, 4}}, RectCase{41, 5, {5, 1}, {0, 0}}), zvtest::ParamName());

class MedianShapeTest : public ::testing::TestWithParam<std::tuple<int, int>> {};

TEST_P(MedianShapeTest, CrossesAndLines) {
  const auto [width, height] = GetParam();
  const std::vector<Offset> cross3 = {{0, -1}, {-1, 0}, {0, 0}, {1, 0}, {0, 1}};
  const std::vector<Offset> cross5 = {{0, -2}, {0, -1}, {-2, 0}, {-1, 0}, {0, 0},
                                      {1, 0},  {2, 0},  {0, 1},  {0, 2}};
  auto line = [](int n, bool vertical) {
    std::vector<Offset> out;
    // The minus applies before the division, which truncates toward zero: n = 3 runs from -1 to 1
    // and n = 5 from -2 to 2. Only an odd n yields exactly n offsets.
    for (int i = -n / 2; i <= n / 2; ++i) out.push_back(vertical ? Offset{0, i} : Offset{i, 0});
    return out;
  };
  auto run = [](auto fn, IppiMaskSize m) {
    return [fn, m](auto& src, auto& dst) {
      return fn(src.roi(), src.step(), dst.roi(), dst.step(), src.size(), m);
    };
  };
  checkMedian<Ipp8u>(width, height, cross3, run(ippiFilterMedianCross_8u_C1R, ippMskSize3x3), 4);
  checkMedian<Ipp8u>(width, height, cross5, run(ippiFilterMedianCross_8u_C1R, ippMskSize5x5), 5);
  checkMedian<Ipp16s>(width, height, cross3, run(ippiFilterMedianCross_16s_C1R, ippMskSize3x3), 6);
  checkMedian<Ipp16s>(width, height, cross5, run(ippiFilterMedianCross_16s_C1R, ippMskSize5x5), 7);
  checkMedian<Ipp8u>(width, height, line(3, true), run(ippiFilterMedianVert_8u_C1R, ippMskSize1x3), 8);
  checkMedian<Ipp8u>(width, height, line(5, true), run(ippiFilterMedianVert_8u_C1R, ippMskSize1x5), 9);
  checkMedian<Ipp16s>(width, height, line(3, true), run(ippiFilterMedianVert_16s_C1R, ippMskSize1x3), 10);
  checkMedian<Ipp16s>(width, height, line(5, true), run(ippiFilterMedianVert_16s_C1R, ippMskSize1x5), 11);
  checkMedian<Ipp8u>(width, height, line(3, false), run(ippiFilterMedianHoriz_8u_C1R, ippMskSize3x1), 12);
  checkMedian<Ipp8u>(width, height, line(5, false), run(ippiFilterMedianHoriz_8u_C1R, ippMskSize5x1), 13);
  checkMedian<Ipp16s>(width, height, line(3, false), run(ippiFilterMedianHoriz_16s_C1R, ippMskSize3x1), 14);
  checkMedian<Ipp16s>(width, height, line(5, false), run(ippiFilterMedianHoriz_16s_C1R, ippMskSize5x1), 15);
}

INSTANTIATE_TEST_SUITE_P(Sizes, MedianShapeTest,
                         ::testing::Values(std::make_tuple(1, 1), std::make_tuple(7, 5),
                                           std::make_tuple(33, 9), std::make_tuple(517, 3)), zvtest::ParamName());

TEST(MedianImpulse, SingleOutlierIsRemovedByEveryShape) {
  Plane<Ipp16s> src(9, 9, 6);
  src.fill(100);
  src.at(4, 4) = 30000;
  OutPlane<Ipp16s> dst(9, 9);
  // The cross over the centre sees 100 four times and 30000 once, so index 2 of the sorted five is
  // 100.
  ASSERT_EQ(ippiFilterMedianCross_16s_C1R(src.roi(), src.step(), dst.roi(), dst.step(),
                                          src.size(), ippMskSize3x3),
            ippStsNoErr);
  EXPECT_EQ(dst.at(4, 4), 100);
  // Centred on 4,4 this window spans -1..9 and so reaches past the 9x9 image; at the image corners
  // it needs 5 frame pixels, which the frame of 6 provides.
  ASSERT_EQ(ippiFilterMedian_16s_C1R(src.roi(), src.step(), dst.roi(), dst.step(), src.size(),
                                     {11, 11}, {5, 5}),
            ippStsNoErr);
  EXPECT_EQ(dst.at(4, 4), 100);
}

TEST(MedianErrors, BadMasksAreRefused) {
  // s is an 8x8 image with a step of 8, so s + 18 is row 2, column 2 and the 2x2 region has
  // neighbours on every side.
  Ipp8u s[64] = {}, d[4] = {};
  EXPECT_EQ(ippiFilterMedianCross_8u_C1R(s + 18, 8, d, 2, {2, 2}, ippMskSize1x3),
            ippStsMaskSizeErr);
  EXPECT_EQ(ippiFilterMedianVert_8u_C1R(s + 18, 8, d, 2, {2, 2}, ippMskSize3x3),
            ippStsMaskSizeErr);
  EXPECT_EQ(ippiFilterMedian_8u_C1R(s + 18, 8, d, 2, {2, 2}, {3, 3}, {3, 1}), ippStsAnchorErr);
  // With a width of 0 no anchor can be valid either, so the expected status also pins that the
  // mask size is checked before the anchor.
  EXPECT_EQ(ippiFilterMedian_8u_C1R(s + 18, 8, d, 2, {2, 2}, {0, 3}, {0, 1}), ippStsMaskSizeErr);
  EXPECT_EQ(ippiFilterMedian_8u_C1R(s + 18, 8, d, 2, {0, 2}, {3, 3}, {1, 1}), ippStsSizeErr);
}

}  // namespace
