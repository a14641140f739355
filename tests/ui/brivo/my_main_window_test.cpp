// The main window on the offscreen platform with the recording test engine: zoom steps
// and their label, the noise sliders' half-size rule, keys, closing only through OK or
// Cancel, presets applied in original view, the right pane and the final run's result.
// What every product's window does is in tests/frontends/product_window_test.cpp.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "tests/support/app_test_env.h"
#include "qt_test_env.h"
#include "ui/brivo/brivo_param_map.h"
#include "ui/brivo/my_main_window.h"
#include "ui/zv_app.h"
#include "ui/zv_header_button.h"
#include "ui/zv_image.h"
#include "ui/preset_item.h"
#include "ui/zv_presets.h"
#include "ui/zv_slider.h"
#include "tests/support/param_names.h"
#include "tests/support/wheel_event.h"

namespace {

// A host image of w x h 8-bit pixels with its display image.
struct TestImage {
  // Declaration order matters: members are initialised in this order, and host takes its size from
  // rowBytes. A row holds three bytes per pixel and is padded to a multiple of 16 with at least
  // one spare byte: w = 60 needs 180 bytes and gets (180 / 16 + 1) * 16 = 192.
  int width, height, rowBytes;
  std::vector<unsigned char> host;
  QImage display;
  TestImage(int w, int h)
      : width(w), height(h), rowBytes((w * 3 / 16 + 1) * 16),
        host(std::size_t(rowBytes) * std::size_t(h), 0x40),
        display(w, h, QImage::Format_ARGB32) {
    // QImage leaves the pixels of a newly sized image uninitialised, so they are set before the
    // window shows them.
    display.fill(Qt::gray);
  }
};

// The window is given raw pointers into image_, so the image has to outlive it. The members are
// declared so that window_ is destroyed before image_ and holder_.
class MainWindowTest : public ::testing::Test {
protected:
  void SetUp() override {
    clearBoxes();
    // The argument is the result the recording engine hands back. 1 stands for a finished run, so
    // a test starts with an engine that succeeds unless it resets it again.
    resetTestEngine(1);
    holder_ = std::make_unique<ZvImProc>(testEngineSpec());
  }
  // The application's pointer to the window is cleared before the window goes, because a test may
  // have registered it. The window is then destroyed before the engine holder that SetUp made
  // ahead of it.
  void TearDown() override {
    testApp().setMainWindow(nullptr);
    window_.reset();
    holder_.reset();
  }
  // Meant for one call per test: image_ is replaced before window_, so a second call would free
  // the pixels the earlier window was given. With show set to false the window gets no resize, no
  // exposure and no fit, which suits tests of the final run alone.
  MyMainWindow& open(int w, int h, bool show = true) {
    image_ = std::make_unique<TestImage>(w, h);
    window_ = std::make_unique<MyMainWindow>(w, h, image_->display.bits(),
                                             static_cast<int>(image_->display.bytesPerLine()), image_->host.data(),
                                             image_->rowBytes, 1, brivo::Record::defaults().params());
    if (show) {
      window_->resize(1100, 760);
      window_->show();
      // An EXPECT and not an ASSERT, since the ASSERT macros return without a value and this
      // function has to return a reference.
      EXPECT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
      // Fitting waits until the window is exposed, so that the scale is worked out for the size
      // the preview really has.
      window_->zoomFit();
    }
    return *window_;
  }
  // Needs a window from open(); before that window_ is null.
  double scale() const { return window_->imageWidget()->scale(); }

