// What the five slider products' windows share, one table row a product, each on the
// offscreen platform with its recording engine library: the binding's load failures,
// the title, the notice of the missing install key, the sections at first start and the
// letters that open and close them, the zoom keys, the Delete key on a preset, OK with a
// failing engine, previews of decimated regions and a preview the engine fails, and whole
// captions and pictures.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "frontends/finora/finora_window.h"
#include "frontends/glemo/glemo_window.h"
#include "frontends/hushel/hushel_binding.h"
#include "frontends/hushel/hushel_window.h"
#include "frontends/koblet/koblet_window.h"
#include "tests/frontends/finora/finora_test_engine.h"
#include "tests/frontends/glemo/glemo_test_engine.h"
#include "tests/frontends/hushel/hushel_test_engine.h"
#include "tests/frontends/koblet/koblet_test_engine.h"
#include "tests/support/param_names.h"
#include "tests/support/product_window.h"
#include "tests/support/widget_fit.h"
#include "tests/ui/qt_test_env.h"
#include "ui/brivo/my_main_window.h"
#include "ui/zv_errors.h"
#include "ui/preset_file.h"
#include "ui/preset_item.h"
#include "ui/zv_dialogs.h"
#include "ui/zv_header_button.h"
#include "ui/zv_image.h"
#include "ui/zv_preset_schema.h"
#include "ui/zv_presets.h"
#include "ui/zv_slider.h"

