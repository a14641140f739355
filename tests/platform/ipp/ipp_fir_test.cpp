// Multi-rate FIR: the decimating and interpolating set-ups against their direct sums,
// state carried between calls, delay lines, and perfect reconstruction of periodic rows
// through analysis followed by synthesis with the dual-tree wavelet filter pairs.
#include "platform/ipp/ipp_fir.h"
#include "tests/support/param_names.h"

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <vector>

namespace {

using Taps = std::array<float, 10>;

// The constants satisfy b + c = 0.70710678, so the two taps b and two taps c of each low-pass row
// add up to the square root of two while the a terms cancel. The matching high-pass rows add up to
// zero. A changed digit breaks these sums, and with them the reconstruction test further down.
constexpr float a = 0.08838834764832f, b = 0.01122679215254f, c = 0.69587998903400f;
constexpr float q1 = 0.03516384f, q2 = 0.08832942f, q3 = 0.23389032f, q4 = 0.76027237f, q5 = 0.58751830f,
                q6 = 0.11430184f;

// first-level (nearly symmetric) analysis pairs and further-level (Q-shift) pairs
const Taps kFirstLo0 = {0, -a, a, c, c, a, -a, b, b, 0};
// Tap k is tap 9 - k of kFirstLo0, negated where k is odd. For example tap 5 is -c because
// kFirstLo0[4] is c. The zeros at both ends pad the pair to the ten taps that Taps and reversed()
// need.
const Taps kFirstHi0 = {0, -b, b, a, a, -c, c, -a, -a, 0};
// These are the taps of kFirstLo0 in reverse order and moved one place earlier, which is why both
// zeros now stand at the end.
const Taps kFirstLo1 = {b, b, -a, a, c, c, a, -a, 0, 0};
// Follows from kFirstLo1 by the same rule as the tree 0 pair: reverse, then negate the odd
// positions.
const Taps kFirstHi1 = {0, 0, -a, -a, c, -c, a, a, b, -b};
// The q constants in this row also add up to the square root of two: 0.0352 - 0.0883 + 0.2339 +
// 0.7603 + 0.5875 - 0.1143 = 1.4142.
const Taps kQLo0 = {q1, 0, -q2, q3, q4, q5, 0, -q6, 0, 0};
const Taps kQHi0 = {0, 0, -q6, 0, q5, -q4, q3, q2, 0, -q1};
// Exactly kQLo0 read backwards, without the extra shift of the first-level pair.
const Taps kQLo1 = {0, 0, -q6, 0, q5, q4, q3, -q2, 0, q1};
// Exactly kQHi0 read backwards. Its signs are the opposite of what reversing kQLo1 and negating
// odd taps gives, which does no harm: the band passes through the same taps in analysis and
// synthesis, so an overall sign cancels.
const Taps kQHi1 = {-q1, 0, q2, q3, -q4, q5, 0, -q6, 0, 0};

// Turns analysis taps into the synthesis taps of the same band. The ten indices are written out,
// so a change of the length of Taps has to be followed here.
Taps reversed(const Taps& t) { return {t[9], t[8], t[7], t[6], t[5], t[4], t[3], t[2], t[1], t[0]}; }

// Uniform samples in [-1, 1) from a fixed seed, so a failure repeats on the next run. The tests
// compute their expected values from the row itself and never depend on particular random numbers.
std::vector<float> randomRow(int n, unsigned seed) {
  std::mt19937 gen(seed);
  std::uniform_real_distribution<float> u(-1.f, 1.f);
  std::vector<float> v(n);
  for (float& x : v) x = u(gen);
  return v;
}

TEST(FirDecimating, EachOutputIsTheDirectSumOverEvenPositions) {
  const Taps h = kFirstLo0;
  const std::vector<float> x = randomRow(40, 1);
  IppsFIRState_32f* st = nullptr;
  // The arguments after the tap count are up rate, up phase, down rate and down phase. Here each
  // iteration takes two inputs and gives one output, so 20 iterations use up all 40 samples.
  ASSERT_EQ(ippStsNoErr, ippsFIRMRInitAlloc_32f(&st, h.data(), 10, 1, 0, 2, 0, nullptr));
  // With inputs inside [-1, 1] and these taps no output can exceed about 1.77 in size, so a -9
  // left in the row shows an output that was not written.
  std::vector<float> y(20, -9.f);
  ASSERT_EQ(ippStsNoErr, ippsFIR_32f(x.data(), y.data(), 20, st));
  ASSERT_EQ(ippStsNoErr, ippsFIRFree_32f(st));
  // Output 1, for example, is h[0] x[2] + h[1] x[1] + h[2] x[0]; from output 5 on, all ten taps
  // meet real samples.
  for (int j = 0; j < 20; ++j) {
    double e = 0;
    for (int k = 0; k < 10; ++k)
      if (2 * j - k >= 0) e += h[k] * x[2 * j - k];  // zero history before the first sample
    EXPECT_NEAR(e, y[j], 1e-6) << j;
  }
}

TEST(FirInterpolating, EachOutputIsTheDirectSumOverTheZeroFilledInput) {
  const Taps g = kQLo1;
  const std::vector<float> s = randomRow(15, 2);
  IppsFIRState_32f* st = nullptr;
  // Up rate 2 with phase 1: each input gives two outputs, and input i sits at the odd position 2i
  // + 1 of the zero-filled row.
  ASSERT_EQ(ippStsNoErr, ippsFIRMRInitAlloc_32f(&st, g.data(), 10, 2, 1, 1, 0, nullptr));
  std::vector<float> z(30, -9.f);
  ASSERT_EQ(ippStsNoErr, ippsFIR_32f(s.data(), z.data(), 15, st));
  EXPECT_EQ(ippStsNoErr, ippsFIRFree_32f(st));
  for (int n = 0; n < 30; ++n) {
    // u[2i + 1] = s[i], zero at even positions
    double e = 0;
    for (int k = 0; k < 10; ++k) {
      const int m = n - k;
      // For n = 4 the positions 3 and 1 carry input, giving g[1] s[1] + g[3] s[0]. For n = 0
      // nothing is reached and the output must be zero.
      if (m >= 1 && (m - 1) % 2 == 0) e += g[k] * s[(m - 1) / 2];
    }
    EXPECT_NEAR(e, z[n], 1e-6) << n;
  }
}

// One iteration consumes down inputs and produces up outputs. Each phase must lie from 0 to its
// rate minus one; FirArgs checks that a phase equal to the rate, or a negative one, is refused.
struct RateCase {
  int up, upPhase, down, downPhase;
};
class FirStateCarry : public ::testing::TestWithParam<RateCase> {};

TEST_P(FirStateCarry, SplitCallsEqualOneCallAndTheDelayLineActsAsEarlierInput) {
  const RateCase r = GetParam();
  const Taps h = kQHi0;
  const int iters = 24, pre = 12;  // pre iterations of input act as the delay line below
  const std::vector<float> x = randomRow((iters + pre) * r.down, 3);
  IppsFIRState_32f* whole = nullptr;
  ASSERT_EQ(ippStsNoErr, ippsFIRMRInitAlloc_32f(&whole, h.data(), 10, r.up, r.upPhase, r.down, r.downPhase, nullptr));
  std::vector<float> yWhole((iters + pre) * r.up);
  ASSERT_EQ(ippStsNoErr, ippsFIR_32f(x.data(), yWhole.data(), iters + pre, whole));
  EXPECT_EQ(ippStsNoErr, ippsFIRFree_32f(whole));

  IppsFIRState_32f* split = nullptr;
  ASSERT_EQ(ippStsNoErr, ippsFIRMRInitAlloc_32f(&split, h.data(), 10, r.up, r.upPhase, r.down, r.downPhase, nullptr));
  std::vector<float> ySplit((iters + pre) * r.up);
  ASSERT_EQ(ippStsNoErr, ippsFIR_32f(x.data(), ySplit.data(), pre, split));
  // Offsets advance by iterations times down in the source and iterations times up in the
  // destination. The pieces are 12, 5 and 19 iterations, so the state is carried over both an even
  // and an odd cut.
  ASSERT_EQ(ippStsNoErr, ippsFIR_32f(x.data() + pre * r.down, ySplit.data() + pre * r.up, 5, split));
  ASSERT_EQ(ippStsNoErr,
            ippsFIR_32f(x.data() + (pre + 5) * r.down, ySplit.data() + (pre + 5) * r.up, iters - 5, split));
  EXPECT_EQ(ippStsNoErr, ippsFIRFree_32f(split));
  // Equality is exact here: where a row is cut must not change even the rounding of an output.
  for (size_t i = 0; i < yWhole.size(); ++i) EXPECT_EQ(yWhole[i], ySplit[i]) << i;

  // the delay line holds the last (taps + up - 1) / up input samples, oldest first
  const int dly = (10 + r.up - 1) / r.up;
  // For 10 taps dly is 10, 5 or 4 at up rates 1, 2 and 3. The check keeps the pointer below, which
  // reaches back dly samples, from falling before the start of x.
  ASSERT_LE(dly, pre * r.down);
  IppsFIRState_32f* primed = nullptr;
  ASSERT_EQ(ippStsNoErr, ippsFIRMRInitAlloc_32f(&primed, h.data(), 10, r.up, r.upPhase, r.down, r.downPhase,
                                                x.data() + pre * r.down - dly));
  std::vector<float> yPrimed(iters * r.up);
  ASSERT_EQ(ippStsNoErr, ippsFIR_32f(x.data() + pre * r.down, yPrimed.data(), iters, primed));
  EXPECT_EQ(ippStsNoErr, ippsFIRFree_32f(primed));
  // Output i of the primed filter stands against output pre * up + i of the whole run, where the
  // earlier input was really fed through.
  for (size_t i = 0; i < yPrimed.size(); ++i) EXPECT_NEAR(yWhole[pre * r.up + i], yPrimed[i], 1e-6) << i;
}

INSTANTIATE_TEST_SUITE_P(Rates, FirStateCarry,
                         ::testing::Values(RateCase{1, 0, 2, 0}, RateCase{2, 1, 1, 0}, RateCase{1, 0, 1, 0},
                                           RateCase{2, 0, 1, 0}, RateCase{1, 0, 2, 1}, RateCase{3, 2, 2, 1}),
                         zvtest::ParamName());

// Any rates and phases: output j is z[j down + downPhase] of z[n] = sum_k h[k] u[n - k],
// where u holds x[i] at position i up + upPhase and zeros elsewhere (zero history).
class FirDirectForm : public ::testing::TestWithParam<RateCase> {};

TEST_P(FirDirectForm, EveryOutputIsTheDirectSum) {
  const RateCase r = GetParam();
  // Thirteen taps do not divide evenly by 2, 3 or 4, so the phases of an interpolating filter get
  // unequal shares: 7 and 6 taps at up rate 2.
  const std::vector<float> h = randomRow(13, 4);
  const int iters = 700;  // longer than one block of outputs per phase
  const std::vector<float> x = randomRow(iters * r.down, 5);
  IppsFIRState_32f* st = nullptr;
  ASSERT_EQ(ippStsNoErr, ippsFIRMRInitAlloc_32f(&st, h.data(), 13, r.up, r.upPhase, r.down, r.downPhase, nullptr));
  std::vector<float> z(iters * r.up, -9.f);
  ASSERT_EQ(ippStsNoErr, ippsFIR_32f(x.data(), z.data(), iters, st));
  EXPECT_EQ(ippStsNoErr, ippsFIRFree_32f(st));
  for (int j = 0; j < iters * r.up; ++j) {
    const int n = j * r.down + r.downPhase;
    double e = 0;
    for (int k = 0; k < 13; ++k) {
      const int m = n - k - r.upPhase;
      // The sign test must come first, as a negative m can also have remainder zero and would
      // index before x. With rates {3, 2, 2, 1}, output 1 has n = 3 and only k = 1 gives m = 0, so
      // it equals h[1] x[0]. Because downPhase is below down, m / up stays below the row length.
      if (m >= 0 && m % r.up == 0) e += double(h[k]) * x[m / r.up];
    }
    ASSERT_NEAR(e, z[j], 1e-5) << j;
  }
}

INSTANTIATE_TEST_SUITE_P(Rates, FirDirectForm,
                         ::testing::Values(RateCase{3, 2, 2, 1}, RateCase{1, 0, 3, 2}, RateCase{4, 3, 1, 0},
                                           RateCase{2, 1, 3, 0}, RateCase{1, 0, 2, 1}, RateCase{2, 0, 1, 0}),
                         zvtest::ParamName());

TEST(FirInPlace, SourceAndDestinationMayBeTheSameBuffer) {
  const Taps h = kFirstHi1;
  std::vector<float> x = randomRow(32, 4), y(16);
  IppsFIRState_32f* s1 = nullptr;
  IppsFIRState_32f* s2 = nullptr;
  ASSERT_EQ(ippStsNoErr, ippsFIRMRInitAlloc_32f(&s1, h.data(), 10, 1, 0, 2, 0, nullptr));
  ASSERT_EQ(ippStsNoErr, ippsFIRMRInitAlloc_32f(&s2, h.data(), 10, 1, 0, 2, 0, nullptr));
  ASSERT_EQ(ippStsNoErr, ippsFIR_32f(x.data(), y.data(), 16, s1));
  // Output 0 overwrites x[0], which output 1 still needs, so this matches the separate run only if
  // the filter does not read back samples it has already replaced.
  ASSERT_EQ(ippStsNoErr, ippsFIR_32f(x.data(), x.data(), 16, s2));
  EXPECT_EQ(ippStsNoErr, ippsFIRFree_32f(s1));
  EXPECT_EQ(ippStsNoErr, ippsFIRFree_32f(s2));
  for (int i = 0; i < 16; ++i) EXPECT_EQ(y[i], x[i]) << i;
}

// One analysis and synthesis level along a periodic row, laid out as the wavelet
// transform does: the row with 5 samples of periodic margin on each side feeds the
// decimating filters from sample -5; bands of W/2 get the same margins, and each
// synthesis pass first feeds samples -5..-1, then (5 + W)/2 + 1 samples from 0, writing
// its outputs from sample -5.
std::vector<float> analyseSynthesise(const std::vector<float>& x, const Taps& lo, const Taps& hi) {
  const int W = static_cast<int>(x.size()), half = W / 2, margin = 5;
  // Wraps v around on both sides: e[0] holds sample -m, and one more sample than the two margins
  // is added at the end. The double remainder is needed as i % n is negative for negative i: with
  // n = 32, i = -5 gives -5 + 32 = 27.
  auto periodic = [](const std::vector<float>& v, int m) {
    const int n = static_cast<int>(v.size());
    std::vector<float> e(n + 2 * m + 1);
    for (int i = -m; i < n + m + 1; ++i) e[i + m] = v[((i % n) + n) % n];
    return e;
  };
  const std::vector<float> ext = periodic(x, margin);
  std::vector<float> recon(W, 0.f);
  for (int band = 0; band < 2; ++band) {
    const Taps& h = band == 0 ? lo : hi;
    IppsFIRState_32f* st = nullptr;
    // The checks here are EXPECT and not ASSERT because a gtest ASSERT returns without a value,
    // which a function returning a vector cannot do.
    EXPECT_EQ(ippStsNoErr, ippsFIRMRInitAlloc_32f(&st, h.data(), 10, 1, 0, 2, 0, nullptr));
    const int n = margin + half;  // outputs at -5..half-1
    std::vector<float> out(n);
    EXPECT_EQ(ippStsNoErr, ippsFIR_32f(ext.data(), out.data(), n, st));
    EXPECT_EQ(ippStsNoErr, ippsFIRFree_32f(st));
    // Output j reads ext positions 2j - 9 to 2j, so the first five outputs still include the zero
    // start-up history. Output 5 is the first to see only real samples, -4 to 5, and becomes
    // coefficient 0.
    std::vector<float> coeff(out.begin() + margin, out.end());  // samples 0..half-1
    const std::vector<float> bext = periodic(coeff, margin);
    const Taps g = reversed(h);
    EXPECT_EQ(ippStsNoErr, ippsFIRMRInitAlloc_32f(&st, g.data(), 10, 2, 1, 1, 0, nullptr));
    std::vector<float> scratch(10);
    // This pass only fills the filter's history with the left margin; its ten outputs are dropped.
    // Without it the start of the row would be built from zeros.
    EXPECT_EQ(ippStsNoErr, ippsFIR_32f(bext.data(), scratch.data(), margin, st));
    // For W = 32 this is 19 iterations and 38 outputs, enough for the 5 leading samples and the 32
    // of the row. It reads band samples up to half + 2, inside the margin of bext.
    const int N = (margin + W) / 2 + 1;
    std::vector<float> dst(2 * N);
    EXPECT_EQ(ippStsNoErr, ippsFIR_32f(bext.data() + margin, dst.data(), N, st));
    EXPECT_EQ(ippStsNoErr, ippsFIRFree_32f(st));
    // One band alone is not the row, since halving the rate folds frequencies onto each other; the
    // folded parts cancel only in the sum of both bands.
    for (int i = 0; i < W; ++i) recon[i] += dst[i + margin];  // dst[0] is sample -5
  }
  return recon;
}

// The pointers refer to the constant taps above, which outlive every test. The width must be even
// because each band holds exactly half of the row.
struct PairCase {
  const char* name;
  const Taps* lo;
  const Taps* hi;
  int width;
};
class FirReconstruction : public ::testing::TestWithParam<PairCase> {};

TEST_P(FirReconstruction, AnalysisThenSynthesisReturnsTheRow) {
  const PairCase p = GetParam();
  const std::vector<float> x = randomRow(p.width, 17);
  const std::vector<float> y = analyseSynthesise(x, *p.lo, *p.hi);
  for (int i = 0; i < p.width; ++i) ASSERT_NEAR(x[i], y[i], 2e-6) << p.name << " sample " << i;
}

INSTANTIATE_TEST_SUITE_P(FilterPairs, FirReconstruction,
                         ::testing::Values(PairCase{"first level tree 0", &kFirstLo0, &kFirstHi0, 32},
                                           PairCase{"first level tree 1", &kFirstLo1, &kFirstHi1, 32},
                                           PairCase{"q-shift tree 0", &kQLo0, &kQHi0, 16},
                                           PairCase{"q-shift tree 1", &kQLo1, &kQHi1, 64},
                                           PairCase{"q-shift tree 0, short row", &kQLo0, &kQHi0, 12}),
                         zvtest::ParamName());

TEST(FirArgs, BadArgumentsAreRefused) {
  const Taps h = kQLo0;
  // Starts from a non-null junk value so that the check after the first failing call proves the
  // handle was reset to null.
  IppsFIRState_32f* st = reinterpret_cast<IppsFIRState_32f*>(1);
  EXPECT_EQ(ippStsNullPtrErr, ippsFIRMRInitAlloc_32f(&st, nullptr, 10, 1, 0, 2, 0, nullptr));
  EXPECT_EQ(nullptr, st);
  EXPECT_EQ(ippStsSizeErr, ippsFIRMRInitAlloc_32f(&st, h.data(), 0, 1, 0, 2, 0, nullptr));
  EXPECT_EQ(ippStsBadArgErr, ippsFIRMRInitAlloc_32f(&st, h.data(), 10, 0, 0, 2, 0, nullptr));
  EXPECT_EQ(ippStsBadArgErr, ippsFIRMRInitAlloc_32f(&st, h.data(), 10, 2, 2, 1, 0, nullptr));
  EXPECT_EQ(ippStsBadArgErr, ippsFIRMRInitAlloc_32f(&st, h.data(), 10, 1, 0, 2, -1, nullptr));
  // A valid state is needed from here on, so that each refusal below is due to the one argument
  // that is wrong.
  ASSERT_EQ(ippStsNoErr, ippsFIRMRInitAlloc_32f(&st, h.data(), 10, 1, 0, 2, 0, nullptr));
  float x[4] = {}, y[2] = {};
  EXPECT_EQ(ippStsSizeErr, ippsFIR_32f(x, y, 0, st));
  EXPECT_EQ(ippStsNullPtrErr, ippsFIR_32f(nullptr, y, 1, st));
  EXPECT_EQ(ippStsNullPtrErr, ippsFIR_32f(x, y, 1, nullptr));
  EXPECT_EQ(ippStsNoErr, ippsFIRFree_32f(st));
  EXPECT_EQ(ippStsNullPtrErr, ippsFIRFree_32f(nullptr));
}

}  // namespace
