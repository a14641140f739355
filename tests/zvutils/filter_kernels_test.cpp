// Gaussian kernel builders: 16-bit taps and their sum, the normalised float kernel,
// the 8-bit mask and the deficit table, with their centres for odd and even sizes.
#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <string>
#include <vector>

#include "tests/support/base_revision_scope.h"
#include "tests/support/param_names.h"
#include "zvutils/engine_errors.h"
#include "zvutils/filter_kernels.h"

namespace {

// Pins the Gaussian builders to numbers that follow from exp(-d^2 / (2 * variance)), with d the
// distance from the centre. Each case struct feeds a parameterised fixture that calls one builder
// and compares the result element by element, while the plain TESTs cover symmetry, refused sizes
// and limits. Integer results are cut toward zero, so a change of rounding shows up as an
// off-by-one.
struct Kernel16Case {
  const char* name;
  int n;
  float sigma;
  int scale;
  std::vector<short> taps;
  int sum;
};

class GaussKernel16s : public zvtest::SecondRevisionTest,
                       public ::testing::WithParamInterface<Kernel16Case> {};

TEST_P(GaussKernel16s, TapsAndSum) {
  const Kernel16Case& c = GetParam();
  // At least one element, so data() points at real storage for the empty case too. The filler -7
  // matches no expected tap, so a tap left unwritten fails.
  std::vector<short> taps(std::max<std::size_t>(c.taps.size(), 1), short(-7));
  EXPECT_EQ(gaussKernel16s(taps.data(), c.n, c.sigma, c.scale), c.sum);
  for (std::size_t i = 0; i < c.taps.size(); ++i) EXPECT_EQ(taps[i], c.taps[i]) << "tap " << i;
}

// At distance 1 with sigma 1 a tap is 512 * 0.6065 = 310.5, stored as 310 and not 311. The sum
// adds the stored taps, so the saturating case returns 32767, not 40000.
INSTANTIATE_TEST_SUITE_P(
    Cases, GaussKernel16s,
    ::testing::Values(Kernel16Case{"n3", 3, 1.0f, 512, {310, 512, 310}, 1132},
                      // Even length: offsets -2..1, the peak at index 2.
                      Kernel16Case{"n4Asymmetric", 4, 1.0f, 512, {69, 310, 512, 310}, 1201},
                      Kernel16Case{"n5Sigma2", 5, 2.0f, 1000, {606, 882, 1000, 882, 606}, 3976},
                      Kernel16Case{"empty", 0, 1.0f, 512, {}, 0},
                      // A tap above the 16-bit range saturates instead of wrapping.
                      Kernel16Case{"saturates", 1, 1.0f, 40000, {32767}, 32767}),
    zvtest::ParamName());

TEST(GaussKernel32f, OddKernelIsNormalisedAndSymmetric) {
  float k[5];
  gaussKernel32f(k, 5, 1.0f);
  const float expected[5] = {0.0545f, 0.2442f, 0.4026f, 0.2442f, 0.0545f};
  float sum = 0;
  for (int i = 0; i < 5; ++i) {
    EXPECT_NEAR(k[i], expected[i], 1e-4f);
    sum += k[i];
  }
  EXPECT_NEAR(sum, 1.0f, 1e-6f);
  EXPECT_EQ(k[0], k[4]);
  EXPECT_EQ(k[1], k[3]);
}

TEST(GaussKernel32f, EvenKernelPeaksAtHalfLength) {
  float k[4];
  gaussKernel32f(k, 4, 1.0f);
  EXPECT_GT(k[2], k[1]);
  EXPECT_GT(k[2], k[3]);
  EXPECT_EQ(k[1], k[3]);
}

struct MaskCase {
  const char* name;
  float variance;
  int n;
  std::vector<int> values;  // row-major
};

class GaussMask8u : public zvtest::SecondRevisionTest,
                    public ::testing::WithParamInterface<MaskCase> {};

TEST_P(GaussMask8u, Values) {
  const MaskCase& c = GetParam();
  zv::IppsBuffer<unsigned char> mask(gaussMask8u(c.variance, c.n));
  ASSERT_TRUE(mask);
  for (int i = 0; i < c.n * c.n; ++i) EXPECT_EQ(int(mask[i]), c.values[i]) << "index " << i;
}

// A side neighbour is 255 * exp(-0.5) = 154.7, stored as 154; a corner has d^2 = 2 and 93.8,
// stored as 93.
INSTANTIATE_TEST_SUITE_P(
    Cases, GaussMask8u,
    ::testing::Values(MaskCase{"n3", 1.0f, 3, {93, 154, 93, 154, 255, 154, 93, 154, 93}},
                      // Even n: the centre lies between pixels, all four at distance^2 0.5.
                      MaskCase{"n2", 1.0f, 2, {198, 198, 198, 198}},
                      MaskCase{"n1", 0.5f, 1, {255}}),
    zvtest::ParamName());

TEST(GaussMask8u, SizeWithoutMemoryThrows108) {
  // 50000 squared is beyond a 32-bit int and -3 squared is a plausible 9, so a test on n * n alone
  // could not refuse all three.
  for (int n : {0, -3, 50000}) {
    try {
      zv::IppsBuffer<unsigned char> mask(gaussMask8u(1.0f, n));
      ADD_FAILURE() << "no exception for n = " << n;
    } catch (int code) {
      EXPECT_EQ(code, ERR_SCRATCH_ALLOC);
    }
  }
}

struct DeficitCase {
  const char* name;
  float variance;
  int n, scale;
  std::vector<int> values;
};

class GaussDeficitTable : public zvtest::SecondRevisionTest,
                          public ::testing::WithParamInterface<DeficitCase> {};

TEST_P(GaussDeficitTable, Values) {
  const DeficitCase& c = GetParam();
  zv::IppsBuffer<int> table(gaussDipMask32s(c.variance, c.n, c.scale));
  for (int i = 0; i < c.n * c.n; ++i) EXPECT_EQ(table[i], c.values[i]) << "index " << i;
}

// An entry is scale * (exp(-d^2 / (2 * variance)) - 1): 0 at the centre, 1000 * (0.6065 - 1) =
// -393 beside it.
INSTANTIATE_TEST_SUITE_P(
    Cases, GaussDeficitTable,
    ::testing::Values(DeficitCase{"single", 1.0f, 1, 1000, {0}},
                      DeficitCase{"n3", 1.0f, 3, 1000,
                                  {-632, -393, -632, -393, 0, -393, -632, -393, -632}}),
    zvtest::ParamName());

TEST(GaussDeficitTable, FarCornersApproachMinusScale) {
  zv::IppsBuffer<int> table(gaussDeficitTable32s(0.5f, 9, 4096));
  EXPECT_EQ(table[4 * 9 + 4], 0);
  // The corner has d^2 = 16 + 16 = 32 and exp(-32) is about 1e-14, so rounding decides between
  // -4095 and -4096; both pass.
  EXPECT_LE(table[0], -4095);
  EXPECT_GE(table[0], -4096);
}

}  // namespace
