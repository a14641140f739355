// Block reads with replicated margins (frame and field), the field write-back and the
// phase merges, 8-bit and 16-bit: margins, the bottom rule, refusals, and merges that
// rebuild a known plane.
#include "imgbuf/img_buf_blocks.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "imgbuf/img_buf_p3.h"
#include "tests/support/param_names.h"

namespace {

// Distinct sample values for every position of planes up to 181 columns.
template <class T>
T sampleOf(int x, int y) {
  // The 8-bit values stay within 0 to 250 and the 16-bit values are not negative, so none equals
  // the sentinel of 255 or -7. The last 16-bit sample of a 100 x 100 plane is 99 + 99 x 181 =
  // 18018, which fits a short.
  return static_cast<T>(sizeof(T) == 1 ? (x * 7 + y * 13) % 251 : x + y * 181);
}

template <class T>
ImgBuf<T, 1> makePlane(int w, int h, const std::function<T(int, int)>& f) {
  ImgBuf<T, 1> p;
  p.alloc(w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) p.at(x, y) = f(x, y);
  }
  return p;
}

template <class T>
ImgBuf<T, 1> patterned(int w, int h) {
  return makePlane<T>(w, h, [](int x, int y) { return sampleOf<T>(x, y); });
}

template <class T>
ImgBuf<T, 1> filled(int w, int h, T value) {
  return makePlane<T>(w, h, [value](int, int) { return value; });
}

template <class T>
bool samePlanes(const ImgBuf<T, 1>& a, const ImgBuf<T, 1>& b) {
  if (a.size != b.size) return false;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      if (a.at(x, y) != b.at(x, y)) return false;
    }
  }
  return true;
}

struct GeometryRow {
  std::string name;
  int x, y, bw, bh;
  BlockBottom rule;
  BlockGeometry expected;  // x0, y0, left, right, top, bottom, insideWidth, insideHeight
};

// In each overlapping row the margins and the inside part add up to the block: above_left splits
// into 3 + 7 + 0 columns and 2 + 8 + 0 rows. AboveLastRow gives up the frame's last row only when
// the block hangs over the bottom: 6 rows from row 97 take 97 and 98 and leave a margin of 4. A
// block ending on row 99 takes all its rows, and one starting there still takes that row.
const GeometryRow kGeometry[] = {
    {"above_left", -3, -2, 10, 10, BlockBottom::LastRow, {0, 0, 3, 0, 2, 0, 7, 8}},
    {"inside", 5, 6, 10, 10, BlockBottom::AboveLastRow, {5, 6, 0, 0, 0, 0, 10, 10}},
    {"right_3_past", 97, 0, 6, 4, BlockBottom::LastRow, {97, 0, 0, 3, 0, 0, 3, 4}},
    {"bottom_3_past_last_row", 0, 97, 4, 6, BlockBottom::LastRow, {0, 97, 0, 0, 0, 3, 4, 3}},
    {"bottom_3_past_above_last_row", 0, 97, 4, 6, BlockBottom::AboveLastRow, {0, 97, 0, 0, 0, 4, 4, 2}},
    {"ends_on_last_row", 0, 94, 4, 6, BlockBottom::AboveLastRow, {0, 94, 0, 0, 0, 0, 4, 6}},
    {"on_last_row_reads_it", 0, 99, 4, 6, BlockBottom::AboveLastRow, {0, 99, 0, 0, 0, 5, 4, 1}},
    {"wider_than_frame", -2, 0, 104, 3, BlockBottom::LastRow, {0, 0, 2, 2, 0, 0, 100, 3}},
    {"misses_right", 100, 0, 4, 4, BlockBottom::LastRow, {}},
    {"misses_above", 0, -4, 4, 4, BlockBottom::LastRow, {}},
    {"misses_below", 0, 100, 4, 4, BlockBottom::AboveLastRow, {}},
    {"no_area", 0, 0, 0, 4, BlockBottom::LastRow, {}},
};

class BlockGeometryTable : public ::testing::TestWithParam<GeometryRow> {};

