// Border replication, strip copies, strip fills and copyExtendTo, checked against the
// plain rule "every pixel takes the value of the nearest pixel of the kept area".
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "tests/support/param_names.h"
#include "zvutils/img.h"

namespace {

// Writes through bufferRow with the channel in the value, so neighbouring samples differ. In a
// 10-pixel row x * 3 + c stays at or below 29, under the row step of 37, so float and short images
// hold no value twice. Narrow types wrap: 363 is stored as 107 in an unsigned char.
template <class Img>
void fillPattern(Img& img) {
  using T = typename Img::value_type;
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x)
      for (int c = 0; c < Img::channels; ++c)
        img.bufferRow(y)[x * Img::channels + c] = T(y * 37 + x * 3 + c + 1);
}

// ---- replication -------------------------------------------------------------------------

struct ReplicateCase {
  const char* name;
  // Border widths in the order of the member function. The raw functions and StripCase use top,
  // bottom, left, right instead.
  int left, top, right, bottom;
};

class ReplicateBorder : public ::testing::TestWithParam<ReplicateCase> {};

// Checks img (width x height) against its copy `orig` with the kept area clamped.
template <class Img>
void expectReplicated(const Img& img, const Img& orig, const ReplicateCase& c) {
  const int w = img.width, h = img.height;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // With left 3 and right 4 in ten columns the kept ones are 3 to 5, so x 0 reads column 3 and
      // x 9 reads column 5. A negative width only pushes the bound outside the image, which leaves
      // x as it is. The two widths must add up to less than w, or std::clamp gets crossed bounds.
      const int sx = std::clamp(x, c.left, w - 1 - c.right);
      // Rows are clamped independently of columns, so a corner pixel expects the nearest corner of
      // the kept area.
      const int sy = std::clamp(y, c.top, h - 1 - c.bottom);
      for (int ch = 0; ch < Img::channels; ++ch)
        ASSERT_EQ(img.bufferRow(y)[x * Img::channels + ch],
                  orig.bufferRow(sy)[sx * Img::channels + ch])
            << "pixel " << x << "," << y << " channel " << ch;
    }
}

template <class Img>
void checkMember(const ReplicateCase& c) {
  // Replication works in place, so a second image with the same pattern preserves the values to
  // compare with.
  Img img(10, 10), orig(10, 10);
  fillPattern(img);
  fillPattern(orig);
  img.replicateBorder(c.left, c.top, c.right, c.bottom);
  expectReplicated(img, orig, c);
}

// The same widths run over float, three-channel float, 8-bit and both signed and unsigned 16-bit
// images.
TEST_P(ReplicateBorder, MemberFormsFillFromTheNearestInnerPixel) {
  const ReplicateCase& c = GetParam();
  checkMember<GIMG<float>>(c);
  checkMember<IMG3<float>>(c);
  checkMember<GIMG<unsigned char>>(c);
  checkMember<GIMG<short>>(c);
  checkMember<GIMG<unsigned short>>(c);
}

TEST_P(ReplicateBorder, RawPlaneFormsTakeTopBottomLeftRight) {
  const ReplicateCase& c = GetParam();
  {
    GIMG<float> img(10, 10), orig(10, 10);
    fillPattern(img);
    fillPattern(orig);
    // The widths are reordered here: top and bottom first, then left and right. Passing them in
    // struct order would still compile, as all are ints.
    replicateBorder32f(img.data, img.step, 10, 10, c.top, c.bottom, c.left, c.right);
    expectReplicated(img, orig, c);
  }
  {
    GIMG<unsigned char> img(10, 10), orig(10, 10);
    fillPattern(img);
    fillPattern(orig);
    replicateBorder8u(img.data, img.step, 10, 10, c.top, c.bottom, c.left, c.right);
    expectReplicated(img, orig, c);
  }
  {
    // Interleaved three-channel form: the size is still given as 10 x 10 pixels, not 30 samples
    // per row.
    IMG3<unsigned char> img(10, 10), orig(10, 10);
    fillPattern(img);
    fillPattern(orig);
    replicateBorder8uC3(img.data, img.step, 10, 10, c.top, c.bottom, c.left, c.right);
    expectReplicated(img, orig, c);
  }
}

