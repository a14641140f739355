// The cross bilateral filter of the alpha: refusals that write nothing, the weight tables,
// the flat-colour weights 122 and 58, pixels whose neighbours all differ in colour, the
// untouched border, agreement with the filter's formula in double, identical bytes for 1
// and 8 threads, and the alpha error after the matting solve on a photograph composite.
#include <gtest/gtest.h>
#include <omp.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

#include "testkit/matting_composite.h"
#include "tests/support/param_names.h"
#include "testkit/png_rgb.h"
#include "zvenhlib/mask/cross_bilateral.h"
#include "zvenhlib/mask/cross_bilateral_rows.h"
#include "zvenhlib/matting/matting_solver.h"

namespace {

// Checks an in-place edge-preserving filter on small synthetic images and on one matting result.
// Planes holds an alpha plane and three colour planes filled from a fixed seed, and its run method
// passes them to CBLFRGB, which overwrites the alpha. Tests therefore copy the alpha before the
// call and compare it with the result afterwards. The double-precision reference takes its weights
// from rangeWeight and spatialWeight, so the literal values in the table test are what pin those
// weights.
struct Planes {
  int width, height;
  std::vector<unsigned char> alpha, r, g, b;
  Planes(int w, int h, unsigned seed) : width(w), height(h), alpha(w * h), r(w * h), g(w * h), b(w * h) {
    std::mt19937 rng(seed);
    for (int i = 0; i < w * h; ++i) {
      alpha[i] = static_cast<unsigned char>(rng() % 256);
      // The narrow colour ranges keep the summed difference of two pixels at 11 + 8 + 6 = 25 or
      // less, so the range weights spread over the table instead of being nearly all 0.
      r[i] = static_cast<unsigned char>(100 + rng() % 12);
      g[i] = static_cast<unsigned char>(50 + rng() % 9);
      b[i] = static_cast<unsigned char>(200 + rng() % 7);
    }
  }
  int run(int radius, float sigmaRange, int alphaCount = 1, int guideCount = 3) {
    // Five slots keep a count of 5 inside the arrays. All alpha slots name the same buffer, and
    // the guides repeat after the third.
    unsigned char* a[5] = {alpha.data(), alpha.data(), alpha.data(), alpha.data(), alpha.data()};
    const unsigned char* guides[5] = {r.data(), g.data(), b.data(), r.data(), g.data()};
    return CBLFRGB(width, height, a, width, alphaCount, guides, width, guideCount, radius, sigmaRange, 0.825f, 1e-6f);
  }
};

TEST(CrossBilateralTables, RangeAndSpatialWeights) {
  using crossbilateral::rangeWeight;
  // The expected values agree with 255 * exp(-3 d² / sigma²) cut down to an integer: at sigma 10,
  // d = 10 gives 12.7, stored as 12, and d = 14 gives 0.71, stored as 0.
  const int d10[] = {0, 1, 2, 5, 10, 13, 14, 255};
  const int w10[] = {255, 247, 226, 120, 12, 1, 0, 0};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(rangeWeight(d10[i], 10.0f), w10[i]) << d10[i];
  const int d15[] = {5, 10, 15, 20, 21};
  const int w15[] = {182, 67, 12, 1, 0};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(rangeWeight(d15[i], 15.0f), w15[i]) << d15[i];
  // These agree with 128 * exp(-(dx² + dy²) / (2 * 0.825²)), cut down: 61.4 for a direct neighbour
  // and 29.5 for a diagonal one.
  EXPECT_EQ(crossbilateral::spatialWeight(1, 0, 0.825f), 61);
  EXPECT_EQ(crossbilateral::spatialWeight(0, -1, 0.825f), 61);
  EXPECT_EQ(crossbilateral::spatialWeight(1, 1, 0.825f), 29);
}

struct RefusalCase {
  const char* name;
  int width, height, radius, alphas, guides;
};

class CrossBilateralRefuses : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(CrossBilateralRefuses, ResultZeroNothingChanged) {
  const RefusalCase& c = GetParam();
  Planes p(c.width, c.height, 3);
  const std::vector<unsigned char> before = p.alpha;
  EXPECT_EQ(p.run(c.radius, 10.0f, c.alphas, c.guides), 0);
  EXPECT_EQ(p.alpha, before);
}

// Radius 4 is refused although 20x20 would leave 12x12 inner pixels. The two sizes with height 3
// leave a single inner row at radius 1.
INSTANTIATE_TEST_SUITE_P(Cases, CrossBilateralRefuses,
                         ::testing::Values(RefusalCase{"radius0", 9, 9, 0, 1, 3}, RefusalCase{"radius4", 20, 20, 4, 1, 3},
                                           RefusalCase{"threeByThree", 3, 3, 1, 1, 3},
                                           RefusalCase{"innerOneRow", 9, 3, 1, 1, 3},
                                           RefusalCase{"fiveImages", 9, 9, 1, 5, 3},
                                           RefusalCase{"fiveGuides", 9, 9, 1, 1, 5},
                                           RefusalCase{"noImage", 9, 9, 1, 0, 3}),
                         zvtest::ParamName());

TEST(CrossBilateral, FlatColourWeightsAre122And58) {
  Planes p(5, 5, 4);
  std::fill(p.r.begin(), p.r.end(), 90);
  std::fill(p.g.begin(), p.g.end(), 90);
  std::fill(p.b.begin(), p.b.end(), 90);
  std::vector<unsigned char> a(25, 0);
  // Pixels 6 and 7 are inner pixels that the same call rewrites, yet the expected value uses their
  // original 200 and 100.
  a[6] = 200;   // diagonal neighbour of (2, 2)
  a[7] = 100;   // direct neighbour
  a[12] = 50;   // the pixel itself
  p.alpha = a;
  ASSERT_EQ(p.run(1, 10.0f), 1);
  const double w0 = 1e-6 * 255.0;
  // A flat guide gives range weight 255, so 255 * 61 / 128 rounds to 122 and 255 * 29 / 128 to 58.
  // The sum is about 23800 / 720 = 33.06, hence 33; the pixel's own 50 hardly counts.
  const double expected = (w0 * 50 + 58.0 * 200 + 122.0 * 100) / (w0 + 4 * 122.0 + 4 * 58.0);
  EXPECT_EQ(p.alpha[12], static_cast<unsigned char>(std::lround(expected)));
}

TEST(CrossBilateral, NeighboursFourteenApartLeaveThePixelAndTheBorderIsKept) {
  Planes p(9, 7, 5);
  std::fill(p.g.begin(), p.g.end(), 0);
  std::fill(p.b.begin(), p.b.end(), 0);
  // Every neighbour of every pixel differs by at least 20 in red (3 dx + 7 dy is never a
  // multiple of 11 for a neighbour offset).
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 9; ++x) p.r[y * 9 + x] = static_cast<unsigned char>(20 * ((3 * x + 7 * y) % 11));
  const std::vector<unsigned char> before = p.alpha;
  // A difference of 20 has weight 0 at sigma 10, so only the pixel's own tiny weight is left. It
  // keeps the quotient from being 0 / 0 and returns the old alpha.
  ASSERT_EQ(p.run(1, 10.0f), 1);
  EXPECT_EQ(p.alpha, before);
}

