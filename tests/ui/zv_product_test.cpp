// The texts the frame makes for a made-up product from its name and version: each member
// by its rule (a version with a two-digit first number names "12"), a text the product
// gives kept as given, and a text it has none of left null.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/param_names.h"
#include "ui/zv_product.h"

namespace {

// Puts every row of one table through three tests of completeProductInfo. tester() fills in only a
// name, a version and an about paragraph, and each row picks one text by member pointer, so the
// same row can read the made text, put in its own or ask for none. A last test covers members that
// are not in the table.
ZvProductInfo tester() {
  ZvProductInfo p{};
  p.name = "Tester";
  p.version = "12.3.4";
  p.aboutParagraph = "Zelvo Tester tests.";
  return p;
}

struct RuledText {
  const char* member;
  // A pointer to member lets one test body read and overwrite whichever text the row names.
  const char* ZvProductInfo::*text;
  const char* expected;
};

// From "Tester" and "12.3.4" the lower-case name and first number give "zvtester12_x64", while
// titles keep the capital: "Zelvo Tester 12". Only aboutText carries the full version.
const RuledText kRuled[] = {
    {"programName", &ZvProductInfo::programName, "zvtester12_x64"},
    {"applicationName", &ZvProductInfo::applicationName, "zelvotester12"},
    {"translationPrefix", &ZvProductInfo::translationPrefix, "zvtester_"},
    {"errorCaption", &ZvProductInfo::errorCaption, "Tester"},
    {"standaloneCaption", &ZvProductInfo::standaloneCaption, "ZelvoTester"},
    {"loadFailedText", &ZvProductInfo::loadFailedText, "Cannot load image for Zelvo Tester. Plug-in will terminate."},
    {"saveFailedCaption", &ZvProductInfo::saveFailedCaption, "Tester Image Saving Failed!!"},
    {"windowTitle", &ZvProductInfo::windowTitle, "Zelvo Tester 12"},
    {"installKey", &ZvProductInfo::installKey, "SOFTWARE\\Wow6432Node\\Zelvo Labs\\Zelvo Tester 12\\InstallPath"},
    {"presetsCaption", &ZvProductInfo::presetsCaption, "Tester 12"},
    {"guideCaption", &ZvProductInfo::guideCaption, "Tester"},
    {"okToolTip", &ZvProductInfo::okToolTip, "(Ctrl-Enter) Close Zelvo Tester and apply the result."},
    {"cancelToolTip", &ZvProductInfo::cancelToolTip, "(Esc) Cancel Zelvo Tester and do not save changes."},
    {"aboutTitle", &ZvProductInfo::aboutTitle, "About Zelvo Tester"},
    {"aboutText", &ZvProductInfo::aboutText,
     "<h3>Zelvo Tester V12.3.4</h3><p>Zelvo Tester tests. Copyright Zelvo Labs. All rights reserved.</p>"},
    {"supportPath", &ZvProductInfo::supportPath, "/support"},
    {"productPath", &ZvProductInfo::productPath, "/tester"},
    {"galleryPath", &ZvProductInfo::galleryPath, "/keyword/tester"},
    {"forumPath", &ZvProductInfo::forumPath, "/forum/"},
    {"tutorialPath", &ZvProductInfo::tutorialPath, "/tutorials/tester/"},
    {"updateFile", &ZvProductInfo::updateFile, "/updates/zvtester12.txt"},
    {"engineOverrideVariable", &ZvProductInfo::engineOverrideVariable, "ZVTESTER12_ENGINE"},
};

class ProductRule : public ::testing::TestWithParam<RuledText> {};

TEST_P(ProductRule, MadeFromNameAndVersion) {
  const ZvProductInfo info = completeProductInfo(tester());
  const char* text = info.*GetParam().text;
  // Stops the test here on null, since building a std::string from a null pointer is undefined.
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(std::string(text), GetParam().expected);
}

TEST_P(ProductRule, GivenTextIsKept) {
  ZvProductInfo given = tester();
  const char* own = "own text";
  given.*GetParam().text = own;
  // Both sides are const char*, so this compares addresses: the caller's own pointer must come
  // back, not a copy with equal characters.
  EXPECT_EQ(completeProductInfo(given).*GetParam().text, own);
}

TEST_P(ProductRule, NoTextStaysNull) {
  ZvProductInfo given = tester();
  // kZvNoText asks for no text at all. It differs from a member that tester() leaves unset, which
  // gets the made text.
  given.*GetParam().text = kZvNoText;
  EXPECT_EQ(completeProductInfo(given).*GetParam().text, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Texts, ProductRule, ::testing::ValuesIn(kRuled), zvtest::ParamName());

// What the rule does not make passes through: name, version and the rest of the form.
TEST(ProductRuleOthers, NameVersionAndSettingsPassThrough) {
  ZvProductInfo given = tester();
  given.resizeDelayMs = 1234;
  given.startScale = 2.0;
  const ZvProductInfo info = completeProductInfo(given);
  EXPECT_STREQ(info.name, "Tester");
  EXPECT_STREQ(info.version, "12.3.4");
  EXPECT_EQ(info.resizeDelayMs, 1234);
  EXPECT_EQ(info.startScale, 2.0);
}

}  // namespace
