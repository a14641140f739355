// The noise program's preferences, menu, settings and help on the offscreen platform:
// "STARTUP_MODE" in the dialog and at OK, the menu's order, the window settings across a
// Cancel, and the user's guide and web pages through a recording opener.
#include <algorithm>
#include <string>

#include <QAction>
#include <QDialogButtonBox>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QGroupBox>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTranslator>
#include <QUrl>

#include "frontends/hushel/hushel_preferences_dialog.h"
#include "hushel_window_support.h"
#include "platform/win/registry.h"
#include "tests/support/param_names.h"
#include "tests/support/scoped_env.h"
#include "tests/support/widget_fit.h"
#include "ui/zv_dialogs.h"
#include "ui/zv_header_button.h"

namespace {

using namespace hushel_test;

// ---- preferences ---------------------------------------------------------------------------

struct PreferenceCase {
  const char* name;
  int stored;  // -1: nothing stored
  bool shownRelative;
  bool chooseRelative;
  int written;
};

// Settings are cleared before each case, so a mode stored by an earlier case or test can't stand
// in for the default that "nothingStored" is about.
class HushelPreferences : public ::testing::TestWithParam<PreferenceCase> {
protected:
  void SetUp() override { QSettings().clear(); }
};

// Each case stores a mode, builds the dialog, checks what it shows, picks a button and presses OK.
// The value has to be stored before the dialog is built, because the buttons are read straight
// after construction.
TEST_P(HushelPreferences, ShowsAndWritesTheStartupMode) {
  const PreferenceCase& c = GetParam();
  // With -1 the key stays absent, so the dialog has to fall back on its own default, which the
  // first case expects to be absolute.
  if (c.stored >= 0)
    QSettings().setValue(QLatin1String(hushel::kStartupModeKey), c.stored);
  hushel::ZvPreferencesDialog dialog;
  EXPECT_EQ(dialog.relativeButton()->isChecked(), c.shownRelative);
  EXPECT_EQ(dialog.absoluteButton()->isChecked(), !c.shownRelative);
  (c.chooseRelative ? dialog.relativeButton() : dialog.absoluteButton())->setChecked(true);
  // click() runs the connected slots before it returns, so the result and the stored value can be
  // read on the next lines without an event loop.
  dialog.buttonBox()->button(QDialogButtonBox::Ok)->click();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(QSettings().value(QLatin1String(hushel::kStartupModeKey)).toInt(), c.written);
}

// Only 1 counts as relative. In "storedTwo" the value 2 is shown as absolute, and OK then replaces
// it with 0.
INSTANTIATE_TEST_SUITE_P(Cases, HushelPreferences,
                         ::testing::Values(PreferenceCase{"nothingStored", -1, false, false, 0},
                                           PreferenceCase{"storedTwo", 2, false, false, 0},
                                           PreferenceCase{"storedOne", 1, true, true, 1},
                                           PreferenceCase{"madeRelative", 0, false, true, 1},
                                           PreferenceCase{"madeAbsolute", 1, true, false, 0}),
                         zvtest::ParamName());

// Stores 1, picks the absolute button and cancels: the stored 1 must outlive the choice. There is
// no fixture here to clear the settings, so the test writes the value it depends on itself.
TEST(HushelPreferencesDialog, CancelKeepsTheSettingAndTheTitleBarHasOnlyItsTitle) {
  QSettings().setValue(QLatin1String(hushel::kStartupModeKey), 1);
  hushel::ZvPreferencesDialog dialog;
  dialog.absoluteButton()->setChecked(true);
  dialog.buttonBox()->button(QDialogButtonBox::Cancel)->click();
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
  EXPECT_EQ(QSettings().value(QLatin1String(hushel::kStartupModeKey)).toInt(), 1);
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Preferences"));
  EXPECT_EQ(dialog.groupBox()->title(), QStringLiteral("Parameter Settings at Startup"));
  EXPECT_FALSE(dialog.windowFlags() & Qt::WindowCloseButtonHint);
  EXPECT_TRUE(dialog.isModal());
}

// Marks every text of the dialog's context, so that a language change shows.
class MarkingTranslator : public QTranslator {
public:
  // A null string tells Qt that this translator has no text, and the lookup goes on to the source
  // text. Only the dialog's own context gets the mark, so "Preferences" becomes "*Preferences" and
  // texts of other classes stay as they are.
  QString translate(const char* context, const char* source, const char*, int) const override {
    return QLatin1String(context) == QLatin1String("hushel::ZvPreferencesDialog")
               ? QStringLiteral("*") + QString::fromUtf8(source)
               : QString();
  }
  // QTranslator calls itself empty while no translation data is loaded, and Qt sends no language
  // change for an empty one. Without this override the dialog would not be told to renew its
  // texts.
  bool isEmpty() const override { return false; }
};

// The dialog is built before the translator is installed, so a marked text can only come from its
// handling of the language change, not from its constructor.
TEST(HushelPreferencesDialog, ALanguageChangeReappliesTheTexts) {
  hushel::ZvPreferencesDialog dialog;
  MarkingTranslator translator;
  QCoreApplication::installTranslator(&translator);
  QCoreApplication::processEvents();  // the change reaches the widgets as posted events
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("*Preferences"));
  EXPECT_EQ(dialog.relativeButton()->text(), QStringLiteral("*Relative to Noise Estimate"));
  // Removal sends a second language change. The plain "Absolute" below shows that the dialog
  // fetches its texts anew and does not keep the marked ones.
  QCoreApplication::removeTranslator(&translator);
  QCoreApplication::processEvents();
  EXPECT_EQ(dialog.absoluteButton()->text(), QStringLiteral("Absolute"));
}

