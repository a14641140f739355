// Single-frame 2x: the refinement pass against a per-sample reference (pair errors, the
// median, the weight table, the weighted mean in single precision), the neighbour clamp's
// tie rules, the course over the phases (sigma threshold, clamps once or twice, the region
// 6 samples in), small frames, the 16-bit weights, and quality on decimated photographs.
#include "sr/single_frame_2x.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "sr/phase_interpolation.h"
#include "tests/support/param_names.h"
#include "tests/support/photo_frames.h"
#include "tests/support/random_frames.h"

namespace {

using U8 = unsigned char;
using Frame = ImgBufP3<U8>;
using Frame16 = ImgBufP3<short>;

using zvtest::randomFrame;
using zvtest::copyOfFrame;
using zvtest::sameFrame;

// Halves the sum of two values, sending an odd sum to the even neighbour: 3 gives (3 + 1) >> 1 = 2
// and 5 gives 5 >> 1 = 2. An even sum is unaffected, since the added 1 is shifted out again. The
// reference needs this exact rule because the results are compared for equality.
int half(int p, int q) {
  const int s = p + q;
  return (s + ((s >> 1) & 1)) >> 1;
}

// The pairs of each phase, (g, c): A = S(x + g, y + c), B = S(x + a - g, y + b - c).
const std::vector<std::array<int, 2>>& pairsOf(int a, int b) {
  // The two samples of a pair mirror each other about (x + a/2, y + b/2), the position of the
  // phase. Each pair stands here once: its mirror (a - g, b - c) would fetch the same two samples
  // in swapped order and count them twice. Across the four lists the offsets of A and B stay
  // within -3 .. 4, inside the 6-sample margin of the region.
  static const std::vector<std::array<int, 2>> p00{{0, -1}, {1, -3}, {1, -2}, {1, -1}, {1, 0}, {1, 1},
                                                   {1, 2},  {1, 3},  {2, -3}, {2, -1}, {2, 1}, {2, 3},
                                                   {3, -2}, {3, -1}, {3, 1},  {3, 2}};
  static const std::vector<std::array<int, 2>> p10{{1, -3}, {1, -2}, {1, -1}, {1, 0}, {1, 1},  {1, 2}, {1, 3}, {2, -3},
                                                   {2, -1}, {2, 1},  {2, 3},  {3, -1}, {3, 1}, {4, -1}, {4, 1}};
  static const std::vector<std::array<int, 2>> p01{{0, 0}, {1, -3}, {1, -2}, {1, -1}, {1, 0}, {1, 1}, {1, 2}, {1, 3},
                                                   {1, 4}, {2, -1}, {2, 0},  {2, 1},  {2, 2}, {3, 0}, {3, 1}};
  static const std::vector<std::array<int, 2>> p11{{1, -3}, {1, -2}, {1, -1}, {1, 0}, {1, 1}, {1, 2},
                                                   {1, 3},  {1, 4},  {2, -2}, {2, 0}, {2, 1}, {2, 3},
                                                   {3, -1}, {3, 0},  {3, 1},  {3, 2}, {4, 0}, {4, 1}};
  // The lists hold 16, 15, 15 and 18 pairs for phases (0, 0), (1, 0), (0, 1) and (1, 1); the pass
  // must report the same number in its count.
  return a == 0 ? (b == 0 ? p00 : p01) : (b == 0 ? p10 : p11);
}

// 5 x 5 median of the interior of a W x H grid; the outer two rows and columns kept.
std::vector<int> median5(const std::vector<int>& e, int w, int h) {
  // Starting from a copy keeps the outer rows and columns, and leaves a grid with a side below 5
  // unchanged because the loops then never run.
  std::vector<int> m = e;
  for (int y = 2; y < h - 2; ++y)
    for (int x = 2; x < w - 2; ++x) {
      std::vector<int> v;
      // The window is read from e and not from m, so medians already written don't feed into later
      // ones.
      for (int j = -2; j <= 2; ++j)
        for (int i = -2; i <= 2; ++i) v.push_back(e[size_t((y + j) * w + x + i)]);
      // Of 25 values the one with 12 below it in sorted order is the median, so a partial sort up
      // to index 12 is enough.
      std::nth_element(v.begin(), v.begin() + 12, v.end());
      m[size_t(y * w + x)] = v[12];
    }
  return m;
}

// The pass sample by sample, the sums formed in single precision in the pass's order.
Frame refinedReference(const Frame& s, const Frame& p, int a, int b, const U8 (&table)[256], float own,
                       int medianType) {
  // The region starts 6 samples in on every side: a 30 x 26 frame gives an 18 x 14 grid, whose
  // entry (x, y) belongs to frame sample (6 + x, 6 + y).
  const int W = s.size.width - 12, H = s.size.height - 12;
  // Both sums start with the present sample at its own weight, so the interpolation takes part in
  // the mean like one more candidate. With own weight 0 the mean comes from the pairs alone.
  std::vector<float> acc[3], wsum(size_t(W * H), own);
  for (int q = 0; q < 3; ++q) {
    acc[q].resize(size_t(W * H));
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) acc[q][size_t(y * W + x)] = float(p.at(q, 6 + x, 6 + y)) * own;
  }
  for (const auto& gc : pairsOf(a, b)) {
    const int g = gc[0], c = gc[1];
    // The errors of a whole pair are gathered first, because the median needs the finished grid
    // before any weight is looked up.
    std::vector<int> e(size_t(W * H));
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) {
        // Errors come from luma alone; the weight found here is then applied to all three planes,
        // which keeps luma and chroma of a sample drawn from the same pairs.
        const int A = s.at(0, 6 + x + g, 6 + y + c), B = s.at(0, 6 + x + a - g, 6 + y + b - c);
        const int P = p.at(0, 6 + x, 6 + y);
        // Averages how far the pair disagrees with itself and how far it lies from the present
        // sample. With A = 100, B = 110, P = 90 that is half(10, 10 + 20) = 20. Capping the second
        // term at 255 keeps the result within 0 .. 255, the index range of the table.
        e[size_t(y * W + x)] = half(std::abs(A - B), std::min(255, std::abs(A - P) + std::abs(B - P)));
      }
    if (medianType == 3) e = median5(e, W, H);
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) {
        const int w = table[e[size_t(y * W + x)]];
        wsum[size_t(y * W + x)] += float(w);
        // The product is formed in integers, at most 255 x 255, and converted to float only for
        // the addition. Where the own weight has a fraction the sums can round, so changing the
        // order of the additions could change a result.
        for (int q = 0; q < 3; ++q)
          acc[q][size_t(y * W + x)] +=
              float(w * half(s.at(q, 6 + x + g, 6 + y + c), s.at(q, 6 + x + a - g, 6 + y + b - c)));
      }
  }
  // Samples outside the region and samples without any weight keep the value copied here.
  Frame out = copyOfFrame(p);
  for (int q = 0; q < 3; ++q)
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) {
        // The mean is taken by multiplying with the reciprocal, which can round differently from a
        // direct division. The zero test avoids dividing by zero when the own weight and every
        // table weight are 0.
        const float ws = wsum[size_t(y * W + x)];
        if (ws > 0)
          out.at(q, 6 + x, 6 + y) =
              U8(std::clamp(std::nearbyint(acc[q][size_t(y * W + x)] * (1.0f / ws)), 0.f, 255.f));
      }
  return out;
}

