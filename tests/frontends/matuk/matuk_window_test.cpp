// The masking main window against the real masking library, inside the program's
// application object with its own settings folder: OK before and after a computation
// (the mask stretched by the hardness levels), Cancel and refused closes, the Image view
// resting the tools, the brush-size keys and sizes, hardness levels, zoom steps and their
// buttons, the compute quality menu and the Olvex box, settings, and the Space key's hand;
// the wheel and the zoom keys as over every product's preview (also in the middle of a
// stroke), Ctrl+D clearing the selection at low zooms, the zoom controls following the view after
// layout and resizes, "COMPUTE_MODE" shared with the preferences dialog, and the menu: its own
// item before the shared help items, a guide or page that cannot be opened named in a box.
#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QRadioButton>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QSlider>
#include <QTest>
#include <QToolButton>
#include <QUrl>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <memory>
#include <vector>

#include "tests/support/app_test_env.h"
#include "frontends/matuk/mask_image_data.h"
#include "frontends/matuk/matuk_product.h"
#include "frontends/matuk/matuk_window.h"
#include "frontends/matuk/trimap_view.h"
#include "ui/preferences_dialog.h"
#include "tests/frontends/matuk/real_masking_engine.h"
#include "tests/support/help_links.h"
#include "tests/support/param_names.h"
#include "tests/support/scoped_env.h"
#include "tests/support/wheel_event.h"
#include "ui/zv_app.h"

namespace {

using matuktest::realEngine;
using matuktest::engine;

using matuk::MyMainWindow;

// Shared blocks: a colour ramp and a trimap with KEEP at the left, CUT at the right and
// COMPUTE between (or COMPUTE everywhere: nothing to compute from).
struct Blocks {
  int width, height, colourBpl, maskBpl;
  std::vector<std::uint8_t> colour, mask;
  Blocks(int w, int h, bool marked) : width(w), height(h), colourBpl(4 * w), maskBpl((w + 3) / 4 * 4) {
    colour.assign(std::size_t(colourBpl) * h, 0);
    mask.assign(std::size_t(maskBpl) * h, TRIMAP_COMPUTE);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        std::uint8_t* p = &colour[std::size_t(y) * colourBpl + 4 * x];
        const int v = x < w / 2 ? 40 + (x * 7 + y * 3) % 30 : 200 - (x * 5 + y) % 30;
        p[0] = std::uint8_t(v), p[1] = std::uint8_t(255 - v), p[2] = std::uint8_t(v / 2 + 60), p[3] = 255;
        if (marked && x < w * 2 / 5) at(x, y) = TRIMAP_KEEP;
        if (marked && x >= w * 3 / 5) at(x, y) = TRIMAP_CUT;
      }
  }
  std::uint8_t& at(int x, int y) { return mask[std::size_t(y) * maskBpl + x]; }
};

class MaskingWindow : public ::testing::Test {
protected:
  void SetUp() override {
    QSettings().clear();
    clearBoxes();
    engine().computed = 0;
    engine().highQuality = 0;
  }
  void TearDown() override {
    testApp().setMainWindow(nullptr);
    engine().computed = 0;
  }
  MyMainWindow& open(int w = 120, int h = 90, bool marked = true) {
    blocks = std::make_unique<Blocks>(w, h, marked);
    window = std::make_unique<MyMainWindow>(engine(), w, h, blocks->colour.data(), blocks->colourBpl,
                                            blocks->mask.data(), blocks->maskBpl);
    window->show();
    return *window;
  }
  std::unique_ptr<Blocks> blocks;
  std::unique_ptr<MyMainWindow> window;
};

// --- OK, Cancel, close -------------------------------------------------------------

TEST_F(MaskingWindow, OkBeforeComputingRemindsAndStays) {
  MyMainWindow& w = open();
  const std::vector<std::uint8_t> before = blocks->mask;
  w.okButton()->click();
  ASSERT_EQ(shownBoxes().size(), 1u);
  EXPECT_TRUE(shownBoxes()[0].text.startsWith(QStringLiteral("<h3>Reminder</h3>")));
  EXPECT_TRUE(w.isVisible());
  EXPECT_EQ(w.resultCode(), -1);
  EXPECT_EQ(blocks->mask, before);
  EXPECT_FALSE(QSettings().contains(QStringLiteral("brushSize"))) << "nothing saved";
}

// After one computation OK stretches the mask by the hardness levels in place (even when
// the trimap changed since), saves the settings and closes with 0.
TEST_F(MaskingWindow, OkAfterComputingStretchesTheMaskAndCloses) {
  MyMainWindow& w = open();
  EXPECT_EQ(engine().keepLevel, 245);
  EXPECT_EQ(engine().cutLevel, 5);
  w.computeButton()->click();
  ASSERT_TRUE(shownBoxes().empty()) << shownBoxes()[0].text.toStdString();
  ASSERT_EQ(engine().computed, 1);
  QPoint a(100, 10), b(110, 20);
  w.model().drawAlphaLine(a, b, 2, TRIMAP_CLASS_KEEP);
  std::vector<std::uint8_t> expected = blocks->mask;
  engine().zvScaleAlpha(expected.data(), blocks->maskBpl, blocks->width, blocks->height, 245, 5, 1);
  int stretched = 0;
  for (std::size_t i = 0; i < expected.size(); ++i) stretched += expected[i] != blocks->mask[i];
  ASSERT_GT(stretched, 0) << "the computed edge holds values between the levels";
  w.okButton()->click();
  EXPECT_EQ(blocks->mask, expected);
  EXPECT_EQ(w.resultCode(), 0);
  EXPECT_FALSE(w.isVisible());
  EXPECT_EQ(QSettings().value(QStringLiteral("COMPUTE_GAIN")).toInt(), 10);
  EXPECT_EQ(QSettings().value(QStringLiteral("brushSize")).toInt(), 30);
}

