// What the five slider products' windows share, one table row a product, each on the
// offscreen platform with its recording engine library: the binding's load failures,
// the title, the notice of the missing install key, the sections at first start and the
// letters that open and close them, the zoom keys, OK with a failing engine, and whole
// captions and pictures.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QListWidget>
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
#include "ui/brivo_app/my_main_window.h"
#include "ui/zv_errors.h"
#include "ui/zv_header_button.h"
#include "ui/zv_image.h"
#include "ui/zv_presets.h"

namespace {

using zvtest::HostTestImage;
using zvtest::recordedState;
using zvtest::recordingEngineSpec;

struct SectionKey {
  Qt::Key key;
  bool openAtFirstStart;
};

struct FrontEnd {
  const char* name;
  std::function<ZvEngineSpec()> engine;  // the recording engine
  std::function<void()> resetEngine;     // to the answers of a good run
  // A recording engine without the product's first export, and the text of that failure.
  const char* otherEngine;
  const char* missingExportText;
  // The window on an image with the product's start record.
  std::function<std::unique_ptr<ZvMainWindow>(HostTestImage&)> open;
  const char* title;
  const char* presetsCaption;  // of "Cannot find preset folder.  Please re-install."
  // The sections in panel order (none: a flat panel) and a section's header.
  std::vector<SectionKey> sections;
  std::function<ZvHeaderButton*(ZvMainWindow&, int)> header;
  bool plusZoomsIn;  // '=' always does
  // What makes the engine fail OK's run, and the error OK throws then (null: OK does not throw).
  std::function<void()> failTheEngine;
  const char* okFailureText;
};

// The record's bytes: its slot array where it has one.
template <class Record>
const void* recordBytes(const Record& record) {
  if constexpr (requires { record.values; })
    return record.values;
  else
    return &record;
}

template <class Window, class Record>
std::function<std::unique_ptr<ZvMainWindow>(HostTestImage&)> opener(Record record) {
  return [record](HostTestImage& image) {
    return std::unique_ptr<ZvMainWindow>(
        std::make_unique<Window>(image.windowImage(), static_cast<const piParam*>(recordBytes(record))));
  };
}

template <class Window, class Section>
std::function<ZvHeaderButton*(ZvMainWindow&, int)> headers() {
  return [](ZvMainWindow& w, int section) {
    return static_cast<Window&>(w).paramPanel()->header(static_cast<Section>(section));
  };
}

ZvFinoraTestState& finoraState() { return recordedState<ZvFinoraTestState>("zvfinoratestengine", "zvFinoraTestState"); }
ZvGlemoTestState& glemoState() { return recordedState<ZvGlemoTestState>("zvglemotestengine", "zvGlemoTestState"); }
ZvHushelTestState& hushelState() { return recordedState<ZvHushelTestState>("zvhusheltestengine", "zvHushelTestState"); }
ZvKobletTestState& kobletState() { return recordedState<ZvKobletTestState>("zvkoblettestengine", "zvKobletTestState"); }

const std::vector<FrontEnd>& frontEnds() {
  static const std::vector<FrontEnd> rows = {
      {"finora", [] { return recordingEngineSpec(finora::detailEngineSpec(), "zvfinoratestengine"); },
       [] {
         ZvFinoraTestState& s = finoraState();
         s = ZvFinoraTestState{};
         s.createStatus = 1;
         s.procResult = 1;
         s.fill = 0x80;
       },
       "zvuitestengine", "Failed to get zvFinoraCreate function!",
       opener<finora::MyMainWindow>(finora::Record::defaults()), "Zelvo Finora 2", "Finora 2",
       {{Qt::Key_D, true}, {Qt::Key_T, false}, {Qt::Key_B, false}, {Qt::Key_C, false}},
       headers<finora::MyMainWindow, finora::Section>(), false, [] { finoraState().procResult = -1000; },
       "zvFinoraProc Error"},
      {"glemo", [] { return recordingEngineSpec(glemo::edgeSmoothingEngineSpec(), "zvglemotestengine"); },
       [] {
         ZvGlemoTestState& s = glemoState();
         s = ZvGlemoTestState{};
         s.result = 1;
         s.fill = 0x80;
       },
       "zvuitestengine", "Failed to get zvGlemoRGB2 function!",
       opener<glemo::MyMainWindow>(glemo::Record::defaults()), "Zelvo Glemo 3", "Glemo 3",
       {{Qt::Key_C, true}, {Qt::Key_E, false}, {Qt::Key_T, false}}, headers<glemo::MyMainWindow, glemo::Section>(),
       true, [] { glemoState().result = -1000; }, "procImData Error"},
      {"hushel", [] { return recordingEngineSpec(hushel::noiseEngineSpec(), "zvhusheltestengine"); },
       [] {
         ZvHushelTestState& s = hushelState();
         s = ZvHushelTestState{};
         s.result = 1;
         s.estimateResult = 1;
         const float estimate[6] = {0.02f, 0.03f, 0.03f, 0.01f, 0.02f, 0.3f};
         std::memcpy(s.estimate, estimate, sizeof estimate);
         s.autoLevelResult = 1;
       },
       "zvfinoratestengine", "Failed to get zvHushelHu4 function!", opener<hushel::MyMainWindow>(hushel::Record{}),
       "Zelvo Hushel 4", "ZelvoHushel4", {{Qt::Key_N, true}, {Qt::Key_D, false}},
       headers<hushel::MyMainWindow, hushel::Section>(), true, [] { hushelState().result = -3; }, nullptr},
      {"koblet", [] { return recordingEngineSpec(koblet::jpegArtefactEngineSpec(), "zvkoblettestengine"); },
       [] {
         ZvKobletTestState& s = kobletState();
         s = ZvKobletTestState{};
         s.result = 1;
       },
       "zvuitestengine", "Failed to get zvEnhJpegRGB function!",
       opener<koblet::MyMainWindow>(koblet::Record::defaults()), "Zelvo Koblet 4", "Koblet 4", {}, {}, true,
       [] { kobletState().result = -2; }, "zvEnhJpegRGB Error"},
      {"brivo", [] { return recordingEngineSpec(adjustmentEngineSpec(), "zvuitestengine"); },
       [] { resetTestEngine(1); }, "zvkoblettestengine", "Failed to get zvBrivoRgb4 function!",
       [](HostTestImage& image) {
         return std::unique_ptr<ZvMainWindow>(std::make_unique<MyMainWindow>(
             image.width, image.height, image.display.bits(), int(image.display.bytesPerLine()), image.host.data(),
             image.rowBytes, image.pixelType, brivo::Record::defaults().params()));
       },
       "Zelvo Brivo 4", "Brivo 4",
       {{Qt::Key_E, true}, {Qt::Key_D, false}, {Qt::Key_C, false}, {Qt::Key_N, false}},
       headers<MyMainWindow, brivo::Section>(), true, [] { resetTestEngine(-3); }, "zvBrivoProc Error"},
  };
  return rows;
}

std::string frontEndName(const ::testing::TestParamInfo<FrontEnd>& info) { return info.param.name; }

class ProductWindow : public ::testing::TestWithParam<FrontEnd> {
protected:
  void SetUp() override {
    clearBoxes();
    GetParam().resetEngine();
    QSettings().clear();
    holder_ = std::make_unique<ZvImProc>(GetParam().engine());
  }
  void TearDown() override {
    testApp().setMainWindow(nullptr);
    window_.reset();
    holder_.reset();
  }
  ZvMainWindow& open(int w, int h) {
    image_ = std::make_unique<HostTestImage>(w, h);
    window_ = GetParam().open(*image_);
    return *window_;
  }
  void show() {
    window_->resize(1100, 760);
    window_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
  }
  bool isOpen(int section) const { return GetParam().header(*window_, section)->isChecked(); }

  std::unique_ptr<ZvImProc> holder_;
  std::unique_ptr<HostTestImage> image_;
  std::unique_ptr<ZvMainWindow> window_;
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
  GetParam().failTheEngine();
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

INSTANTIATE_TEST_SUITE_P(Products, ProductBinding, ::testing::ValuesIn(frontEnds()), frontEndName);
INSTANTIATE_TEST_SUITE_P(Products, ProductWindow, ::testing::ValuesIn(frontEnds()), frontEndName);
INSTANTIATE_TEST_SUITE_P(Products, ProductOkFailure, ::testing::ValuesIn(okThrowers()), frontEndName);

}  // namespace
