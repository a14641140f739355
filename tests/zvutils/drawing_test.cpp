// Drawing into 8-bit planes: spans and discs with their clipping and results, the
// thick lines with known pixels, and lines partly or far outside the plane against a plain
// reference that stamps every step with per-pixel bounds checks.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "tests/support/param_names.h"
#include "zvutils/drawing.h"

namespace {

using Pixels = std::set<std::pair<int, int>>;  // (x, y)

// A plane with a guard column right of each row (the step is wider than the width).
struct Canvas {
  // The order of the members matters: bytes is sized from step, and members are initialised in the
  // order of their declaration.
  int w, h, step;
  std::vector<unsigned char> bytes;
  Canvas(int w_, int h_) : w(w_), h(h_), step(w_ + 3), bytes(std::size_t(step) * h_, 0) {}
  unsigned char* data() { return bytes.data(); }
  // Any nonzero byte counts as drawn, whatever its value, so tests must draw with a nonzero value.
  Pixels set() const {
    Pixels p;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (bytes[y * step + x]) p.insert({x, y});
    return p;
  }
  // Besides spans that run too far right, this catches writes left of column 0 in rows after the
  // first, since those land in the guard of the row above.
  bool guardsClean() const {
    for (int y = 0; y < h; ++y)
      for (int x = w; x < step; ++x)
        if (bytes[y * step + x]) return false;
    return true;
  }
};

struct SpanCase {
  const char* name;
  // The result is 1 when part of the span lies in the plane and 0 when nothing is drawn.
  int x0, x1, y, result;
  int first, last;  // expected columns set in row y (none when first > last)
};

class DrawHLine : public ::testing::TestWithParam<SpanCase> {};

TEST_P(DrawHLine, ClippedSpan) {
  const SpanCase& c = GetParam();
  Canvas cv(8, 4);
  EXPECT_EQ(drawSpan8u(cv.data(), cv.step, cv.w, cv.h, c.x0, c.x1, c.y, 9), c.result);
  Pixels expected;
  // Cases that draw nothing use first 1 and last 0, so this loop does not run and the expected set
  // stays empty.
  for (int x = c.first; x <= c.last; ++x) expected.insert({x, c.y});
  EXPECT_EQ(cv.set(), expected);
  EXPECT_TRUE(cv.guardsClean());
}

// The plane is 8 x 4, so the last valid column is 7 and the last valid row 3. Column 8 and row 4
// are the first ones outside; the span -4 to 20 is cut to 0 to 7.
INSTANTIATE_TEST_SUITE_P(Cases, DrawHLine,
                         ::testing::Values(SpanCase{"inside", 2, 5, 1, 1, 2, 5},
                                           SpanCase{"swapped", 5, 2, 1, 1, 2, 5},
                                           SpanCase{"clippedBothEnds", -4, 20, 3, 1, 0, 7},
                                           SpanCase{"singlePixel", 7, 7, 0, 1, 7, 7},
                                           SpanCase{"leftOfPlane", -5, -1, 2, 0, 1, 0},
                                           SpanCase{"rightOfPlane", 8, 12, 2, 0, 1, 0},
                                           SpanCase{"rowAbove", 0, 3, -1, 0, 1, 0},
                                           SpanCase{"rowBelow", 0, 3, 4, 0, 1, 0}),
                         zvtest::ParamName());

struct DiscCase {
  const char* name;
  int cx, cy, radius, result;
  Pixels expected;
};

class DrawDisc : public ::testing::TestWithParam<DiscCase> {};

TEST_P(DrawDisc, Pixels) {
  const DiscCase& c = GetParam();
  Canvas cv(9, 8);
  EXPECT_EQ(drawDisc8u(cv.data(), cv.step, cv.w, cv.h, c.cx, c.cy, c.radius, 200), c.result);
  EXPECT_EQ(cv.set(), c.expected);
  EXPECT_TRUE(cv.guardsClean());
}

// Spans include both ends and name the row first, while the resulting pairs hold x first.
Pixels rows(std::initializer_list<std::tuple<int, int, int>> spans) {  // (y, x0, x1)
  Pixels p;
  for (auto [y, x0, x1] : spans)
    for (int x = x0; x <= x1; ++x) p.insert({x, y});
  return p;
}

// The half width of row d is sqrt(r * r - d * d) + 0.49, truncated. For centreOutsideReaching,
// radius 3 at x = -2, rows 2 to 4 reach column 1, as sqrt(8) + 0.49 = 3.31 gives 3. Rows 1 and 5
// have half width 2 and reach column 0; rows 0 and 6 have half width 0 and miss the plane.
INSTANTIATE_TEST_SUITE_P(
    Cases, DrawDisc,
    ::testing::Values(
        DiscCase{"radius0", 4, 4, 0, 1, {{4, 4}}},
        DiscCase{"radius0Outside", 9, 4, 0, 0, {}},
        DiscCase{"negativeRadius", 4, 4, -1, 0, {}},
        DiscCase{"plus", 4, 4, 1, 1, rows({{3, 4, 4}, {4, 3, 5}, {5, 4, 4}})},
        // Half widths 0, 2, 2, 2, 0: 17 pixels.
        DiscCase{"radius2", 4, 4, 2, 1, rows({{2, 4, 4}, {3, 2, 6}, {4, 2, 6}, {5, 2, 6}, {6, 4, 4}})},
        DiscCase{"quarterAtOrigin", 0, 0, 2, 1, rows({{0, 0, 2}, {1, 0, 2}, {2, 0, 0}})},
        DiscCase{"centreOutsideReaching", -2, 3, 3, 1, rows({{1, 0, 0}, {2, 0, 1}, {3, 0, 1}, {4, 0, 1}, {5, 0, 0}})},
        DiscCase{"coversPlane", 4, 4, 1000, 1, rows({{0, 0, 8}, {1, 0, 8}, {2, 0, 8}, {3, 0, 8},
                                                     {4, 0, 8}, {5, 0, 8}, {6, 0, 8}, {7, 0, 8}})}),
    zvtest::ParamName());

struct LineCase {
  const char* name;
  int x0, y0, x1, y1, radius;
  // Left empty in the clipped cases below, where the reference computes the pixels instead.
  Pixels expected;
};

class DrawThickLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(DrawThickLine, Pixels) {
  const LineCase& c = GetParam();
  Canvas cv(8, 6);
  // The result is 1 even for the negative radius, which draws nothing; drawDisc8u gives 0 for such
  // a radius.
  EXPECT_EQ(drawThickLine8u(cv.data(), cv.step, cv.w, cv.h, c.x0, c.y0, c.x1, c.y1, c.radius, 1), 1);
  EXPECT_EQ(cv.set(), c.expected);
}

// The minor coordinate is truncated after adding 0.49999, so an exact half goes down: with slope
// 0.5, x = 1 gives 0.99999 and row 0, and x = 3 gives 1.99999 and row 1. Drawing backwards must
// set the same pixels, and a line of zero length leaves a single disc.
INSTANTIATE_TEST_SUITE_P(
    Cases, DrawThickLine,
    ::testing::Values(
        LineCase{"shallow", 0, 0, 4, 1, 0, {{0, 0}, {1, 0}, {2, 0}, {3, 1}, {4, 1}}},
        LineCase{"shallowBackwards", 4, 1, 0, 0, 0, {{0, 0}, {1, 0}, {2, 0}, {3, 1}, {4, 1}}},
        LineCase{"slopeHalf", 0, 0, 4, 2, 0, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}}},
        LineCase{"diagonalTakesY", 0, 0, 2, 2, 0, {{0, 0}, {1, 1}, {2, 2}}},
        // y major, x = trunc(0.25 y + 1 + 0.49999): 1, 1, 1, 2, 2.
        LineCase{"steep", 1, 0, 2, 4, 0, {{1, 0}, {1, 1}, {1, 2}, {2, 3}, {2, 4}}},
        LineCase{"zeroLength", 3, 3, 3, 3, 1, {{3, 2}, {2, 3}, {3, 3}, {4, 3}, {3, 4}}},
        LineCase{"negativeRadius", 0, 0, 7, 5, -1, {}},
        LineCase{"roundBrush", 1, 2, 3, 2, 1,
                 {{1, 1}, {2, 1}, {3, 1}, {0, 2}, {1, 2}, {2, 2}, {3, 2}, {4, 2}, {1, 3}, {2, 3}, {3, 3}}}),
    zvtest::ParamName());

