// Save-preset dialog: name input rules, the also-good-for text and Cancel.
#include "ui/save_preset_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QTranslator>
#include <QLineEdit>
#include <QTest>
#include <QTextEdit>
#include <QValidator>
#include <gtest/gtest.h>

#include "presets_test_env.h"
#include "tests/support/param_names.h"
#include "tests/support/widget_fit.h"

namespace {

// Drives the save-preset dialog through its own widgets and click methods, then compares what its
// accessors return. Two parameterised suites cover typed names and the also-good-for text, and
// plain tests cover the starting state, Cancel, a language switch and the fit of captions. Each
// test builds its own dialog, so no input carries over.
struct TypedCase {
  const char* typed;
  const char* kept;
};
class SavePresetName : public ::testing::TestWithParam<TypedCase> {};
TEST_P(SavePresetName, RefusesWhatCannotStartOrContinueAName) {
  ZvSavePresetDialog dialog;
  // Keys arrive one at a time, so a refused character is dropped and typing goes on: "1abc" loses
  // the digit and ends as "abc".
  QTest::keyClicks(dialog.nameEdit(), QString::fromLatin1(GetParam().typed));
  EXPECT_EQ(dialog.nameEdit()->text().toStdString(), GetParam().kept);
}
// The last two cases sit on either side of the 30-character limit: 26 letters and 4 digits fit
// exactly, while a fifth digit is dropped.
INSTANTIATE_TEST_SUITE_P(Cases, SavePresetName,
                         ::testing::Values(TypedCase{"Soft Glow", "Soft Glow"}, TypedCase{"1abc", "abc"},
                                           TypedCase{"ab-c", "abc"}, TypedCase{" a_b 2", "a_b 2"},
                                           TypedCase{"x&y.z", "xyz"},
                                           TypedCase{"Abcdefghijklmnopqrstuvwxyz1234", "Abcdefghijklmnopqrstuvwxyz1234"},
                                           TypedCase{"Abcdefghijklmnopqrstuvwxyz12345", "Abcdefghijklmnopqrstuvwxyz1234"}),
                         zvtest::ParamName());

TEST(SavePresetDialog, StartsEmptyWithTheFirstCategoryAndFixedSize) {
  ZvSavePresetDialog dialog;
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Save Preset"));
  EXPECT_EQ(dialog.size(), QSize(400, 320));
  EXPECT_TRUE(dialog.isModal());
  EXPECT_EQ(dialog.parent(), nullptr);
  EXPECT_EQ(dialog.goodForBox()->currentText(), QStringLiteral("Nature and Landscape"));
  EXPECT_EQ(dialog.goodForBox()->count(), 6);
  EXPECT_EQ(dialog.nameEdit()->maxLength(), 30);
  EXPECT_EQ(dialog.createdByEdit()->maxLength(), 30);
  for (const QString& c : ZvSavePresetDialog::categories())
    EXPECT_FALSE(dialog.alsoGoodForBox(c)->isChecked());
}

struct AlsoCase {
  const char* goodFor;
  std::vector<const char*> checked;
  const char* also;
};
class SavePresetAlsoGoodFor : public ::testing::TestWithParam<AlsoCase> {};
TEST_P(SavePresetAlsoGoodFor, ListsCheckedOtherCategoriesInBoxOrder) {
  const AlsoCase& c = GetParam();
  ZvSavePresetDialog dialog;
  dialog.nameEdit()->setText(QStringLiteral("Glow"));
  dialog.createdByEdit()->setText(QStringLiteral("  Ann  "));
  dialog.descriptionEdit()->setPlainText(QStringLiteral("warm\nlight"));
  // findText gives -1 for an unknown name, which would leave the box without a selection, so the
  // names in the cases must match the entries exactly.
  dialog.goodForBox()->setCurrentIndex(dialog.goodForBox()->findText(QString::fromLatin1(c.goodFor)));
  for (const char* name : c.checked)
    dialog.alsoGoodForBox(QString::fromLatin1(name))->setChecked(true);
  dialog.okClicked();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_FALSE(dialog.cancelled());
  // The chosen category is left out even when its own box is checked, and the order is that of the
  // boxes, not of the clicks: the second case checks "Black and White" first but expects it last.
  EXPECT_EQ(dialog.alsoGoodFor().toStdString(), c.also);
  EXPECT_EQ(dialog.goodFor(), QString::fromLatin1(c.goodFor));
  EXPECT_EQ(dialog.presetName(), QStringLiteral("Glow"));
  // Spaces around the creator's name and the line break in the description must come through
  // unchanged.
  EXPECT_EQ(dialog.createdBy(), QStringLiteral("  Ann  "));
  EXPECT_EQ(dialog.description(), QStringLiteral("warm\nlight"));
  EXPECT_TRUE(dialog.authorId().isEmpty());
}
INSTANTIATE_TEST_SUITE_P(
    Cases, SavePresetAlsoGoodFor,
    ::testing::Values(AlsoCase{"Black and White", {"Black and White", "Nature and Landscape"}, "Nature and Landscape"},
                      AlsoCase{"Nature and Landscape",
                               {"Black and White", "Objects and Still Life", "Flowers and Plants", "People and Animals",
                                "Nature and Landscape", "Architecture and Buildings"},
                               "Architecture and Buildings, People and Animals, Flowers and Plants, Objects and Still "
                               "Life, Black and White"},
                      AlsoCase{"People and Animals", {}, ""},
                      AlsoCase{"Flowers and Plants", {"Flowers and Plants"}, ""}), zvtest::ParamName());

TEST(SavePresetDialog, CancelLeavesEveryResultEmpty) {
  ZvSavePresetDialog dialog;
  // Input is entered first, so the empty results below show that Cancel discards it rather than
  // that there was none.
  dialog.nameEdit()->setText(QStringLiteral("Glow"));
  dialog.alsoGoodForBox(QStringLiteral("Black and White"))->setChecked(true);
  dialog.cancelClicked();
  EXPECT_TRUE(dialog.cancelled());
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
  EXPECT_TRUE(dialog.presetName().isEmpty());
  EXPECT_TRUE(dialog.goodFor().isEmpty());
  EXPECT_TRUE(dialog.alsoGoodFor().isEmpty());
  EXPECT_TRUE(dialog.description().isEmpty());
}

}  // namespace