// One run of the pass. The own weight is given as a fraction of 255 and scaled up in the test, so
// 0.5 becomes 127.5. A median type of 3 turns the error median on in the reference, and 0 leaves
// it off.
struct RefineRow {
  std::string name;
  int a, b;
  float sigma, own;
  int medianType;
};
class RefinePhaseTest : public ::testing::TestWithParam<RefineRow> {};

TEST_P(RefinePhaseTest, FollowsTheWeightedPairMean) {
  const RefineRow& row = GetParam();
  // A smooth ramp with noise: pairs agree in places and not in others.
  Frame s = randomFrame<U8>(30, 26, 3, 0, 40);
  // The ramp adds 6 per column and 2 per row. For phase (1, 0) it alone separates the pair (4, 1)
  // by 6 x 7 + 2 x 2 = 46, but the pair (1, -3) by only 6 - 12 = -6, so one sample sees both large
  // and small errors.
  for (int y = 0; y < 26; ++y)
    for (int x = 0; x < 30; ++x) s.at(0, x, y) = U8(s.at(0, x, y) + 6 * x + 2 * y);
  Frame p;
  p.resize(s.size);
  p.fill(U8(0));
  // The interpolation has to be in p before the pass runs, since it enters both the pair errors
  // and the weighted sums.
  interpolatePhase(s, p, row.a, row.b);
  PhaseRefiner context(30, 26);
  fillPairWeightTable(context.table, row.sigma);
  context.ownWeight = 255.f * row.own;
  context.medianType = row.medianType;
  // The reference must be computed before the call below, because refinePhase rewrites p in place.
  const Frame want = refinedReference(s, p, row.a, row.b, context.table, context.ownWeight, row.medianType);
  ASSERT_EQ(refinePhase(context, s, p, row.a, row.b), 1);
  EXPECT_EQ(context.count, int(pairsOf(row.a, row.b).size()));
  // The comparison covers the whole frame, so it also fails if the pass touches the 6-sample
  // margin.
  for (int k = 0; k < 3; ++k)
    for (int y = 0; y < 26; ++y)
      for (int x = 0; x < 30; ++x) ASSERT_EQ(p.at(k, x, y), want.at(k, x, y)) << k << " at " << x << " " << y;
}

