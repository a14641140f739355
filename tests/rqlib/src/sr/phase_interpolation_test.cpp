// Polyphase interpolation against a per-sample reference written from the kernel tables
// (each tap of each table, the reach of each phase, rounding of ties to even, clipping
// instead of wrapping), the written regions, the bilinear phases and block doubling, and
// the refusals and small sources.
#include "sr/phase_interpolation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "tests/support/param_names.h"

namespace {

using U8 = unsigned char;

// The kernel of phase (a, b) (7 - a columns, 7 - b rows) and its divisor.
struct Kernel {
  // The divisor equals the sum of the taps, 1024 for three phases and 1028 for phase (1, 1), so a
  // constant source comes out unchanged.
  int w, h, divisor;
  std::vector<int> taps;
  // Row i and column j, with the taps stored row by row. The width must be this kernel's own w:
  // phases (1, 0) and (0, 1) both hold 42 taps but are 6 x 7 and 7 x 6.
  int at(int i, int j) const { return taps[size_t(i * w + j)]; }
};
Kernel kernelOf(int a, int b) {
  if (a == 0 && b == 0)
    return {7, 7, 1024, {0, 0, 1,   2,   1,   0,   0, 0, 2,   -6,  -23, -6, 2,   0, 1, -6, -18,
                         122, -18, -6, 1, 2, -23, 122, 724, 122, -23, 2, 1, -6, -18, 122, -18, -6,
                         1, 0, 2, -6, -23, -6, 2, 0, 0, 0, 1, 2, 1, 0, 0}};
  if (a == 1 && b == 0)
    return {6, 7, 1024, {0, 0, 2, 2, 0, 0, 1, 1, -18, -18, 1, 1, 4, -32, 67, 67, -32, 4, 5, -43, 500,
                         500, -43, 5, 4, -32, 67, 67, -32, 4, 1, 1, -18, -18, 1, 1, 0, 0, 2, 2, 0, 0}};
  if (a == 0 && b == 1)
    return {7, 6, 1024, {0, 1, 4, 5, 4, 1, 0, 0, 1, -32, -43, -32, 1, 0, 2, -18, 67, 500, 67, -18, 2,
                         2, -18, 67, 500, 67, -18, 2, 0, 1, -32, -43, -32, 1, 0, 0, 1, 4, 5, 4, 1, 0}};
  // Reached by anything but the three phases tested above, so callers must pass only 0 or 1 for a
  // and b.
  return {6, 6, 1028, {0, 2, 5, 5, 2, 0, 2, -12, -42, -42, -12, 2, 5, -42, 339, 339, -42, 5,
                       5, -42, 339, 339, -42, 5, 2, -12, -42, -42, -12, 2, 0, 2, 5, 5, 2, 0}};
}

template <class T>
int clampTo(double v) {
  // Any type other than U8 gets the signed 16-bit range. Rounding comes before the clamp and
  // relies on the default floating-point mode, in which nearbyint takes ties to even: 90.5 gives
  // 90 and 169.5 gives 170.
  const double lo = std::is_same_v<T, U8> ? 0 : -32768, hi = std::is_same_v<T, U8> ? 255 : 32767;
  return int(std::clamp(std::nearbyint(v), lo, hi));
}

// A source pattern: sample (x, y) of a w x h plane.
using Pattern = std::function<int(int x, int y)>;

template <class T>
ImgBuf<T, 1> planeOf(int w, int h, const Pattern& f) {
  // The pattern's value is cast to T without a clamp, so a pattern has to stay within the sample
  // type's range. An out-of-range value would change the source without any failure here.
  ImgBuf<T, 1> p;
  p.resize(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) p.at(x, y) = T(f(x, y));
  return p;
}
template <class T>
ImgBuf<T, 1> filled(int w, int h, int v) {
  return planeOf<T>(w, h, [v](int, int) { return v; });
}

// One case of the kernel check: a phase, a sample type and a source. The source is a function of
// position, so it does not depend on the plane size chosen by the check.
struct KernelRow {
  std::string name;
  bool wide;  // 16-bit samples
  int a, b;
  Pattern source;
};
class KernelPhaseTest : public ::testing::TestWithParam<KernelRow> {};

// Wide enough that the impulse at (9, 10) and its reach of three samples each way (columns 6 to
// 12, rows 7 to 13) stay inside the filtered interior, columns 3 to 16 and rows 3 to 19.
constexpr int kSide = 20;
// Marks target samples that must not be written. It fits both sample types.
constexpr int kSentinel = 77;

template <class T>
void checkKernelPhase(const KernelRow& row) {
  // The plane is 20 x 23, not square, so swapped width and height would show.
  const auto src = planeOf<T>(kSide, kSide + 3, row.source);
  // The target is two columns and one row larger than the source. The surplus must keep the
  // sentinel, which ties the written region to the source size and not to the target size.
  auto dst = filled<T>(kSide + 2, kSide + 4, kSentinel);
  ASSERT_EQ(interpolatePhase(src, dst, row.a, row.b), 1);
  const Kernel k = kernelOf(row.a, row.b);
  const int w = src.size.width, h = src.size.height;
  for (int y = 0; y < dst.size.height; ++y)
    for (int x = 0; x < dst.size.width; ++x) {
      int want = kSentinel;
      // The same border of three applies to the four phases. A six-tap phase starts at x - 2 and
      // would fit at x = 2, but the expected region still begins at 3; on the right each phase
      // reads up to x + 3, hence w - 4.
      if (x >= 3 && x <= w - 4 && y >= 3 && y <= h - 4) {
        // The sum is kept whole and divided once at the end, so only one rounding takes place.
        // Adding a to the column and b to the row drops the first column or row of the 7 x 7
        // window: for a = 1 the columns are x - 2 to x + 3, centred between x and x + 1.
        long sum = 0;
        for (int i = 0; i < k.h; ++i)
          for (int j = 0; j < k.w; ++j) sum += long(k.at(i, j)) * src.at(x - 3 + row.a + j, y - 3 + row.b + i);
        want = clampTo<T>(double(sum) / k.divisor);
      }
      ASSERT_EQ(int(dst.at(x, y)), want) << "at (" << x << ", " << y << ")";
    }
}

TEST_P(KernelPhaseTest, MatchesTheTableOverTheInteriorOnly) {
  if (GetParam().wide)
    checkKernelPhase<short>(GetParam());
  else
    checkKernelPhase<U8>(GetParam());
}

Pattern impulse(int v) {
  // With a single non-zero sample, each target sample shows one tap times v over the divisor, so a
  // misplaced or wrong tap appears by itself.
  return [v](int x, int y) { return x == 9 && y == 10 ? v : 0; };
}
Pattern randomPattern(int lo, int hi, unsigned seed) {
  // The values are drawn once and shared by copies of the pattern, so a position gives the same
  // value however often and in whatever order it is read. The table is 64 x 64: x and y must stay
  // below 64.
  auto values = std::make_shared<std::vector<int>>();
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> d(lo, hi);
  for (int i = 0; i < 64 * 64; ++i) values->push_back(d(rng));
  return [values](int x, int y) { return (*values)[size_t(y * 64 + x)]; };
}
Pattern stepAt10(int lo, int hi) {
  // The negative taps overshoot on both sides of the edge. In phase (0, 0) with 0 and 255, column
  // 11 gives 1051 x 255 / 1024 = 261.7, clipped to 255, and column 8 gives -27 x 255 / 1024 =
  // -6.7, clipped to 0.
  return [lo, hi](int x, int) { return x < 10 ? lo : hi; };
}

std::vector<KernelRow> kernelRows() {
  std::vector<KernelRow> rows;
  const int phases[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
  for (const auto& p : phases) {
    // The phase digits keep the names distinct across the loop, since gtest needs unique parameter
    // names within a suite.
    const std::string ph = "phase" + std::to_string(p[0]) + std::to_string(p[1]);
    // Every tap times 16 (exact): the table itself and the phase's reach.
    rows.push_back({ph + "_impulse16", true, p[0], p[1], impulse(16384)});
    // Quotients that are not whole, on the negative side: the centre tap of phase (0, 0) gives
    // -724000 / 1024 = -707.03, so -707.
    rows.push_back({ph + "_negative_impulse16", true, p[0], p[1], impulse(-1000)});
    rows.push_back({ph + "_random16", true, p[0], p[1], randomPattern(-32768, 32767, 5)});
    rows.push_back({ph + "_random8", false, p[0], p[1], randomPattern(0, 255, 6)});
    rows.push_back({ph + "_step8_clipped", false, p[0], p[1], stepAt10(0, 255)});
    rows.push_back({ph + "_constant8", false, p[0], p[1], [](int, int) { return 201; }});
    rows.push_back({ph + "_constant16", true, p[0], p[1], [](int, int) { return -3001; }});
  }
  // 724 x 128 / 1024 = 90.5: a tie, to the even 90 (-90.5 to -90, not away from zero).
  rows.push_back({"phase00_tie8", false, 0, 0, impulse(128)});
  // The same tie with signed samples, where negative taps stay visible: -23 x 128 / 1024 = -2.875
  // becomes -3, while the 8-bit case clips it to 0.
  rows.push_back({"phase00_tie16", true, 0, 0, impulse(128)});
  rows.push_back({"phase00_negative_tie16", true, 0, 0, impulse(-128)});
  // Phase (1, 1): 339 x 514 / 1028 = 169.5, to the even 170.
  rows.push_back({"phase11_tie16", true, 1, 1, impulse(514)});
  return rows;
}
INSTANTIATE_TEST_SUITE_P(Phases, KernelPhaseTest, ::testing::ValuesIn(kernelRows()), zvtest::ParamName());

TEST(PhaseInterpolation, ConstantSourceStaysConstantInEveryPhase) {
  // The expected values here do not come from kernelOf, so taps that fail to sum to their divisor
  // are caught even if the table above had the same mistake. Sample (8, 8) lies well inside the
  // filtered interior.
  for (int a = 0; a < 2; ++a)
    for (int b = 0; b < 2; ++b) {
      const auto src = filled<U8>(16, 16, 137);
      auto dst = filled<U8>(16, 16, 0);
      ASSERT_EQ(interpolatePhase(src, dst, a, b), 1);
      EXPECT_EQ(dst.at(8, 8), 137) << a << b;
      const auto src16 = filled<short>(16, 16, 30000);
      auto dst16 = filled<short>(16, 16, 0);
      ASSERT_EQ(interpolatePhase(src16, dst16, a, b), 1);
      EXPECT_EQ(dst16.at(8, 8), 30000) << a << b;
    }
}

TEST(PhaseInterpolation, ImpulseReachesTheStatedColumns) {
  const auto src = planeOf<short>(20, 20, impulse(16384));
  for (int a = 0; a < 2; ++a) {
    // With b = 0 the kernel has seven rows, so target row 10 sees the impulse through the middle
    // row, whose taps are all non-zero. The first and last non-zero columns therefore mark the
    // true reach.
    auto dst = filled<short>(20, 20, 0);
    interpolatePhase(src, dst, a, 0);
    // Start values outside the plane: if nothing is written, both expectations fail.
    int first = 99, last = -1;
    for (int x = 0; x < 20; ++x)
      if (dst.at(x, 10) != 0) first = std::min(first, x), last = std::max(last, x);
    // Column x sees the impulse when 9 lies in x - 3 + a to x + 3. That gives 6 to 12 for a = 0
    // and 6 to 11 for a = 1.
    EXPECT_EQ(first, 9 - 3);
    EXPECT_EQ(last, a == 0 ? 9 + 3 : 9 + 2);
  }
}

TEST(PhaseInterpolation, RefusesOtherPhasesAndSmallTargets) {
  const auto src = filled<U8>(16, 16, 10);
  auto dst = filled<U8>(16, 16, 5);
  EXPECT_EQ(interpolatePhase(src, dst, 2, 0), 0);
  EXPECT_EQ(interpolatePhase(src, dst, 0, -1), 0);
  EXPECT_EQ(interpolatePhaseBilinear(src, dst, 1, 2), 0);
  // One column narrower than the source, with the height still sufficient.
  auto small = filled<U8>(15, 16, 5);
  EXPECT_EQ(interpolatePhase(src, small, 1, 1), 0);
  EXPECT_EQ(interpolatePhaseBilinear(src, small, 1, 0), 0);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) ASSERT_EQ(dst.at(x, y), 5);
  // An interior sample, which would have become 10 had either call filtered.
  EXPECT_EQ(small.at(7, 7), 5);
}

// A source smaller than the kernel (or 2 x 2 for the bilinear phases) gives the source's
// own samples instead of leaving the target as it was.
TEST(PhaseInterpolation, SmallSourceIsCopied) {
  // Six columns would hold the six-tap kernels of a = 1, yet a copy is expected in those phases
  // too: the limit is seven whatever the phase. The values 10 x + y are distinct over this plane,
  // so a shifted copy would show.
  const auto src = planeOf<U8>(6, 9, [](int x, int y) { return 10 * x + y; });
  for (int a = 0; a < 2; ++a)
    for (int b = 0; b < 2; ++b) {
      auto dst = filled<U8>(6, 9, 0);
      ASSERT_EQ(interpolatePhase(src, dst, a, b), 1);
      for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 6; ++x) ASSERT_EQ(dst.at(x, y), 10 * x + y);
    }
  // Tall enough but only one column wide, so a single short dimension is enough to cause the copy.
  const auto line = planeOf<short>(1, 5, [](int, int y) { return y - 2; });
  auto dst = filled<short>(1, 5, 9);
  ASSERT_EQ(interpolatePhaseBilinear(line, dst, 1, 1), 1);
  for (int y = 0; y < 5; ++y) EXPECT_EQ(dst.at(0, y), y - 2);
}