// The cases cover two sides only, all sides, no border, four different widths that would expose
// swapped arguments, and negative widths.
INSTANTIATE_TEST_SUITE_P(Cases, ReplicateBorder,
                         ::testing::Values(ReplicateCase{"leftTwoBottomThree", 2, 0, 0, 3},
                                           ReplicateCase{"allOne", 1, 1, 1, 1},
                                           ReplicateCase{"none", 0, 0, 0, 0},
                                           ReplicateCase{"mixed", 3, 2, 4, 1},
                                           ReplicateCase{"negativeMeansNone", -2, 0, -1, 2}),
                         zvtest::ParamName());

TEST(ReplicateBorderRoi, MemberFormUsesTheRegion) {
  GIMG<float> img(12, 9), orig(12, 9);
  fillPattern(img);
  fillPattern(orig);
  img.setROI(2, 1);  // region 10 x 8 at (2, 1)
  // Left 1 and bottom 2 count from the region's edges, not the buffer's: column 2 takes column 3,
  // and rows 7 and 8 take row 6.
  img.replicateBorder(1, 0, 0, 2);
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 12; ++x) {
      float expect = orig.bufferRow(y)[x];
      // Pixels outside the region, row 0 and columns 0 and 1, must keep their original values.
      if (x >= 2 && y >= 1) {
        const int sx = std::max(x, 3);
        const int sy = std::min(y, 6);
        expect = orig.bufferRow(sy)[sx];
      }
      ASSERT_EQ(img.bufferRow(y)[x], expect) << x << "," << y;
    }
}

// ---- strip copies and fills -------------------------------------------------------------

struct StripCase {
  const char* name;
  // Strip widths in the argument order of the four-width copyBorderTo.
  int top, bottom, left, right;
};

class CopyBorder : public ::testing::TestWithParam<StripCase> {};

// Inside a strip dst must equal src at the same position; elsewhere it must still hold fill.
// Indexing by x alone makes this suitable for single-channel images only.
template <class Img>
void expectStrips(const Img& dst, const Img& src, const StripCase& c, typename Img::value_type fill) {
  for (int y = 0; y < dst.height; ++y)
    for (int x = 0; x < dst.width; ++x) {
      // Strips overlap at the corners, so one true condition is enough. For widths 1, 2, 3, 1 on
      // 11 x 7 pixels, rows 1 to 4 of columns 3 to 9 keep the fill.
      const bool inStrip = y < c.top || y >= dst.height - c.bottom || x < c.left ||
                           x >= dst.width - c.right;
      ASSERT_EQ(dst.bufferRow(y)[x], inStrip ? src.bufferRow(y)[x] : fill) << x << "," << y;
    }
}

TEST_P(CopyBorder, FloatFormCopiesEachStripWithPositiveWidth) {
  const StripCase& c = GetParam();
  GIMG<float> src(11, 7), dst(11, 7);
  fillPattern(src);
  // The pattern starts at 1, so -1 cannot be mistaken for a copied pixel.
  for (int y = 0; y < 7; ++y) std::fill_n(dst.row(y), 11, -1.0f);
  src.copyBorderTo(dst, c.top, c.bottom, c.left, c.right);
  // A negative width is expected to act like 0: that side is skipped while the others are still
  // copied.
  StripCase clamped{c.name, std::max(c.top, 0), std::max(c.bottom, 0), std::max(c.left, 0),
                    std::max(c.right, 0)};
  expectStrips(dst, src, clamped, -1.0f);
}

INSTANTIATE_TEST_SUITE_P(Cases, CopyBorder,
                         ::testing::Values(StripCase{"all", 1, 2, 3, 1}, StripCase{"topOnly", 2, 0, 0, 0},
                                           StripCase{"sidesOnly", 0, 0, 2, 2},
                                           StripCase{"negativeSkipped", -1, 1, -3, 0}),
                         zvtest::ParamName());

struct SymStripCase {
  const char* name;
  // Each width applies to both opposite sides, with the left and right one first.
  int leftRight, topBottom;
};

class CopyBorderSymmetric : public ::testing::TestWithParam<SymStripCase> {};

