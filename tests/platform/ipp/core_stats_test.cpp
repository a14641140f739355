// Statistics: sums and means (exact for integers, close for floats), extremes, the
// first-in-row-major position of a tied minimum, histograms and L1 differences (over
// every kind of row tail, on both kernel sets).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "platform/ipp/ipp_core.h"
#include "tests/platform/ipp/core_test_image.h"
#include "tests/support/param_names.h"

namespace {

using zvtest::Image;

// Checks the statistics primitives against expected values that come from plain scalar loops or
// small hand-worked inputs. Generators are seeded from the ROI size or a constant, so a failure
// repeats with the same data. refSum adds up one channel in long double and serves both the sums
// and, once divided by the pixel count, the means. Integer results must match exactly, while float
// sums and means get a tolerance. The last L1 test also selects a kernel set, and that choice has
// to be in force while the primitive runs.
template <class T>
long double refSum(const Image<T>& img, int c) {
  long double s = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) s += img.at(x, y, c);
  return s;
}

class CoreStatsTest : public ::testing::TestWithParam<IppiSize> {};

TEST_P(CoreStatsTest, IntegerSumsAndMeansAreExact) {
  const IppiSize roi = GetParam();
  std::mt19937 rng(roi.width * 131 + roi.height);
  Image<Ipp8u> a(roi.width, roi.height), c3(roi.width, roi.height, 3);
  Image<Ipp16s> s(roi.width, roi.height);
  Image<Ipp16u> u(roi.width, roi.height);
  a.randomize(rng); c3.randomize(rng); s.randomize(rng); u.randomize(rng);
  const double n = double(roi.width) * roi.height;
  double v = 0, v3[3] = {};
  ASSERT_EQ(ippiSum_8u_C1R(a.ptr(), a.step(), roi, &v), ippStsNoErr);
  EXPECT_EQ(v, static_cast<double>(refSum(a, 0)));
  ASSERT_EQ(ippiMean_8u_C1R(a.ptr(), a.step(), roi, &v), ippStsNoErr);
  // The reference is rounded to double before the division, so equality asks for an exact sum
  // followed by one double division. The sums stay well within a double's exact integers: at most
  // 301 x 13 x 65535 = 256438455 here.
  EXPECT_EQ(v, static_cast<double>(refSum(a, 0)) / n);
  ASSERT_EQ(ippiMean_8u_C3R(c3.ptr(), c3.step(), roi, v3), ippStsNoErr);
  for (int c = 0; c < 3; ++c) EXPECT_EQ(v3[c], static_cast<double>(refSum(c3, c)) / n) << c;
  ASSERT_EQ(ippiMean_16s_C1R(s.ptr(), s.step(), roi, &v), ippStsNoErr);
  EXPECT_EQ(v, static_cast<double>(refSum(s, 0)) / n);
  ASSERT_EQ(ippiSum_16u_C1R(u.ptr(), u.step(), roi, &v), ippStsNoErr);
  EXPECT_EQ(v, static_cast<double>(refSum(u, 0)));
}

TEST_P(CoreStatsTest, FloatMeanIsAccurateInDouble) {
  const IppiSize roi = GetParam();
  std::mt19937 rng(roi.width * 7 + roi.height);
  Image<Ipp32f> f(roi.width, roi.height), f3(roi.width, roi.height, 3);
  f.randomize(rng, 1e3, 1e4);  // large common offset: float accumulation would drift
  f3.randomize(rng);
  const double n = double(roi.width) * roi.height;
  double v = 0, v3[3] = {};
  ASSERT_EQ(ippiMean_32f_C1R(f.ptr(), f.step(), roi, &v), ippStsNoErr);
  // The tolerance is relative: a mean near 5500 allows about 5.5e-6, while neighbouring floats
  // there are about 4.9e-4 apart, so a result rounded through float would normally miss.
  EXPECT_NEAR(v, static_cast<double>(refSum(f, 0) / n), 1e-9 * std::fabs(v));
  ASSERT_EQ(ippiSum_32f_C1R(f.ptr(), f.step(), roi, &v), ippStsNoErr);
  EXPECT_NEAR(v, static_cast<double>(refSum(f, 0)), 1e-9 * std::fabs(v));
  ASSERT_EQ(ippiMean_32f_C3R(f3.ptr(), f3.step(), roi, v3), ippStsNoErr);
  // These samples span -1000 to 1000, so a mean can lie close to zero, where a relative bound
  // would shrink to almost nothing. The bound is therefore absolute.
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(v3[c], static_cast<double>(refSum(f3, c) / n), 1e-9) << c;
}

