// The 3-D DCT group filter: set-up rules, the per-group arithmetic (strict threshold
// bounds, survivors, compensation gain), the table of filtering cases on hand-made match
// tables, and the PSNR gained on noisy photograph tiles by matching plus filtering.
#include "zvenhlib/dct3d/group_filter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/ipp/ipp_memory.h"
#include "testkit/photo_plane.h"
#include "zvutils/engine_errors.h"
#include "tests/support/param_names.h"

namespace {

using Plane = std::unique_ptr<GIMG<float>>;

std::vector<float> flatTable(float value) { return std::vector<float>(64, value); }

Plane textureTile(int w, int h) {
  return zvtest::makePlane(w, h, [](int x, int y) { return 0.5f + 0.3f * std::sin(0.9f * x + 0.4f * y * y); });
}

TEST(Dct3DGroupFilter, SetupNeedsBlocksAndGroupsOfEight) {
  const std::vector<float> base = flatTable(1.f);
  Dct3DGroupFilter f;
  OwnedBlockMatchTable four(32, 32, 4, 3, 8), smallGroup(32, 32, 8, 3, 4), good(32, 32, 8, 3, 8);
  EXPECT_FALSE(f.setup(four.table(), base.data(), 0.f));
  EXPECT_EQ(f.group(), nullptr);
  EXPECT_FALSE(f.setup(smallGroup.table(), base.data(), 0.f));
  EXPECT_EQ(f.thresholds(), nullptr);
  ASSERT_TRUE(f.setup(good.table(), base.data(), 0.2f));
  EXPECT_NE(f.group(), nullptr);
  EXPECT_EQ(f.tileWidth(), 32);
  EXPECT_FLOAT_EQ(f.gainMix(), 0.2f);
  // A refused set-up frees what an earlier one had.
  EXPECT_FALSE(f.setup(four.table(), base.data(), 0.f));
  EXPECT_EQ(f.group(), nullptr);
}

TEST(Dct3DGroupFilter, FailedAllocationThrowsOneAndLeavesTheFilterReleased) {
  const std::vector<float> base = flatTable(1.f);
  OwnedBlockMatchTable good(32, 32, 8, 3, 8);
  for (int failing : {1, 2, 3}) {
    Dct3DGroupFilter f;
    ASSERT_TRUE(f.setup(good.table(), base.data(), 0.f));
    zvIppFailAllocations(failing);
    try {
      f.setup(good.table(), base.data(), 0.f);
      zvIppFailAllocations(0);
      FAIL() << "no throw with " << failing << " failing allocations";
    } catch (int code) {
      zvIppFailAllocations(0);
      EXPECT_EQ(code, ERR_BAND_ALLOC);
    }
    EXPECT_EQ(f.group(), nullptr);
    EXPECT_EQ(f.thresholds(), nullptr);
    Plane tile = textureTile(32, 32);
    EXPECT_EQ(f.filter(*tile, good.table(), 1.f), 4);  // a released filter refuses
  }
}

TEST(Dct3DGroupArithmetic, ThresholdBoundsAreStrictAndSurvivorsCountTheDc) {
  std::vector<float> thresholds(64, 1.0f);
  thresholds[5] = 0.0f;
  std::vector<float> group(512, 0.5f);  // all inside (-1, 1) except where set below
  group[0] = 30.f;     // the DC
  group[1] = 1.0f;     // equal to its threshold: survives
  group[64 + 2] = -1.0f;  // equal to minus it: survives
  group[3] = std::nextafter(1.0f, 0.0f);   // just inside: removed
  group[128 + 4] = std::nextafter(-1.0f, 0.0f);
  group[5] = 0.0f;    // threshold 0: never strictly inside
  group[64 + 5] = -0.25f;
  std::vector<float> copy = group;
  float sums[2];
  const int survivors = dct3d::hardThreshold(copy.data(), thresholds.data(), sums);
  // Every frequency-5 coefficient survives (8), plus DC, +1 and -1.
  EXPECT_EQ(survivors, 8 + 3);
  EXPECT_EQ(copy[0], 30.f);
  EXPECT_EQ(copy[1], 1.0f);
  EXPECT_EQ(copy[66], -1.0f);
  EXPECT_EQ(copy[3], 0.0f);
  EXPECT_EQ(copy[132], 0.0f);
  EXPECT_EQ(copy[69], -0.25f);
  double all = 0, kept = 0;
  for (int i = 0; i < 512; ++i) {
    all += group[i];
    kept += copy[i];
  }
  EXPECT_NEAR(sums[0], all, 1e-3);
  EXPECT_NEAR(sums[1], kept, 1e-4);
  std::vector<float> again = group;
  EXPECT_EQ(dct3d::hardThreshold(again.data(), thresholds.data(), nullptr), survivors);
  EXPECT_EQ(again, copy);
}

TEST(Dct3DGroupArithmetic, CompensationGainLimits) {
  EXPECT_FALSE(dct3d::compensates(0.05f));
  EXPECT_TRUE(dct3d::compensates(std::nextafter(0.05f, 1.0f)));
  EXPECT_FALSE(dct3d::appliesGain(1.05f));
  EXPECT_TRUE(dct3d::appliesGain(std::nextafter(1.05f, 2.0f)));
  // 1 + 0.5 (12 / (9.999 + 0.001) - 1) = 1.1
  EXPECT_NEAR(dct3d::compensationGain(12.f, 9.999f, 0.5f, 1.25f), 1.1f, 1e-6f);
  EXPECT_EQ(dct3d::compensationGain(100.f, 1.f, 0.3f, 1.25f), 1.25f);  // capped
  // sumSurvivors = -0.001: the denominator is zero, the gain 1 (never NaN or infinite).
  EXPECT_EQ(dct3d::compensationGain(0.f, -0.001f, 0.3f, 1.25f), 1.0f);
  EXPECT_EQ(dct3d::compensationGain(5.f, -0.001f, 0.3f, 1.25f), 1.0f);
}

// ---------------- filtering table ----------------

// Tile 16 x 8 (9 x 1 positions): the left half 0, the right half 1. Block A at x = 0,
// block C at x = 4 (half and half), nothing reaches columns 12.. except block at x = 8.
Plane halvesTile() { return zvtest::makePlane(16, 8, [](int x, int) { return x < 8 ? 0.f : 1.f; }); }

struct FilterCase {
  std::string name;
  std::vector<int> group;     // the one reference's 8 candidates
  float dcThreshold, acThreshold, scale, gainMix;
  // expected output per column (every row alike); NaN: the input value
  std::vector<float> expected;
  float tolerance;
};

void PrintTo(const FilterCase& c, std::ostream* os) { *os << c.name; }

class Dct3DGroupFilterTable : public ::testing::TestWithParam<FilterCase> {};

TEST_P(Dct3DGroupFilterTable, ColumnsComeOutAsExpected) {
  const FilterCase& c = GetParam();
  OwnedBlockMatchTable owned(16, 8, 8, 16, 8);
  ASSERT_EQ(owned.table().references(), 1);
  owned.index() = c.group;
  owned.table().matchIndex = owned.index().data();
  std::vector<float> base = flatTable(c.acThreshold);
  base[0] = c.dcThreshold;
  Dct3DGroupFilter f;
  ASSERT_TRUE(f.setup(owned.table(), base.data(), c.gainMix));
  Plane tile = halvesTile();
  Plane input = zvtest::copyPlane(*tile);
  ASSERT_EQ(f.filter(*tile, owned.table(), c.scale), 0);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 16; ++x) {
      const float want = std::isnan(c.expected[x]) ? input->row(y)[x] : c.expected[x];
      ASSERT_NEAR(tile->row(y)[x], want, c.tolerance) << c.name << " at " << x << "," << y;
    }
}