namespace {

using zvtest::HostTestImage;
using zvtest::recordedState;
using zvtest::recordingEngineSpec;

struct SectionKey {
  Qt::Key key;
  bool openAtFirstStart;
};

// What the recording engine was given in its last run, and how many runs it made.
struct EngineRun {
  int calls, width, height, decimation, rowBytes;
};

// The run of an engine that takes a job.
EngineRun jobRun(int calls, const PSJob& job) {
  return EngineRun{calls, job.width, job.height, job.decimation, job.srcRowBytes};
}

// A region at a decimation on an image, and what the engine renders of it.
struct Region {
  const char* name;
  int imageWidth, imageHeight, pixelType;
  QRect rect;
  int decimation;
  int width, height;  // width 0: nothing runs
  QPoint origin;      // the decimated region's first pixel (the detail engine is told it)
};

// A product's preview of a region: the row bytes of the rows the engine renders.
struct PreviewCase {
  const char* product;
  Region region;
  int rowBytes;
};

struct FrontEnd {
  const char* name;
  std::function<ZvEngineSpec()> engine;  // the recording engine
  std::function<void()> resetEngine;     // to the answers of a good run
  std::function<void(int)> answer;       // what the engine answers from now on
  std::function<EngineRun()> lastRun;
  // A recording engine without the product's first export, and the text of that failure.
  const char* otherEngine;
  const char* missingExportText;
  // The window on an image with the product's start record.
  std::function<std::unique_ptr<ZvMainWindow>(HostTestImage&)> open;
  const char* title;
  const char* presetsCaption;  // of "Cannot find preset folder.  Please re-install."
  const char* untitledBoxTitle;  // of the boxes that give no title (the presets' questions)
  // The sections in panel order (none: a flat panel) and a section's header.
  std::vector<SectionKey> sections;
  std::function<ZvHeaderButton*(ZvMainWindow&, int)> header;
  bool plusZoomsIn;  // '=' always does
  // An engine answer that fails OK's run and the error OK throws then (null: OK does not throw).
  int okFailure;
  const char* okFailureText;
  // An engine answer that fails a preview, its error and the box it shows (null: none).
  int previewFailure;
  const char* previewFailureText;
  const char* previewFailureBox;
  // What a preview of the case gives beyond what every product's does (none: nothing more).
  std::function<void(ZvMainWindow&, const PreviewCase&)> previewExtras;
};

// A product's record is the host's parameter bytes as a whole.
template <class Window, class Record>
std::function<std::unique_ptr<ZvMainWindow>(HostTestImage&)> opener(Record record) {
  return [record](HostTestImage& image) {
    return std::unique_ptr<ZvMainWindow>(
        std::make_unique<Window>(image.windowImage(), reinterpret_cast<const piParam*>(&record)));
  };
}

template <class Window, class Section>
std::function<ZvHeaderButton*(ZvMainWindow&, int)> headers() {
  return [](ZvMainWindow& w, int section) {
    return static_cast<Window&>(w).paramPanel()->header(static_cast<Section>(section));
  };
}

ZvFinoraTestState& finoraState() { return recordedState<ZvFinoraTestState>(kFinoraTestEngine); }
ZvGlemoTestState& glemoState() { return recordedState<ZvGlemoTestState>(kGlemoTestEngine); }
ZvHushelTestState& hushelState() { return recordedState<ZvHushelTestState>(kHushelTestEngine); }
ZvKobletTestState& kobletState() { return recordedState<ZvKobletTestState>(kKobletTestEngine); }

const std::vector<FrontEnd>& frontEnds() {
  static const std::vector<FrontEnd> rows = {
      {"finora", [] { return recordingEngineSpec(finora::detailEngineSpec(), kFinoraTestEngine.library); },
       [] { finoraState() = finoraGoodRun(); },
       [](int result) { finoraState().procResult = result; },
       [] {
         const ZvFinoraTestState& s = finoraState();
         return EngineRun{s.procCalls, s.procRect.width, s.procRect.height, s.procRect.decimation,
                          s.procImage.rowBytes};
       },
       "zvuitestengine", "Failed to get zvFinoraCreate function!",
       opener<finora::MyMainWindow>(finora::Record::defaults()), "Zelvo Finora 2", "Finora 2", "zelvofinora2",
       {{Qt::Key_D, true}, {Qt::Key_T, false}, {Qt::Key_B, false}, {Qt::Key_C, false}},
       headers<finora::MyMainWindow, finora::Section>(), false, -1000, "zvFinoraProc Error", -1000,
       "zvFinoraProc Error", nullptr,
       [](ZvMainWindow&, const PreviewCase& c) {
         if (c.region.width == 0) return;
         const ZvFinoraTestState& s = finoraState();
         EXPECT_EQ(s.procRect.x, c.region.origin.x());
         EXPECT_EQ(s.procRect.y, c.region.origin.y());
         EXPECT_EQ(s.procImage.type, c.region.pixelType);
       }},
      {"glemo", [] { return recordingEngineSpec(glemo::edgeSmoothingEngineSpec(), kGlemoTestEngine.library); },
       [] { glemoState() = glemoGoodRun(); },
       [](int result) { glemoState().result = result; },
       [] { return jobRun(glemoState().calls, glemoState().job); },
       "zvuitestengine", "Failed to get zvGlemoRGB2 function!",
       opener<glemo::MyMainWindow>(glemo::Record::defaults()), "Zelvo Glemo 3", "Glemo 3", "zelvoglemo3",
       {{Qt::Key_C, true}, {Qt::Key_E, false}, {Qt::Key_T, false}}, headers<glemo::MyMainWindow, glemo::Section>(),
       true, -1000, "procImData Error", -1, "procImData Error", nullptr,
       // The destination rows hold their source when the engine starts.
       [](ZvMainWindow& w, const PreviewCase& c) {
         EXPECT_EQ(w.imageData()->outRowBytes(), c.rowBytes);
         if (c.region.width == 0) return;
         const ZvGlemoTestState& s = glemoState();
         EXPECT_EQ(s.job.dstRowBytes, c.rowBytes);
         EXPECT_NE(s.job.src, s.job.dst);
         EXPECT_TRUE(s.destinationHeldSource);
         EXPECT_EQ(s.job.progress, &progressProc);
       }},
      {"hushel", [] { return recordingEngineSpec(hushel::noiseEngineSpec(), kHushelTestEngine.library); },
       [] { hushelState() = hushelGoodRun(); },
       [](int result) { hushelState().result = result; },
       // The decimation rides behind the image record.
       [] {
         const ZvHushelTestState& s = hushelState();
         return EngineRun{s.calls, s.image.width, s.image.height, s.image.pad1, s.image.rowBytes};
       },
       "zvfinoratestengine", "Failed to get zvHushelHu4 function!", opener<hushel::MyMainWindow>(hushel::Record{}),
       "Zelvo Hushel 4", "ZelvoHushel4", "zelvohushel4", {{Qt::Key_N, true}, {Qt::Key_D, false}},
       headers<hushel::MyMainWindow, hushel::Section>(), true, 0, nullptr, -1003, "ProcEngine Error",
       "Proc Engine Error - -1003",
       [](ZvMainWindow&, const PreviewCase& c) {
         if (c.region.width != 0) {
           EXPECT_EQ(hushelState().progress.callback, &progressProc);
         }
       }},
      {"koblet", [] { return recordingEngineSpec(koblet::jpegArtefactEngineSpec(), kKobletTestEngine.library); },
       [] { kobletState() = kobletGoodRun(); },
       [](int result) { kobletState().result = result; },
       [] { return jobRun(kobletState().calls, kobletState().job); },
       "zvuitestengine", "Failed to get zvEnhJpegRGB function!",
       opener<koblet::MyMainWindow>(koblet::Record::defaults()), "Zelvo Koblet 4", "Koblet 4", "zelvokoblet4", {}, {}, true, -2,
       "zvEnhJpegRGB Error", -1, "zvEnhJpegRGB Error", nullptr, {}},
      {"brivo", [] { return recordingEngineSpec(adjustmentEngineSpec(), "zvuitestengine"); },
       [] { resetTestEngine(1); }, [](int result) { resetTestEngine(result); },
       [] { return jobRun(testEngineState().calls, testEngineState().job); },
       "zvkoblettestengine", "Failed to get zvBrivoRgb4 function!",
       [](HostTestImage& image) {
         return std::unique_ptr<ZvMainWindow>(std::make_unique<MyMainWindow>(
             image.width, image.height, image.display.bits(), int(image.display.bytesPerLine()), image.host.data(),
             image.rowBytes, image.pixelType, brivo::Record::defaults().params()));
       },
       "Zelvo Brivo 4", "Brivo 4", "zelvobrivo4",
       {{Qt::Key_E, true}, {Qt::Key_D, false}, {Qt::Key_C, false}, {Qt::Key_N, false}},
       headers<MyMainWindow, brivo::Section>(), true, -3, "zvBrivoProc Error", -3, "zvBrivoProc Error", nullptr, {}},
  };
  return rows;
}

std::string frontEndName(const ::testing::TestParamInfo<FrontEnd>& info) { return info.param.name; }

const FrontEnd& frontEnd(const std::string& name) {
  for (const FrontEnd& f : frontEnds())
    if (name == f.name) return f;
  throw std::invalid_argument("no product " + name);
}

// A product's window on a host image, with an engine holder of its own.
class FrontEndWindow {
protected:
  void start(const FrontEnd& f) {
    front_ = &f;
    clearBoxes();
    f.resetEngine();
    QSettings().clear();
    holder_ = std::make_unique<ZvImProc>(f.engine());
  }
  void stop() {
    testApp().setMainWindow(nullptr);
    window_.reset();
    holder_.reset();
  }
  ZvMainWindow& open(int w, int h, int pixelType = PS_RGB8) {
    image_ = std::make_unique<HostTestImage>(w, h, pixelType);
    window_ = front_->open(*image_);
    return *window_;
  }
  void show() {
    window_->resize(1100, 760);
    window_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
  }
  bool isOpen(int section) const { return front_->header(*window_, section)->isChecked(); }