// Every step stamped, every pixel checked: the rule without any skipping.
Pixels referenceLine(int w, int h, int x0, int y0, int x1, int y1, int r) {
  Pixels p;
  if (r < 0) return p;
  // The centre is held in 64 bits and may lie far outside; the bounds are tested for each pixel,
  // not for the disc.
  auto stamp = [&](long long cx, long long cy) {
    for (long long d = -r; d <= r; ++d) {
      const long long half = r == 0 ? 0 : (long long)(std::sqrt(double(r) * r - double(d) * d) + 0.49);
      for (long long x = cx - half; x <= cx + half; ++x)
        if (x >= 0 && x < w && cy + d >= 0 && cy + d < h) p.insert({int(x), int(cy + d)});
    }
  };
  // The start is stamped from its own coordinates, not from the line equation. The loops below
  // step first and stamp afterwards, so they do not repeat it and still include the end point.
  stamp(x0, y0);
  // Widened before subtracting, because the difference of two ints may not fit an int.
  const long long dx = (long long)x1 - x0, dy = (long long)y1 - y0;
  // Strictly less, so a diagonal with equal extents is stepped along y.
  if (std::llabs(dy) < std::llabs(dx)) {
    // Slope and intercept are kept in float on purpose of an exact match: in double, a value close
    // to a truncation limit could fall into another row.
    const float slope = float(dy) / float(dx), icpt = float(y0) - float(x0) * slope;
    for (long long x = x0; x != x1;) {
      x += dx > 0 ? 1 : -1;
      // The sum is formed in float and widened just for adding 0.49999. The cast truncates towards
      // zero, not down: -1.2 becomes -0.70001 and then 0, where rounding down would give -1. That
      // matters above the plane, where a brush can still reach in.
      stamp(x, (long long)(double(slope * float(x) + icpt) + 0.49999));
    }
  } else if (dy != 0) {
    const float slope = float(dx) / float(dy), icpt = float(x0) - float(y0) * slope;
    for (long long y = y0; y != y1;) {
      y += dy > 0 ? 1 : -1;
      stamp((long long)(double(slope * float(y) + icpt) + 0.49999), y);
    }
  }
  return p;
}

