// The detail driver's command line: record codes as options, the driver's own options,
// and what it refuses.
#include "tools/finora_cli/finora_options.h"

#include <gtest/gtest.h>

#include <sstream>

#include "tests/support/param_names.h"

namespace {

// Checks zvfinora::parseOptions and the usage text without starting the program. Each command line
// is written as one string and split here at white space, so a word in these tests cannot contain
// a space or rely on shell quoting. The resulting words fill a CliOptions, whose record is then
// read by code and whose remaining fields hold the files and the decimation.
std::vector<std::string> words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

struct ParseCase {
  const char* name;
  const char* line;
  bool ok;
};

class FinoraOptionsParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(FinoraOptionsParse, AcceptsOrExplains) {
  zvfinora::CliOptions o;
  std::string error;
  EXPECT_EQ(zvfinora::parseOptions(words(GetParam().line), &o, &error), GetParam().ok) << error;
  // The error text has to be empty exactly when parsing succeeds, so a refusal without an
  // explanation fails as well.
  EXPECT_EQ(error.empty(), GetParam().ok);
}

// A negative number counts as a value, as in --HUE -1. Codes are case-sensitive: --DK is accepted
// and --dk refused.
INSTANTIATE_TEST_SUITE_P(Cases, FinoraOptionsParse,
                         ::testing::Values(ParseCase{"codes", "--DK 0.5 --HUE -1 a.png b.png", true},
                                           ParseCase{"driverOptions", "--decimation 2 --threads 3 --bits 16 a b", true},
                                           ParseCase{"unknownCode", "--DX 1 a b", false},
                                           ParseCase{"lowerCaseCode", "--dk 1 a b", false},
                                           ParseCase{"notANumber", "--DK big a b", false},
                                           ParseCase{"infinite", "--LB inf a b", false},
                                           ParseCase{"decimationZero", "--decimation 0 a b", false},
                                           ParseCase{"bits12", "--bits 12 a b", false},
                                           ParseCase{"oneFile", "--DK 1 a", false},
                                           ParseCase{"threeFiles", "a b c", false}),
                         zvtest::ParamName());

TEST(FinoraOptions, CodesSetTheirSlotsAndTheRestKeepTheProductsDefaults) {
  zvfinora::CliOptions o;
  std::string error;
  ASSERT_TRUE(zvfinora::parseOptions(words("--DK 0.5 --DG1 -0.25 --DI 1 in.tif out.png"), &o, &error)) << error;
  EXPECT_EQ(o.record.value("DK"), 0.5);
  EXPECT_EQ(o.record.value("DG1"), -0.25);
  EXPECT_EQ(o.record.value("DI"), 1.0);
  // DR and SK are not on the command line, so these are defaults. 0.85 has no exact binary form,
  // so the equality holds only while the record keeps it in double precision.
  EXPECT_EQ(o.record.value("DR"), 0.85);
  EXPECT_EQ(o.record.value("SK"), 0.0);
  EXPECT_EQ(o.input, "in.tif");
  EXPECT_EQ(o.output, "out.png");
  EXPECT_EQ(o.decimation, 1);
}

TEST(FinoraOptions, UsageListsEveryCode) {
  const std::string usage = zvfinora::usageText();
  // The space after --DK and --DR keeps a longer option that merely begins with the same letters
  // from satisfying the search.
  for (const char* code : {"--DK ", "--DG2", "--LHT", "--DR ", "--HUE"}) EXPECT_NE(usage.find(code), std::string::npos) << code;
}

}  // namespace
