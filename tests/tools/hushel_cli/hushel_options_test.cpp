// Options of the noise-reduction driver: one mode, checked numbers, the right files.
#include "frontends/hushel/hushel_record.h"
#include "tools/hushel_cli/hushel_options.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/support/param_names.h"

namespace {

using zvhushel::CliMode;
using zvhushel::CliOptions;

// Feeds argument lists to parseOptions and checks the verdict, the wording of the error and the
// values stored in CliOptions, then checks two small mappings from a noise level to a setting. The
// table of ParseCase rows covers only acceptance and messages; the tests after it read the parsed
// fields. errorPart is a fragment that the message must contain, and it is looked at only when ok
// is false, so accepted rows leave it empty.
struct ParseCase {
  const char* name;
  std::vector<std::string> args;
  bool ok;
  const char* errorPart;
};

class HushelOptionsParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(HushelOptionsParse, AcceptsOrExplains) {
  CliOptions options;
  std::string error;
  // The message is streamed so that a row refused against expectation shows the reason it was
  // given.
  EXPECT_EQ(zvhushel::parseOptions(GetParam().args, &options, &error), GetParam().ok) << error;
  if (!GetParam().ok) {
    EXPECT_NE(error.find(GetParam().errorPart), std::string::npos) << error;
  }
}

// Rows differ in one thing at a time, so a failure points to one rule. An option that is last on
// the line lacks its value even when files came before it. A number must be used up to its last
// character (5x fails), and nan needs its own rows because it compares false with both ends of a
// range. A second --estimate clashes with the first just as another mode does. A misspelt option
// must be reported as unknown, not as a wrong number of files.
INSTANTIATE_TEST_SUITE_P(
    Cases, HushelOptionsParse,
    ::testing::Values(ParseCase{"estimate", {"--estimate", "in.png"}, true, ""},
                      ParseCase{"estimateWithoutFile", {"in.png", "--estimate"}, false, "needs a value"},
                      ParseCase{"addNoise", {"--add-noise", "10", "--seed", "7", "a.png", "b.tif"}, true, ""},
                      ParseCase{"addNoiseNoSeed", {"--add-noise", "2.5", "a.png", "b.png"}, true, ""},
                      ParseCase{"threads", {"--threads", "4", "--estimate", "a.png"}, true, ""},
                      ParseCase{"oneFileAlone", {"a.png"}, false, "an input and an output"},
                      ParseCase{"denoise", {"a.png", "b.png"}, true, ""},
                      ParseCase{"denoiseOptions", {"--strength", "1.5", "--deblur", "0.3", "--chroma", "0.05",
                                                   "--median", "2", "--grain", "0.01", "--quality", "1",
                                                   "--luma-smooth", "0.02", "--reference", "c.png", "a", "b"},
                                true, ""},
                      ParseCase{"pointsAndChromaNoise", {"--points", "0", "--chroma-noise", "1", "a", "b"}, true, ""},
                      ParseCase{"pointsTwo", {"--points", "2", "a", "b"}, false, "bad value"},
                      ParseCase{"negativeChromaNoise", {"--chroma-noise", "-0.1", "a", "b"}, false, "bad value"},
                      ParseCase{"engineNoise", {"--noise-source", "engine", "--estimate", "a.png"}, true, ""},
                      ParseCase{"unknownNoiseSource", {"--noise-source", "block", "a", "b"}, false, "bad value"},
                      ParseCase{"negativeStrength", {"--strength", "-1", "a", "b"}, false, "bad value"},
                      ParseCase{"hugeDeblur", {"--deblur", "9", "a", "b"}, false, "bad value"},
                      ParseCase{"nanChroma", {"--chroma", "nan", "a", "b"}, false, "bad value"},
                      ParseCase{"medianTooLarge", {"--median", "9", "a", "b"}, false, "bad value"},
                      ParseCase{"qualityTwo", {"--quality", "2", "a", "b"}, false, "bad value"},
                      ParseCase{"denoiseThreeFiles", {"a", "b", "c"}, false, "an input and an output"},
                      ParseCase{"twoModes", {"--estimate", "a.png", "--add-noise", "1", "b.png", "c.png"}, false, "choose one"},
                      ParseCase{"estimateTwice", {"--estimate", "a.png", "--estimate", "b.png"}, false, "choose one"},
                      ParseCase{"addNoiseOneFile", {"--add-noise", "3", "a.png"}, false, "an input and an output"},
                      ParseCase{"negativeSigma", {"--add-noise", "-1", "a.png", "b.png"}, false, "bad value"},
                      ParseCase{"hugeSigma", {"--add-noise", "1e9", "a.png", "b.png"}, false, "bad value"},
                      ParseCase{"nanSigma", {"--add-noise", "nan", "a.png", "b.png"}, false, "bad value"},
                      ParseCase{"sigmaWithText", {"--add-noise", "5x", "a.png", "b.png"}, false, "bad value"},
                      ParseCase{"negativeSeed", {"--add-noise", "5", "--seed", "-1", "a", "b"}, false, "bad value"},
                      ParseCase{"seedTooLarge", {"--add-noise", "5", "--seed", "2147483648", "a", "b"}, false,
                                "bad value"},
                      ParseCase{"zeroThreads", {"--threads", "0", "--estimate", "a.png"}, false, "bad value"},
                      ParseCase{"unknownOption", {"--estimat", "a.png"}, false, "unknown option"},
                      ParseCase{"estimateAndFile", {"--estimate", "a.png", "b.png"}, false, "one input"},
                      ParseCase{"unknownWithValue", {"--sigma", "3", "a.png"}, false, "unknown option"},
                      ParseCase{"missingValue", {"a.png", "b.png", "--add-noise"}, false, "needs a value"}),
    zvtest::ParamName());

TEST(HushelOptions, ValuesAreKept) {
  CliOptions options;
  std::string error;
  ASSERT_TRUE(zvhushel::parseOptions({"--add-noise", "12.5", "--seed", "2147483647", "--threads", "3", "in.tif",
                                      "out.png"},
                                     &options, &error));
  EXPECT_EQ(options.mode, CliMode::AddNoise);
  EXPECT_EQ(options.sigma, 12.5);
  // The largest seed accepted, 2^31 - 1; the seedTooLarge row above is one more and is refused.
  EXPECT_EQ(options.seed, 2147483647u);
  EXPECT_EQ(options.threads, 3);
  EXPECT_EQ(options.input, "in.tif");
  EXPECT_EQ(options.output, "out.png");
}

// One options object goes through every call here, so the order matters: the defaults have to be
// checked after the first call, before later ones change the fields.
TEST(HushelOptions, DenoiseValuesAndDefaults) {
  CliOptions options;
  std::string error;
  ASSERT_TRUE(zvhushel::parseOptions({"in.png", "out.png"}, &options, &error));
  EXPECT_EQ(options.mode, CliMode::Denoise);
  EXPECT_EQ(options.strength, 1.0);
  EXPECT_EQ(options.noiseSource, zvhushel::NoiseSource::Blocks);
  // A negative value marks chroma as not given; the command line can still set 0 or more.
  EXPECT_LT(options.chroma, 0.0f);  // from the measured noise
  EXPECT_EQ(options.median, 0);
  EXPECT_TRUE(options.keepPoints);
  EXPECT_EQ(options.chromaNoise, 0.5f);
  // Mode 0 at 0.01, 1 at 0.02 and 2 at 0.025, so one switch lies between the first two levels and
  // the next between the last two. This mapping is apart from options.median, which stays at 0
  // unless asked for.
  EXPECT_EQ(hushel::medianModeFor(0.02f), 1);
  EXPECT_EQ(hushel::medianModeFor(0.025f), 2);
  EXPECT_EQ(hushel::medianModeFor(0.01f), 0);
  ASSERT_TRUE(zvhushel::parseOptions({"--grain", "0.015", "--reference", "clean.tif", "in.png", "out.png"}, &options,
                                     &error));
  // An exact comparison: the parsed text must come out as the very float the literal gives.
  EXPECT_EQ(options.grain, 0.015f);
  ASSERT_TRUE(zvhushel::parseOptions({"--points", "0", "--chroma-noise", "1.25", "in.png", "out.png"}, &options,
                                     &error));
  EXPECT_FALSE(options.keepPoints);
  EXPECT_EQ(options.chromaNoise, 1.25f);
  ASSERT_TRUE(zvhushel::parseOptions({"--noise-source", "engine", "in.png", "out.png"}, &options, &error));
  EXPECT_EQ(options.noiseSource, zvhushel::NoiseSource::Engine);
  // Set two calls earlier and not named since: parseOptions leaves fields alone that its arguments
  // do not mention. A caller who wants defaults must pass a fresh CliOptions.
  EXPECT_EQ(options.reference, "clean.tif");
  EXPECT_EQ(options.input, "in.png");
  EXPECT_EQ(options.output, "out.png");
}

// Both --bogus and the lack of files would be errors by themselves, so success shows that nothing
// after --help is looked at and the file count is not checked.
TEST(HushelOptions, HelpStopsParsing) {
  CliOptions options;
  std::string error;
  EXPECT_TRUE(zvhushel::parseOptions({"--help", "--bogus"}, &options, &error));
  EXPECT_TRUE(options.help);
  EXPECT_NE(zvhushel::usageText().find("--add-noise SIGMA"), std::string::npos);
}

// Both numbers are fractions of full scale, so a sigma of 2 on the 8-bit scale is written 2 / 255.
struct ChromaCase {
  const char* name;
  float sigmaY, chroma;
};

class HushelChromaDefault : public ::testing::TestWithParam<ChromaCase> {};

// A fifth of the luma noise, capped at the old fixed 0.02; nothing for a noiseless or
// unusable level.
TEST_P(HushelChromaDefault, FollowsTheNoise) {
  // The tolerance only absorbs float rounding. A nan result would fail too, since its difference
  // from the expected value is never within the limit.
  EXPECT_NEAR(zvhushel::chromaForNoise(GetParam().sigmaY), GetParam().chroma, 1e-7f);
}

// The cap is reached at 0.02 / 0.2 = 0.1, which is 25.5 of 255. Sigma 25 therefore sits just below
// it, at 0.0196, and still follows the noise, while 0.3 would give 0.06 and is held at 0.02.
INSTANTIATE_TEST_SUITE_P(Levels, HushelChromaDefault,
                         ::testing::Values(ChromaCase{"noiseless", 0.0f, 0.0f}, ChromaCase{"nan", std::nanf(""), 0.0f},
                                           ChromaCase{"negative", -0.01f, 0.0f},
                                           ChromaCase{"sigma2", 2.0f / 255, 0.2f * 2.0f / 255},
                                           ChromaCase{"sigma25", 25.0f / 255, 0.2f * 25.0f / 255},
                                           ChromaCase{"heavy", 0.3f, 0.02f}),
                         zvtest::ParamName());

}  // namespace
