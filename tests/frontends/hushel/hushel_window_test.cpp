// The noise window on the offscreen platform with a recording engine library of the same
// exports: wiring, result codes of OK and Cancel, the final pass's progress dialog, the
// locale's button sizes, closing; the engine call's arguments from the record, the
// post-processing of the preview modes, thumbnails, presets, the noise estimate at start
// and the snapshot caption. What every product's window does, previews of regions among
// it, is in tests/frontends/product_window_test.cpp.
#include <cstring>

#include <QCloseEvent>
#include <QGroupBox>
#include <QListWidget>
#include <QProgressDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QToolButton>

#include "hushel_window_support.h"
#include "tests/support/param_names.h"
#include "tests/support/widget_fit.h"
#include "ui/param_history.h"
#include "ui/preset_item.h"
#include "ui/zv_errors.h"
#include "ui/zv_image.h"
#include "ui/zv_presets.h"
#include "ui/zv_slider.h"

namespace {

using namespace hushel_test;

// ---- window -------------------------------------------------------------------------------

TEST_F(HushelWindowTest, OpensWithUndoRedoAndSnapshotRecallDisabled) {
  // A new window has neither a change to undo nor a snapshot to recall, while taking a snapshot is
  // possible at once.
  hushel::MyMainWindow& w = open(64, 48);
  EXPECT_FALSE(w.undoButton()->isEnabled());
  EXPECT_FALSE(w.redoButton()->isEnabled());
  EXPECT_TRUE(w.snapButton()->isEnabled());
  EXPECT_FALSE(w.prevSnapButton()->isEnabled());
  EXPECT_FALSE(w.nextSnapButton()->isEnabled());
  // Neither OK nor Cancel has been chosen yet; they replace this with 0 or 1, or leave -1 for an
  // engine error.
  EXPECT_EQ(w.resultCode(), -1);
  EXPECT_EQ(w.windowTitle(), QStringLiteral("Zelvo Hushel 4"));
  EXPECT_FALSE(w.windowFlags() & Qt::WindowCloseButtonHint);
  EXPECT_EQ(w.presetThumb(), nullptr) << "no preset thumbnail view";
  EXPECT_EQ(w.zoomFitButton(), nullptr) << "no zoom-to-fit button";
  EXPECT_EQ(w.historyBar()->size(), QSize(240, 44));
}

TEST_F(HushelWindowTest, ConnectionsReachTheirSlots) {
  hushel::MyMainWindow& w = open(64, 48);
  QSignalSpy history(&w, &ZvMainWindow::requestUndoRedo);
  QSignalSpy params(&w, &ZvMainWindow::paramsChanged);
  QSignalSpy modes(&w, &hushel::MyMainWindow::previewModeChanged);
  // There is nothing to redo yet, and a disabled button ignores click(), so it is enabled by hand
  // to test the connection alone.
  w.redoButton()->setEnabled(true);
  w.redoButton()->click();
  ASSERT_EQ(history.count(), 1);
  // Redo asks with 3. takeFirst also removes the entry, so the list is clear for the slider's
  // request further down.
  EXPECT_EQ(history.takeFirst().at(0).toInt(), 3);
  w.snapButton()->click();
  EXPECT_EQ(w.snapshots().size(), 1);
  w.previewModeGroup()->button(2)->click();
  ASSERT_EQ(modes.count(), 1);
  // Both button groups send the same signal: argument 1 carries the mode and argument 2 the
  // brightness.
  EXPECT_EQ(modes.at(0).at(1).toInt(), 2);
  w.brightnessGroup()->button(1)->click();
  ASSERT_EQ(modes.count(), 2);
  EXPECT_EQ(modes.at(1).at(2).toInt(), 1);
  ZvSlider* strength = w.paramPanel()->slider(QStringLiteral("MST"));
  strength->setDoubleValue(0.5);
  emit strength->sliderChanged(strength);
  EXPECT_EQ(params.count(), 1);
  EXPECT_EQ(current().value("MST"), 0.5);
  // A slider change asks the history with 1, where redo asked with 3.
  EXPECT_EQ(history.takeLast().at(0).toInt(), 1);
}

TEST_F(HushelWindowTest, ACloseRequestIsRefusedUntilCancel) {
  hushel::MyMainWindow& w = open(64, 48);
  show();
  // The window must refuse this itself, since a close request can arrive without a close button in
  // the title bar.
  w.close();
  EXPECT_TRUE(w.isVisible());
  w.cancelButton()->click();
  EXPECT_FALSE(w.isVisible());
  EXPECT_EQ(w.resultCode(), 1);
}

// An answer of the engine and the code the window must hand back for it.
struct OkCase {
  const char* name;
  int engineResult;
  int resultCode;
};

class HushelOkResult : public HushelWindowTest, public ::testing::WithParamInterface<OkCase> {};

TEST_P(HushelOkResult, EngineResultBecomesTheResultCode) {
  // Set before OK, because the test engine reads its answer during the final pass.
  state().result = GetParam().engineResult;
  hushel::MyMainWindow& w = open(40, 30);
  ASSERT_TRUE(w.doPreProcessing(false));
  w.okClicked();
  EXPECT_EQ(w.resultCode(), GetParam().resultCode);
  EXPECT_TRUE(w.mayClose());
  EXPECT_FALSE(w.isVisible());
  const ZvHushelTestState& s = state();
  // Exactly one call also shows that pre-processing with false ran no preview through the engine.
  ASSERT_EQ(s.calls, 1);
  EXPECT_EQ(s.image.data, image_->host.data()) << "in place, in the host pixels";
  EXPECT_EQ(s.image.rowBytes, image_->rowBytes);
  EXPECT_EQ(s.image.width, 40);
  EXPECT_EQ(s.image.height, 30);
  EXPECT_EQ(s.progress.callback, &hushel::progressDialogProc);
  EXPECT_EQ(s.progress.total, 10000000);
  EXPECT_EQ(w.imageData()->displayImage(), nullptr) << "the previews were released before the pass";
  EXPECT_EQ(w.imageData()->history(), nullptr);
}

// 1 becomes 0, and the engine's 0 becomes 1, the same code the Cancel button gives. Both negative
// errors end as -1, so the caller cannot tell them apart by the code.
INSTANTIATE_TEST_SUITE_P(Results, HushelOkResult,
                         ::testing::Values(OkCase{"done", 1, 0}, OkCase{"cancelled", 0, 1},
                                           OkCase{"outOfMemory", -898, -1}, OkCase{"badArgument", -3, -1}),
                         zvtest::ParamName());

TEST_F(HushelWindowTest, CancelInTheProgressDialogEndsWithResultOne) {
  hushel::MyMainWindow& w = open(40, 30);
  ASSERT_TRUE(w.doPreProcessing(false));
  // The first report opens the dialog; its Cancel is seen at the next report.
  EXPECT_EQ(w.showProcessProgress(0, 2), 1);
  // Fatal on failure, because the lines below dereference the pointer.
  ASSERT_NE(w.progressDialog(), nullptr);
  EXPECT_EQ(w.progressDialog()->windowTitle(), QStringLiteral("Progress"));
  EXPECT_EQ(w.progressDialog()->labelText(), QStringLiteral("The plug-in is processing the image ..."));
  EXPECT_EQ(w.progressDialog()->width(), 480);
  EXPECT_TRUE(w.progressDialog()->isModal());
  w.progressDialog()->cancel();
  // Cancelling the dialog stops nothing by itself: the 0 returned by the next report does, and
  // that report also removes the dialog.
  EXPECT_EQ(w.showProcessProgress(1, 2), 0);
  EXPECT_EQ(w.progressDialog(), nullptr);
  // Through the engine: the dialog, cancelled while the pass runs, stops it.
  resetState();
  // okClicked does not return until the pass is over, so the cancel is queued first and runs when
  // events are handled during the pass. The null check covers the timer firing before the first
  // report has opened the dialog.
  QTimer::singleShot(0, [&w] {
    if (QProgressDialog* d = w.progressDialog())
      d->cancel();
  });
  w.okClicked();
  // The engine was entered once and then stopped by its callback, which sets this apart from a
  // pass that never began.
  EXPECT_EQ(state().calls, 1);
  EXPECT_EQ(w.resultCode(), 1);
  EXPECT_EQ(w.progressDialog(), nullptr);
}

struct LocaleCase {
  const char* name;
  const char* locale;
  QSize cancel, menu, original, preview;
};

class HushelLocaleSizes : public HushelWindowTest, public ::testing::WithParamInterface<LocaleCase> {};

TEST_P(HushelLocaleSizes, ButtonsTakeTheLocalesWidths) {
  const LocaleCase& c = GetParam();
  // Must come before open, as the sizes are checked right after it with no later update. The
  // fixture clears the name again after the test.
  zvui::setSystemLocaleName(QString::fromLatin1(c.locale));
  hushel::MyMainWindow& w = open(64, 48);
  // OK keeps its size in both locales, so it is checked outside the table.
  EXPECT_EQ(w.okButton()->size(), QSize(72, 27));
  EXPECT_EQ(w.cancelButton()->size(), c.cancel);
  EXPECT_EQ(w.menuButton()->size(), c.menu);
  EXPECT_EQ(w.originalButton()->size(), c.original);
  EXPECT_EQ(w.previewButton()->size(), c.preview);
}

// Japanese widens the buttons by 20, and the original-view button by 38, from 72 to 110; the
// heights stay the same.
INSTANTIATE_TEST_SUITE_P(Locales, HushelLocaleSizes,
                         ::testing::Values(LocaleCase{"english", "en_US", {72, 27}, {72, 21}, {72, 24}, {72, 24}},
                                           LocaleCase{"japanese", "ja_JP", {92, 27}, {92, 21}, {110, 24}, {92, 24}}),
                         zvtest::ParamName());

// ---- engine call --------------------------------------------------------------------------

struct CallCase {
  const char* name;
  hushel::Record record;
  // This and the level below are written out by hand, so they also check the conversion that the
  // other arguments are merely compared with.
  int medianMode;
  float level0;
};

class HushelEngineCall : public HushelWindowTest, public ::testing::WithParamInterface<CallCase> {};

TEST_P(HushelEngineCall, TheRecordReachesTheEngine) {
  const CallCase& c = GetParam();
  hushel::MyMainWindow& w = open(40, 30, PS_RGB8, c.record);
  ASSERT_TRUE(w.doPreProcessing(false));
  w.okClicked();
  const ZvHushelTestState& s = state();
  ASSERT_EQ(s.calls, 1);
  EXPECT_EQ(s.medianMode, c.medianMode);
  EXPECT_EQ(s.levels[0], c.level0);
  // The same conversion is applied to the same record, so these comparisons show that the window
  // passes its result on unchanged.
  const hushel::EngineArguments a = hushel::engineArgumentsFor(c.record);
  // Exact bytes and no tolerance: the floats are handed over without further arithmetic.
  EXPECT_EQ(std::memcmp(s.levels, a.levels, sizeof a.levels), 0);
  EXPECT_EQ(s.chromaAmount, a.chromaAmount);
  EXPECT_EQ(s.grain, a.grain);
  EXPECT_EQ(s.deblur, a.deblur);
  EXPECT_EQ(s.lumaSmooth, 0.0f);
  EXPECT_EQ(s.qualityMode, 0);
}

// The cases straddle a threshold of ACC: 0.4 still gives median mode 1, while 0.41 gives 2. Full
// strength, MST 1.0, gives a first level of 0.15.
INSTANTIATE_TEST_SUITE_P(
    Cases, HushelEngineCall,
    ::testing::Values(CallCase{"allZero", hushel::Record{}, 0, 0.0f},
                      CallCase{"clean02", recordWith({{"ACC", 0.2}, {"MST", 1.0}}), 0, 0.15f},
                      CallCase{"clean04", recordWith({{"ACC", 0.4}}), 1, 0.0f},
                      CallCase{"clean041", recordWith({{"ACC", 0.41}, {"MAG", 0.5}, {"AAG", 0.2}}), 2, 0.0f}),
    zvtest::ParamName());

// ---- post-processing ----------------------------------------------------------------------

struct ModeCase {
  const char* name;
  int previewMode, brightness;
  // What the engine should receive; it is not the same number as the button's, as the red and blue
  // cases show.
  int engineMode, level;  // engineMode -1: no post-processing
};

class HushelPostProcess : public HushelWindowTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(HushelPostProcess, ModesAndLevelsOfTheView) {
  const ModeCase& c = GetParam();
  hushel::MyMainWindow& w = open(64, 48);
  ASSERT_TRUE(w.doPreProcessing(false));
  w.previewModeGroup()->button(c.previewMode)->setChecked(true);
  w.brightnessGroup()->button(c.brightness)->setChecked(true);
  // Cleared after the buttons are set, so the count covers the update requested below and no
  // refresh caused by the switches.
  state().autoLevelCalls = 0;
  w.imageData()->requestUpdate(QRect(0, 0, 64, 48));
  const ZvHushelTestState& s = state();
  if (c.engineMode < 0) {
    EXPECT_FALSE(w.imageData()->needsPostProcess());
    EXPECT_EQ(s.autoLevelCalls, 0);
    // With no post-processing there is no new mode or level, and comparing them would test
    // leftovers.
    return;
  }
  EXPECT_TRUE(w.imageData()->needsPostProcess());
  ASSERT_GT(s.autoLevelCalls, 0);
  EXPECT_EQ(s.autoLevelMode, c.engineMode);
  EXPECT_EQ(s.autoLevelLevel, c.level);
}

// Red is button 3 but engine mode 4, and blue is button 4 but mode 3. The level depends on both
// choices: normal brightness gives 100 for button 1 and 25 for button 2. RGB does without
// post-processing when brightness is off, yet needs it at Strong.
INSTANTIATE_TEST_SUITE_P(Cases, HushelPostProcess,
                         ::testing::Values(ModeCase{"rgbOff", 0, 0, -1, 0}, ModeCase{"redStrong", 3, 2, 4, 40},
                                           ModeCase{"lumaNormal", 1, 1, 1, 100}, ModeCase{"blueOff", 4, 0, 3, 0},
                                           ModeCase{"colorNormal", 2, 1, 2, 25}, ModeCase{"rgbStrong", 0, 2, 0, 160}),
                         zvtest::ParamName());

TEST_F(HushelWindowTest, AFailedPostProcessingThrowsItsText) {
  hushel::MyMainWindow& w = open(64, 48);
  w.previewModeGroup()->button(1)->setChecked(true);
  // Set after the mode button, so the failure belongs to the update inside the try block.
  state().autoLevelResult = 0;
  try {
    w.imageData()->requestUpdate(QRect(0, 0, 8, 8));
    // Reached when the update returns normally, which would mean that the engine's failure was
    // swallowed.
    ADD_FAILURE() << "no throw";
  } catch (const ZvTextError& e) {
    EXPECT_STREQ(e.what(), "zvRGB2YCbCrAutoLevel error");
  }
}

// ---- thumbnails, presets, start --------------------------------------------------------------

TEST_F(HushelWindowTest, ThumbnailIsTheCentreAndBlackBeyondASmallImage) {
  // The image is smaller than the 240 by 180 thumbnail in both directions, so it is neither
  // cropped nor enlarged.
  hushel::MyMainWindow& w = open(100, 50);
  int d = 4;
  std::unique_ptr<QImage> thumb = w.imageData()->makeThumbImage(240, 180, 1, &d);
  ASSERT_EQ(thumb->size(), QSize(240, 180));
  EXPECT_EQ(thumb->pixel(0, 0), qRgb(0x40, 0x40, 0x40)) << "host pixels from the top-left";
  // The last image pixel; the checks at (100, 0) and (0, 50) take the first ones beyond it to the
  // right and below.
  EXPECT_EQ(thumb->pixel(99, 49), qRgb(0x40, 0x40, 0x40));
  EXPECT_EQ(thumb->pixel(100, 0), qRgb(0, 0, 0)) << "no image there: black";
  EXPECT_EQ(thumb->pixel(239, 179), qRgb(0, 0, 0));
  EXPECT_EQ(thumb->pixel(0, 50), qRgb(0, 0, 0));
}

TEST_F(HushelWindowTest, AThumbnailOfALargeImageIsItsCentreAtFullSize) {
  // The crop starts at ((640 - 240) / 2, (480 - 180) / 2) = (200, 150).
  hushel::MyMainWindow& w = open(640, 480);
  // A marker at the centre crop's top-left corner: (200, 150).
  unsigned char* p = image_->host.data() + std::size_t(150) * image_->rowBytes + 3 * 200;
  // Written after the window is open, so the thumbnail must read the host pixels when it is made
  // and not an earlier copy.
  p[0] = 255;
  int d = 1;
  std::unique_ptr<QImage> thumb = w.imageData()->makeThumbImage(240, 180, 1, &d);
  EXPECT_EQ(thumb->pixel(0, 0), qRgb(255, 0x40, 0x40));
  // The neighbour keeps its grey, so one thumbnail pixel stands for one image pixel, with no
  // blending.
  EXPECT_EQ(thumb->pixel(1, 0), qRgb(0x40, 0x40, 0x40));
  int none = 0;
  // A zero at the pointer is refused with an exception, though the same call with 1 has just
  // succeeded.
  EXPECT_THROW(w.imageData()->makeThumbImage(240, 180, 1, &none), ZvTextError);
}

// A preset as stored and the absolute record the window should hold after applying it.
struct PresetCase {
  const char* name;
  hushel::Record preset;
  hushel::Record expected;
};

// Figures relative to the noise of the image. With the test engine's estimate they come to round
// values, such as 3.5714 to 0.5 for MST and 1.2097 to -0.5 for NGD, while ACC is 0.25 in both
// forms.
hushel::Record relativeExample() {
  hushel::Record r = recordWith({{"MST", 3.5714}, {"NRB", 3.871}, {"NGD", 1.2097}, {"ASN", 6.1988}, {"AHN", 0.7999},
                                 {"ACC", 0.25}});
  // Marks the record as relative; with mode 0 the same figures would be taken as absolute.
  r.mode = 1;
  return r;
}

class HushelPresetApply : public HushelWindowTest, public ::testing::WithParamInterface<PresetCase> {};

TEST_P(HushelPresetApply, RelativePresetsAreMadeAbsolute) {
  const PresetCase& c = GetParam();
  hushel::MyMainWindow& w = open(64, 48);
  ASSERT_TRUE(w.doPreProcessing(false));  // the estimate (0.02, 0.03, 0.03, 0.01, 0.02)
  PresetItem item(hushel::noisePresetSchema());
  item.setRecord(reinterpret_cast<const piParam*>(&c.preset));
  const int before = w.imageData()->history()->undoCount();
  w.applyPreset(&item);
  EXPECT_EQ(current().mode, 0);
  // The relative figures are rounded to four decimals, so the converted values match only to about
  // that precision.
  for (const char* code : {"MST", "NRB", "NGD", "ASN", "AHN", "ACC"})
    EXPECT_NEAR(current().value(code), c.expected.value(code), 1e-4) << code;
  // The whole preset is one undo step, however many parameters it changes.
  EXPECT_EQ(w.imageData()->history()->undoCount(), before + 1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HushelPresetApply,
    ::testing::Values(PresetCase{"absolute", recordWith({{"MST", 0.7}, {"NRB", -0.3}, {"ACC", 0.1}}),
                                 recordWith({{"MST", 0.7}, {"NRB", -0.3}, {"ACC", 0.1}})},
                      PresetCase{"relative", relativeExample(),
                                 recordWith({{"MST", 0.5}, {"NRB", 0.2}, {"NGD", -0.5}, {"ASN", 0.3}, {"AHN", -0.2},
                                             {"ACC", 0.25}})}),
    zvtest::ParamName());

TEST_F(HushelWindowTest, ARelativeStartRecordBecomesAbsoluteForGood) {
  hushel::MyMainWindow& w = open(64, 48, PS_RGB8, relativeExample());
  // Conversion needs the measured noise, so opening the window must leave the record as it came.
  EXPECT_EQ(current().mode, 1) << "unknown noise until the pre-processing";
  ASSERT_TRUE(w.doPreProcessing(false));
  const ZvHushelTestState& s = state();
  EXPECT_EQ(s.estimateCalls, 1);
  EXPECT_EQ(s.estimateImage.data, image_->host.data());
  EXPECT_EQ(s.estimateImage.width, 64);
  EXPECT_EQ(w.noiseEstimate().level[3], 0.01f);
  EXPECT_EQ(current().mode, 0);
  EXPECT_NEAR(current().value("MST"), 0.5, 1e-4);
  // The slider has to move along with the record, or it would still show the relative figure.
  EXPECT_NEAR(w.paramPanel()->slider(QStringLiteral("MST"))->value(), 0.5, 1e-4);
  // The history starts from the absolute record: a change and its undo come back to it.
  ZvSlider* grain = w.paramPanel()->slider(QStringLiteral("AAG"));
  grain->setDoubleValue(0.3);
  emit grain->sliderChanged(grain);
  // Goes back to the first entry of the history. Had that been stored before the conversion, mode
  // 1 and the relative strength would come back here.
  w.undoButton()->click();
  EXPECT_EQ(current().mode, 0);
  EXPECT_NEAR(current().value("MST"), 0.5, 1e-4);
}

TEST_F(HushelWindowTest, AnImageTheEngineCannotMeasureKeepsTheDefaultEstimate) {
  // Must be set before pre-processing, which is when the estimate is asked for.
  state().estimateResult = 0;
  hushel::MyMainWindow& w = open(64, 48);
  // A failed measurement does not end the start: the window goes on with the small default levels
  // checked below.
  EXPECT_TRUE(w.doPreProcessing(false));
  EXPECT_EQ(w.noiseEstimate().level[0], 1e-5f);
  EXPECT_EQ(w.noiseEstimate().level[5], 0.3f);
}

TEST_F(HushelWindowTest, InteractiveStartShowsTwoHundredPercent) {
  hushel::MyMainWindow& w = open(800, 600);
  show();
  // Showing the window may already have run previews, so the count starts again here.
  state().calls = 0;
  ASSERT_TRUE(w.doPreProcessing(true));
  EXPECT_NEAR(w.imageWidget()->scale(), 2.0, 1e-9);
  EXPECT_EQ(w.zoomLabel()->text(), QStringLiteral("200.0%"));
  // At least one and not exactly one, since the number of preview passes is not what this test
  // settles.
  EXPECT_GE(state().calls, 1) << "the first preview ran";
  EXPECT_GE(state().displayCalls, 1);
}

// The snapshot button's caption grows with its number.
TEST_F(HushelWindowTest, TheSnapshotCaptionStaysWhole) {
  hushel::MyMainWindow& w = open(400, 300);
  w.show();
  // Waits until the window is on screen, so that the captions are measured in widgets with their
  // final layout.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  // Twelve captures give the caption a second digit, the longer text that has to fit.
  for (int i = 0; i < 12; ++i) w.snapButton()->click();
  ASSERT_EQ(w.snapButton()->text(), QStringLiteral("Snap-12"));
  EXPECT_EQ(zvtest::findings(zvtest::cutCaptions(&w)), "");
}

}  // namespace