  const FrontEnd* front_ = nullptr;
  std::unique_ptr<ZvImProc> holder_;
  std::unique_ptr<HostTestImage> image_;
  std::unique_ptr<ZvMainWindow> window_;
};

class ProductWindow : public ::testing::TestWithParam<FrontEnd>, protected FrontEndWindow {
protected:
  void SetUp() override { start(GetParam()); }
  void TearDown() override { stop(); }
};

// ---- binding ---------------------------------------------------------------------------------

// Without a holder of the fixture's: the engine holder is one per process.
class ProductBinding : public ::testing::TestWithParam<FrontEnd> {};

TEST_P(ProductBinding, LoadFailuresThrowTheirTexts) {
  ZvEngineSpec missing = GetParam().engine();
  missing.baseName = QStringLiteral("zvnosuchengine");
  try {
    ZvImProc holder(missing);
    ADD_FAILURE() << "loaded";
  } catch (const ZvTextError& e) {
    EXPECT_STREQ(e.what(), "cannot load image processing engine");
  }
  ZvEngineSpec other = GetParam().engine();
  other.baseName = QString::fromLatin1(GetParam().otherEngine);
  try {
    ZvImProc holder(other);
    ADD_FAILURE() << "resolved";
  } catch (const ZvTextError& e) {
    EXPECT_STREQ(e.what(), GetParam().missingExportText);
  }
}

// ---- window ----------------------------------------------------------------------------------

TEST_P(ProductWindow, TitleAndOneNoticeOfTheMissingInstallKey) {
  ZvMainWindow& w = open(64, 48);
  EXPECT_EQ(w.windowTitle(), QString::fromLatin1(GetParam().title));
  ASSERT_FALSE(shownBoxes().empty());
  EXPECT_EQ(shownBoxes().front().text, QStringLiteral("Cannot find preset folder.  Please re-install."));
  int notices = 0;
  for (const zvui::BoxRequest& box : shownBoxes())
    if (box.text == QStringLiteral("Cannot find preset folder.  Please re-install.")) {
      ++notices;
      EXPECT_EQ(box.title, QString::fromLatin1(GetParam().presetsCaption));
    }
  EXPECT_EQ(notices, 1);
  EXPECT_EQ(w.presets()->list()->count(), 0);
}

TEST_P(ProductWindow, FirstStartOpensTheFirstSectionAndLettersToggleSections) {
  ZvMainWindow& w = open(64, 48);
  const std::vector<SectionKey>& sections = GetParam().sections;
  for (std::size_t i = 0; i < sections.size(); ++i)
    EXPECT_EQ(isOpen(int(i)), sections[i].openAtFirstStart) << "section " << i;
  show();
  for (std::size_t i = 0; i < sections.size(); ++i) {
    const bool before = isOpen(int(i));
    QTest::keyClick(&w, sections[i].key);
    EXPECT_NE(isOpen(int(i)), before) << "section " << i;
    QTest::keyClick(&w, sections[i].key);
    EXPECT_EQ(isOpen(int(i)), before) << "section " << i;
  }
}

TEST_P(ProductWindow, EqualsZoomsInAndPlusAsTheProductSays) {
  ZvMainWindow& w = open(4000, 2000);
  show();
  w.zoomFit();
  const double fit = w.imageWidget()->scale();
  QTest::keyClick(&w, Qt::Key_Plus);
  const double plus = w.imageWidget()->scale();
  if (GetParam().plusZoomsIn)
    EXPECT_GT(plus, fit);
  else
    EXPECT_NEAR(plus, fit, 1e-9);
  QTest::keyClick(&w, Qt::Key_Equal);
  EXPECT_GT(w.imageWidget()->scale(), plus);
}

// The window's shortcuts as a user types them: Ctrl++ with the Shift it takes on most
// keyboards zooms in as Ctrl+= does, and Ctrl+Y redoes as Ctrl+Shift+Z does.
enum class Does { ZoomIn, Undo, Redo };

struct ShortcutCase {
  const char* name;
  Qt::Key key;
  Qt::KeyboardModifiers modifiers;
  Does does;
};

const ShortcutCase kShortcuts[] = {
    {"ctrlEquals", Qt::Key_Equal, Qt::ControlModifier, Does::ZoomIn},
    {"ctrlPlus", Qt::Key_Plus, Qt::ControlModifier, Does::ZoomIn},
    {"ctrlShiftPlus", Qt::Key_Plus, Qt::ControlModifier | Qt::ShiftModifier, Does::ZoomIn},
    {"ctrlZ", Qt::Key_Z, Qt::ControlModifier, Does::Undo},
    {"ctrlShiftZ", Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier, Does::Redo},
    {"ctrlY", Qt::Key_Y, Qt::ControlModifier, Does::Redo},
};

class ProductShortcut : public ::testing::TestWithParam<std::tuple<FrontEnd, ShortcutCase>>,
                        protected FrontEndWindow {
protected:
  void SetUp() override { start(std::get<0>(GetParam())); }
  void TearDown() override { stop(); }
};

std::string shortcutName(const ::testing::TestParamInfo<std::tuple<FrontEnd, ShortcutCase>>& info) {
  return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
}

TEST_P(ProductShortcut, DoesWhatItSays) {
  const ShortcutCase& c = std::get<1>(GetParam());
  ZvMainWindow& w = open(4000, 2000);
  ASSERT_TRUE(w.doPreProcessing(false));
  show();
  w.activateWindow();  // shortcuts go to the active window
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
  w.zoomFit();
  // One change to undo (and, for a redo, undone first).
  const QList<ZvSlider*> sliders = w.findChildren<ZvSlider*>();
  ASSERT_FALSE(sliders.isEmpty());
  ZvSlider* s = sliders.front();
  s->setDoubleValue(s->value() < s->maximum() ? s->maximum() : s->minimum());
  emit s->sliderChanged(s);
  ASSERT_TRUE(w.undoButton()->isEnabled());
  if (c.does == Does::Redo) {
    w.undoButton()->click();
    ASSERT_TRUE(w.redoButton()->isEnabled());
  }
  const int status = w.imageData()->historyStatus();
  const double scale = w.imageWidget()->scale();
  QTest::keyClick(&w, c.key, c.modifiers);
  // A button's shortcut clicks it a moment later.
  const auto happened = [&] {
    switch (c.does) {
      case Does::ZoomIn: return w.imageWidget()->scale() > scale;
      case Does::Undo: return (w.imageData()->historyStatus() & 2) != 0;
      case Does::Redo: return (w.imageData()->historyStatus() & 2) == 0;
    }
    return false;
  };
  EXPECT_TRUE(QTest::qWaitFor(happened, 5000)) << "history status " << status << " -> "
                                                << w.imageData()->historyStatus() << ", scale " << scale << " -> "
                                                << w.imageWidget()->scale();
}

INSTANTIATE_TEST_SUITE_P(Keys, ProductShortcut,
                         ::testing::Combine(::testing::ValuesIn(frontEnds()), ::testing::ValuesIn(kShortcuts)),
                         shortcutName);

// The Delete key on the selected preset takes the Delete button's road: a user preset's
// file goes only when the question is answered Yes; a predefined one, whose button is
// off, stays without a question.
struct DeleteKeyCase {
  const char* name;
  bool userPreset;
  QMessageBox::StandardButton answer;
  bool asked, removed;
};

const DeleteKeyCase kDeleteKeys[] = {
    {"userYes", true, QMessageBox::Yes, true, true},
    {"userNo", true, QMessageBox::No, true, false},
    {"predefined", false, QMessageBox::Yes, false, false},
};

class ProductPresetDeleteKey : public ::testing::TestWithParam<std::tuple<FrontEnd, DeleteKeyCase>>,
                               protected FrontEndWindow {
protected:
  void SetUp() override { start(std::get<0>(GetParam())); }
  void TearDown() override {
    zvui::setBoxHandler(std::move(previousBoxes_));
    stop();
  }
  zvui::BoxHandler previousBoxes_;
};

std::string deleteKeyName(const ::testing::TestParamInfo<std::tuple<FrontEnd, DeleteKeyCase>>& info) {
  return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
}

TEST_P(ProductPresetDeleteKey, AsksAsTheButtonDoes) {
  const DeleteKeyCase& c = std::get<1>(GetParam());
  ZvMainWindow& w = open(64, 48);
  ASSERT_TRUE(w.doPreProcessing(false));
  ZvPresets* panel = w.presets();
  const std::shared_ptr<const PresetSchema> schema = w.product().presetSchema();
  // One preset file of the product's, written as the panel writes a user's; a predefined
  // one differs only in its flag.
  const QString file = QDir(QString::fromStdString(freshFolder("presets"))).filePath(QStringLiteral("Mine.zpp"));
  {
    PresetItem preset(schema);
    preset.NAME = QStringLiteral("Mine");
    preset.modifiable = true;
    preset.setRecord(w.currentParams());
    ASSERT_TRUE(PresetWriter(panel).writeFile(file, preset));
  }
  if (!c.userPreset) {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray text = f.readAll();
    f.close();
    ASSERT_TRUE(text.contains("Mod=\"1\""));
    text.replace("Mod=\"1\"", "Mod=\"0\"");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(text), text.size());
    f.close();
  }
  panel->list()->clear();
  ASSERT_EQ(panel->loadPresets(QFileInfo(file).path(), schema->productElement), 1);
  show();
  w.activateWindow();  // shortcuts go to the active window
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
  QListWidget* list = panel->list();
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
  ASSERT_EQ(list->currentRow(), 0);
  ASSERT_EQ(panel->deleteButton()->isEnabled(), c.userPreset);
  list->setFocus();
  int questions = 0;
  previousBoxes_ = zvui::setBoxHandler([&](const zvui::BoxRequest& box) {
    if (box.kind != zvui::BoxKind::Question) {
      ADD_FAILURE() << "a box without a question: " << box.text.toStdString();
      return QMessageBox::Ok;
    }
    ++questions;
    EXPECT_EQ(box.text, QStringLiteral("<p>Do you want to delete the preset \"Mine\"?"));
    // Titled with the program's name and generation, as every product's are.
    EXPECT_EQ(box.title, QString::fromLatin1(std::get<0>(GetParam()).untitledBoxTitle));
    return c.answer;
  });
  QTest::keyClick(list, Qt::Key_Delete);
  if (c.asked) {
    EXPECT_TRUE(QTest::qWaitFor([&] { return questions > 0; }, 5000)) << "no question";
  }
  EXPECT_EQ(questions, c.asked ? 1 : 0);
  EXPECT_EQ(QFileInfo::exists(file), !c.removed);
  EXPECT_EQ(list->item(0)->isHidden(), c.removed);
}