class DrawThickLineClipped : public ::testing::TestWithParam<LineCase> {};

TEST_P(DrawThickLineClipped, MatchesUnskippedReference) {
  const LineCase& c = GetParam();
  Canvas cv(10, 7);
  EXPECT_EQ(drawThickLine8u(cv.data(), cv.step, cv.w, cv.h, c.x0, c.y0, c.x1, c.y1, c.radius, 5), 1);
  // The reference visits each step, which is affordable for lines of a few hundred pixels but not
  // for the huge strokes further down.
  EXPECT_EQ(cv.set(), referenceLine(cv.w, cv.h, c.x0, c.y0, c.x1, c.y1, c.radius));
  EXPECT_TRUE(cv.guardsClean());
}

// The cases enter, leave or miss a 10 x 7 plane from different sides. In passesBeside the centre
// gets no lower than row -4, so radius 2 ends at row -2 and nothing may be set.
INSTANTIATE_TEST_SUITE_P(Cases, DrawThickLineClipped,
                         ::testing::Values(LineCase{"throughPlane", -30, -4, 40, 12, 1, {}},
                                           LineCase{"throughBackwards", 40, 12, -30, -4, 2, {}},
                                           LineCase{"steepThrough", 3, -50, 7, 60, 2, {}},
                                           LineCase{"steepUpwards", 7, 60, 3, -50, 0, {}},
                                           LineCase{"startsInside", 4, 3, 400, 90, 3, {}},
                                           LineCase{"endsInside", -300, -20, 5, 5, 1, {}},
                                           LineCase{"passesBeside", -20, -5, 30, -4, 2, {}},
                                           LineCase{"awayFromPlane", 20, 3, 400, 3, 4, {}},
                                           LineCase{"bigBrush", 30, -20, -25, 25, 9, {}}),
                         zvtest::ParamName());

