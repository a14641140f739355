// Denoise3DCT record: constructor values, the spacings and matching settings of setup, the
// blend of the five threshold sets, the shape of the threshold tables (symmetric, the fixed
// row 0 and level-0 corners, level-0 high frequencies falling as the blend point grows) and
// the coefficient noise per level their entries are built on.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <numbers>
#include <random>
#include <vector>

#include "tests/support/param_names.h"
#include "zvenhlib/dct3d/denoise3dct.h"
#include "zvenhlib/dct3d/threshold_tables.h"
#include "zvenhlib/pyramid/pyramid_lap16s.h"

namespace {

// Row 0 of every table and the level-0 corners, as fixed for the five blend sets.
constexpr float kRow0[5][4][8] = {
    {{0.3841f, 0.516f, 0.6561f, 0.8171f, 0.9125f, 0.9826f, 0.9849f, 0.9828f},
     {0.1404f, 0.1969f, 0.26f, 0.3096f, 0.3197f, 0.2973f, 0.2563f, 0.2188f},
     {0.06605f, 0.09269f, 0.1216f, 0.1453f, 0.1499f, 0.1309f, 0.1063f, 0.08478f},
     {0.1187f, 0.1126f, 0.1052f, 0.09158f, 0.07965f, 0.06428f, 0.05101f, 0.04055f}},
    {{0.2982f, 0.4143f, 0.5357f, 0.6394f, 0.6825f, 0.6714f, 0.625f, 0.5841f},
     {0.1314f, 0.1863f, 0.2418f, 0.2895f, 0.3003f, 0.2633f, 0.2147f, 0.1764f},
     {0.06377f, 0.09137f, 0.1198f, 0.1416f, 0.1461f, 0.1272f, 0.1018f, 0.08153f},
     {0.1183f, 0.1113f, 0.1048f, 0.09204f, 0.07949f, 0.06404f, 0.04973f, 0.03929f}},
    {{0.1589f, 0.2429f, 0.2996f, 0.2891f, 0.2183f, 0.1389f, 0.07079f, 0.02996f},
     {0.1116f, 0.1619f, 0.213f, 0.2405f, 0.2294f, 0.1741f, 0.1192f, 0.07606f},
     {0.06178f, 0.08889f, 0.1171f, 0.1361f, 0.1367f, 0.1141f, 0.08725f, 0.06439f},
     {0.1152f, 0.1105f, 0.1034f, 0.09148f, 0.07788f, 0.06248f, 0.04873f, 0.03771f}},
    {{0.1076f, 0.1598f, 0.1694f, 0.1247f, 0.06298f, 0.02734f, 0.01595f, 0.007406f},
     {0.08782f, 0.1328f, 0.1712f, 0.1757f, 0.1437f, 0.09838f, 0.05567f, 0.02585f},
     {0.0572f, 0.0836f, 0.109f, 0.1252f, 0.1214f, 0.09739f, 0.06993f, 0.04673f},
     {0.1173f, 0.1097f, 0.1026f, 0.08974f, 0.07445f, 0.06086f, 0.04637f, 0.03533f}},
    {{0.0783f, 0.1055f, 0.09068f, 0.0493f, 0.01679f, 0.009606f, 0.007752f, 0.004601f},
     {0.07199f, 0.1099f, 0.1328f, 0.1243f, 0.08973f, 0.04792f, 0.02306f, 0.008649f},
     {0.05125f, 0.07542f, 0.09864f, 0.112f, 0.1021f, 0.07849f, 0.05198f, 0.03147f},
     {0.1138f, 0.1062f, 0.09965f, 0.0871f, 0.07215f, 0.05634f, 0.04291f, 0.03183f}},
};
// Last entry (row 7, column 7) of each set's level-0 table. The table test compares it and row 0
// with EXPECT_EQ, so these constants must be the same floats as the tables hold, not rounded
// copies.
constexpr float kLevel0Corner[5] = {0.9977f, 0.3415f, 0.001116f, 0.000091f, 0.000039f};

// Four distinct values, so a level or plane index mixed up in setup shows as a wrong number. The
// arrays also differ from each other, which catches swapped arguments.
const float kStrength[4] = {1.0f, 2.0f, 3.0f, 4.0f};
const float kSigma[4] = {0.5f, 0.25f, 0.125f, 0.0f};

TEST(Denoise3DCTSetup, ConstructorValues) {
  Denoise3DCT d;
  for (int l = 0; l < 4; ++l) {
    EXPECT_EQ(d.trees[l], 2);
    EXPECT_EQ(d.checks[l], 32);
    EXPECT_EQ(d.refStep[l], 3);
    EXPECT_EQ(d.levelStrength[l], 0.0f);
    // Only the pointer is checked here; the table contents are defined by setup and tested in the
    // blend cases.
    EXPECT_NE(d.levelTables[l], nullptr);
    EXPECT_EQ(d.planeSigma[l], 0.0f);  // starts at zero: a layer never reads an unset factor
    EXPECT_EQ(d.pyramids[l], nullptr);
  }
  EXPECT_FLOAT_EQ(d.chromaFactor, 0.2f);
  EXPECT_EQ(d.planeCount, 0);
  EXPECT_EQ(d.gainMix, 0.0f);
  EXPECT_EQ(d.lumaSmoothSpacing, 4.0f);
  EXPECT_EQ(d.chromaSmoothSpacing, 4.0f);
  EXPECT_EQ(d.progress, nullptr);
}

// The spacings follow from the strengths, with separate base, slope and cap for luma and chroma.
struct SpacingCase {
  const char* name;
  float lumaSmooth, chromaSmooth;
  float lumaSpacing, chromaSpacing;
};

class Denoise3DCTSetupSpacing : public ::testing::TestWithParam<SpacingCase> {};

TEST_P(Denoise3DCTSetupSpacing, FromTheSmoothingStrengths) {
  const SpacingCase& c = GetParam();
  Denoise3DCT d;
  d.setup(true, 0.3f, kStrength, kSigma, 0.4f, c.lumaSmooth, c.chromaSmooth);
  // Derived spacings get the few-ulp tolerance of EXPECT_FLOAT_EQ, while the strengths below are
  // stored unchanged and must match exactly.
  EXPECT_FLOAT_EQ(d.lumaSmoothSpacing, c.lumaSpacing);
  EXPECT_FLOAT_EQ(d.chromaSmoothSpacing, c.chromaSpacing);
  EXPECT_EQ(d.lumaSmooth, c.lumaSmooth);
  EXPECT_EQ(d.chromaSmooth, c.chromaSmooth);
  EXPECT_FLOAT_EQ(d.gainMix, 0.4f);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(d.levelStrength[i], kStrength[i]);
    EXPECT_EQ(d.planeSigma[i], kSigma[i]);
  }
}

