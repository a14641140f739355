// The noise program's presets panel inside its window, on a temporary presets folder:
// the information pane, saving absolute and relative presets through the noise
// dialog (names, overwrite, predefined names), deleting, and importing with the copy
// into the presets folder.
#include <cstring>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>

#include "frontends/hushel/hushel_presets.h"
#include "frontends/hushel/hushel_save_preset_dialog.h"
#include "hushel_window_support.h"
#include "tests/support/param_names.h"
#include "tests/support/text_file.h"
#include "ui/preset_file.h"

namespace {

using namespace hushel_test;

// The tests drive the presets panel through three replaceable hooks, one each for dialogs, message
// boxes and the file chooser, so nothing waits for a user. SetUp writes one predefined preset and
// one of the user's into a fresh folder and installs the hooks; panel() then opens the window and
// loads that folder. A test queues its answers, calls a do... method of the panel, and checks the
// recorded boxes, the list and the files on disk. Answers have to be queued before the call,
// because the hooks run inside it and take them from the front.
QByteArray presetFile(const char* name, int mod, const QByteArray& parameters = "Overall_Strength=\"500\"",
                      const char* product = "ZelvoHushel4") {
  // The name is repeated in the description, so the pane's last text shows which entry it
  // describes. The product is both the opening and the closing tag, which lets a test write a
  // well-formed file of another product. Mod 0 makes the preset predefined, 1 makes it the user's.
  return QByteArray("<?xml version=\"1.0\"?><root><ZelvoLabs><") + product + " Version=\"4.1.0\"><P NAME=\"" + name +
         "\" AUTHOR=\"Lab\" Mod=\"" + QByteArray::number(mod) +
         "\" CAMERA=\"Body A\" ISO=\"3200\" IMAGETYPE=\"RAW\" DESCRIPTION=\"about " + name + "\"><Parameters " +
         parameters + "/></P></" + product + "></ZelvoLabs></root>";
}

// One round of the save dialog. A name the panel turns down brings the dialog back and uses up the
// next answer.
struct SaveAnswer {
  QString name;
  bool absolute = false;
  bool cancel = false;
};

// Holds the queues that the hooks consume and the lists that they fill. The hooks capture this, so
// they must not outlive the fixture.
class HushelPresetsTest : public HushelWindowTest {
protected:
  void SetUp() override {
    HushelWindowTest::SetUp();
    folder_ = QString::fromStdString(freshFolder("presets"));
    ASSERT_TRUE(zvtest::writeTextFile(path("Night.zpp"), presetFile("Night", 0)));
    ASSERT_TRUE(zvtest::writeTextFile(path("Mine.zpp"), presetFile("Mine", 1, "Overall_Strength=\"300\" Add_Grain=\"200\"")));
    previousDialog_ = zvui::setDialogHandler([this](QDialog& d) {
      // The cast to a reference throws if another dialog opens, so an unexpected one cannot pass
      // for the save dialog.
      auto& dialog = dynamic_cast<hushel::ZvSavePresetDialog&>(d);
      // Running out of answers counts as Cancel. Otherwise a save that keeps reopening its dialog
      // would never return.
      if (answers_.empty() || answers_.front().cancel) {
        // A cancel for want of answers has nothing to take off the queue.
        if (!answers_.empty())
          answers_.erase(answers_.begin());
        dialog.cancelClicked();
        return int(QDialog::Rejected);
      }
      // Counts the rounds ended with OK; cancelled ones return before this.
      dialogs_ += 1;
      // setText goes past the field's validator, so names that cannot be typed, such as three
      // blanks, still reach the panel's own checks.
      dialog.nameEdit()->setText(answers_.front().name);
      dialog.cameraEdit()->setText(QStringLiteral("Body X"));
      dialog.isoBox()->setEditText(QStringLiteral("6400"));
      // Index 2 is JPEG-Normal.
      dialog.imageTypeBox()->setCurrentIndex(2);
      // With false this changes nothing: the relative button is checked from the start and stays
      // so.
      dialog.absoluteButton()->setChecked(answers_.front().absolute);
      // Removed only after its last use above, and before OK, so the next round finds its own
      // answer in front.
      answers_.erase(answers_.begin());
      dialog.okClicked();
      return int(QDialog::Accepted);
    });
    // Every box is recorded before it is answered. Without a queued answer it gets Ok, which suits
    // plain messages and is not the Yes that a question needs.
    previousBox_ = zvui::setBoxHandler([this](const zvui::BoxRequest& r) {
      boxes_.push_back(r.text);
      if (boxAnswers_.empty())
        return QMessageBox::Ok;
      const QMessageBox::StandardButton b = boxAnswers_.front();
      boxAnswers_.erase(boxAnswers_.begin());
      return b;
    });
    // The chosen path is not used up, so a second import in the same test picks the same file
    // again.
    previousChooser_ = ::ZvPresets::setFileChooser([this](const ::ZvPresets::FileRequest& r) {
      requests_.push_back(r);
      return chosen_;
    });
  }
  // The earlier hooks go back first, so none that points into this fixture is left behind for the
  // next test.
  void TearDown() override {
    zvui::setDialogHandler(std::move(previousDialog_));
    zvui::setBoxHandler(std::move(previousBox_));
    ::ZvPresets::setFileChooser(std::move(previousChooser_));
    HushelWindowTest::TearDown();
  }
  // The window on a 64 x 48 image, analysed (the test engine's estimate), with the
  // presets of the test's folder.
  hushel::ZvPresets& panel(const hushel::Record& start = recordWith({{"MST", 0.5}, {"NRB", 0.2}, {"AAG", 0.4}})) {
    hushel::MyMainWindow& w = open(64, 48, PS_RGB8, start);
    auto* p = dynamic_cast<hushel::ZvPresets*>(w.presets());
    EXPECT_NE(p, nullptr);
    // Row numbers in the tests count from the test's own two files, Mine at 0 and Night at 1, so
    // whatever else is listed has to go first.
    p->list()->clear();
    p->loadPresets(folder_, QStringLiteral("ZelvoHushel4"));
    // Saving a relative preset needs the noise estimate that this analysis gives.
    EXPECT_TRUE(w.doPreProcessing(false));
    boxes_.clear();  // the build tree's missing install key: not what is tested
    return *p;
  }
  QString path(const char* name) const { return QDir(folder_).filePath(QString::fromLatin1(name)); }
  // A file of the user's outside the presets folder, answered by the next file dialog.
  bool choose(const char* name, const QByteArray& content) {
    // Import has to copy from here into folder_, so the two folders must differ.
    chosen_ = QDir(QString::fromStdString(freshFolder("user"))).filePath(QString::fromLatin1(name));
    return zvtest::writeTextFile(chosen_, content);
  }
  // Row of the first visible entry with this name, or -1. Hidden rows are skipped because a
  // deleted preset stays in the list as a hidden row and still has its name.
  static int rowOf(const hushel::ZvPresets& p, const QString& name) {
    for (int i = 0; i < p.list()->count(); ++i)
      if (p.presetAt(i)->NAME == name && !p.list()->item(i)->isHidden())
        return i;
    return -1;
  }
  // The five single-line values and then the description: index 0 is the name, index 5 the
  // description.
  static QStringList infoTexts(const hushel::ZvPresets& p) {
    QStringList t;
    for (int row = 0; row < 5; ++row)
      t << p.infoValue(row)->text();
    t << p.infoDescription()->toPlainText();
    return t;
  }
  // The item keeps its record as raw bytes. They are copied out, not cast, so alignment does not
  // matter; the array must hold at least sizeof(Record) bytes.
  static hushel::Record recordOf(const PresetItem& item) {
    hushel::Record r;
    std::memcpy(&r, item.record.constData(), sizeof r);
    return r;
  }

