// Copies and fills: every layout against a scalar reference on odd sizes and strides,
// with the padding of each destination checked for stray writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "platform/ipp/ipp_core.h"
#include "tests/platform/ipp/core_test_image.h"
#include "tests/support/param_names.h"

namespace {

using zvtest::Image;

using Case = zvtest::RoiCase;

class CoreCopyTest : public ::testing::TestWithParam<Case> {};
// The fixed seed gives each case the same data in each run, and a failure in one size doesn't stop
// the sizes after it.
TEST_P(CoreCopyTest, MatchesReference) {
  std::mt19937 rng(1234);
  for (IppiSize roi : zvtest::oddSizes()) {
    SCOPED_TRACE(std::to_string(roi.width) + "x" + std::to_string(roi.height));
    GetParam().run(roi, rng);
  }
}

// dst sample (x, y, dstCh0 + c) receives src sample (x, y, srcCh0 + c) for c < used;
// every other dst sample keeps its previous value.
template <class T>
using CopyFn = IppStatus (*)(const T*, int, T*, int, IppiSize);
// srcCh and dstCh are the interleaved channels of the two images and may differ; used is how many
// samples per pixel are copied. The last two arguments pick the first channel on each side.
template <class T>
Case copyCase(std::string name, CopyFn<T> fn, int srcCh, int dstCh, int used, int srcCh0 = 0, int dstCh0 = 0) {
  return {name, [=](IppiSize roi, std::mt19937& rng) {
            Image<T> src(roi.width, roi.height, srcCh), dst(roi.width, roi.height, dstCh);
            src.randomize(rng);
            // Random content in the destination, saved in before, lets a write to a channel
            // outside the copied group show up as a mismatch.
            dst.randomize(rng);
            const Image<T> before = dst;
            // A channel is chosen by moving the pointer, with the step unchanged:
            // Copy_8u_C4C1R_ch3 passes src.ptr() + 3, and the primitive then reads one sample in
            // four from there.
            ASSERT_EQ(fn(src.ptr() + srcCh0, src.step(), dst.ptr() + dstCh0, dst.step(), roi), ippStsNoErr);
            for (int y = 0; y < roi.height; ++y)
              for (int x = 0; x < roi.width; ++x)
                for (int c = 0; c < dstCh; ++c) {
                  // k is the channel's place within the copied group, and outside 0 to used - 1
                  // the old value must stay. For Copy_16u_C3AC4R_at1, with dstCh0 = 1 and used =
                  // 3, channel 0 gives k = -1 and is kept, while channels 1 to 3 take source
                  // channels 0 to 2.
                  const int k = c - dstCh0;
                  const T want = (k >= 0 && k < used) ? src.at(x, y, srcCh0 + k) : before.at(x, y, c);
                  ASSERT_TRUE(zvtest::sameSample(dst.at(x, y, c), want)) << x << "," << y << "," << c;
                }
            EXPECT_TRUE(dst.paddingIntact());
          }};
}

template <class T>
using MaskedFn = IppStatus (*)(const T*, int, T*, int, IppiSize, const Ipp8u*, int);
// The mask has one sample per pixel, whatever ch is, so a pixel's channels are copied together or
// kept together.
template <class T>
Case maskedCase(std::string name, MaskedFn<T> fn, int ch) {
  return {name, [=](IppiSize roi, std::mt19937& rng) {
            Image<T> src(roi.width, roi.height, ch), dst(roi.width, roi.height, ch);
            Image<Ipp8u> mask(roi.width, roi.height);
            src.randomize(rng);
            dst.randomize(rng);
            mask.randomize(rng, 0, 3);  // mostly non-zero values other than 255, some zeros
            const Image<T> before = dst;
            ASSERT_EQ(fn(src.ptr(), src.step(), dst.ptr(), dst.step(), roi, mask.ptr(), mask.step()), ippStsNoErr);
            // Any non-zero mask value counts as set, so 1, 2 and 3 must copy just as 255 would,
            // and only 0 keeps the old pixel.
            for (int y = 0; y < roi.height; ++y)
              for (int x = 0; x < roi.width; ++x)
                for (int c = 0; c < ch; ++c)
                  ASSERT_TRUE(zvtest::sameSample(dst.at(x, y, c), mask.at(x, y) ? src.at(x, y, c) : before.at(x, y, c)));
            EXPECT_TRUE(dst.paddingIntact());
          }};
}

// Tests the two directions as a round trip: three planes are packed into pixels, and those pixels
// are split into three new planes.
template <class T>
Case planarCase(std::string name, IppStatus (*toPixel)(const T* const[3], int, T*, int, IppiSize),
                IppStatus (*toPlanes)(const T*, int, T* const[3], int, IppiSize)) {
  return {name, [=](IppiSize roi, std::mt19937& rng) {
            Image<T> p0(roi.width, roi.height), p1(roi.width, roi.height), p2(roi.width, roi.height);
            Image<T> pixels(roi.width, roi.height, 3);
            p0.randomize(rng);
            p1.randomize(rng);
            p2.randomize(rng);
            // The primitives take one step for all three planes, so this relies on p0, p1 and p2
            // having the same size and hence the same step. The same goes for q0, q1 and q2.
            const T* planes[3] = {p0.ptr(), p1.ptr(), p2.ptr()};
            ASSERT_EQ(toPixel(planes, p0.step(), pixels.ptr(), pixels.step(), roi), ippStsNoErr);
            Image<T> q0(roi.width, roi.height), q1(roi.width, roi.height), q2(roi.width, roi.height);
            T* back[3] = {q0.ptr(), q1.ptr(), q2.ptr()};
            ASSERT_EQ(toPlanes(pixels.ptr(), pixels.step(), back, q0.step(), roi), ippStsNoErr);
            for (int y = 0; y < roi.height; ++y)
              for (int x = 0; x < roi.width; ++x) {
                // The packed pixels are checked as well as the final planes. If both directions
                // swapped the same two channels, the round trip alone would still look right.
                ASSERT_TRUE(zvtest::sameSample(pixels.at(x, y, 0), p0.at(x, y)));
                ASSERT_TRUE(zvtest::sameSample(pixels.at(x, y, 1), p1.at(x, y)));
                ASSERT_TRUE(zvtest::sameSample(pixels.at(x, y, 2), p2.at(x, y)));
                ASSERT_TRUE(zvtest::sameSample(q0.at(x, y), p0.at(x, y)));
                ASSERT_TRUE(zvtest::sameSample(q1.at(x, y), p1.at(x, y)));
                ASSERT_TRUE(zvtest::sameSample(q2.at(x, y), p2.at(x, y)));
              }
            EXPECT_TRUE(pixels.paddingIntact() && q0.paddingIntact() && q1.paddingIntact() && q2.paddingIntact());
          }};
}

// Fill of the first `used` samples from channel ch0 with value[c]; the rest untouched.
template <class T>
Case setCase(std::string name, std::function<IppStatus(const T*, T*, int, IppiSize)> fn, int ch, int used, int ch0 = 0) {
  return {name, [=](IppiSize roi, std::mt19937& rng) {
            Image<T> dst(roi.width, roi.height, ch);
            dst.randomize(rng);
            const Image<T> before = dst;
            // The four values differ, so a swapped channel shows, and each fits in 8 bits, so one
            // list serves all the sample types.
            const T value[4] = {T(17), T(101), T(3), T(250)};
            ASSERT_EQ(fn(value, dst.ptr() + ch0, dst.step(), roi), ippStsNoErr);
            for (int y = 0; y < roi.height; ++y)
              for (int x = 0; x < roi.width; ++x)
                for (int c = 0; c < ch; ++c) {
                  // For Set_16u_C3CR_ch1 the pointer is moved by one sample and used is 1: channel
                  // 1 gives k = 0 and must be 17, while channels 0 and 2 give -1 and 1 and must
                  // keep their values.
                  const int k = c - ch0;
                  ASSERT_EQ(dst.at(x, y, c), (k >= 0 && k < used) ? value[k] : before.at(x, y, c));
                }
            EXPECT_TRUE(dst.paddingIntact());
          }};
}

template <class T>
Case setMaskedCase(std::string name, IppStatus (*fn)(T, T*, int, IppiSize, const Ipp8u*, int)) {
  return {name, [=](IppiSize roi, std::mt19937& rng) {
            Image<T> dst(roi.width, roi.height);
            Image<Ipp8u> mask(roi.width, roi.height);
            dst.randomize(rng);
            // With only 0 and 1 in the mask, set and unset pixels both turn up often.
            mask.randomize(rng, 0, 1);
            const Image<T> before = dst;
            // A sample that already held 42 can't tell a write from a skip, but the random content
            // makes such samples rare.
            ASSERT_EQ(fn(T(42), dst.ptr(), dst.step(), roi, mask.ptr(), mask.step()), ippStsNoErr);
            for (int y = 0; y < roi.height; ++y)
              for (int x = 0; x < roi.width; ++x) ASSERT_EQ(dst.at(x, y), mask.at(x, y) ? T(42) : before.at(x, y));
            EXPECT_TRUE(dst.paddingIntact());
          }};
}

// The numbers in a copy row are source channels, destination channels and copied samples, then the
// first channel on each side, 0 if left out. AC4 rows read 4, 4, 3, so the fourth destination
// sample must survive. In the set rows they are channels, filled samples and first channel.
std::vector<Case> copyCases() {
  return {
      copyCase<Ipp8u>("Copy_8u_C1R", ippiCopy_8u_C1R, 1, 1, 1),
      copyCase<Ipp8u>("Copy_8u_C3R", ippiCopy_8u_C3R, 3, 3, 3),
      copyCase<Ipp8u>("Copy_8u_C4R", ippiCopy_8u_C4R, 4, 4, 4),
      copyCase<Ipp8u>("Copy_8u_AC4R", ippiCopy_8u_AC4R, 4, 4, 3),
      copyCase<Ipp16u>("Copy_16u_C1R", ippiCopy_16u_C1R, 1, 1, 1),
      copyCase<Ipp16u>("Copy_16u_AC4R", ippiCopy_16u_AC4R, 4, 4, 3),
      copyCase<Ipp16s>("Copy_16s_C1R", ippiCopy_16s_C1R, 1, 1, 1),
      copyCase<Ipp16s>("Copy_16s_C3R", ippiCopy_16s_C3R, 3, 3, 3),
      copyCase<Ipp32f>("Copy_32f_C1R", ippiCopy_32f_C1R, 1, 1, 1),
      copyCase<Ipp32f>("Copy_32f_C3R", ippiCopy_32f_C3R, 3, 3, 3),
      copyCase<Ipp32f>("Copy_32f_AC4R", ippiCopy_32f_AC4R, 4, 4, 3),
      // channel moves address the chosen channel of pixel 0
      copyCase<Ipp8u>("Copy_8u_C3C1R_ch2", ippiCopy_8u_C3C1R, 3, 1, 1, 2, 0),
      copyCase<Ipp8u>("Copy_8u_C4C1R_ch1", ippiCopy_8u_C4C1R, 4, 1, 1, 1, 0),
      copyCase<Ipp8u>("Copy_8u_C4C1R_ch3", ippiCopy_8u_C4C1R, 4, 1, 1, 3, 0),
      copyCase<Ipp8u>("Copy_8u_C1C3R_ch1", ippiCopy_8u_C1C3R, 1, 3, 1, 0, 1),
      copyCase<Ipp8u>("Copy_8u_C1C4R_ch3", ippiCopy_8u_C1C4R, 1, 4, 1, 0, 3),
      copyCase<Ipp16u>("Copy_16u_C3C1R_ch0", ippiCopy_16u_C3C1R, 3, 1, 1, 0, 0),
      copyCase<Ipp16u>("Copy_16u_C4C1R_ch2", ippiCopy_16u_C4C1R, 4, 1, 1, 2, 0),
      copyCase<Ipp16u>("Copy_16u_C1C3R_ch2", ippiCopy_16u_C1C3R, 1, 3, 1, 0, 2),
      copyCase<Ipp16s>("Copy_16s_C3C1R_ch1", ippiCopy_16s_C3C1R, 3, 1, 1, 1, 0),
      copyCase<Ipp16s>("Copy_16s_C1C3R_ch0", ippiCopy_16s_C1C3R, 1, 3, 1, 0, 0),
      copyCase<Ipp16s>("Copy_16s_C1C4R_ch1", ippiCopy_16s_C1C4R, 1, 4, 1, 0, 1),
      copyCase<Ipp32f>("Copy_32f_C3C1R_ch2", ippiCopy_32f_C3C1R, 3, 1, 1, 2, 0),
      copyCase<Ipp32f>("Copy_32f_C1C3R_ch1", ippiCopy_32f_C1C3R, 1, 3, 1, 0, 1),
      // the first three of four samples, from the given pointer (host pixels pass +1)
      copyCase<Ipp8u>("Copy_8u_AC4C3R", ippiCopy_8u_AC4C3R, 4, 3, 3),
      copyCase<Ipp8u>("Copy_8u_C3AC4R", ippiCopy_8u_C3AC4R, 3, 4, 3),
      copyCase<Ipp16u>("Copy_16u_C3AC4R_at1", ippiCopy_16u_C3AC4R, 3, 4, 3, 0, 1),
      maskedCase<Ipp8u>("Copy_8u_C1MR", ippiCopy_8u_C1MR, 1),
      maskedCase<Ipp16s>("Copy_16s_C1MR", ippiCopy_16s_C1MR, 1),
      maskedCase<Ipp16u>("Copy_16u_C1MR", ippiCopy_16u_C1MR, 1),
      maskedCase<Ipp32f>("Copy_32f_C1MR", ippiCopy_32f_C1MR, 1),
      maskedCase<Ipp8u>("Copy_8u_C3MR", ippiCopy_8u_C3MR, 3),
      planarCase<Ipp8u>("Copy_8u_P3C3R_C3P3R", ippiCopy_8u_P3C3R, ippiCopy_8u_C3P3R),
      planarCase<Ipp16s>("Copy_16s_P3C3R_C3P3R", ippiCopy_16s_P3C3R, ippiCopy_16s_C3P3R),
      planarCase<Ipp32f>("Copy_32f_P3C3R_C3P3R", ippiCopy_32f_P3C3R, ippiCopy_32f_C3P3R),
      setCase<Ipp8u>("Set_8u_C1R", [](const Ipp8u* v, Ipp8u* d, int s, IppiSize r) { return ippiSet_8u_C1R(v[0], d, s, r); }, 1, 1),
      setCase<Ipp16s>("Set_16s_C1R", [](const Ipp16s* v, Ipp16s* d, int s, IppiSize r) { return ippiSet_16s_C1R(v[0], d, s, r); }, 1, 1),
      setCase<Ipp32f>("Set_32f_C1R", [](const Ipp32f* v, Ipp32f* d, int s, IppiSize r) { return ippiSet_32f_C1R(v[0], d, s, r); }, 1, 1),
      setCase<Ipp32f>("Set_32f_C3R", [](const Ipp32f* v, Ipp32f* d, int s, IppiSize r) { return ippiSet_32f_C3R(v, d, s, r); }, 3, 3),
      setCase<Ipp8u>("Set_8u_C4R", [](const Ipp8u* v, Ipp8u* d, int s, IppiSize r) { return ippiSet_8u_C4R(v, d, s, r); }, 4, 4),
      setCase<Ipp8u>("Set_8u_C4CR_alpha", [](const Ipp8u* v, Ipp8u* d, int s, IppiSize r) { return ippiSet_8u_C4CR(v[0], d, s, r); }, 4, 1, 3),
      setCase<Ipp16u>("Set_16u_C3CR_ch1", [](const Ipp16u* v, Ipp16u* d, int s, IppiSize r) { return ippiSet_16u_C3CR(v[0], d, s, r); }, 3, 1, 1),
      setMaskedCase<Ipp8u>("Set_8u_C1MR", ippiSet_8u_C1MR),
      setMaskedCase<Ipp16s>("Set_16s_C1MR", ippiSet_16s_C1MR),
      setMaskedCase<Ipp32f>("Set_32f_C1MR", ippiSet_32f_C1MR),
  };
}
INSTANTIATE_TEST_SUITE_P(Core, CoreCopyTest, ::testing::ValuesIn(copyCases()), zvtest::ParamName());

// ---- 8-bit planes and pixels over rows of every kind of vector tail, on both kernel sets --

class PlanarWidthTest : public ::testing::TestWithParam<zvtest::KernelWidthCase> {};

TEST_P(PlanarWidthTest, PixelsToPlanesAndBackAreCopies) {
  const zvtest::KernelWidthCase& c = GetParam();
  // The scope object is named so that it lives until the end of the test; an unnamed temporary
  // would be destroyed before the kernels run.
  const zvtest::PortableKernelsScope kernels(c.portable);
  // Seeding by width gives both kernel sets the same pixels, so a failure in only one of them
  // points at the kernels and not at the data.
  std::mt19937 rng(unsigned(c.width));
  // The round trip from the table above is reused by calling run directly, so the case needs no
  // name.
  planarCase<Ipp8u>("", ippiCopy_8u_P3C3R, ippiCopy_8u_C3P3R).run(IppiSize{c.width, 5}, rng);
}

// The widths sit on and beside multiples of 16: 15, 16 and 17 are one sample short, exact and one
// over, which leaves tails of 15, 0 and 1 after whole groups of 16.
INSTANTIATE_TEST_SUITE_P(Widths, PlanarWidthTest,
                         ::testing::ValuesIn(zvtest::kernelWidthCases({15, 16, 17, 31, 32, 47, 48, 100, 720})),
                         zvtest::ParamName());

// ---- replicated borders ------------------------------------------------------------------

struct BorderCase {
  IppiSize src;
  IppiSize dst;
  // Only the top and left borders are given; the others follow from the sizes. For a 5x4 source in
  // an 11x9 destination with top 2 and left 3, the right border is 11 - 3 - 5 = 3 and the bottom
  // one 9 - 2 - 4 = 3.
  int top, left;
};
class CoreReplicateBorderTest : public ::testing::TestWithParam<BorderCase> {};

// A failed ASSERT leaves only this helper, so the layouts that come after it in the calling test
// are still checked.
template <class T, int Ch>
void checkReplicate(const BorderCase& b,
                    IppStatus (*fn)(const T*, int, IppiSize, T*, int, IppiSize, int, int)) {
  std::mt19937 rng(7);
  Image<T> src(b.src.width, b.src.height, Ch), dst(b.dst.width, b.dst.height, Ch);
  src.randomize(rng);
  ASSERT_EQ(fn(src.ptr(), src.step(), b.src, dst.ptr(), dst.step(), b.dst, b.top, b.left), ippStsNoErr);
  for (int y = 0; y < b.dst.height; ++y)
    for (int x = 0; x < b.dst.width; ++x) {
      // Clamping sends each destination pixel to its nearest source pixel. With left 3 and a
      // source width of 5, x = 0 to 2 reads column 0, x = 3 to 7 reads columns 0 to 4, and x = 8
      // to 10 reads column 4. Corners follow from clamping both coordinates.
      const int sx = std::clamp(x - b.left, 0, b.src.width - 1);
      const int sy = std::clamp(y - b.top, 0, b.src.height - 1);
      for (int c = 0; c < Ch; ++c) ASSERT_TRUE(zvtest::sameSample(dst.at(x, y, c), src.at(sx, sy, c))) << x << "," << y;
    }
  EXPECT_TRUE(dst.paddingIntact());
}

TEST_P(CoreReplicateBorderTest, EdgesRepeatIntoTheBorder) {
  checkReplicate<Ipp8u, 1>(GetParam(), ippiCopyReplicateBorder_8u_C1R);
  checkReplicate<Ipp8u, 3>(GetParam(), ippiCopyReplicateBorder_8u_C3R);
  checkReplicate<Ipp16s, 1>(GetParam(), ippiCopyReplicateBorder_16s_C1R);
  checkReplicate<Ipp32f, 1>(GetParam(), ippiCopyReplicateBorder_32f_C1R);
  checkReplicate<Ipp32f, 3>(GetParam(), ippiCopyReplicateBorder_32f_C3R);
}

// The first row has no border and must be a plain copy. The 1x1 source fills the whole destination
// with one pixel. The two 7x3 rows leave out borders in turn: the first has none at the top or
// right, the second none at the left or bottom.
INSTANTIATE_TEST_SUITE_P(Core, CoreReplicateBorderTest,
                         ::testing::Values(BorderCase{{5, 4}, {5, 4}, 0, 0}, BorderCase{{5, 4}, {11, 9}, 2, 3},
                                           BorderCase{{1, 1}, {6, 5}, 2, 2}, BorderCase{{7, 3}, {9, 8}, 0, 2},
                                           BorderCase{{7, 3}, {12, 4}, 1, 0}, BorderCase{{33, 17}, {40, 20}, 3, 7}),
                         zvtest::ParamName());

TEST(CoreReplicateBorder, RejectsADestinationTooSmallForSourceAndBorder) {
  Image<Ipp8u> src(5, 4), dst(6, 6);
  // Height is enough here, 1 + 4 = 5 rows of 6, but 2 + 5 = 7 columns don't fit in 6.
  EXPECT_EQ(ippiCopyReplicateBorder_8u_C1R(src.ptr(), src.step(), {5, 4}, dst.ptr(), dst.step(), {6, 6}, 1, 2),
            ippStsSizeErr);
  // Now the width fits exactly, 1 + 5 = 6, and the height fails with 3 + 4 = 7 rows.
  EXPECT_EQ(ippiCopyReplicateBorder_8u_C1R(src.ptr(), src.step(), {5, 4}, dst.ptr(), dst.step(), {6, 6}, 3, 1),
            ippStsSizeErr);
  // A negative border is a size error too, although the source alone would fit.
  EXPECT_EQ(ippiCopyReplicateBorder_8u_C1R(src.ptr(), src.step(), {5, 4}, dst.ptr(), dst.step(), {6, 6}, -1, 0),
            ippStsSizeErr);
  EXPECT_TRUE(dst.paddingIntact());
}

// ---- vectors and argument errors ---------------------------------------------------------

TEST(CoreVectorFill, SetZeroAndCopyCoverExactlyLen) {
  // Ten values are set from index 1, so elements 0 and 11 act as guards on both sides of the
  // range.
  std::vector<Ipp32f> v(12, -1.0f);
  ASSERT_EQ(ippsSet_32f(2.5f, v.data() + 1, 10), ippStsNoErr);
  EXPECT_EQ(v[0], -1.0f);
  EXPECT_EQ(v[11], -1.0f);
  for (int i = 1; i <= 10; ++i) EXPECT_EQ(v[i], 2.5f);
  std::vector<Ipp32f> w(12, 9.0f);
  // Eleven of the twelve elements are copied. The last ones differ, 9 in w against -1 in v, so
  // copying one too many would show.
  ASSERT_EQ(ippsCopy_32f(v.data(), w.data(), 11), ippStsNoErr);
  EXPECT_EQ(std::vector<Ipp32f>(w.begin(), w.begin() + 11), std::vector<Ipp32f>(v.begin(), v.begin() + 11));
  EXPECT_EQ(w[11], 9.0f);
  std::vector<Ipp16s> s(5, 3);
  // A length of 4 must leave the fifth element at 3; the length counts elements and not bytes.
  ASSERT_EQ(ippsZero_16s(s.data(), 4), ippStsNoErr);
  EXPECT_EQ(s, (std::vector<Ipp16s>{0, 0, 0, 0, 3}));
  ASSERT_EQ(ippsSet_16s(-7, s.data(), 5), ippStsNoErr);
  EXPECT_EQ(s, (std::vector<Ipp16s>(5, -7)));
  EXPECT_EQ(ippsSet_32f(1.0f, nullptr, 3), ippStsNullPtrErr);
  // A length of zero is reported as a size error and not treated as an empty success.
  EXPECT_EQ(ippsZero_32f(v.data(), 0), ippStsSizeErr);
}

TEST(CoreCopyErrors, NullEmptyAndBadStepAreReportedWithoutWriting) {
  Image<Ipp8u> src(4, 3), dst(4, 3);
  // Each row spoils one argument and keeps the others valid, so the expected status can come only
  // from that argument.
  struct Case { const Ipp8u* s; Ipp8u* d; IppiSize roi; int srcStep; IppStatus want; } cases[] = {
      {nullptr, dst.ptr(), {4, 3}, src.step(), ippStsNullPtrErr},
      {src.ptr(), nullptr, {4, 3}, src.step(), ippStsNullPtrErr},
      {src.ptr(), dst.ptr(), {0, 3}, src.step(), ippStsSizeErr},
      {src.ptr(), dst.ptr(), {4, -1}, src.step(), ippStsSizeErr},
      {src.ptr(), dst.ptr(), {4, 3}, 0, ippStsStepErr},
  };
  for (const auto& c : cases) EXPECT_EQ(ippiCopy_8u_C1R(c.s, c.srcStep, c.d, dst.step(), c.roi), c.want);
  // dst has held its initial content since construction, so a new image of the same size shows
  // what it must still contain. This relies on Image starting with the same content each time.
  const Image<Ipp8u> fresh(4, 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(dst.at(x, y), fresh.at(x, y));
}

}  // namespace