TEST(CrossBilateral, MatchesTheFormulaInDoubleAndKeepsTheBorder) {
  for (int radius : {1, 2, 3}) {
    Planes p(23, 17, 6 + radius);
    const std::vector<unsigned char> before = p.alpha;
    ASSERT_EQ(p.run(radius, 15.0f), 1);
    for (int y = 0; y < 17; ++y)
      for (int x = 0; x < 23; ++x) {
        const int i = y * 23 + x;
        if (x < radius || y < radius || x >= 23 - radius || y >= 17 - radius) {
          EXPECT_EQ(p.alpha[i], before[i]) << "border " << x << "," << y;
          continue;
        }
        double num = 1e-6 * 255.0 * before[i], den = 1e-6 * 255.0;
        for (int dy = -radius; dy <= radius; ++dy)
          for (int dx = -radius; dx <= radius; ++dx) {
            if (!dx && !dy) continue;
            const int n = i + dy * 23 + dx;
            // The cap keeps the difference within 0 to 255.
            const int d = std::min(255, std::abs(p.r[n] - p.r[i]) + std::abs(p.g[n] - p.g[i]) + std::abs(p.b[n] - p.b[i]));
            const int s = crossbilateral::spatialWeight(dx, dy, 0.825f);
            // Each weight is rounded to an integer before summing: d = 5 beside the pixel gives
            // 182 * 61 / 128 = 86.7, so 87.
            const double w = std::nearbyint(crossbilateral::rangeWeight(d, 15.0f) * s / 128.0);
            num += w * before[n];
            den += w;
          }
        // Rounding to a byte may cost 0.5; the extra 0.001 leaves room for float arithmetic.
        EXPECT_NEAR(p.alpha[i], num / den, 0.5 + 1e-3) << radius << ": " << x << "," << y;
      }
  }
}

TEST(CrossBilateral, OneAndEightThreadsGiveTheSameBytes) {
  auto run = [](int threads) {
    Planes p(640, 480, 9);
    // The OpenMP thread count outlives the lambda, so it is restored for later tests.
    const int before = omp_get_max_threads();
    omp_set_num_threads(threads);
    p.run(2, 15.0f, 2, 3);
    omp_set_num_threads(before);
    return p.alpha;
  };
  EXPECT_EQ(run(1), run(8));
}

// After the matting solve of a photograph composite the filter keeps the alpha error
// close to the unfiltered one.
class CrossBilateralQuality : public ::testing::TestWithParam<float> {};

TEST_P(CrossBilateralQuality, KeepsTheMattingErrorWithinABound) {
  const RgbImage fg = loadPngRgb(ZV_TEST_DATA_DIR "/astronaut.png");
  const RgbImage bg = loadPngRgb(ZV_TEST_DATA_DIR "/chelsea.png");
  const zvtest::MattingComposite comp =
      zvtest::makeMattingComposite(cropRgb(fg, 100, 60, 320, 240), cropRgb(bg, 60, 30, 320, 240));
  std::vector<unsigned char> alpha = comp.trimap;
  const auto planes = comp.planes();
  MattingSolver solver;
  solver.solve(planes.data(), comp.width, comp.width, comp.height, alpha.data(), comp.width);
  // Must be measured before the filter call, which overwrites the solved alpha.
  const double solved = comp.unknownMae(alpha);
  unsigned char* a[1] = {alpha.data()};
  ASSERT_EQ(CBLFRGB(comp.width, comp.height, a, comp.width, 1, planes.data(), comp.width, 3, 1, GetParam(), 0.825f,
                    1e-6f),
            1);
  const double filtered = comp.unknownMae(alpha);
  std::printf("sigma %.0f: alpha error %.3f solved, %.3f filtered\n", GetParam(), solved, filtered);
  // One-sided: a lower error passes too.
  EXPECT_LT(filtered, solved + 0.8);  // measured +0.43 (sigma 10) and +0.55 (sigma 15)
}

INSTANTIATE_TEST_SUITE_P(Sigmas, CrossBilateralQuality, ::testing::Values(10.0f, 15.0f), zvtest::ParamName());

}  // namespace