// The luma rows fit 4 + 100 s capped at 10: 0.03 gives 7, and 0.2 would give 24 but stops at 10.
// The chroma rows fit 8 + 200 s capped at 24: 0.05 gives 18, and 0.1 would give 28 but stops at
// 24. With no smoothing, setup thus leaves chroma at 8, not at the constructor's 4.
INSTANTIATE_TEST_SUITE_P(Cases, Denoise3DCTSetupSpacing,
                         ::testing::Values(SpacingCase{"none", 0.0f, 0.0f, 4.0f, 8.0f},
                                           SpacingCase{"chroma005", 0.0f, 0.05f, 4.0f, 18.0f},
                                           SpacingCase{"chroma01Capped", 0.0f, 0.1f, 4.0f, 24.0f},
                                           SpacingCase{"luma003", 0.03f, 0.0f, 7.0f, 8.0f},
                                           SpacingCase{"luma02Capped", 0.2f, 0.5f, 10.0f, 24.0f}),
                         zvtest::ParamName());

struct MatchingCase {
  const char* name;
  bool normal;
  std::array<int, 4> trees, checks, refStep;
};

class Denoise3DCTSetupMatching : public ::testing::TestWithParam<MatchingCase> {};

// All four levels are checked, although the flag changes only levels 0 and 1, so a setting that
// leaks into the coarser levels fails too.
TEST_P(Denoise3DCTSetupMatching, TwoFinestLevels) {
  const MatchingCase& c = GetParam();
  Denoise3DCT d;
  d.setup(!c.normal, 0.0f, kStrength, kSigma, 0.0f, 0.0f, 0.0f);  // a first set-up is overwritten
  d.setup(c.normal, 0.0f, kStrength, kSigma, 0.0f, 0.0f, 0.0f);
  for (int l = 0; l < 4; ++l) {
    EXPECT_EQ(d.trees[l], c.trees[l]) << l;
    EXPECT_EQ(d.checks[l], c.checks[l]) << l;
    EXPECT_EQ(d.refStep[l], c.refStep[l]) << l;
  }
}

