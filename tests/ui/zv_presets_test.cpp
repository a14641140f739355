// Presets panel on a temporary presets folder: listing, applying, saving with its
// name checks, deleting, importing, exporting and the thumbnails made at reduction; the
// user's own folder beside a read-only install folder.
#include "ui/zv_presets.h"

#include <cstdint>
#include <cstring>
#include <optional>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <gtest/gtest.h>

#include "presets_test_env.h"
#include "tests/support/param_names.h"
#include "tests/support/read_only_folder.h"
#include "ui/preset_file.h"
#include "ui/brivo/brivo_product.h"
#include "ui/save_preset_dialog.h"
#include "ui/zv_image_data.h"
#include "zvutils/host_formats.h"

namespace {

// Wraps preset elements in the root, vendor and product elements of a preset file. The body goes
// in as raw XML, so callers pass well-formed, already escaped text. The tests use two layouts:
// version "4.0.3" with P elements that carry a NAME attribute, and version "3", where the
// element's own name is the preset's name.
QByteArray doc(const QByteArray& version, const QByteArray& body) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<root><ZelvoLabs><ZelvoBrivo Version=\"" + version + "\">" +
         body + "</ZelvoBrivo></ZelvoLabs></root>\n";
}

// Builds a file with a single preset. With mod 1 the preset is the user's and can be deleted, with
// 0 it is predefined. The name is also used in the description, so "Beta" gets "about Beta", which
// the info pane test looks for. The name is not escaped, so it must hold no XML special
// characters.
QByteArray current(const char* name, int mod, const char* regions = "4000") {
  return doc("4.0.3", QByteArray("<P NAME=\"") + name + "\" DESCRIPTION=\"about " + name + "\" Mod=\"" +
                          QByteArray::number(mod) + "\"><Parameters Processing_Mode=\"1000\" Regions=\"" + regions +
                          "\"/></P>");
}

// Plays both roles the panel needs from its window, which is why setOwner gets the same object
// twice. Calls that would change the interface are only recorded, so a test can check what the
// panel asked for and in which order.
class FakeWindow : public ZvOwner, public ZvPresetsHost {
public:
  // The product's defaults with another contrast: a record preset files hold unchanged.
  FakeWindow() : record(160, '\0') {
    // Each parameter has an 8-byte slot, so the 160-byte record holds 20 of them. An integer fills
    // just the first 4 bytes of its slot; the rest stay zero from the constructor's fill. That
    // matters because the tests compare whole records byte by byte with ones read back from files.
    for (const PresetParam& p : adjustmentPresetSchema()->params) {
      const double v = p.slot == 3 ? 0.25 : p.defaultValue;  // slot 3: Contrast
      const std::int32_t i = static_cast<std::int32_t>(v);
      if (p.isInt)
        std::memcpy(record.data() + 8 * p.slot, &i, sizeof i);
      else
        std::memcpy(record.data() + 8 * p.slot, &v, sizeof v);
    }
  }
  // The pointer goes straight into the record's buffer, so it is good only as long as the record
  // is neither changed nor destroyed.
  const piParam* currentParams() const override { return reinterpret_cast<const piParam*>(record.constData()); }
  void setParams(const piParam*) override {}
  void showProgress(int done, int total) override { progress.emplace_back(done, total); }
  void setStatusText(const QString& text) override { status = text; }
  QWidget* ownerWidget() override { return nullptr; }
  // Keeps the bare item pointer without owning it. The tests use it only to compare it with the
  // list's own items.
  void applyPreset(QListWidgetItem* item) override { applied.push_back(item); }
  // Keeps the latest state, which the dialog handler reads while the save dialog is open.
  void setSpaceToggleAllowed(bool allowed) override {
    space = allowed;
    spaceChanges.push_back(allowed);
  }
  bool spaceToggleAllowed() const override { return space; }

  QByteArray record;
  std::vector<std::pair<int, int>> progress;
  QString status;
  std::vector<QListWidgetItem*> applied;
  bool space = true;
  std::vector<bool> spaceChanges;
};

// Records the thumbnail runs; a run inverts the pixels and returns runResult.
class ThumbImageData : public ZvImageData {
public:
  // The 160 is the record size in bytes and has to match the record of FakeWindow and the copy
  // taken in procThumbData.
  explicit ThumbImageData(ZvOwner* owner) : ZvImageData(owner, 160) {}
  // Notes the reduction factor as it stands on entry, before the base class gets the pointer; -1
  // marks a call without a factor. The real reduction still runs, so the sizes seen by
  // procThumbData come from the base class.
  std::unique_ptr<QImage> makeThumbImage(int w, int h, int mode, int* factor) override {
    thumbFactor = factor ? *factor : -1;
    return ZvImageData::makeThumbImage(w, h, mode, factor);
  }
  // Stands in for the image engine. The inverted pixels are written even when runResult is 0, so a
  // failed run leaves a changed output buffer behind, and a test can tell whether the panel used
  // it or kept the source.
  int procThumbData(const piParam* record, const void* src, void* dst, int width, int height, int rowBytes,
                    int decimation) override {
    // The QByteArray constructor copies the 160 bytes, so the runs can still be compared after the
    // caller has reused or released its record.
    runs.push_back({width, height, rowBytes, decimation,
                    QByteArray(reinterpret_cast<const char*>(record), 160)});
    // Inverts whole rows including their padding bytes, so both buffers must hold rowBytes *
    // height bytes.
    const int bytes = rowBytes * height;
    for (int i = 0; i < bytes; ++i)
      static_cast<unsigned char*>(dst)[i] = static_cast<unsigned char>(~static_cast<const unsigned char*>(src)[i]);
    return runResult;
  }
  struct Run {
    int width, height, rowBytes, decimation;
    QByteArray record;
  };
  std::vector<Run> runs;
  int thumbFactor = 0;
  int runResult = 1;
};

// A host image of one colour with its display image.
struct TestImage {
  // The display image is filled with one opaque colour while the host image stays black. The
  // thumbnail tests expect 120, 80, 40 or its inverse, which shows that thumbnails are made from
  // the display pixels and not from the host's.
  TestImage(int w, int h, int type) : width(w), height(h), pixelType(type) {
    display.assign(static_cast<size_t>(w) * h * 4, 0);
    for (size_t i = 0; i < display.size(); i += 4) {
      display[i] = 40;       // B
      display[i + 1] = 80;   // G
      display[i + 2] = 120;  // R
      display[i + 3] = 255;
    }
    // Three samples per pixel without row padding: 6 bytes for 16-bit images and 3 for 8-bit ones.
    // attach must pass the same row length.
    host.assign(static_cast<size_t>(w) * h * (type == PS_RGB16 ? 6 : 3), 0);
  }
  // Hands over pointers into this object's vectors. The tests declare the TestImage before the
  // ThumbImageData, so the pixels are destroyed after the object that was given their addresses.
  void attach(ZvImageData& data) {
    data.setImage(width, height, display.data(), 4 * width, host.data(), width * (pixelType == PS_RGB16 ? 6 : 3),
                  pixelType);
  }
  int width, height, pixelType;
  std::vector<unsigned char> display;
  std::vector<unsigned char> host;
};