INSTANTIATE_TEST_SUITE_P(Keys, ProductPresetDeleteKey,
                         ::testing::Combine(::testing::ValuesIn(frontEnds()), ::testing::ValuesIn(kDeleteKeys)),
                         deleteKeyName);

// The products whose OK throws when the engine fails (the noise product's answers with its result code).
class ProductOkFailure : public ProductWindow {};

std::vector<FrontEnd> okThrowers() {
  std::vector<FrontEnd> rows;
  for (const FrontEnd& f : frontEnds())
    if (f.okFailureText) rows.push_back(f);
  return rows;
}

TEST_P(ProductOkFailure, OkWithAFailingEngineThrowsAndLeavesNoResult) {
  ZvMainWindow& w = open(40, 30);
  ASSERT_TRUE(w.doPreProcessing(false));
  GetParam().answer(GetParam().okFailure);
  try {
    w.okClicked();
    ADD_FAILURE() << "no throw";
  } catch (const ZvTextError& e) {
    EXPECT_STREQ(e.what(), GetParam().okFailureText);
  }
  EXPECT_NE(w.resultCode(), 0);
}

TEST_P(ProductWindow, EveryCaptionIsWholeAndEveryButtonHasItsPicture) {
  zvtest::expectWholeCaptionsAndPictures(&open(400, 300));
}