TEST_P(BlockGeometryTable, InsidePartAndMarginsOfA100x100Frame) {
  const GeometryRow& r = GetParam();
  const BlockGeometry g = blockGeometry(r.x, r.y, r.bw, r.bh, 100, 100, r.rule);
  const BlockGeometry& e = r.expected;
  EXPECT_EQ(g.overlaps(), e.overlaps());
  if (!e.overlaps()) return;
  EXPECT_EQ(g.x0, e.x0);
  EXPECT_EQ(g.y0, e.y0);
  EXPECT_EQ(g.left, e.left);
  EXPECT_EQ(g.right, e.right);
  EXPECT_EQ(g.top, e.top);
  EXPECT_EQ(g.bottom, e.bottom);
  EXPECT_EQ(g.insideWidth, e.insideWidth);
  EXPECT_EQ(g.insideHeight, e.insideHeight);
}

INSTANTIATE_TEST_SUITE_P(Blocks, BlockGeometryTable, ::testing::ValuesIn(kGeometry), zvtest::ParamName());

template <class T>
class PlaneBlocks : public ::testing::Test {
protected:
  // A value that the source planes never hold, so a target sample left unwritten stays
  // recognisable.
  static constexpr T kSentinel = static_cast<T>(sizeof(T) == 1 ? 255 : -7);
};

using SampleTypes = ::testing::Types<unsigned char, short>;
TYPED_TEST_SUITE(PlaneBlocks, SampleTypes);

// The requested size of 0 x 7 is kept although there is no memory behind it: the data pointer is
// null and step is 0.
TYPED_TEST(PlaneBlocks, ZeroAreaAllocationHasNoBufferAndThrowsNothing) {
  ImgBuf<TypeParam, 1> plane;
  EXPECT_NO_THROW(plane.alloc(0, 7));
  EXPECT_EQ(plane.size, ImgSize(0, 7));
  EXPECT_EQ(plane.data, nullptr);
  EXPECT_EQ(plane.step, 0);
  ImgBufP3<TypeParam> image;
  EXPECT_NO_THROW(image.alloc(0, 7));
  EXPECT_EQ(image.size, ImgSize(0, 7));
  EXPECT_EQ(image.plane[0], nullptr);
  EXPECT_EQ(image.step, 0);
  // A second allocation replaces the first (released, not leaked) at the new size.
  plane.alloc(5, 3);
  plane.alloc(6, 2);
  EXPECT_EQ(plane.size, ImgSize(6, 2));
  EXPECT_NE(plane.data, nullptr);
}

// The block starts 3 columns left of the plane and 2 rows above it, so block sample (3, 2) is
// plane sample (0, 0), and whatever lies before it repeats column 0 or row 0.
TYPED_TEST(PlaneBlocks, BlockAboveAndLeftOfThePlaneRepeatsItsFirstCopiedRowAndColumn) {
  using T = TypeParam;
  const ImgBuf<T, 1> src = patterned<T>(100, 100);
  // this-> is needed because the fixture is a base that depends on the type parameter; a bare
  // kSentinel would not be found.
  ImgBuf<T, 1> block = filled<T>(10, 10, this->kSentinel);
  ASSERT_TRUE(getBlock(src, -3, -2, block));
  for (int i = 0; i < 10; ++i) {
    for (int j = 0; j < 10; ++j) {
      const int sx = j < 3 ? 0 : j - 3;
      const int sy = i < 2 ? 0 : i - 2;
      ASSERT_EQ(block.at(j, i), src.at(sx, sy)) << "row " << i << " column " << j;
    }
  }
}

// getBlock follows the AboveLastRow rule. Rows 95 to 104 are asked for, past the end at 99, so
// block rows 4 to 9 repeat row 98, not 99.
TYPED_TEST(PlaneBlocks, BottomOverhangStopsAboveTheLastRow) {
  using T = TypeParam;
  const ImgBuf<T, 1> src = patterned<T>(100, 100);
  ImgBuf<T, 1> block = filled<T>(10, 10, this->kSentinel);
  ASSERT_TRUE(getBlock(src, 20, 95, block));
  for (int i = 0; i < 10; ++i) {
    const int sy = i < 4 ? 95 + i : 98;  // rows 95..98 copied, row 99 never
    for (int j = 0; j < 10; ++j) ASSERT_EQ(block.at(j, i), src.at(20 + j, sy)) << "row " << i;
  }
}