  QString folder_;
  std::vector<SaveAnswer> answers_;
  int dialogs_ = 0;
  std::vector<QString> boxes_;
  std::vector<QMessageBox::StandardButton> boxAnswers_;
  std::vector<::ZvPresets::FileRequest> requests_;
  QString chosen_;

private:
  zvui::DialogHandler previousDialog_;
  zvui::BoxHandler previousBox_;
  ::ZvPresets::FileChooser previousChooser_;
};

TEST_F(HushelPresetsTest, TheInformationPaneStandsAboveTheListAndFollowsTheMouse) {
  hushel::ZvPresets& p = panel();
  ASSERT_EQ(p.list()->count(), 2);
  EXPECT_EQ(p.infoFrame()->size(), QSize(240, 170));
  EXPECT_LT(p.layout()->indexOf(p.infoFrame()), p.layout()->indexOf(p.list()));
  EXPECT_EQ(p.infoDescription()->size(), QSize(220, 48));
  EXPECT_TRUE(p.infoDescription()->isReadOnly());
  // The start highlights and describes the first entry without hovering.
  EXPECT_EQ(infoTexts(p), QStringList({"Mine", "Lab", "Body A", "3200", "RAW", "about Mine"}));
  // The signal is emitted by hand in place of a mouse moving over the row.
  emit p.list()->itemEntered(p.list()->item(1));
  EXPECT_EQ(infoTexts(p), QStringList({"Night", "Lab", "Body A", "3200", "RAW", "about Night"}));
  // The lighter grey marks the described row. Row 0 had it from the start, so it must also fall
  // back to the darker one.
  EXPECT_EQ(p.list()->item(1)->background().color(), QColor(150, 150, 150));
  EXPECT_EQ(p.list()->item(0)->background().color(), QColor(88, 88, 88));
  p.clearPresetInfo();
  EXPECT_EQ(infoTexts(p), QStringList(6, QString()));
}

// Saving with each preset type: the record kept, its mode and the file's "Mode".
struct SaveCase {
  const char* name;
  bool absolute;
  int startMode;  // of the window's record before the save
};

class HushelPresetSave : public HushelPresetsTest, public ::testing::WithParamInterface<SaveCase> {};

// Saves the window's record through the dialog, works out the expected record separately with
// toRelativeParams, and compares the entry in the list and then the file read back.
TEST_P(HushelPresetSave, KeepsTheRecordAbsoluteOrRelativeToTheEstimate) {
  const SaveCase& c = GetParam();
  hushel::ZvPresets& p = panel();
  hushel::Record r = window_->record();
  r.mode = c.startMode;  // whatever the slot held, an absolute preset stores 0
  window_->setParams(reinterpret_cast<const piParam*>(&r));
  // The name is stored with its blanks trimmed and collapsed, as "Low light", and the file name
  // has an underscore for the blank.
  answers_.push_back({QStringLiteral("  Low   light  "), c.absolute});
  p.doSavePreset();
  EXPECT_TRUE(boxes_.empty());
  const int row = rowOf(p, QStringLiteral("Low light"));
  // A new preset is appended and not sorted in: by name it would come before Mine.
  ASSERT_EQ(row, 2);
  PresetItem& item = *p.presetAt(row);
  EXPECT_EQ(item.filePath, path("Low_light.zpp"));
  EXPECT_EQ(item.CATEGORY, QStringLiteral("MyZelvo"));
  EXPECT_EQ(item.MyRating, 1);
  EXPECT_EQ(item.SharedRating, 1);
  EXPECT_EQ(item.CreationDate, QDate::currentDate().toString(Qt::ISODate));
  EXPECT_TRUE(item.modifiable);
  hushel::Record expected = window_->record();
  expected.mode = hushel::kModeAbsolute;
  if (!c.absolute) {
    // This record starts at zero and the conversion fills only the five noise values. The window's
    // AAG of 0.4 is therefore expected as 0 in a relative preset, but as 0.4 in an absolute one.
    hushel::Record relative;
    hushel::toRelativeParams(expected, &relative, window_->noiseEstimate());
    expected = relative;
  }
  const hushel::Record stored = recordOf(item);
  EXPECT_EQ(stored.mode, c.absolute ? 0 : 1);
  for (const char* code : {"MST", "NRB", "NGD", "ASN", "AHN", "ACC", "MAG", "MDB", "AAG"})
    EXPECT_DOUBLE_EQ(stored.value(code), expected.value(code)) << code;
  if (!c.absolute) {
    EXPECT_GT(stored.value("MST"), 1.0) << "a ratio to the estimate";
  }

  // The file reads back as the same preset.
  QListWidget list;
  // Reads into a list of its own, so the values come from the file and not from the entry just
  // saved.
  ASSERT_EQ(PresetReader(hushel::noisePresetSchema(), &list).readFile(item.filePath), 1);
  const auto* back = static_cast<PresetItem*>(list.item(0));
  EXPECT_EQ(back->NAME, QStringLiteral("Low light"));
  EXPECT_EQ(recordOf(*back).mode, c.absolute ? 0 : 1);
  EXPECT_NEAR(recordOf(*back).value("MST"), expected.value("MST"), 1e-5);  // six significant digits
  EXPECT_EQ(back->extra.value(QStringLiteral("ISO")), QStringLiteral("6400"));
}

INSTANTIATE_TEST_SUITE_P(Cases, HushelPresetSave,
                         ::testing::Values(SaveCase{"absolute", true, 0}, SaveCase{"absoluteFromModeOne", true, 1},
                                           SaveCase{"relative", false, 0}),
                         zvtest::ParamName());

TEST_F(HushelPresetsTest, AnEmptyOrPredefinedNameLeadsBackIntoTheDialog) {
  hushel::ZvPresets& p = panel();
  // Round one is empty once trimmed, round two hits the predefined Night, round three is accepted:
  // three dialogs but only two boxes.
  answers_ = {{QStringLiteral("   ")}, {QStringLiteral("Night")}, {QStringLiteral("Night two")}};
  p.doSavePreset();
  EXPECT_EQ(dialogs_, 3);
  ASSERT_EQ(boxes_.size(), 2u);
  EXPECT_EQ(boxes_[0], QStringLiteral("<p>The preset name is empty. Please enter a preset name."));
  EXPECT_EQ(boxes_[1], QStringLiteral("<p>The preset name you entered is a predefined preset. Please use another name."));
  EXPECT_GE(rowOf(p, QStringLiteral("Night two")), 0);
  EXPECT_GE(rowOf(p, QStringLiteral("Night")), 0);
  EXPECT_TRUE(QFile::exists(path("Night_two.zpp")));
  // The refused name must not have touched the predefined file, which is compared byte for byte.
  EXPECT_EQ(zvtest::readTextFile(path("Night.zpp")), presetFile("Night", 0));
}

// Overwriting a user preset: Yes replaces the row and the file, No changes nothing.
struct OverwriteCase {
  const char* name;
  QMessageBox::StandardButton answer;
  bool replaced;
};

class HushelPresetOverwrite : public HushelPresetsTest, public ::testing::WithParamInterface<OverwriteCase> {};

TEST_P(HushelPresetOverwrite, AsksFirst) {
  const OverwriteCase& c = GetParam();
  hushel::ZvPresets& p = panel();
  const int oldRow = rowOf(p, QStringLiteral("Mine"));
  ASSERT_GE(oldRow, 0);
  const QByteArray before = zvtest::readTextFile(path("Mine.zpp"));
  boxAnswers_ = {c.answer};
  // If the user says No and the dialog comes back, the queue is empty by then and the save ends as
  // cancelled.
  answers_ = {{QStringLiteral("Mine"), true}};
  p.doSavePreset();
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0], QStringLiteral("<p>The preset name already exists. Do you want to overwrite it?"));
  // A count of 3 after Yes means that the replaced entry is not taken out of the list; the lookup
  // below still finds the new one at the old row.
  EXPECT_EQ(p.list()->count(), c.replaced ? 3 : 2);
  EXPECT_EQ(rowOf(p, QStringLiteral("Mine")), oldRow);
  EXPECT_EQ(p.presetAt(oldRow)->extra.value(QStringLiteral("CAMERA")),
            c.replaced ? QStringLiteral("Body X") : QStringLiteral("Body A"));
  // The file may differ only if the answer was Yes.
  EXPECT_EQ(zvtest::readTextFile(path("Mine.zpp")) == before, !c.replaced);
}