TEST_F(MaskingWindow, CancelClosesWithOneAndACloseRequestIsIgnored) {
  MyMainWindow& w = open();
  EXPECT_FALSE(w.close());
  EXPECT_TRUE(w.isVisible());
  EXPECT_EQ(w.resultCode(), -1);
  QTest::keyClick(&w, Qt::Key_Escape);
  EXPECT_EQ(w.resultCode(), 1);
  EXPECT_FALSE(w.isVisible());
  EXPECT_TRUE(QSettings().contains(QStringLiteral("geometry")));
}

// --- view modes and tool state -------------------------------------------------------------

TEST_F(MaskingWindow, ImageViewRestsTheToolsButTheHand) {
  MyMainWindow& w = open();
  QPoint a(60, 40);
  w.model().drawAlphaLine(a, a, 3, TRIMAP_CLASS_KEEP);
  w.model().drawAlphaLine(a, a, matuk::ZvImageData::kDrawEndOfStroke, TRIMAP_CLASS_KEEP);
  EXPECT_TRUE(w.undoButton()->isEnabled());
  EXPECT_FALSE(w.redoButton()->isEnabled());
  w.viewGroup()->button(MyMainWindow::ImageViewId)->click();
  EXPECT_EQ(w.model().displayMode(), 0);
  for (QWidget* panel : {static_cast<QWidget*>(w.brushesPanel()), static_cast<QWidget*>(w.fillsPanel()),
                         static_cast<QWidget*>(w.resetPanel()), static_cast<QWidget*>(w.computePanel()),
                         static_cast<QWidget*>(w.toolGroup()->button(MyMainWindow::SelectionTool)),
                         static_cast<QWidget*>(w.undoButton()), static_cast<QWidget*>(w.redoButton())})
    EXPECT_FALSE(panel->isEnabled()) << panel->metaObject()->className();
  EXPECT_TRUE(w.toolGroup()->button(MyMainWindow::HandTool)->isEnabled());
  EXPECT_EQ(w.view()->toolMode(), 0);
  // History changes while the plain image shows leave undo and redo off.
  w.model().historyRequest(2);
  EXPECT_FALSE(w.undoButton()->isEnabled());
  EXPECT_FALSE(w.redoButton()->isEnabled());
  QTest::keyClick(&w, Qt::Key_4);
  EXPECT_EQ(w.model().displayMode(), SHOW_KEEP);
  EXPECT_TRUE(w.brushesPanel()->isEnabled());
  EXPECT_FALSE(w.undoButton()->isEnabled());
  EXPECT_TRUE(w.redoButton()->isEnabled());
  EXPECT_EQ(w.view()->toolMode(), 1);
}

// Redo by either of the keys other programs use; Ctrl+Z undoes.
struct HistoryKeyCase {
  const char* name;
  Qt::Key key;
  Qt::KeyboardModifiers modifiers;
  bool redo;
};
class HistoryKeys : public MaskingWindow, public ::testing::WithParamInterface<HistoryKeyCase> {};

TEST_P(HistoryKeys, UndoAndRedoTheStroke) {
  const HistoryKeyCase& c = GetParam();
  MyMainWindow& w = open();
  w.activateWindow();  // shortcuts go to the active window
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
  QPoint a(60, 40);
  w.model().drawAlphaLine(a, a, 3, TRIMAP_CLASS_KEEP);
  w.model().drawAlphaLine(a, a, matuk::ZvImageData::kDrawEndOfStroke, TRIMAP_CLASS_KEEP);
  ASSERT_TRUE(w.undoButton()->isEnabled());
  if (c.redo) {
    w.undoButton()->click();
    ASSERT_TRUE(w.redoButton()->isEnabled());
  }
  QTest::keyClick(&w, c.key, c.modifiers);
  // A button's shortcut clicks it a moment later.
  EXPECT_TRUE(QTest::qWaitFor([&] { return w.redoButton()->isEnabled() != c.redo; }, 5000));
  EXPECT_EQ(w.undoButton()->isEnabled(), c.redo);
}

INSTANTIATE_TEST_SUITE_P(Keys, HistoryKeys,
                         ::testing::Values(HistoryKeyCase{"ctrlZ", Qt::Key_Z, Qt::ControlModifier, false},
                                           HistoryKeyCase{"ctrlShiftZ", Qt::Key_Z,
                                                          Qt::ControlModifier | Qt::ShiftModifier, true},
                                           HistoryKeyCase{"ctrlY", Qt::Key_Y, Qt::ControlModifier, true}),
                         zvtest::ParamName());

struct ViewKeyCase {
  const char* name;
  Qt::Key key;
  int mode;
};
class ViewKeys : public MaskingWindow, public ::testing::WithParamInterface<ViewKeyCase> {};

TEST_P(ViewKeys, DigitsShowTheModes) {
  MyMainWindow& w = open();
  QTest::keyClick(&w, Qt::Key_1);  // away from the start
  QTest::keyClick(&w, GetParam().key);
  EXPECT_EQ(w.model().displayMode(), GetParam().mode);
}