// ---- preview ---------------------------------------------------------------------------------

class ProductPreview : public ::testing::TestWithParam<PreviewCase>, protected FrontEndWindow {
protected:
  void SetUp() override { start(frontEnd(GetParam().product)); }
  void TearDown() override { stop(); }
};

TEST_P(ProductPreview, TheEngineRendersTheDecimatedRegion) {
  const Region& c = GetParam().region;
  ZvMainWindow& w = open(c.imageWidth, c.imageHeight, c.pixelType);
  ASSERT_TRUE(w.doPreProcessing(false));
  ZvImageData* data = w.imageData();
  data->setInRectDec(c.rect, c.decimation);
  const int before = front_->lastRun().calls;
  data->doProc(w.currentParams());
  if (front_->previewExtras) front_->previewExtras(w, GetParam());
  const EngineRun run = front_->lastRun();
  if (c.width == 0) {
    EXPECT_EQ(run.calls, before) << "nothing to render";
    EXPECT_EQ(data->processedImage(), nullptr);
    return;
  }
  ASSERT_EQ(run.calls, before + 1);
  EXPECT_EQ(run.width, c.width);
  EXPECT_EQ(run.height, c.height);
  EXPECT_EQ(run.decimation, c.decimation);
  EXPECT_EQ(run.rowBytes, GetParam().rowBytes);
  ASSERT_NE(data->processedImage(), nullptr);
  EXPECT_EQ(data->processedImage()->size(), c.rect.size());
}