INSTANTIATE_TEST_SUITE_P(Cases, HushelPresetOverwrite,
                         ::testing::Values(OverwriteCase{"yes", QMessageBox::Yes, true},
                                           OverwriteCase{"no", QMessageBox::No, false}),
                         zvtest::ParamName());

TEST_F(HushelPresetsTest, DeletingAUserPresetHidesItDisablesDeleteAndEmptiesThePane) {
  hushel::ZvPresets& p = panel();
  const int row = rowOf(p, QStringLiteral("Mine"));
  // Selecting and clicking the row is what a user does to enable Delete; the hover after it fills
  // the pane, so that its emptying can be seen.
  p.list()->setCurrentRow(row);
  p.doPresetClicked(p.list()->item(row));
  emit p.list()->itemEntered(p.list()->item(row));
  ASSERT_TRUE(p.deleteButton()->isEnabled());
  boxAnswers_ = {QMessageBox::Yes};
  p.doDeletePreset();
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0], QStringLiteral("<p>Do you want to delete the preset \"Mine\"?"));
  // The row is hidden, not removed, so the rows after it keep their numbers.
  EXPECT_TRUE(p.list()->item(row)->isHidden());
  EXPECT_FALSE(p.deleteButton()->isEnabled());
  EXPECT_EQ(infoTexts(p), QStringList(6, QString()));
  EXPECT_FALSE(QFile::exists(path("Mine.zpp")));
}

