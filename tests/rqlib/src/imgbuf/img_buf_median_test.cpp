// Median filters against plain reference loops: the type table (cross, 3 x 3, 5 x 5,
// 7 x 7, nothing), the untouched ring, float planes through 16 bits, and the separable
// medians.
#include <gtest/gtest.h>

#include <cmath>

#include "filter_test_util.h"
#include "imgbuf/img_buf_p3.h"
#include "tests/support/param_names.h"

namespace {

using imgbuf_test::fillRandom;
using imgbuf_test::medianOf;
using imgbuf_test::snapshot;

// Reference: median of the type's mask around each interior pixel of the original.
template <class T>
std::vector<T> referenceMedian(const std::vector<T>& in, int w, int h, int type) {
  // A radius of 0 stands for the types that filter nothing (0, 5 and 9 in the cases below); the
  // reference then returns the input as it is.
  int r = 0;
  if (type == 1 || type == 2) r = 1;
  if (type == 3) r = 2;
  if (type == 4) r = 3;
  std::vector<T> out = in;
  if (r == 0) return out;
  // The outer r rows and columns keep the values copied from in. A plane smaller than 2r + 1 has
  // no interior: for 6 x 6 with r = 3 the loop would run from 3 to below 3, so nothing changes.
  for (int y = r; y < h - r; ++y)
    for (int x = r; x < w - r; ++x) {
      std::vector<T> v;
      // Type 1 takes the samples that share a row or column with the centre, 5 in all. The other
      // types take the full square: 9, 25 or 49 samples.
      for (int dy = -r; dy <= r; ++dy)
        for (int dx = -r; dx <= r; ++dx)
          if (type != 1 || dx == 0 || dy == 0) v.push_back(in[(y + dy) * w + x + dx]);
      // Results go to out while the window reads in, so a filtered pixel cannot feed into its
      // neighbours' medians.
      out[y * w + x] = medianOf(v);
    }
  return out;
}

struct MedianCase {
  int type;
  int width;
  int height;
};

class MedianTypeTest : public ::testing::TestWithParam<MedianCase> {};

TEST_P(MedianTypeTest, MatchesTheReferenceAndKeepsTheRing) {
  const MedianCase c = GetParam();
  ImgBuf<short, 1> s;
  s.alloc(c.width, c.height);
  fillRandom(s, 11u + c.type, -500, 500);
  // The reference has to be computed before the call, because median overwrites s in place.
  const std::vector<short> want = referenceMedian(snapshot(s), c.width, c.height, c.type);
  EXPECT_EQ(s.median(c.type), 1);
  EXPECT_EQ(snapshot(s), want);

  ImgBuf<unsigned char, 1> u;
  u.alloc(c.width, c.height);
  fillRandom(u, 5u + c.type, 0, 255);
  const std::vector<unsigned char> want8 = referenceMedian(snapshot(u), c.width, c.height, c.type);
  // The work image is handed over unallocated, so this overload must cope with an empty record.
  ImgBuf<unsigned char, 1> work;
  EXPECT_EQ(u.median(c.type, work), 1);
  EXPECT_EQ(snapshot(u), want8);

  // Three 16-bit planes with one type.
  ImgBufP3<short> p;
  p.alloc(c.width, c.height);
  // The samples run from -20 to 20, and the i * 7 term makes the planes differ, so mixed-up planes
  // would show. At (1, 0) plane 0 holds 31 - 20 = 11 and plane 1 holds 38 - 20 = 18.
  for (int i = 0; i < 3; ++i)
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x) p.at(i, x, y) = static_cast<short>(((x * 31 + y * 17 + i * 7) % 41) - 20);
  // All three references are built before the in-place filter runs on p.
  std::vector<std::vector<short>> wantP(3);
  for (int i = 0; i < 3; ++i) {
    std::vector<short> in;
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x) in.push_back(p.at(i, x, y));
    wantP[i] = referenceMedian(in, c.width, c.height, c.type);
  }
  EXPECT_EQ(p.median(c.type), 1);
  for (int i = 0; i < 3; ++i)
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x) ASSERT_EQ(p.at(i, x, y), wantP[i][y * c.width + x]);
}

INSTANTIATE_TEST_SUITE_P(Types, MedianTypeTest,
                         ::testing::Values(MedianCase{1, 12, 9}, MedianCase{2, 12, 9}, MedianCase{3, 12, 9},
                                           MedianCase{4, 20, 20},  // leaves a 3-pixel ring
                                           MedianCase{0, 8, 8}, MedianCase{5, 8, 8}, MedianCase{9, 8, 8},
                                           MedianCase{4, 6, 6}), zvtest::ParamName());  // no interior: unchanged

