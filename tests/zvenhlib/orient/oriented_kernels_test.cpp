// The oriented kernel banks: stated sums, energies and centre columns, exact symmetry,
// quadrature pairs, and each orientation answering best to a line of its own angle.
#include "zvenhlib/orient/oriented_kernels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/support/param_names.h"
#include "zvenhlib/orient/oriented_shrink.h"

namespace {

// Adds up the n by n coefficients in double, so rounding stays far below the 1e-7 tolerance that
// the zero-sum check on the odd kernels uses.
double sum(const float* k, int n) {
  double s = 0;
  for (int i = 0; i < n * n; ++i) s += k[i];
  return s;
}
// Widening one factor first makes each product a double, so no precision is lost before the
// comparison against tolerances as tight as 1e-6.
double squares(const float* k, int n) {
  double s = 0;
  for (int i = 0; i < n * n; ++i) s += double(k[i]) * k[i];
  return s;
}

TEST(OrientedKernels, BanksByOrientationCount) {
  struct Case {
    int type, orientations, size, anchor;
    const float* data;
  };
  // The last field is compared as a pointer: a bank has to refer to the very table its accessor
  // returns, not to an equal copy.
  for (const Case c : {Case{4, 4, 7, 3, orientedKernels7()}, Case{8, 8, 9, 4, orientedKernels9()}}) {
    const OrientedBank* b = orientedBank(c.type);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->orientations, c.orientations);
    EXPECT_EQ(b->size, c.size);
    EXPECT_EQ(b->anchor, c.anchor);
    EXPECT_EQ(b->kernels, c.data);
  }
  // Counts other than 4 and 8 must yield a null pointer. The other tests dereference the result
  // unchecked, so they may pass only those two.
  for (int type : {0, 1, 2, 3, 5, 6, 7, 9, 16, -4}) EXPECT_EQ(orientedBank(type), nullptr) << type;
}

TEST(OrientedKernels, CentreColumnsOfKernelZero) {
  // Kernels are stored row by row, so index y * size + anchor walks down the middle column. The
  // 7-tap column alone adds up to 0.5496 while the whole kernel is stated as 0.24, so the
  // remaining columns must be negative on balance.
  const float c7[7] = {0.0175f, 0.0397f, 0.1222f, 0.1908f, 0.1222f, 0.0397f, 0.0175f};
  const float c9[9] = {0.0211f, 0.0351f, 0.0577f, 0.0828f, 0.0943f, 0.0828f, 0.0577f, 0.0351f, 0.0211f};
  for (int y = 0; y < 7; ++y) EXPECT_NEAR(orientedKernels7()[y * 7 + 3], c7[y], 1e-6) << y;
  for (int y = 0; y < 9; ++y) EXPECT_NEAR(orientedKernels9()[y * 9 + 4], c9[y], 1e-6) << y;
}

struct EvenCase {
  int type, k;
  double sum, sumTol, squares, squaresTol;
};

class EvenKernels : public ::testing::TestWithParam<EvenCase> {};

TEST_P(EvenKernels, MeetStatedSumsAndEnergies) {
  const EvenCase c = GetParam();
  const OrientedBank& b = *orientedBank(c.type);
  const float* e = b.even(c.k);
  const float* o = b.odd(c.k);
  EXPECT_NEAR(sum(e, b.size), c.sum, c.sumTol);
  EXPECT_NEAR(squares(e, b.size), c.squares, c.squaresTol);
  // Quadrature partner: same energy, zero sum, exact antisymmetry; even exactly symmetric.
  EXPECT_NEAR(squares(o, b.size), squares(e, b.size), 1e-6);
  // Mirrored coefficients cancel in pairs, which is why this bound can be much tighter than the
  // ones on the even sums.
  EXPECT_NEAR(sum(o, b.size), 0.0, 1e-7);
  const int area = b.size * b.size;
  for (int i = 0; i < area; ++i) {
    // Index area - 1 - i is the point reflection through the kernel centre: for size 7, entry 0
    // pairs with 48 and entry 24 with itself. The odd check therefore also forces the centre
    // coefficient to zero.
    EXPECT_EQ(e[i], e[area - 1 - i]) << i;
    EXPECT_EQ(o[i], -o[area - 1 - i]) << i;
  }
}

