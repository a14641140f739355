// Slider with edit field: range mapping, value text, when a change is announced.
#include "tests/support/param_names.h"
#include "tests/support/wheel_event.h"
#include "ui/zv_slider.h"

#include <string>
#include <vector>

#include <QApplication>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Drives ZvSlider through its inner QSlider and QLineEdit and counts its sliderChanged signals.
// The value is a double, the slider position is that value in hundredths, and the text is a third,
// separately rounded view of it. Setting a value from code or typing one updates all three
// silently. Enter, slider actions, bracket keys, the wheel with focus, the end of a drag and a
// double click announce the change. Most groups take their cases from a table, and the wheel tests
// also need an active window with the focus set first.
struct RangeCase {
  const char* label;
  double min, max, def;
  // The text is not plain printf output: "%5.3f" shows 0 as "0.00", the padding is gone, and
  // "%5.0f" shows 7.9 as "7" in the SetCase table.
  const char* format;
  // Positions are the values times 100, so a range of 0.02 to 0.25 runs from 2 to 25.
  int posMin, posMax, posDefault;
  const char* defaultText;
};

class SliderRange : public ::testing::TestWithParam<RangeCase> {};

TEST_P(SliderRange, PositionsAndInitialText) {
  const RangeCase& c = GetParam();
  ZvSlider s(nullptr, "Caption", "KEY", c.min, c.max, c.def, c.format, false);
  EXPECT_EQ(s.name(), "KEY");
  EXPECT_EQ(s.objectName(), "ZvSlider");
  EXPECT_EQ(s.slider()->minimum(), c.posMin);
  EXPECT_EQ(s.slider()->maximum(), c.posMax);
  EXPECT_EQ(s.slider()->value(), c.posDefault);
  EXPECT_EQ(s.edit()->text(), c.defaultText);
  EXPECT_DOUBLE_EQ(s.value(), c.def);
  EXPECT_EQ(s.edit()->maxLength(), 5);
  EXPECT_EQ(s.edit()->maximumWidth(), 36);
  EXPECT_FALSE(s.edit()->hasFrame());
  EXPECT_EQ(s.edit()->focusPolicy(), Qt::StrongFocus);
  // Without tracking, QSlider holds back valueChanged until the handle is released, so movement
  // during a drag has to be picked up another way.
  EXPECT_FALSE(s.slider()->hasTracking());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SliderRange,
    ::testing::Values(RangeCase{"hue", -0.1, 0.1, 0, "%5.3f", -10, 10, 0, "0.00"},
                      RangeCase{"regions", 1, 50, 4, "%5.0f", 100, 5000, 400, "4"},
                      RangeCase{"threshold", 0.02, 0.25, 0.15, "%5.2f", 2, 25, 15, "0.15"},
                      RangeCase{"highlight", 0, 0.2, 0.02, "%5.2f", 0, 20, 2, "0.02"},
                      RangeCase{"boost", 0.25, 4, 1, "%5.2f", 25, 400, 100, "1.00"},
                      RangeCase{"contrast", -4, 4, 0, "%5.2f", -400, 400, 0, "0.00"}),
    zvtest::ParamName());

// The three results may differ for one input: 1.239 stays 1.239 as the value, becomes position 123
// and reads "1.24".
struct SetCase {
  const char* label;
  double min, max;
  const char* format;
  double set;
  double value;
  int position;
  const char* text;
};

class SliderSetValue : public ::testing::TestWithParam<SetCase> {};

TEST_P(SliderSetValue, ClampsWithoutAnnouncing) {
  const SetCase& c = GetParam();
  // The default is the minimum, so every row except belowHueRange really moves the value.
  ZvSlider s(nullptr, "Caption", "K", c.min, c.max, c.min, c.format, true);
  QSignalSpy spy(&s, &ZvSlider::sliderChanged);
  s.setDoubleValue(c.set);
  EXPECT_DOUBLE_EQ(s.value(), c.value);
  EXPECT_EQ(s.slider()->value(), c.position);
  EXPECT_EQ(s.edit()->text(), c.text);
  EXPECT_EQ(spy.count(), 0);
}