namespace {

// Translates every text of the dialog's context by putting a mark in front.
class MarkTranslator : public QTranslator {
public:
  // A null string for other contexts makes Qt go on to the next translator or the source text, so
  // only this dialog's texts get the mark.
  QString translate(const char* context, const char* source, const char*, int) const override {
    return QLatin1String(context) == QLatin1String("ZvSavePresetDialog") ? QStringLiteral("#") + QLatin1String(source)
                                                                          : QString();
  }
  // The base class reports empty when no translation file is loaded, and installTranslator then
  // sends no language change event.
  bool isEmpty() const override { return false; }
};

TEST(SavePresetDialog, LanguageSwitchRenamesTitleAndThreeLabelsOnly) {
  ZvSavePresetDialog dialog;
  MarkTranslator translator;
  QCoreApplication::installTranslator(&translator);
  // QApplication posts the language change to top-level widgets, so it has to be delivered before
  // the texts are checked.
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("#Save Preset"));
  QStringList labels;
  for (QLabel* label : dialog.findChildren<QLabel*>())
    labels << label->text();
  // Sorting makes the check independent of child order; the mark sorts before letters, so the
  // unmarked "Good For:" comes last.
  labels.sort();
  EXPECT_EQ(labels, (QStringList{"#Created By:", "#Description:", "#Preset Name:", "Good For:"}));
  EXPECT_EQ(dialog.alsoGoodForBox(QStringLiteral("Black and White"))->text(), QStringLiteral("Black and White"));
  QCoreApplication::removeTranslator(&translator);
  // Removing the translator posts a second language change, which must bring the source title
  // back.
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Save Preset"));
}

TEST(SavePresetDialog, EveryCaptionIsWhole) {
  ZvSavePresetDialog dialog;
  zvtest::expectWholeCaptionsAndPictures(&dialog);
}

}  // namespace
