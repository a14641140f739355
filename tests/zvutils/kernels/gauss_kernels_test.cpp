// Gaussian kernel builders: the stored 7-tap table and its lookup by sigma, the
// integer kernels scaled by 512 and the normalised float kernels.
#include "zvutils/kernels/gauss_kernels.h"
#include "tests/support/param_names.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

const float* tableRow(int r) { return gaussKernel7(0.54f + 0.1f * r + 0.05f); }

struct LookupCase {
  float sigma;
  int row;
};

class GaussKernel7LookupTest : public ::testing::TestWithParam<LookupCase> {};

// Both sides are pointers, so this compares the address of the row and not its values.
TEST_P(GaussKernel7LookupTest, TruncatesTheRowAndClampsIt) {
  EXPECT_EQ(gaussKernel7(GetParam().sigma), tableRow(GetParam().row)) << "sigma " << GetParam().sigma;
}

// The expected row is (sigma - 0.54) / 0.1, truncated and held to 0..19: 0.63 gives 0.9 and row 0,
// 0.65 gives 1.1 and row 1, 5.0 gives 44.6 and row 19.
INSTANTIATE_TEST_SUITE_P(Sigmas, GaussKernel7LookupTest,
                         ::testing::Values(LookupCase{0.3f, 0}, LookupCase{0.54f, 0}, LookupCase{0.63f, 0},
                                           LookupCase{-5.0f, 0}, LookupCase{0.65f, 1},
                                           LookupCase{1.0f, 4},  // 4.6 truncates: sd 0.9, not 1.0
                                           LookupCase{1.05f, 5}, LookupCase{2.43f, 18}, LookupCase{2.44f, 19},
                                           LookupCase{5.0f, 19}, LookupCase{1000.0f, 19}), zvtest::ParamName());

struct RowCase {
  int row;
  float taps[7];
};

// gtest finds PrintTo by argument-dependent lookup, so it has to stay in the namespace of RowCase.
void PrintTo(const RowCase& c, std::ostream* os) { *os << "row" << c.row; }

class GaussKernel7RowTest : public ::testing::TestWithParam<RowCase> {};

TEST_P(GaussKernel7RowTest, PrintedRowsAreStoredExactly) {
  const float* k = tableRow(GetParam().row);
  for (int i = 0; i < 7; ++i) EXPECT_FLOAT_EQ(k[i], GetParam().taps[i]) << "tap " << i;
}

INSTANTIATE_TEST_SUITE_P(
    Rows, GaussKernel7RowTest,
    ::testing::Values(RowCase{0, {0.0000f, 0.0003f, 0.1065f, 0.7866f, 0.1065f, 0.0003f, 0.0000f}},
                      RowCase{5, {0.0044f, 0.0540f, 0.2420f, 0.3991f, 0.2420f, 0.0540f, 0.0044f}},
                      RowCase{19, {0.0887f, 0.1369f, 0.1776f, 0.1937f, 0.1776f, 0.1369f, 0.0887f}}),
    zvtest::ParamName());

TEST(GaussKernel7, EveryRowIsTheFourDecimalNormalisedGaussianOfItsSigma) {
  for (int r = 0; r < 20; ++r) {
    // The row's own sigma lies 0.04 below the start of its lookup span.
    const double sd = 0.5 + 0.1 * r;
    double sum = 0.0;
    double v[7];
    for (int o = -3; o <= 3; ++o) sum += v[o + 3] = std::exp(-o * o / (2.0 * sd * sd));
    const float* k = tableRow(r);
    double rowSum = 0.0;
    for (int i = 0; i < 7; ++i) {
      EXPECT_NEAR(k[i], std::round(v[i] / sum * 1e4) / 1e4, 1e-7) << "row " << r << " tap " << i;
      EXPECT_FLOAT_EQ(k[i], k[6 - i]);
      rowSum += k[i];
    }
    // Rounding moves each tap by up to 0.00005, so a row need not add up to 1 exactly: row 5 gives
    // 0.9999.
    EXPECT_NEAR(rowSum, 1.0, 2.5e-4) << "row " << r;
  }
}

