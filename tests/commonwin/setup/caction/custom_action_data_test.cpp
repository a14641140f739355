// The custom-action data: mode, name, install folder and the folders that count,
// with the installer's buffer and the rule for short fields.
#include "commonwin/setup/caction/custom_action_data.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>
#include "tests/support/param_names.h"

namespace {

using zvcaction::CustomActionData;
using zvcaction::parseCustomActionData;

struct DataCase {
  const char* label;
  std::string data;
  bool complete;
  bool install;
  const char* shortcutName;
  const char* installFolder;
  std::vector<std::string> folders;
};

class ParseData : public ::testing::TestWithParam<DataCase> {};

TEST_P(ParseData, SplitsModeNameFolderAndShortcutFolders) {
  const DataCase& c = GetParam();
  const CustomActionData d = parseCustomActionData(c.data);
  EXPECT_EQ(d.complete, c.complete);
  if (!c.complete) return;
  EXPECT_EQ(d.install, c.install);
  EXPECT_EQ(d.name, c.shortcutName);
  EXPECT_EQ(d.installFolder, c.installFolder);
  EXPECT_EQ(d.folders, c.folders);
}

// A folder field of chars characters. Behind the 15 characters of "iZv``/opt/zv/``",
// 1982 characters and the separator fill the 1999 the installer's buffer keeps;
// with one more the buffer ends on a single grave accent.
std::string longFolder(std::size_t chars) {
  std::string folder(chars, 'x');
  folder.front() = folder.back() = '/';
  return folder;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ParseData,
    ::testing::Values(
        DataCase{"install", "iZv``/opt/zv/``/f1/``/f2/``", true, true, "Zv", "/opt/zv/", {"/f1/", "/f2/"}},
        DataCase{"otherModeRemoves", "xZv``/opt/zv/``/f1/``/f2/``", true, false, "Zv", "/opt/zv/", {"/f1/", "/f2/"}},
        DataCase{"upperCaseRemoves", "IZv``/opt/zv/``/f1/``", true, false, "Zv", "/opt/zv/", {"/f1/"}},
        DataCase{"lastFolderWithoutSeparator", "iZv``/opt/zv/``/f1/``/f2/", true, true, "Zv", "/opt/zv/", {"/f1/"}},
        DataCase{"emptyFieldSkipped", "iZv``/opt/zv/``````/f1/``", true, true, "Zv", "/opt/zv/", {"/f1/"}},
        DataCase{"twoCharacterFieldSkipped", "iZv``/opt/zv/``/a``/ab``/f1/``", true, true, "Zv", "/opt/zv/",
                 {"/ab", "/f1/"}},
        DataCase{"twoWideCharactersSkipped", "iZv``/opt/zv/``\xC3\xA9\xC3\xA9``/f1/``", true, true, "Zv",
                 "/opt/zv/", {"/f1/"}},
        DataCase{"shortNameAndFolderKept", "i``/``/f1/``", true, true, "", "/", {"/f1/"}},
        DataCase{"noFolders", "iZv``/opt/zv/``", true, true, "Zv", "/opt/zv/", {}},
        DataCase{"wideModeCharacterRemoves", "\xC3\xADZv``/opt/zv/``/f1/``", true, false, "Zv", "/opt/zv/",
                 {"/f1/"}},
        DataCase{"separatorCutOff", "iZv``/opt/zv/``" + longFolder(1983) + "``", true, true, "Zv", "/opt/zv/", {}},
        DataCase{"separatorJustInside", "iZv``/opt/zv/``" + longFolder(1982) + "``", true, true, "Zv", "/opt/zv/",
                 {longFolder(1982)}},
        DataCase{"empty", "", false, false, "", "", {}},
        DataCase{"modeOnly", "i", false, false, "", "", {}},
        DataCase{"noSeparator", "iZv/opt/zv/", false, false, "", "", {}},
        DataCase{"oneSeparator", "iZv``/opt/zv/", false, false, "", "", {}},
        DataCase{"singleGraveAccents", "iZv`/opt/zv/`/f1/`", false, false, "", "", {}}),
    zvtest::ParamName());

struct CutCase {
  const char* label;
  const char* text;
  std::size_t maxChars;
  const char* expect;
};
class CutText : public ::testing::TestWithParam<CutCase> {};

TEST_P(CutText, KeepsWholeCharacters) {
  const CutCase& c = GetParam();
  EXPECT_EQ(std::string(zvcaction::cutToCharacters(c.text, c.maxChars)), c.expect);
}

INSTANTIATE_TEST_SUITE_P(Cases, CutText,
                         ::testing::Values(CutCase{"shorter", "abc", 5, "abc"}, CutCase{"exact", "abc", 3, "abc"},
                                           CutCase{"longer", "abcd", 2, "ab"},
                                           CutCase{"wideCharacters", "\xC3\xA9\xC3\xA9z", 2, "\xC3\xA9\xC3\xA9"},
                                           CutCase{"none", "abc", 0, ""}),
                         zvtest::ParamName());

}  // namespace