INSTANTIATE_TEST_SUITE_P(Keys, ViewKeys,
                         ::testing::Values(ViewKeyCase{"trimap", Qt::Key_2, SHOW_TRIMAP_OVERLAY},
                                           ViewKeyCase{"mask", Qt::Key_3, SHOW_MASK},
                                           ViewKeyCase{"keep", Qt::Key_4, SHOW_KEEP},
                                           ViewKeyCase{"cut", Qt::Key_5, SHOW_CUT}),
                         zvtest::ParamName());

// --- brush size and hardness ------------------------------------------------------------------

struct BrushKeyCase {
  const char* name;
  int start;
  Qt::Key key;
  int size;
};
class BrushKeys : public MaskingWindow, public ::testing::WithParamInterface<BrushKeyCase> {};

TEST_P(BrushKeys, BracketsMoveTheSizeByFiveWithinOneToHundred) {
  MyMainWindow& w = open();
  w.brushSizeSlider()->setValue(GetParam().start);
  QTest::keyClick(&w, GetParam().key);
  EXPECT_EQ(w.brushSizeSlider()->value(), GetParam().size);
  EXPECT_EQ(w.brushSizeLabel()->text(), QString::number(GetParam().size));
  EXPECT_EQ(w.view()->brushRadius(), (GetParam().size - 1) / 2);
}

INSTANTIATE_TEST_SUITE_P(Keys, BrushKeys,
                         ::testing::Values(BrushKeyCase{"up", 30, Qt::Key_BracketRight, 35},
                                           BrushKeyCase{"down", 30, Qt::Key_BracketLeft, 25},
                                           BrushKeyCase{"up_stops_at_100", 98, Qt::Key_BracketRight, 100},
                                           BrushKeyCase{"down_stops_at_1", 3, Qt::Key_BracketLeft, 1}),
                         zvtest::ParamName());

// An odd size paints that many pixels across (2 r + 1), an even size one fewer.
TEST(BrushRadius, HalfTheSizeLessOneIntegerDivision) {
  const int sizes[] = {1, 2, 3, 4, 30, 100};
  const int radii[] = {0, 0, 1, 1, 14, 49};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(matuk::brushRadiusForSize(sizes[i]), radii[i]) << sizes[i];
}

struct HardnessCase {
  const char* name;
  int gain, keep, cut;
};
class Hardness : public MaskingWindow, public ::testing::WithParamInterface<HardnessCase> {};

TEST_P(Hardness, GainGivesTheLevels) {
  MyMainWindow& w = open();
  w.setCompGain(GetParam().gain);
  EXPECT_EQ(engine().keepLevel, GetParam().keep);
  EXPECT_EQ(engine().cutLevel, GetParam().cut);
  EXPECT_EQ(w.hardnessLabel()->text(), QString::number(std::clamp(GetParam().gain, 0, 100)));
}

INSTANTIATE_TEST_SUITE_P(Gains, Hardness,
                         ::testing::Values(HardnessCase{"g0", 0, 255, 0}, HardnessCase{"g10", 10, 245, 5},
                                           HardnessCase{"g50", 50, 205, 25}, HardnessCase{"g100", 100, 155, 50},
                                           HardnessCase{"below", -20, 255, 0}, HardnessCase{"above", 180, 155, 50}),
                         zvtest::ParamName());

// --- zoom ----------------------------------------------------------------------------------------

struct ZoomCase {
  const char* name;
  double start;
  void (MyMainWindow::*step)();
  double scale;
  bool in, out, fit, hundred;
  const char* label;
};
void PrintTo(const ZoomCase& c, std::ostream* os) { *os << c.name; }
class Zoom : public MaskingWindow, public ::testing::WithParamInterface<ZoomCase> {};

// A 2000 x 1500 image in the window's view fits at well under 1.
TEST_P(Zoom, StepsAndButtons) {
  const ZoomCase& c = GetParam();
  MyMainWindow& w = open(2000, 1500, false);
  if (c.start > 0) w.view()->setScale(c.start);
  (w.*c.step)();
  const double s = c.scale > 0 ? c.scale : w.view()->fitScale();
  EXPECT_NEAR(w.view()->scale(), s, 1e-12);
  EXPECT_EQ(w.zoomInButton()->isEnabled(), c.in);
  EXPECT_EQ(w.zoomOutButton()->isEnabled(), c.out);
  EXPECT_EQ(w.zoomFitButton()->isEnabled(), c.fit);
  EXPECT_EQ(w.zoom100Button()->isEnabled(), c.hundred);
  if (c.label) { EXPECT_EQ(w.zoomLabel()->text(), QString::fromLatin1(c.label)); }
}

INSTANTIATE_TEST_SUITE_P(
    Steps, Zoom,
    ::testing::Values(ZoomCase{"in_from_08_lands_on_1", 0.8, &MyMainWindow::zoomIn, 1.0, true, true, true, false, "100.0%"},
                      ZoomCase{"in_from_29_stops_at_4", 2.9, &MyMainWindow::zoomIn, 4.0, false, true, true, true, "400.0%"},
                      ZoomCase{"out_from_1_to_half_root", 1.0, &MyMainWindow::zoomOut, 1.0 / 1.41421356, true, true,
                               true, true, " 70.7%"},
                      ZoomCase{"hundred_from_half", 0.5, &MyMainWindow::zoom100, 1.0, true, true, true, false, "100.0%"},
                      ZoomCase{"fit_from_2", 2.0, &MyMainWindow::zoomFit, 0, true, false, false, true, nullptr},
                      ZoomCase{"out_at_fit_stays", 0, &MyMainWindow::zoomOut, 0, true, false, false, true, nullptr}),
    zvtest::ParamName());

