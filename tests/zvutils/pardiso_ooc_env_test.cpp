// The out-of-core solver environment through load (init) and unload (restore): a path the
// user chose wins, other values the user had come back at unload, and without a temp
// folder nothing is set.
#include "zvutils/pardiso_ooc_env.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "tests/support/param_names.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_folder.h"

namespace {

using Value = std::optional<std::string>;

struct EnvCase {
  const char* name;
  Value path, coreSize, keepFile;  // what the user has at load
  bool tempFolder;                 // TMP names an existing folder
  // After load and after unload; "<temp>" stands for the temp folder with its "/".
  Value loadPath, loadCore, loadKeep;
  Value unloadPath, unloadCore, unloadKeep;
  int active;
};

class PardisoOocEnv : public ::testing::TestWithParam<EnvCase> {};

Value current(const char* name) {
  const char* v = std::getenv(name);
  return v ? Value(v) : std::nullopt;
}

TEST_P(PardisoOocEnv, InitAndRestore) {
  const EnvCase& c = GetParam();
  zvtest::TempFolder temp;
  zvtest::ScopedEnv env;
  env.set("TMP", c.tempFolder ? temp.path : temp.path + "/missing");
  env.set("MKL_PARDISO_OOC_PATH", c.path);
  env.set("MKL_PARDISO_OOC_MAX_CORE_SIZE", c.coreSize);
  env.set("MKL_PARDISO_OOC_KEEP_FILE", c.keepFile);
  auto expand = [&](const Value& v) { return v && *v == "<temp>" ? Value(temp.path + "/") : v; };

  EXPECT_EQ(pardisoOocEnvInit(), 1);
  EXPECT_EQ(pardisoOocEnvActive(), c.active);
  EXPECT_EQ(current("MKL_PARDISO_OOC_PATH"), expand(c.loadPath));
  EXPECT_EQ(current("MKL_PARDISO_OOC_MAX_CORE_SIZE"), c.loadCore);
  EXPECT_EQ(current("MKL_PARDISO_OOC_KEEP_FILE"), c.loadKeep);
  // What runs in between may change them; unload puts back what load found.
  if (c.path && !c.path->empty()) setenv("MKL_PARDISO_OOC_PATH", "/changed/", 1);
  EXPECT_EQ(pardisoOocEnvRestore(), 1);
  EXPECT_EQ(current("MKL_PARDISO_OOC_PATH"), expand(c.unloadPath));
  EXPECT_EQ(current("MKL_PARDISO_OOC_MAX_CORE_SIZE"), c.unloadCore);
  EXPECT_EQ(current("MKL_PARDISO_OOC_KEEP_FILE"), c.unloadKeep);
}

const std::string kLong(3000, 'p');  // kept whole, however long

INSTANTIATE_TEST_SUITE_P(
    Cases, PardisoOocEnv,
    ::testing::Values(
        EnvCase{"onlyPath", "/user/ooc/", {}, {}, true, "/user/ooc/", {}, {}, "/user/ooc/", {}, {}, 1},
        EnvCase{"longPathKeptWhole", "/" + kLong, {}, {}, true, "/" + kLong, {}, {}, "/" + kLong, {}, {}, 1},
        EnvCase{"onlyCoreSize", {}, "800", {}, true, "<temp>", "1500", "0", "<temp>", "800", "0", 1},
        EnvCase{"onlyKeepFile", {}, {}, "1", true, "<temp>", "1500", "0", "<temp>", "1500", "1", 1},
        EnvCase{"emptyCountsAsUnset", "", {}, {}, true, "<temp>", "1500", "0", "<temp>", "1500", "0", 1},
        EnvCase{"noTempFolder", {}, {}, {}, false, {}, {}, {}, {}, {}, {}, 0}),
    zvtest::ParamName());

}  // namespace