// One entry answers one opening of the save dialog. The handler decides by the cancel flag, and it
// also cancels when no entry is left.
struct DialogAnswer {
  QString name;  // typed name; cancel when null
  bool cancel = false;
};

// Gives each test a fresh folder with four preset files holding five presets, a panel on that
// folder, and scripted replacements for the save dialog, the file chooser and the message boxes. A
// test queues its answers first, then calls the panel's slot, then looks at the list, the files
// and what was recorded. Loading is left to the test, so that it can add files or set folders
// before it.
class PresetsPanelTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(m_dir.isValid());
    m_folder = m_dir.path();
    // The mixed case of the file names matters: plain byte order would put Zeta.zpp before
    // beta.zpp, so the expected listing only comes out if case is ignored.
    put("Alpha.zpp", current("Alpha", 0));
    put("beta.zpp", current("Beta", 1, "2000"));
    // An old-layout file with two presets, listed as "Gamma One" and "Gamma Two" with the
    // underscores shown as spaces. Since the two share a file, the delete test can check that
    // neither is removed by deleting it.
    put("gamma.zpp", doc("3", "<Gamma_One Mod=\"1\" MODE=\"1000\"/><Gamma_Two Mod=\"1\" LAEQS=\"3000\"/>"));
    put("Zeta.zpp", current("Zeta", 0));
    // A valid preset under another extension, and below it a folder with the right extension. Both
    // must be passed over, or load would not return 5.
    put("notes.txt", current("Ignored", 1));
    QDir(m_folder).mkdir(QStringLiteral("dir.zpp"));
    m_panel = std::make_unique<ZvPresets>(&m_thumb, nullptr, adjustmentPresetSchema());
    m_panel->setOwner(&m_window, &m_window);
    // Replaces showing a dialog for the whole process, so the previous handler is kept for
    // TearDown. The dynamic_cast to a reference throws if some dialog other than the save dialog
    // is opened, which makes the test fail instead of answering the wrong one.
    m_previousDialog = zvui::setDialogHandler([this](QDialog& d) {
      auto& dialog = dynamic_cast<ZvSavePresetDialog&>(d);
      // Taken while the dialog counts as open. The save test expects false here and true again
      // after the save.
      spaceDuringDialog.push_back(m_window.space);
      // An empty queue cancels too, so a dialog that keeps reopening after a refused name ends
      // instead of looping for ever.
      if (answers.empty() || answers.front().cancel) {
        if (!answers.empty())
          answers.erase(answers.begin());
        dialog.cancelClicked();
        return static_cast<int>(QDialog::Rejected);
      }
      dialog.nameEdit()->setText(answers.front().name);
      // The extra blanks check that the author is stored simplified, as "Ann Bo".
      dialog.createdByEdit()->setText(QStringLiteral("  Ann   Bo "));
      dialog.alsoGoodForBox(QStringLiteral("Black and White"))->setChecked(true);
      // The answer is removed before okClicked, so if the dialog is opened again, the next entry
      // is used.
      answers.erase(answers.begin());
      dialog.okClicked();
      return static_cast<int>(QDialog::Accepted);
    });
    // Records what the panel asked for and returns the path the test has set. An empty path acts
    // as a cancelled chooser.
    m_previousChooser = ZvPresets::setFileChooser([this](const ZvPresets::FileRequest& r) {
      requests.push_back(r);
      return chosen;
    });
  }
  // Both replaced handlers are process-wide and capture this fixture, so leaving them in place
  // would let later tests call into a destroyed object.
  void TearDown() override {
    zvui::setDialogHandler(std::move(m_previousDialog));
    ZvPresets::setFileChooser(std::move(m_previousChooser));
  }
  // ASSERT_TRUE only leaves this function; the calling test is marked as failed but goes on.
  void put(const char* name, const QByteArray& text) { ASSERT_TRUE(writeText(path(name), text)); }
  QString path(const char* name) const { return QDir(m_folder).filePath(QString::fromLatin1(name)); }
  int load() { return m_panel->loadPresets(m_folder, QStringLiteral("ZelvoBrivo")); }
  // Lists the names in row order and marks hidden rows, because a deleted or replaced preset stays
  // in the list as a hidden row and still counts in count().
  QStringList names() const {
    QStringList n;
    for (int i = 0; i < m_panel->list()->count(); ++i)
      n << m_panel->presetAt(i)->NAME + (m_panel->list()->item(i)->isHidden() ? QStringLiteral("(hidden)") : QString());
    return n;
  }
  // Skips hidden rows, so after an overwrite the name finds the new preset and not the replaced
  // one. Returns -1 when no visible row has the name; callers must not pass that on to item().
  int rowOf(const char* name) const {
    for (int i = 0; i < m_panel->list()->count(); ++i)
      if (m_panel->presetAt(i)->NAME == QLatin1String(name) && !m_panel->list()->item(i)->isHidden())
        return i;
    return -1;
  }
  // Calls the slot directly, because setCurrentRow changes the current item without sending a
  // click signal.
  void click(int row) {
    m_panel->list()->setCurrentRow(row);
    m_panel->doPresetClicked(m_panel->list()->item(row));
  }

  QTemporaryDir m_dir;
  QString m_folder;
  FakeWindow m_window;
  // The window and the thumbnail view are declared before the panel that holds their addresses.
  // Members are destroyed in reverse order, so the panel goes first.
  PresetThumb m_thumb{QImage(480, 360, QImage::Format_ARGB32)};
  std::unique_ptr<ZvPresets> m_panel;
  std::vector<DialogAnswer> answers;
  std::vector<bool> spaceDuringDialog;
  std::vector<ZvPresets::FileRequest> requests;
  QString chosen;
  BoxRecorder boxes;

private:
  zvui::DialogHandler m_previousDialog;
  ZvPresets::FileChooser m_previousChooser;
};