// The rows cover all four phases, with and without the median. The last one has a narrow table and
// no own weight, so its samples depend entirely on the pairs.
INSTANTIATE_TEST_SUITE_P(Passes, RefinePhaseTest,
                         ::testing::Values(RefineRow{"phase00_no_median", 0, 0, 12.f, 0.5f, 0},
                                           RefineRow{"phase10_median", 1, 0, 9.f, 0.3f, 3},
                                           RefineRow{"phase01_median", 0, 1, 20.f, 1.f, 3},
                                           RefineRow{"phase11_median", 1, 1, 6.f, 0.1f, 3},
                                           RefineRow{"phase11_no_own_weight", 1, 1, 3.f, 0.f, 0}),
                         zvtest::ParamName());

TEST(SingleFrame2x, RefinePhaseRefusesOtherPhases) {
  const Frame s = randomFrame<U8>(20, 20, 1, 0, 255);
  Frame p = copyOfFrame(s);
  PhaseRefiner context(20, 20);
  // Phase (2, 0) is none of the four half-sample positions; the pass must return 0 and leave p as
  // it was.
  EXPECT_EQ(refinePhase(context, s, p, 2, 0), 0);
  EXPECT_TRUE(sameFrame(p, s));
}

// Own weight 0 and every pair weight 0 (table all 0): no weight at all keeps the sample.
TEST(SingleFrame2x, SampleWithoutWeightKeepsItsValue) {
  const Frame s = randomFrame<U8>(24, 24, 2, 0, 255);
  // p is drawn independently of s, so a value taken from any pair would show up as a change.
  Frame p = randomFrame<U8>(24, 24, 3, 0, 255);
  const Frame before = copyOfFrame(p);
  // The weight table is deliberately not filled: the test relies on a new context holding zeros.
  // The pass still returns 1, since having nothing to weigh is no refusal.
  PhaseRefiner context(24, 24);
  context.ownWeight = 0.f;
  ASSERT_EQ(refinePhase(context, s, p, 1, 1), 1);
  EXPECT_TRUE(sameFrame(p, before));
}

TEST(SingleFrame2x, WeightTableJustAboveSigma01) {
  U8 t[256];
  // The smallest float above 0.1 is the narrowest sigma for which the course refines at all. There
  // only an error of 0 still weighs, and an error of 1 already counts for nothing.
  fillPairWeightTable(t, std::nextafter(0.1f, 1.f));
  EXPECT_EQ(t[0], 254);
  EXPECT_EQ(t[1], 0);
  fillPairWeightTable(t, 10.f);
  EXPECT_EQ(t[10], 93);  // trunc(254.999 / e)
  EXPECT_EQ(t[255], 0);
}

// ---- neighbour clamp --------------------------------------------------------------------

struct ClampRow {
  std::string name;
  int a, b;
  std::array<int, 4> neighbours;  // luma of R at (x, y), then (x + a, y + b) or the four
  int luma;
  int takes;  // the neighbour whose samples P takes; -1: unchanged
};
class ClampTest : public ::testing::TestWithParam<ClampRow> {};