// The two diagonal kernels of the bank of four have a larger sum than the axis-aligned ones, while
// their energies agree. Changing a sum here also moves the bank total checked below.
INSTANTIATE_TEST_SUITE_P(Banks, EvenKernels,
                         ::testing::Values(EvenCase{4, 0, 0.24, 0.003, 0.081, 0.001},
                                           EvenCase{4, 1, 0.275, 0.003, 0.081, 0.001},
                                           EvenCase{4, 2, 0.24, 0.003, 0.081, 0.001},
                                           EvenCase{4, 3, 0.275, 0.003, 0.081, 0.001},
                                           EvenCase{8, 0, 0.13, 0.003, 0.040, 0.0006}, EvenCase{8, 1, 0.13, 0.003, 0.040, 0.0006},
                                           EvenCase{8, 2, 0.13, 0.003, 0.040, 0.0006}, EvenCase{8, 3, 0.13, 0.003, 0.040, 0.0006},
                                           EvenCase{8, 4, 0.13, 0.003, 0.040, 0.0006}, EvenCase{8, 5, 0.13, 0.003, 0.040, 0.0006},
                                           EvenCase{8, 6, 0.13, 0.003, 0.040, 0.0006},
                                           EvenCase{8, 7, 0.13, 0.003, 0.040, 0.0006}), zvtest::ParamName());

// The even kernels of either bank together pass a flat area almost unchanged, so unit
// gains give back a plane's low frequencies.
TEST(OrientedKernels, EvenKernelsOfABankSumToAboutOne) {
  // From the stated sums, type 4 gives 2 * 0.24 + 2 * 0.275 = 1.03 and type 8 gives 8 * 0.13 =
  // 1.04, both within 1.01 to 1.05.
  for (int type : {4, 8}) {
    const OrientedBank& b = *orientedBank(type);
    double total = 0;
    for (int k = 0; k < b.orientations; ++k) total += sum(b.even(k), b.size);
    EXPECT_NEAR(total, 1.03, 0.02) << type;
  }
}

// A thin bright line through the centre at the angle of orientation k (0 = along the
// columns) must give orientation k the largest local energy.
class LineSelectivity : public ::testing::TestWithParam<std::tuple<int, int>> {};

TEST_P(LineSelectivity, LineAtOrientationAngleAnswersBest) {
  const auto [type, line] = GetParam();
  const OrientedBank& b = *orientedBank(type);
  const int n = 41, c = 20;
  // Orientations divide a half turn evenly: index 1 means 45 degrees in the bank of four but 22.5
  // degrees in the bank of eight.
  const double p = line * 3.14159265358979 / b.orientations;
  ImgBuf<float, 1> v;
  v.alloc(n, n);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      const double u = (x - c) * std::cos(p) - (y - c) * std::sin(p);
      // The profile is narrow: one pixel away from the line the value has already dropped from 100
      // to about 25.
      v.at(x, y) = float(100.0 * std::exp(-u * u / (2 * 0.6 * 0.6)));
    }
  int best = -1;
  float bestEnergy = -1;
  ImgBuf<float, 1> C, O;
  for (int k = 0; k < b.orientations; ++k) {
    orientedResponse(v, b, k, C, O);
    // The plane is symmetric about its centre, so the odd response nearly cancels there and the
    // even one decides. The centre also lies well inside the frame, where responses are not forced
    // to zero.
    const float e = std::fabs(C.at(c, c)) + std::fabs(O.at(c, c));
    // Starting from -1 lets orientation 0 win first even with zero energy; later ones must be
    // strictly larger, so a tie keeps the lower index.
    if (e > bestEnergy) bestEnergy = e, best = k;
  }
  EXPECT_EQ(best, line);
}

INSTANTIATE_TEST_SUITE_P(Banks, LineSelectivity,
                         ::testing::Values(std::tuple{4, 0}, std::tuple{4, 1}, std::tuple{4, 2}, std::tuple{4, 3},
                                           std::tuple{8, 0}, std::tuple{8, 1}, std::tuple{8, 2}, std::tuple{8, 3},
                                           std::tuple{8, 4}, std::tuple{8, 5}, std::tuple{8, 6}, std::tuple{8, 7}),
                         zvtest::ParamName());

}  // namespace