TEST(PhaseInterpolation, ThreePlanesFilterEachPlane) {
  ImgBufP3<U8> src, dst;
  src.resize(14, 12);
  dst.resize(14, 12);
  dst.fill(U8(0));
  // A different seed for each plane, so that filtering one plane into another would be noticed.
  const Pattern f[3] = {randomPattern(0, 255, 1), randomPattern(0, 255, 2), randomPattern(0, 255, 3)};
  for (int k = 0; k < 3; ++k)
    for (int y = 0; y < 12; ++y)
      for (int x = 0; x < 14; ++x) src.at(k, x, y) = U8(f[k](x, y));
  ASSERT_EQ(interpolatePhase(src, dst, 1, 1), 1);
  for (int k = 0; k < 3; ++k) {
    const auto plane = planeOf<U8>(14, 12, f[k]);
    // Zero like the three-plane target, so the unfiltered border compares equal as well.
    auto want = filled<U8>(14, 12, 0);
    interpolatePhase(plane, want, 1, 1);
    for (int y = 0; y < 12; ++y)
      for (int x = 0; x < 14; ++x) ASSERT_EQ(dst.at(k, x, y), want.at(x, y)) << k;
  }
}

// ---- bilinear phases and block doubling -----------------------------------------------

int half(int p, int q) {
  const int s = p + q;
  // Adds one when the floored half is odd, which moves a tie up to the even value and leaves a
  // whole half as it is. 1 and 2: s = 3, floor 1 is odd, 4 >> 1 = 2. 100 and 201: s = 301, floor
  // 150 is even, result 150. 2 and 4: 7 >> 1 = 3.
  return (s + ((s >> 1) & 1)) >> 1;
}