struct IntKernelCase {
  int n;
  float sigma;
  std::vector<int> taps;
  int sum;
};
void PrintTo(const IntKernelCase& c, std::ostream* os) { *os << c.n << "taps_sigma" << c.sigma; }

class GaussKernelIntTest : public ::testing::TestWithParam<IntKernelCase> {};

TEST_P(GaussKernelIntTest, TruncatedSamplesScaledBy512AndTheirSum) {
  const IntKernelCase c = GetParam();
  // At least one element keeps data() a real buffer for n of 0 and -3; the filler -99 exposes a
  // tap that was not written.
  std::vector<int> k(std::max(c.n, 1), -99);
  EXPECT_EQ(gaussKernelInt(k.data(), c.n, c.sigma), c.sum);
  for (size_t i = 0; i < c.taps.size(); ++i) EXPECT_EQ(k[i], c.taps[i]) << "tap " << i;
}

// With sigma 1 the neighbour of the centre is 512 * exp(-0.5) = 310.5, cut to 310, so three taps
// sum to 310 + 512 + 310 = 1132.
INSTANTIATE_TEST_SUITE_P(
    Kernels, GaussKernelIntTest,
    ::testing::Values(IntKernelCase{9, 1.0f, {0, 5, 69, 310, 512, 310, 69, 5, 0}, 1280},
                      IntKernelCase{1, 1.0f, {512}, 512},
                      IntKernelCase{3, 1.0f, {310, 512, 310}, 1132},
                      // sigma^2 in single precision, the rest in double
                      IntKernelCase{5, 2.0f, {310, 451, 512, 451, 310}, 2034},
                      IntKernelCase{0, 1.0f, {}, 0}, IntKernelCase{-3, 1.0f, {}, 0}), zvtest::ParamName());

TEST(GaussKernelInt, MatchesTheDoubleFormulaForManyShapes) {
  for (int n = 3; n <= 17; n += 2) {
    for (const float sigma : {0.5f, 0.7f, 1.3f, 2.9f, 6.0f}) {
      std::vector<int> k(n);
      int want = 0;
      const int sum = gaussKernelInt(k.data(), n, sigma);
      for (int i = 0; i < n; ++i) {
        const int x = i - n / 2;
        // The square must be rounded to float first, because the cast below truncates and a tiny
        // difference could move a tap by one.
        const float s2 = sigma * sigma;
        const int v = static_cast<int>(512.0 * std::exp(-0.5 * x * x / static_cast<double>(s2)));
        EXPECT_EQ(k[i], v) << n << " " << sigma << " " << i;
        want += v;
      }
      EXPECT_EQ(sum, want);
    }
  }
}

TEST(GaussKernelFloat, NormalisedSymmetricAndPeakedAtTheCentre) {
  for (int n : {1, 5, 9, 17}) {
    for (const float sigma : {0.8f, 2.0f, 5.0f}) {
      std::vector<float> k(n);
      gaussKernelFloat(k.data(), n, sigma);
      double sum = 0.0;
      for (int i = 0; i < n; ++i) {
        sum += k[i];
        EXPECT_FLOAT_EQ(k[i], k[n - 1 - i]);
        // Strict growth is asked of the left half only; the symmetry check covers the right. It
        // also needs the outer taps to stay above zero.
        if (i > 0 && i <= n / 2) {
          EXPECT_LT(k[i - 1], k[i]);
        }
      }
      EXPECT_NEAR(sum, 1.0, 1e-6);
      // Ratio of neighbouring taps is the Gaussian's.
      if (n >= 3) {
        // The normalising divisor cancels in the ratio; sigma 2 gives exp(-0.125), about 0.8825.
        EXPECT_NEAR(k[n / 2 - 1] / k[n / 2], std::exp(-0.5 / (sigma * sigma)), 1e-6);
      }
    }
  }
  float untouched = 42.0f;
  gaussKernelFloat(&untouched, 0, 1.0f);
  EXPECT_EQ(untouched, 42.0f);
}

}  // namespace