// In binary, 0.57 * 100 falls just under 57, so bare truncation would give 56; the position must
// absorb that error yet still cut 123.9 to 123. For the text, -0.0049 must lose the sign it would
// have as "-0.00", while -0.0051 rounds to "-0.01" although its position is 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, SliderSetValue,
    ::testing::Values(SetCase{"aboveHueRange", -0.1, 0.1, "%5.3f", 0.5, 0.1, 10, "0.10"},
                      SetCase{"belowHueRange", -0.1, 0.1, "%5.3f", -3, -0.1, -10, "-0.10"},
                      SetCase{"integerDisplay", 1, 50, "%5.0f", 25, 25, 2500, "25"},
                      SetCase{"twoDecimals", 1, 50, "%5.2f", 25, 25, 2500, "25.00"},
                      SetCase{"integerTruncates", 1, 50, "%5.0f", 7.9, 7.9, 790, "7"},
                      SetCase{"binaryFraction", 0, 4, "%5.2f", 0.57, 0.57, 57, "0.57"},
                      SetCase{"negativeFraction", -4, 4, "%5.2f", -0.57, -0.57, -57, "-0.57"},
                      SetCase{"partStepTruncates", 0, 4, "%5.2f", 1.239, 1.239, 123, "1.24"},
                      SetCase{"negativeRoundingErrorShowsZero", -4, 4, "%5.2f", -1e-17, -1e-17, 0, "0.00"},
                      SetCase{"negativeBelowHalfAHundredthShowsZero", -4, 4, "%5.2f", -0.0049, -0.0049, 0, "0.00"},
                      SetCase{"negativeHalfAHundredthKeepsItsSign", -4, 4, "%5.2f", -0.0051, -0.0051, 0, "-0.01"}),
    zvtest::ParamName());

TEST(SliderEdit, TypingBeyondTheRangeClampsAndWaitsForEnter) {
  ZvSlider s(nullptr, "Strength", "DK", 0, 4, 1, "%5.2f", false);
  QSignalSpy spy(&s, &ZvSlider::sliderChanged);
  // Emptied first, so that the keystrokes make up the whole text instead of being added to "1.00".
  s.edit()->clear();
  QTest::keyClicks(s.edit(), "7");
  EXPECT_DOUBLE_EQ(s.value(), 4.0);
  // The clamped limit is written plainly as "4", not in the "4.00" form that setDoubleValue gives.
  EXPECT_EQ(s.edit()->text(), "4");
  EXPECT_EQ(s.slider()->value(), 400);
  EXPECT_EQ(spy.count(), 0);
  // The value is already 4 here, so it is Enter itself that announces, not a change of value.
  QTest::keyClick(s.edit(), Qt::Key_Return);
  EXPECT_EQ(spy.count(), 1);
  EXPECT_EQ(spy.at(0).at(0).value<ZvSlider*>(), &s);
}

TEST(SliderEdit, EveryKeystrokeMovesTheSliderSilently) {
  ZvSlider below(nullptr, "Radius", "DS", 10, 50, 25, "%5.0f", false);
  QSignalSpy belowSpy(&below, &ZvSlider::sliderChanged);
  below.edit()->clear();
  QTest::keyClicks(below.edit(), "3");
  EXPECT_DOUBLE_EQ(below.value(), 10.0);  // "3" is below the minimum while typing
  EXPECT_EQ(below.edit()->text(), "10");
  EXPECT_EQ(below.slider()->value(), 1000);
  EXPECT_EQ(belowSpy.count(), 0);

  ZvSlider inside(nullptr, "Strength", "DK", 0, 4, 1, "%5.2f", false);
  QSignalSpy insideSpy(&inside, &ZvSlider::sliderChanged);
  inside.edit()->clear();
  // Each step on the way, "2", "2." and "2.5", lies within 0 to 4, so the field must not be
  // rewritten under the user's typing.
  QTest::keyClicks(inside.edit(), "2.57");
  EXPECT_DOUBLE_EQ(inside.value(), 2.57);
  EXPECT_EQ(inside.edit()->text(), "2.57");
  EXPECT_EQ(inside.slider()->value(), 257);
  EXPECT_EQ(insideSpy.count(), 0);
}

struct ActionCase {
  const char* label;
  int startPosition;
  QAbstractSlider::SliderAction action;
  double value;
  int emits;
};

class SliderActions : public ::testing::TestWithParam<ActionCase> {};

TEST_P(SliderActions, AnnounceWhatTheUserChose) {
  const ActionCase& c = GetParam();
  ZvSlider s(nullptr, "Contrast", "LK", -4, 4, 0, "%5.2f", false);
  // The table gives positions, so 100 sets the value 1.0. This happens before the spy exists and
  // cannot be counted.
  s.setDoubleValue(c.startPosition / 100.0);
  QSignalSpy spy(&s, &ZvSlider::sliderChanged);
  s.slider()->triggerAction(c.action);
  EXPECT_NEAR(s.value(), c.value, 1e-12);
  EXPECT_EQ(spy.count(), c.emits);
}