TEST_F(HushelPresetsTest, APredefinedPresetIsNotDeleted) {
  hushel::ZvPresets& p = panel();
  const int row = rowOf(p, QStringLiteral("Night"));
  p.list()->setCurrentRow(row);
  emit p.list()->itemEntered(p.list()->item(row));
  // The one box is the refusal; no question comes before it, so no answer is queued.
  p.doDeletePreset();
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0], QStringLiteral("<h3>Delete Preset Failed</h3><p>You cannot delete a predefined preset."));
  EXPECT_FALSE(p.list()->item(row)->isHidden());
  EXPECT_TRUE(QFile::exists(path("Night.zpp")));
  EXPECT_EQ(infoTexts(p)[0], QStringLiteral("Night"));
}

TEST_F(HushelPresetsTest, ALoadedFileNameIsRefusedOnImportWhateverItHolds) {
  hushel::ZvPresets& p = panel();
  // Same file name as a loaded preset but another preset name inside: the file name alone decides.
  ASSERT_TRUE(choose("Night.zpp", presetFile("Other night", 1)));
  p.doImportPreset();
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0], QStringLiteral("<p>The preset file already exists."));
  EXPECT_EQ(p.list()->count(), 2);
  EXPECT_EQ(zvtest::readTextFile(path("Night.zpp")), presetFile("Night", 0));
  ASSERT_EQ(requests_.size(), 1u);
  EXPECT_EQ(requests_[0].folder, QStringLiteral("/Users"));
  EXPECT_EQ(requests_[0].filter, QStringLiteral("*.zpp"));
}