// Array index is the pyramid level, finest first. Quality mode uses more trees and checks and a
// reference step of 2 instead of 3 on levels 0 and 1; levels 2 and 3 are the same in both modes.
INSTANTIATE_TEST_SUITE_P(
    Cases, Denoise3DCTSetupMatching,
    ::testing::Values(MatchingCase{"normal", true, {1, 2, 2, 2}, {16, 24, 32, 32}, {3, 3, 3, 3}},
                      MatchingCase{"quality", false, {2, 4, 2, 2}, {24, 32, 32, 32}, {2, 2, 3, 3}}),
    zvtest::ParamName());

// The five sets sit at blend points 0, 0.5, 1, 1.5 and 2. Between two of them the weight is the
// distance from the lower one divided by 0.5: x = 1.2 lies 0.2 above set 2, so w = 0.4 towards set
// 3. Outside 0 to 2 the end set is used alone.
struct BlendCase {
  const char* name;
  float x;
  int lower, upper;
  float w;  // weight of the upper set
};

class Denoise3DCTSetupBlend : public ::testing::TestWithParam<BlendCase> {};

TEST_P(Denoise3DCTSetupBlend, RowZeroOfEveryLevel) {
  const BlendCase& c = GetParam();
  Denoise3DCT d;
  d.setup(true, c.x, kStrength, kSigma, 0.0f, 0.0f, 0.0f);
  for (int l = 0; l < 4; ++l)
    for (int i = 0; i < 8; ++i) {
      // For x = 0.3, level 0, column 0: 0.4 * 0.3841 + 0.6 * 0.2982 = 0.33256.
      const float expected = (1.0f - c.w) * kRow0[c.lower][l][i] + c.w * kRow0[c.upper][l][i];
      EXPECT_NEAR(d.levelTables[l][i], expected, 1e-6f) << "level " << l << " column " << i;
      // Index 8 * i walks down column 0, which must equal row 0 because a blend of symmetric
      // tables stays symmetric.
      EXPECT_NEAR(d.levelTables[l][8 * i], expected, 1e-6f) << "level " << l << " row " << i;
    }
}

// x05 sits exactly on a set: weight 1 on set 1 is the same as set 1 alone, so it does not matter
// which of the two neighbouring intervals the code picks.
INSTANTIATE_TEST_SUITE_P(Cases, Denoise3DCTSetupBlend,
                         ::testing::Values(BlendCase{"minusOne", -1.0f, 0, 0, 0.0f},
                                           BlendCase{"zero", 0.0f, 0, 0, 0.0f},
                                           BlendCase{"x03", 0.3f, 0, 1, 0.6f},
                                           BlendCase{"x05", 0.5f, 0, 1, 1.0f},
                                           BlendCase{"x075", 0.75f, 1, 2, 0.5f},
                                           BlendCase{"x12", 1.2f, 2, 3, 0.4f},
                                           BlendCase{"x175", 1.75f, 3, 4, 0.5f},
                                           BlendCase{"x25", 2.5f, 4, 4, 0.0f}),
                         zvtest::ParamName());

// Comparisons with NaN are false, so a range check can let it through to the set index. The result
// must be set 0 exactly, without NaN reaching any entry.
TEST(Denoise3DCTSetupBlend, NotANumberTakesSetZero) {
  float out[64];
  dct3d::blendThresholdTable(std::nanf(""), 0, out);
  for (int i = 0; i < 64; ++i) EXPECT_EQ(out[i], dct3d::thresholdTable(0, 0)[i]);
}

struct TableCase {
  const char* name;
  int set, level;
};