// The generator comes by reference, so successive calls continue its sequence instead of repeating
// it. A failed ASSERT leaves only this helper, and the caller carries on with its next type.
template <class T>
void checkExtremes(const IppiSize roi, std::mt19937& rng,
                   IppStatus (*mn)(const T*, int, IppiSize, T*), IppStatus (*mx)(const T*, int, IppiSize, T*)) {
  Image<T> img(roi.width, roi.height);
  img.randomize(rng);
  // Starting from the first pixel avoids a start value per type, but it needs a ROI that is not
  // empty.
  T lo = img.at(0, 0), hi = img.at(0, 0);
  for (int y = 0; y < roi.height; ++y)
    for (int x = 0; x < roi.width; ++x) {
      lo = std::min(lo, img.at(x, y));
      hi = std::max(hi, img.at(x, y));
    }
  T v{};
  ASSERT_EQ(mn(img.ptr(), img.step(), roi, &v), ippStsNoErr);
  EXPECT_EQ(v, lo);
  ASSERT_EQ(mx(img.ptr(), img.step(), roi, &v), ippStsNoErr);
  EXPECT_EQ(v, hi);
}

TEST_P(CoreStatsTest, MinAndMaxOverTheRoi) {
  std::mt19937 rng(GetParam().width);
  checkExtremes<Ipp16s>(GetParam(), rng, ippiMin_16s_C1R, ippiMax_16s_C1R);
  checkExtremes<Ipp32f>(GetParam(), rng, ippiMin_32f_C1R, ippiMax_32f_C1R);
  checkExtremes<Ipp8u>(GetParam(), rng, ippiMin_8u_C1R, ippiMax_8u_C1R);
}

TEST_P(CoreStatsTest, MinIndexFindsTheFirstMinimumInRowMajorOrder) {
  const IppiSize roi = GetParam();
  std::mt19937 rng(roi.height);
  Image<Ipp32f> img(roi.width, roi.height);
  // Rounding leaves the values 0, 1, 2 and 3, and about one sample in six becomes 0, so the larger
  // ROIs hold many equal minima.
  img.randomize(rng, 0, 3);
  for (int y = 0; y < roi.height; ++y)
    for (int x = 0; x < roi.width; ++x) img.at(x, y) = std::round(img.at(x, y));  // many ties
  // The strict comparison below keeps the earliest position, because a later equal value does not
  // replace wx and wy.
  float want = img.at(0, 0);
  int wx = 0, wy = 0;
  for (int y = 0; y < roi.height; ++y)
    for (int x = 0; x < roi.width; ++x)
      if (img.at(x, y) < want) { want = img.at(x, y); wx = x; wy = y; }
  // Samples are at least 0 and positions start at 0, so a -1 left in an output shows that it was
  // not written.
  float v = -1;
  int ix = -1, iy = -1;
  ASSERT_EQ(ippiMinIndx_32f_C1R(img.ptr(), img.step(), roi, &v, &ix, &iy), ippStsNoErr);
  EXPECT_EQ(v, want);
  EXPECT_EQ(ix, wx);
  EXPECT_EQ(iy, wy);
}

// A size with a zero side does not suit these tests: at(0, 0) would read padding and the means
// would divide by zero.
INSTANTIATE_TEST_SUITE_P(Core, CoreStatsTest,
                         ::testing::Values(IppiSize{1, 1}, IppiSize{7, 5}, IppiSize{33, 3}, IppiSize{1, 9},
                                           IppiSize{67, 11}, IppiSize{301, 13}), zvtest::ParamName());

