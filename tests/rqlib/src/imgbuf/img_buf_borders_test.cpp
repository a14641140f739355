// Border handling: replication of the valid area into the margins (both argument
// orders), border strips copied into another record, and refused margins.
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "imgbuf/img_buf.h"
#include "imgbuf/img_buf_p3.h"
#include "tests/support/param_names.h"

namespace {

// Each sample gets a value that encodes its position: y * 16 + x + 1. The values stay distinct
// while the width is at most 16, and they start at 1, so none equals the 0 or -1 used as a
// background elsewhere. The largest case filled here, 9 x 7, ends at 6 * 16 + 8 + 1 = 105, which
// still fits an unsigned char.
template <class T>
void fillDistinct(ImgBuf<T, 1>& b) {
  for (int y = 0; y < b.height(); ++y)
    for (int x = 0; x < b.width(); ++x) b.at(x, y) = static_cast<T>(y * 16 + x + 1);
}

// Naive reference: every sample takes the value of the nearest sample of the valid area.
template <class T>
T expectedReplicated(const std::vector<T>& orig, int w, int h, int x, int y, int top, int bottom, int left,
                     int right) {
  // Clamping to the last valid column and row covers edges and corners alike. With a 6 x 5 image,
  // top 2, bottom 1, left 3 and right 0, sample (0, 4) gives cx = 3 and cy = 3, so it must hold
  // orig[21] = 52.
  const int cx = std::min(std::max(x, left), w - right - 1);
  const int cy = std::min(std::max(y, top), h - bottom - 1);
  return orig[static_cast<size_t>(cy) * w + cx];
}

// The copy is row by row without padding, so sample (x, y) sits at y * width + x, the index
// expectedReplicated uses.
template <class T>
std::vector<T> snapshot(const ImgBuf<T, 1>& b) {
  std::vector<T> v;
  for (int y = 0; y < b.height(); ++y)
    for (int x = 0; x < b.width(); ++x) v.push_back(b.at(x, y));
  return v;
}

struct MarginCase {
  int width;
  int height;
  int top;
  int bottom;
  int left;
  int right;
};

// Margins in the order top, bottom, left, right come from MarginCase; width and height precede
// them.
class FillBordersTest : public ::testing::TestWithParam<MarginCase> {};

template <class T>
void checkReplication(const MarginCase& c, bool extend) {
  ImgBuf<T, 1> b;
  b.alloc(c.width, c.height);
  fillDistinct(b);
  // The fill works in place, so the expected values have to come from a copy taken beforehand.
  const std::vector<T> orig = snapshot(b);
  // The two calls take their margins in different orders: extendBorders wants left, right, top,
  // bottom and fillBorders wants top, bottom, left, right. All four are plain ints, so a swapped
  // pair would still compile.
  if (extend) b.extendBorders(c.left, c.right, c.top, c.bottom);
  else b.fillBorders(c.top, c.bottom, c.left, c.right);
  for (int y = 0; y < c.height; ++y)
    for (int x = 0; x < c.width; ++x)
      ASSERT_EQ(b.at(x, y), expectedReplicated(orig, c.width, c.height, x, y, c.top, c.bottom, c.left, c.right))
          << "at " << x << "," << y << (extend ? " (extendBorders)" : " (fillBorders)");
}

TEST_P(FillBordersTest, EveryMarginSampleTakesTheNearestValidSample) {
  const MarginCase c = GetParam();
  // An ASSERT failure inside checkReplication returns only from that helper, so the remaining
  // sample types are still tried.
  checkReplication<unsigned char>(c, false);
  checkReplication<short>(c, false);
  checkReplication<unsigned short>(c, false);
  checkReplication<float>(c, false);
  checkReplication<float>(c, true);  // corners too: no sample keeps unwritten data

  ImgBufP3<float> p;
  p.alloc(c.width, c.height);
  // The offset of 1000 per plane exceeds any in-plane value, so a sample taken from the wrong
  // plane cannot pass for the right one.
  for (int i = 0; i < 3; ++i)
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x) p.at(i, x, y) = static_cast<float>(i * 1000 + y * 16 + x + 1);
  p.fillBorders(c.top, c.bottom, c.left, c.right);
  for (int i = 0; i < 3; ++i) {
    for (int y = 0; y < c.height; ++y) {
      for (int x = 0; x < c.width; ++x) {
        // Same clamp as expectedReplicated, but the wanted value is rebuilt from the fill formula,
        // so no snapshot of the planes is needed.
        const int cx = std::min(std::max(x, c.left), c.width - c.right - 1);
        const int cy = std::min(std::max(y, c.top), c.height - c.bottom - 1);
        ASSERT_EQ(p.at(i, x, y), static_cast<float>(i * 1000 + cy * 16 + cx + 1));
      }
    }
  }
}