// Columns have no counterpart of the bottom rule: 95 to 99 are all copied, and block columns 5 to
// 9 repeat column 99.
TYPED_TEST(PlaneBlocks, RightOverhangCopiesEveryColumnLeft) {
  using T = TypeParam;
  const ImgBuf<T, 1> src = patterned<T>(100, 100);
  ImgBuf<T, 1> block = filled<T>(10, 4, this->kSentinel);
  ASSERT_TRUE(getBlock(src, 95, 20, block));
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 10; ++j) ASSERT_EQ(block.at(j, i), src.at(j < 5 ? 95 + j : 99, 20 + i));
  }
}

// A block starting on row 29 of 30 has no row above the last one to copy, so the last row itself
// fills all five block rows.
TYPED_TEST(PlaneBlocks, BlockOnTheLastRowCopiesThatRow) {
  using T = TypeParam;
  const ImgBuf<T, 1> src = patterned<T>(30, 30);
  ImgBuf<T, 1> block = filled<T>(6, 5, this->kSentinel);
  ASSERT_TRUE(getBlock(src, 3, 29, block));
  for (int i = 0; i < 5; ++i) {
    for (int j = 0; j < 6; ++j) ASSERT_EQ(block.at(j, i), src.at(3 + j, 29));
  }
  const ImgBuf<T, 1> oneRow = patterned<T>(30, 1);
  ASSERT_TRUE(getBlock(oneRow, -2, -1, block));
  for (int i = 0; i < 5; ++i) {
    for (int j = 0; j < 6; ++j) ASSERT_EQ(block.at(j, i), oneRow.at(j < 2 ? 0 : j - 2, 0));
  }
}

struct MissCase {
  int x;
  int y;
};

TYPED_TEST(PlaneBlocks, BlockMissingThePlaneIsRefusedUnwritten) {
  using T = TypeParam;
  const ImgBuf<T, 1> src = patterned<T>(40, 30);
  // Column 40 is the first one past the right edge, and a block of width 8 at -8 ends just before
  // column 0. The last two origins lie far away.
  for (const MissCase c : {MissCase{40, 0}, MissCase{-8, 0}, MissCase{0, 30}, MissCase{0, -6}, MissCase{-100, -100},
                           MissCase{1 << 30, 0}}) {
    ImgBuf<T, 1> block = filled<T>(8, 6, this->kSentinel);
    EXPECT_FALSE(getBlock(src, c.x, c.y, block)) << c.x << "," << c.y;
    EXPECT_TRUE(samePlanes(block, filled<T>(8, 6, this->kSentinel)));
  }
  ImgBuf<T, 1> block = filled<T>(8, 6, this->kSentinel);
  EXPECT_TRUE(getBlock(src, -7, -5, block));  // one row and one column overlap
  EXPECT_EQ(block.at(0, 0), src.at(0, 0));
}

// Offset 0 reads frame rows 4, 6, 8 and so on; offset 2 starts at 6, so its line i is line i + 1
// of the other block.
TYPED_TEST(PlaneBlocks, FieldOffsetTwoIsOffsetZeroOneFieldRowLower) {
  using T = TypeParam;
  const ImgBuf<T, 1> src = patterned<T>(40, 40);
  ImgBuf<T, 1> zero = filled<T>(8, 6, this->kSentinel);
  ImgBuf<T, 1> two = filled<T>(8, 6, this->kSentinel);
  ASSERT_TRUE(getFieldBlock(src.data, src.step, 40, 40, 4, 4, 0, zero));
  ASSERT_TRUE(getFieldBlock(src.data, src.step, 40, 40, 4, 4, 2, two));
  for (int i = 0; i < 6; ++i) {
    for (int j = 0; j < 8; ++j) {
      ASSERT_EQ(zero.at(j, i), src.at(4 + j, 4 + 2 * i));
      if (i < 5) { ASSERT_EQ(two.at(j, i), zero.at(j, i + 1)); }
    }
  }
}

