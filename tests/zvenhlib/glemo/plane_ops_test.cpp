// The shrinkage that puts into the guide what sticks out of its blur: deviations beyond the
// floor come back less the floor, on either side; those within it stay blurred.
#include "zvenhlib/glemo/plane_ops.h"

#include <gtest/gtest.h>

#include "tests/support/param_names.h"

namespace {

struct ShrinkCase {
  const char* name;
  float original, blurred, floor, expected;
};

class GlemoRestoreBeyond : public ::testing::TestWithParam<ShrinkCase> {};

TEST_P(GlemoRestoreBeyond, PutsBackOnlyWhatIsBeyondTheFloor) {
  const ShrinkCase& c = GetParam();
  GIMG<float> original(3, 2), blurred(3, 2);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) {
      original.row(y)[x] = c.original;
      blurred.row(y)[x] = c.blurred;
    }
  zv::glemo::restoreBeyond(original, blurred, c.floor);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_FLOAT_EQ(blurred.row(y)[x], c.expected) << x << ", " << y;
}

INSTANTIATE_TEST_SUITE_P(Cases, GlemoRestoreBeyond,
                         ::testing::Values(ShrinkCase{"withinFloorStaysBlurred", 0.52f, 0.5f, 0.03f, 0.5f},
                                           ShrinkCase{"belowWithinFloor", 0.48f, 0.5f, 0.03f, 0.5f},
                                           ShrinkCase{"darkLineComesBack", 0.2f, 0.4f, 0.05f, 0.25f},
                                           ShrinkCase{"brightLineComesBack", 0.9f, 0.6f, 0.1f, 0.8f},
                                           ShrinkCase{"zeroFloorRestoresAll", 0.7f, 0.3f, 0.0f, 0.7f},
                                           ShrinkCase{"equalStays", 0.4f, 0.4f, 0.0f, 0.4f}),
                         zvtest::ParamName());

}  // namespace