// The 9 x 7 case has margins only at the bottom and right, leaving columns 0 to 4 and rows 0 to 3
// valid. In the 5 x 4 case only sample (4, 3) is valid, so its value 53 must fill the whole image.
INSTANTIATE_TEST_SUITE_P(Margins, FillBordersTest,
                         ::testing::Values(MarginCase{6, 5, 2, 1, 3, 0},   // rows 0,1 = row 2; row 4 = row 3
                                           MarginCase{6, 6, 2, 2, 2, 2},   // centre 2 x 2 spreads to the corners
                                           MarginCase{6, 6, 0, 0, 0, 0},   // nothing changes
                                           MarginCase{9, 7, 0, 3, 0, 4},
                                           MarginCase{5, 4, 3, 0, 4, 0},   // one valid row, one valid column
                                           MarginCase{1, 1, 0, 0, 0, 0}), zvtest::ParamName());

TEST(FillBorders, CentreBlockSpreadsToTheFourCorners) {
  ImgBuf<unsigned char, 1> b;
  b.alloc(6, 6);
  // A zero background makes any margin sample that was not written stand out, since the centre
  // holds 1 to 4.
  b.fill(0);
  b.at(2, 2) = 1;
  b.at(3, 2) = 2;
  b.at(2, 3) = 3;
  b.at(3, 3) = 4;
  b.fillBorders(2, 2, 2, 2);
  const unsigned char want[6][6] = {{1, 1, 1, 2, 2, 2}, {1, 1, 1, 2, 2, 2}, {1, 1, 1, 2, 2, 2},
                                    {3, 3, 3, 4, 4, 4}, {3, 3, 3, 4, 4, 4}, {3, 3, 3, 4, 4, 4}};
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 6; ++x) EXPECT_EQ(b.at(x, y), want[y][x]) << x << "," << y;
}

class BadMarginTest : public ::testing::TestWithParam<MarginCase> {};

TEST_P(BadMarginTest, MarginsThatLeaveNoValidAreaAreRefusedUntouched) {
  const MarginCase c = GetParam();
  ImgBuf<short, 1> b;
  b.alloc(c.width, c.height);
  fillDistinct(b);
  const std::vector<short> orig = snapshot(b);
  // The refusal must come before the first write, which the comparison with the snapshot checks.
  EXPECT_THROW(b.fillBorders(c.top, c.bottom, c.left, c.right), std::invalid_argument);
  EXPECT_EQ(snapshot(b), orig);
  ImgBuf<float, 1> f;
  f.alloc(c.width, c.height);
  EXPECT_THROW(f.extendBorders(c.left, c.right, c.top, c.bottom), std::invalid_argument);
}

// Margins adding up to the full extent already count as too large: 3 + 2 equals the height 5, and
// 3 + 3 equals the width 6. Negative margins are refused on their own account, even though rows or
// columns would remain.
INSTANTIATE_TEST_SUITE_P(Margins, BadMarginTest,
                         ::testing::Values(MarginCase{6, 5, 3, 2, 0, 0}, MarginCase{6, 5, 5, 0, 0, 0},
                                           MarginCase{6, 5, 0, 0, 6, 0}, MarginCase{6, 5, 0, 0, 3, 3},
                                           MarginCase{6, 5, -1, 0, 0, 0}, MarginCase{6, 5, 0, 0, 0, -2}),
                         zvtest::ParamName());