// With offset 1 and y = -4 the block asks for frame rows -3, -1, 1, 3 and on; the first two repeat
// row 1, the field's own first row, not row 0.
TYPED_TEST(PlaneBlocks, FieldBlockMarginsReplicateTheFieldsRows) {
  using T = TypeParam;
  const ImgBuf<T, 1> src = patterned<T>(20, 20);
  ImgBuf<T, 1> top = filled<T>(6, 8, this->kSentinel);
  ASSERT_TRUE(getFieldBlock(src.data, src.step, 20, 20, -2, -4, 1, top));
  for (int i = 0; i < 8; ++i) {
    const int frameRow = 1 + 2 * (i < 2 ? 0 : i - 2);  // two field rows above the frame
    for (int j = 0; j < 6; ++j) ASSERT_EQ(top.at(j, i), src.at(j < 2 ? 0 : j - 2, frameRow));
  }
  ImgBuf<T, 1> bottom = filled<T>(6, 8, this->kSentinel);
  ASSERT_TRUE(getFieldBlock(src.data, src.step, 20, 20, 16, 10, 1, bottom));
  for (int i = 0; i < 8; ++i) {
    const int frameRow = 11 + 2 * (i < 5 ? i : 4);  // rows 11 .. 19: the last row is the field's
    for (int j = 0; j < 6; ++j) ASSERT_EQ(bottom.at(j, i), src.at(j < 4 ? 16 + j : 19, frameRow));
  }
}

TYPED_TEST(PlaneBlocks, FieldBlockMissingTheFrameIsRefused) {
  using T = TypeParam;
  const ImgBuf<T, 1> src = patterned<T>(20, 20);
  ImgBuf<T, 1> block = filled<T>(6, 4, this->kSentinel);
  // The first frame row is y plus the field offset: 19 + 1 = 20 is already below the last row, 19.
  // From -8 the four lines are rows -8, -6, -4 and -2, all above the frame.
  EXPECT_FALSE(getFieldBlock(src.data, src.step, 20, 20, 0, 19, 1, block));
  EXPECT_FALSE(getFieldBlock(src.data, src.step, 20, 20, 0, 20, 0, block));
  EXPECT_FALSE(getFieldBlock(src.data, src.step, 20, 20, 0, -8, 0, block));
  EXPECT_FALSE(getFieldBlock(src.data, src.step, 20, 20, 20, 0, 0, block));
  EXPECT_FALSE(getFieldBlock(src.data, src.step, 20, 20, 0, 0, -1, block));
  EXPECT_FALSE(getFieldBlock<T>(nullptr, src.step, 20, 20, 0, 0, 0, block));
  EXPECT_TRUE(samePlanes(block, filled<T>(6, 4, this->kSentinel)));
  EXPECT_TRUE(getFieldBlock(src.data, src.step, 20, 20, 0, 18, 1, block));  // row 19 alone
  EXPECT_EQ(block.at(0, 3), src.at(0, 19));
}

struct FieldPairCase {
  int parity;
  int firstRow;  // first and last frame rows written
  int lastRow;
};

// Line k of cur goes to row 2k + parity and line k of miss to the row below it. Each image has
// five lines, but just four pairs are written: rows 0 to 7 for parity 0, rows 1 to 8 for parity 1.
// The fifth pair would reach the last row or go past it.
TYPED_TEST(PlaneBlocks, FieldPairOverAWholeFrameLeavesTheBottomRows) {
  using T = TypeParam;
  constexpr int W = 6;
  constexpr int H = 10;
  // cur holds 0 to 45 and miss 100 to 145, so a sample tells its image, line and column, also in 8
  // bits.
  const ImgBuf<T, 1> cur = makePlane<T>(W, H / 2, [](int x, int y) { return static_cast<T>(10 * y + x); });
  const ImgBuf<T, 1> miss = makePlane<T>(W, H / 2, [](int x, int y) { return static_cast<T>(100 + 10 * y + x); });
  for (const FieldPairCase c : {FieldPairCase{0, 0, H - 3}, FieldPairCase{1, 1, H - 2}}) {
    ImgBuf<T, 1> out = filled<T>(W, H, this->kSentinel);
    ASSERT_TRUE(writeFieldPair(cur, miss, 0, 0, out.data, out.step, H, 0, 0, W, H, c.parity));
    for (int row = 0; row < H; ++row) {
      for (int x = 0; x < W; ++x) {
        T expected = this->kSentinel;
        if (row >= c.firstRow && row <= c.lastRow) {
          const int line = (row - c.parity) / 2;
          expected = (row - c.parity) % 2 == 0 ? cur.at(x, line) : miss.at(x, line);
        }
        ASSERT_EQ(out.at(x, row), expected) << "parity " << c.parity << " row " << row;
      }
    }
  }
}