// The rows hold the pixels from top to bottom, and x, y is the expected position. Rows must be as
// long as the first one, which sets the image width, since rows[y][x] is read unchecked.
struct TieCase {
  std::string name;
  std::vector<std::vector<float>> rows;
  int x, y;
};
class CoreMinIndexTieTest : public ::testing::TestWithParam<TieCase> {};
TEST_P(CoreMinIndexTieTest, EarlierRowThenSmallerColumnWins) {
  const auto& rows = GetParam().rows;
  Image<Ipp32f> img(static_cast<int>(rows[0].size()), static_cast<int>(rows.size()));
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) img.at(x, y) = rows[y][x];
  float v;
  int ix = -1, iy = -1;
  ASSERT_EQ(ippiMinIndx_32f_C1R(img.ptr(), img.step(), img.size(), &v, &ix, &iy), ippStsNoErr);
  EXPECT_EQ(ix, GetParam().x);
  EXPECT_EQ(iy, GetParam().y);
}
// In LaterColumnEarlierRow the 1 at column 2 of row 0 beats the 1 at column 0 of row 1. In the
// long row the 3s sit at columns 11 and 18; in groups of eight those are lanes 3 and 2, so
// choosing by lane number alone would give the wrong one.
INSTANTIATE_TEST_SUITE_P(
    Core, CoreMinIndexTieTest,
    ::testing::Values(TieCase{"LaterColumnEarlierRow", {{5, 5, 1}, {1, 5, 5}}, 2, 0},
                      TieCase{"SameRow", {{3, 1, 2, 1, 1}}, 1, 0},
                      TieCase{"AllEqual", {{2, 2}, {2, 2}, {2, 2}}, 0, 0},
                      TieCase{"LastPixel", {{4, 4, 4}, {4, 4, 0}}, 2, 1},
                      TieCase{"ExclusionValuesAround", {{1e20f, 1e20f, 1e20f}, {1e20f, 7, 7}, {7, 1e20f, 1e20f}}, 1, 1},
                      TieCase{"LongRowTieAcrossLanes", {{9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 3, 9, 9, 9, 9, 9, 9, 3, 9}}, 11, 0}),
    zvtest::ParamName());

// ---- histograms and L1 differences ---------------------------------------------------------

TEST(CoreHistogram, RangeCountsHalfOpenBins) {
  std::mt19937 rng(21);
  // Eight levels bound seven bins of uneven width; [0, 1) and [1, 2) take a single integer value
  // each.
  const std::vector<Ipp32s> levels = {-1000, -10, 0, 1, 2, 50, 51, 3000};
  for (IppiSize roi : zvtest::oddSizes()) {
    Image<Ipp16s> img(roi.width, roi.height);
    // The range reaches past both outer levels, so some samples belong to no bin and must be left
    // out.
    img.randomize(rng, -1200, 3200);
    for (int x = 0; x < roi.width; ++x) img.at(x, 0) = static_cast<Ipp16s>(levels[x % levels.size()]);  // on the edges
    // Starting at -5 shows whether the primitive sets the counts or merely adds to them.
    std::vector<Ipp32s> hist(levels.size() - 1, -5), want(levels.size() - 1, 0);
    for (int y = 0; y < roi.height; ++y)
      for (int x = 0; x < roi.width; ++x)
        for (std::size_t k = 0; k + 1 < levels.size(); ++k)
          if (levels[k] <= img.at(x, y) && img.at(x, y) < levels[k + 1]) ++want[k];
    ASSERT_EQ(ippiHistogramRange_16s_C1R(img.ptr(), img.step(), roi, hist.data(), levels.data(),
                                         static_cast<int>(levels.size())), ippStsNoErr);
    EXPECT_EQ(hist, want);
  }
}

TEST(CoreHistogram, EvenUnitBinsOver8Bits) {
  Image<Ipp8u> img(256, 3);
  // Two rows hold each value once and the third is all 7, so bin 7 ends at 2 + 256 = 258 and the
  // others at 2.
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 256; ++x) img.at(x, y) = static_cast<Ipp8u>(y == 2 ? 7 : x);
  std::vector<Ipp32s> hist(256), levels(257);
  // The levels are an output here: 257 of them from 0 to 256 give bins one unit wide.
  ASSERT_EQ(ippiHistogramEven_8u_C1R(img.ptr(), img.step(), img.size(), hist.data(), levels.data(), 257, 0, 256),
            ippStsNoErr);
  for (int k = 0; k < 257; ++k) ASSERT_EQ(levels[k], k);
  for (int k = 0; k < 256; ++k) EXPECT_EQ(hist[k], k == 7 ? 258 : 2) << k;
}