// The setting and the start record's mode vary separately, which shows which of the two decides
// the mode of the record handed back.
struct OkModeCase {
  const char* name;
  int startupMode;
  int recordMode;  // of the start record
  int writtenMode;
};

// HushelWindowTest already is a gtest fixture, so the parameter comes in through
// WithParamInterface; TestWithParam would add a second Test base.
class HushelOkStartupMode : public HushelWindowTest, public ::testing::WithParamInterface<OkModeCase> {};

// The record returned at OK follows the stored setting, whatever mode the start record had, while
// the processing itself gets the same level in all the cases.
TEST_P(HushelOkStartupMode, TheRecordHandedBack) {
  const OkModeCase& c = GetParam();
  QSettings().setValue(QLatin1String(hushel::kStartupModeKey), c.startupMode);
  hushel::Record start = recordWith({{"MST", 0.5}, {"NRB", 0.2}, {"AAG", 0.4}});
  // Source and target are the same record, so the absolute values written above are replaced in
  // place by relative ones.
  if (c.recordMode == 1)
    hushel::toRelativeParams(start, &start, testEstimate());
  hushel::MyMainWindow& w = open(40, 30, PS_RGB8, start);
  ASSERT_TRUE(w.doPreProcessing(false));
  w.okClicked();
  ASSERT_EQ(w.resultCode(), 0);
  EXPECT_EQ(current().mode, c.writtenMode);
  // For the test estimate the two scales differ by a factor of about 0.14: an absolute 0.5 is 0.5
  // / 0.14 = 3.571 in relative terms. The tolerance covers the rounding of that figure.
  EXPECT_NEAR(current().value("MST"), c.writtenMode == 1 ? 3.571 : 0.5, 1e-3);
  // This value is the same in both modes, so the conversion must leave it untouched, and an exact
  // comparison is right.
  EXPECT_EQ(current().value("AAG"), 0.4);
  EXPECT_NEAR(state().levels[0], 0.075f, 1e-6) << "processed with the absolute values";
}

// "relativeStartAbsoluteSetting" goes the other way round: the record starts in relative terms,
// the setting is 0, and MST must come back as 0.5. "twoIsAbsolute" repeats the rule that only 1
// means relative.
INSTANTIATE_TEST_SUITE_P(Cases, HushelOkStartupMode,
                         ::testing::Values(OkModeCase{"absoluteKept", 0, 0, 0},
                                           OkModeCase{"madeRelative", 1, 0, 1},
                                           OkModeCase{"twoIsAbsolute", 2, 0, 0},
                                           OkModeCase{"relativeStartAbsoluteSetting", 0, 1, 0}),
                         zvtest::ParamName());