template <class Img>
void checkSymmetric(const SymStripCase& c) {
  Img src(9, 8), dst(9, 8);
  fillPattern(src);
  // 0 marks untouched pixels. It does not occur in the 9 x 8 pattern even in 8-bit, where the last
  // row wraps to values from 4 upwards.
  for (int y = 0; y < 8; ++y) std::fill_n(dst.row(y), 9, typename Img::value_type(0));
  src.copyBorderTo(dst, c.leftRight, c.topBottom);
  // The pair is spread into top, bottom, left, right: 3 and 1 become 1, 1, 3, 3.
  expectStrips(dst, src, StripCase{c.name, c.topBottom, c.topBottom, c.leftRight, c.leftRight},
               typename Img::value_type(0));
}

TEST_P(CopyBorderSymmetric, IntegerPlanesAndRawSixteenBit) {
  const SymStripCase& c = GetParam();
  checkSymmetric<GIMG<unsigned char>>(c);
  checkSymmetric<GIMG<short>>(c);
  checkSymmetric<GIMG<unsigned short>>(c);
  GIMG<short> src(9, 8), dst(9, 8);
  fillPattern(src);
  for (int y = 0; y < 8; ++y) std::fill_n(dst.row(y), 9, short(0));
  // The raw form takes plane pointers, steps and size explicitly, but keeps the left-right,
  // top-bottom order of the member.
  copyBorder16s(src.data, src.step, dst.data, dst.step, 9, 8, c.leftRight, c.topBottom);
  expectStrips(dst, src, StripCase{c.name, c.topBottom, c.topBottom, c.leftRight, c.leftRight},
               short(0));
}

TEST_P(CopyBorderSymmetric, SetBorderFillsTheFourStrips) {
  const SymStripCase& c = GetParam();
  // ref is filled entirely with 200 so that the strip check for copies also serves for a constant
  // fill; the interior must stay 3.
  GIMG<unsigned char> img(9, 8), ref(9, 8);
  for (int y = 0; y < 8; ++y) {
    std::fill_n(img.row(y), 9, 3);
    std::fill_n(ref.row(y), 9, 200);
  }
  img.setBorder(200, c.leftRight, c.topBottom);
  expectStrips(img, ref, StripCase{c.name, c.topBottom, c.topBottom, c.leftRight, c.leftRight},
               (unsigned char)3);
}

INSTANTIATE_TEST_SUITE_P(Cases, CopyBorderSymmetric,
                         ::testing::Values(SymStripCase{"one", 1, 1}, SymStripCase{"wideSides", 3, 1},
                                           SymStripCase{"rowsOnly", 0, 2},
                                           SymStripCase{"columnsOnly", 2, 0}),
                         zvtest::ParamName());

// ---- copyExtendTo --------------------------------------------------------------------------

struct ExtendCase {
  const char* name;
  // Source and destination sizes vary independently, so one axis can grow while the other shrinks.
  int srcW, srcH, dstW, dstH;
};

class CopyExtend : public ::testing::TestWithParam<ExtendCase> {};

TEST_P(CopyExtend, ExtraColumnsAndRowsRepeatTheLastOnes) {
  const ExtendCase& c = GetParam();
  GIMG<float> src(c.srcW, c.srcH), dst(c.dstW, c.dstH);
  fillPattern(src);
  // Success is expected for smaller destinations too, where the source is simply cut off.
  EXPECT_TRUE(src.copyExtendTo(dst));
  // Going from 100 x 80 to 128 x 60, columns 100 to 127 repeat column 99, while source rows 60 to
  // 79 are not used.
  for (int y = 0; y < c.dstH; ++y)
    for (int x = 0; x < c.dstW; ++x)
      ASSERT_EQ(dst.row(y)[x], src.row(std::min(y, c.srcH - 1))[std::min(x, c.srcW - 1)])
          << x << "," << y;
}

INSTANTIATE_TEST_SUITE_P(Cases, CopyExtend,
                         ::testing::Values(ExtendCase{"largerBoth", 100, 80, 128, 96},
                                           ExtendCase{"tallerOnly", 100, 80, 100, 96},
                                           ExtendCase{"widerButShorter", 100, 80, 128, 60},
                                           ExtendCase{"smallerBoth", 100, 80, 64, 40},
                                           ExtendCase{"sameSize", 100, 80, 100, 80},
                                           ExtendCase{"narrowerTaller", 100, 80, 90, 85}),
                         zvtest::ParamName());

}  // namespace