TEST(ZoomLabel, FiveWideOneDecimal) {
  EXPECT_EQ(matuk::zoomText(0.5), QStringLiteral(" 50.0%"));
  EXPECT_EQ(matuk::zoomText(4.0), QStringLiteral("400.0%"));
  EXPECT_EQ(matuk::zoomText(0.0523), QStringLiteral("  5.2%"));
}

// The label and the four buttons as they must be for the view's scale.
void expectZoomControlsOfTheView(MyMainWindow& w) {
  const double s = w.view()->scale(), fit = w.view()->fitScale();
  EXPECT_EQ(w.zoomLabel()->text(), matuk::zoomText(s)) << "scale " << s;
  EXPECT_EQ(w.zoom100Button()->isEnabled(), s < 0.999 || s > 1.001) << "scale " << s;
  EXPECT_EQ(w.zoomOutButton()->isEnabled(), fit + 0.00001 < s) << "scale " << s << " fit " << fit;
  EXPECT_EQ(w.zoomFitButton()->isEnabled(), fit + 0.00001 < s) << "scale " << s << " fit " << fit;
  EXPECT_EQ(w.zoomInButton()->isEnabled(), s < 3.9999) << "scale " << s;
}

// --- the wheel and the zoom keys ----------------------------------------------------------

// Mask bytes other than the start's COMPUTE.
std::int64_t paintedBytes(const std::vector<std::uint8_t>& mask) {
  return std::int64_t(mask.size()) - std::count(mask.begin(), mask.end(), std::uint8_t(TRIMAP_COMPUTE));
}

struct NavigationCase {
  const char* name;
  double start;  // 0: the fit
  int wheel;     // Ctrl+wheel angle; 0: the key instead
  Qt::Key key;
  Qt::KeyboardModifiers modifiers;
  double scale;  // after; 0: the fit
};
void PrintTo(const NavigationCase& c, std::ostream* os) { *os << c.name; }
class ZoomNavigation : public MaskingWindow, public ::testing::WithParamInterface<NavigationCase> {};

// Ctrl+wheel takes the zoom buttons' steps (a notch each) about the pointer; + (with or
// without Ctrl), = and - step as the buttons; the zoom bar follows and nothing is painted.
TEST_P(ZoomNavigation, StepsAsTheButtonsAndPaintsNothing) {
  const NavigationCase& c = GetParam();
  MyMainWindow& w = open(2000, 1500, false);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  QCoreApplication::processEvents();
  w.toolGroup()->button(MyMainWindow::KeepBrush)->click();
  if (c.start > 0) w.view()->setScale(c.start);
  else w.zoomFit();
  const QPoint pointer(w.view()->width() / 3, w.view()->height() / 4);
  const QPoint under = w.view()->widgetToImage(pointer);
  if (c.wheel != 0) {
    EXPECT_TRUE(zvtest::sendWheel(w.view(), pointer, QPoint(0, c.wheel), Qt::ControlModifier));
  } else {
    w.activateWindow();  // the buttons' shortcuts act in the active window
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    QTest::keyClick(&w, c.key, c.modifiers);
  }
  const double expected = c.scale > 0 ? c.scale : w.view()->fitScale();
  // A button's shortcut clicks it after its short press animation.
  EXPECT_TRUE(QTest::qWaitFor([&] { return std::abs(w.view()->scale() - expected) < 1e-6; }, 5000));
  EXPECT_NEAR(w.view()->scale(), expected, 1e-6);
  expectZoomControlsOfTheView(w);
  if (c.wheel != 0 && w.view()->scale() > w.view()->fitScale() + 1e-6) {
    const QPoint after = w.view()->widgetToImage(pointer);
    EXPECT_LE(std::abs(after.x() - under.x()), 1) << "the image point under the pointer stays";
    EXPECT_LE(std::abs(after.y() - under.y()), 1);
  }
  EXPECT_EQ(paintedBytes(blocks->mask), 0);
}

INSTANTIATE_TEST_SUITE_P(
    WheelAndKeys, ZoomNavigation,
    ::testing::Values(
        NavigationCase{"wheel_in_from_1", 1.0, 120, Qt::Key_unknown, Qt::NoModifier, 1.41421356},
        NavigationCase{"wheel_two_notches_from_1", 1.0, 240, Qt::Key_unknown, Qt::NoModifier, 2.0},
        NavigationCase{"wheel_out_from_2", 2.0, -120, Qt::Key_unknown, Qt::NoModifier, 2.0 / 1.41421356},
        NavigationCase{"wheel_in_from_08_lands_on_1", 0.8, 120, Qt::Key_unknown, Qt::NoModifier, 1.0},
        NavigationCase{"wheel_in_at_4_stays", 4.0, 120, Qt::Key_unknown, Qt::NoModifier, 4.0},
        NavigationCase{"wheel_out_at_fit_stays", 0, -120, Qt::Key_unknown, Qt::NoModifier, 0},
        NavigationCase{"wheel_half_notch_waits", 1.0, 60, Qt::Key_unknown, Qt::NoModifier, 1.0},
        NavigationCase{"plus", 1.0, 0, Qt::Key_Plus, Qt::NoModifier, 1.41421356},
        NavigationCase{"ctrl_plus", 1.0, 0, Qt::Key_Plus, Qt::ControlModifier, 1.41421356},
        NavigationCase{"ctrl_shift_plus", 1.0, 0, Qt::Key_Plus, Qt::ControlModifier | Qt::ShiftModifier, 1.41421356},
        NavigationCase{"ctrl_equal", 1.0, 0, Qt::Key_Equal, Qt::ControlModifier, 1.41421356},
        NavigationCase{"ctrl_minus", 1.0, 0, Qt::Key_Minus, Qt::ControlModifier, 1.0 / 1.41421356},
        NavigationCase{"minus", 2.0, 0, Qt::Key_Minus, Qt::NoModifier, 2.0 / 1.41421356}),
    zvtest::ParamName());

