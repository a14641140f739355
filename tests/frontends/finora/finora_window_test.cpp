// The detail program on the offscreen platform with a recording engine library of the
// same exports: the decomposition's arguments and outcomes (cancel is quiet, failures are
// errors), the rendering's argument mapping, and the panel: record table, Reset All,
// random records, preset formats, the deblur zoom rule and the resize delay. What every
// product's window does, previews of regions among it, is in
// tests/frontends/product_window_test.cpp.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLibrary>
#include <QProgressDialog>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "frontends/finora/finora_window.h"
#include "tests/frontends/finora/finora_test_engine.h"
#include "tests/support/param_names.h"
#include "tests/support/product_window.h"
#include "ui/param_history.h"
#include "ui/preset_item.h"
#include "ui/zv_app.h"
#include "ui/zv_errors.h"
#include "ui/zv_header_button.h"
#include "ui/zv_image.h"
#include "ui/zv_slider.h"

namespace {

// Built from the product's own engine spec, with the recording library named in place of the real
// one.
ZvEngineSpec finoraTestSpec() {
  return zvtest::recordingEngineSpec(finora::detailEngineSpec(), kFinoraTestEngine.library);
}

// A reference into the loaded library itself: writing through it sets the next answers, reading it
// shows what the window passed.
ZvFinoraTestState& state() { return zvtest::recordedState<ZvFinoraTestState>(kFinoraTestEngine); }

class FinoraWindowTest : public zvtest::WindowFixture<finora::MyMainWindow> {
protected:
  // The state is static in the library and outlives a window, so the counts must go back to zero
  // along with the answers; otherwise a test expecting exactly one call would see those of an
  // earlier one.
  void resetEngine() override { state() = finoraGoodRun(); }
  ZvEngineSpec engineSpec() const override { return finoraTestSpec(); }
  // The record's values become the settings the window opens with, so a test can put a value out
  // of range there without going through a slider.
  finora::MyMainWindow& open(int w, int h, int pixelType = PS_RGB8,
                             const finora::Record& r = finora::Record::defaults()) {
    return openOn(std::make_unique<zvtest::HostTestImage>(w, h, pixelType), r.values);
  }
};

// ---- pre-processing ----------------------------------------------------------------------

TEST_F(FinoraWindowTest, TheDecompositionGetsTheProgramsArguments) {
  finora::MyMainWindow& w = open(64, 48);
  ASSERT_TRUE(w.doPreProcessing(false));
  const ZvFinoraTestState& s = state();
  EXPECT_EQ(s.createCalls, 1);
  // The window hands over no allocator of its own, only the progress callback.
  EXPECT_EQ(s.createCallbacks.alloc, nullptr);
  EXPECT_EQ(s.createCallbacks.free, nullptr);
  EXPECT_EQ(s.createCallbacks.allocUser, nullptr);
  EXPECT_EQ(s.createCallbacks.progress, &finora::preProcProgressProc);
  // The cast matters: with several base classes the PreProcessProgress part can lie at another
  // address than the window, and a void pointer may only be turned back into the type it was made
  // from.
  EXPECT_EQ(s.createCallbacks.progressUser, static_cast<finora::PreProcessProgress*>(&w));
  EXPECT_EQ(s.createImage.type, PS_RGB8);
  // The engine gets the host's pixels themselves, not a copy.
  EXPECT_EQ(s.createImage.data, image_->host.data());
  EXPECT_EQ(s.createImage.rowBytes, image_->rowBytes);
  EXPECT_EQ(s.createImage.width, 64);
  EXPECT_EQ(s.createImage.height, 48);
  EXPECT_EQ(s.reserved, 0);
  EXPECT_EQ(s.lambda[0], 0.1f);
  EXPECT_EQ(s.lambda[1], 0.6f);
  EXPECT_EQ(s.lambda[2], 3.2f);
  // The three sizes differ in lambda and overlap but share one alpha.
  for (float a : s.alpha) EXPECT_EQ(a, 1.2f);
  EXPECT_EQ(s.blockSize, 384);
  EXPECT_EQ(s.overlap[0], 0.1f);
  EXPECT_EQ(s.overlap[1], 0.17f);
  EXPECT_EQ(s.overlap[2], 0.3f);
  EXPECT_EQ(w.preProcessDialog(), nullptr) << "the dialog goes once done reaches the total";
}

struct CreateOutcome {
  const char* name;
  int status;
  // False for an outcome that ends quietly with a false return and result code 1.
  bool throws;
};

class FinoraCreateOutcome : public FinoraWindowTest, public ::testing::WithParamInterface<CreateOutcome> {};

// A cancel ends the run quietly with result 1; a failure or a busy engine is an error
// the host receives with "zvFinoraCreate fails".
TEST_P(FinoraCreateOutcome, CancelIsQuietFailuresThrow) {
  state().createStatus = GetParam().status;
  finora::MyMainWindow& w = open(40, 30);
  clearBoxes();  // the build tree has no presets folder: its notice is not what is tested
  if (GetParam().throws) {
    // A try block rather than EXPECT_THROW, because the text is checked as well; the failure after
    // the call catches a run that returns without throwing.
    try {
      w.doPreProcessing(false);
      ADD_FAILURE() << "no throw";
    } catch (const ZvTextError& e) {
      EXPECT_STREQ(e.what(), "zvFinoraCreate fails");
    }
  } else {
    EXPECT_FALSE(w.doPreProcessing(false));
    // Result 1 tells a cancel apart from the 0 that OK leaves.
    EXPECT_EQ(w.resultCode(), 1);
    EXPECT_TRUE(shownBoxes().empty());
  }
}

// Of these statuses only -2 is quiet. The busy case has status 0, which must not be taken for
// success: the engine pointer is null there too.
INSTANTIATE_TEST_SUITE_P(Statuses, FinoraCreateOutcome,
                         ::testing::Values(CreateOutcome{"cancelled", -2, false},
                                           CreateOutcome{"notAllocated", -1, true},
                                           CreateOutcome{"hostBuffer", -900, true},
                                           CreateOutcome{"otherFailure", -1000, true},
                                           CreateOutcome{"busy", 0, true}),
                         zvtest::ParamName());

// What the keyboard and the mouse do to the "analyzing" box while the decomposition runs:
// Return, with or without Ctrl, never cancels (a user pressing it to apply the settings
// would lose the run); Esc and a click on Cancel do.
struct AnalyzingKeyCase {
  const char* name;
  Qt::Key key;  // Qt::Key_unknown: a mouse click on Cancel
  Qt::KeyboardModifiers modifiers;
  bool cancels;
};

class FinoraAnalyzingBox : public FinoraWindowTest, public ::testing::WithParamInterface<AnalyzingKeyCase> {};

// The test plays the engine's part and makes the reports itself: the first opens the box, the key
// or click falls between two reports, and the next report's return value tells the engine whether
// to go on. A cancel therefore takes effect at the following report, not at the moment of the key.
TEST_P(FinoraAnalyzingBox, OnlyEscapeOrAClickOnCancelStopsTheRun) {
  const AnalyzingKeyCase& c = GetParam();
  finora::MyMainWindow& w = open(40, 30);
  clearBoxes();
  ASSERT_EQ(w.showPreProcessProgress(0, 4, true), 1);
  QProgressDialog* d = w.preProcessDialog();
  ASSERT_NE(d, nullptr);
  // A key goes to the widget with the focus, which is settled only once the box is on screen and
  // active; without the wait the result would depend on timing.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(d));
  d->activateWindow();
  QPushButton* cancel = d->findChild<QPushButton*>();
  ASSERT_NE(cancel, nullptr);
  EXPECT_EQ(cancel->text(), QStringLiteral("Cancel"));
  if (c.key == Qt::Key_unknown) {
    QTest::mouseClick(cancel, Qt::LeftButton);
  } else {
    // Where the focus is, as a user meets the box.
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : d;
    QTest::keyClick(target, c.key, c.modifiers);
  }
  // 0 asks the engine to stop, 1 lets it continue.
  EXPECT_EQ(w.showPreProcessProgress(1, 4, true), c.cancels ? 0 : 1);
  // A cancelled box is gone after that report, while one that goes on stays open.
  EXPECT_EQ(w.preProcessDialog() == nullptr, c.cancels);
  if (!c.cancels) {
    // Reaching the total closes the box, so a run that was not cancelled leaves none behind.
    EXPECT_EQ(w.showPreProcessProgress(4, 4, true), 1);
  }
}

// Return and the keypad's Enter are different keys in Qt, and the latter arrives with
// KeypadModifier, so each is tried with and without Ctrl.
INSTANTIATE_TEST_SUITE_P(
    Keys, FinoraAnalyzingBox,
    ::testing::Values(AnalyzingKeyCase{"returnKey", Qt::Key_Return, Qt::NoModifier, false},
                      AnalyzingKeyCase{"ctrlReturn", Qt::Key_Return, Qt::ControlModifier, false},
                      AnalyzingKeyCase{"enterKey", Qt::Key_Enter, Qt::KeypadModifier, false},
                      AnalyzingKeyCase{"ctrlEnter", Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier, false},
                      AnalyzingKeyCase{"escape", Qt::Key_Escape, Qt::NoModifier, true},
                      AnalyzingKeyCase{"clickOnCancel", Qt::Key_unknown, Qt::NoModifier, true}),
    zvtest::ParamName());

TEST_F(FinoraWindowTest, CancelInThePreProcessingDialogEndsWithResultOne) {
  finora::MyMainWindow& w = open(40, 30);
  clearBoxes();  // the build tree has no presets folder: its notice is not what is tested
  // The first report opens the dialog; cancel it before the next report.
  QTimer::singleShot(0, [&w] {
    // The box may not exist when the timer fires, hence the check.
    if (QProgressDialog* d = w.preProcessDialog()) d->cancel();
  });
  EXPECT_EQ(w.showPreProcessProgress(0, 2, true), 1);
  ASSERT_NE(w.preProcessDialog(), nullptr);
  EXPECT_EQ(w.preProcessDialog()->windowTitle(), QStringLiteral("Zelvo Plug-in Pre-processing"));
  EXPECT_EQ(w.preProcessDialog()->labelText(), QStringLiteral("The plug-in is analyzing the image ..."));
  EXPECT_EQ(w.preProcessDialog()->width(), 480);
  // Cancels directly, so that the 0 expected from the next report does not depend on when the
  // zero-delay timer got its turn.
  w.preProcessDialog()->cancel();
  EXPECT_EQ(w.showPreProcessProgress(1, 2, true), 0);
  EXPECT_EQ(w.preProcessDialog(), nullptr);
  // Through the engine: a cancelled decomposition gives the quiet result.
  state() = finoraGoodRun();
  // Here nobody touches a dialog: the engine's own -2 must lead to the same quiet end.
  state().createStatus = -2;
  EXPECT_FALSE(w.doPreProcessing(false));
  EXPECT_EQ(w.resultCode(), 1);
  EXPECT_TRUE(shownBoxes().empty());
}

// ---- rendering ----------------------------------------------------------------------------

struct MappingCase {
  const char* name;
  const char* code;
  double value;
  // What the engine must receive. A case names one code, and the arguments it does not touch stay
  // at their defaults: hue 0, radius 0.85 and no iterations.
  float hue;
  float radius;
  int iterations;
};

class FinoraProcMapping : public FinoraWindowTest, public ::testing::WithParamInterface<MappingCase> {};

// Follows a setting through the whole window: the record is given at opening, the decomposition
// supplies the engine handle, and OK renders. The decomposition must come first, since the
// recording engine refuses a call without its handle.
TEST_P(FinoraProcMapping, ReachesTheEngine) {
  const MappingCase& c = GetParam();
  finora::Record r = finora::Record::defaults();
  r.setValue(c.code, c.value);
  finora::MyMainWindow& w = open(40, 30, PS_RGB8, r);
  ASSERT_TRUE(w.doPreProcessing(false));
  w.okClicked();
  const ZvFinoraTestState& s = state();
  // OK renders once, and nothing before it has rendered; a second call would also overwrite the
  // recorded arguments.
  ASSERT_EQ(s.procCalls, 1);
  EXPECT_EQ(s.hue, c.hue);
  EXPECT_EQ(s.deblurRadius, c.radius);
  EXPECT_EQ(s.deblurIterations, c.iterations);
  EXPECT_EQ(s.procRect.width, 40);
  // The full width at decimation 1: the final result is rendered at full size, not at a reduced
  // one.
  EXPECT_EQ(s.procRect.decimation, 1);
  EXPECT_EQ(s.procImage.data, image_->host.data()) << "OK writes into the host pixels";
  EXPECT_EQ(w.resultCode(), 0);
}

// The arithmetic is that of the record: 0.04 * 20 is 0.8 and is cut to 0 iterations, a radius of 5
// stops at 2, and a hue of 1 becomes 0.2.
INSTANTIATE_TEST_SUITE_P(Cases, FinoraProcMapping,
                         ::testing::Values(MappingCase{"strengthOne", "DI", 1.0, 0.0f, 0.85f, 20},
                                           MappingCase{"strengthSmall", "DI", 0.04, 0.0f, 0.85f, 0},
                                           MappingCase{"radiusFive", "DR", 5.0, 0.0f, 2.0f, 0},
                                           MappingCase{"hueOne", "HUE", 1.0, float(0.2), 0.85f, 0},
                                           MappingCase{"hueMinusOne", "HUE", -1.0, float(-0.2), 0.85f, 0}),
                         zvtest::ParamName());

// ---- panel --------------------------------------------------------------------------------

// The sections at first start are the front-ends' table's.
TEST_F(FinoraWindowTest, TheRadiusSliderExplainsItself) {
  finora::MyMainWindow& w = open(64, 48);
  EXPECT_EQ(w.paramPanel()->slider(QStringLiteral("DR"))->toolTip(), QStringLiteral("Increase of decrease the radius of the blur."));
}

TEST_F(FinoraWindowTest, ResetAllGivesTheDefaultsAndOneHistoryEntry) {
  finora::Record r;
  // 0.5 is the default of no slot, so a slot the reset leaves out keeps a wrong value and is
  // found.
  for (double& v : r.values) v = 0.5;
  finora::MyMainWindow& w = open(64, 48, PS_RGB8, r);
  const int before = w.imageData()->history()->undoCount();
  w.paramPanel()->doResetAll();
  const auto* values = reinterpret_cast<const double*>(w.currentParams());
  // Slot 14 is DR, the only one with a default other than zero.
  for (int i = 0; i < finora::kParamCount; ++i) EXPECT_EQ(values[i], i == 14 ? 0.85 : 0.0) << i;
  // The whole reset is one undo step, not one for each slider it moves.
  EXPECT_EQ(w.imageData()->history()->undoCount(), before + 1);
}

TEST(FinoraRandom, RecordsStayInTheirRangesWithTwoDecimals) {
  // The seed is the only input, so a failing record can be made again from the number in the
  // message.
  for (std::uint32_t seed = 0; seed < 1000; ++seed) {
    finora::Record r;
    finora::makeRandomParams(&r, seed);
    for (int i = 0; i < finora::kParamCount; ++i) {
      const double v = r.values[i];
      // Slots 13 and 14, the deblur strength and radius, are not drawn at random but keep their
      // defaults.
      if (i == 13) {
        ASSERT_EQ(v, 0.0);
      } else if (i == 14) {
        // The default again, as an exact value and not merely one within the slider's range.
        ASSERT_EQ(v, 0.85);
      } else if (i == 11 || i == 12) {
        // Slots 11 and 12, LSD and LHT, have no negative side; the remaining slots run from -0.99
        // to 1.
        ASSERT_GE(v, 0.0);
        ASSERT_LE(v, 1.0);
      } else {
        ASSERT_GE(v, -0.99) << seed << " " << i;
        ASSERT_LE(v, 1.0);
      }
      // A tolerance is needed because two decimals are rarely exact in binary: 0.29 * 100 comes
      // out slightly below 29.
      ASSERT_NEAR(v * 100, std::round(v * 100), 1e-9) << v;
    }
  }
}

// A preset of format 1 gets the default deblur strength and radius whatever its record holds,
// while format 2 is taken as stored. The value 0.3 differs from both defaults, so the two outcomes
// cannot be confused.
TEST_F(FinoraWindowTest, PresetFormatOneForcesTheDeblurSettings) {
  finora::MyMainWindow& w = open(64, 48);
  for (int format : {1, 2}) {
    PresetItem item(finora::detailPresetSchema());
    finora::Record r;
    for (double& v : r.values) v = 0.3;
    item.setRecord(reinterpret_cast<const piParam*>(r.values));
    item.format = format;
    w.applyPreset(&item);
    const auto* values = reinterpret_cast<const double*>(w.currentParams());
    EXPECT_EQ(values[13], format == 1 ? 0.0 : 0.3) << format;
    EXPECT_EQ(values[14], format == 1 ? 0.85 : 0.3) << format;
    // The other settings come through in either format; slot 0 stands for them.
    EXPECT_EQ(values[0], 0.3);
  }
}

TEST_F(FinoraWindowTest, DeblurSlidersNeedMoreThanHalfSize) {
  finora::MyMainWindow& w = open(64, 48);
  finora::ParamPanel* p = w.paramPanel();
  // The limit itself is excluded: at exactly 0.5 the sliders are off and the warning shows, at
  // 0.51 both turn round.
  p->setPreviewScale(0.5);
  EXPECT_FALSE(p->slider(QStringLiteral("DI"))->isEnabled());
  EXPECT_FALSE(p->slider(QStringLiteral("DR"))->isEnabled());
  // isHidden() reports the label's own state even while the window is not on screen, where
  // isVisible() would be false in both cases.
  EXPECT_FALSE(p->warningLabel()->isHidden());
  p->setPreviewScale(0.51);
  EXPECT_TRUE(p->slider(QStringLiteral("DI"))->isEnabled());
  EXPECT_TRUE(p->slider(QStringLiteral("DR"))->isEnabled());
  EXPECT_TRUE(p->warningLabel()->isHidden());
}

TEST_F(FinoraWindowTest, AResizeRefreshesAfterOneAndAHalfSeconds) {
  finora::MyMainWindow& w = open(400, 300);
  ASSERT_TRUE(w.doPreProcessing(false));
  show();
  QTest::qWait(1700);  // the resizes of showing the window have run their course
  // Showing the window can cause refreshes of its own, so the count is taken after they are over
  // and only a rise above it matters.
  const int before = w.viewChangeRuns();
  w.resize(900, 700);
  // 1 s lies well before the delay of 1.5 s, so a refresh seen now would have come too early.
  QTest::qWait(1000);
  EXPECT_EQ(w.viewChangeRuns(), before) << "not yet refreshed after 1 s";
  // Waits up to 1.5 s more, 2.5 s after the resize in all, which leaves a slow machine about a
  // second beyond the delay; it returns as soon as the refresh has run.
  EXPECT_TRUE(QTest::qWaitFor([&] { return w.viewChangeRuns() > before; }, 1500));
}

}  // namespace