template <class T>
void checkClamp(const ClampRow& row) {
  ImgBufP3<T> r, p;
  r.resize(7, 9);
  p.resize(7, 9);
  // P's chroma is 7 everywhere, while each neighbour in R gets chroma 10 + i and 20 + i. The
  // chroma therefore tells which neighbour was taken even when the lumas are equal.
  for (int k = 0; k < 3; ++k)
    for (int y = 0; y < 9; ++y)
      for (int x = 0; x < 7; ++x) r.at(k, x, y) = T(0), p.at(k, x, y) = T(k == 0 ? row.luma : 7);
  const int x = 3, y = 4;
  // For the diagonal phase the neighbours run (0, 0), (1, 0), (0, 1), (1, 1). For the others only
  // the first two entries are used, the second being (a, b), for example (0, 1) for the phase
  // below.
  const int dx[4] = {0, row.a && row.b ? 1 : row.a, 0, 1}, dy[4] = {0, row.a && row.b ? 0 : row.b, 1, 1};
  const int n = row.a && row.b ? 4 : 2;
  for (int i = 0; i < n; ++i) {
    r.at(0, x + dx[i], y + dy[i]) = T(row.neighbours[size_t(i)]);
    r.at(1, x + dx[i], y + dy[i]) = T(10 + i);
    r.at(2, x + dx[i], y + dy[i]) = T(20 + i);
  }
  // Only (3, 4) lies inside the margins of a 7 x 9 phase.
  clampToNeighbours(p, row.a, row.b, 3, 4, r);
  const int i = row.takes;
  // All three planes must come from the same neighbour; clamping the luma alone would leave chroma
  // 7 and fail the next two checks.
  EXPECT_EQ(int(p.at(0, x, y)), i < 0 ? row.luma : row.neighbours[size_t(i)]);
  EXPECT_EQ(int(p.at(1, x, y)), i < 0 ? 7 : 10 + i);
  EXPECT_EQ(int(p.at(2, x, y)), i < 0 ? 7 : 20 + i);
}

TEST_P(ClampTest, TakesTheBoundingNeighbour8Bit) { checkClamp<U8>(GetParam()); }
TEST_P(ClampTest, TakesTheBoundingNeighbour16Bit) { checkClamp<short>(GetParam()); }

// Above the range the greater neighbour is taken, below it the smaller one. On equal lumas the
// two-neighbour phases take the second when above and the first when below: luma 120 over {100,
// 100} gives neighbour 1, luma 80 gives neighbour 0. The diagonal phase takes the earliest of
// equal extremes. A luma equal to a bound counts as inside.
INSTANTIATE_TEST_SUITE_P(
    Cases, ClampTest,
    ::testing::Values(ClampRow{"right_overshoot_equal_takes_second", 1, 0, {100, 100, 0, 0}, 120, 1},
                      ClampRow{"right_undershoot_equal_takes_first", 1, 0, {100, 100, 0, 0}, 80, 0},
                      ClampRow{"right_above_greater_first", 1, 0, {110, 100, 0, 0}, 120, 0},
                      ClampRow{"right_below_smaller_second", 1, 0, {110, 100, 0, 0}, 90, 1},
                      ClampRow{"right_between_kept", 1, 0, {110, 100, 0, 0}, 105, -1},
                      ClampRow{"right_equal_bound_kept", 1, 0, {110, 100, 0, 0}, 110, -1},
                      ClampRow{"below_overshoot", 0, 1, {50, 60, 0, 0}, 61, 1},
                      ClampRow{"below_undershoot", 0, 1, {50, 60, 0, 0}, 49, 0},
                      ClampRow{"diagonal_ties_earliest_max", 1, 1, {30, 90, 90, 40}, 95, 1},
                      ClampRow{"diagonal_ties_earliest_min", 1, 1, {90, 30, 60, 30}, 10, 1},
                      ClampRow{"diagonal_inside_kept", 1, 1, {30, 90, 60, 40}, 90, -1},
                      ClampRow{"phase00_does_nothing", 0, 0, {100, 100, 0, 0}, 200, -1}),
    zvtest::ParamName());

// ---- the whole course -------------------------------------------------------------------

template <class T>
struct Phases {
  ImgBufP3<T> p[4];
  // The zero fill gives samples that nothing writes a known value, which expectInterpolations
  // matches with its own zero fill and the refusal test uses to detect writes.
  explicit Phases(const ImgSize& s) {
    for (auto& f : p) {
      f.resize(s);
      f.fill(T(0));
    }
  }
};

template <class T>
int run(const ImgBufP3<T>& src, Phases<T>& out, const float (&sigmas)[4], const float (&own)[4], int clampTwice) {
  if constexpr (std::is_same_v<T, U8>)
    return upscale2xSingleFrame8u(src, out.p[0], out.p[1], out.p[2], out.p[3], sigmas, own, clampTwice);
  else
    return upscale2xSingleFrame16s(src, out.p[0], out.p[1], out.p[2], out.p[3], sigmas, own, clampTwice);
}