// A single step is one position (0.01) and a page is ten (0.10). A page step at the minimum still
// announces although nothing moves, whereas SliderMove in place and SliderNoAction must stay
// silent.
INSTANTIATE_TEST_SUITE_P(
    Cases, SliderActions,
    ::testing::Values(ActionCase{"singleAdd", 100, QAbstractSlider::SliderSingleStepAdd, 1.01, 1},
                      ActionCase{"singleSub", 100, QAbstractSlider::SliderSingleStepSub, 0.99, 1},
                      ActionCase{"pageAdd", 100, QAbstractSlider::SliderPageStepAdd, 1.10, 1},
                      ActionCase{"pageSubAtMinimum", -400, QAbstractSlider::SliderPageStepSub, -4, 1},
                      ActionCase{"toMinimum", 100, QAbstractSlider::SliderToMinimum, -4, 1},
                      ActionCase{"toMaximum", 100, QAbstractSlider::SliderToMaximum, 4, 1},
                      ActionCase{"moveInPlaceNothing", 100, QAbstractSlider::SliderMove, 1, 0},
                      ActionCase{"noActionNothing", 100, QAbstractSlider::SliderNoAction, 1, 0}),
    zvtest::ParamName());

struct KeyCase {
  const char* label;
  double start;
  Qt::Key key;
  double value;
  int emits;
};

class SliderKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(SliderKeys, BracketsStepTenPositions) {
  const KeyCase& c = GetParam();
  ZvSlider s(nullptr, "Amount", "NK", 0, 1, 0.75, "%5.2f", false);
  s.setDoubleValue(c.start);
  QSignalSpy spy(&s, &ZvSlider::sliderChanged);
  // The key goes to the ZvSlider itself, not to its inner slider or edit field.
  QTest::keyClick(&s, c.key);
  EXPECT_NEAR(s.value(), c.value, 1e-12);
  EXPECT_EQ(spy.count(), c.emits);
}

// One bracket key moves 0.1, and the result is clamped: 0.05 - 0.1 ends at 0. At the maximum the
// key announces even though the value stays 1.0.
INSTANTIATE_TEST_SUITE_P(Cases, SliderKeys,
                         ::testing::Values(KeyCase{"up", 0.5, Qt::Key_BracketRight, 0.6, 1},
                                           KeyCase{"down", 0.5, Qt::Key_BracketLeft, 0.4, 1},
                                           KeyCase{"upAtMaximumStillAnnounces", 1.0, Qt::Key_BracketRight, 1.0, 1},
                                           KeyCase{"downAtMinimum", 0.05, Qt::Key_BracketLeft, 0.0, 1},
                                           KeyCase{"otherKeyNothing", 0.5, Qt::Key_A, 0.5, 0}),
                         zvtest::ParamName());

// The parameter is the last constructor argument, and a drag must behave the same for both of its
// values.
class SliderDrag : public ::testing::TestWithParam<bool> {};

TEST_P(SliderDrag, AnnouncesOnceAtRelease) {
  ZvSlider s(nullptr, "Brightness", "LB", -4, 4, 0, "%5.2f", GetParam());
  QSignalSpy spy(&s, &ZvSlider::sliderChanged);
  // While the slider counts as held down, each setSliderPosition acts as a movement of the handle
  // by the user.
  s.slider()->setSliderDown(true);
  for (int p : {10, 50, 120, 250})
    s.slider()->setSliderPosition(p);
  // Value and text already follow the handle during the drag; only the signal waits.
  EXPECT_DOUBLE_EQ(s.value(), 2.5);
  EXPECT_EQ(s.edit()->text(), "2.50");
  EXPECT_EQ(spy.count(), 0);
  // Letting go can raise several QSlider signals, sliderReleased and the held-back valueChanged
  // among them, yet the widget must announce once.
  s.slider()->setSliderDown(false);
  EXPECT_EQ(spy.count(), 1);
}

INSTANTIATE_TEST_SUITE_P(Tracking, SliderDrag, ::testing::Bool(), zvtest::ParamName());

// Gives the slider keyboard focus as a click or Tab would.
void focusSlider(QWidget& window, QSlider* slider) {
  window.show();
  QApplication::setActiveWindow(&window);
  window.activateWindow();
  // A widget has keyboard focus only in an active window, so activation is awaited before the
  // focus is set.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  slider->setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(slider->hasFocus());
}