// ---- menu, settings --------------------------------------------------------------------------

TEST_F(HushelWindowTest, TheMenuStartsWithPreferencesAndHasNoGallery) {
  hushel::MyMainWindow& w = open(64, 48);
  QStringList texts;
  // Separators are entered as "-", so the list checks their place as well as the order of the
  // texts.
  for (QAction* a : w.helpMenu()->actions())
    texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
  // Nine is Preferences, one separator, the toolkit's action and the six entries compared below.
  // The assertion stops the test here, as the lines after it index into the list.
  ASSERT_EQ(texts.size(), 9);
  EXPECT_EQ(texts[0], QStringLiteral("Preferences..."));
  EXPECT_EQ(texts[1], QStringLiteral("-"));
  texts.removeAt(2);  // the toolkit's What's This action
  EXPECT_EQ(texts.mid(2), (QStringList{QStringLiteral("Users Guide..."), QStringLiteral("Tech Support..."),
                                       QStringLiteral("Product Info..."), QStringLiteral("MyZelvo ..."),
                                       QStringLiteral("Tutorial ..."), QStringLiteral("About...")}));
}

// Changes sections, splitter and brightness in one window, cancels it, and expects a second window
// to open with them: Cancel drops the edit, not the layout of the window.
TEST_F(HushelWindowTest, SettingsSurviveACancel) {
  {
    hushel::MyMainWindow& w = open(64, 48);
    EXPECT_TRUE(w.paramPanel()->header(hushel::Section::NoiseReduction)->isChecked()) << "open at first start";
    // A click toggles a section. Noise reduction goes from open to closed and detail recovery from
    // closed to open, so neither can pass by merely showing its first-start state.
    w.paramPanel()->header(hushel::Section::NoiseReduction)->click();
    w.paramPanel()->header(hushel::Section::DetailRecovery)->click();
    w.moveLeftSplitter();
    w.brightnessGroup()->button(2)->click();
    w.cancelButton()->click();
  }
  hushel::MyMainWindow& again = open(64, 48);
  EXPECT_FALSE(again.paramPanel()->header(hushel::Section::NoiseReduction)->isChecked());
  EXPECT_TRUE(again.paramPanel()->header(hushel::Section::DetailRecovery)->isChecked());
  EXPECT_TRUE(again.leftPaneHidden());
  EXPECT_FALSE(again.rightPaneHidden());
  // The checked button and the window's own value are tested separately, since they can differ, as
  // the next test shows.
  EXPECT_EQ(again.brightnessGroup()->checkedId(), 2);
  EXPECT_EQ(again.brightness(), 2);
  EXPECT_EQ(again.previewMode(), 0) << "the preview mode starts at RGB every time";
}

TEST_F(HushelWindowTest, AnUnknownBrightnessChecksNothingButIsKept) {
  // No button has the id 5, so the group keeps the button it was built with, while the window
  // holds on to the stored number instead of forcing it into range.
  QSettings().setValue(QStringLiteral("AutoBrightness"), 5);
  hushel::MyMainWindow& w = open(64, 48);
  EXPECT_EQ(w.brightness(), 5);
  EXPECT_EQ(w.brightnessGroup()->checkedId(), 0) << "Off, as built";
}

// ---- help ------------------------------------------------------------------------------------