struct PanCase {
  const char* name;
  QPoint angle;
  Qt::KeyboardModifiers modifiers;
  int dx, dy;  // sign of the view's move over the image
};
void PrintTo(const PanCase& c, std::ostream* os) { *os << c.name; }
class WheelPan : public MaskingWindow, public ::testing::WithParamInterface<PanCase> {};

// The plain wheel scrolls an image larger than the view (Shift sideways); the navigator's
// rectangle follows and nothing is painted.
TEST_P(WheelPan, ScrollsTheImageAndPaintsNothing) {
  const PanCase& c = GetParam();
  MyMainWindow& w = open(2000, 1500, false);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  QCoreApplication::processEvents();
  w.toolGroup()->button(MyMainWindow::KeepBrush)->click();
  w.view()->setScale(1.0);
  // From the fit the view zooms about the image's middle: it can move every way.
  const QRect before = w.view()->getViewRect();
  EXPECT_TRUE(zvtest::sendWheel(w.view(), QPoint(w.view()->width() / 2, w.view()->height() / 2), c.angle, c.modifiers));
  const QRect after = w.view()->getViewRect();
  EXPECT_EQ(after.size(), before.size());
  const QPoint moved = after.topLeft() - before.topLeft();
  EXPECT_EQ((moved.x() > 0) - (moved.x() < 0), c.dx) << moved.x();
  EXPECT_EQ((moved.y() > 0) - (moved.y() < 0), c.dy) << moved.y();
  EXPECT_DOUBLE_EQ(w.view()->scale(), 1.0);
  EXPECT_EQ(paintedBytes(blocks->mask), 0);
}

INSTANTIATE_TEST_SUITE_P(Wheel, WheelPan,
                         ::testing::Values(PanCase{"down", QPoint(0, -120), Qt::NoModifier, 0, 1},
                                           PanCase{"up", QPoint(0, 120), Qt::NoModifier, 0, -1},
                                           PanCase{"shift_sideways", QPoint(0, -120), Qt::ShiftModifier, 1, 0}),
                         zvtest::ParamName());

// A zoom in the middle of a stroke: the stroke goes on from the image point the brush was
// last on, not from the point now under that widget position.
TEST_F(MaskingWindow, StrokeGoesOnFromItsImagePointAfterAWheelZoom) {
  MyMainWindow& w = open(2000, 1500, false);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  QCoreApplication::processEvents();
  w.brushSizeSlider()->setValue(5);
  w.toolGroup()->button(MyMainWindow::KeepBrush)->click();
  ZvImage* view = w.view();
  view->setScale(1.0);
  const QPoint press(view->width() / 4, view->height() / 4);
  const QPoint start = view->widgetToImage(press);
  QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, press);
  // Two notches about the far corner move the pressed image point far off under the press.
  const QPoint anchor(view->width() - 10, view->height() - 10);
  ASSERT_TRUE(zvtest::sendWheel(view, anchor, QPoint(0, 240), Qt::ControlModifier));
  ASSERT_NEAR(view->scale(), 2.0, 1e-6);
  const QPoint stale = view->widgetToImage(press);
  const QPoint to(press.x() + 40, press.y());
  const QPoint end = view->widgetToImage(to);
  QMouseEvent move(QEvent::MouseMove, QPointF(to), view->mapToGlobal(QPointF(to)), Qt::NoButton, Qt::LeftButton,
                   Qt::NoModifier);
  QApplication::sendEvent(view, &move);
  QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, to);
  ASSERT_GT((stale - start).manhattanLength(), 200) << "the geometry shows the fault";
  const QPoint middle((start.x() + end.x()) / 2, (start.y() + end.y()) / 2);
  EXPECT_EQ(blocks->at(start.x(), start.y()), TRIMAP_KEEP);
  EXPECT_EQ(blocks->at(middle.x(), middle.y()), TRIMAP_KEEP) << "the stroke joins its two image points";
  EXPECT_EQ(blocks->at(end.x(), end.y()), TRIMAP_KEEP);
  const QPoint wrong((stale.x() + end.x()) / 2, (stale.y() + end.y()) / 2);
  EXPECT_EQ(blocks->at(wrong.x(), wrong.y()), TRIMAP_COMPUTE) << "no line from the stale point";
}


// The view refits once the window is laid out: a 512 x 512 image drawn at 1:1 showed
// " 93.8%" (the fit of the view's size before layout) with the 100 % button enabled.
TEST_F(MaskingWindow, ZoomControlsShowTheScaleTheViewTookAtStart) {
  MyMainWindow& w = open(512, 512, false);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  QCoreApplication::processEvents();
  ASSERT_GE(w.view()->height(), 512) << "the view holds the image at 1:1";
  ASSERT_DOUBLE_EQ(w.view()->scale(), 1.0);
  EXPECT_EQ(w.zoomLabel()->text(), QStringLiteral("100.0%"));
  EXPECT_FALSE(w.zoom100Button()->isEnabled());
  EXPECT_TRUE(w.zoomInButton()->isEnabled());
  EXPECT_FALSE(w.zoomOutButton()->isEnabled());
  EXPECT_FALSE(w.zoomFitButton()->isEnabled());
}

