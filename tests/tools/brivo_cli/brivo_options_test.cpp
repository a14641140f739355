// Options of the adjustment driver: parsing, the product's defaults, and the mapping of
// the settings onto the engine's arguments.
#include "tests/support/param_names.h"
#include "tools/brivo_cli/brivo_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using zvbrivo::CliOptions;

// Exercises parseOptions, exportArgumentsFor and adjustNoiseEstimate as plain function calls,
// without starting the program or opening an image. Parsing turns the argument words into
// CliOptions, and its settings together with the image's long side give the ExportArguments, whose
// stage array is checked by index. Tables of cases drive the parsing, region and noise tests,
// while two single tests pin the defaults and the conversion of the boosts and noise settings. No
// test depends on another, since each builds its own options, settings or estimate.
struct ParseCase {
  const char* name;
  std::vector<std::string> args;
  bool ok;
  const char* errorPart;  // a piece of the error text, for failures
};

class BrivoOptionsParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(BrivoOptionsParse, AcceptsOrExplains) {
  CliOptions options;
  std::string error;
  EXPECT_EQ(zvbrivo::parseOptions(GetParam().args, &options, &error), GetParam().ok) << error;
  if (!GetParam().ok) {
    // Looked up as a substring, so the wording around the piece may change freely; rows that
    // should parse carry an empty piece that is not looked at.
    EXPECT_NE(error.find(GetParam().errorPart), std::string::npos) << error;
  }
}

// "-0.5" after --contrast must be taken as its value although it starts with a dash, and options
// may stand between the two files. "1.5x" shows that the whole word must be a number, "inf" that
// it must be finite, and "1.5" for --mode that an integer setting takes no fraction.
INSTANTIATE_TEST_SUITE_P(
    Cases, BrivoOptionsParse,
    ::testing::Values(ParseCase{"twoFiles", {"in.png", "out.png"}, true, ""},
                      ParseCase{"settingsBetweenFiles", {"--contrast", "-0.5", "in.png", "--hushel", "1", "out.tif"}, true, ""},
                      ParseCase{"oneFile", {"in.png"}, false, "input and an output"},
                      ParseCase{"threeFiles", {"a.png", "b.png", "c.png"}, false, "input and an output"},
                      ParseCase{"unknownOption", {"--brightnes", "1", "a.png", "b.png"}, false, "unknown option"},
                      ParseCase{"missingValue", {"a.png", "b.png", "--contrast"}, false, "needs a value"},
                      ParseCase{"notANumber", {"--contrast", "1.5x", "a.png", "b.png"}, false, "bad value"},
                      ParseCase{"infinity", {"--hue", "inf", "a.png", "b.png"}, false, "bad value"},
                      ParseCase{"fractionalInteger", {"--mode", "1.5", "a.png", "b.png"}, false, "bad value"},
                      ParseCase{"badDepth", {"--bits", "12", "a.png", "b.png"}, false, "8 or 16"},
                      ParseCase{"decimationZero", {"--decimation", "0", "a.png", "b.png"}, false, "decimation"},
                      ParseCase{"boostZero", {"--details-boost", "0", "a.png", "b.png"}, false, "boosts"},
                      ParseCase{"noRegions", {"--exposure-regions", "0", "a.png", "b.png"}, false, "region"}),
    zvtest::ParamName());

TEST(BrivoOptions, DefaultsAreTheProductsStartValues) {
  CliOptions options;
  std::string error;
  ASSERT_TRUE(zvbrivo::parseOptions({"a.png", "b.png"}, &options, &error));
  const zvbrivo::ExportArguments a = zvbrivo::exportArgumentsFor(options.settings, 1000);
  // Entries 1 and 12 depend on the long side passed above: 1000 over 4 regions gives 250, and 1000
  // over a single region gives 1000. A different long side would need different numbers here.
  const float expected[16] = {0.0f, 250.0f, 0.0f, 0.0f, 0.02f, 0.02f, 0.15f, 25.0f,
                              1.0f, 1.0f,   1.0f, 0.0f, 1000.0f, 1.0f, 1.0f, 0.0f};
  // The message counts from 3, so a failure at stage[0] is reported as argument 3.
  for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(a.stage[i], expected[i]) << "argument " << i + 3;
  EXPECT_EQ(a.mode, 0);
  EXPECT_EQ(a.noiseStrength, 0.0f);
  EXPECT_FLOAT_EQ(a.restore, 0.25f);
  EXPECT_EQ(a.jpegStrength, 0.0f);
  EXPECT_EQ(a.useHushel, 0);
}