// Coordinates far outside: only the visible part is drawn (rows 0..2 of every column).
TEST(DrawThickLine, HugeCoordinatesDrawOnlyTheVisiblePart) {
  Canvas cv(16, 6);
  // The x extent is 4000000000, more than an int holds. Near x = 0 the line is half way from 0 to
  // 3, at 1.5; adding 0.49999 and truncating gives centre row 1, and radius 1 covers rows 0 to 2.
  EXPECT_EQ(drawThickLine8u(cv.data(), cv.step, cv.w, cv.h, -2000000000, 0, 2000000000, 3, 1, 7), 1);
  Pixels expected;
  for (int y = 0; y <= 2; ++y)
    for (int x = 0; x < 16; ++x) expected.insert({x, y});
  EXPECT_EQ(cv.set(), expected);
}

// Strokes far larger than a 100 x 80 plane: drawn in a bounded time, as their shape (rows
// 0..lastRow of every column set, the others and the guards clean).
struct HugeStrokeCase {
  const char* name;
  int x0, y0, x1, y1, radius;
  // A value of -1 means that no row is covered.
  int lastRow;
};

class DrawThickLineHuge : public ::testing::TestWithParam<HugeStrokeCase> {};

TEST_P(DrawThickLineHuge, FillsTheRowsItCovers) {
  const HugeStrokeCase& c = GetParam();
  Canvas cv(100, 80);
  // With the largest radius the line is 4294967294 steps long, so stamping a full disc at each
  // step would not finish in useful time.
  EXPECT_EQ(drawThickLine8u(cv.data(), cv.step, cv.w, cv.h, c.x0, c.y0, c.x1, c.y1, c.radius, 9), 1);
  Pixels expected;
  for (int y = 0; y <= c.lastRow; ++y)
    for (int x = 0; x < cv.w; ++x) expected.insert({x, y});
  EXPECT_EQ(cv.set(), expected);
  EXPECT_TRUE(cv.guardsClean());
}

// In edgeAtRow40 the centre row -99999960 plus the radius 100000000 ends exactly at row 40. In
// besideThePlane the same sum is -100, so the plane stays empty.
INSTANTIATE_TEST_SUITE_P(
    Cases, DrawThickLineHuge,
    ::testing::Values(HugeStrokeCase{"radius1e6", -1000000, 40, 1000000, 40, 1000000, 79},
                      HugeStrokeCase{"radius3e7", -30000000, 40, 30000000, 40, 30000000, 79},
                      HugeStrokeCase{"radius1e8", -100000000, 40, 100000000, 40, 100000000, 79},
                      HugeStrokeCase{"radiusIntMax", -2147483647, 40, 2147483647, 40, 2147483647, 79},
                      HugeStrokeCase{"steepRadius1e8", 50, -100000000, 50, 100000000, 100000000, 79},
                      HugeStrokeCase{"edgeAtRow40", -100000000, -99999960, 100000000, -99999960, 100000000, 40},
                      HugeStrokeCase{"besideThePlane", -100000000, -100000100, 100000000, -100000100, 100000000, -1}),
    zvtest::ParamName());

}  // namespace