  std::unique_ptr<ZvImProc> holder_;
  std::unique_ptr<TestImage> image_;
  std::unique_ptr<MyMainWindow> window_;
};

// ------------------------------------------------------------------ zoom

// The buttons, and Ctrl+wheel notches over the middle of the preview.
enum class Zoom { In, Out, Hundred, Fit, WheelIn, WheelOut };

struct ZoomCase {
  const char* name;
  double start;  // -1: the fit scale
  Zoom step;
  // Negative means the fit scale here as well, since that value depends on the laid-out preview
  // and can't be written in the table.
  double expected;
};

class ZoomSteps : public MainWindowTest, public ::testing::WithParamInterface<ZoomCase> {};

TEST_P(ZoomSteps, StepLandsOnExpectedScale) {
  const ZoomCase& c = GetParam();
  MyMainWindow& w = open(4000, 2000);
  // The cases start at fixed scales that must lie above the fit scale, or the lower limit would
  // interfere with the steps. At a quarter the image takes 1000 x 500 pixels, so the check fails
  // only if the preview has room for all of that.
  ASSERT_LT(w.imageWidget()->fitScale(), 0.25) << "the large image fits below a quarter";
  const double start = c.start < 0 ? w.imageWidget()->fitScale() : c.start;  // -1: the fit
  w.imageWidget()->setScale(start);
  // Makes sure the widget took the start scale unchanged; otherwise a wrong end scale could come
  // from the start and not from the step.
  ASSERT_NEAR(scale(), start, 1e-9);
  switch (c.step) {
    case Zoom::In: w.zoomIn(); break;
    case Zoom::Out: w.zoomOut(); break;
    case Zoom::Hundred: w.zoom100(); break;
    case Zoom::Fit: w.zoomFit(); break;
    // 120 is one wheel notch in Qt's units, so a notch with Ctrl has to give the same result as
    // one button step.
    case Zoom::WheelIn: zvtest::sendWheel(w.imageWidget(), 120, Qt::ControlModifier); break;
    case Zoom::WheelOut: zvtest::sendWheel(w.imageWidget(), -120, Qt::ControlModifier); break;
  }
  const double expected = c.expected < 0 ? w.imageWidget()->fitScale() : c.expected;
  // The table writes the square root of 2 with eight decimals, an error of about 2e-9, so the
  // tolerance is wider than the one used for the start scale.
  EXPECT_NEAR(scale(), expected, 1e-6);
}

// A step multiplies or divides by the square root of 2, but one that would cross 1.0 stops there.
// From 0.8 a full step would reach 1.13 and from 1.2 down it would reach 0.85; both land on 1.0.
// Starting at exactly 1.0 the full step is taken. The upper limit is 4.0 and the lower one is the
// fit scale.
INSTANTIATE_TEST_SUITE_P(Cases, ZoomSteps,
                         ::testing::Values(ZoomCase{"in_0_8_stopsAt1", 0.8, Zoom::In, 1.0},
                                           ZoomCase{"out_1_2_stopsAt1", 1.2, Zoom::Out, 1.0},
                                           ZoomCase{"in_4_staysAt4", 4.0, Zoom::In, 4.0},
                                           ZoomCase{"in_1_bySqrt2", 1.0, Zoom::In, 1.41421356},
                                           ZoomCase{"out_2_bySqrt2", 2.0, Zoom::Out, 2.0 / 1.41421356},
                                           ZoomCase{"hundred_from_0_5", 0.5, Zoom::Hundred, 1.0},
                                           ZoomCase{"fit_from_2", 2.0, Zoom::Fit, -1.0},
                                           ZoomCase{"wheelIn_0_8_stopsAt1", 0.8, Zoom::WheelIn, 1.0},
                                           ZoomCase{"wheelOut_1_2_stopsAt1", 1.2, Zoom::WheelOut, 1.0},
                                           ZoomCase{"wheelIn_4_staysAt4", 4.0, Zoom::WheelIn, 4.0},
                                           ZoomCase{"wheelIn_1_bySqrt2", 1.0, Zoom::WheelIn, 1.41421356},
                                           ZoomCase{"wheelOut_2_bySqrt2", 2.0, Zoom::WheelOut, 2.0 / 1.41421356},
                                           ZoomCase{"wheelOut_fit_staysAtFit", -1.0, Zoom::WheelOut, -1.0}),
                         zvtest::ParamName());

TEST_F(MainWindowTest, CtrlWheelZoomsAboutThePointerAndUpdatesTheZoomBar) {
  MyMainWindow& w = open(4000, 2000);
  ASSERT_TRUE(w.doPreProcessing(true));
  QTest::qWait(1100);  // the refresh after open()'s resize, so that it is not counted below
  ZvImage* view = w.imageWidget();
  view->setScale(1.0);
  // Calls the timer's handler directly, so that the change of scale just made is dealt with before
  // the run counter is read.
  w.handleResizeTimerEvent();
  // The point is off centre on purpose. In a view 1000 wide, going from scale 1 to 2 about the
  // centre would shift the image pixel under x = 200 by 150, so a zoom that ignored the pointer
  // would fail the checks below.
  const QPoint pointer(view->width() / 5, view->height() / 4);
  const QPoint under = view->widgetToImage(pointer);
  const int runs = w.viewChangeRuns();
  // A delta of 240 is two notches in a single event: twice the square root of 2 as a factor takes
  // 1.0 to 2.0.
  EXPECT_TRUE(zvtest::sendWheel(view, pointer, QPoint(0, 240), Qt::ControlModifier));
  EXPECT_NEAR(scale(), 2.0, 1e-6) << "two notches are two steps";
  const QPoint after = view->widgetToImage(pointer);
  // widgetToImage returns whole pixels, so rounding may move the result by one.
  EXPECT_LE(std::abs(after.x() - under.x()), 1);
  EXPECT_LE(std::abs(after.y() - under.y()), 1);
  EXPECT_EQ(w.zoomLabel()->text(), QStringLiteral("200.0%"));
  EXPECT_TRUE(w.zoom100Button()->isEnabled());
  EXPECT_EQ(w.viewChangeRuns() - runs, 1) << "one preview for the whole turn";
}

// What the zoom bar and the two noise sliders must show at one scale. The label is padded to the
// width of "100.0%", hence the leading space below 100.
struct LabelCase {
  double scale;
  const char* label;
  bool noiseUsable;
  bool zoomInEnabled;
  bool hundredEnabled;
};

class ZoomLabel : public MainWindowTest, public ::testing::WithParamInterface<LabelCase> {};

TEST_P(ZoomLabel, LabelButtonsAndNoiseSliders) {
  const LabelCase& c = GetParam();
  MyMainWindow& w = open(4000, 2000);
  w.imageWidget()->setScale(c.scale);
  // The scale was set on the image widget itself; running the handler by hand brings the label,
  // buttons and sliders up to date without waiting for the timer.
  w.handleResizeTimerEvent();
  EXPECT_EQ(w.zoomLabel()->text(), QString::fromLatin1(c.label));
  EXPECT_EQ(w.paramPanel()->slider(QStringLiteral("NT"))->isEnabled(), c.noiseUsable);
  EXPECT_EQ(w.paramPanel()->slider(QStringLiteral("NK"))->isEnabled(), c.noiseUsable);
  EXPECT_EQ(w.zoomInButton()->isEnabled(), c.zoomInEnabled);
  EXPECT_EQ(w.zoom100Button()->isEnabled(), c.hundredEnabled);
  // Holds for the whole table, because the fit scale of this large image is below 0.25, the
  // smallest scale listed.
  EXPECT_TRUE(w.zoomOutButton()->isEnabled());
}

// The pair 0.5 and 0.51 pins the noise rule: at exactly half size the sliders are still off, and
// just above it they are on. At 1.0 the 100% button has nothing to do, and at 4.0, the upper
// limit, zooming in is off.
INSTANTIATE_TEST_SUITE_P(Cases, ZoomLabel,
                         ::testing::Values(LabelCase{0.25, " 25.0%", false, true, true},
                                           LabelCase{0.5, " 50.0%", false, true, true},
                                           LabelCase{0.51, " 51.0%", true, true, true},
                                           LabelCase{1.0, "100.0%", true, true, false},
                                           LabelCase{4.0, "400.0%", true, false, true}), zvtest::ParamName());

// ------------------------------------------------------------------ layout

// The mean colour of a button as drawn.
QColor drawnColour(QWidget* w) {
  // grab() renders the widget with its style and current state, so the mean includes background,
  // border and caption. Its size is in device pixels, which is why the loops use the image's size
  // and not the widget's.
  const QImage img = w->grab().toImage();
  double r = 0, g = 0, b = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) {
      const QColor c = img.pixelColor(x, y);
      r += c.red();
      g += c.green();
      b += c.blue();
    }
  // The widget must have a size above zero, or the means below would divide by zero.
  const double n = double(img.width()) * img.height();
  return QColor(int(r / n), int(g / n), int(b / n));
}