const float kIn = std::numeric_limits<float>::quiet_NaN();
const float kHuge = 1e6f;

INSTANTIATE_TEST_SUITE_P(
    Cases, Dct3DGroupFilterTable,
    ::testing::Values(
        // Scale 0: nothing is removed (w = 1/513), every block comes back as it was.
        FilterCase{"ScaleZeroKeepsTheTile", {0, 4, 8, 2, 1, 7, 3, 5}, kHuge, kHuge, 0.f, 0.f,
                   std::vector<float>(16, kIn), 1e-5f},
        // Everything below its threshold: zeros with weight 1 wherever a block lies;
        // columns 12..15 lie in no block and keep their value.
        FilterCase{"AllBelowAddsZeros", {0, 4, 4, 4, 4, 4, 4, 4}, kHuge, kHuge, 1.f, 0.f,
                   {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, kIn, kIn, kIn, kIn}, 1e-6f},
        // Only the DC plane survives: every block becomes its own mean (A 0, C 0.5), and
        // a candidate listed twice counts twice: columns 4..7 are (2 x 0 + 6 x 0.5) / 8.
        FilterCase{"RepeatedCandidateCountsTwice", {0, 0, 4, 4, 4, 4, 4, 4}, 0.f, kHuge, 1.f, 0.f,
                   {0, 0, 0, 0, 0.375f, 0.375f, 0.375f, 0.375f, 0.5f, 0.5f, 0.5f, 0.5f, kIn, kIn, kIn, kIn},
                   1e-5f},
        FilterCase{"SingleCandidateCountsOnce", {0, 4, 4, 4, 4, 4, 4, 4}, 0.f, kHuge, 1.f, 0.f,
                   {0, 0, 0, 0, 0.4375f, 0.4375f, 0.4375f, 0.4375f, 0.5f, 0.5f, 0.5f, 0.5f, kIn, kIn, kIn, kIn},
                   1e-5f},
        // Candidates outside the tile's positions are read as the reference's own block.
        FilterCase{"InvalidCandidatesReadTheReference", {0, -1, 9, 1000000, 4, 4, 4, 4}, 0.f, kHuge, 1.f, 0.f,
                   {0, 0, 0, 0, 0.25f, 0.25f, 0.25f, 0.25f, 0.5f, 0.5f, 0.5f, 0.5f, kIn, kIn, kIn, kIn},
                   1e-5f}),
    zvtest::ParamName());

