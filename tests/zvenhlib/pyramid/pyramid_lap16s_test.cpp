// The fixed-point Laplacian pyramid: exact round trips for 1..7 levels, level sizes, the
// band pattern of a constant plane, reduce and expand against scalar references (also in
// strips and on several threads), expandLevel, foldLevel, refused and shortened builds.
#include "zvenhlib/pyramid/pyramid_lap16s.h"

#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "tests/support/param_names.h"
#include "testkit/photo_plane.h"

namespace {

using Plane = std::unique_ptr<GIMG<short>>;

// Calls f row by row from left to right, an order that randomPlane needs for its seeds to be
// repeatable. The cast does not saturate, so f must stay within 16 bits.
Plane makePlane(int w, int h, const std::function<int(int, int)>& f) {
  auto p = std::make_unique<GIMG<short>>(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) p->row(y)[x] = short(f(x, y));
  return p;
}

// Both limits are inclusive.
Plane randomPlane(int w, int h, unsigned seed, int low, int high) {
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> u(low, high);
  return makePlane(w, h, [&](int, int) { return u(rng); });
}

// A photograph's 8-bit luma at the engine's plane scale (x 128).
Plane photoPlane(const char* name, int x0, int y0, int w, int h) {
  // Luma is rounded to whole levels before scaling, so the largest sample is 255 x 128 = 32640,
  // which still fits a short.
  auto luma = zvtest::photoLuma(name, x0, y0, w, h, 255.f);
  return makePlane(w, h, [&](int x, int y) { return int(std::lround(luma->row(y)[x])) * 128; });
}

// The tests need a copy because the pyramid and reduce2xLap write the band into the plane they are
// given.
Plane copyOf(const GIMG<short>& p) {
  return makePlane(p.roiWidth, p.roiHeight, [&](int x, int y) { return p.row(y)[x]; });
}

bool samePlane(const GIMG<short>& a, const GIMG<short>& b) {
  if (a.roiWidth != b.roiWidth || a.roiHeight != b.roiHeight) return false;
  for (int y = 0; y < a.roiHeight; ++y)
    if (!std::equal(a.row(y), a.row(y) + a.roiWidth, b.row(y))) return false;
  return true;
}

// The subtraction is done in int, so even samples at opposite limits do not overflow. b must be at
// least as large as a.
int maxAbsDiff(const GIMG<short>& a, const GIMG<short>& b) {
  int m = 0;
  for (int y = 0; y < a.roiHeight; ++y)
    for (int x = 0; x < a.roiWidth; ++x) m = std::max(m, std::abs(a.row(y)[x] - b.row(y)[x]));
  return m;
}

// A sample at either limit may have lost what lay beyond it, and then no collapse could restore
// the plane exactly. A value that reaches the limit without clamping counts too.
bool anyClamped(const GIMG<short>& p) {
  for (int y = 0; y < p.roiHeight; ++y)
    for (int x = 0; x < p.roiWidth; ++x)
      if (p.row(y)[x] == 32767 || p.row(y)[x] == -32768) return true;
  return false;
}

// ---- scalar references ----

short sat16(std::int64_t v) { return short(std::clamp<std::int64_t>(v, -32768, 32767)); }

std::int64_t roundHalfEven(std::int64_t num, std::int64_t den) {
  std::int64_t q = num / den, r = num % den;
  // C++ division truncates towards zero, so a negative remainder is turned into a floor first.
  // -6144 / 4096 gives q = -1, r = -2048, which becomes q = -2, r = 2048: a tie with q even, so
  // the result stays -2, just as +6144 gives 2.
  if (r < 0) {
    r += den;
    --q;
  }
  if (2 * r > den || (2 * r == den && (q & 1))) ++q;
  return q;
}

// Expansion of coarse to fine's size, straight from the definition.
Plane referenceExpand(const GIMG<short>& coarse, int w, int h) {
  // A coarse plane wider than half the fine one is cut: for w = 83 and 42 coarse columns only 41
  // are used. For odd w = 257 and 128 columns, all 128 are.
  const int cols = w < 2 * coarse.roiWidth ? w / 2 : coarse.roiWidth;
  const int rows = h < 2 * coarse.roiHeight ? h / 2 : coarse.roiHeight;
  auto z = [&](int zy, int zx) -> std::int64_t {  // zero-inserted frame
    // Coarse sample (r, c) sits at (2r + 2, 2c + 2), which centres the 5 x 5 window of fine sample
    // (2r, 2c) on it. Places between samples and beyond the coarse plane count as zero; the border
    // is not repeated.
    if (zy < 2 || zx < 2 || (zy - 2) % 2 || (zx - 2) % 2) return 0;
    const int r = (zy - 2) / 2, c = (zx - 2) / 2;
    return r < rows && c < cols ? coarse.row(r)[c] : 0;
  };
  return makePlane(w, h, [&](int x, int y) {
    std::int64_t s = 0;
    for (int i = 0; i < 5; ++i)
      for (int j = 0; j < 5; ++j) s += std::int64_t(kPyramidKernel16s[5 * i + j]) * z(y + i, x + j);
    // The divisor is a quarter of the reduction's 2^14, because only about one tap in four meets a
    // coarse sample.
    return sat16(roundHalfEven(s, 4096));
  });
}

Plane referenceReduce(const GIMG<short>& fine, int cw, int ch) {
  const int w = fine.roiWidth, h = fine.roiHeight;
  // The window is centred on fine sample (2c, 2r), and its indices are clamped, so the border is
  // repeated here, unlike in the expansion: for c = 0 the first three taps all read column 0.
  return makePlane(cw, ch, [&](int c, int r) {
    std::int64_t s = 0;
    for (int i = 0; i < 5; ++i)
      for (int j = 0; j < 5; ++j)
        s += std::int64_t(kPyramidKernel16s[5 * i + j]) *
             fine.row(std::clamp(2 * r + i - 2, 0, h - 1))[std::clamp(2 * c + j - 2, 0, w - 1)];
    // The shift rounds down, not to nearest, so a small negative sum gives -1, not 0.
    return int(s >> 14);
  });
}

struct ScopedThreads {
  // The old count is read in the initialiser, before the body changes it; the setting would
  // otherwise leak into later tests.
  explicit ScopedThreads(int n) : previous(omp_get_max_threads()) { omp_set_num_threads(n); }
  ~ScopedThreads() { omp_set_num_threads(previous); }
  int previous;
};

// ---------------- round trips ----------------

struct PlaneCase {
  std::string name;
  // A function and not a plane, so that photographs are loaded only when a case runs and each case
  // gets a fresh plane to overwrite.
  std::function<Plane()> make;
};

// GoogleTest finds this overload by argument type and prints the name in place of the object's
// bytes.
void PrintTo(const PlaneCase& c, std::ostream* os) { *os << c.name; }

class PyramidLap16sRoundTrip : public ::testing::TestWithParam<std::tuple<PlaneCase, int>> {};

TEST_P(PyramidLap16sRoundTrip, CollapseGivesThePlaneBackSampleForSample) {
  const auto& [planeCase, n] = GetParam();
  Plane plane = planeCase.make();
  Plane original = copyOf(*plane);
  PyramidLap16s pyramid(plane.get(), n);
  // The count may be lower than asked: 300 x 70 stops at 6 of 7 levels. The loops below therefore
  // follow levels(), not n.
  ASSERT_GE(pyramid.levels(), 1);
  for (int k = 0; k < pyramid.levels(); ++k) ASSERT_FALSE(anyClamped(*pyramid.level(k))) << "band " << k;
  int expected = pyramid.levels();
  while (expected > 0) ASSERT_EQ(pyramid.collapseLevel(), --expected);
  // With no level left, a further call returns 0 and must not disturb the plane compared next.
  EXPECT_EQ(pyramid.collapseLevel(), 0);
  EXPECT_TRUE(samePlane(*plane, *original));
}

const PlaneCase kPlanes[] = {
    {"Photo", [] { return photoPlane("astronaut.png", 100, 60, 300, 256); }},
    {"PhotoOdd", [] { return photoPlane("chelsea.png", 10, 5, 301, 199); }},
    {"Random256", [] { return randomPlane(256, 256, 1, -10000, 10000); }},
    {"Random257", [] { return randomPlane(257, 257, 2, -10000, 10000); }},
    {"Random300x70", [] { return randomPlane(300, 70, 3, -10000, 10000); }},
};

// Range leaves out its end, so this runs 1 to 7 levels on each plane.
INSTANTIATE_TEST_SUITE_P(Planes, PyramidLap16sRoundTrip,
                         ::testing::Combine(::testing::ValuesIn(kPlanes), ::testing::Range(1, 8)),
                         zvtest::ParamName());

// ---------------- structure ----------------

TEST(PyramidLap16s, LevelSizesHalveWithTruncation) {
  Plane plane = randomPlane(257, 100, 4, -100, 100);
  PyramidLap16s pyramid(plane.get(), 3);
  ASSERT_EQ(pyramid.levels(), 3);
  // Level 0 is the caller's own plane, not a copy, which is why collapsing restores it in place.
  EXPECT_EQ(pyramid.level(0), plane.get());
  // An odd last row or column gets no coarse sample of its own: 257 becomes 128 and 25 becomes 12.
  const int widths[] = {257, 128, 64, 32}, heights[] = {100, 50, 25, 12};
  for (int k = 0; k <= 3; ++k) {
    EXPECT_EQ(pyramid.level(k)->roiWidth, widths[k]) << k;
    EXPECT_EQ(pyramid.level(k)->roiHeight, heights[k]) << k;
  }
  EXPECT_EQ(pyramid.level(4), nullptr);
  EXPECT_EQ(pyramid.level(-1), nullptr);
}

TEST(PyramidLap16s, EmptyLevelEndsTheBuild) {
  Plane plane = randomPlane(300, 70, 5, -1000, 1000);
  Plane original = copyOf(*plane);
  PyramidLap16s pyramid(plane.get(), 7);  // 70 -> 35, 17, 8, 4, 2, 1, then 0 rows
  EXPECT_EQ(pyramid.levels(), 6);
  EXPECT_EQ(pyramid.level(6)->roiHeight, 1);
  while (pyramid.collapseLevel() > 0) {
  }
  EXPECT_TRUE(samePlane(*plane, *original));

  Plane tiny = randomPlane(5, 3, 6, -1000, 1000);
  PyramidLap16s small(tiny.get(), 3);  // 2 x 1, then 1 x 0
  EXPECT_EQ(small.levels(), 1);
}

TEST(PyramidLap16s, MoreThanSevenLevelsBuildNothingAndNoLevelsKeepThePlane) {
  Plane plane = randomPlane(64, 64, 7, -1000, 1000);
  Plane original = copyOf(*plane);
  PyramidLap16s none(plane.get(), 8);
  // -1 marks a refused build and 0 a pyramid without reductions; only the latter has a level 0.
  EXPECT_EQ(none.levels(), -1);
  EXPECT_EQ(none.level(0), nullptr);
  GIMG<short> out(64, 64);
  // Each operation on a refused pyramid returns 0 and leaves the plane as it was.
  EXPECT_EQ(none.expandLevel(&out, 999), 0);
  EXPECT_EQ(none.collapseLevel(), 0);
  EXPECT_EQ(none.foldLevel(1), 0);
  EXPECT_TRUE(samePlane(*plane, *original));

  PyramidLap16s zero(plane.get(), 0);
  EXPECT_EQ(zero.levels(), 0);
  EXPECT_EQ(zero.level(0), plane.get());
  EXPECT_EQ(zero.collapseLevel(), 0);
  EXPECT_TRUE(samePlane(*plane, *original));
}

struct ConstantCase {
  std::string name;
  int w, h;
};

class PyramidLap16sConstant : public ::testing::TestWithParam<ConstantCase> {};

// The residual holds the constant; every band is 0 inside and positive on the first row
// and column and on the last 2 (even size) or 3 (odd size) rows and columns, where the
// zero frame of the expansion falls short of the constant.
TEST_P(PyramidLap16sConstant, BandsVanishInsideTheirFrame) {
  const ConstantCase c = GetParam();
  const int v = 12000;
  Plane plane = makePlane(c.w, c.h, [&](int, int) { return v; });
  PyramidLap16s pyramid(plane.get(), 3);
  ASSERT_EQ(pyramid.levels(), 3);
  const GIMG<short>& residual = *pyramid.level(3);
  // Reduction repeats the border, so the constant survives in every sample, edges included.
  for (int y = 0; y < residual.roiHeight; ++y)
    for (int x = 0; x < residual.roiWidth; ++x) ASSERT_EQ(residual.row(y)[x], v);
  for (int k = 0; k < 3; ++k) {
    const GIMG<short>& band = *pyramid.level(k);
    const int w = band.roiWidth, h = band.roiHeight;
    // At width 131 the last of 65 coarse columns lies on fine column 128, so columns 128 to 130
    // miss a neighbour; at width 128 it lies on 126, and only 126 and 127 do. Parity can change
    // from level to level (77, 38, 19), so the tail is worked out for each band.
    const int tailX = w % 2 ? 3 : 2, tailY = h % 2 ? 3 : 2;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const bool frame = x == 0 || y == 0 || x >= w - tailX || y >= h - tailY;
        if (frame)
          ASSERT_GT(band.row(y)[x], 0) << "level " << k << " at " << x << "," << y;
        else
          ASSERT_EQ(band.row(y)[x], 0) << "level " << k << " at " << x << "," << y;
      }
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, PyramidLap16sConstant,
                         ::testing::Values(ConstantCase{"Even", 128, 96}, ConstantCase{"Odd", 131, 101},
                                           ConstantCase{"Mixed", 150, 77}),
                         zvtest::ParamName());

// ---------------- the two operations ----------------

TEST(PyramidLap16s, ExpandRunsInStripsFrom32RowsWithTheSamplesOfOnePass) {
  // The strips are a quarter of the rows each, and the last takes the remainder: 70 / 4 = 17,
  // leaving 19.
  EXPECT_EQ(expandStrips(70), (std::vector<int>{17, 17, 17, 19}));
  EXPECT_EQ(expandStrips(31), (std::vector<int>{31}));
  EXPECT_EQ(expandStrips(32), (std::vector<int>{8, 8, 8, 8}));
  // Small images run on the calling thread, the large one across the threads.
  const struct {
    // 31 and 32 rows lie on either side of the point where strips begin.
    int w, rows;
  } sizes[] = {{83, 31}, {83, 32}, {83, 70}, {613, 520}};
  for (const auto& size : sizes) {
    // Halves are rounded up, so an odd size offers one coarse row or column too many, which
    // expand2x has to ignore as the reference does.
    Plane coarse = randomPlane((size.w + 1) / 2, (size.rows + 1) / 2, 8, -32768, 32767);  // saturates somewhere
    const Plane reference = referenceExpand(*coarse, size.w, size.rows);
    for (int threads : {1, 4}) {
      ScopedThreads scope(threads);
      GIMG<short> fine(size.w, size.rows);
      expand2x(coarse.get(), &fine);
      EXPECT_TRUE(samePlane(fine, *reference)) << size.rows << " rows, " << threads << " threads";
    }
  }
}

TEST(PyramidLap16s, ExpandOfAConstantIsExactInside) {
  Plane coarse = makePlane(20, 15, [](int, int) { return -7001; });
  GIMG<short> fine(40, 30);
  expand2x(coarse.get(), &fine);
  // The bounds leave out the first row and column and the last two, where the zeros outside the
  // coarse plane pull the result towards 0.
  for (int y = 1; y < 28; ++y)
    for (int x = 1; x < 38; ++x) ASSERT_EQ(fine.row(y)[x], -7001) << x << "," << y;
}

TEST(PyramidLap16s, ReduceMatchesTheDefinitionAndLeavesTheBand) {
  const struct {
    int w, h;
  } sizes[] = {{77, 45}, {611, 517}};
  for (const auto& size : sizes)
    for (int threads : {1, 4}) {
      ScopedThreads scope(threads);
      Plane fine = randomPlane(size.w, size.h, 9, -20000, 20000);
      // reduce2xLap replaces fine with its band, so the references need the samples from before
      // the call.
      Plane original = copyOf(*fine);
      GIMG<short> coarse(size.w / 2, size.h / 2);
      reduce2xLap(fine.get(), &coarse);
      const Plane q = referenceReduce(*original, size.w / 2, size.h / 2);
      EXPECT_TRUE(samePlane(coarse, *q)) << size.w << " wide, " << threads << " threads";
      // The band is taken against the expansion of the already rounded coarse plane. Collapse adds
      // that same expansion back, so the rounding cancels and the round trip is exact unless a
      // band saturates.
      const Plane e = referenceExpand(*q, size.w, size.h);
      for (int y = 0; y < size.h; ++y)
        for (int x = 0; x < size.w; ++x)
          ASSERT_EQ(fine->row(y)[x], sat16(std::int64_t(original->row(y)[x]) - e->row(y)[x])) << x << "," << y;
    }
}

TEST(PyramidLap16s, ExpandLevelAddressesTheCoarsestLevelBy999) {
  Plane plane = randomPlane(64, 48, 10, -5000, 5000);
  PyramidLap16s pyramid(plane.get(), 3);
  GIMG<short> out(16, 12);  // level 2's size
  // The return value is the level whose size the output has, one finer than the level expanded: 3
  // gives 2.
  ASSERT_EQ(pyramid.expandLevel(&out, 999), 2);
  GIMG<short> direct(16, 12);
  expand2x(pyramid.level(3), &direct);
  EXPECT_TRUE(samePlane(out, direct));

  // One column too wide for level 2; the fill of 5 shows that a refused call writes nothing.
  GIMG<short> other(17, 12);
  for (int y = 0; y < 12; ++y) std::fill(other.row(y), other.row(y) + 17, short(5));
  EXPECT_EQ(pyramid.expandLevel(&other, 999), 0);
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 17; ++x) ASSERT_EQ(other.row(y)[x], 5);
  GIMG<short> level1(32, 24);
  EXPECT_EQ(pyramid.expandLevel(&level1, 2), 1);
  // Level 0 has no finer level to expand to.
  EXPECT_EQ(pyramid.expandLevel(&level1, 0), 0);
}

