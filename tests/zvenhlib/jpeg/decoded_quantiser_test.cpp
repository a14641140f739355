// The quantiser steps read off a decoded plane: a JPEG's chroma steps at its block grid,
// by band, finer at a higher quality; no lattice off the grid, on a 4:2:0 coding's
// upsampled chroma or on a photograph no coding touched.
#include "zvenhlib/jpeg/decoded_quantiser.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/support/param_names.h"
#include "tests/zvenhlib/jpeg/jpeg_test_support.h"

namespace {

// One level of the coder's 8-bit Cb in the engine's C1 (samples of 0..1, 256 to a level).
constexpr double kCbUnit = 0.3871 / 0.5 / 256.0;

struct QuantiserCase {
  const char* name;
  int quality;     // 0: not coded
  int colourCode;  // the round trip's: 0 4:4:4, 2 4:2:0
  int gridX, gridY;
  double band0Low, band0High;  // the finest band's rms step in levels; 0, 0: no lattice
  double band1Low, band1High;  // the next band's; 0, 0: no lattice
};

class DecodedQuantiserSteps : public ::testing::TestWithParam<QuantiserCase> {};

TEST_P(DecodedQuantiserSteps, AreTheCodingsOnItsGrid) {
  const QuantiserCase& p = GetParam();
  const RgbImage photo = jpegtest::photoCrop("astronaut.png", 0, 0, 256, 256);
  jpegtest::RgbPlanes planes = jpegtest::planesFromRgb(p.quality > 0 ? jpegtest::jpegCompressed(photo, p.quality, p.colourCode) : photo);
  GIMG<float>* ycc[3] = {&planes[0], &planes[1], &planes[2]};
  p3RGBToYCC(ycc, true);
  const zv::jpeg::DecodedQuantiser q = zv::jpeg::decodedQuantiser(planes[1], p.gridX, p.gridY, kCbUnit);
  const double band0 = q.meanSquareStep[0] < 0.0 ? -1.0 : std::sqrt(q.meanSquareStep[0]) / kCbUnit;
  const double band1 = q.meanSquareStep[1] < 0.0 ? -1.0 : std::sqrt(q.meanSquareStep[1]) / kCbUnit;
  if (p.band0High > 0.0) {
    EXPECT_GE(band0, p.band0Low);
    EXPECT_LE(band0, p.band0High);
  } else {
    EXPECT_LT(band0, 0.0);
  }
  if (p.band1High > 0.0) {
    EXPECT_GE(band1, p.band1Low);
    EXPECT_LE(band1, p.band1High);
  } else {
    EXPECT_LT(band1, 0.0);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DecodedQuantiserSteps,
    ::testing::Values(
        // The standard chroma table's highest frequencies (99) scaled: 10 at q95; at q90
        // and q80 (20 and 40) they keep too few coefficients to tell. The next band's
        // steps (24 to 99 scaled, read where enough are kept: the smaller ones) grow as
        // the quality falls.
        QuantiserCase{"quality95", 95, 0, 0, 0, 9.0, 11.0, 6.0, 10.0},
        QuantiserCase{"quality90", 90, 0, 0, 0, 0.0, 0.0, 7.0, 12.0},
        QuantiserCase{"quality80", 80, 0, 0, 0, 0.0, 0.0, 10.0, 18.0},
        // Blocks read off the coding's grid hold no lattice.
        QuantiserCase{"quality90OffTheGrid", 90, 0, 4, 3, 0.0, 0.0, 0.0, 0.0},
        // Neither does chroma a 4:2:0 coding halved and the decoder upsampled.
        QuantiserCase{"quality90At420", 90, 2, 0, 0, 0.0, 0.0, 0.0, 0.0},
        // Nor a photograph no coding touched.
        QuantiserCase{"notCoded", 0, 0, 0, 0, 0.0, 0.0, 0.0, 0.0}),
    zvtest::ParamName());

TEST(DecodedQuantiser, NoUnitOrGridReadsNothing) {
  GIMG<float> plane(16, 16);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) plane.row(y)[x] = 0.0f;
  const zv::jpeg::DecodedQuantiser q = zv::jpeg::decodedQuantiser(plane, -1, 0, kCbUnit);
  for (double s : q.meanSquareStep) EXPECT_LT(s, 0.0);
  for (double s : zv::jpeg::decodedQuantiser(plane, 0, 0, 0.0).meanSquareStep) EXPECT_LT(s, 0.0);
  for (double s : zv::jpeg::decodedQuantiser(plane, 0, 0, kCbUnit).meanSquareStep) EXPECT_LT(s, 0.0);
}

}  // namespace