// The index of a phase is a + 2b, so the output sample (x, y) of the doubled frame belongs to
// phase (x % 2) + 2 (y % 2).
constexpr int kPhase[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};

// With insideToo false only the margin is compared; the region is skipped and nothing is claimed
// about it.
template <class T>
void expectInterpolations(const ImgBufP3<T>& src, const Phases<T>& out, bool insideToo) {
  for (int p = 0; p < 4; ++p) {
    ImgBufP3<T> want;
    want.resize(src.size);
    want.fill(T(0));
    interpolatePhase(src, want, kPhase[p][0], kPhase[p][1]);
    for (int k = 0; k < 3; ++k)
      for (int y = 0; y < src.size.height; ++y)
        for (int x = 0; x < src.size.width; ++x) {
          // A side of 13 leaves the single coordinate 6 inside, while a side of 12 leaves none.
          const bool inside = x >= 6 && y >= 6 && x < src.size.width - 6 && y < src.size.height - 6;
          if (inside && !insideToo) continue;
          ASSERT_EQ(out.p[p].at(k, x, y), want.at(k, x, y)) << "phase " << p << " at " << x << " " << y;
        }
  }
}

struct SizeRow {
  std::string name;
  bool wide;
  int w, h;
  float sigma;
};
class SingleFrameInterpolationTest : public ::testing::TestWithParam<SizeRow> {};

// Sigmas at or below 0.1, or frames with a side below 13 (no region), leave every phase at
// its interpolation; larger sigmas change only the region 6 samples in.
TEST_P(SingleFrameInterpolationTest, KeepsTheInterpolationWhereNothingRefines) {
  const SizeRow& row = GetParam();
  const float sigmas[4] = {row.sigma, row.sigma, row.sigma, row.sigma}, own[4] = {0.5f, 0.5f, 0.5f, 0.5f};
  // The sigma test is strict, so the rows at exactly 0.1f expect the plain interpolation over the
  // whole frame.
  const bool refines = row.sigma > 0.1f && row.w >= 13 && row.h >= 13;
  if (row.wide) {
    const auto src = randomFrame<short>(row.w, row.h, 4, 0, 32767);
    Phases<short> out(src.size);
    // The course reports 1 even when no phase is refined, as with a frame too small to have a
    // region.
    ASSERT_EQ(run(src, out, sigmas, own, 1), 1);
    expectInterpolations(src, out, !refines);
  } else {
    const auto src = randomFrame<U8>(row.w, row.h, 4, 0, 255);
    Phases<U8> out(src.size);
    ASSERT_EQ(run(src, out, sigmas, own, 1), 1);
    expectInterpolations(src, out, !refines);
  }
}
INSTANTIATE_TEST_SUITE_P(Cases, SingleFrameInterpolationTest,
                         ::testing::Values(SizeRow{"sigma01_8bit", false, 30, 24, 0.1f},
                                           SizeRow{"sigma01_16bit", true, 30, 24, 0.1f},
                                           SizeRow{"refined_outside_kept_8bit", false, 30, 24, 8.f},
                                           SizeRow{"refined_outside_kept_16bit", true, 30, 24, 2000.f},
                                           SizeRow{"side12_8bit", false, 12, 40, 8.f},
                                           SizeRow{"side10_8bit", false, 40, 10, 8.f},
                                           SizeRow{"side11_16bit", true, 11, 11, 2000.f},
                                           SizeRow{"side5_8bit", false, 5, 5, 8.f}),
                         zvtest::ParamName());

// Every pair of equal samples has error 0 and the same value as the interpolation, so the weighted
// mean and the clamps must give back 90, 100 and 110 despite the rounding of the sums.
TEST(SingleFrame2x, ConstantFrameStaysConstant) {
  ImgBufP3<U8> src;
  src.resize(32, 28);
  src.fill({U8(90), U8(100), U8(110)});
  Phases<U8> out(src.size);
  const float sigmas[4] = {5, 5, 5, 5}, own[4] = {0.3f, 0.3f, 0.3f, 0.3f};
  run(src, out, sigmas, own, 1);
  for (int p = 0; p < 4; ++p)
    for (int k = 0; k < 3; ++k)
      for (int y = 3; y < 25; ++y)
        for (int x = 3; x < 29; ++x) ASSERT_EQ(out.p[p].at(k, x, y), 90 + 10 * k);
}

