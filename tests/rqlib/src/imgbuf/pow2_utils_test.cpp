// Power-of-two helpers, including the values beyond 2^30 where a signed result would
// overflow.
#include "imgbuf/pow2_utils.h"
#include "tests/support/param_names.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

// log2 is the smallest exponent whose power reaches n, shared by both logarithm functions, and
// pow2 is 1 shifted left by it.
struct Pow2Case {
  int n;
  int log2;
  uint32_t pow2;
};

class Pow2Test : public ::testing::TestWithParam<Pow2Case> {};

TEST_P(Pow2Test, SmallestPowerAtLeastN) {
  const Pow2Case c = GetParam();
  EXPECT_EQ(log2Ceil(c.n), c.log2) << c.n;
  EXPECT_EQ(ceilLog2(c.n), c.log2) << c.n;
  EXPECT_EQ(nextPow2(c.n), c.pow2) << c.n;
}

// Inputs up to 1 give exponent 0. Neighbours pin the rounding up: 1024 stays at 10, 1025 moves to
// 11. Above 2^30 the result is 2^31, one more than INT_MAX, so it needs the unsigned type.
INSTANTIATE_TEST_SUITE_P(
    Values, Pow2Test,
    ::testing::Values(Pow2Case{INT_MIN, 0, 1u}, Pow2Case{-5, 0, 1u}, Pow2Case{0, 0, 1u}, Pow2Case{1, 0, 1u},
                      Pow2Case{2, 1, 2u}, Pow2Case{3, 2, 4u}, Pow2Case{4, 2, 4u}, Pow2Case{5, 3, 8u},
                      Pow2Case{1000, 10, 1024u}, Pow2Case{1024, 10, 1024u}, Pow2Case{1025, 11, 2048u},
                      Pow2Case{1 << 30, 30, 1u << 30}, Pow2Case{(1 << 30) + 1, 31, 1u << 31},
                      Pow2Case{INT_MAX, 31, 1u << 31}), zvtest::ParamName());

}  // namespace