TEST_F(HushelPresetsTest, AFileWithoutANoisePresetIsCopiedWithoutAnEntry) {
  hushel::ZvPresets& p = panel();
  // Well-formed, but under another product's tag, so the reader finds no noise preset in it.
  const QByteArray foreign = presetFile("Sharp", 1, "Radius=\"850\"", "ZelvoFinora");
  ASSERT_TRUE(choose("Detail.zpp", foreign));
  p.doImportPreset();
  EXPECT_TRUE(boxes_.empty());
  EXPECT_EQ(p.list()->count(), 2);
  EXPECT_EQ(zvtest::readTextFile(path("Detail.zpp")), foreign);
  // Now loaded: a second import of that name is refused.
  p.doImportPreset();
  EXPECT_EQ(boxes_.size(), 1u);
}

TEST_F(HushelPresetsTest, DeletingAnImportedPresetLeavesTheUsersOriginal) {
  hushel::ZvPresets& p = panel();
  ASSERT_TRUE(choose("Dusk.zpp", presetFile("Dusk", 1)));
  p.doImportPreset();
  const int row = rowOf(p, QStringLiteral("Dusk"));
  ASSERT_EQ(row, 2);
  // The entry points at the copy in the presets folder, which is why deleting it cannot reach the
  // file the user chose.
  EXPECT_EQ(p.presetAt(row)->filePath, path("Dusk.zpp"));
  ASSERT_TRUE(QFile::exists(path("Dusk.zpp")));
  p.list()->setCurrentRow(row);
  p.doPresetClicked(p.list()->item(row));
  boxAnswers_ = {QMessageBox::Yes};
  p.doDeletePreset();
  EXPECT_TRUE(p.list()->item(row)->isHidden());
  EXPECT_FALSE(QFile::exists(path("Dusk.zpp")));
  EXPECT_EQ(zvtest::readTextFile(chosen_), presetFile("Dusk", 1)) << "the user's own file stays";
}

struct LocaleCase {
  const char* name;
  const char* locale;
  bool icons;
};

class HushelPresetButtons : public HushelPresetsTest, public ::testing::WithParamInterface<LocaleCase> {};

TEST_P(HushelPresetButtons, CarryIconsExceptUnderJapanese) {
  // Set before panel() builds the window, since the buttons get their icons or go without them at
  // that time.
  zvui::setSystemLocaleName(QString::fromLatin1(GetParam().locale));
  hushel::ZvPresets& p = panel();
  for (QPushButton* b : {p.saveButton(), p.deleteButton(), p.importButton(), p.exportButton()})
    EXPECT_EQ(!b->icon().isNull(), GetParam().icons) << b->text().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Cases, HushelPresetButtons,
                         ::testing::Values(LocaleCase{"english", "en_US", true}, LocaleCase{"japanese", "ja_JP", false}),
                         zvtest::ParamName());

}  // namespace