TEST(SingleFrame2x, RefusesOutputsSmallerThanTheSource) {
  const auto src = randomFrame<U8>(20, 20, 5, 0, 255);
  Phases<U8> out(src.size);
  // One row too few in a single output is enough for a refusal. Phase (0, 0) must then still hold
  // its zeros, which shows that the sizes are checked before that phase is written.
  out.p[2].resize(20, 19);
  out.p[2].fill(U8(0));
  const float sigmas[4] = {5, 5, 5, 5}, own[4] = {1, 1, 1, 1};
  EXPECT_EQ(run(src, out, sigmas, own, 1), 0);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) ASSERT_EQ(out.p[0].at(0, x, y), 0);
}

// After the last clamp every clamped phase lies within its neighbours in phase (0, 0);
// with one clamp the second pass may leave that range again.
template <class T>
int outsideNeighbourRange(const Phases<T>& out) {
  int outside = 0;
  const ImgSize s = out.p[0].size;
  // Phase (0, 0) supplies the bounds and is not clamped itself, so the count starts at phase 1.
  for (int p = 1; p < 4; ++p) {
    const int a = kPhase[p][0], b = kPhase[p][1];
    for (int y = 6; y < s.height - 6; ++y)
      for (int x = 6; x < s.width - 6; ++x) {
        std::vector<int> n{out.p[0].at(0, x, y), out.p[0].at(0, x + a, y + b)};
        if (a && b) n = {out.p[0].at(0, x, y), out.p[0].at(0, x + 1, y), out.p[0].at(0, x, y + 1), out.p[0].at(0, x + 1, y + 1)};
        const int v = out.p[p].at(0, x, y);
        // A value equal to a bound counts as inside, which agrees with the clamp leaving such a
        // value alone.
        outside += v > *std::max_element(n.begin(), n.end()) || v < *std::min_element(n.begin(), n.end());
      }
  }
  return outside;
}

template <class T>
void checkClampCount(int scale) {
  // At scale 128 the largest sample is 255 x 128 = 32640, which still fits a short. The sigma
  // grows by the same factor, so both depths run comparable cases.
  auto src = randomFrame<T>(40, 36, 8, 0, 255 * scale);
  Phases<T> once(src.size), twice(src.size);
  const float s = 40.f * float(scale);
  // The small own weight lets the pairs pull samples far from the interpolation, so that the
  // refinement has something to push out of range.
  const float sigmas[4] = {s, s, s, s}, own[4] = {0.05f, 0.05f, 0.05f, 0.05f};
  run(src, once, sigmas, own, 0);
  run(src, twice, sigmas, own, 1);
  EXPECT_EQ(outsideNeighbourRange(twice), 0);
  // The single clamp must leave some samples outside; otherwise the zero count above would say
  // nothing about the second clamp.
  EXPECT_GT(outsideNeighbourRange(once), 0);
}
TEST(SingleFrame2x, ClampTwiceKeepsEveryPhaseInItsNeighbourRange8Bit) { checkClampCount<U8>(1); }
TEST(SingleFrame2x, ClampTwiceKeepsEveryPhaseInItsNeighbourRange16Bit) { checkClampCount<short>(128); }

struct WeightRow {
  std::string name;
  float distanceInStrengths;
  float weight;
};
class Weight16Test : public ::testing::TestWithParam<WeightRow> {};

TEST_P(Weight16Test, FollowsTheGaussianTable) {
  // The weight depends only on the ratio of distance to strength, so three very different
  // strengths must give the same figure.
  for (float s : {0.5f, 100.f, 2000.f})
    EXPECT_NEAR(singleFrameWeight16(GetParam().distanceInStrengths * s, s), GetParam().weight, 2e-6f) << s;
}
// The weights follow exp(-d x d) at the table's levels: exp(-1) = 0.36788 and exp(-4) = 0.018316.
// Between levels they are interpolated linearly: 0.075 lies halfway between 0 and 0.15, so it
// gives (1 + 0.97775) / 2 = 0.98888, not the curve's own 0.99439.
INSTANTIATE_TEST_SUITE_P(Distances, Weight16Test,
                         ::testing::Values(WeightRow{"zero", 0.f, 1.f}, WeightRow{"one_strength", 1.f, 0.36788f},
                                           WeightRow{"between_first_levels", 0.075f, (1.f + 0.97775f) / 2},
                                           WeightRow{"two_strengths", 2.f, 0.018316f},
                                           WeightRow{"five_strengths", 5.f, 0.f}, WeightRow{"far", 40.f, 0.f}),
                         zvtest::ParamName());