TEST_F(PresetsPanelTest, ListsPresetFilesSortedWithoutRegardToCase) {
  // The first 100 bytes end right after NAME="Broken", inside the P start tag: 39 bytes of XML
  // declaration, 45 of opening elements and 16 of the tag. The file is therefore not well-formed.
  put("broken.zpp", current("Broken", 1).left(100));
  ::testing::internal::CaptureStderr();
  // One preset each from Alpha, beta and Zeta and two from gamma. The broken file adds none and
  // does not stop the files after it from being read.
  EXPECT_EQ(load(), 5);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(names(), (QStringList{"Alpha", "Beta", "Gamma One", "Gamma Two", "Zeta"}));
  EXPECT_NE(err.find("Error: Failed to parse file " + path("broken.zpp").toStdString()), std::string::npos);
  EXPECT_EQ(m_panel->folder(), m_folder);
  EXPECT_FALSE(m_panel->deleteButton()->isEnabled());
  EXPECT_EQ(m_panel->list()->width(), 240);
}

struct ClickCase {
  const char* name;
  bool deleteEnabled;
};
class PresetsPanelClick : public PresetsPanelTest, public ::testing::WithParamInterface<ClickCase> {};
TEST_P(PresetsPanelClick, AppliesTheRecordAndEnablesDeleteForUserPresets) {
  load();
  // The spy has to exist before the click, as it only counts signals sent after it was made.
  QSignalSpy spy(m_panel.get(), &ZvPresets::presetApplied);
  const int row = rowOf(GetParam().name);
  ASSERT_GE(row, 0);
  click(row);
  ASSERT_EQ(m_window.applied.size(), 1u);
  EXPECT_EQ(m_window.applied[0], m_panel->list()->item(row));
  ASSERT_EQ(spy.count(), 1);
  EXPECT_EQ(spy.at(0).at(0).toByteArray(), m_panel->presetAt(row)->record);
  EXPECT_EQ(m_panel->deleteButton()->isEnabled(), GetParam().deleteEnabled);
}
// The outcome follows the Mod value written in SetUp: 1 for Beta and Gamma Two, 0 for Alpha and
// Zeta.
INSTANTIATE_TEST_SUITE_P(Cases, PresetsPanelClick,
                         ::testing::Values(ClickCase{"Alpha", false}, ClickCase{"Beta", true},
                                           ClickCase{"Gamma Two", true}, ClickCase{"Zeta", false}),
                         zvtest::ParamName());

TEST_F(PresetsPanelTest, ReleasingUpOrDownAppliesTheCurrentPreset) {
  load();
  // Making a row current applies nothing by itself; the single entry checked below comes from the
  // key release.
  m_panel->list()->setCurrentRow(1);
  QKeyEvent release(QEvent::KeyRelease, Qt::Key_Down, Qt::NoModifier);
  QCoreApplication::sendEvent(m_panel.get(), &release);
  ASSERT_EQ(m_window.applied.size(), 1u);
  EXPECT_EQ(m_window.applied[0], m_panel->list()->item(1));
  // The current row is drawn lighter than the others, so the highlight must follow the keyboard as
  // well.
  EXPECT_EQ(m_panel->list()->item(1)->background().color(), QColor(150, 150, 150));
  EXPECT_EQ(m_panel->list()->item(0)->background().color(), QColor(88, 88, 88));
  EXPECT_TRUE(m_panel->deleteButton()->isEnabled());
  // Without focus a key press is consumed and applies nothing.
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QCoreApplication::sendEvent(m_panel.get(), &press);
  EXPECT_TRUE(press.isAccepted());
  EXPECT_EQ(m_window.applied.size(), 1u);
}

TEST_F(PresetsPanelTest, SavingStoresTheSimplifiedNameAtTheEnd) {
  load();
  TestImage image(200, 100, PS_RGB8);
  ThumbImageData data(&m_window);
  image.attach(data);
  m_panel->setImageData(&data);
  // Blanks at both ends and in the middle: the name is simplified to "Two words" before it is
  // stored.
  answers.push_back({QStringLiteral("  Two   words ")});
  m_panel->doSavePreset();
  EXPECT_TRUE(boxes.boxes.empty());
  // A single entry shows that the dialog was opened once, and its value that the space toggle was
  // off during that time.
  EXPECT_EQ(spaceDuringDialog, std::vector<bool>{false});
  EXPECT_TRUE(m_window.space);
  // The new preset is added as row 5, after Zeta, although "Two words" would sort before it.
  // Sorting by name happens on loading.
  ASSERT_EQ(m_panel->list()->count(), 6);
  PresetItem* item = m_panel->presetAt(5);
  EXPECT_EQ(item->NAME, QStringLiteral("Two words"));
  EXPECT_EQ(item->text(), QStringLiteral("Two words"));
  EXPECT_TRUE(item->modifiable);
  EXPECT_EQ(item->MyRating, 1);
  EXPECT_EQ(item->SharedRating, 1);
  EXPECT_EQ(item->CATEGORY, QStringLiteral("MyZelvo"));
  EXPECT_EQ(item->AUTHOR, QStringLiteral("Ann Bo"));
  EXPECT_EQ(item->AlsoGoodFor, QStringLiteral("Black and White"));
  // The handler never sets this field, so the value is the one the dialog offers by itself.
  EXPECT_EQ(item->GoodFor, QStringLiteral("Nature and Landscape"));
  EXPECT_EQ(item->CreationDate, QDate::currentDate().toString(Qt::ISODate));
  EXPECT_EQ(item->record, m_window.record);
  // The file name has underscores for the blanks, while NAME keeps them. cleanPath evens out the
  // spelling of the path before the comparison.
  EXPECT_EQ(QDir::cleanPath(item->filePath), path("Two_words.zpp"));
  // Its thumbnail was made without progress display, with the saved record.
  ASSERT_TRUE(item->thumbnail);
  EXPECT_TRUE(m_window.progress.empty());
  ASSERT_FALSE(data.runs.empty());
  EXPECT_EQ(data.runs.back().record, m_window.record);
  // The file reads back as the same user preset.
  QListWidget back;
  // Reading the file into a separate list shows that the saved preset survives a round trip and
  // does not just look right in the panel's memory.
  ASSERT_EQ(PresetReader(adjustmentPresetSchema(), &back).readFile(path("Two_words.zpp")), 1);
  auto* read = static_cast<PresetItem*>(back.item(0));
  EXPECT_EQ(read->NAME, QStringLiteral("Two words"));
  EXPECT_TRUE(read->modifiable);
  EXPECT_EQ(read->record, m_window.record);
}

