// General 2-D filters (float, and integer with a divisor) and box means against
// plain loops over the anchored kernel, for odd sizes, pitches and anchors.
#include "filter_test_support.h"
#include "tests/support/param_names.h"

#include <cmath>
#include <string>

using namespace zvtest;

namespace {

// The anchor is the kernel cell that lies on the output pixel, so cell (i, j) reads sample (x + i
// - anchor.x, y + j - anchor.y). The divisor matters to the integer filters; the float and box
// checks leave it unread.
struct Case2d {
  int width, height;
  IppiSize kernel;
  IppiPoint anchor;
  int divisor;
};

// GoogleTest prints a failing parameter through this operator, which it finds because it sits in
// the namespace of Case2d.
std::ostream& operator<<(std::ostream& os, const Case2d& c) {
  return os << c.width << "x" << c.height << " k " << c.kernel.width << "x" << c.kernel.height
            << " a " << c.anchor.x << "," << c.anchor.y << " d " << c.divisor;
}

// Kernel sides are odd and even, anchors central and at corners ({0, 5} is the bottom-left cell of
// a 7x6 kernel), divisors of both signs. The parity of width + height counts too: checkInteger
// uses it to pick the kernels whose columns are mirrored.
const Case2d kCases[] = {
    {1, 1, {1, 1}, {0, 0}, 1},       {9, 7, {3, 3}, {1, 1}, 16},
    {31, 13, {7, 7}, {3, 3}, 1024},  {40, 9, {6, 7}, {3, 3}, 1028},
    {17, 19, {7, 6}, {0, 5}, 4096},  {121, 5, {9, 9}, {4, 4}, 3},
    {23, 8, {5, 2}, {4, 0}, -7},     {6, 6, {6, 6}, {3, 3}, 1028},
    {45, 3, {3, 5}, {2, 4}, -16},    {37, 11, {5, 5}, {2, 2}, 25},
};

class Filter2dTest : public ::testing::TestWithParam<Case2d> {};

// The kernel is applied without flipping. With a 3x3 kernel and anchor (1, 1), pixel (0, 0) reads
// samples (-1, -1) to (1, 1), so src needs a filled margin. The cast precedes the multiplication
// because a tap of 400000 times a sample of -32768 is about -1.3e10, which an int cannot hold.
template <class T>
long long integerSum(const Plane<T>& src, const std::vector<Ipp32s>& k, const Case2d& c, int x,
                     int y) {
  long long sum = 0;
  for (int j = 0; j < c.kernel.height; ++j)
    for (int i = 0; i < c.kernel.width; ++i)
      sum += (long long)k[j * c.kernel.width + i] *
             src.at(x + i - c.anchor.x, y + j - c.anchor.y);
  return sum;
}

TEST_P(Filter2dTest, Float32MatchesReference) {
  const Case2d c = GetParam();
  auto rng = seededRng(c.width, c.kernel.width, c.kernel.height);
  // For an anchor inside the kernel, i - anchor.x stays within kernel.width - 1 of zero, and rows
  // behave alike, so the larger kernel side is margin enough on each edge.
  const int reach = std::max(c.kernel.width, c.kernel.height);
  Plane<float> src(c.width, c.height, reach);
  src.randomize(rng, -50.0, 50.0);
  std::vector<float> k(size_t(c.kernel.width) * c.kernel.height);
  for (auto& v : k) v = std::uniform_real_distribution<float>(-1.0f, 1.0f)(rng);
  OutPlane<float> dst(c.width, c.height);
  ASSERT_EQ(ippiFilter_32f_C1R(src.roi(), src.step(), dst.roi(), dst.step(), src.size(),
                               k.data(), c.kernel, c.anchor),
            ippStsNoErr);
  for (int y = 0; y < c.height; ++y)
    for (int x = 0; x < c.width; ++x) {
      // Products of opposite sign can cancel to a sum near zero while their rounding errors keep
      // the size of the products. Hence closeRel also gets scale, the sum of the absolute
      // products.
      double want = 0, scale = 0;
      for (int j = 0; j < c.kernel.height; ++j)
        for (int i = 0; i < c.kernel.width; ++i) {
          const double p = k[j * c.kernel.width + i] * src.at(x + i - c.anchor.x, y + j - c.anchor.y);
          want += p;
          scale += std::fabs(p);
        }
      ASSERT_TRUE(closeRel(dst.at(x, y), want, scale)) << x << "," << y;
    }
  EXPECT_TRUE(dst.frameIntact());
}

// mirrored: row j of the kernel repeats row height - 1 - j and, in every other case of
// the table, column i repeats column width - 1 - i (the filter's paths for such kernels
// add the two source lines, and the two samples of a tap pair, first).
template <class T, class Fn>
void checkInteger(const Case2d& c, Fn filter, int seed, bool mirrored = false) {
  auto rng = seededRng(c.width, c.kernel.width, seed);
  const int reach = std::max(c.kernel.width, c.kernel.height);
  Plane<T> src(c.width, c.height, reach);
  src.randomizeFull(rng);
  std::vector<Ipp32s> k(size_t(c.kernel.width) * c.kernel.height);
  // The taps lean positive, so many 8u results clamp: nine taps averaging 45 over samples
  // averaging 127.5 sum to about 51600, and divisor 16 makes that about 3200, well above 255. A
  // negative divisor sends such sums to the 0 end instead.
  for (auto& v : k) v = std::uniform_int_distribution<int>(-30, 120)(rng);
  // Copies the upper half of the kernel onto the lower half. With 3 rows only j = 0 runs: row 2
  // becomes row 0 and the middle row stays as drawn.
  if (mirrored)
    for (int j = 0; j < c.kernel.height / 2; ++j)
      for (int i = 0; i < c.kernel.width; ++i)
        k[size_t((c.kernel.height - 1 - j) * c.kernel.width + i)] = k[size_t(j * c.kernel.width + i)];
  // A 9x7 plane (sum 16) gets mirrored columns as well, a 40x9 plane (sum 49) does not. Running
  // after the row step is harmless, since rows that are equal stay equal when each is mirrored by
  // the same rule.
  if (mirrored && (c.width + c.height) % 2 == 0)
    for (int j = 0; j < c.kernel.height; ++j)
      for (int i = 0; i < c.kernel.width / 2; ++i)
        k[size_t(j * c.kernel.width + c.kernel.width - 1 - i)] = k[size_t(j * c.kernel.width + i)];
  OutPlane<T> dst(c.width, c.height);
  ASSERT_EQ(filter(src.roi(), src.step(), dst.roi(), dst.step(), src.size(), k.data(), c.kernel,
                   c.anchor, c.divisor),
            ippStsNoErr);
  for (int y = 0; y < c.height; ++y)
    for (int x = 0; x < c.width; ++x)
      ASSERT_EQ(dst.at(x, y), saturate<T>(roundHalfEvenDiv(integerSum(src, k, c, x, y), c.divisor)))
          << x << "," << y;
  EXPECT_TRUE(dst.frameIntact());
}

// The sample type has to be written out, because checkInteger can deduce only the function type
// from its arguments.
TEST_P(Filter2dTest, Integer8uRoundsHalfToEven) {
  checkInteger<Ipp8u>(GetParam(), ippiFilter_8u_C1R, 1);
}

TEST_P(Filter2dTest, Integer16sRoundsHalfToEven) {
  checkInteger<Ipp16s>(GetParam(), ippiFilter_16s_C1R, 2);
}

TEST_P(Filter2dTest, MirroredRowsGiveTheSameSums) {
  // A failed ASSERT inside checkInteger leaves just that helper, so the 16s check still runs after
  // a failed 8u one.
  checkInteger<Ipp8u>(GetParam(), ippiFilter_8u_C1R, 3, true);
  checkInteger<Ipp16s>(GetParam(), ippiFilter_16s_C1R, 4, true);
}

// Taps so large that sums leave 32 bits: the wide path must give the same rule.
TEST(Filter2dWideSums, LargeTapsRoundHalfToEven) {
  auto rng = seededRng(5, 5, 99);
  const Case2d c{19, 7, {5, 5}, {2, 2}, 700001};
  Plane<Ipp16s> src(c.width, c.height, 5);
  src.randomizeFull(rng);
  std::vector<Ipp32s> k(25);
  // A single product can reach 400000 * 32768, about 1.3e10, and 25 of them about 3.3e11, which
  // still fits the 64-bit reference sum. Divided by 700001 that is up to about 468000, so clamping
  // to 16 bits is in play too.
  for (auto& v : k) v = std::uniform_int_distribution<int>(-400000, 400000)(rng);
  OutPlane<Ipp16s> dst(c.width, c.height);
  ASSERT_EQ(ippiFilter_16s_C1R(src.roi(), src.step(), dst.roi(), dst.step(), src.size(), k.data(),
                               c.kernel, c.anchor, c.divisor),
            ippStsNoErr);
  for (int y = 0; y < c.height; ++y)
    for (int x = 0; x < c.width; ++x)
      ASSERT_EQ(dst.at(x, y),
                saturate<Ipp16s>(roundHalfEvenDiv(integerSum(src, k, c, x, y), c.divisor)))
          << x << "," << y;
}

// The reference is the sum under the mask divided by its cell count; c.divisor is not used. One
// body serves integer and float samples, and only the final comparison differs.
template <class T, class Fn>
void checkBox(const Case2d& c, Fn filter, int seed) {
  auto rng = seededRng(c.width, c.kernel.width, seed);
  const int reach = std::max(c.kernel.width, c.kernel.height);
  Plane<T> src(c.width, c.height, reach);
  src.randomizeFull(rng);
  OutPlane<T> dst(c.width, c.height);
  ASSERT_EQ(filter(src.roi(), src.step(), dst.roi(), dst.step(), src.size(), c.kernel, c.anchor),
            ippStsNoErr);
  const long long count = (long long)c.kernel.width * c.kernel.height;
  for (int y = 0; y < c.height; ++y)
    for (int x = 0; x < c.width; ++x) {
      // Doubles hold the integer sums exactly: the largest mask here has 81 cells, and 81 * 32768
      // is about 2.7 million, so the later cast to long long loses nothing.
      double sum = 0, absSum = 0;
      for (int j = 0; j < c.kernel.height; ++j)
        for (int i = 0; i < c.kernel.width; ++i) {
          sum += src.at(x + i - c.anchor.x, y + j - c.anchor.y);
          absSum += std::fabs(double(src.at(x + i - c.anchor.x, y + j - c.anchor.y)));
        }
      // Float means are compared within a tolerance, integer means exactly. Because the branch is
      // constexpr, saturate and roundHalfEvenDiv are not instantiated for float.
      if constexpr (std::is_floating_point_v<T>) {
        ASSERT_TRUE(closeRel(dst.at(x, y), sum / count, absSum / count)) << x << "," << y;
      } else {
        ASSERT_EQ(dst.at(x, y), saturate<T>(roundHalfEvenDiv((long long)sum, count)))
            << x << "," << y;
      }
    }
  EXPECT_TRUE(dst.frameIntact());
}

TEST_P(Filter2dTest, BoxMeans) {
  const Case2d c = GetParam();
  checkBox<Ipp8u>(c, ippiFilterBox_8u_C1R, 3);
  checkBox<Ipp16s>(c, ippiFilterBox_16s_C1R, 4);
  checkBox<float>(c, ippiFilterBox_32f_C1R, 5);
}

// Each TEST_P of Filter2dTest runs once per table row, so a new row in kCases adds a float, an 8u,
// a 16s, a mirrored and a box test.
INSTANTIATE_TEST_SUITE_P(Kernels, Filter2dTest, ::testing::ValuesIn(kCases), zvtest::ParamName());

// The 8u 3x3 and 5x5 box means (the video kernels' error smoothing, their own 16-bit
// kernel): widths about a vector of 16 and the deinterlacer's blocks, anchors inside and
// at the mask's corners, every byte value.
struct SquareBoxRow {
  std::string name;
  int width, height, side;
  IppiPoint anchor;
};
// Makes GoogleTest show the row's name rather than a dump of its bytes.
inline void PrintTo(const SquareBoxRow& r, std::ostream* os) { *os << r.name; }

class SquareBox8uTest : public ::testing::TestWithParam<SquareBoxRow> {};

TEST_P(SquareBox8uTest, MatchesRoundedMean) {
  const SquareBoxRow& row = GetParam();
  // The divisor 1 only fills the field; checkBox takes the mean from the mask size.
  const Case2d c{row.width, row.height, {row.side, row.side}, row.anchor, 1};
  checkBox<Ipp8u>(c, ippiFilterBox_8u_C1R, 6);
}

// Saturated sources give the largest sums the quotient sees.
TEST_P(SquareBox8uTest, WhitePlaneStaysWhite) {
  const SquareBoxRow& row = GetParam();
  Plane<Ipp8u> src(row.width, row.height, row.side);
  // Pixels at the edge can stay 255 only if the margin is white too, because the mask reads up to
  // side - 1 samples beyond the plane. A 5x5 sum is 25 * 255 = 6375, and a quotient that came out
  // slightly low would show as 254.
  src.fill(255);
  OutPlane<Ipp8u> dst(row.width, row.height);
  ASSERT_EQ(ippiFilterBox_8u_C1R(src.roi(), src.step(), dst.roi(), dst.step(), src.size(), {row.side, row.side},
                                 row.anchor),
            ippStsNoErr);
  for (int y = 0; y < row.height; ++y)
    for (int x = 0; x < row.width; ++x) ASSERT_EQ(dst.at(x, y), 255) << x << "," << y;
  EXPECT_TRUE(dst.frameIntact());
}

// Anchor {0, 0} puts the whole mask to the right of and below the pixel, {2, 2} on a 3x3 mask puts
// it to the left and above, and {4, 1} on a 5x5 mask reads four columns to the left, one row above
// and three below.
INSTANTIATE_TEST_SUITE_P(Sizes, SquareBox8uTest,
                         ::testing::Values(SquareBoxRow{"w15_3x3", 15, 4, 3, {1, 1}},
                                           SquareBoxRow{"w16_5x5", 16, 5, 5, {2, 2}},
                                           SquareBoxRow{"w17_5x5_corner", 17, 6, 5, {0, 0}},
                                           SquareBoxRow{"w31_3x3_corner", 31, 3, 3, {2, 2}},
                                           SquareBoxRow{"w33_5x5", 33, 7, 5, {4, 1}},
                                           SquareBoxRow{"w136_5x5", 136, 9, 5, {2, 2}},
                                           SquareBoxRow{"w140_3x3", 140, 5, 3, {1, 1}}),
                         zvtest::ParamName());

// Sobel responses on ramps: a ramp along y (value 3y) gives 3 * 2 * 4 = -24 for the
// horizontal-edge mask (row above minus row below) and 0 for the vertical one.
struct SobelCase {
  // dx and dy are the slopes of the plane. The expected responses are -8 * dy for the horizontal
  // mask and 8 * dx for the vertical one, so slopes 1 and -1 give 8 and 8.
  float dx, dy, wantHoriz, wantVert;
};

class SobelTest : public ::testing::TestWithParam<SobelCase> {};

TEST_P(SobelTest, RampResponses) {
  const SobelCase c = GetParam();
  Plane<float> src(11, 7, 1);
  // The ramp is written one sample past each edge, so border pixels must give the same response as
  // inner ones. The constant 5 drops out because the mask weights sum to zero.
  for (int y = -1; y < 8; ++y)
    for (int x = -1; x < 12; ++x) src.at(x, y) = c.dx * x + c.dy * y + 5.0f;
  OutPlane<float> h(11, 7), v(11, 7);
  ASSERT_EQ(ippiFilterSobelHoriz_32f_C1R(src.roi(), src.step(), h.roi(), h.step(), src.size()),
            ippStsNoErr);
  ASSERT_EQ(ippiFilterSobelVert_32f_C1R(src.roi(), src.step(), v.roi(), v.step(), src.size()),
            ippStsNoErr);
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 11; ++x) {
      ASSERT_NEAR(h.at(x, y), c.wantHoriz, 1e-4) << x << "," << y;
      ASSERT_NEAR(v.at(x, y), c.wantVert, 1e-4) << x << "," << y;
    }
  EXPECT_TRUE(h.frameIntact());
  EXPECT_TRUE(v.frameIntact());
}