struct RegionCase {
  const char* name;
  double regions;
  int longSide;
  float scale;
};

class BrivoRegionScale : public ::testing::TestWithParam<RegionCase> {};

TEST_P(BrivoRegionScale, LongSideOverRegionsAtLeastEight) {
  zvbrivo::AdjustSettings s;
  // Both region counts get the same value, so one expected scale serves for the two stage entries.
  s.exposureRegions = s.saturationRegions = GetParam().regions;
  const zvbrivo::ExportArguments a = zvbrivo::exportArgumentsFor(s, GetParam().longSide);
  EXPECT_FLOAT_EQ(a.stage[1], GetParam().scale);
  EXPECT_FLOAT_EQ(a.stage[12], GetParam().scale);
}

// 1000 / 50 gives 20; 300 / 50 gives 6, which is raised to 8; 33 / 4 gives 8.25, just over the
// floor and therefore kept with its fraction.
INSTANTIATE_TEST_SUITE_P(Cases, BrivoRegionScale,
                         ::testing::Values(RegionCase{"wideImage", 50.0, 1000, 20.0f},
                                           RegionCase{"smallImageAtTheFloor", 50.0, 300, 8.0f},
                                           RegionCase{"justAboveTheFloor", 4.0, 33, 8.25f}),
                         zvtest::ParamName());

TEST(BrivoOptions, BoostsAreInvertedAndSuppressionBecomesRestore) {
  zvbrivo::AdjustSettings s;
  s.detailBoost = 2.0;
  s.saturationBoost = 0.5;
  s.noiseSuppression = 0.9;
  s.noiseThreshold = 1.5;
  s.jpegStrength = 0.3;
  s.useHushel = 1;
  const zvbrivo::ExportArguments a = zvbrivo::exportArgumentsFor(s, 640);
  EXPECT_FLOAT_EQ(a.stage[8], 0.5f);
  EXPECT_FLOAT_EQ(a.stage[14], 2.0f);
  EXPECT_FLOAT_EQ(a.restore, 0.1f);
  EXPECT_FLOAT_EQ(a.noiseStrength, 1.5f);
  EXPECT_FLOAT_EQ(a.jpegStrength, 0.3f);
  EXPECT_EQ(a.useHushel, 1);
}

struct NoiseCase {
  const char* name;
  double strength;
  // Amounts expected on top of the starting e[1] and e[4].
  float add1, add4;
};

class BrivoNoiseAdjust : public ::testing::TestWithParam<NoiseCase> {};

TEST_P(BrivoNoiseAdjust, StrongSettingsRaiseTheEstimate) {
  float e[6] = {0.4f, 0.01f, 0.0f, 0.4f, 0.005f, 0.0f};
  zvbrivo::adjustNoiseEstimate(e, GetParam().strength);
  EXPECT_FLOAT_EQ(e[0], 0.4f);
  EXPECT_FLOAT_EQ(e[1], 0.01f + GetParam().add1);
  EXPECT_FLOAT_EQ(e[3], 0.4f);
  EXPECT_FLOAT_EQ(e[4], 0.005f + GetParam().add4);
}

// Up to and including a strength of 2 the estimate stays as it was. At 4, e[1] goes from 0.01 to
// 0.06 and e[4] from 0.005 to 0.0225.
INSTANTIATE_TEST_SUITE_P(Cases, BrivoNoiseAdjust,
                         ::testing::Values(NoiseCase{"weak", 1.0, 0.0f, 0.0f},
                                           NoiseCase{"atTwo", 2.0, 0.0f, 0.0f},
                                           NoiseCase{"four", 4.0, 0.05f, 0.0175f}),
                         zvtest::ParamName());

}  // namespace