// After a resize the view refits (a larger fit lifts the scale with it; a smaller one
// leaves the scale above the fit) and the controls show what it did.
TEST_F(MaskingWindow, ZoomControlsFollowTheViewThroughResizes) {
  MyMainWindow& w = open(1600, 1200, false);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  QCoreApplication::processEvents();
  w.zoomFit();
  const QSize start = w.size();
  const double startFit = w.view()->fitScale();
  w.resize(start + QSize(300, 240));
  QCoreApplication::processEvents();
  ASSERT_GT(w.view()->fitScale(), startFit + 0.01) << "a larger view fits a larger scale";
  ASSERT_DOUBLE_EQ(w.view()->scale(), w.view()->fitScale());
  expectZoomControlsOfTheView(w);
  const double grownScale = w.view()->scale();
  w.resize(start);
  QCoreApplication::processEvents();
  ASSERT_DOUBLE_EQ(w.view()->scale(), grownScale) << "shrinking keeps the scale";
  ASSERT_LT(w.view()->fitScale(), grownScale);
  expectZoomControlsOfTheView(w);
  EXPECT_TRUE(w.zoomOutButton()->isEnabled());
}

// --- selection -----------------------------------------------------------------------------

struct ClearSelectionCase {
  const char* name;
  double scale;
  QPoint pan;  // image pixels handed to the view as the navigator does
};
void PrintTo(const ClearSelectionCase& c, std::ostream* os) { *os << c.name; }
class ClearSelection : public MaskingWindow, public ::testing::WithParamInterface<ClearSelectionCase> {};

// Ctrl+D clears the selection itself: the null rectangle's two corners mapped to image
// pixels used to land about 1 / scale pixels apart at low zooms and leave a small
// selection that clipped every fill and Compute. The whole image is the model's again.
TEST_P(ClearSelection, CtrlDGivesTheWholeImageBack) {
  const ClearSelectionCase& c = GetParam();
  MyMainWindow& w = open(3000, 2400, false);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  QCoreApplication::processEvents();
  ASSERT_LT(w.view()->fitScale(), c.scale);
  w.view()->setScale(c.scale);
  QPoint pan = c.pan;
  w.view()->updateOrigPositionWithOffset(pan);
  w.toolGroup()->button(MyMainWindow::SelectionTool)->click();
  w.view()->updateSelection(QRect(QPoint(120, 90), QPoint(300, 260)));
  ASSERT_FALSE(w.view()->selection().isNull());
  ASSERT_EQ(w.model().roi(), w.view()->selection());
  QTest::keyClick(&w, Qt::Key_D, Qt::ControlModifier);
  EXPECT_TRUE(w.view()->selection().isNull()) << "left " << w.view()->selection().width() << " x "
                                              << w.view()->selection().height();
  w.fillAllGroup()->button(0)->click();  // fill all with KEEP: the working region
  std::int64_t kept = 0;
  for (int y = 0; y < blocks->height; ++y)
    for (int x = 0; x < blocks->width; ++x) kept += blocks->at(x, y) == TRIMAP_KEEP;
  EXPECT_EQ(kept, std::int64_t(blocks->width) * blocks->height);
}

INSTANTIATE_TEST_SUITE_P(Zooms, ClearSelection,
                         ::testing::Values(ClearSelectionCase{"scale_03_panned_to_the_corner", 0.3, QPoint(-700, -600)},
                                           ClearSelectionCase{"scale_03_panned_a_little", 0.3, QPoint(-300, -200)},
                                           ClearSelectionCase{"scale_03_top_left", 0.3, QPoint(1500, 1000)},
                                           ClearSelectionCase{"scale_025_panned", 0.25, QPoint(-600, -500)},
                                           ClearSelectionCase{"scale_033_panned", 0.33, QPoint(-900, -600)},
                                           ClearSelectionCase{"scale_05_centred", 0.5, QPoint(0, 0)}),
                         zvtest::ParamName());

// --- compute -----------------------------------------------------------------------------------

TEST_F(MaskingWindow, DraftQualityComputesAtOnceAndBecomesTheSavedMode) {
  QSettings().setValue(QStringLiteral("COMPUTE_MODE"), true);
  MyMainWindow& w = open();
  EXPECT_EQ(w.computeButton()->text(), QStringLiteral("High quality"));
  EXPECT_EQ(engine().highQuality, 1);
  QAction* draft = w.computeButton()->menu()->actions().at(0);
  EXPECT_EQ(draft->text(), QStringLiteral("Draft quality (fast)"));
  draft->trigger();
  EXPECT_EQ(engine().computed, 1) << "computed at once";
  EXPECT_EQ(engine().highQuality, 0);
  EXPECT_EQ(w.computeButton()->text(), QStringLiteral("Draft quality"));
  EXPECT_TRUE(w.olvexBox()->isEnabled());
  EXPECT_TRUE(w.olvexBox()->isChecked());
  EXPECT_TRUE(w.view()->autoComp());
  w.cancelButton()->click();
  EXPECT_FALSE(QSettings().value(QStringLiteral("COMPUTE_MODE")).toBool());
}