TEST(CoreHistogram, DegenerateLevelsCountNothingInEmptyRanges) {
  const Ipp16s px[6] = {0, 5, 5, 9, 12, -3};
  const Ipp32s levels[5] = {0, 5, 5, 3, 20};  // [5,5) empty, [5,3) empty, [3,20) holds 5, 5, 9, 12
  Ipp32s hist[4];
  // The step of 12 bytes is six 16-bit samples. The 0 falls in [0, 5) and -3 in no range. [0, 5)
  // and [3, 20) overlap, but no sample is 3 or 4, so none counts twice.
  ASSERT_EQ(ippiHistogramRange_16s_C1R(px, 12, {6, 1}, hist, levels, 5), ippStsNoErr);
  EXPECT_EQ(std::vector<Ipp32s>(hist, hist + 4), (std::vector<Ipp32s>{1, 0, 0, 4}));
}

TEST(CoreNormDiff, L1OfDifferencesMatchesReference) {
  std::mt19937 rng(4);
  for (IppiSize roi : zvtest::oddSizes()) {
    Image<Ipp8u> a(roi.width, roi.height), b(roi.width, roi.height);
    Image<Ipp16s> c(roi.width, roi.height), d(roi.width, roi.height);
    a.randomize(rng); b.randomize(rng); c.randomize(rng); d.randomize(rng);
    double want8 = 0, want16 = 0, v = 0;
    for (int y = 0; y < roi.height; ++y)
      for (int x = 0; x < roi.width; ++x) {
        // The operands promote to int before the subtraction, so 3 - 250 gives -247 and a distance
        // of 247 instead of wrapping.
        want8 += std::abs(a.at(x, y) - b.at(x, y));
        want16 += std::abs(c.at(x, y) - d.at(x, y));
      }
    ASSERT_EQ(ippiNormDiff_L1_8u_C1R(a.ptr(), a.step(), b.ptr(), b.step(), roi, &v), ippStsNoErr);
    EXPECT_EQ(v, want8);
    ASSERT_EQ(ippiNormDiff_L1_16s_C1R(c.ptr(), c.step(), d.ptr(), d.step(), roi, &v), ippStsNoErr);
    EXPECT_EQ(v, want16);
  }
}

// The 8-bit L1 difference over rows of every kind of vector tail (none, short, one of
// 16 and a few), on the kernels for this processor and on the portable ones, with
// differences up to 255 so the partial sums would show an overflow or a lost lane.
class NormDiffL1Test : public ::testing::TestWithParam<zvtest::KernelWidthCase> {};

TEST_P(NormDiffL1Test, MatchesTheSumOfDistances) {
  const zvtest::KernelWidthCase& c = GetParam();
  // The kernel choice is global, so this object must outlive the primitive call; its destructor
  // allows the native kernels again for later tests.
  const zvtest::PortableKernelsScope kernels(c.portable);
  const IppiSize roi{c.width, 7};
  std::mt19937 rng(17);
  Image<Ipp8u> a(roi.width, roi.height), b(roi.width, roi.height);
  a.randomize(rng);
  b.randomize(rng);
  for (int y = 0; y < roi.height; y += 2) {  // the largest distances along every other row
    a.at(roi.width - 1, y) = 255;
    b.at(roi.width - 1, y) = 0;
    a.at(0, y) = 0;
    b.at(0, y) = 255;
  }
  double want = 0, v = -1;
  for (int y = 0; y < roi.height; ++y)
    for (int x = 0; x < roi.width; ++x) want += std::abs(a.at(x, y) - b.at(x, y));
  ASSERT_EQ(ippiNormDiff_L1_8u_C1R(a.ptr(), a.step(), b.ptr(), b.step(), roi, &v), ippStsNoErr);
  EXPECT_EQ(v, want);
}

// Most widths sit at or next to a multiple of 16. At 680 a row can total 680 x 255 = 173400, more
// than 16 bits hold.
INSTANTIATE_TEST_SUITE_P(Widths, NormDiffL1Test,
                         ::testing::ValuesIn(zvtest::kernelWidthCases({15, 16, 17, 31, 32, 33, 47, 48, 49, 63, 95, 680})),
                         zvtest::ParamName());

}  // namespace
