// Preferences dialog: loading from and storing into the program's settings (kept in a
// temporary folder), Cancel and the language switch.
#include "ui/preferences_dialog.h"

#include <QButtonGroup>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTranslator>
#include <gtest/gtest.h>

#include "presets_test_env.h"
#include "tests/support/param_names.h"
#include "tests/support/widget_fit.h"

namespace {

// Runs the preferences dialog against settings that live in a temporary folder. The fixture points
// QSettings there, store writes the starting values, and the tests open a dialog, click its
// buttons and read the settings back through new QSettings objects. The starting values must be
// stored before the dialog is built, since the tests expect its buttons to show them at once.
class PreferencesTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(m_dir.isValid());
    QCoreApplication::setOrganizationName(QStringLiteral("ZelvoLabs"));
    QCoreApplication::setApplicationName(QStringLiteral("zvpresetstest"));
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.path());
    // The names and the path have to be set before this line, as a default QSettings takes its
    // place from them and clear would otherwise empty another store.
    QSettings().clear();
  }
  // An invalid variant leaves its key out, so the dialog meets a setting that was never stored.
  static void store(const QVariant& fill, const QVariant& mode) {
    QSettings s;
    if (fill.isValid())
      s.setValue(QStringLiteral("INITIAL_TRIMAP"), fill);
    if (mode.isValid())
      s.setValue(QStringLiteral("COMPUTE_MODE"), mode);
    s.sync();
  }
  QTemporaryDir m_dir;
};

struct LoadCase {
  QVariant fill;
  QVariant mode;
  int checkedFill;  // -1: none
  bool highQuality;
};
class PreferencesLoad : public PreferencesTest, public ::testing::WithParamInterface<LoadCase> {};
TEST_P(PreferencesLoad, ShowsTheStoredChoicesAndOkStoresThemBack) {
  const LoadCase& c = GetParam();
  store(c.fill, c.mode);
  ZvPreferencesDialog dialog;
  EXPECT_EQ(dialog.initialFillGroup()->checkedId(), c.checkedFill);
  // Checks each button as well as the group's id, so with -1 all four must be off.
  for (int id = 0; id < 4; ++id)
    EXPECT_EQ(dialog.fillButton(id)->isChecked(), id == c.checkedFill) << id;
  EXPECT_EQ(dialog.highQualityButton()->isChecked(), c.highQuality);
  EXPECT_EQ(dialog.quickButton()->isChecked(), !c.highQuality);
  dialog.buttonBox()->button(QDialogButtonBox::Ok)->click();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  QSettings s;
  // With no button checked, OK stores -1: a stored 7 is replaced by -1.
  EXPECT_EQ(s.value(QStringLiteral("INITIAL_TRIMAP")).toInt(), c.checkedFill);
  EXPECT_EQ(s.value(QStringLiteral("COMPUTE_MODE")).toInt(), c.highQuality ? 1 : 0);
}
// A missing fill selects 1, text that is no number counts as 0, and 7 or -1 selects nothing. Mode
// 2 shows as quick, since only a value that reads as 1 means high quality.
INSTANTIATE_TEST_SUITE_P(Cases, PreferencesLoad,
                         ::testing::Values(LoadCase{QVariant(), QVariant(), 1, false},
                                           LoadCase{0, 1, 0, true}, LoadCase{3, 0, 3, false},
                                           LoadCase{7, 2, -1, false}, LoadCase{-1, QVariant(), -1, false},
                                           LoadCase{QStringLiteral("abc"), QStringLiteral("1"), 0, true},
                                           // A bool an earlier masking window stored reads as its mode.
                                           LoadCase{QVariant(), true, 1, true}, LoadCase{QVariant(), false, 1, false},
                                           LoadCase{2, QStringLiteral("true"), 2, true}),
                         zvtest::ParamName());

TEST_F(PreferencesTest, ChangedChoicesAreStoredOnOkOnly) {
  store(2, 0);
  {
    ZvPreferencesDialog dialog;
    dialog.fillButton(0)->click();
    dialog.highQualityButton()->click();
    dialog.buttonBox()->button(QDialogButtonBox::Cancel)->click();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
  }
  // Cancel must leave the stored 2 and 0 alone although both choices were changed in the dialog.
  EXPECT_EQ(QSettings().value(QStringLiteral("INITIAL_TRIMAP")).toInt(), 2);
  EXPECT_EQ(QSettings().value(QStringLiteral("COMPUTE_MODE")).toInt(), 0);
  ZvPreferencesDialog dialog;
  dialog.fillButton(0)->click();
  dialog.highQualityButton()->click();
  // Calls the slot directly, so storing is checked here without the button box.
  dialog.okClicked();
  EXPECT_EQ(QSettings().value(QStringLiteral("INITIAL_TRIMAP")).toInt(), 0);
  EXPECT_EQ(QSettings().value(QStringLiteral("COMPUTE_MODE")).toInt(), 1);
}

// The dialog keeps the size of its contents: fixed size policy, no resizing.
TEST_F(PreferencesTest, FixedSize) {
  ZvPreferencesDialog dialog;
  dialog.show();
  QCoreApplication::processEvents();
  EXPECT_EQ(dialog.sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
  EXPECT_EQ(dialog.sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
  EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize());
  EXPECT_EQ(dialog.size(), dialog.sizeHint());
  // With equal minimum and maximum sizes this request must have no effect.
  dialog.resize(dialog.size() + QSize(200, 150));
  QCoreApplication::processEvents();
  EXPECT_EQ(dialog.size(), dialog.sizeHint());
}

// Translates every text of one context by putting a mark in front.
class MarkTranslator : public QTranslator {
public:
  // A null string for other contexts makes Qt go on to the untranslated text.
  QString translate(const char* context, const char* source, const char*, int) const override {
    return QLatin1String(context) == QLatin1String("ZvPreferencesDialog") ? QStringLiteral("#") + QLatin1String(source)
                                                                          : QString();
  }
  // A translator that has loaded no file reports itself empty, and Qt announces no language change
  // for such a one.
  bool isEmpty() const override { return false; }
};

TEST_F(PreferencesTest, LanguageSwitchUpdatesTheTexts) {
  ZvPreferencesDialog dialog;
  EXPECT_EQ(dialog.objectName(), QStringLiteral("ZvPreferencesDialog"));
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Preferences"));
  MarkTranslator translator;
  QCoreApplication::installTranslator(&translator);
  // The application posts the language change to its windows, so the event must be delivered
  // before the texts are compared.
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("#Preferences"));
  EXPECT_EQ(dialog.fillButton(1)->text(), QStringLiteral("#Set to KEEP"));
  EXPECT_EQ(dialog.highQualityButton()->text(), QStringLiteral("#High quality (slow)"));
  QCoreApplication::removeTranslator(&translator);
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(dialog.fillButton(1)->text(), QStringLiteral("Set to KEEP"));
}

TEST(PreferencesDialogLayout, EveryCaptionIsWhole) {
  ZvPreferencesDialog dialog;
  zvtest::expectWholeCaptionsAndPictures(&dialog);
}

}  // namespace