struct BilinearRow {
  std::string name;
  bool wide;
  int a, b;
};
class BilinearPhaseTest : public ::testing::TestWithParam<BilinearRow> {};

template <class T>
void checkBilinear(int a, int b) {
  const int lo = std::is_same_v<T, U8> ? 0 : -32768, hi = std::is_same_v<T, U8> ? 255 : 32767;
  const auto src = planeOf<T>(11, 9, randomPattern(lo, hi, 9));
  auto dst = filled<T>(11, 9, kSentinel);
  ASSERT_EQ(interpolatePhaseBilinear(src, dst, a, b), 1);
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 11; ++x) {
      // Outside phase (0, 0), the last row and the last column both keep the sentinel, even where
      // the phase itself needs no neighbour in that direction: (1, 0) still leaves the last row
      // alone.
      int want = kSentinel;
      // Evaluated only after the edge test below, so the offsets of 1 never read past the source.
      const auto s = [&](int dx, int dy) { return int(src.at(x + dx, y + dy)); };
      if (a == 0 && b == 0)
        want = s(0, 0);
      else if (x < 10 && y < 8)
        want = b == 0 ? half(s(0, 0), s(1, 0)) : a == 0 ? half(s(0, 0), s(0, 1)) : half(half(s(0, 0), s(1, 0)), half(s(0, 1), s(1, 1)));
      ASSERT_EQ(int(dst.at(x, y)), want) << x << " " << y;
    }
}