TEST(MedianFloat, FiltersThroughSixteenBitsAndRoundsEvenWhenNothingIsFiltered) {
  ImgBuf<float, 1> f;
  f.alloc(10, 10);
  // Every sample ends in .5, so each one is a rounding tie. Under the default rounding mode
  // nearbyint goes to the even neighbour: 0.5 gives 0, 1.5 gives 2 and 2.5 gives 2.
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) f.at(x, y) = static_cast<float>((x * 7 + y * 3) % 13) + 0.5f;
  ImgBuf<float, 1> g;
  // The filter runs on a copy because f is still needed, both as the expected input here and as
  // the source of the three-plane image below.
  f.copyTo(g);
  EXPECT_EQ(g.median(9), 1);  // type filters nothing, samples still come back rounded
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) ASSERT_EQ(g.at(x, y), std::nearbyint(f.at(x, y)));

  // Per-plane types on a three-plane float image.
  ImgBufP3<float> p;
  p.alloc(10, 10);
  // The three planes hold the same samples, so any difference between the results comes from the
  // type of each plane.
  for (int i = 0; i < 3; ++i)
    for (int y = 0; y < 10; ++y)
      for (int x = 0; x < 10; ++x) p.at(i, x, y) = f.at(x, y);
  const int types[3] = {2, 0, 3};
  EXPECT_EQ(p.median(types), 1);
  for (int i = 0; i < 3; ++i) {
    std::vector<short> in;
    // The reference rounds first and takes the median afterwards. Plane 1 has type 0, so its
    // expected result is just the rounded input.
    for (int y = 0; y < 10; ++y)
      for (int x = 0; x < 10; ++x) in.push_back(static_cast<short>(std::nearbyint(f.at(x, y))));
    const std::vector<short> want = referenceMedian(in, 10, 10, types[i]);
    for (int y = 0; y < 10; ++y)
      for (int x = 0; x < 10; ++x) ASSERT_EQ(p.at(i, x, y), static_cast<float>(want[y * 10 + x])) << i;
  }
}

// ---- separable medians

enum class SepKind { M3, M5, M35, M5HV };

struct SepCase {
  SepKind kind;
  // Width of the strip left unfiltered on each side. It must be at least half of the longer
  // window, rounded down, or the reference would read outside the row or the plane.
  int border;
  // The direction of the first pass matters, since swapping two one-dimensional median passes can
  // change the result.
  bool verticalFirst;
  int firstLength;
  int secondLength;
};

template <class T>
std::vector<T> referenceSeparable(const std::vector<T>& in, int w, int h, const SepCase& c) {
  const int b = c.border;
  // The second pass reads these strips. With border 2 and length 5, the pixel at x = 2 uses
  // columns 0 to 4 of work, and columns 0 and 1 were not written by the first pass.
  std::vector<T> work = in;  // border strips come from the image
  auto pass = [&](const std::vector<T>& src, std::vector<T>& dst, bool vertical, int len) {
    const int r = len / 2;
    for (int y = b; y < h - b; ++y)
      for (int x = b; x < w - b; ++x) {
        std::vector<T> v;
        // The window is a single column or row of 2 * (len / 2) + 1 samples, so len is expected to
        // be odd.
        for (int k = -r; k <= r; ++k) v.push_back(vertical ? src[(y + k) * w + x] : src[y * w + x + k]);
        dst[y * w + x] = medianOf(v);
      }
  };
  pass(in, work, c.verticalFirst, c.firstLength);
  std::vector<T> out = in;
  pass(work, out, !c.verticalFirst, c.secondLength);
  return out;
}

class SeparableMedianTest : public ::testing::TestWithParam<SepCase> {};

template <class T>
void runSeparable(ImgBuf<T, 1>& img, ImgBuf<T, 1>& work, SepKind kind) {
  // Starting at 0 makes a kind that T does not support fail the check at the end instead of
  // passing without having filtered anything.
  int result = 0;
  // The constexpr branch is discarded for other element types, so the member called in it need not
  // compile for them.
  if constexpr (std::is_same_v<T, unsigned char>) {
    if (kind == SepKind::M3) result = img.medianSep3x3(work);
  }
  if constexpr (std::is_same_v<T, short>) {
    if (kind == SepKind::M5HV) result = img.medianSep5x5HV(work);
  }
  if (kind == SepKind::M5) result = img.median5Sep(work);
  if (kind == SepKind::M35) result = img.medianSep5x3(work);
  EXPECT_EQ(result, 1);
}

TEST_P(SeparableMedianTest, MatchesTheTwoPassReference) {
  const SepCase c = GetParam();
  const int w = 13, h = 11;
  // M5HV runs on 16-bit planes alone and M3 on 8-bit planes alone, while M5 and M35 go through
  // both blocks.
  if (c.kind != SepKind::M5HV) {
    ImgBuf<unsigned char, 1> u, work;
    u.alloc(w, h);
    fillRandom(u, 77u, 0, 255);
    work.alloc(w, h);
    // The stale value 3 would change medians near the border if the filter used old work content
    // there instead of the image's own strips.
    work.fill(3);
    const auto want = referenceSeparable(snapshot(u), w, h, c);
    runSeparable(u, work, c.kind);
    EXPECT_EQ(snapshot(u), want);
  }
  if (c.kind != SepKind::M3) {
    ImgBuf<short, 1> s, work;
    s.alloc(w, h);
    fillRandom(s, 78u, -1000, 1000);
    const auto want = referenceSeparable(snapshot(s), w, h, c);
    runSeparable(s, work, c.kind);  // work is allocated by the target rule
    EXPECT_EQ(snapshot(s), want);
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, SeparableMedianTest,
                         ::testing::Values(SepCase{SepKind::M3, 1, true, 3, 3}, SepCase{SepKind::M5, 2, true, 5, 5},
                                           SepCase{SepKind::M35, 2, true, 3, 5},
                                           SepCase{SepKind::M5HV, 2, false, 5, 5}), zvtest::ParamName());

TEST(SeparableMedian, RemovesAnImpulseAndLeavesTheRing) {
  ImgBuf<unsigned char, 1> u, work;
  u.alloc(9, 9);
  u.fill(10);
  // The impulse is alone in its row and column, so a three-sample median sees 10, 10, 250 and
  // returns 10.
  u.at(4, 4) = 250;
  u.at(0, 0) = 200;  // ring sample: kept
  u.median3Sep(work);
  EXPECT_EQ(u.at(4, 4), 10);
  EXPECT_EQ(u.at(0, 0), 200);
}

}  // namespace
