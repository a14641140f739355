// Missing-line estimate: the kernel phase inside, the line average of the field rows
// around each missing line over the band the kernel leaves (the last line the field's own
// last row), the line average throughout on fields too small for the kernel; and on a
// vertical ramp, whose every line average is exact, the band is exact too.
#include "di/missing_line_estimate.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/missing_line_reference.h"
#include "tests/support/param_names.h"
#include "tests/support/random_frames.h"

namespace {

using U8 = unsigned char;
using Frame = ImgBufP3<U8>;

struct SizeRow {
  std::string name;
  int w, h;
};
class MissingLineEstimateTest : public ::testing::TestWithParam<SizeRow> {};

TEST_P(MissingLineEstimateTest, KernelInsideLineAverageAlongTheBand) {
  const SizeRow& r = GetParam();
  const Frame f0 = zvtest::randomFrame<U8>(r.w, r.h, 11u + unsigned(r.w), 0, 255);
  Frame missing;
  missing.resize(3, 2);  // a caller's buffer of another size: re-sized, none of it kept
  missing.fill(U8(77));
  missingLineEstimate(f0, missing);
  EXPECT_TRUE(zvtest::sameFrame(missing, zvtest::missingLineReference(f0)));
}

INSTANTIATE_TEST_SUITE_P(Sizes, MissingLineEstimateTest,
                         ::testing::Values(SizeRow{"field_40x24", 40, 24}, SizeRow{"odd_37x19", 37, 19},
                                           SizeRow{"kernel_smallest_7x7", 7, 7}, SizeRow{"too_low_30x6", 30, 6},
                                           SizeRow{"too_narrow_5x20", 5, 20}, SizeRow{"one_row_9x1", 9, 1},
                                           SizeRow{"one_sample_1x1", 1, 1}),
                         zvtest::ParamName());

// A vertical ramp of step 2 per row: every missing line's truth is the mean of its two
// rows; the band holds it exactly, and the last line repeats the last row.
TEST(MissingLineEstimateRamp, BandHoldsTheTruth) {
  const int w = 24, h = 16;
  Frame f0;
  f0.resize(w, h);
  for (int k = 0; k < 3; ++k)
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) f0.at(k, x, y) = U8(40 + 2 * y + 10 * k);
  Frame missing;
  missingLineEstimate(f0, missing);
  for (int k = 0; k < 3; ++k)
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        if (x >= 3 && y >= 3 && x < w - 3 && y < h - 3) continue;
        const int truth = y + 1 < h ? 41 + 2 * y + 10 * k : 40 + 2 * y + 10 * k;
        ASSERT_EQ(truth, missing.at(k, x, y)) << k << " " << x << "," << y;
      }
}

}  // namespace