TEST(Dct3DGroupFilter, WrongTileSizeIsRefusedUntouched) {
  OwnedBlockMatchTable owned(32, 32, 8, 3, 8);
  ImBMAnn matcher(1, 16, 0.5f);
  Plane tile = textureTile(32, 32);
  ASSERT_TRUE(matcher.proc(*tile, owned.table()));
  const std::vector<float> base = flatTable(0.1f);
  Dct3DGroupFilter f;
  ASSERT_TRUE(f.setup(owned.table(), base.data(), 0.f));
  ASSERT_EQ(f.filter(*tile, owned.table(), 2.f), 0);
  Plane other = textureTile(32, 31);
  Plane before = zvtest::copyPlane(*other);
  EXPECT_EQ(f.filter(*other, owned.table(), 5.f), 4);
  EXPECT_EQ(zvtest::meanSquaredError(*other, *before), 0.0);
  EXPECT_EQ(f.scale(), 2.f);
  for (int i = 0; i < 64; ++i) EXPECT_FLOAT_EQ(f.thresholds()[i], 0.2f);
  // A table that does not describe the set-up tile is refused too.
  OwnedBlockMatchTable wider(40, 32, 8, 3, 8);
  Plane same = zvtest::copyPlane(*tile);
  EXPECT_EQ(f.filter(*tile, wider.table(), 1.f), 4);
  EXPECT_EQ(zvtest::meanSquaredError(*tile, *same), 0.0);
}