struct OverwriteCase {
  const char* label;
  QMessageBox::StandardButton answer;
  bool deleteFirst;
};
class PresetsPanelOverwrite : public PresetsPanelTest, public ::testing::WithParamInterface<OverwriteCase> {};
// Saving as "Beta" meets the user preset stored in beta.zpp. The new file is named Beta.zpp, and
// the checks treat the two as different files, so they rely on a file system that tells case
// apart.
TEST_P(PresetsPanelOverwrite, AsksBeforeReplacingAUserPreset) {
  const OverwriteCase& c = GetParam();
  load();
  const QByteArray before = readText(path("beta.zpp"));
  // A deleted preset remains as a hidden row and its name still counts as taken, so the question
  // comes even though its file is gone.
  if (c.deleteFirst) {
    click(rowOf("Beta"));
    boxes.answers.push_back(QMessageBox::Yes);
    m_panel->doDeletePreset();
    ASSERT_FALSE(QFile::exists(path("beta.zpp")));
    // Drops the delete question, so the count below covers only the boxes shown by the save.
    boxes.boxes.clear();
  }
  boxes.answers.push_back(c.answer);
  answers.push_back({QStringLiteral("Beta")});
  m_panel->doSavePreset();
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].text, QStringLiteral("<p>The preset name already exists. Do you want to overwrite it?"));
  EXPECT_EQ(boxes.boxes[0].buttons, QMessageBox::Yes | QMessageBox::No);
  EXPECT_EQ(boxes.boxes[0].defaultButton, QMessageBox::Yes);
  if (c.answer == QMessageBox::No) {
    // The hidden row of a preset deleted before is included, so the count is 5 in both "no" cases.
    EXPECT_EQ(m_panel->list()->count(), 5);
    EXPECT_FALSE(QFile::exists(path("Beta.zpp")));
    if (!c.deleteFirst) {
      EXPECT_EQ(readText(path("beta.zpp")), before);
    }
    return;
  }
  // The replaced preset is hidden and not removed. The new one goes in just before it at row 1,
  // which makes six rows with two called Beta.
  ASSERT_EQ(m_panel->list()->count(), 6);
  EXPECT_EQ(names(), (QStringList{"Alpha", "Beta", "Beta(hidden)", "Gamma One", "Gamma Two", "Zeta"}));
  EXPECT_EQ(m_panel->presetAt(1)->record, m_window.record);
  EXPECT_TRUE(QFile::exists(path("Beta.zpp")));
}
INSTANTIATE_TEST_SUITE_P(Cases, PresetsPanelOverwrite,
                         ::testing::Values(OverwriteCase{"yes", QMessageBox::Yes, false},
                                           OverwriteCase{"no", QMessageBox::No, false},
                                           OverwriteCase{"deleted_yes", QMessageBox::Yes, true},
                                           OverwriteCase{"deleted_no", QMessageBox::No, true}),
                         zvtest::ParamName());

struct ReopenCase {
  const char* typed;
  const char* message;
};
class PresetsPanelReopen : public PresetsPanelTest, public ::testing::WithParamInterface<ReopenCase> {};
// The first answer is refused with a message, the second cancels. Had the dialog not been opened
// again, the second answer would still be in the queue.
TEST_P(PresetsPanelReopen, RefusedNamesReopenTheDialogAndCancelEndsTheSave) {
  load();
  answers.push_back({QString::fromLatin1(GetParam().typed)});
  answers.push_back({QString(), true});
  m_panel->doSavePreset();
  EXPECT_TRUE(answers.empty());  // the dialog was opened a second time
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].text.toStdString(), GetParam().message);
  EXPECT_EQ(m_panel->list()->count(), 5);
  // Only the four files from SetUp may be there. QDir::Files leaves out the folder dir.zpp, which
  // the name filter alone would match.
  EXPECT_EQ(QDir(m_folder).entryList(QStringList{"*.zpp"}, QDir::Files).size(), 4);
}
INSTANTIATE_TEST_SUITE_P(
    Cases, PresetsPanelReopen,
    ::testing::Values(ReopenCase{"Alpha", "<p>The preset name you entered is a predefined preset. Please use another name."},
                      ReopenCase{"   ", "<p>The preset name is empty. Please enter a preset name."},
                      ReopenCase{"", "<p>The preset name is empty. Please enter a preset name."}), zvtest::ParamName());