TYPED_TEST(PlaneBlocks, FieldPairStaysInsideItsImagesAndTheFrame) {
  using T = TypeParam;
  const ImgBuf<T, 1> cur = filled<T>(4, 2, T(1));
  const ImgBuf<T, 1> miss = filled<T>(4, 2, T(2));
  ImgBuf<T, 1> out = filled<T>(8, 12, this->kSentinel);
  // Asks for 6 lines of each and 8 columns: the images hold 2 lines of 4 columns from (1, 1).
  ASSERT_TRUE(writeFieldPair(cur, miss, 1, 1, out.data, out.step, 12, 2, 0, 8, 12, 0));
  // Starting at (1, 1) leaves three columns and one line in each image. Placed at column 2, they
  // cover columns 2 to 4 of row 0 for cur and of row 1 for miss.
  for (int row = 0; row < 12; ++row) {
    for (int x = 0; x < 8; ++x) {
      const bool written = row == 0 && x >= 2 && x < 5;
      const bool missing = row == 1 && x >= 2 && x < 5;
      ASSERT_EQ(out.at(x, row), written ? T(1) : (missing ? T(2) : this->kSentinel)) << row << "," << x;
    }
  }
  // A start above the frame or a null target is refused with false, whereas a frame too low for a
  // line succeeds and writes nothing.
  EXPECT_FALSE(writeFieldPair(cur, miss, 0, 0, out.data, out.step, 12, 0, -2, 4, 4, 0));
  EXPECT_FALSE(writeFieldPair<T>(cur, miss, 0, 0, nullptr, out.step, 12, 0, 0, 4, 4, 0));
  // Frames too low for a line of that field take none; rows below a frame are never written.
  ImgBuf<T, 1> tiny = filled<T>(4, 3, this->kSentinel);
  // tiny has three rows while the calls state heights of one and two, so a write below the stated
  // frame would still land in the plane and show.
  ASSERT_TRUE(writeFieldPair(cur, miss, 0, 0, tiny.data, tiny.step, 1, 0, 0, 4, 4, 0));
  ASSERT_TRUE(writeFieldPair(cur, miss, 0, 0, tiny.data, tiny.step, 2, 0, 0, 4, 4, 1));
  EXPECT_TRUE(samePlanes(tiny, filled<T>(4, 3, this->kSentinel)));
}

// Splits a plane of twice the phase size into its four phases, row parity first.
template <class T>
struct Phases {
  ImgBuf<T, 1> p[2][2];  // [row parity][column parity]
  // Sample (x, y) of p[r][c] is sample (2x + c, 2y + r) of the whole: p[1][0] at (3, 2) comes from
  // column 6, row 5. Halving is integer division, so whole needs even sides.
  Phases(const ImgBuf<T, 1>& whole) {
    for (int r = 0; r < 2; ++r) {
      for (int c = 0; c < 2; ++c) {
        p[r][c] = makePlane<T>(whole.width() / 2, whole.height() / 2,
                               [&](int x, int y) { return whole.at(2 * x + c, 2 * y + r); });
      }
    }
  }
};

TYPED_TEST(PlaneBlocks, MergingTheFourPhasesRebuildsThePlane) {
  using T = TypeParam;
  const ImgBuf<T, 1> whole = patterned<T>(26, 18);
  const Phases<T> ph(whole);
  // One column and one row larger than the merged 26 x 18, so that a write past either edge would
  // hit a sentinel.
  ImgBuf<T, 1> merged = filled<T>(27, 19, this->kSentinel);
  ASSERT_EQ(mergePolyphase(ph.p[0][0], ph.p[0][1], ph.p[1][0], ph.p[1][1], merged), 1);
  for (int y = 0; y < 19; ++y) {
    for (int x = 0; x < 27; ++x) {
      ASSERT_EQ(merged.at(x, y), x < 26 && y < 18 ? whole.at(x, y) : this->kSentinel) << x << "," << y;
    }
  }
  // The same plane block by block (blocks of 5 x 4 phase samples, the last ones cut).
  ImgBuf<T, 1> tiled = filled<T>(26, 18, this->kSentinel);
  // Origins count phase samples, in source and target alike. Blocks start at x 0, 5, 10 and y 0,
  // 4, 8, so the last ones keep 3 columns or 1 row.
  for (int y = 0; y < 9; y += 4) {
    for (int x = 0; x < 13; x += 5) {
      ASSERT_EQ(mergePolyphaseBlock(ph.p[0][0], ph.p[0][1], ph.p[1][0], ph.p[1][1], x, y, tiled, x, y, 5, 4), 1);
    }
  }
  EXPECT_TRUE(samePlanes(tiled, whole));
}