// Straight-line distance in RGB, from 0 to about 442. Two greys 35 levels apart give 35 * 1.73 =
// 60.6, just over the limit the tab test asks for.
double distance(const QColor& a, const QColor& b) {
  return std::sqrt(std::pow(a.red() - b.red(), 2) + std::pow(a.green() - b.green(), 2) +
                   std::pow(a.blue() - b.blue(), 2));
}

TEST_F(MainWindowTest, TheActiveViewTabIsPlainToSee) {
  MyMainWindow& w = open(200, 100);
  QAbstractButton* original = w.originalButton();
  QAbstractButton* preview = w.previewButton();
  ASSERT_TRUE(preview->isChecked());
  // Far apart on the screen, not a slightly darker shade.
  EXPECT_GT(distance(drawnColour(preview), drawnColour(original)), 60.0);
  original->click();
  ASSERT_TRUE(original->isChecked());
  EXPECT_GT(distance(drawnColour(original), drawnColour(preview)), 60.0);
  // Taken while the preview tab is unchecked, as the reference for how an unchecked tab looks. It
  // is compared with the other button afterwards, so a small difference is allowed for their
  // differing content.
  const QColor plain = drawnColour(preview);
  preview->click();
  EXPECT_LT(distance(drawnColour(original), plain), 8.0) << "the unchecked tab looks as before";
}