INSTANTIATE_TEST_SUITE_P(Ramps, SobelTest,
                         ::testing::Values(SobelCase{0, 3, -24, 0}, SobelCase{2, 0, 0, 16},
                                           SobelCase{1, -1, 8, 8}, SobelCase{0, 0, 0, 0}), zvtest::ParamName());

TEST(Filter2dErrors, BadArgumentsAreRefused) {
  // Each call is meant to fail before any pixel is read: the source starts at s itself, and a 3x3
  // mask anchored at (1, 1) would reach in front of the array.
  Ipp8u s[16] = {}, d[16] = {};
  const Ipp32s k[9] = {1, 1, 1, 1, 1, 1, 1, 1, 1};
  EXPECT_EQ(ippiFilter_8u_C1R(s, 4, d, 4, {2, 2}, k, {3, 3}, {1, 1}, 0), ippStsDivByZeroErr);
  // Columns of a 3 wide kernel are 0 to 2, so 3 is the first anchor outside it.
  EXPECT_EQ(ippiFilter_8u_C1R(s, 4, d, 4, {2, 2}, k, {3, 3}, {3, 1}, 9), ippStsAnchorErr);
  EXPECT_EQ(ippiFilter_8u_C1R(s, 4, d, 4, {2, 2}, nullptr, {3, 3}, {1, 1}, 9), ippStsNullPtrErr);
  // With width 0 no anchor column can be valid either, so this also fixes that the size is judged
  // before the anchor.
  EXPECT_EQ(ippiFilter_8u_C1R(s, 4, d, 4, {2, 2}, k, {0, 3}, {0, 1}, 9), ippStsSizeErr);
}