// ---- quality on photographs decimated co-sited by 2 --------------------------------------

struct PhotoRow {
  std::string name;
  std::string photo;
  int width, height;  // the whole photograph (even sizes)
  bool wide;
  float sigma00, sigma, own;  // phase (0, 0)'s sigma, the others', every phase's own weight
  double floor;               // RGB PSNR floor, dB (measured figure minus a margin)
  double gainFloor;           // least gain over the interpolation alone, dB
};
class SingleFramePhotoTest : public ::testing::TestWithParam<PhotoRow> {};

constexpr int kBorder = 16;  // output samples left out along each edge

// The doubled frame's RGB PSNR against the photograph; refine false gives the
// interpolation alone.
double doubledPsnr(const PhotoRow& row, bool refine) {
  const Frame truth = zvtest::photoYCbCr(row.photo, 0, 0, row.width, row.height);
  const Frame half8 = zvtest::coSitedHalf(truth);
  // A sigma of 0 lies below the refinement threshold, so the same call then yields the
  // interpolation alone, and both figures come from one path.
  const float s0 = refine ? row.sigma00 : 0.f, s = refine ? row.sigma : 0.f;
  const float sigmas[4] = {s0, s, s, s}, own[4] = {row.own, row.own, row.own, row.own};
  const auto measure = [&](const auto& out, double unit) {
    // Interleaves the phases while measuring: output sample (5, 2) is read from phase 1 at (2, 1).
    // Dividing by the unit brings 16-bit samples back to the scale of the 8-bit photograph.
    return zvtest::rgbPsnr(
        truth,
        [&](int k, int x, int y) { return double(out.p[(x % 2) + 2 * (y % 2)].at(k, x / 2, y / 2)) / unit; },
        kBorder, kBorder, row.width - kBorder, row.height - kBorder);
  };
  if (row.wide) {
    const Frame16 src = zvtest::scaledTo16(half8, 128);
    Phases<short> out(src.size);
    run(src, out, sigmas, own, 1);
    return measure(out, 128.0);
  }
  Phases<U8> out(half8.size);
  run(half8, out, sigmas, own, 1);
  return measure(out, 1.0);
}

// Phase (0, 0) keeps its interpolation (refining it moves it off the co-sited source
// samples); the others refine. The refinement gains on the astronaut's edges and holds
// level on the cat's fur.
TEST_P(SingleFramePhotoTest, RefinementHoldsItsFloors) {
  const PhotoRow& row = GetParam();
  const double plain = doubledPsnr(row, false), refined = doubledPsnr(row, true);
  std::printf("%s: interpolation %.2f dB, refined (sigmas %g / %g, own weight %g) %.2f dB\n", row.name.c_str(), plain,
              double(row.sigma00), double(row.sigma), double(row.own), refined);
  // The floor guards the absolute quality and the next check guards the change against the
  // interpolation, so a drop in both figures together can't pass unnoticed.
  EXPECT_GT(refined, row.floor);
  EXPECT_GT(refined - plain, row.gainFloor);
}

// The 16-bit sigma is the 8-bit one times the sample scale, 6 x 128 = 768. The negative gain floor
// for chelsea allows a loss of up to 0.05 dB, because there the refinement only holds level.
INSTANTIATE_TEST_SUITE_P(
    Photos, SingleFramePhotoTest,
    // Measured: astronaut 29.34 -> 29.55 dB (16-bit 29.35 -> 29.58), chelsea 32.51 -> 32.50 dB
    // (16-bit 32.54 -> 32.53).
    ::testing::Values(PhotoRow{"astronaut_8bit", "astronaut.png", 512, 512, false, 0.f, 6.f, 0.2f, 29.45, 0.15},
                      PhotoRow{"chelsea_8bit", "chelsea.png", 450, 300, false, 0.f, 6.f, 0.2f, 32.4, -0.05},
                      PhotoRow{"astronaut_16bit", "astronaut.png", 512, 512, true, 0.f, 768.f, 0.2f, 29.45, 0.15},
                      PhotoRow{"chelsea_16bit", "chelsea.png", 450, 300, true, 0.f, 768.f, 0.2f, 32.4, -0.05}),
    zvtest::ParamName());

}  // namespace
