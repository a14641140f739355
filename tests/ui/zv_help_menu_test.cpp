// The help menu of a made-up product: its items follow the pages the product names, each
// page is the maker's site plus the product's path, a page nothing opens and a guide that
// cannot be found are named in a box, and About shows the product's texts.
#include <QAction>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <vector>

#include "qapp_test_environment.h"
#include "tests/support/help_links.h"
#include "tests/support/param_names.h"
#include "tests/support/scoped_env.h"
#include "ui/zv_help_menu.h"

namespace {

// Drives a ZvHelpMenu without a real browser or message box. The fixture replaces both ways out: a
// box handler collects every box request and answers Ok, and the URL opener notes what would have
// been opened. Each test builds a product description, calls one or more menu slots and compares
// the collected boxes and URLs with that product's texts.
const auto* const kApp = ::testing::AddGlobalTestEnvironment(new QApplicationEnvironment("zvui_help_menu_test"));

// Support and product pages are set in both variants. With allPages false the gallery, forum and
// tutorial paths keep their value-initialised state from p{}, which is how a product leaves those
// pages out and loses their menu items.
ZvProductInfo product(bool allPages) {
  ZvProductInfo p{};
  p.windowTitle = "Zelvo Tester";
  p.installKey = "SOFTWARE\\Zelvo Labs\\Zelvo Tester\\InstallPath";
  p.guideCaption = "Tester";
  p.aboutTitle = "About Zelvo Tester";
  p.aboutText = "<h3>Zelvo Tester</h3>";
  p.supportPath = "/support";
  p.productPath = "/products/tester";
  if (allPages) {
    p.galleryPath = "/gallery/tester";
    p.forumPath = "/forum";
    p.tutorialPath = "/tutorials/tester";
  }
  return p;
}

class HelpMenu : public ::testing::Test {
protected:
  void SetUp() override {
    // The handler captures this, so TearDown has to put the previous one back before the fixture
    // dies; otherwise a later box would write into a destroyed vector.
    previous_ = zvui::setBoxHandler([this](const zvui::BoxRequest& box) {
      boxes_.push_back(box);
      return QMessageBox::Ok;
    });
    // The name points into a fresh temporary directory and the fixture writes no file there, so no
    // install folder can be found whatever the machine has.
    env_.set("ZV_REGISTRY_FILE", registry_.filePath(QStringLiteral("registry.txt")).toStdString());
  }
  void TearDown() override { zvui::setBoxHandler(previous_); }
  QTemporaryDir registry_;
  zvtest::ScopedEnv env_;
  zvtest::NotingUrlOpener opener_;
  zvui::BoxHandler previous_;
  std::vector<zvui::BoxRequest> boxes_;
};

struct ItemsCase {
  const char* name;
  bool allPages;
  std::vector<const char*> items;  // after What's This
};
void PrintTo(const ItemsCase& c, std::ostream* os) { *os << c.name; }

class HelpMenuItems : public HelpMenu, public ::testing::WithParamInterface<ItemsCase> {};

TEST_P(HelpMenuItems, FollowThePagesTheProductNames) {
  const ZvProductInfo info = product(GetParam().allPages);
  ZvHelpMenu menu(info, nullptr);
  const QList<QAction*> actions = menu.actions();
  // The extra one is the leading What's This action, which the table omits: seven listed items
  // mean eight actions, and item i is compared with action i + 1.
  ASSERT_EQ(actions.size(), qsizetype(GetParam().items.size() + 1));
  for (std::size_t i = 0; i < GetParam().items.size(); ++i)
    EXPECT_EQ(actions[qsizetype(i) + 1]->text(), QLatin1String(GetParam().items[i])) << i;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HelpMenuItems,
    ::testing::Values(ItemsCase{"allPages", true,
                                {"Users Guide...", "Tech Support...", "Product Info...", "Gallery ...", "MyZelvo ...",
                                 "Tutorial ...", "About..."}},
                      ItemsCase{"supportAndProductOnly", false,
                                {"Users Guide...", "Tech Support...", "Product Info...", "About..."}}),
    zvtest::ParamName());

TEST_F(HelpMenu, EachPageIsTheMakersSiteAndItsPathAndOneNothingOpensIsNamed) {
  const ZvProductInfo info = product(true);
  ZvHelpMenu menu(info, nullptr);
  menu.goToGalleryUrl();
  // Set between the two calls, so only the tutorial page fails. Its URL is still noted, giving two
  // URLs but one box.
  opener_.answer(false);
  menu.goToTutorialUrl();
  ASSERT_EQ(opener_.urls().size(), 2);
  EXPECT_EQ(opener_.urls()[0].toString(), QStringLiteral("https://www.zelvolabs.example/gallery/tester"));
  EXPECT_EQ(opener_.urls()[1].toString(), QStringLiteral("https://www.zelvolabs.example/tutorials/tester"));
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].title, QStringLiteral("Zelvo Tester"));
  EXPECT_EQ(boxes_[0].text, QStringLiteral("Cannot open the web page."));
  EXPECT_EQ(boxes_[0].informativeText, QStringLiteral("https://www.zelvolabs.example/tutorials/tester"));
}

TEST_F(HelpMenu, WithoutTheInstallFolderTheGuideIsNotFoundAndNothingIsOpened) {
  const ZvProductInfo info = product(false);
  ZvHelpMenu menu(info, nullptr);
  menu.getUserGuide();
  EXPECT_TRUE(opener_.urls().empty());
  ASSERT_EQ(boxes_.size(), 1u);
  // The guide's box is titled with guideCaption, not with windowTitle as the web page failure is.
  EXPECT_EQ(boxes_[0].title, QStringLiteral("Tester"));
  EXPECT_EQ(boxes_[0].text, QStringLiteral("Cannot find User's Guide"));
}

TEST_F(HelpMenu, AboutShowsTheProductsTexts) {
  const ZvProductInfo info = product(false);
  ZvHelpMenu menu(info, nullptr);
  menu.doAbout();
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].kind, zvui::BoxKind::About);
  EXPECT_EQ(boxes_[0].title, QStringLiteral("About Zelvo Tester"));
  EXPECT_EQ(boxes_[0].text, QStringLiteral("<h3>Zelvo Tester</h3>"));
}

}  // namespace