TEST(PyramidLap16s, FoldMovesABandUpAndCollapsesToThePlaneWithinRounding) {
  Plane plane = photoPlane("astronaut.png", 150, 120, 256, 200);
  Plane original = copyOf(*plane);
  PyramidLap16s pyramid(plane.get(), 3);
  Plane band0 = copyOf(*pyramid.level(0));
  // Only bands between the ends can be folded: level 0 has nothing finer to take it, and level 3
  // is the residual.
  EXPECT_EQ(pyramid.foldLevel(0), 0);
  EXPECT_EQ(pyramid.foldLevel(3), 0);
  EXPECT_TRUE(samePlane(*pyramid.level(0), *band0));
  ASSERT_EQ(pyramid.foldLevel(1), 3);
  // The folded band is left at zero, so a later collapse does not add it twice.
  for (int y = 0; y < pyramid.level(1)->roiHeight; ++y)
    for (int x = 0; x < pyramid.level(1)->roiWidth; ++x) ASSERT_EQ(pyramid.level(1)->row(y)[x], 0);
  while (pyramid.collapseLevel() > 0) {
  }
  const int diff = maxAbsDiff(*plane, *original);
  RecordProperty("fold_collapse_max_diff", diff);
  // Expansion rounds, so expanding a band apart from the rest can differ from expanding their sum:
  // 0.5 and 0.5 each round to 0, but together they give 1.
  EXPECT_LE(diff, 2);
}

}  // namespace