// Box means round half to even on both sides of zero (the 16-bit quotient's floor for a
// negative sum that is not whole, and the ties of even masks).
struct BoxTieRow {
  std::string name;
  Ipp16s a, b;   // the two samples under a 2 x 1 mask
  Ipp16s mean;
};
class BoxTieTest : public ::testing::TestWithParam<BoxTieRow> {};

TEST_P(BoxTieTest, RoundsHalfToEven) {
  const BoxTieRow& r = GetParam();
  const Ipp16s src16[2] = {r.a, r.b};
  Ipp16s out16 = 0;
  // The 1x1 ROI with anchor (0, 0) makes the mask cover exactly the two array elements, so no
  // margin is needed.
  ASSERT_EQ(ippiFilterBox_16s_C1R(src16, int(sizeof src16), &out16, int(sizeof out16), IppiSize{1, 1}, IppiSize{2, 1},
                                  IppiPoint{0, 0}),
            ippStsNoErr);
  EXPECT_EQ(out16, r.mean);
  // Pairs that do not fit a byte end here; the others must give the same mean through the 8u
  // filter.
  if (r.a < 0 || r.b < 0 || r.a > 255 || r.b > 255) return;
  const Ipp8u src8[2] = {Ipp8u(r.a), Ipp8u(r.b)};
  Ipp8u out8 = 0;
  ASSERT_EQ(ippiFilterBox_8u_C1R(src8, int(sizeof src8), &out8, int(sizeof out8), IppiSize{1, 1}, IppiSize{2, 1},
                                 IppiPoint{0, 0}),
            ippStsNoErr);
  EXPECT_EQ(out8, r.mean);
}
// Traced: 2 + 3 = 5 gives 2.5 and so 2, 255 + 254 = 509 gives 254.5 and so 254, -3 - 4 = -7 gives
// -3.5 and so -4, and -32768 + 32767 = -1 gives -0.5 and so 0.
INSTANTIATE_TEST_SUITE_P(Pairs, BoxTieTest,
                         ::testing::Values(BoxTieRow{"up_to_even", 2, 3, 2}, BoxTieRow{"down_to_even", 1, 2, 2},
                                           BoxTieRow{"whole", 4, 6, 5}, BoxTieRow{"top", 255, 254, 254},
                                           BoxTieRow{"negative_tie_down", -3, -4, -4},
                                           BoxTieRow{"negative_tie_up", -1, -2, -2},
                                           BoxTieRow{"negative_tie_to_zero", 0, -1, 0},
                                           BoxTieRow{"negative_whole", -5, -7, -6},
                                           BoxTieRow{"extremes", -32768, 32767, 0}),
                         zvtest::ParamName());

}  // namespace