TEST(Dct3DGroupFilter, WorkImagesThatCannotBeHadThrow102BeforeTheTileIsTouched) {
  OwnedBlockMatchTable owned(32, 32, 8, 3, 8);
  ImBMAnn matcher(1, 16, 0.5f);
  Plane tile = textureTile(32, 32);
  ASSERT_TRUE(matcher.proc(*tile, owned.table()));
  const std::vector<float> base = flatTable(0.1f);
  Dct3DGroupFilter f;
  ASSERT_TRUE(f.setup(owned.table(), base.data(), 0.f));
  Plane before = zvtest::copyPlane(*tile);
  {
    zv::ImageAllocFailures failures(1000, 1000);
    try {
      f.filter(*tile, owned.table(), 1.f);
      ADD_FAILURE() << "no throw";
    } catch (int code) {
      EXPECT_EQ(code, ERR_IMAGE_ALLOC);
    }
  }
  EXPECT_EQ(zvtest::meanSquaredError(*tile, *before), 0.0);
  EXPECT_EQ(f.filter(*tile, owned.table(), 1.f), 0);  // still set up
}

TEST(Dct3DGroupFilter, GainMixAtTheLimitChangesNothingAndAboveItDoes) {
  Plane noisy = zvtest::photoLuma("astronaut.png", 220, 80, 64, 64, 255.f);
  zvtest::addGaussianNoise(*noisy, 15.f, 3);
  OwnedBlockMatchTable owned(64, 64, 8, 3, 8);
  ImBMAnn matcher(2, 32, 0.5f);
  ASSERT_TRUE(matcher.proc(*noisy, owned.table()));
  const std::vector<float> base = flatTable(2.7f * 15.f);
  auto run = [&](float gainMix) {
    Plane t = zvtest::copyPlane(*noisy);
    Dct3DGroupFilter f;
    EXPECT_TRUE(f.setup(owned.table(), base.data(), gainMix));
    EXPECT_EQ(f.filter(*t, owned.table(), 1.f), 0);
    return t;
  };
  Plane plain = run(0.f), atLimit = run(0.05f), above = run(0.3f);
  EXPECT_EQ(zvtest::meanSquaredError(*plain, *atLimit), 0.0);
  EXPECT_GT(zvtest::meanSquaredError(*plain, *above), 0.0);
}

// ---------------- denoising a photograph ----------------

struct DenoiseCase {
  std::string name;
  float sigma;
  double floorGain;  // dB: measured gain less a margin
};

class Dct3DGroupFilterDenoise : public ::testing::TestWithParam<DenoiseCase> {};

TEST_P(Dct3DGroupFilterDenoise, MatchingAndFilteringGainPsnr) {
  const DenoiseCase c = GetParam();
  const struct {
    const char* name;
    int x, y;
  } crops[] = {{"astronaut.png", 180, 40}, {"astronaut.png", 300, 330}, {"chelsea.png", 150, 90}};
  const std::vector<float> base = flatTable(2.7f * c.sigma);
  double gain = 0;
  unsigned seed = 40;
  for (const auto& crop : crops) {
    Plane clean = zvtest::photoLuma(crop.name, crop.x, crop.y, 128, 128, 255.f);
    Plane tile = zvtest::copyPlane(*clean);
    zvtest::addGaussianNoise(*tile, c.sigma, seed++);
    const double before = zvtest::psnr(*tile, *clean, 255.0);
    OwnedBlockMatchTable owned(128, 128, 8, 3, 8);
    ImBMAnn matcher(2, 32, 0.5f);
    ASSERT_TRUE(matcher.proc(*tile, owned.table()));
    Dct3DGroupFilter f;
    ASSERT_TRUE(f.setup(owned.table(), base.data(), 0.f));
    ASSERT_EQ(f.filter(*tile, owned.table(), 1.f), 0);
    const double after = zvtest::psnr(*tile, *clean, 255.0);
    std::printf("sigma %.0f %s (%d,%d): %.2f dB -> %.2f dB\n", c.sigma, crop.name, crop.x, crop.y, before, after);
    gain += (after - before) / 3;
  }
  RecordProperty("psnr_gain_db", std::to_string(gain));
  std::printf("sigma %.0f: mean gain %.2f dB\n", c.sigma, gain);
  EXPECT_GE(gain, c.floorGain);
}

INSTANTIATE_TEST_SUITE_P(NoiseLevels, Dct3DGroupFilterDenoise,
                         ::testing::Values(DenoiseCase{"Sigma10", 10.f, 5.1}, DenoiseCase{"Sigma25", 25.f, 8.5}),
                         zvtest::ParamName());

}  // namespace