std::vector<TableCase> everyTable() {
  // Static because TableCase keeps only the pointers. The names must stay unique, since they
  // become the test names of the suite.
  static const char* names[5][4] = {{"s0l0", "s0l1", "s0l2", "s0l3"}, {"s1l0", "s1l1", "s1l2", "s1l3"},
                                    {"s2l0", "s2l1", "s2l2", "s2l3"}, {"s3l0", "s3l1", "s3l2", "s3l3"},
                                    {"s4l0", "s4l1", "s4l2", "s4l3"}};
  std::vector<TableCase> v;
  for (int s = 0; s < 5; ++s)
    for (int l = 0; l < 4; ++l) v.push_back({names[s][l], s, l});
  return v;
}

class ThresholdTable : public ::testing::TestWithParam<TableCase> {};

TEST_P(ThresholdTable, SymmetricWithTheFixedRowAndCorner) {
  const TableCase& c = GetParam();
  const float* t = dct3d::thresholdTable(c.set, c.level);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(t[i], kRow0[c.set][c.level][i]) << i;
  for (int r = 0; r < 8; ++r)
    for (int col = 0; col < 8; ++col) {
      // Exact equality: mirrored entries must be the same float, not merely close.
      EXPECT_EQ(t[8 * r + col], t[8 * col + r]) << r << "," << col;
      EXPECT_GT(t[8 * r + col], 0.0f);
      // Needed beside the check above, which NaN fails but infinity passes.
      EXPECT_TRUE(std::isfinite(t[8 * r + col]));
    }
  // The other levels have no fixed corner, so only level 0 is compared.
  if (c.level == 0) { EXPECT_EQ(t[63], kLevel0Corner[c.set]); }
}

INSTANTIATE_TEST_SUITE_P(Sets, ThresholdTable, ::testing::ValuesIn(everyTable()), zvtest::ParamName());

// The finest level keeps more fine structure the higher the blend point: its thresholds at
// high frequencies (r + c >= 10) fall from set to set, by orders of magnitude overall.
TEST(ThresholdTableShape, LevelZeroHighFrequenciesFallSteeply) {
  // Larger than any threshold, so the first set passes the comparison and the decrease is tested
  // from set 1 on.
  double previous = 1e9;
  double first = 0, last = 0;
  for (int s = 0; s < 5; ++s) {
    const float* t = dct3d::thresholdTable(s, 0);
    double sum = 0;
    int n = 0;
    for (int r = 0; r < 8; ++r)
      for (int c = 0; c < 8; ++c)
        if (r + c >= 10) {
          // The condition keeps the 15 entries of the bottom right triangle: one in row 3, up to
          // five in row 7.
          sum += t[8 * r + c];
          ++n;
        }
    const double mean = sum / n;
    EXPECT_LT(mean, previous) << "set " << s;
    previous = mean;
    if (s == 0) first = mean;
    last = mean;
  }
  EXPECT_GT(first / last, 100.0);
}

// The noise each table position stands for: the spread of the 8x8 DCT coefficients of every
// level of the pyramid of white noise. The interior entries are built on this table, so a
// table of another level, a transposed table or a typing slip would leave the thresholds off
// the noise they remove. Set 0's fixed row 0 is the same noise.
struct BandNoiseCase {
  const char* name;
  int level;
};

class BandNoiseTable : public ::testing::TestWithParam<BandNoiseCase> {};