TEST(SliderWheel, EachStepUpdatesAndAnnounces) {
  ZvSlider s(nullptr, "Sharpen", "DSP", 0, 4, 1, "%5.2f", false);
  s.show();
  // An unfocused slider leaves its value alone under the wheel, so the focus must come first.
  focusSlider(s, s.slider());
  QSignalSpy spy(&s, &ZvSlider::sliderChanged);
  const QPointF at(s.slider()->width() / 2.0, s.slider()->height() / 2.0);
  // An angle delta of 120 is one notch of an ordinary wheel.
  QWheelEvent wheel(at, s.slider()->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(s.slider(), &wheel);
  // The size of the step depends on the system's scroll-lines setting, so only the fact of a move
  // is checked.
  EXPECT_NE(s.slider()->value(), 100);
  EXPECT_DOUBLE_EQ(s.value(), s.slider()->value() / 100.0);
  EXPECT_EQ(s.edit()->text(), QString::number(s.value(), 'f', 2));
  EXPECT_EQ(spy.count(), 1);
}

// A panel of sliders taller than its scroll area: the wheel over a slider the user has
// not clicked scrolls the panel and leaves every value alone.
struct WheelCase {
  const char* label;
  bool focused;
  int angle;
};

class SliderWheelInPanel : public ::testing::TestWithParam<WheelCase> {};

TEST_P(SliderWheelInPanel, ScrollsThePanelUnlessTheSliderHasFocus) {
  const WheelCase& c = GetParam();
  QScrollArea area;
  // Far too small for twelve sliders, which gives the scroll bar a range to move in.
  area.setFixedSize(240, 120);
  area.setWidgetResizable(true);
  auto* panel = new QWidget;
  auto* column = new QVBoxLayout(panel);
  std::vector<ZvSlider*> sliders;
  for (int i = 0; i < 12; ++i) {
    sliders.push_back(new ZvSlider(panel, "Contrast", "CON", -4, 4, 0, "%5.2f", false));
    column->addWidget(sliders.back());
  }
  // The scroll area takes ownership of the panel, and the panel owns its sliders, so nothing is
  // deleted by hand.
  area.setWidget(panel);
  area.show();
  QScrollBar* bar = area.verticalScrollBar();
  ASSERT_GT(bar->maximum(), 0);
  // Starts at the end the wheel can move away from: at the bottom for an upward turn, at the top
  // for a downward one. From the other end the bar could not move and the check below would fail.
  bar->setValue(c.angle > 0 ? bar->maximum() : 0);
  const int scrolledFrom = bar->value();
  ZvSlider* under = sliders[2];
  if (c.focused)
    focusSlider(area, under->slider());
  QSignalSpy spy(under, &ZvSlider::sliderChanged);

  zvtest::sendWheel(under->slider(), c.angle);

  if (c.focused) {
    EXPECT_NE(under->slider()->value(), 0);
    EXPECT_EQ(spy.count(), 1);
    // A slider that uses the wheel must also keep it from the scroll area, or both would move.
    EXPECT_EQ(bar->value(), scrolledFrom);
  } else {
    for (ZvSlider* s : sliders) {
      EXPECT_EQ(s->slider()->value(), 0);
      EXPECT_DOUBLE_EQ(s->value(), 0.0);
    }
    EXPECT_EQ(spy.count(), 0);
    EXPECT_NE(bar->value(), scrolledFrom);
    EXPECT_FALSE(under->slider()->hasFocus()) << "the wheel must not give the slider focus";
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, SliderWheelInPanel,
                         ::testing::Values(WheelCase{"unfocused_down", false, -120},
                                           WheelCase{"unfocused_up", false, 120},
                                           WheelCase{"focused_down", true, -120}),
                         zvtest::ParamName());

TEST(SliderDoubleClick, RestoresTheDefaultAndAlwaysAnnounces) {
  ZvSlider s(nullptr, "Shadow", "LSD", 0, 0.2, 0.02, "%5.2f", false);
  QSignalSpy spy(&s, &ZvSlider::sliderChanged);
  // The second start is already the default, so its announcement cannot come from a changed value.
  for (double start : {0.15, 0.02}) {
    s.setDoubleValue(start);
    QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
    QCoreApplication::sendEvent(&s, &dbl);
    EXPECT_DOUBLE_EQ(s.value(), 0.02);
    EXPECT_EQ(s.slider()->value(), 2);
    EXPECT_EQ(s.edit()->text(), "0.02");
  }
  // One signal per double click; the setDoubleValue calls in the loop add none.
  EXPECT_EQ(spy.count(), 2);
}

}  // namespace