const Region kLarge{"large", 1200, 800, PS_RGB8, QRect(11, 21, 1001, 750), 2, 500, 375, {5, 10}};
const Region kWidth5Eight{"width5Eight", 1200, 800, PS_RGB8, QRect(0, 0, 10, 10), 2, 5, 5, {0, 0}};
const Region kWidth5Sixteen{"width5Sixteen", 1200, 800, PS_RGB16, QRect(0, 0, 10, 10), 2, 5, 5, {0, 0}};
const Region kNarrowerThanTheDecimation{"narrowerThanTheDecimation", 1200, 800, PS_RGB8, QRect(0, 0, 3, 40), 4, 0, 0,
                                        {0, 0}};

const PreviewCase kPreviews[] = {
    {"finora", kLarge, 1500},
    {"finora", kWidth5Eight, 16},
    {"finora", kWidth5Sixteen, 30},
    {"finora", kNarrowerThanTheDecimation, 0},
    // The edge-smoothing product's rows are set up before it knows whether anything runs.
    {"glemo", kLarge, 1504},
    {"glemo", kWidth5Eight, 16},
    {"glemo", kWidth5Sixteen, 32},
    {"glemo", kNarrowerThanTheDecimation, 16},
    {"hushel", {"eightBit", 400, 300, PS_RGB8, QRect(11, 21, 301, 250), 2, 150, 125, {5, 10}}, 464},
    {"hushel", {"sixteenBit", 400, 300, PS_RGB16, QRect(0, 0, 10, 10), 2, 5, 5, {0, 0}}, 32},
    // At 1:1 the engine filters the view with its context, laid on the work planes' grid.
    {"hushel", {"fullSize", 400, 300, PS_RGB8, QRect(0, 0, 16, 4), 1, 144, 155, {0, 0}}, 448},
    {"hushel", {"narrowerThanTheDecimation", 400, 300, PS_RGB8, QRect(0, 0, 3, 40), 4, 0, 0, {0, 0}}, 0},
};