TEST_P(BandNoiseTable, IsTheNoiseOfThePyramidLevel) {
  const int level = GetParam().level;
  const int side = 512 << level;  // every level 512 x 512: the same precision at each
  // Hides the file's kSigma array inside this test. At 4000 the short range reaches about 8
  // deviations, so clipping plays no part, and rounding to integers is negligible beside the
  // noise.
  constexpr double kSigma = 4000.0;
  GIMG<short> plane(side, side);
  // The fixed seed keeps the measured spread repeatable from run to run.
  std::mt19937 rng(7u);
  std::normal_distribution<double> noise(0.0, kSigma);
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) plane.row(y)[x] = short(std::lround(noise(rng)));
  // Building the pyramid turns the plane itself into band 0, so the original noise is gone
  // afterwards. The plane is declared first and therefore outlives the pyramid that uses it.
  PyramidLap16s pyramid(&plane, 3);
  const GIMG<short>& band = *pyramid.level(level);

  double basis[8][8];
  // Orthonormal DCT-II: the scale is sqrt(1/8) for k = 0 and 0.5 otherwise. It keeps the deviation
  // of white noise unchanged, so a table entry reads directly as the fraction of the input noise
  // left in that coefficient.
  for (int k = 0; k < 8; ++k)
    for (int n = 0; n < 8; ++n)
      basis[k][n] = std::sqrt((k == 0 ? 1.0 : 2.0) / 8.0) * std::cos(std::numbers::pi * (2 * n + 1) * k / 16.0);
  std::array<double, 64> power{};
  int blocks = 0;
  // Blocks away from the edges, where replication changes the noise.
  for (int by = 8; by + 16 <= band.roiHeight; by += 2)
    for (int bx = 8; bx + 16 <= band.roiWidth; bx += 2) {
      // The transform is separable: rows first, then columns of the result, with v the vertical
      // and u the horizontal frequency.
      double rows[8][8];
      for (int y = 0; y < 8; ++y)
        for (int u = 0; u < 8; ++u) {
          double c = 0;
          for (int x = 0; x < 8; ++x) c += basis[u][x] * band.row(by + y)[bx + x];
          rows[y][u] = c;
        }
      for (int v = 0; v < 8; ++v)
        for (int u = 0; u < 8; ++u) {
          double c = 0;
          for (int y = 0; y < 8; ++y) c += basis[v][y] * rows[y][u];
          power[8 * v + u] += c * c;
        }
      // A 512 x 512 band gives 245 positions each way, 60025 blocks. They overlap, which
      // correlates the samples but does not bias the mean power.
      ++blocks;
    }
  const float* table = dct3d::bandNoiseTable(level);
  for (int i = 0; i < 64; ++i) {
    // The noise has zero mean, so the root mean square is the deviation without subtracting a
    // mean. Dividing by kSigma gives the table's unit.
    const double measured = std::sqrt(power[i] / blocks) / kSigma;
    EXPECT_NEAR(table[i], measured, 0.05 * measured) << "entry " << i / 8 << "," << i % 8;
  }
  // Links the two sources: set 0's row 0 must agree with the noise table within 3 percent, so
  // changing one of them alone fails here.
  for (int c = 0; c < 8; ++c) EXPECT_NEAR(kRow0[0][level][c], table[c], 0.03 * table[c]) << "column " << c;
}

INSTANTIATE_TEST_SUITE_P(Levels, BandNoiseTable,
                         ::testing::Values(BandNoiseCase{"band0", 0}, BandNoiseCase{"band1", 1},
                                           BandNoiseCase{"band2", 2}, BandNoiseCase{"residual3", 3}),
                         zvtest::ParamName());

// The record owns the pyramids and deletes them; the planes stay the caller's.
TEST(Denoise3DCTSetupLifetime, DeletesPyramidsButNotPlanes) {
  GIMG<short> plane(300, 280);
  // The largest sample is 299 * 20 + 279 = 6259, well inside a short.
  for (int y = 0; y < 280; ++y)
    for (int x = 0; x < 300; ++x) plane.row(y)[x] = short(x * 20 + y);
  {
    // The inner scope destroys the record, and with it the pyramid, before the plane is examined.
    Denoise3DCT d;
    d.pyramids[0] = std::make_unique<PyramidLap16s>(&plane, 3);
    d.planeCount = 1;
    ASSERT_EQ(d.pyramids[0]->levels(), 3);
    // Each call folds the coarsest remaining level into the next finer one; the loop ends when no
    // level is left and the plane holds the image again.
    while (d.pyramids[0]->collapseLevel() > 0) {
    }
  }
  EXPECT_NE(plane.buffer, nullptr);
  // Exactly 210: collapsing unfiltered bands must restore the samples without rounding error.
  EXPECT_EQ(plane.row(10)[10], short(10 * 20 + 10));  // rebuilt by the collapse, still ours
}

}  // namespace