TYPED_TEST(PlaneBlocks, MergeRefusesATargetTooSmallOrAShortPhase) {
  using T = TypeParam;
  const Phases<T> ph(patterned<T>(20, 16));
  // Phases of 10 x 8 need a 20 x 16 target. One row or column less refuses the whole merge; the
  // part that would fit isn't written either.
  for (const ImgSize s : {ImgSize(20, 15), ImgSize(19, 16)}) {
    ImgBuf<T, 1> target = filled<T>(s.width, s.height, this->kSentinel);
    EXPECT_EQ(mergePolyphase(ph.p[0][0], ph.p[0][1], ph.p[1][0], ph.p[1][1], target), 0);
    EXPECT_TRUE(samePlanes(target, filled<T>(s.width, s.height, this->kSentinel)));
  }
  const ImgBuf<T, 1> shortPhase = patterned<T>(10, 7);
  ImgBuf<T, 1> target = filled<T>(20, 16, this->kSentinel);
  EXPECT_EQ(mergePolyphase(ph.p[0][0], ph.p[0][1], shortPhase, ph.p[1][1], target), 0);
  EXPECT_TRUE(samePlanes(target, filled<T>(20, 16, this->kSentinel)));
}

struct BlockOrigin {
  int x;
  int y;
};

TYPED_TEST(PlaneBlocks, BlockMergeRefusesAnOriginOutsideTheTarget) {
  using T = TypeParam;
  const Phases<T> ph(patterned<T>(20, 16));
  // The origin is in phase samples, so 10 and 8 stand for target column 20 and row 16, the first
  // ones outside.
  for (const BlockOrigin o : {BlockOrigin{-1, 0}, BlockOrigin{0, -1}, BlockOrigin{10, 0}, BlockOrigin{0, 8}}) {
    ImgBuf<T, 1> target = filled<T>(20, 16, this->kSentinel);
    EXPECT_EQ(mergePolyphaseBlock(ph.p[0][0], ph.p[0][1], ph.p[1][0], ph.p[1][1], 0, 0, target, o.x, o.y, 4, 4), 0);
    EXPECT_TRUE(samePlanes(target, filled<T>(20, 16, this->kSentinel)));
  }
}

// 32 bytes a row: a write past a row's end would land in the next row.
TYPED_TEST(PlaneBlocks, BlockMergeAtTheRightEdgeWritesExactlyTheColumnsInside) {
  using T = TypeParam;
  constexpr int TW = 32 / static_cast<int>(sizeof(T));
  constexpr int PW = TW / 2;
  const Phases<T> ph(patterned<T>(TW, 8));
  struct Case {
    int x;
    int w;
  };
  // The first block ends exactly at the phase's right edge; the second asks for 4 columns where 2
  // are left and is cut, yet still returns 1.
  for (const Case c : {Case{PW - 4, 4}, Case{PW - 2, 4}}) {
    ImgBuf<T, 1> target = filled<T>(TW, 8, this->kSentinel);
    ASSERT_EQ(mergePolyphaseBlock(ph.p[0][0], ph.p[0][1], ph.p[1][0], ph.p[1][1], c.x, 1, target, c.x, 1, c.w, 2), 1);
    const Phases<T> reference(patterned<T>(TW, 8));
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < TW; ++x) {
        // No right limit is needed, since both blocks reach the target's last column. Phase rows 1
        // and 2 become target rows 2 to 5.
        const bool inside = x >= 2 * c.x && y >= 2 && y < 6;
        const T expected = inside ? reference.p[y % 2][x % 2].at(x / 2, y / 2) : this->kSentinel;
        ASSERT_EQ(target.at(x, y), expected) << "x " << x << " y " << y;
      }
    }
    EXPECT_NE(target.at(TW - 1, 2), this->kSentinel);  // the last column (phases 01, 11)
  }
}

}  // namespace