TEST_F(MaskingWindow, FailedFirstComputationLeavesTheOlvexBoxDisabled) {
  MyMainWindow& w = open(120, 90, false);  // nothing marked
  w.computeButton()->click();
  ASSERT_EQ(shownBoxes().size(), 1u);
  EXPECT_TRUE(shownBoxes()[0].text.startsWith(QStringLiteral("<h3>Cannot Compute</h3>")));
  EXPECT_FALSE(w.olvexBox()->isEnabled());
  EXPECT_FALSE(w.view()->autoComp());
}

// --- settings ----------------------------------------------------------------------------------

TEST_F(MaskingWindow, SettingsRoundTrip) {
  {
    MyMainWindow& w = open();
    EXPECT_EQ(w.brushSizeSlider()->value(), 30) << "defaults";
    EXPECT_EQ(w.hardnessSlider()->value(), 10);
    EXPECT_FALSE(w.highQualityMode());
    w.brushSizeSlider()->setValue(57);
    w.hardnessSlider()->setValue(73);
    w.computeButton()->menu()->actions().at(1)->trigger();  // high quality, computes
    w.cancelButton()->click();
  }
  MyMainWindow& again = open();
  EXPECT_EQ(again.brushSizeSlider()->value(), 57);
  EXPECT_EQ(again.view()->brushRadius(), 28);
  EXPECT_EQ(again.hardnessSlider()->value(), 73);
  EXPECT_EQ(engine().keepLevel, 182);
  EXPECT_TRUE(again.highQualityMode());
  EXPECT_EQ(again.computeButton()->text(), QStringLiteral("High quality"));
}

// "COMPUTE_MODE" has one type, an int, for the window and the preferences dialog: the
// window's high quality shows in the dialog, and the dialog's choice opens the next window.
TEST_F(MaskingWindow, ComputeModeIsOneIntForTheWindowAndTheDialog) {
  {
    MyMainWindow& w = open();
    w.computeButton()->menu()->actions().at(1)->trigger();  // high quality, computes
    w.cancelButton()->click();
  }
  const QVariant stored = QSettings().value(QStringLiteral("COMPUTE_MODE"));
  EXPECT_EQ(stored.toString(), QStringLiteral("1"));
  {
    ZvPreferencesDialog dialog;
    EXPECT_TRUE(dialog.highQualityButton()->isChecked()) << "a saved high quality never shows as quick";
    dialog.buttonBox()->button(QDialogButtonBox::Ok)->click();
  }
  EXPECT_EQ(QSettings().value(QStringLiteral("COMPUTE_MODE")).toString(), QStringLiteral("1")) << "OK keeps it";
  {
    ZvPreferencesDialog dialog;
    dialog.quickButton()->click();
    dialog.buttonBox()->button(QDialogButtonBox::Ok)->click();
  }
  MyMainWindow& again = open();
  EXPECT_FALSE(again.highQualityMode());
  EXPECT_EQ(again.computeButton()->text(), QStringLiteral("Draft quality"));
}

// The quality menu says what each mode does and when they differ.
TEST_F(MaskingWindow, QualityMenuSaysWhatEachModeDoes) {
  MyMainWindow& w = open();
  QMenu* menu = w.computeButton()->menu();
  EXPECT_TRUE(menu->toolTipsVisible());
  const QAction* draft = menu->actions().at(0);
  const QAction* high = menu->actions().at(1);
  for (const QAction* a : {draft, high}) {
    EXPECT_FALSE(a->toolTip().isEmpty()) << a->text().toStdString();
    EXPECT_EQ(a->whatsThis(), a->toolTip()) << a->text().toStdString();
    EXPECT_EQ(a->statusTip(), QString()) << "the window has no status bar";
  }
  EXPECT_TRUE(draft->toolTip().contains(QStringLiteral("full size"))) << draft->toolTip().toStdString();
  EXPECT_TRUE(high->toolTip().contains(QStringLiteral("same mask"))) << high->toolTip().toStdString();
}

// --- Space ------------------------------------------------------------------------------------------

struct SpaceToolCase {
  const char* name;
  int tool;
  int mode, trimapClass;
};
class SpaceHand : public MaskingWindow, public ::testing::WithParamInterface<SpaceToolCase> {};

// Space with the focus in another widget gives the hand and never reaches that widget; its
// release gives back the tool, class included.
TEST_P(SpaceHand, HandWhileHeldThenTheToolAgain) {
  MyMainWindow& w = open();
  testApp().setMainWindow(&w);
  w.toolGroup()->button(GetParam().tool)->click();
  QLineEdit entry;
  entry.show();
  QTest::keyPress(&entry, Qt::Key_Space);
  EXPECT_EQ(w.view()->toolMode(), 4);
  EXPECT_EQ(w.view()->cursor().shape(), Qt::OpenHandCursor);
  QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), true);
  QApplication::sendEvent(&entry, &repeat);
  QTest::keyRelease(&entry, Qt::Key_Space);
  EXPECT_EQ(entry.text(), QString());
  EXPECT_EQ(w.view()->toolMode(), GetParam().mode);
  EXPECT_EQ(w.view()->trimapClass(), GetParam().trimapClass);
  EXPECT_EQ(w.toolGroup()->checkedId(), GetParam().tool);
}

INSTANTIATE_TEST_SUITE_P(
    Tools, SpaceHand,
    ::testing::Values(SpaceToolCase{"cut_brush", MyMainWindow::CutBrush, 1, TRIMAP_CLASS_CUT},
                      SpaceToolCase{"keep_fill", MyMainWindow::KeepFill, 2, TRIMAP_CLASS_KEEP},
                      SpaceToolCase{"selection", MyMainWindow::SelectionTool, 3, TRIMAP_CLASS_COMPUTE}),
    zvtest::ParamName());

