// Grey-level morphology of 8-bit planes against plain reference loops: local maximum
// and minimum, closing with an output offset, and the toggle to the nearer extreme.
#include <gtest/gtest.h>

#include <stdexcept>

#include "filter_test_util.h"
#include "tests/support/param_names.h"

namespace {

using imgbuf_test::fillRandom;
using imgbuf_test::snapshot;
using U8 = unsigned char;

// There is no bounds check: the caller must keep (x, y) at least rx columns and ry rows away from
// every edge.
int localExtreme(const std::vector<U8>& in, int w, int x, int y, int rx, int ry, bool max) {
  // The start value is neutral for 8-bit samples: no sample is below 0 or above 255, so the first
  // one read replaces or equals it.
  int v = max ? 0 : 255;
  for (int dy = -ry; dy <= ry; ++dy)
    for (int dx = -rx; dx <= rx; ++dx) {
      const int s = in[(y + dy) * w + x + dx];
      v = max ? std::max(v, s) : std::min(v, s);
    }
  return v;
}

std::vector<U8> referenceExtreme(const std::vector<U8>& in, int w, int h, int rx, int ry, bool max) {
  std::vector<U8> out = in;  // the border strips are the source's
  // With radius 0 in one direction there is no strip on those sides. RadiusCase{0, 2} filters
  // every column and keeps just the two top and two bottom rows.
  for (int y = ry; y < h - ry; ++y)
    for (int x = rx; x < w - rx; ++x) out[y * w + x] = static_cast<U8>(localExtreme(in, w, x, y, rx, ry, max));
  return out;
}

struct RadiusCase {
  int rx;
  int ry;
};

class LocalExtremeTest : public ::testing::TestWithParam<RadiusCase> {};

TEST_P(LocalExtremeTest, DilateErodeAndCloseMatchTheReference) {
  const RadiusCase c = GetParam();
  const int w = 14, h = 11;
  ImgBuf<U8, 1> img;
  img.alloc(w, h);
  fillRandom(img, 31u + c.rx * 7 + c.ry, 0, 255);
  // This snapshot stays the reference input for all three operations; close changes img itself at
  // the end.
  const std::vector<U8> in = snapshot(img);

  ImgBuf<U8, 1> dst;
  dst.alloc(w, h);
  // The fill value 1 differs from the random source, so the comparison also proves that the border
  // strips are written and not merely left alone.
  dst.fill(1);
  EXPECT_EQ(img.dilateTo(dst, c.rx, c.ry), 0);
  EXPECT_EQ(snapshot(dst), referenceExtreme(in, w, h, c.rx, c.ry, true));
  ImgBuf<U8, 1> fresh;  // allocated by the target rule
  EXPECT_EQ(img.minFilter(fresh, c.rx, c.ry), 0);
  EXPECT_EQ(snapshot(fresh), referenceExtreme(in, w, h, c.rx, c.ry, false));

  // Closing written at (0, 0) instead of (rx, ry): the minimum of the dilated plane.
  const std::vector<U8> dilated = referenceExtreme(in, w, h, c.rx, c.ry, true);
  // Starting from the input covers the pixels that closing does not write. For 14 x 11 and radii
  // (1, 1) the result is a 12 x 9 block at the origin, so the last two columns and rows keep their
  // source values.
  std::vector<U8> want = in;
  // Output (x, y) takes the minimum around (x + rx, y + ry). The first window therefore starts at
  // (0, 0) and includes the border strips of the dilated plane, which still hold source samples.
  for (int y = 0; y < h - 2 * c.ry; ++y)
    for (int x = 0; x < w - 2 * c.rx; ++x)
      want[y * w + x] = static_cast<U8>(localExtreme(dilated, w, x + c.rx, y + c.ry, c.rx, c.ry, false));
  ImgBuf<U8, 1> work;
  work.alloc(w, h);
  work.fill(0);  // stale work content must not matter
  // The last two arguments are the output position. It is independent of the radii, which is why
  // the result is shifted towards the origin here.
  EXPECT_EQ(img.close(work, c.rx, c.ry, 0, 0), 0);
  EXPECT_EQ(snapshot(img), want);
}

// Unequal radii such as (2, 1) and (0, 2) reveal a swap of the horizontal and vertical direction.
INSTANTIATE_TEST_SUITE_P(Radii, LocalExtremeTest,
                         ::testing::Values(RadiusCase{1, 1}, RadiusCase{2, 1}, RadiusCase{0, 2}, RadiusCase{3, 3}),
                         zvtest::ParamName());

TEST(CloseMinMax, OffsetsThatLeaveThePlaneAreRefused) {
  ImgBuf<U8, 1> img, work;
  img.alloc(8, 8);
  img.fill(5);
  // Radius 1 on an 8 x 8 plane yields a 6 x 6 result. At x offset 3 it would end at 3 + 6 = 9,
  // past the width of 8.
  EXPECT_THROW((void)img.closeMinMax(work, 1, 1, 3, 0), std::invalid_argument);
  EXPECT_THROW((void)img.closeMinMax(work, 1, 1, 0, -1), std::invalid_argument);
  // The offset (1, 1) fits, since 1 + 6 = 7, so the refusal here is due to the image being passed
  // as its own work buffer.
  EXPECT_THROW((void)img.closeMinMax(img, 1, 1, 1, 1), std::invalid_argument);
}

// ---- toggle

std::vector<U8> referenceToggle(const std::vector<U8>& in, int w, int h, int rx, int ry) {
  std::vector<U8> out = in;
  for (int y = ry; y < h - ry; ++y)
    for (int x = rx; x < w - rx; ++x) {
      const int mn = localExtreme(in, w, x, y, rx, ry, false);
      const int mx = localExtreme(in, w, x, y, rx, ry, true);
      const int sum = mn + mx;
      // Adding the lowest bit of sum >> 1 affects odd sums alone. For 11 the half is 5, which is
      // odd, so 12 >> 1 = 6; for 13 it is 6, so 13 >> 1 = 6. An even sum such as 14 gives 15 >> 1
      // = 7, its exact half.
      const int mid = (sum + ((sum >> 1) & 1)) >> 1;  // rounded half to even
      // The comparison is strict, so a pixel equal to the middle goes to the minimum.
      out[y * w + x] = static_cast<U8>(in[y * w + x] > mid ? mx : mn);
    }
  return out;
}

class ToggleTest : public ::testing::TestWithParam<RadiusCase> {};

TEST_P(ToggleTest, EachInteriorPixelMovesToTheNearerExtreme) {
  const RadiusCase c = GetParam();
  const int w = 16, h = 12;
  ImgBuf<U8, 1> img;
  img.alloc(w, h);
  fillRandom(img, 99u + c.rx, 0, 255);
  // Taken before the call because toggle replaces the image in place.
  const std::vector<U8> want = referenceToggle(snapshot(img), w, h, c.rx, c.ry);
  ImgBuf<U8, 1> mn, mx, mask;  // allocated on demand
  EXPECT_EQ(img.toggle(c.rx, c.ry, mn, mx, mask), 1);
  EXPECT_EQ(snapshot(img), want);
}

INSTANTIATE_TEST_SUITE_P(Radii, ToggleTest, ::testing::Values(RadiusCase{1, 1}, RadiusCase{2, 1}, RadiusCase{1, 3}),
                                            zvtest::ParamName());

struct TogglePixelCase {
  U8 centre;
  U8 low;
  U8 high;
  U8 want;
};
// The test framework finds this overload by argument-dependent lookup, so it must stay in the
// namespace of the type. The casts to int make the samples print as numbers instead of characters.
void PrintTo(const TogglePixelCase& c, std::ostream* os) {
  *os << "centre" << int(c.centre) << "_low" << int(c.low) << "_high" << int(c.high);
}

class TogglePixelTest : public ::testing::TestWithParam<TogglePixelCase> {};

TEST_P(TogglePixelTest, MidRangeDecides) {
  const TogglePixelCase c = GetParam();
  ImgBuf<U8, 1> img;
  img.alloc(3, 3);
  // The 3 x 3 window around the centre covers the whole image. As each case keeps centre between
  // low and high, its minimum is low and its maximum is the one corner set to high.
  img.fill(c.low);
  img.at(2, 2) = c.high;
  img.at(1, 1) = c.centre;
  ImgBuf<U8, 1> mn, mx, mask;
  // The three buffers are allocated before the call here, whereas the toggle test above passes
  // empty ones.
  mn.alloc(3, 3);
  mx.alloc(3, 3);
  mask.alloc(3, 3);
  img.toggleMinMax(1, 1, mn, mx, mask);
  EXPECT_EQ(img.at(1, 1), c.want);
  EXPECT_EQ(img.at(0, 0), c.low);  // ring untouched
}

INSTANTIATE_TEST_SUITE_P(Pixels, TogglePixelTest,
                         ::testing::Values(TogglePixelCase{200, 100, 220, 220},  // above mid 160
                                           TogglePixelCase{160, 100, 220, 100},  // equal to mid: minimum
                                           TogglePixelCase{161, 100, 220, 220},
                                           TogglePixelCase{50, 50, 50, 50},      // flat stays flat
                                           TogglePixelCase{5, 4, 7, 4},          // 11 / 2 = 5.5 rounds to 6: 5 is below
                                           TogglePixelCase{6, 4, 7, 4},          // 6 equals the mid: minimum
                                           TogglePixelCase{7, 4, 9, 9}),
                         zvtest::ParamName());        // 13 / 2 = 6.5 rounds to 6

}  // namespace