// ---- copyBorderTo

struct StripCase {
  int width;
  int height;
  // One thickness serves both the left and the right strip; topBottom does the same for the other
  // pair.
  int leftRight;
  int topBottom;
};

class CopyBorderTest : public ::testing::TestWithParam<StripCase> {};

TEST_P(CopyBorderTest, CopiesFourStripsAndLeavesTheInteriorOfTheDestination) {
  const StripCase c = GetParam();
  ImgBuf<float, 1> src;
  src.alloc(c.width, c.height);
  fillDistinct(src);
  ImgBuf<float, 1> dst;
  // The extra columns and row also show that strips are placed by the source size: the right strip
  // starts at c.width - leftRight, not at the far edge of dst.
  dst.alloc(c.width + 2, c.height + 1);  // larger destinations are allowed
  // Source samples are 1 or more, so -1 marks whatever was not copied.
  dst.fill(-1.0f);
  src.copyBorderTo(dst, c.leftRight, c.topBottom);
  for (int y = 0; y < dst.height(); ++y) {
    for (int x = 0; x < dst.width(); ++x) {
      const bool inImage = x < c.width && y < c.height;
      const bool strip = inImage && (y < c.topBottom || y >= c.height - c.topBottom || x < c.leftRight ||
                                     x >= c.width - c.leftRight);
      // src is read only where strip is true, which implies inImage, so the loop over the larger
      // dst never reads outside the source.
      ASSERT_EQ(dst.at(x, y), strip ? src.at(x, y) : -1.0f) << x << "," << y;
    }
  }

  ImgBuf<unsigned char, 1> s8;
  s8.alloc(c.width, c.height);
  fillDistinct(s8);
  ImgBuf<unsigned char, 1> d8;
  d8.alloc(c.width, c.height);
  d8.fill(0);
  s8.copyBorderTo(d8, c.leftRight, c.topBottom);
  // The bottom left corner belongs to both the left and the bottom strip, so one non-zero
  // thickness is enough to copy it. In the 8 x 6 images it then holds 81, otherwise it stays 0.
  EXPECT_EQ(d8.at(0, c.height - 1), c.leftRight > 0 || c.topBottom > 0 ? s8.at(0, c.height - 1) : 0);
}

// Thickness 3 in a 5 x 5 image puts column 2 and row 2 in two strips each. Strips as large as the
// image, 8 and 6, are still accepted and copy everything.
INSTANTIATE_TEST_SUITE_P(Strips, CopyBorderTest,
                         ::testing::Values(StripCase{8, 6, 1, 1}, StripCase{8, 6, 2, 0}, StripCase{8, 6, 0, 3},
                                           StripCase{8, 6, 0, 0}, StripCase{5, 5, 3, 3},  // strips overlap
                                           StripCase{8, 6, 8, 6}), zvtest::ParamName());

TEST(CopyBorder, StripsThatDoNotFitOrASmallDestinationAreRefused) {
  ImgBuf<short, 1> src;
  src.alloc(8, 6);
  src.fill(short{9});
  ImgBuf<short, 1> dst;
  dst.alloc(8, 6);
  dst.fill(short{0});
  // The limits are the image size itself: 9 exceeds the width 8, and 7 in the next call exceeds
  // the height 6.
  EXPECT_THROW(src.copyBorderTo(dst, 9, 1), std::invalid_argument);
  EXPECT_THROW(src.copyBorderTo(dst, 1, 7), std::invalid_argument);
  EXPECT_THROW(src.copyBorderTo(dst, -1, 1), std::invalid_argument);
  ImgBuf<short, 1> small;
  // One column too few is enough for a refusal.
  small.alloc(7, 6);
  small.fill(short{0});
  EXPECT_THROW(src.copyBorderTo(small, 1, 1), std::invalid_argument);
  // The source is 9 throughout, so a 0 in the corner shows that no strip was started before the
  // refusal, here and in dst.
  EXPECT_EQ(small.at(0, 0), 0);
  EXPECT_EQ(dst.at(0, 0), 0);
}

}  // namespace
