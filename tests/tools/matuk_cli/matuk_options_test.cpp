// The masking driver's command line (switches without values among valued options, the
// region's form, the combinations whole-image matting refuses) and its error measure
// (open pixels inside the rectangle only).
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/support/param_names.h"
#include "tools/matuk_cli/alpha_error.h"
#include "tools/matuk_cli/matuk_options.h"

namespace {

// Checks command-line parsing and the alpha error measure directly, without starting the driver or
// reading an image. Each table row holds a command line as one string, which is split into
// arguments and handed to the parser. Accepted rows compare every resulting option with the row;
// refused rows need only a false return and some error text. The error measure is checked on a
// small hand-made image whose sums can be followed by eye. Splitting is on whitespace with no
// quoting, so a row cannot contain an argument with a space in it.
std::vector<std::string> words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

struct GoodCase {
  const char* name;
  const char* line;
  bool highQuality, maskAlpha, hasRegion;
  // Compared even when hasRegion is false, so a row with {} also requires the parser to leave all
  // four sides at 0.
  zvmatuk::Region region;
  int margin;
};

class MatukOptionsGood : public ::testing::TestWithParam<GoodCase> {};

TEST_P(MatukOptionsGood, Parse) {
  const GoodCase& c = GetParam();
  zvmatuk::CliOptions o;
  std::string error;
  // An assertion, so that after a refused parse the fields below are not compared as well.
  ASSERT_TRUE(zvmatuk::parseOptions(words(c.line), &o, &error)) << error;
  EXPECT_EQ(o.highQuality, c.highQuality);
  EXPECT_EQ(o.maskAlpha, c.maskAlpha);
  EXPECT_EQ(o.hasRegion, c.hasRegion);
  EXPECT_EQ(o.region.left, c.region.left);
  EXPECT_EQ(o.region.top, c.region.top);
  EXPECT_EQ(o.region.right, c.region.right);
  EXPECT_EQ(o.region.bottom, c.region.bottom);
  EXPECT_EQ(o.margin, c.margin);
  // The three file names are fixed here rather than in the row, so each accepted line must use
  // t.png, in.png and out.png.
  EXPECT_EQ(o.trimap, "t.png");
  EXPECT_EQ(o.input, "in.png");
  EXPECT_EQ(o.output, "out.png");
}

// The region row uses four different numbers, so two sides stored in each other's place would
// show.
INSTANTIATE_TEST_SUITE_P(
    Cases, MatukOptionsGood,
    ::testing::Values(GoodCase{"plain", "--trimap t.png in.png out.png", false, false, false, {}, 0},
                      // A switch before a valued option must not swallow it as its value.
                      GoodCase{"hqFirst", "--hq --trimap t.png in.png out.png", true, false, false, {}, 0},
                      GoodCase{"hqLast", "--trimap t.png in.png out.png --hq", true, false, false, {}, 0},
                      GoodCase{"maskAlpha", "--mask-alpha --trimap t.png in.png out.png", false, true, false, {}, 0},
                      GoodCase{"regionMargin", "--region 10,20,30,45 --margin 4 --trimap t.png in.png out.png", false,
                               false, true, {10, 20, 30, 45}, 4}),
    zvtest::ParamName());

struct BadCase {
  const char* name;
  const char* line;
};

class MatukOptionsBad : public ::testing::TestWithParam<BadCase> {};

TEST_P(MatukOptionsBad, Refused) {
  zvmatuk::CliOptions o;
  std::string error;
  EXPECT_FALSE(zvmatuk::parseOptions(words(GetParam().line), &o, &error));
  // The text starts empty, so it must come from the parser. Its wording is not compared: a row
  // refused for a different reason than its name says would still pass.
  EXPECT_FALSE(error.empty());
}

// The region rows sit at the edges of the form: 5,5,5,9 has left equal to right and so no width,
// and 1,2,3,4, has four good numbers followed by a stray comma.
INSTANTIATE_TEST_SUITE_P(
    Cases, MatukOptionsBad,
    ::testing::Values(BadCase{"noTrimap", "in.png out.png"}, BadCase{"oneFile", "--trimap t.png in.png"},
                      BadCase{"threeFiles", "--trimap t.png a.png b.png c.png"},
                      BadCase{"unknown", "--level 2 --trimap t.png in.png out.png"},
                      BadCase{"regionThreeNumbers", "--region 1,2,3 --trimap t.png in.png out.png"},
                      BadCase{"regionFiveNumbers", "--region 1,2,3,4,5 --trimap t.png in.png out.png"},
                      BadCase{"regionEmpty", "--region 5,5,5,9 --trimap t.png in.png out.png"},
                      BadCase{"regionReversed", "--region 9,5,5,9 --trimap t.png in.png out.png"},
                      BadCase{"regionNegative", "--region -1,0,5,9 --trimap t.png in.png out.png"},
                      BadCase{"regionTrailingComma", "--region 1,2,3,4, --trimap t.png in.png out.png"},
                      BadCase{"marginNegative", "--margin -4 --trimap t.png in.png out.png"},
                      BadCase{"marginWord", "--margin four --trimap t.png in.png out.png"},
                      BadCase{"maskAlphaRegion", "--mask-alpha --region 0,0,5,5 --trimap t.png in.png out.png"},
                      BadCase{"maskAlphaMargin", "--mask-alpha --margin 4 --trimap t.png in.png out.png"},
                      BadCase{"maskAlphaHq", "--mask-alpha --hq --trimap t.png in.png out.png"},
                      BadCase{"trimapWithoutValue", "in.png out.png --trimap"}),
    zvtest::ParamName());

// Only open trimap pixels inside the rectangle count; painted ones never do.
TEST(MatukAlphaError, CountsOpenPixelsInsideTheRectangle) {
  // 4 x 2: row 0 open, open, keep, open; row 1 cut, open, open, open.
  const std::vector<std::uint8_t> trimap = {127, 3, 255, 127, 0, 127, 200, 127};
  const std::vector<std::uint8_t> truth = {100, 10, 255, 50, 0, 60, 70, 80};
  const std::vector<std::uint8_t> alpha = {110, 4, 0, 50, 255, 64, 70, 60};
  const zvmatuk::AlphaError all = zvmatuk::alphaError(alpha, truth, trimap, 4, 0, 0, 4, 2);
  EXPECT_EQ(all.pixels, 6);
  // The 3 and the 200 count as open, since only 0 and 255 are painted. The two painted pixels are
  // each 255 off the truth, so counting either would raise the mean far above 40 / 6.
  EXPECT_DOUBLE_EQ(all.mean, (10 + 6 + 0 + 4 + 0 + 20) / 6.0);
  // After the row width come left, top, right and bottom, the last two exclusive: this takes
  // columns 2 and 3 of row 1, with differences 0 and 20.
  const zvmatuk::AlphaError right = zvmatuk::alphaError(alpha, truth, trimap, 4, 2, 1, 4, 2);
  EXPECT_EQ(right.pixels, 2);
  EXPECT_DOUBLE_EQ(right.mean, 10.0);
  // The rectangle holds just the keep pixel at column 2 of row 0, so nothing is counted.
  EXPECT_EQ(zvmatuk::alphaError(alpha, truth, trimap, 4, 2, 0, 3, 1).pixels, 0);
}

}  // namespace