TEST_P(BilinearPhaseTest, HalfSumsOverAllButTheLastRowAndColumn) {
  if (GetParam().wide)
    checkBilinear<short>(GetParam().a, GetParam().b);
  else
    checkBilinear<U8>(GetParam().a, GetParam().b);
}
INSTANTIATE_TEST_SUITE_P(Phases, BilinearPhaseTest,
                         ::testing::Values(BilinearRow{"copy8", false, 0, 0}, BilinearRow{"right8", false, 1, 0},
                                           BilinearRow{"below8", false, 0, 1}, BilinearRow{"diagonal8", false, 1, 1},
                                           BilinearRow{"copy16", true, 0, 0}, BilinearRow{"right16", true, 1, 0},
                                           BilinearRow{"below16", true, 0, 1}, BilinearRow{"diagonal16", true, 1, 1}),
                         zvtest::ParamName());

// Rows 0, 1 and 1, 1: the half-sum of 0 (0 and 1 round to the even 0) and 1 is 0.
TEST(PhaseInterpolation, BilinearDiagonalRoundsTwice) {
  const auto src = planeOf<U8>(2, 2, [](int x, int y) { return x == 0 && y == 0 ? 0 : 1; });
  auto dst = filled<U8>(2, 2, 9);
  interpolatePhaseBilinear(src, dst, 1, 1);
  // A single rounding of the mean 3 / 4 would give 1, so 0 proves that the two steps are rounded
  // separately.
  EXPECT_EQ(dst.at(0, 0), 0);
}