// The fit scale is the lower limit, so both buttons that would lead to it have nothing left to do.
TEST_F(MainWindowTest, AtFitZoomOutAndFitAreDisabled) {
  MyMainWindow& w = open(4000, 2000);
  w.zoomFit();
  EXPECT_FALSE(w.zoomOutButton()->isEnabled());
  EXPECT_FALSE(w.zoomFitButton()->isEnabled());
  EXPECT_TRUE(w.zoomInButton()->isEnabled());
}

// ------------------------------------------------------------------ keys

struct KeyCase {
  const char* name;
  Qt::Key key;
};

class WindowKeys : public MainWindowTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(WindowKeys, KeyDoesItsAction) {
  MyMainWindow& w = open(2000, 1500);
  // Zooming out from 1.0 needs room below it; if the image fitted at full size, the minus key
  // could not make the scale smaller.
  ASSERT_LT(w.imageWidget()->fitScale(), 1.0);
  w.imageWidget()->setScale(1.0);
  const double before = scale();
  // Reads the state of a section header. The letter keys are checked as a change from the state
  // before the key, so the test doesn't depend on which sections start open.
  const auto headerChecked = [&](brivo::Section s) { return w.paramPanel()->header(s)->isChecked(); };
  const bool exposure = headerChecked(brivo::Section::Exposure);
  const bool details = headerChecked(brivo::Section::Details);
  const bool color = headerChecked(brivo::Section::Color);
  const bool noise = headerChecked(brivo::Section::Noise);
  // The window starts in the preview, mode 1. Without going to the original first, the check for
  // key 2 would pass even if the key did nothing.
  if (GetParam().key == Qt::Key_2)
    w.originalButton()->click();
  QTest::keyClick(&w, GetParam().key);
  switch (GetParam().key) {
    case Qt::Key_1: EXPECT_EQ(w.viewMode(), 0); break;
    case Qt::Key_2: EXPECT_EQ(w.viewMode(), 1); break;
    case Qt::Key_Plus:
    case Qt::Key_Equal: EXPECT_GT(scale(), before); break;
    case Qt::Key_Minus: EXPECT_LT(scale(), before); break;
    case Qt::Key_E: EXPECT_NE(headerChecked(brivo::Section::Exposure), exposure); break;
    case Qt::Key_D: EXPECT_NE(headerChecked(brivo::Section::Details), details); break;
    case Qt::Key_C: EXPECT_NE(headerChecked(brivo::Section::Color), color); break;
    case Qt::Key_N: EXPECT_NE(headerChecked(brivo::Section::Noise), noise); break;
    // A key added to the table without a check of its own fails here instead of passing unnoticed.
    default: FAIL();
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, WindowKeys,
                         ::testing::Values(KeyCase{"one", Qt::Key_1}, KeyCase{"two", Qt::Key_2},
                                           KeyCase{"plus", Qt::Key_Plus}, KeyCase{"equal", Qt::Key_Equal},
                                           KeyCase{"minus", Qt::Key_Minus}, KeyCase{"E", Qt::Key_E},
                                           KeyCase{"D", Qt::Key_D}, KeyCase{"C", Qt::Key_C},
                                           KeyCase{"N", Qt::Key_N}),
                         zvtest::ParamName());

TEST_F(MainWindowTest, SpaceHeldShowsTheOriginalOnlyWhileAllowed) {
  MyMainWindow& w = open(400, 300);
  // The application needs to know the window for this test; TearDown takes the pointer back before
  // the window is destroyed.
  testApp().setMainWindow(&w);
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
  // The last argument marks the event as auto-repeat. A held key can deliver such releases over
  // and over, and reacting to them would make the view flicker between original and preview.
  QKeyEvent repeat(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), true);
  QKeyEvent release(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
  QApplication::sendEvent(&w, &press);
  EXPECT_EQ(w.viewMode(), 0);
  QApplication::sendEvent(&w, &repeat);
  EXPECT_EQ(w.viewMode(), 0) << "a repeated release while the key is held changes nothing";
  QApplication::sendEvent(&w, &release);
  EXPECT_EQ(w.viewMode(), 1);

  // While a text-entry dialog is open the key is that dialog's.
  w.setSpaceToggleAllowed(false);
  // The field has no parent and is never shown. sendEvent delivers straight to it, so no focus is
  // needed, and the two checks show that the key reached the text and left the view alone.
  QLineEdit entry;
  QKeyEvent press2(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
  QApplication::sendEvent(&entry, &press2);
  EXPECT_EQ(w.viewMode(), 1);
  EXPECT_EQ(entry.text(), QStringLiteral(" "));
}

// ------------------------------------------------------------------ closing

TEST_F(MainWindowTest, CloseIsRefusedUntilOkOrCancel) {
  MyMainWindow& w = open(200, 100);
  // close() returns false when the widget refuses the close event. A result code of -1 means that
  // neither OK nor Cancel has decided yet.
  EXPECT_FALSE(w.close());
  EXPECT_TRUE(w.isVisible());
  EXPECT_EQ(w.resultCode(), -1);
}

TEST_F(MainWindowTest, EscapeCancelsWithResultOne) {
  MyMainWindow& w = open(200, 100);
  w.activateWindow();
  // Shortcuts are matched for the active window, so the key must not be sent before activation has
  // arrived.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
  QTest::keyClick(w.windowHandle(), Qt::Key_Escape);
  // A button's shortcut clicks it with its short press animation.
  EXPECT_TRUE(QTest::qWaitFor([&] { return w.resultCode() != -1; }));
  EXPECT_EQ(w.resultCode(), 1);
  EXPECT_FALSE(w.isVisible());
}

struct FinalRunCase {
  const char* name;
  // What the engine returns from the final run: 1 for done, 0 for cancelled, a negative number for
  // a failure.
  int engineResult;
  bool throws;
  int result;
};

class FinalRun : public MainWindowTest, public ::testing::WithParamInterface<FinalRunCase> {};

TEST_P(FinalRun, OnlyAFinishedRunClosesWithResultZero) {
  MyMainWindow& w = open(60, 40, false);
  ASSERT_TRUE(w.doPreProcessing(false));
  // Set after preprocessing, which must succeed with the result from SetUp. From here on the
  // engine gives the result of the case to the run that okClicked() starts.
  resetTestEngine(GetParam().engineResult);
  if (GetParam().throws)
    EXPECT_THROW(w.okClicked(), std::exception);
  else
    EXPECT_NO_THROW(w.okClicked());
  EXPECT_EQ(w.resultCode(), GetParam().result);
  // After a cancelled or failed run okClicked() throws, the result stays -1 and closing stays
  // refused, so the user can go on in the same window.
  EXPECT_EQ(w.mayClose(), !GetParam().throws);
  // Checked for the runs that throw as well: the engine was given the full job before it reported
  // its result.
  EXPECT_EQ(testEngineState().job.width, 60);
  EXPECT_EQ(testEngineState().job.dst, image_->host.data()) << "the final run writes into the host pixels";
}

INSTANTIATE_TEST_SUITE_P(Cases, FinalRun,
                         ::testing::Values(FinalRunCase{"done", 1, false, 0}, FinalRunCase{"cancelled", 0, true, -1},
                                           FinalRunCase{"failed", -3, true, -1}),
                         zvtest::ParamName());

// ------------------------------------------------------------------ presets and panes

TEST_F(MainWindowTest, PresetInOriginalViewSwitchesToPreviewAndPushesHistory) {
  MyMainWindow& w = open(200, 100);
  // Applying a preset should lead to a preview, and the window makes no engine run before
  // preprocessing is done.
  ASSERT_TRUE(w.doPreProcessing(true));
  w.originalButton()->click();
  ASSERT_EQ(w.viewMode(), 0);
  EXPECT_FALSE(w.undoButton()->isEnabled());
  brivo::Record preset = brivo::Record::defaults();
  // One value that differs from the defaults is enough to tell the preset from the starting
  // record.
  preset.setValue("LB", 0.3);
  w.applyPresetRecord(preset.params());
  EXPECT_EQ(w.viewMode(), 1);
  EXPECT_TRUE(w.previewActive());
  // Compares the whole record byte by byte, so a value the preset left at its default must match
  // too.
  EXPECT_EQ(std::memcmp(w.currentParams(), preset.bytes, brivo::kRecordSize), 0);
  EXPECT_TRUE(w.undoButton()->isEnabled()) << "the preset is a step that can be undone";
}

TEST_F(MainWindowTest, PresetListItemIsAppliedThroughThePanel) {
  MyMainWindow& w = open(200, 100);
  ASSERT_TRUE(w.doPreProcessing(true));
  w.originalButton()->click();
  brivo::Record values = brivo::Record::defaults();
  values.setValue("LB", -0.2);
  auto* item = new PresetItem(adjustmentPresetSchema(), w.presets()->list());
  item->setRecord(values.params());
  // Takes the path of a click in the preset panel, while the test above hands the record to the
  // window directly.
  w.presets()->doPresetClicked(item);
  EXPECT_EQ(w.viewMode(), 1);
  EXPECT_EQ(std::memcmp(w.currentParams(), values.bytes, brivo::kRecordSize), 0);

  // A short record is refused rather than read past its end.
  auto* shortItem = new PresetItem(adjustmentPresetSchema(), w.presets()->list());
  // The item starts as a valid one and is then cut to 8 bytes. The window must keep the parameters
  // of the preset applied before it.
  shortItem->record.truncate(8);
  w.applyPreset(shortItem);
  EXPECT_EQ(std::memcmp(w.currentParams(), values.bytes, brivo::kRecordSize), 0);
}

// One click applies a preset: clicked again (a second double click, clicks one after
// another) it changes nothing, and one Undo returns to the state before it.
struct PresetClicks {
  const char* label;
  int doubleClicks;
  int singleClicks;
};
class PresetClicksUndo : public MainWindowTest, public ::testing::WithParamInterface<PresetClicks> {};
TEST_P(PresetClicksUndo, OneUndoReturnsToTheStart) {
  MyMainWindow& w = open(200, 100);
  ASSERT_TRUE(w.doPreProcessing(true));
  w.originalButton()->click();  // the preset brings the preview, where undo works
  const brivo::Record start = brivo::Record::defaults();
  brivo::Record values = start;
  values.setValue("LB", -0.2);
  QListWidget* list = w.presets()->list();
  auto* item = new PresetItem(adjustmentPresetSchema(), list);
  item->setRecord(values.params());
  // An item scrolled out of sight has its rectangle outside the viewport, and the clicks would
  // miss it. visualItemRect() gives viewport coordinates, which is why the mouse events go to the
  // viewport and not to the list.
  list->scrollToItem(item);
  const QPoint at = list->visualItemRect(item).center();
  // A double click as the system delivers it: press, release, then a second press that
  // comes as a double click, and its release.
  for (int i = 0; i < GetParam().doubleClicks; ++i) {
    QTest::mousePress(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mousePress(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    // Built by hand so that the second press arrives as the double click itself. Each round
    // therefore ends with two releases on the item, and the case with two rounds has four, still
    // for a single undo step.
    QMouseEvent twice(QEvent::MouseButtonDblClick, QPointF(at), list->viewport()->mapToGlobal(QPointF(at)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list->viewport(), &twice);
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
  }
  for (int i = 0; i < GetParam().singleClicks; ++i)
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
  ASSERT_EQ(std::memcmp(w.currentParams(), values.bytes, brivo::kRecordSize), 0) << "applied";
  ASSERT_TRUE(w.undoButton()->isEnabled());
  w.undoButton()->click();
  EXPECT_EQ(std::memcmp(w.currentParams(), start.bytes, brivo::kRecordSize), 0);
  // This is what catches a repeated click that pushed a second step: one Undo would then leave
  // another entry and the button would stay enabled.
  EXPECT_FALSE(w.undoButton()->isEnabled()) << "nothing more to undo";
  EXPECT_TRUE(w.redoButton()->isEnabled());
}
INSTANTIATE_TEST_SUITE_P(Cases, PresetClicksUndo,
                         ::testing::Values(PresetClicks{"doubleClick", 1, 0}, PresetClicks{"threeClicks", 0, 3},
                                           PresetClicks{"doubleClickTwice", 2, 0}),
                         zvtest::ParamName());

TEST_F(MainWindowTest, HidingTheRightPaneReprocessesShowingDoesNot) {
  MyMainWindow& w = open(200, 100);
  ASSERT_TRUE(w.doPreProcessing(true));
  // The window's own resize in open() refreshes once, 1000 ms after it; on a slow build that refresh
  // fell inside the splitter's engine run (which handles events) and was counted. Let it pass first.
  QTest::qWait(1100);
  // Counted from here, because opening the window may already have caused a run.
  const int before = w.viewChangeRuns();
  // The same call hides the pane when it is shown and shows it when it is hidden. Hiding costs one
  // new preview; showing it again must leave the counter where it was.
  w.moveRightSplitter();
  EXPECT_TRUE(w.rightPaneHidden());
  EXPECT_EQ(w.viewChangeRuns(), before + 1);
  w.moveRightSplitter();
  EXPECT_FALSE(w.rightPaneHidden());
  EXPECT_EQ(w.viewChangeRuns(), before + 1);
}

// Opening, zooming and hiding the pane would each ask for a new preview later on. Until
// doPreProcessing() has run they must not reach the engine.
TEST_F(MainWindowTest, NoEngineRunBeforePreProcessing) {
  MyMainWindow& w = open(200, 100);
  w.zoomIn();
  w.moveRightSplitter();
  EXPECT_EQ(w.viewChangeRuns(), 0);
  EXPECT_EQ(testEngineState().calls, 0);
}

TEST_F(MainWindowTest, SpaceIsTheDialogsWhilePreferencesAreOpen) {
  MyMainWindow& w = open(200, 100);
  // Starts as true so that the test also fails if the handler is never called.
  bool allowedInside = true;
  // The handler stands in for running the dialog and answers as if it had been cancelled. It
  // refers to local variables, so the previous handler has to be put back before the test returns.
  const zvui::DialogHandler previous = zvui::setDialogHandler([&](QDialog&) {
    allowedInside = w.spaceToggleAllowed();
    return int(QDialog::Rejected);
  });
  w.doPreferences();
  zvui::setDialogHandler(previous);
  EXPECT_FALSE(allowedInside);
  EXPECT_TRUE(w.spaceToggleAllowed());
}

TEST_F(MainWindowTest, UndoAndRedoOnlyInPreview) {
  MyMainWindow& w = open(200, 100);
  // 3 enables both undo and redo without any real history. The original view disables the buttons,
  // but the state set here must survive it and return with the preview.
  w.setEnableUndoReDo(3);
  EXPECT_TRUE(w.undoButton()->isEnabled());
  EXPECT_TRUE(w.redoButton()->isEnabled());
  w.originalButton()->click();
  EXPECT_FALSE(w.undoButton()->isEnabled());
  EXPECT_FALSE(w.redoButton()->isEnabled());
  w.previewButton()->click();
  EXPECT_TRUE(w.undoButton()->isEnabled());
}

}  // namespace