std::string previewName(const ::testing::TestParamInfo<PreviewCase>& info) {
  return std::string(info.param.product) + "_" + info.param.region.name;
}

INSTANTIATE_TEST_SUITE_P(Regions, ProductPreview, ::testing::ValuesIn(kPreviews), previewName);

TEST_P(ProductWindow, APreviewTheEngineFailsThrowsAndReleasesTheGuard) {
  ZvMainWindow& w = open(64, 48);
  ASSERT_TRUE(w.doPreProcessing(false));
  clearBoxes();
  GetParam().answer(GetParam().previewFailure);
  w.imageData()->setInRectDec(QRect(0, 0, 64, 48), 1);
  try {
    w.imageData()->doProc(w.currentParams());
    ADD_FAILURE() << "no throw";
  } catch (const ZvTextError& e) {
    EXPECT_STREQ(e.what(), GetParam().previewFailureText);
  }
  EXPECT_FALSE(w.imageData()->isBusy()) << "the guard is released";
  if (!GetParam().previewFailureBox) {
    EXPECT_TRUE(shownBoxes().empty());
    return;
  }
  ASSERT_EQ(shownBoxes().size(), 1u);
  EXPECT_EQ(shownBoxes()[0].text, QString::fromLatin1(GetParam().previewFailureBox));
  EXPECT_TRUE(shownBoxes()[0].informativeText.contains(QStringLiteral("Zelvo customer support")));
}

INSTANTIATE_TEST_SUITE_P(Products, ProductBinding, ::testing::ValuesIn(frontEnds()), frontEndName);
INSTANTIATE_TEST_SUITE_P(Products, ProductWindow, ::testing::ValuesIn(frontEnds()), frontEndName);
INSTANTIATE_TEST_SUITE_P(Products, ProductOkFailure, ::testing::ValuesIn(okThrowers()), frontEndName);

}  // namespace
