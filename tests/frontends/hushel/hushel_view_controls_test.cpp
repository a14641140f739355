// The noise window's view controls on the offscreen platform, with simulated clicks and
// keys: parameter snapshots and their interplay with undo, whole-number zoom and its
// label, the preview modes (view only, never the record or the result), the view switch
// while Space and a mouse button are held together, and the keys whatever the modifiers.
#include <functional>

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QToolButton>

#include "hushel_window_support.h"
#include "tests/support/param_names.h"
#include "ui/param_history.h"
#include "ui/zv_header_button.h"
#include "ui/zv_image.h"
#include "ui/zv_slider.h"

namespace {

using namespace hushel_test;

// Works the window's snapshots, zoom, preview modes, view switch and keys through its own widgets,
// then reads the outcome from the window's accessors and the recording engine's state. Tests open
// their window through the shared fixture, and the fixtures derived from it add helpers for one
// group of controls. The parameterised tests at the end run tables of steps or keys through one
// body. Where a count matters, it is taken just before the action, so that earlier set-up does not
// disturb it.
class HushelSnapshots : public HushelWindowTest {
protected:
  // Moves a slider as the user does: value, then its announcement.
  void slide(const char* code, double v) {
    ZvSlider* s = window_->paramPanel()->slider(QLatin1String(code));
    // The value goes in before the signal, since a slot that reads the slider on sliderChanged
    // would otherwise see the old one.
    s->setDoubleValue(v);
    emit s->sliderChanged(s);
  }
  void expectButtons(bool snap, bool prev, bool next, const char* caption, int line) {
    // Adds the caller's line to a failure, because the checks below sit on the same lines for
    // every caller.
    SCOPED_TRACE(line);
    EXPECT_EQ(window_->snapButton()->isEnabled(), snap);
    EXPECT_EQ(window_->prevSnapButton()->isEnabled(), prev);
    EXPECT_EQ(window_->nextSnapButton()->isEnabled(), next);
    EXPECT_EQ(window_->snapButton()->text(), QLatin1String(caption));
  }
  double strength() const { return current().value("MST"); }
};

TEST_F(HushelSnapshots, ButtonStatesThroughCapturesAndRecalls) {
  hushel::MyMainWindow& w = open(64, 48);
  expectButtons(true, false, false, "Snap", __LINE__);
  for (int i = 1; i <= 3; ++i) {
    // Strengths 0.1, 0.2 and 0.3 make each snapshot recognisable when it is recalled.
    slide("MST", 0.1 * i);
    w.snapButton()->click();
  }
  expectButtons(true, true, false, "Snap-3", __LINE__);
  // Recall moves the index from 2 to 1, and the caption shows the index plus one, hence Snap-2.
  w.prevSnapButton()->click();
  expectButtons(true, true, true, "Snap-2", __LINE__);
  EXPECT_NEAR(strength(), 0.2, 1e-12);
  w.prevSnapButton()->click();
  expectButtons(true, false, true, "Snap-1", __LINE__);
  EXPECT_NEAR(strength(), 0.1, 1e-12);
  EXPECT_EQ(w.snapIndex(), 0);
  w.nextSnapButton()->click();
  expectButtons(true, true, true, "Snap-2", __LINE__);
  w.nextSnapButton()->click();
  expectButtons(true, true, false, "Snap-3", __LINE__);
  EXPECT_NEAR(strength(), 0.3, 1e-12);
  // A capture after recalls appends and becomes current, whatever the index was.
  w.prevSnapButton()->click();
  // The index is 1 here. The capture still lands at index 3, so the later entry with 0.3 is not
  // cut off as a redo branch would be.
  slide("MST", 0.9);
  w.snapButton()->click();
  EXPECT_EQ(w.snapshots().size(), 4);
  EXPECT_EQ(w.snapIndex(), 3);
  expectButtons(true, true, false, "Snap-4", __LINE__);
  EXPECT_NEAR(w.snapshots()[1].value("MST"), 0.2, 1e-12) << "entries are never changed";
}

TEST_F(HushelSnapshots, TheNinetyNinthCaptureDisablesSnapAndSThenDoesNothing) {
  hushel::MyMainWindow& w = open(64, 48);
  // No parameter changes between these clicks, yet each adds an entry: equal records are not
  // merged.
  for (int i = 0; i < 98; ++i) w.snapButton()->click();
  expectButtons(true, true, false, "Snap-98", __LINE__);
  QTest::keyClick(&w, Qt::Key_S);
  expectButtons(false, true, false, "Snap-99", __LINE__);
  QTest::keyClick(&w, Qt::Key_S);
  EXPECT_EQ(w.snapshots().size(), hushel::kMaxSnapshots);
  // From index 98, 98 steps reach index 0. Snap stays disabled on the way, because the limit is on
  // the number of entries and not on the current index.
  for (int i = 0; i < 98; ++i) w.prevSnapButton()->click();
  expectButtons(false, false, true, "Snap-1", __LINE__);
  for (int i = 0; i < 98; ++i) w.nextSnapButton()->click();
  expectButtons(false, true, false, "Snap-99", __LINE__);
}

TEST_F(HushelSnapshots, WithOneSnapshotPrevReappliesItAsAnUndoStepEachTime) {
  hushel::MyMainWindow& w = open(64, 48);
  slide("MST", 0.4);
  w.snapButton()->click();
  slide("MST", 0.8);
  ParamHistory* history = w.imageData()->history();
  // Read after both slides, so the difference counts the recalls alone.
  const int before = history->undoCount();
  QSignalSpy params(&w, &ZvMainWindow::paramsChanged);
  // In the second round the strength is already 0.4, and the recall must still push an undo step
  // and announce a change.
  for (int i = 1; i <= 2; ++i) {
    w.prevSnapButton()->click();
    EXPECT_NEAR(strength(), 0.4, 1e-12);
    EXPECT_EQ(history->undoCount(), before + i);
    // Previous stays enabled at index 0 while there is a single snapshot; with three, index 0
    // disables it.
    expectButtons(true, true, false, "Snap-1", __LINE__);
  }
  EXPECT_EQ(params.count(), 2) << "each recall is processed";
}

TEST_F(HushelSnapshots, UndoAfterARecallReturnsAndLeavesTheIndex) {
  hushel::MyMainWindow& w = open(64, 48);
  slide("MST", 0.2);
  w.snapButton()->click();
  slide("MST", 0.6);
  w.snapButton()->click();
  // 0.7 is in no snapshot, so getting it back after the recall proves that undo restores the
  // parameters and does not step through the snapshots.
  slide("MST", 0.7);
  w.prevSnapButton()->click();
  EXPECT_NEAR(strength(), 0.2, 1e-12);
  ASSERT_TRUE(w.undoButton()->isEnabled());
  w.undoButton()->click();
  EXPECT_NEAR(strength(), 0.7, 1e-12) << "the parameters before the recall";
  // The index still names snapshot 0 although the parameters no longer match it: undo and redo
  // move the parameters and leave the index alone.
  EXPECT_EQ(w.snapIndex(), 0);
  w.redoButton()->click();
  EXPECT_NEAR(strength(), 0.2, 1e-12);
  EXPECT_EQ(w.snapIndex(), 0);
}

// ---- zoom ------------------------------------------------------------------------------------

class HushelZoom : public HushelWindowTest {
protected:
  // A window whose view fits the image at 0.37: its width sets the fit.
  hushel::MyMainWindow& openAtFit(double fit) {
    // This first window serves to measure the view, whose size decides how wide the real test
    // image must be.
    open(200, 100);
    show();
    const int viewWidth = window_->imageWidget()->width();
    const int viewHeight = window_->imageWidget()->height();
    window_.reset();
    // Rounds to the nearest pixel: a view 800 wide at 0.37 gives 2162.16, so 2162, and the fit is
    // then 0.37003, within the tolerance of 5e-4 used below.
    const int w = int(viewWidth / fit + 0.5);
    // A quarter of the height that would fill the view, so the width alone limits the fit; the
    // lower bound of 1 keeps the image from being empty.
    hushel::MyMainWindow& win = open(w, std::max(1, int(viewHeight / fit / 4)));
    show();
    win.zoomFit();
    return win;
  }
  double scale() const { return window_->imageWidget()->scale(); }
  void expectZoomButtons(bool out, bool in, bool hundred, int line) {
    SCOPED_TRACE(line);
    EXPECT_EQ(window_->zoomOutButton()->isEnabled(), out);
    EXPECT_EQ(window_->zoomInButton()->isEnabled(), in);
    EXPECT_EQ(window_->zoom100Button()->isEnabled(), hundred);
  }
};

TEST_F(HushelZoom, WholeStepsFromTheFitAndBack) {
  hushel::MyMainWindow& w = openAtFit(0.37);
  EXPECT_NEAR(scale(), 0.37, 5e-4);
  // Calls the timer's handler directly, so the label can be read without waiting for the timer.
  w.handleResizeTimerEvent();
  // The leading space pads the text to the six characters of "100.0%".
  EXPECT_EQ(w.zoomLabel()->text(), QStringLiteral(" 37.0%"));
  expectZoomButtons(false, true, true, __LINE__);
  // The first step from 0.37 lands on 1.0 and not on 1.37; after that each step adds one.
  for (double expected : {1.0, 2.0, 3.0, 4.0}) {
    w.zoomIn();
    EXPECT_DOUBLE_EQ(scale(), expected);
  }
  expectZoomButtons(true, false, true, __LINE__);
  // 4.0 is the ceiling here: the button is already disabled, and a direct call must leave the
  // scale alone too.
  w.zoomIn();
  EXPECT_DOUBLE_EQ(scale(), 4.0);
  // The repeated 1.0 is deliberate: zooming out stops at 100 % and does not go back to the smaller
  // fit.
  for (double expected : {3.0, 2.0, 1.0, 1.0}) {
    w.zoomOut();
    EXPECT_DOUBLE_EQ(scale(), expected);
  }
  EXPECT_EQ(w.zoomLabel()->text(), QStringLiteral("100.0%"));
  expectZoomButtons(false, true, false, __LINE__);
  QTest::keyClick(&w, Qt::Key_Minus);
  EXPECT_DOUBLE_EQ(scale(), 1.0) << "- does nothing at 100 %";
  w.zoomIn();
  EXPECT_EQ(w.zoomLabel()->text(), QStringLiteral("200.0%"));
}

TEST_F(HushelZoom, PlusAndEqualsBothZoomIn) {
  hushel::MyMainWindow& w = openAtFit(0.37);
  // Both characters share a key on common keyboard layouts, so zooming in must not depend on
  // Shift.
  QTest::keyClick(&w, Qt::Key_Plus);
  EXPECT_DOUBLE_EQ(scale(), 1.0);
  QTest::keyClick(&w, Qt::Key_Equal);
  EXPECT_DOUBLE_EQ(scale(), 2.0);
}

TEST(HushelZoomSteps, EnablingAroundTheThresholds) {
  // The step rules alone: in to 1 from below, out to 1 from below 2.
  EXPECT_EQ(ZvImage::wholeZoomInScale(0.37), 1.0);
  EXPECT_EQ(ZvImage::wholeZoomInScale(1.0), 2.0);
  // Adds one and does not round up to 3, so a broken scale above 1 keeps its fraction.
  EXPECT_EQ(ZvImage::wholeZoomInScale(2.5), 3.5);
  // 1.5 - 1 would be 0.5, so the step is held at 1.
  EXPECT_EQ(ZvImage::wholeZoomOutScale(1.5), 1.0);
  EXPECT_EQ(ZvImage::wholeZoomOutScale(3.0), 2.0);
}

// ---- preview modes -----------------------------------------------------------------------------

TEST_F(HushelWindowTest, ClickingTheCheckedModeEmitsNothing) {
  hushel::MyMainWindow& w = open(64, 48);
  QSignalSpy modes(&w, &hushel::MyMainWindow::previewModeChanged);
  // Button 0 is the checked one in both groups of a new window, so these clicks change nothing.
  w.previewModeGroup()->button(0)->click();
  w.brightnessGroup()->button(0)->click();
  EXPECT_EQ(modes.count(), 0);
  w.previewModeGroup()->button(3)->click();
  w.previewModeGroup()->button(3)->click();
  EXPECT_EQ(modes.count(), 1);
  EXPECT_EQ(w.previewMode(), 3);
}

TEST_F(HushelWindowTest, AModeChosenInTheOriginalViewChangesTheOriginalToo) {
  hushel::MyMainWindow& w = open(64, 48);
  ASSERT_TRUE(w.doPreProcessing(false));
  w.originalButton()->click();
  ASSERT_EQ(w.viewMode(), 0);
  // Taken in the original view before a mode is chosen. Its red and green differ, so equal
  // channels afterwards can only come from the mode.
  const QRgb before = w.imageData()->viewImage()->pixel(10, 10);
  EXPECT_NE(qRed(before), qGreen(before)) << "the display image is coloured";
  w.previewModeGroup()->button(1)->click();  // Luma: the test engine greys the view
  const QRgb after = w.imageData()->viewImage()->pixel(10, 10);
  EXPECT_EQ(qRed(after), qGreen(after));
  EXPECT_EQ(qBlue(after), qGreen(after));
  EXPECT_EQ(state().autoLevelMode, 1);
}

TEST_F(HushelWindowTest, ModesNeverChangeTheRecordOrTheResult) {
  const hushel::Record start = recordWith({{"MST", 0.6}, {"ACC", 0.3}});
  hushel::MyMainWindow& w = open(40, 30, PS_RGB8, start);
  ASSERT_TRUE(w.doPreProcessing(false));
  // Pre-processing may have pushed steps of its own, so the later comparison is with this count
  // and not with zero.
  const int pushes = w.imageData()->history()->undoCount();
  for (int id : {1, 2, 3, 4}) w.previewModeGroup()->button(id)->click();
  for (int id : {1, 2}) w.brightnessGroup()->button(id)->click();
  // Compares whole records byte by byte, so a change in a field the test does not name shows up as
  // well.
  EXPECT_EQ(std::memcmp(&w.record(), &start, sizeof start), 0);
  EXPECT_EQ(w.imageData()->history()->undoCount(), pushes);
  w.okClicked();
  // The expected value is worked out from the start record, so a mode that leaked into the
  // engine's arguments would show here.
  EXPECT_EQ(state().levels[0], hushel::engineArgumentsFor(start).levels[0]);
  EXPECT_EQ(state().medianMode, hushel::engineArgumentsFor(start).medianMode);
  // The host image holds the engine's result alone (the test engine inverts 0x40).
  EXPECT_EQ(image_->host[0], 255 - 0x40);
}

// ---- view switch guard ---------------------------------------------------------------------------

enum class Hold { SpaceDown, SpaceUp, MouseDown, MouseUp };

// One order of presses and releases. Both lists must have the same length, as the test reads
// viewAfter at each step's index; 0 is the original and 1 the preview.
struct GuardCase {
  const char* name;
  std::vector<Hold> steps;
  std::vector<int> viewAfter;  // the view mode after each step
};

class HushelViewGuard : public HushelWindowTest, public ::testing::WithParamInterface<GuardCase> {};

TEST_P(HushelViewGuard, TheOriginalStaysUntilBothHoldsEnd) {
  hushel::MyMainWindow& w = open(400, 300);
  show();
  ASSERT_TRUE(w.doPreProcessing(false));
  testApp().setMainWindow(&w);
  ZvImage* image = w.imageWidget();
  // Press and release use the same point, so the pointer does not move between them.
  const QPoint inside = image->rect().center();
  const GuardCase& c = GetParam();
  for (std::size_t i = 0; i < c.steps.size(); ++i) {
    switch (c.steps[i]) {
      case Hold::SpaceDown: QTest::keyPress(&w, Qt::Key_Space); break;
      case Hold::SpaceUp: QTest::keyRelease(&w, Qt::Key_Space); break;
      case Hold::MouseDown: QTest::mousePress(image, Qt::LeftButton, Qt::NoModifier, inside); break;
      case Hold::MouseUp: QTest::mouseRelease(image, Qt::LeftButton, Qt::NoModifier, inside); break;
    }
    EXPECT_EQ(w.viewMode(), c.viewAfter[i]) << "after step " << i;
    // The button must follow the view, or the window would show one picture and mark the other.
    EXPECT_EQ(w.previewButton()->isChecked(), c.viewAfter[i] == 1) << "after step " << i;
  }
  // A hold left set after its release would keep a later sequence in the original view, even if
  // the view looks right now.
  EXPECT_FALSE(w.spaceHeld());
  EXPECT_FALSE(w.mouseOriginal());
}

// In the first two sequences the second hold begins and ends inside the first. The view therefore
// stays 0 after step 2, the inner release, and returns to 1 at step 3.
INSTANTIATE_TEST_SUITE_P(
    Sequences, HushelViewGuard,
    ::testing::Values(
        GuardCase{"spaceFirst", {Hold::SpaceDown, Hold::MouseDown, Hold::MouseUp, Hold::SpaceUp}, {0, 0, 0, 1}},
        GuardCase{"mouseFirst", {Hold::MouseDown, Hold::SpaceDown, Hold::SpaceUp, Hold::MouseUp}, {0, 0, 0, 1}},
        GuardCase{"spaceAlone", {Hold::SpaceDown, Hold::SpaceUp}, {0, 1}},
        GuardCase{"mouseAlone", {Hold::MouseDown, Hold::MouseUp}, {0, 1}}),
    zvtest::ParamName());

// ---- keys ----------------------------------------------------------------------------------------

struct KeyCase {
  const char* name;
  Qt::Key key;
  // Tells whether the key's effect is present. It is asked before the key as well as after, so it
  // must be false in a newly opened window.
  std::function<bool(const hushel::MyMainWindow&)> acted;
};

// A modifier set with the name it adds to the test's name.
struct ModifierCase {
  const char* name;
  Qt::KeyboardModifiers modifiers;
};


// Takes a key and a modifier set together; nine keys with three sets make 27 tests.
class HushelKeys : public HushelWindowTest,
                   public ::testing::WithParamInterface<std::tuple<KeyCase, ModifierCase>> {};

TEST_P(HushelKeys, ActWhateverTheModifiers) {
  const auto& [key, modifier] = GetParam();
  hushel::MyMainWindow& w = open(64, 48);
  show();
  // Without this a key that does nothing would pass whenever its effect was already there at the
  // start.
  ASSERT_FALSE(key.acted(w));
  QTest::keyClick(&w, key.key, modifier.modifiers);
  // A combination that is a button's shortcut clicks it with a short animation.
  EXPECT_TRUE(QTest::qWaitFor([&] { return key.acted(w); }, 1000));
}

bool modeIs(const hushel::MyMainWindow& w, int id) { return w.previewModeGroup()->checkedId() == id; }
bool levelIs(const hushel::MyMainWindow& w, int id) { return w.brightnessGroup()->checkedId() == id; }

INSTANTIATE_TEST_SUITE_P(
    Keys, HushelKeys,
    ::testing::Combine(
        ::testing::Values(KeyCase{"L", Qt::Key_L, [](const auto& w) { return modeIs(w, 1); }},
                          KeyCase{"C", Qt::Key_C, [](const auto& w) { return modeIs(w, 2); }},
                          KeyCase{"R", Qt::Key_R, [](const auto& w) { return modeIs(w, 3); }},
                          KeyCase{"B", Qt::Key_B, [](const auto& w) { return modeIs(w, 4); }},
                          KeyCase{"Y", Qt::Key_Y, [](const auto& w) { return levelIs(w, 1); }},
                          KeyCase{"S", Qt::Key_S, [](const auto& w) { return w.snapshots().size() == 1; }},
                          KeyCase{"N", Qt::Key_N,
                                  [](const auto& w) {
                                    // This section starts switched on, so the key's effect is to
                                    // switch it off.
                                    return !w.paramPanel()->header(hushel::Section::NoiseReduction)->isChecked();
                                  }},
                          KeyCase{"D", Qt::Key_D,
                                  [](const auto& w) {
                                    // This section starts switched off, the reverse of the noise
                                    // section.
                                    return w.paramPanel()->header(hushel::Section::DetailRecovery)->isChecked();
                                  }},
                          KeyCase{"One", Qt::Key_1, [](const auto& w) { return w.viewMode() == 0; }}),
        ::testing::Values(ModifierCase{"plain", Qt::NoModifier}, ModifierCase{"shift", Qt::ShiftModifier},
                          ModifierCase{"ctrl", Qt::ControlModifier})),
    zvtest::ParamName());

TEST_F(HushelWindowTest, BackKeysReturnToRgbOffAndPreview) {
  hushel::MyMainWindow& w = open(64, 48);
  show();
  // Moves the mode, brightness and view away from their starting values, so that each way back has
  // something to change.
  w.previewModeGroup()->button(2)->click();
  w.brightnessGroup()->button(2)->click();
  w.originalButton()->click();
  QTest::keyClick(&w, Qt::Key_A, Qt::ShiftModifier);
  // Z follows at once and sets brightness to 2, so this press is not what the next checks see; X
  // is checked by itself further down.
  QTest::keyClick(&w, Qt::Key_X);
  QTest::keyClick(&w, Qt::Key_Z);
  EXPECT_EQ(w.previewModeGroup()->checkedId(), 0);
  EXPECT_EQ(w.brightnessGroup()->checkedId(), 2) << "Z is Strong";
  QTest::keyClick(&w, Qt::Key_X, Qt::ControlModifier);
  EXPECT_EQ(w.brightnessGroup()->checkedId(), 0);
  QTest::keyClick(&w, Qt::Key_2);
  EXPECT_EQ(w.viewMode(), 1);
}

}  // namespace