constexpr const char* kAskBeta = "<p>Do you want to delete the preset \"Beta\"?";
struct DeleteCase {
  const char* label;
  const char* name;
  const char* file;
  const char* question;  // empty: deleting is not asked
  QMessageBox::StandardButton answer;
  const char* message;   // empty: no message after the question
  bool removeFileFirst;
  bool deleted;
};
class PresetsPanelDelete : public PresetsPanelTest, public ::testing::WithParamInterface<DeleteCase> {};
// Expects a question only where deleting is possible, then a message only where it failed. The row
// is looked up before deleting, because rowOf no longer finds it once it is hidden.
TEST_P(PresetsPanelDelete, RemovesOnlyAUserPresetsOwnFileAndOnlyWhenTheUserSaysYes) {
  const DeleteCase& c = GetParam();
  load();
  const int row = rowOf(c.name);
  click(row);
  // Removed after loading, so the panel still lists a preset whose file has vanished. The user is
  // asked first and the failure shows only when deleting is tried.
  if (c.removeFileFirst)
    QFile::remove(path(c.file));
  // Queued even in the cases without a question, where the answer simply stays unused.
  boxes.answers.push_back(c.answer);
  testing::internal::CaptureStdout();
  m_panel->doDeletePreset();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Presets::doDeletePreset called\n");
  std::vector<std::string> shown;
  for (const zvui::BoxRequest& box : boxes.boxes)
    shown.push_back(box.text.toStdString());
  std::vector<std::string> expected;
  if (*c.question)
    expected.push_back(c.question);
  if (*c.message)
    expected.push_back(c.message);
  EXPECT_EQ(shown, expected);
  if (*c.question) {
    EXPECT_EQ(boxes.boxes[0].buttons, QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(boxes.boxes[0].defaultButton, QMessageBox::No) << "Return keeps the preset";
  }
  // A refused or failed delete leaves the row visible. The file is then still there, unless the
  // test itself removed it.
  if (!c.deleted) {
    EXPECT_FALSE(m_panel->list()->item(row)->isHidden());
    EXPECT_EQ(QFile::exists(path(c.file)), !c.removeFileFirst);
  } else {
    EXPECT_TRUE(m_panel->list()->item(row)->isHidden());
    EXPECT_FALSE(QFile::exists(path(c.file)));
    EXPECT_FALSE(m_panel->deleteButton()->isEnabled());
  }
  // Every other file is still there.
  for (const char* other : {"Alpha.zpp", "beta.zpp", "gamma.zpp", "Zeta.zpp"})
    if (std::strcmp(other, c.file) != 0) {
      EXPECT_TRUE(QFile::exists(path(other))) << other;
    }
}
// "sharedFile" is a user preset, yet it is refused without a question: removing gamma.zpp would
// take Gamma Two along with Gamma One.
INSTANTIATE_TEST_SUITE_P(
    Cases, PresetsPanelDelete,
    ::testing::Values(DeleteCase{"userYes", "Beta", "beta.zpp", kAskBeta, QMessageBox::Yes, "", false, true},
                      DeleteCase{"userNo", "Beta", "beta.zpp", kAskBeta, QMessageBox::No, "", false, false},
                      DeleteCase{"predefined", "Alpha", "Alpha.zpp", "", QMessageBox::Yes,
                                 "<h3>Delete Preset Failed</h3><p>You cannot delete a predefined preset.", false, false},
                      DeleteCase{"sharedFile", "Gamma One", "gamma.zpp", "", QMessageBox::Yes,
                                 "<h3>Delete Preset Failed</h3><p>Failed to delete the file.", false, false},
                      DeleteCase{"fileGone", "Beta", "beta.zpp", kAskBeta, QMessageBox::Yes,
                                 "<h3>Delete Preset Failed</h3><p>Failed to delete the file.", true, false}),
    zvtest::ParamName());

TEST_F(PresetsPanelTest, ImportCopiesIntoTheFolderAndDeleteRemovesTheCopy) {
  load();
  QTemporaryDir elsewhere;
  chosen = QDir(elsewhere.path()).filePath(QStringLiteral("imported.zpp"));
  ASSERT_TRUE(writeText(chosen, current("Imported", 1)));
  m_panel->doImportPreset();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_FALSE(requests[0].save);
  EXPECT_EQ(requests[0].caption, QStringLiteral("Open Preset File"));
  EXPECT_EQ(requests[0].filter, QStringLiteral("*.zpp"));
  EXPECT_EQ(requests[0].folder, QDir::homePath());
  ASSERT_EQ(m_panel->list()->count(), 6);
  EXPECT_EQ(m_panel->presetAt(5)->NAME, QStringLiteral("Imported"));
  EXPECT_EQ(readText(path("imported.zpp")), readText(chosen));
  // The item points to the copy in the presets folder and not to the chosen file. Deleting it
  // below therefore removes the copy and leaves the user's original in place.
  EXPECT_EQ(m_panel->presetAt(5)->filePath, path("imported.zpp"));
  click(5);
  boxes.answers.push_back(QMessageBox::Yes);
  m_panel->doDeletePreset();
  EXPECT_FALSE(QFile::exists(path("imported.zpp")));
  EXPECT_TRUE(QFile::exists(chosen));

  // A file name already in the folder is refused.
  boxes.boxes.clear();
  chosen = QDir(elsewhere.path()).filePath(QStringLiteral("beta.zpp"));
  ASSERT_TRUE(writeText(chosen, current("Other Beta", 1)));
  const QByteArray before = readText(path("beta.zpp"));
  m_panel->doImportPreset();
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].text, QStringLiteral("<p>The preset file already exists."));
  // Still six rows, since the imported preset deleted above is only hidden.
  EXPECT_EQ(m_panel->list()->count(), 6);
  EXPECT_EQ(readText(path("beta.zpp")), before);

  // A file of another product adds and copies nothing and says so; an empty answer does
  // nothing.
  boxes.boxes.clear();
  chosen = QDir(elsewhere.path()).filePath(QStringLiteral("foreign.zpp"));
  // replace changes both the opening and the closing tag, so the file stays well-formed and
  // differs only in the product it names.
  ASSERT_TRUE(writeText(chosen, QByteArray(current("F", 1)).replace("ZelvoBrivo", "ZelvoHushel")));
  m_panel->doImportPreset();
  EXPECT_FALSE(QFile::exists(path("foreign.zpp")));
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].text, QStringLiteral("<p>This preset file belongs to another product."));
  boxes.boxes.clear();
  chosen.clear();
  m_panel->doImportPreset();
  EXPECT_EQ(m_panel->list()->count(), 6);
  EXPECT_TRUE(boxes.boxes.empty());
}

// The presets folder is shared with the other products: a file of another product whose
// name is taken there (it may be that very file) is named as another product's, not as a
// file that already exists; one of this product's is refused as existing.
struct NameTakenCase {
  const char* name;
  bool chosenInTheFolder;  // else a file of the same name elsewhere
  bool foreign;
  const char* message;
};

class PresetsImportNameTaken : public PresetsPanelTest, public ::testing::WithParamInterface<NameTakenCase> {};

// Checks which of two true complaints wins. When the name is taken and the file is another
// product's, the product is reported; only for this product's files is the existing name the
// reason.
TEST_P(PresetsImportNameTaken, NamesWhatIsWrongWithTheFile) {
  const NameTakenCase& c = GetParam();
  const QByteArray foreign = QByteArray(current("F", 1)).replace("ZelvoBrivo", "ZelvoHushel");
  put("hushel.zpp", foreign);
  load();
  // Counted after loading, with the foreign file already in the folder, so the comparison below
  // shows just what the import changed.
  const int listed = m_panel->list()->count();
  const QString name = QString::fromLatin1(c.foreign ? "hushel.zpp" : "beta.zpp");
  const QByteArray before = readText(path(name.toLatin1().constData()));
  QTemporaryDir elsewhere;
  if (c.chosenInTheFolder) {
    chosen = path(name.toLatin1().constData());
  } else {
    chosen = QDir(elsewhere.path()).filePath(name);
    ASSERT_TRUE(writeText(chosen, c.foreign ? foreign : current("Other Beta", 1)));
  }
  m_panel->doImportPreset();
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].text.toStdString(), c.message);
  EXPECT_EQ(m_panel->list()->count(), listed);
  // The file in the folder keeps its content, also when it is itself the chosen file and an import
  // would copy it onto itself.
  EXPECT_EQ(readText(path(name.toLatin1().constData())), before);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PresetsImportNameTaken,
    ::testing::Values(
        NameTakenCase{"anotherProductsFileInTheFolder", true, true, "<p>This preset file belongs to another product."},
        NameTakenCase{"anotherProductsFileOfATakenName", false, true, "<p>This preset file belongs to another product."},
        NameTakenCase{"thisProductsFileInTheFolder", true, false, "<p>The preset file already exists."},
        NameTakenCase{"thisProductsFileOfATakenName", false, false, "<p>The preset file already exists."}),
    zvtest::ParamName());