class HushelHelp : public HushelWindowTest {
protected:
  // The opener is replaced so that no browser or viewer starts: it notes each address and answers
  // with opens_, which a test may set to false at any time before the call.
  void SetUp() override {
    HushelWindowTest::SetUp();
    previous_ = zvui::setUrlOpener([this](const QUrl& url) {
      opened_ << url;
      return opens_;
    });
    // Each test gets a registry file of its own, so an install folder written by one test is not
    // found by the test that needs the key to be missing.
    env_.set("ZV_REGISTRY_FILE", freshFolder("registry") + "/registry.txt");
  }
  void TearDown() override {
    // The recording opener captures this fixture, so it has to be taken out before the object goes
    // away.
    zvui::setUrlOpener(previous_);
    HushelWindowTest::TearDown();
  }
  // The assertions need a function that returns void. A failed one leaves only this function, and
  // the calling test goes on.
  static void setInstallFolder(const char* folder) {
    HKEY h = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE\\Wow6432Node\\Zelvo Labs\\Zelvo Hushel 4\\InstallPath", 0,
                             KEY_ALL_ACCESS, &h, nullptr),
              ERROR_SUCCESS);
    // The size of a REG_SZ value counts the terminating zero, hence the + 1.
    ASSERT_EQ(RegSetValueEx(h, "", REG_SZ, reinterpret_cast<const BYTE*>(folder), DWORD(std::strlen(folder) + 1)),
              ERROR_SUCCESS);
    RegCloseKey(h);
  }

  zvtest::ScopedEnv env_;
  zvui::UrlOpener previous_;
  QList<QUrl> opened_;
  bool opens_ = true;  // what the opener answers
};

// An install folder under the test's temporary root, with the guide of that name in its
// Docs folder unless guide is null; returns the folder with a slash at its end.
std::string installWithGuide(const char* tag, const char* guide) {
  // The blank in the folder name makes the tests cover paths that a URL has to encode.
  const std::string folder = freshFolder(tag) + "/zelvo hushel/";
  // EXPECT is used because ASSERT can't stand in a function that returns a value.
  EXPECT_TRUE(QDir().mkpath(QString::fromStdString(folder + "Docs")));
  if (guide) {
    QFile file(QString::fromStdString(folder + "Docs/" + guide));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    // A header line is enough: the opener only records the address, and nothing reads the
    // document.
    file.write("%PDF-1.4\n");
  }
  return folder;
}

struct GuideCase {
  const char* name;
  const char* locale;
  const char* guide;  // the file the locale opens
  bool backslashes;   // the registry holds the folder with backslashes
};

class HushelUserGuide : public HushelHelp, public ::testing::WithParamInterface<GuideCase> {};