TEST(PhaseInterpolation, BilinearCopyResizesTheTarget) {
  const auto src = planeOf<short>(5, 4, [](int x, int y) { return x * y; });
  ImgBuf<short, 1> dst;
  ASSERT_EQ(interpolatePhaseBilinear(src, dst, 0, 0), 1);
  // Must hold before the next line reads (4, 3), because the target started without a size.
  ASSERT_EQ(dst.size, src.size);
  EXPECT_EQ(dst.at(4, 3), 12);
}

struct UpsampleRow {
  std::string name;
  bool wide;
  // Mode 1 doubles the rows only; mode 2 doubles rows and columns. Width and height measure the
  // source block, whose top left sample is (x, y).
  int mode, width, height, x, y;
};
class UpsampleTest : public ::testing::TestWithParam<UpsampleRow> {};

template <class T>
void checkUpsample(const UpsampleRow& row) {
  const int lo = std::is_same_v<T, U8> ? 0 : -32768, hi = std::is_same_v<T, U8> ? 255 : 32767;
  const auto src = planeOf<T>(12, 10, randomPattern(lo, hi, 21));
  // Large enough for mode 2 plus one spare column and row. In mode 1 only the first width columns
  // are written, so the rest must keep the sentinel.
  auto dst = filled<T>(2 * row.width + 1, 2 * row.height + 1, kSentinel);
  ASSERT_EQ(upsample2xBilinear(src, row.width, row.height, row.x, row.y, dst, row.mode), 1);
  for (int j = 0; j < dst.size.height; ++j)
    for (int i = 0; i < dst.size.width; ++i) {
      // Maps a target sample back to its source sample; the remainder of the division decides
      // between a copy and a half-sum.
      const int bi = i / (row.mode == 2 ? 2 : 1), bj = j / 2;
      const auto s = [&](int dx, int dy) { return int(src.at(row.x + bi + dx, row.y + bj + dy)); };
      int want = kSentinel;
      if (i < row.mode * row.width && j < 2 * row.height) {
        const bool oddColumn = row.mode == 2 && i % 2, oddRow = j % 2;
        if (!oddColumn && !oddRow) want = s(0, 0);
        if (oddColumn && !oddRow) want = half(s(0, 0), s(1, 0));
        if (!oddColumn && oddRow) want = half(s(0, 0), s(0, 1));
        // Each row is halved first, then the two results. The order matters because of the
        // rounding: 1 2 over 0 0 gives 2 and 0, hence 1, while halving the columns first gives 0
        // and 1, hence 0.
        if (oddColumn && oddRow) want = half(half(s(0, 1), s(1, 1)), half(s(0, 0), s(1, 0)));
      }
      ASSERT_EQ(int(dst.at(i, j)), want) << i << " " << j;
    }
}