// A file that cannot be opened at all is named as unreadable, not as another product's.
TEST_F(PresetsPanelTest, AnUnreadableImportSaysSo) {
  load();
  QTemporaryDir elsewhere;
  // The file is never created, so opening it fails.
  chosen = QDir(elsewhere.path()).filePath(QStringLiteral("gone.zpp"));
  m_panel->doImportPreset();
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].text, QStringLiteral("<p>Cannot read the preset file."));
  EXPECT_EQ(m_panel->list()->count(), 5);
  EXPECT_FALSE(QFile::exists(path("gone.zpp")));
}

// ---- the user's own folder beside the install folder -------------------------------

struct UserFolderCase {
  const char* label;
  bool installReadOnly;
  bool importing;  // else saving
  const char* listedAtTheNextStart;
};

class PresetsUserFolder : public PresetsPanelTest, public ::testing::WithParamInterface<UserFolderCase> {
protected:
  QString userPath(const char* name) const { return QDir(m_user).filePath(QString::fromLatin1(name)); }
  QTemporaryDir m_userDir;
  // Built from m_userDir, which must be declared before it. Only the path is formed here; none of
  // its folders exist yet, so the test can see whether the panel makes them.
  QString m_user = QDir(m_userDir.path()).filePath(QStringLiteral("Zelvo Labs/Zelvo Brivo 4/Presets"));
};

// An installation's presets folder cannot be written: a new preset goes to the user's
// folder (made on first use), and the next start lists both folders' presets.
TEST_P(PresetsUserFolder, NewPresetsGoWhereTheyCanBeWrittenAndBothAreListed) {
  const UserFolderCase& c = GetParam();
  std::optional<zvtest::ReadOnlyFolder> readOnly;
  // The folder is made read-only only in the cases that ask for it, and the case is skipped when
  // that does not succeed. The guard lives in the test body, so it is destroyed before the
  // fixture's temporary folder is.
  if (c.installReadOnly && !readOnly.emplace(m_folder.toStdString()).made())
    GTEST_SKIP() << "cannot make a read-only folder: " << readOnly->why;
  // Set before loading, as in the second panel below, because loading lists the presets of both
  // folders. The user's folder does not exist yet, so the count is still 5.
  m_panel->setUserFolder(m_user);
  ASSERT_EQ(load(), 5);
  QTemporaryDir elsewhere;
  QString written;
  if (c.importing) {
    chosen = QDir(elsewhere.path()).filePath(QStringLiteral("mine.zpp"));
    ASSERT_TRUE(writeText(chosen, current("Mine", 1)));
    m_panel->doImportPreset();
    written = c.installReadOnly ? userPath("mine.zpp") : path("mine.zpp");
  } else {
    TestImage image(200, 100, PS_RGB8);
    ThumbImageData data(&m_window);
    image.attach(data);
    m_panel->setImageData(&data);
    answers.push_back({QStringLiteral("Mine")});
    m_panel->doSavePreset();
    written = c.installReadOnly ? userPath("Mine.zpp") : path("Mine.zpp");
  }
  EXPECT_TRUE(boxes.boxes.empty());
  EXPECT_TRUE(QFile::exists(written)) << written.toStdString();
  ASSERT_EQ(rowOf("Mine"), 5);
  EXPECT_EQ(QDir::cleanPath(m_panel->presetAt(5)->filePath), written);
  // Both sides must agree: the folder exists after writing beside a read-only install folder, and
  // is not created when the install folder could take the file.
  EXPECT_EQ(QDir(m_user).exists(), c.installReadOnly) << "the user's folder is made only when needed";

  // A second panel on the same two folders plays the next start of the program, so its list can
  // only come from the files.
  ZvPresets again(&m_thumb, nullptr, adjustmentPresetSchema());
  again.setOwner(&m_window, &m_window);
  again.setUserFolder(m_user);
  EXPECT_EQ(again.loadPresets(m_folder, QStringLiteral("ZelvoBrivo")), 6);
  QStringList listed;
  for (int i = 0; i < again.list()->count(); ++i) listed << again.presetAt(i)->NAME;
  EXPECT_EQ(listed.join(QLatin1Char(',')).toStdString(), c.listedAtTheNextStart);
}
// Sorting is done within a folder, with the install folder first. Mine comes last when it lies in
// the user's folder, but between Gamma Two and Zeta when it was written beside them.
INSTANTIATE_TEST_SUITE_P(Cases, PresetsUserFolder,
                         ::testing::Values(UserFolderCase{"savingBesideAReadOnlyInstallFolder", true, false,
                                                          "Alpha,Beta,Gamma One,Gamma Two,Zeta,Mine"},
                                           UserFolderCase{"importingBesideAReadOnlyInstallFolder", true, true,
                                                          "Alpha,Beta,Gamma One,Gamma Two,Zeta,Mine"},
                                           UserFolderCase{"savingIntoAWritableInstallFolder", false, false,
                                                          "Alpha,Beta,Gamma One,Gamma Two,Mine,Zeta"}),
                         zvtest::ParamName());

TEST(UserPresetsFolder, IsTheProductsFolderUnderTheUsersDataFolder) {
  const QByteArray previous = qgetenv("XDG_DATA_HOME");
  qputenv("XDG_DATA_HOME", "/tmp/zvdata");
  // The registry path becomes a folder path: the leading SOFTWARE and Wow6432Node parts and the
  // final InstallPath are dropped and the rest become nested folders. The second call has no such
  // prefix and keeps just "Zelvo".
  EXPECT_EQ(userPresetsFolder("SOFTWARE\\Wow6432Node\\Zelvo Labs\\Zelvo Brivo 4\\InstallPath"),
            QStringLiteral("/tmp/zvdata/Zelvo Labs/Zelvo Brivo 4/Presets"));
  EXPECT_EQ(userPresetsFolder("Zelvo\\InstallPath"), QStringLiteral("/tmp/zvdata/Zelvo/Presets"));
  // qgetenv returns a null array for an unset variable and an empty one for a variable set to
  // nothing, so isNull restores either state exactly.
  if (previous.isNull())
    qunsetenv("XDG_DATA_HOME");
  else
    qputenv("XDG_DATA_HOME", previous);
}