// The registry may hold the folder with either kind of slash, and the address opened must be the
// same. Only the copy written to the registry is changed; the expected address is built from the
// untouched folder.
TEST_P(HushelUserGuide, OpensTheGuideOfTheInstallFolder) {
  const GuideCase& c = GetParam();
  const std::string folder = installWithGuide(c.name, c.guide);
  std::string install = folder;
  if (c.backslashes)
    std::replace(install.begin(), install.end(), '/', '\\');
  setInstallFolder(install.c_str());
  // Set explicitly, so that the language of the machine running the test does not choose the
  // guide.
  zvui::setSystemLocaleName(QLatin1String(c.locale));
  hushel::MyMainWindow& w = open(64, 48);
  // Drops whatever was shown while the window opened, so that the check below counts only boxes
  // from getUserGuide().
  clearBoxes();
  w.getUserGuide();
  ASSERT_EQ(opened_.size(), 1);
  EXPECT_EQ(opened_[0], QUrl::fromLocalFile(QString::fromStdString(folder + "Docs/" + c.guide)));
  EXPECT_TRUE(shownBoxes().empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, HushelUserGuide,
                         ::testing::Values(GuideCase{"english", "en_US", "UsersGuide.pdf", false},
                                           GuideCase{"japanese", "ja_JP", "UsersGuide_jp.pdf", false},
                                           GuideCase{"backslashes", "en_US", "UsersGuide.pdf", true}),
                         zvtest::ParamName());

// A guide that is not there, or that nothing opens, is named in a box.
struct MissingGuideCase {
  const char* name;
  const char* installed;  // the guide file present, or null
  bool opens;
};

class HushelGuideFailure : public HushelHelp, public ::testing::WithParamInterface<MissingGuideCase> {};

// An absent guide, a guide in another language only, and an opener that refuses all end in the
// same box, which gives the full path of the guide that was wanted.
TEST_P(HushelGuideFailure, SaysWhichDocumentCouldNotBeOpened) {
  const MissingGuideCase& c = GetParam();
  const std::string folder = installWithGuide(c.name, c.installed);
  setInstallFolder(folder.c_str());
  zvui::setSystemLocaleName(QStringLiteral("en_US"));
  opens_ = c.opens;
  hushel::MyMainWindow& w = open(64, 48);
  clearBoxes();
  w.getUserGuide();
  ASSERT_EQ(shownBoxes().size(), 1u);
  EXPECT_EQ(shownBoxes()[0].text, QStringLiteral("Cannot find User's Guide"));
  // The path is that of the English guide even where only the Japanese one is installed: there is
  // no falling back to another language.
  EXPECT_EQ(shownBoxes()[0].informativeText, QString::fromStdString(folder + "Docs/UsersGuide.pdf"));
}

INSTANTIATE_TEST_SUITE_P(Cases, HushelGuideFailure,
                         ::testing::Values(MissingGuideCase{"missing", nullptr, true},
                                           MissingGuideCase{"otherLanguageOnly", "UsersGuide_jp.pdf", true},
                                           MissingGuideCase{"nothingOpensIt", "UsersGuide.pdf", false}),
                         zvtest::ParamName());

// The opener notes the address before it refuses, so the box can be compared with exactly what was
// asked for.
TEST_F(HushelHelp, AWebPageNothingOpensIsNamedInABox) {
  opens_ = false;
  hushel::MyMainWindow& w = open(64, 48);
  clearBoxes();
  w.goToSupportUrl();
  ASSERT_EQ(opened_.size(), 1);
  ASSERT_EQ(shownBoxes().size(), 1u);
  EXPECT_EQ(shownBoxes()[0].text, QStringLiteral("Cannot open the web page."));
  EXPECT_EQ(shownBoxes()[0].informativeText, opened_[0].toString());
}

// The registry file is new and no install folder is written to it, so the call must end in the box
// without reaching the opener.
TEST_F(HushelHelp, WithoutTheInstallKeyTheGuideIsNotFound) {
  hushel::MyMainWindow& w = open(64, 48);
  clearBoxes();
  w.getUserGuide();
  EXPECT_TRUE(opened_.isEmpty());
  ASSERT_EQ(shownBoxes().size(), 1u);
  EXPECT_EQ(shownBoxes()[0].text, QStringLiteral("Cannot find User's Guide"));
  EXPECT_EQ(shownBoxes()[0].title, QStringLiteral("ZelvoHushel4"));
}

TEST_F(HushelHelp, WebPagesOfTheProduct) {
  hushel::MyMainWindow& w = open(64, 48);
  w.goToSupportUrl();
  w.goToProductUrl();
  w.goToForumUrl();
  w.goToTutorialUrl();
  // The addresses are kept in the order of the calls, so index 0 is the support page and index 3
  // the tutorials. Only the ends of the paths are compared.
  ASSERT_EQ(opened_.size(), 4);
  EXPECT_TRUE(opened_[0].path().endsWith(QStringLiteral("/support")));
  EXPECT_TRUE(opened_[1].path().endsWith(QStringLiteral("/hushel")));
  EXPECT_TRUE(opened_[2].path().endsWith(QStringLiteral("/forum/")));
  EXPECT_TRUE(opened_[3].path().endsWith(QStringLiteral("/tutorials/hushel/")));
  clearBoxes();
  w.doAbout();
  ASSERT_EQ(shownBoxes().size(), 1u);
  EXPECT_EQ(shownBoxes()[0].title, QStringLiteral("About Zelvo Hushel"));
  EXPECT_TRUE(shownBoxes()[0].text.startsWith(QStringLiteral("<h3>Zelvo Hushel V4.1.0</h3>")));
}

TEST(HushelPreferencesDialog, EveryCaptionIsWhole) {
  hushel::ZvPreferencesDialog dialog;
  zvtest::expectWholeCaptionsAndPictures(&dialog);
}

}  // namespace
