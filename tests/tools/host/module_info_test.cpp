// Every filter module of the build carries its property list: menu name,
// category, entry, modes, size limit, smart-filter flag, scripting event and a
// scope of its own; the masking module adds its seven filter cases.
#include "tools/host/module_info.h"

#include <gtest/gtest.h>

#include "plugin/params/param_sets.h"
#include "plugin/params/terminology.h"
#include "tests/support/param_names.h"

#include <elf.h>
#include <unistd.h>

#include <algorithm>

#include <cstdio>
#include <fstream>
#include <map>
#include "tools/std_regex.h"
#include <set>
#include <string>

namespace {

// Checks the modules in ZV_BIN_DIR against a table with one row for each module. The parameterised
// tests build a path from the row's module name and compare the property list, the terminology
// section, the processor and the exports with what the row leads them to expect. propertiesOf
// turns the list into a map for lookup by key and counts the filter cases on the way. The plain
// tests at the end compare scopes across modules and hand the reader files without a list.
struct ModuleCase {
  const char* module;
  const char* menuName;
  const char* event;
  int filterCases;
  zv::Product product;
};
// Rows are named after their module file (x86 and x64 modules share menu names).
void PrintTo(const ModuleCase& c, std::ostream* os) { *os << c.module; }

// Shares its name with the list type zvhost::ModuleProperties, which therefore needs its namespace
// spelled out in this file.
class ModuleProperties : public ::testing::TestWithParam<ModuleCase> {};

// EXPECT, not ASSERT, because a gtest ASSERT cannot be used in a function that returns a value.
// After a failed read the function still returns a map, and the caller's checks go on.
std::map<std::string, std::string> propertiesOf(const char* module, int* filterCases) {
  zvhost::ModuleProperties list;
  std::string error;
  EXPECT_TRUE(zvhost::readModuleProperties(std::string(ZV_BIN_DIR) + "/" + module + ".8bf", &list, &error)) << error;
  std::map<std::string, std::string> map;
  *filterCases = 0;
  for (const auto& [key, value] : list) {
    // Counted here because the key can repeat: a map holds one entry for it, so the masking
    // module's seven cases would look like one.
    if (key == "fici") {
      ++*filterCases;
      EXPECT_EQ(value, "1 1 0x0E");
    }
    map[key] = value;
  }
  return map;
}

TEST_P(ModuleProperties, DescribeTheFilterForTheHost) {
  const ModuleCase& c = GetParam();
  int filterCases = 0;
  // Not const, since operator[] inserts. A missing key reads as an empty string and fails its
  // comparison instead of throwing.
  auto p = propertiesOf(c.module, &filterCases);
  EXPECT_EQ(p["kind"], "8BFM");
  EXPECT_EQ(p["name"], c.menuName);
  EXPECT_EQ(p["category"], "Zelvo Labs");
  EXPECT_EQ(p["version"], "4.0");
  EXPECT_EQ(p["entry"], "PluginMain");
  EXPECT_EQ(p["modes"], "RGB");
  EXPECT_EQ(p["enable"], "in (PSHOP_ImageMode, RGBMode, RGB48Mode)");
  EXPECT_EQ(p["maxSize"], "1000000 1000000");
  EXPECT_EQ(p["flly"], "0x80");
  // The list gives the event code twice, as in "qj20 qj20".
  EXPECT_EQ(p["event"], std::string(c.event) + " " + c.event);
  EXPECT_EQ(p["terminology"], "16000");
  // regex_match must cover the whole string, so text before or after the identifier fails, as do
  // capital letters.
  EXPECT_TRUE(std::regex_match(p["scope"], std::regex("[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}")))
      << p["scope"];
  EXPECT_EQ(filterCases, c.filterCases);
}

TEST_P(ModuleProperties, CarryTheirOwnProductsTerminology) {
  const ModuleCase& c = GetParam();
  std::vector<std::uint8_t> bytes;
  std::string error;
  ASSERT_TRUE(zvhost::readModuleSection(std::string(ZV_BIN_DIR) + "/" + c.module + ".8bf", ".zvaete", &bytes, &error))
      << error;
  // The expected bytes are built in the test from the product's current parameter set. A module
  // built before a change that alters them fails until it is rebuilt.
  EXPECT_EQ(bytes, zv::buildTerminology(zv::paramSet(c.product)));
}

// The x64 modules, and the x86 builds of the same source (no masking module there; the
// detail product's module exists in both).
const ModuleCase kModules[] = {
    {"zvbrivo4ps_x64", "Zelvo Brivo 4...", "qj20", 0, zv::Product::Brivo},
    {"zvplenio3ps_x64", "Zelvo Plenio 3...", "qj20", 0, zv::Product::Plenio},
    {"zvfinora2ps_x64", "Zelvo Finora 2...", "qj20", 0, zv::Product::Finora},
    {"zvglemo3ps_x64", "Zelvo Glemo 3...", "qj20", 0, zv::Product::Glemo},
    {"zvhushel4ps_x64", "Zelvo Hushel 4...", "qj20", 0, zv::Product::Hushel},
    {"zvkoblet4ps_x64", "Zelvo Koblet 4...", "qj20", 0, zv::Product::Koblet},
    {"zvmatuk2ps_x64", "Zelvo Matuk 2...", "qj30", 7, zv::Product::Matuk},
#if ZV_X86_MODULES_BUILT
    {"zvbrivo4ps", "Zelvo Brivo 4...", "qj20", 0, zv::Product::Brivo},
    {"zvplenio3ps", "Zelvo Plenio 3...", "qj20", 0, zv::Product::Plenio},
    {"zvfinora2ps", "Zelvo Finora 2...", "qj20", 0, zv::Product::Finora},
    {"zvglemo3ps", "Zelvo Glemo 3...", "qj20", 0, zv::Product::Glemo},
    {"zvhushel4ps", "Zelvo Hushel 4...", "qj20", 0, zv::Product::Hushel},
    {"zvkoblet4ps", "Zelvo Koblet 4...", "qj20", 0, zv::Product::Koblet},
#endif
};

// Also runs the TEST_P that follows: gtest pairs tests with instantiations by suite, whatever
// their order in the file.
INSTANTIATE_TEST_SUITE_P(Modules, ModuleProperties, ::testing::ValuesIn(kModules), zvtest::ParamName());

// A module is built for the processor its name says and hands the host its entry.
TEST_P(ModuleProperties, AreBuiltForTheirProcessorAndExportTheEntry) {
  const ModuleCase& c = GetParam();
  zvhost::ModuleBinary binary;
  std::string error;
  ASSERT_TRUE(zvhost::readModuleBinary(std::string(ZV_BIN_DIR) + "/" + c.module + ".8bf", &binary, &error)) << error;
  // The suffix alone decides: zvbrivo4ps_x64 must be 64 bits and EM_X86_64, zvbrivo4ps 32 bits and
  // EM_386.
  const bool x64 = std::string(c.module).ends_with("_x64");
  EXPECT_EQ(binary.bits, x64 ? 64 : 32);
  EXPECT_EQ(binary.machine, x64 ? EM_X86_64 : EM_386);
  // The "entry" property only names PluginMain; this looks for it among the binary's exports.
  EXPECT_NE(std::find(binary.exports.begin(), binary.exports.end(), "PluginMain"), binary.exports.end());
}

TEST(ModulePropertiesAll, ScopesDifferBetweenProducts) {
  std::set<std::string> scopes;
  for (const char* m : {"zvbrivo4ps_x64", "zvplenio3ps_x64", "zvglemo3ps_x64", "zvhushel4ps_x64", "zvkoblet4ps_x64",
                        "zvmatuk2ps_x64"}) {
    int cases = 0;
    // A set drops duplicates, so two modules with one scope, or two without any, leave fewer than
    // six entries.
    scopes.insert(propertiesOf(m, &cases)["scope"]);
  }
  EXPECT_EQ(scopes.size(), 6u);
}

TEST(ModulePropertiesAll, FilesWithoutAListAreRefused) {
  zvhost::ModuleProperties list;
  std::string error;
  EXPECT_FALSE(zvhost::readModuleProperties(ZVHOST, &list, &error));  // an ELF file without the section
  EXPECT_NE(error.find("no property list"), std::string::npos);
  // The process id keeps test processes that run at the same time from sharing the file.
  std::string junk = "/tmp/zvmodinfo_junk_" + std::to_string(::getpid()) + ".8bf";
  // The literal is split because E is a hex digit: joined, the escape would read as \x7fE. The
  // file starts with the ELF magic, so those four bytes alone must not get it accepted.
  std::ofstream(junk) << "\x7f" "ELF but not really";
  EXPECT_FALSE(zvhost::readModuleProperties(junk, &list, &error));
  std::remove(junk.c_str());
}

}  // namespace