// --- the help menu ---------------------------------------------------------------------------

// The product's own item heads the menu; the shared help items follow in their order.
TEST_F(MaskingWindow, MenuHoldsTheBackgroundItemThenTheHelpItems) {
  MyMainWindow& w = open();
  QStringList texts;
  for (const QAction* a : w.menu()->actions())
    texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
  ASSERT_EQ(texts.size(), 7);
  EXPECT_EQ(texts[0], QStringLiteral("Set Background Color ..."));
  EXPECT_EQ(texts[1], QStringLiteral("-"));
  EXPECT_EQ(texts.mid(3), (QStringList{QStringLiteral("Users Guide..."), QStringLiteral("Tech Support..."),
                                       QStringLiteral("Product Info..."), QStringLiteral("About...")}));
}

class MaskingHelp : public MaskingWindow {
protected:
  void SetUp() override {
    MaskingWindow::SetUp();
    env_.set("ZV_REGISTRY_FILE", freshFolder("registry") + "/registry.txt");
    zvui::setSystemLocaleName(QStringLiteral("en_US"));
  }
  zvtest::ScopedEnv env_;
  zvtest::NotingUrlOpener opener_;
};

struct GuideCase {
  const char* name;
  const char* installed;  // the guide file present, or null
  bool opens;
  bool boxed;  // the guide is named in a box instead of opened
};
void PrintTo(const GuideCase& c, std::ostream* os) { *os << c.name; }

class MaskingGuide : public MaskingHelp, public ::testing::WithParamInterface<GuideCase> {};

// The guide is opened only where it is; one that is missing is never handed to the opener,
// and one the opener does not take is named as well.
TEST_P(MaskingGuide, OpensAnInstalledGuideAndNamesAnyOther) {
  const GuideCase& c = GetParam();
  const std::string folder = zvtest::makeInstallFolder(freshFolder(c.name) + "/zelvo matuk", c.installed);
  zvtest::writeInstallFolder(matuk::productInfo().installKey, folder);
  opener_.answer(c.opens);
  MyMainWindow& w = open();
  clearBoxes();
  w.getUserGuide();
  const QString path = QString::fromStdString(folder + "Docs/UsersGuide.pdf");
  const bool present = c.installed && std::strcmp(c.installed, "UsersGuide.pdf") == 0;
  EXPECT_EQ(opener_.urls(), present ? QList<QUrl>{QUrl::fromLocalFile(path)} : QList<QUrl>{});
  if (!c.boxed) {
    EXPECT_TRUE(shownBoxes().empty());
    return;
  }
  ASSERT_EQ(shownBoxes().size(), 1u);
  EXPECT_EQ(shownBoxes()[0].title, QStringLiteral("Matuk"));
  EXPECT_EQ(shownBoxes()[0].text, QStringLiteral("Cannot find User's Guide"));
  EXPECT_EQ(shownBoxes()[0].informativeText, path);
}

INSTANTIATE_TEST_SUITE_P(Cases, MaskingGuide,
                         ::testing::Values(GuideCase{"installed", "UsersGuide.pdf", true, false},
                                           GuideCase{"missing", nullptr, true, true},
                                           GuideCase{"otherLanguageOnly", "UsersGuide_jp.pdf", true, true},
                                           GuideCase{"nothingOpensIt", "UsersGuide.pdf", false, true}),
                         zvtest::ParamName());

struct PageCase {
  const char* name;
  void (MyMainWindow::*open)();
  const char* url;
  bool opens;
};
void PrintTo(const PageCase& c, std::ostream* os) { *os << c.name; }

class MaskingPage : public MaskingHelp, public ::testing::WithParamInterface<PageCase> {};

// A page goes to the opener; one it does not open is named in a box with its address.
TEST_P(MaskingPage, GoesToTheOpenerAndIsNamedWhenNothingOpensIt) {
  const PageCase& c = GetParam();
  opener_.answer(c.opens);
  MyMainWindow& w = open();
  clearBoxes();
  (w.*c.open)();
  ASSERT_EQ(opener_.urls().size(), 1);
  EXPECT_EQ(opener_.urls()[0].toString(), QLatin1String(c.url));
  if (c.opens) {
    EXPECT_TRUE(shownBoxes().empty());
    return;
  }
  ASSERT_EQ(shownBoxes().size(), 1u);
  EXPECT_EQ(shownBoxes()[0].title, QStringLiteral("Zelvo Matuk2"));
  EXPECT_EQ(shownBoxes()[0].text, QStringLiteral("Cannot open the web page."));
  EXPECT_EQ(shownBoxes()[0].informativeText, QLatin1String(c.url));
}

INSTANTIATE_TEST_SUITE_P(
    Pages, MaskingPage,
    ::testing::Values(
        PageCase{"support", &MyMainWindow::goToSupportUrl, "https://www.zelvolabs.example/support", true},
        PageCase{"supportNothingOpens", &MyMainWindow::goToSupportUrl, "https://www.zelvolabs.example/support", false},
        PageCase{"product", &MyMainWindow::goToProductUrl, "https://www.zelvolabs.example/products/matuk", true},
        PageCase{"productNothingOpens", &MyMainWindow::goToProductUrl, "https://www.zelvolabs.example/products/matuk",
                 false}),
    zvtest::ParamName());

}  // namespace
