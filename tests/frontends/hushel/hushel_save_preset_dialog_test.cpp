// The noise save-preset dialog on the offscreen platform: what the name field lets the
// user type, the results of OK and Cancel, the "Other, please specify" choices, the
// preset type, the "NAME" setting and the partial retranslation.
#include "frontends/hushel/hushel_save_preset_dialog.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTest>
#include <QTextEdit>
#include <QTranslator>
#include <gtest/gtest.h>

#include "tests/support/param_names.h"
#include "tests/support/widget_fit.h"

namespace {

using hushel::ZvSavePresetDialog;

// The tests build the save dialog directly, fill its fields by key presses or by setters, and
// press its real buttons. They then read the results the dialog hands to the presets panel. Key
// presses pass through the name field's validator and setters do not, so the choice matters in
// each test. The dialog reads the stored "NAME" setting when it is built, and the fixture clears
// that setting around every test.
class HushelSavePresetDialog : public ::testing::Test {
protected:
  // Cleared before as well as after, since a value left by an interrupted run would prefill the
  // "Created By" field.
  void SetUp() override { QSettings().remove(QStringLiteral("NAME")); }
  void TearDown() override { QSettings().remove(QStringLiteral("NAME")); }
  // Clicks the button itself, so its connection to the dialog is tested too.
  static void ok(ZvSavePresetDialog& d) { d.buttonBox()->button(QDialogButtonBox::Ok)->click(); }
  static QStringList items(const QComboBox* box) {
    QStringList l;
    for (int i = 0; i < box->count(); ++i)
      l << box->itemText(i);
    return l;
  }
};

TEST_F(HushelSavePresetDialog, BuildsTheRowsOfTheNoiseProduct) {
  ZvSavePresetDialog d;
  EXPECT_EQ(d.windowTitle(), QStringLiteral("Save Preset"));
  EXPECT_EQ(d.size(), QSize(400, 320));
  EXPECT_TRUE(d.isModal());
  EXPECT_TRUE(d.windowFlags() & Qt::CustomizeWindowHint);
  EXPECT_TRUE(d.windowFlags() & Qt::WindowTitleHint);
  // Holds only if none of the four hints is set: the title bar offers no menu and no buttons,
  // which leaves OK and Cancel as its visible ways out.
  EXPECT_FALSE(d.windowFlags() & (Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                                  Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
  EXPECT_EQ(items(d.isoBox()), QStringList({"100", "200", "400", "800", "1600", "3200", "6400", "12800",
                                            "Other, please specify"}));
  EXPECT_EQ(items(d.imageTypeBox()), QStringList({"RAW", "sRAW", "JPEG-Normal", "JPEG-Low Quality",
                                                  "JPEG-High Quality", "RAW+JPEG", "Other, please specify"}));
  EXPECT_TRUE(d.isoBox()->isEditable());
  EXPECT_TRUE(d.imageTypeBox()->isEditable());
  // The list type is spelled out because the fields are of different classes and only share
  // QWidget as a base.
  for (QWidget* field : std::initializer_list<QWidget*>{d.nameEdit(), d.createdByEdit(), d.cameraEdit(), d.isoBox(),
                                                        d.imageTypeBox(), d.presetTypeBox()})
    EXPECT_EQ(field->width(), 300) << field->metaObject()->className();
  EXPECT_EQ(d.descriptionEdit()->size(), QSize(300, 50));
  for (QLineEdit* e : {d.nameEdit(), d.createdByEdit(), d.cameraEdit()})
    EXPECT_EQ(e->maxLength(), 30);
  EXPECT_TRUE(d.relativeButton()->isChecked());
  EXPECT_EQ(d.relativeButton()->toolTip(), QStringLiteral("tbd"));
  // Every caption but the preset type's leads to its field.
  QStringList buddied;
  for (QLabel* label : d.findChildren<QLabel*>())
    if (label->buddy())
      buddied << label->text();
  // Sorted so that the comparison does not depend on the order in which the labels were created.
  buddied.sort();
  EXPECT_EQ(buddied, QStringList({"Camera:", "Created By:", "Description:", "ISO:", "Image Type:", "Preset Name:"}));
}

// What typing each text into the name field leaves there.
struct NameCase {
  const char* name;
  QString typed;
  QString shown;
};

class HushelPresetNameField : public HushelSavePresetDialog, public ::testing::WithParamInterface<NameCase> {};

TEST_P(HushelPresetNameField, KeepsOnlyWhatThePatternAllows) {
  ZvSavePresetDialog d;
  // Typed key by key, so each character is judged alone: in "7Night" the 7 is dropped and the rest
  // still goes in. Setting the whole text at once would skip that check.
  QTest::keyClicks(d.nameEdit(), GetParam().typed);
  EXPECT_EQ(d.nameEdit()->text(), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HushelPresetNameField,
    ::testing::Values(NameCase{"digitFirst", "7Night", "Night"}, NameCase{"blankFirst", " Night", "Night"},
                      NameCase{"hyphenFirst", "-Night", "Night"}, NameCase{"underscoreFirst", "_Night", "Night"},
                      NameCase{"hyphenBlankUnderscoreDigitLater", "Low-ISO night_2", "Low-ISO night_2"},
                      NameCase{"otherCharactersLater", "Night!&(x)", "Nightx"},
                      NameCase{"thirtyFirstCharacter", QString(31, QLatin1Char('a')), QString(30, QLatin1Char('a'))}),
    zvtest::ParamName());

TEST_F(HushelSavePresetDialog, OkTakesEveryFieldAsEntered) {
  ZvSavePresetDialog d;
  // Two blanks in a row are allowed by the pattern and stay in the result.
  QTest::keyClicks(d.nameEdit(), QStringLiteral("Indoor  high"));
  d.createdByEdit()->setText(QStringLiteral("  Ann   Lee "));
  d.cameraEdit()->setText(QStringLiteral("Body X"));
  // Index 4 is 1600 in the list of ISO values.
  d.isoBox()->setCurrentIndex(4);
  d.imageTypeBox()->setCurrentIndex(2);
  d.descriptionEdit()->setPlainText(QStringLiteral("dim rooms\nsecond line"));
  ok(d);
  EXPECT_EQ(d.result(), QDialog::Accepted);
  EXPECT_EQ(d.presetName(), QStringLiteral("Indoor  high"));  // the panel simplifies it
  EXPECT_EQ(d.createdBy(), QStringLiteral("  Ann   Lee "));
  EXPECT_EQ(d.camera(), QStringLiteral("Body X"));
  EXPECT_EQ(d.iso(), QStringLiteral("1600"));
  EXPECT_EQ(d.imageType(), QStringLiteral("JPEG-Normal"));
  EXPECT_EQ(d.description(), QStringLiteral("dim rooms\nsecond line"));
  // Nothing entered here feeds these two results, so they stay empty even after OK.
  EXPECT_TRUE(d.accountId().isEmpty());
  EXPECT_TRUE(d.alsoGoodFor().isEmpty());
  EXPECT_EQ(d.presetType(), hushel::kPresetTypeRelative);

  const PresetEntries e = d.presetEntries();
  // The image type is handed over twice, as the general "good for" text and under IMAGETYPE among
  // the product's own entries, whose keys are the attribute names in the preset file.
  EXPECT_EQ(e.goodFor, QStringLiteral("JPEG-Normal"));
  EXPECT_TRUE(e.alsoGoodFor.isEmpty());
  EXPECT_EQ(e.own.value(QStringLiteral("CAMERA")), QStringLiteral("Body X"));
  EXPECT_EQ(e.own.value(QStringLiteral("ISO")), QStringLiteral("1600"));
  EXPECT_EQ(e.own.value(QStringLiteral("IMAGETYPE")), QStringLiteral("JPEG-Normal"));
  EXPECT_EQ(e.presetType, hushel::kPresetTypeRelative);
}

// The dialog itself accepts an empty name; it is the panel that complains and opens the dialog
// again.
TEST_F(HushelSavePresetDialog, OkWithAnEmptyNameGivesAnEmptyName) {
  ZvSavePresetDialog d;
  ok(d);
  EXPECT_EQ(d.result(), QDialog::Accepted);
  EXPECT_TRUE(d.presetName().isEmpty());
}

// The texts are taken over only at OK, so what was typed before Cancel does not show in the
// results.
TEST_F(HushelSavePresetDialog, CancelLeavesEveryResultEmpty) {
  ZvSavePresetDialog d;
  QTest::keyClicks(d.nameEdit(), QStringLiteral("Night"));
  d.absoluteButton()->setChecked(true);
  d.buttonBox()->button(QDialogButtonBox::Cancel)->click();
  EXPECT_EQ(d.result(), QDialog::Rejected);
  EXPECT_TRUE(d.presetName().isEmpty());
  EXPECT_TRUE(d.iso().isEmpty());
  EXPECT_TRUE(d.imageType().isEmpty());
  // The type is still a valid one after Cancel, so a caller has to go by result() and not by the
  // type.
  EXPECT_EQ(d.presetType(), hushel::kPresetTypeAbsolute);
}

TEST_F(HushelSavePresetDialog, AbsoluteGivesPresetTypeZero) {
  ZvSavePresetDialog d;
  d.absoluteButton()->setChecked(true);
  ok(d);
  EXPECT_EQ(d.presetType(), hushel::kPresetTypeAbsolute);
  EXPECT_EQ(d.presetEntries().presetType, hushel::kPresetTypeAbsolute);
}

// One row per combo box and choice: the last item empties the box for typing, any
// other leaves its text; a typed text is taken at OK as typed.
struct ChoiceCase {
  const char* name;
  // Chooses the box under test: true for ISO, false for the image type.
  bool iso;
  int item;        // -1: the last one
  QString typed;   // typed after the choice (empty: nothing)
  QString result;
};

class HushelSavePresetChoice : public HushelSavePresetDialog, public ::testing::WithParamInterface<ChoiceCase> {};

TEST_P(HushelSavePresetChoice, GivesTheBoxText) {
  const ChoiceCase& c = GetParam();
  ZvSavePresetDialog d;
  QComboBox* box = c.iso ? d.isoBox() : d.imageTypeBox();
  // For the nine ISO items -1 becomes index 8, "Other, please specify".
  const int idx = c.item < 0 ? box->count() - 1 : c.item;
  box->setCurrentIndex(idx);
  // Qt emits activated only when a user picks an item, not for setCurrentIndex, so it is sent by
  // hand; without it the last item would not empty the box.
  emit box->activated(idx);
  // Goes into the emptied box: "25600" is the whole result only if the "Other" text is gone.
  if (!c.typed.isEmpty())
    QTest::keyClicks(box->lineEdit(), c.typed);
  ok(d);
  EXPECT_EQ(c.iso ? d.iso() : d.imageType(), c.result);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HushelSavePresetChoice,
    ::testing::Values(ChoiceCase{"isoOther", true, -1, {}, {}},
                      ChoiceCase{"isoOtherTyped", true, -1, QStringLiteral("25600"), QStringLiteral("25600")},
                      ChoiceCase{"isoListed", true, 7, {}, QStringLiteral("12800")},
                      ChoiceCase{"imageTypeOther", false, -1, {}, {}},
                      ChoiceCase{"imageTypeOtherTyped", false, -1, QStringLiteral("TIFF"), QStringLiteral("TIFF")},
                      ChoiceCase{"imageTypeListed", false, 5, {}, QStringLiteral("RAW+JPEG")}),
    zvtest::ParamName());

TEST_F(HushelSavePresetDialog, TheNameSettingPrefillsCreatedBy) {
  {
    ZvSavePresetDialog d;
    EXPECT_TRUE(d.createdByEdit()->text().isEmpty());
  }
  // Written before the second dialog is built, because the field is filled at construction.
  QSettings().setValue(QStringLiteral("NAME"), QStringLiteral("Kim Park"));
  ZvSavePresetDialog d;
  EXPECT_EQ(d.createdByEdit()->text(), QStringLiteral("Kim Park"));
  // The setting is only a suggestion: what stands in the field at OK is what counts.
  d.createdByEdit()->setText(QStringLiteral("Someone Else"));
  ok(d);
  EXPECT_EQ(d.createdBy(), QStringLiteral("Someone Else"));
}

// Marks every text of the dialog's translation context.
class MarkingTranslator : public QTranslator {
public:
  QString translate(const char* context, const char* source, const char*, int) const override {
    // A null string tells Qt that there is no translation, so texts of other contexts, such as the
    // standard buttons, keep their source text.
    return QLatin1String(context) == QLatin1String("ZvSavePresetDialog") ? QStringLiteral("*") + QString::fromUtf8(source)
                                                                        : QString();
  }
  // A translator without a loaded file counts as empty, and Qt would then send no language change
  // when it is installed.
  bool isEmpty() const override { return false; }
};

TEST_F(HushelSavePresetDialog, ALanguageChangeRetranslatesTheTitleAndThreeCaptions) {
  ZvSavePresetDialog d;
  MarkingTranslator translator;
  QCoreApplication::installTranslator(&translator);
  // The change reaches the windows as posted events, so it takes effect only once these are
  // processed.
  QCoreApplication::processEvents();
  // The texts are collected while the translator is installed, since removing it sends another
  // language change that restores the title.
  const QString title = d.windowTitle();
  QStringList captions;
  for (QLabel* label : d.findChildren<QLabel*>())
    captions << label->text();
  // Removed before the checks and before the local translator goes out of scope, so later tests
  // see the plain texts.
  QCoreApplication::removeTranslator(&translator);
  QCoreApplication::processEvents();
  EXPECT_EQ(title, QStringLiteral("*Save Preset"));
  EXPECT_EQ(d.windowTitle(), QStringLiteral("Save Preset"));
  captions.sort();
  // Sorting puts the asterisk first, so the three retranslated captions lead and the four that
  // keep their first text follow.
  EXPECT_EQ(captions, QStringList({"*Created By:", "*Description:", "*Preset Name:", "Camera:", "ISO:",
                                   "Image Type:", "Preset Type:"}));
  EXPECT_EQ(d.relativeButton()->text(), QStringLiteral("Relative to Noise Estimate"));
  EXPECT_EQ(d.isoBox()->itemText(8), QStringLiteral("Other, please specify"));
}

TEST_F(HushelSavePresetDialog, EveryCaptionIsWhole) {
  ZvSavePresetDialog d;
  zvtest::expectWholeCaptionsAndPictures(&d);
}

}  // namespace