struct ExportCase {
  const char* answer;
  const char* written;
};
class PresetsPanelExport : public PresetsPanelTest, public ::testing::WithParamInterface<ExportCase> {};
// The extension is added even when the typed name has it, so "mine.zpp" becomes "mine.zpp.zpp".
// The file count at the end shows that nothing was written under the name as typed.
TEST_P(PresetsPanelExport, AlwaysAppendsTheExtension) {
  load();
  QTemporaryDir out;
  click(rowOf("Alpha"));
  chosen = QDir(out.path()).filePath(QString::fromLatin1(GetParam().answer));
  m_panel->doExportPreset();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_TRUE(requests[0].save);
  EXPECT_EQ(requests[0].caption, QStringLiteral("Save File"));
  EXPECT_EQ(requests[0].filter, QStringLiteral("Zelvo Preset files (*.zpp)"));
  const QString written = QDir(out.path()).filePath(QString::fromLatin1(GetParam().written));
  QListWidget back;
  ASSERT_EQ(PresetReader(adjustmentPresetSchema(), &back).readFile(written), 1);
  EXPECT_EQ(static_cast<PresetItem*>(back.item(0))->NAME, QStringLiteral("Alpha"));
  EXPECT_TRUE(static_cast<PresetItem*>(back.item(0))->modifiable);  // exported predefined -> user preset
  EXPECT_EQ(QDir(out.path()).entryList(QDir::Files).size(), 1);
}
INSTANTIATE_TEST_SUITE_P(Cases, PresetsPanelExport,
                         ::testing::Values(ExportCase{"mine", "mine.zpp"}, ExportCase{"mine.zpp", "mine.zpp.zpp"}),
                         zvtest::ParamName());

struct FactorCase {
  int width, height, factor;
};
class PresetsThumbnailFactor : public ::testing::TestWithParam<FactorCase> {};
// The cases agree with the larger of width / 480 and height / 360 in whole numbers, and at least
// 1. So 959 by 100 gives 1, 960 by 100 gives 2, and 100 by 1080 gives 3 through its height.
TEST_P(PresetsThumbnailFactor, ReducesToAboutTwiceTheThumbnail) {
  EXPECT_EQ(ZvPresets::thumbnailFactor(GetParam().width, GetParam().height), GetParam().factor);
}
INSTANTIATE_TEST_SUITE_P(Cases, PresetsThumbnailFactor,
                         ::testing::Values(FactorCase{4000, 3000, 8}, FactorCase{900, 700, 1}, FactorCase{100, 50, 1},
                                           FactorCase{959, 100, 1}, FactorCase{960, 100, 2}, FactorCase{100, 1080, 3}),
                         zvtest::ParamName());

struct ThumbCase {
  int width, height, pixelType, factor;
};
class PresetsThumbnails : public PresetsPanelTest, public ::testing::WithParamInterface<ThumbCase> {};
// Follows one pass over the list: the image is reduced, each preset's record is run on the reduced
// pixels in row order, and the results are scaled to fit 240 by 180.
TEST_P(PresetsThumbnails, RunEachPresetOnceAtTheReduction) {
  const ThumbCase& c = GetParam();
  load();
  TestImage image(c.width, c.height, c.pixelType);
  ThumbImageData data(&m_window);
  image.attach(data);
  m_panel->setImageData(&data);
  data.runResult = 1;
  m_panel->list()->item(2)->setHidden(true);  // hidden presets get thumbnails too
  QSignalSpy done(m_panel.get(), &ZvPresets::preProcDone);
  m_panel->generateThumbnails(true);
  EXPECT_EQ(data.thumbFactor, c.factor);
  ASSERT_EQ(data.runs.size(), 5u);
  // Whole-number division: 4000 by 3000 at factor 8 gives 500 by 375, while factor 1 leaves the
  // size alone.
  const int w = c.width / c.factor;
  const int h = c.height / c.factor;
  for (size_t i = 0; i < data.runs.size(); ++i) {
    EXPECT_EQ(data.runs[i].decimation, c.factor);
    EXPECT_EQ(data.runs[i].width, w);
    EXPECT_EQ(data.runs[i].height, h);
    // 8-bit rows are padded to an even number of bytes: a width of 301 needs 903 and gets 904, a
    // width of 500 needs 1500 and stays. 16-bit rows are even already, at 6 bytes per pixel.
    EXPECT_EQ(data.runs[i].rowBytes, c.pixelType == PS_RGB16 ? 6 * w : (3 * w + 1) / 2 * 2);
    EXPECT_EQ(data.runs[i].record, m_panel->presetAt(static_cast<int>(i))->record);
  }
  for (int i = 0; i < 5; ++i) {
    PresetItem* item = m_panel->presetAt(i);
    ASSERT_TRUE(item->thumbnail);
    EXPECT_LE(item->thumbnail->width(), 240);
    EXPECT_LE(item->thumbnail->height(), 180);
    // At least one side must reach its limit, so the thumbnail is as large as the box allows.
    EXPECT_TRUE(item->thumbnail->width() == 240 || item->thumbnail->height() == 180);
    EXPECT_EQ(item->toolTip(), item->DESCRIPTION);
  }
  // The shown thumbnail is the engine's output (here the inverted colour).
  const QRgb px = m_panel->presetAt(0)->thumbnail->toImage().pixel(5, 5);
  // In 16 bits a sample is the 8-bit value shifted left by 7. Blue 40 becomes 5120, its inverse
  // 60415, and that shifted back is 471, beyond 255. The other two channels overflow in the same
  // way, so the result is white.
  if (c.pixelType == PS_RGB8)
    EXPECT_EQ(QColor(px), QColor(255 - 120, 255 - 80, 255 - 40));
  else
    EXPECT_EQ(QColor(px), QColor(255, 255, 255));  // inverted 16-bit samples saturate
  EXPECT_EQ(m_window.status, QStringLiteral("Generating preset thumbnails ..."));
  // One call before the first preset and one after each of the five: 0 of 5 up to 5 of 5.
  ASSERT_EQ(m_window.progress.size(), 6u);
  EXPECT_EQ(m_window.progress.front(), std::make_pair(0, 5));
  EXPECT_EQ(m_window.progress.back(), std::make_pair(5, 5));
  EXPECT_EQ(done.count(), 1);
  // Thumbnails are made once: a second call runs nothing.
  m_panel->generateThumbnails(false);
  EXPECT_EQ(data.runs.size(), 5u);
  // The entered preset's thumbnail goes to the view.
  m_panel->doPresetEntered(m_panel->list()->item(0));
  EXPECT_EQ(m_thumb.label()->pixmap().toImage(), m_panel->presetAt(0)->thumbnail->toImage());
}
INSTANTIATE_TEST_SUITE_P(Cases, PresetsThumbnails,
                         ::testing::Values(ThumbCase{4000, 3000, PS_RGB8, 8}, ThumbCase{900, 700, PS_RGB16, 1},
                                           ThumbCase{301, 201, PS_RGB8, 1}), zvtest::ParamName());