TEST_P(UpsampleTest, DoublesTheBlock) {
  if (GetParam().wide)
    checkUpsample<short>(GetParam());
  else
    checkUpsample<U8>(GetParam());
}
// The blocks go up to the limit of the 12 x 10 source: one_sample8 at (10, 8) reads columns 10 and
// 11 and rows 8 and 9, and the 11 x 9 block in mode 2 uses the whole plane.
INSTANTIATE_TEST_SUITE_P(Blocks, UpsampleTest,
                         ::testing::Values(UpsampleRow{"rows8", false, 1, 7, 5, 2, 3},
                                           UpsampleRow{"rows_and_columns8", false, 2, 7, 5, 2, 3},
                                           UpsampleRow{"one_sample8", false, 2, 1, 1, 10, 8},
                                           UpsampleRow{"rows16", true, 1, 11, 9, 0, 0},
                                           UpsampleRow{"rows_and_columns16", true, 2, 11, 9, 0, 0}),
                         zvtest::ParamName());

// Rows 100 and 201 (the next source row 201): 100, 150 (150.5 to even), 201, 201.
TEST(PhaseInterpolation, UpsampleRowsRoundTiesToEven16Bit) {
  const auto src = planeOf<short>(3, 3, [](int, int y) { return y == 0 ? 100 : 201; });
  auto dst = filled<short>(2, 4, 0);
  ASSERT_EQ(upsample2xBilinear(src, 2, 2, 0, 0, dst, 1), 1);
  const int want[4] = {100, 150, 201, 201};
  // The last row averages source rows 1 and 2, so the block reads one row below itself.
  for (int j = 0; j < 4; ++j) EXPECT_EQ(dst.at(1, j), want[j]);
}

struct RefusedRow {
  std::string name;
  int mode, width, height, x, y, dstWidth, dstHeight;
};
class UpsampleRefusedTest : public ::testing::TestWithParam<RefusedRow> {};

TEST_P(UpsampleRefusedTest, WritesNothing) {
  const RefusedRow& row = GetParam();
  const auto src = filled<U8>(8, 8, 50);
  // Filled with 3 against a source of 50, so even one written sample would differ.
  auto dst = filled<U8>(row.dstWidth, row.dstHeight, 3);
  EXPECT_EQ(upsample2xBilinear(src, row.width, row.height, row.x, row.y, dst, row.mode), 0);
  for (int y = 0; y < row.dstHeight; ++y)
    for (int x = 0; x < row.dstWidth; ++x) ASSERT_EQ(dst.at(x, y), 3);
}
// Each case breaks one condition and has room otherwise. With an 8 x 8 source, no_row_below would
// need row 8 and no_column_right column 8. The last two targets are one short of the 8 columns or
// 8 rows to be written.
INSTANTIATE_TEST_SUITE_P(Cases, UpsampleRefusedTest,
                         ::testing::Values(RefusedRow{"mode0", 0, 2, 2, 0, 0, 8, 8},
                                           RefusedRow{"mode3", 3, 2, 2, 0, 0, 8, 8},
                                           RefusedRow{"no_row_below", 1, 4, 8, 0, 0, 8, 16},
                                           RefusedRow{"no_column_right", 2, 4, 4, 4, 0, 8, 8},
                                           RefusedRow{"negative_position", 1, 2, 2, -1, 0, 8, 8},
                                           RefusedRow{"target_too_narrow", 2, 4, 4, 0, 0, 7, 8},
                                           RefusedRow{"target_too_low", 1, 4, 4, 0, 0, 4, 7}),
                         zvtest::ParamName());

}  // namespace