TEST_F(PresetsPanelTest, FailedThumbnailRunKeepsTheSourcePixels) {
  load();
  TestImage image(300, 200, PS_RGB8);
  ThumbImageData data(&m_window);
  image.attach(data);
  m_panel->setImageData(&data);
  // The fake engine still inverts its output but reports failure. The colour expected below is the
  // untouched source colour, so the output of a failed run must not be shown.
  data.runResult = 0;
  m_panel->generateThumbnails(false);
  EXPECT_TRUE(m_window.progress.empty());
  EXPECT_EQ(QColor(m_panel->presetAt(0)->thumbnail->toImage().pixel(5, 5)), QColor(120, 80, 40));
}

// Two pixels with different channel values expose a swapped order: blue, green, red, alpha becomes
// red, green, blue, and the alpha bytes 255 and 7 are dropped. The last argument is the output row
// length in bytes, so it is 12 for six 16-bit samples.
TEST(PresetPixels, HostRowsFromDisplayPixels) {
  const unsigned char bgra[8] = {10, 20, 30, 255, 0, 128, 255, 7};
  unsigned char rgb[6] = {};
  qImageToRgb8(2, 1, bgra, 8, rgb, 6);
  EXPECT_EQ(std::vector<unsigned char>(rgb, rgb + 6), (std::vector<unsigned char>{30, 20, 10, 255, 128, 0}));
  unsigned short rgb16[6] = {};
  qImageToRgb16(2, 1, bgra, 8, rgb16, 12);
  EXPECT_EQ(std::vector<unsigned short>(rgb16, rgb16 + 6),
            (std::vector<unsigned short>{30 << 7, 20 << 7, 10 << 7, 255 << 7, 128 << 7, 0}));
}

struct ThumbViewCase {
  int width, height, pixmapWidth, pixmapHeight;
};
class PresetThumbView : public ::testing::TestWithParam<ThumbViewCase> {};
// The side that meets the limit is exact and the other is one more than its proportional length:
// 400 by 100 gives 240 by 60 + 1, and 100 by 400 gives 45 + 1 by 180. The view keeps its size of
// 242 by 182 whatever the image.
TEST_P(PresetThumbView, FitsTheImageInto240By180) {
  const ThumbViewCase& c = GetParam();
  PresetThumb view(QImage(c.width, c.height, QImage::Format_ARGB32));
  EXPECT_EQ(view.objectName(), QStringLiteral("thumbView"));
  EXPECT_EQ(view.label()->objectName(), QStringLiteral("m_thumbViewLabel_p"));
  EXPECT_EQ(view.pixmap().size(), QSize(c.pixmapWidth, c.pixmapHeight));
  EXPECT_EQ(view.size(), QSize(242, 182));
  EXPECT_EQ(view.imageSize(), QSize(c.width, c.height));
}
INSTANTIATE_TEST_SUITE_P(Cases, PresetThumbView,
                         ::testing::Values(ThumbViewCase{480, 360, 240, 181}, ThumbViewCase{400, 100, 240, 61},
                                           ThumbViewCase{100, 400, 46, 180}, ThumbViewCase{240, 180, 240, 181}),
                         zvtest::ParamName());

}  // namespace

namespace {

TEST_F(PresetsPanelTest, InfoPaneShowsAndClearsThePresetsTexts) {
  load();
  m_panel->setupInfoPane();
  PresetItem* item = m_panel->presetAt(rowOf("Beta"));
  // Set on the item directly, because the files made by current() hold neither an author nor a
  // GoodFor value.
  item->AUTHOR = QStringLiteral("Ann");
  item->GoodFor = QStringLiteral("Black and White");
  m_panel->showPresetInfo(item);
  // Collects the texts of all labels and text fields below the panel, so the test does not depend
  // on which widget shows which field.
  auto texts = [this] {
    QStringList t;
    for (QLabel* label : m_panel->findChildren<QLabel*>())
      t << label->text();
    for (QTextEdit* edit : m_panel->findChildren<QTextEdit*>())
      t << edit->toPlainText();
    return t;
  };
  const QStringList shown = texts();
  // contains compares whole strings, so each text must fill a label or field by itself and not
  // merely occur within a longer one.
  for (const char* text : {"Preset Info", "Name:", "Beta", "Ann", "Black and White", "about Beta"})
    EXPECT_TRUE(shown.contains(QString::fromLatin1(text))) << text;
  m_panel->clearPresetInfo();
  const QStringList cleared = texts();
  // Only the preset's own values have to go; captions such as "Name:" are not checked after
  // clearing.
  for (const char* text : {"Beta", "Ann", "Black and White", "about Beta"})
    EXPECT_FALSE(cleared.contains(QString::fromLatin1(text))) << text;
}

// Holds a pointer to a member function, so one test body can call every slot in the table on the
// fixture's panel.
struct StubCase {
  void (ZvPresets::*slot)();
  const char* line;
};
class PresetsPanelStubs : public PresetsPanelTest, public ::testing::WithParamInterface<StubCase> {};
// The slots are called without loading presets first, and each must print exactly its one line and
// nothing more.
TEST_P(PresetsPanelStubs, SayTheyWereCalled) {
  testing::internal::CaptureStdout();
  (m_panel.get()->*GetParam().slot)();
  // Pushes out text still held in the stdio buffer, so that it is in the captured output when that
  // is read.
  std::fflush(stdout);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), std::string(GetParam().line) + "\n");
}
INSTANTIATE_TEST_SUITE_P(Cases, PresetsPanelStubs,
                         ::testing::Values(StubCase{&ZvPresets::doSnap1, "Presets::doSnap1 called"},
                                           StubCase{&ZvPresets::doSnap2, "Presets::doSnap2 called"},
                                           StubCase{&ZvPresets::doRecall1, "Presets::doRecall1 called"},
                                           StubCase{&ZvPresets::doRecall2, "Presets::doRecall2 called"},
                                           StubCase{&ZvPresets::doToggle, "Presets::doToggle called"},
                                           StubCase{&ZvPresets::doImportFromInternet,
                                                    "Presets::doImportFromInternet called"}), zvtest::ParamName());

}  // namespace
