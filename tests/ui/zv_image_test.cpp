// The image view: fit and centring, zoom around the centre, the visible rectangle at
// several zooms and scroll positions, decimation, the select, hand, line and fill
// gestures, and painting.
#include <QLayout>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "tests/support/param_names.h"
#include "tests/support/wheel_event.h"
#include "ui/zv_image.h"
#include "ui/zv_image_view.h"
#include "view_test_app.h"

namespace {

// Owns an image and a shown view on it, so that a test can start from a known frame size. The view
// gets a pointer to the image, not the image itself.
struct ViewWindow {
  ViewWindow(int imageWidth, int imageHeight, int frameWidth, int frameHeight, QColor colour = Qt::darkGreen)
      : image(solidImage(imageWidth, imageHeight, colour)), view(&image) {
    view.resize(frameWidth, frameHeight);
    view.show();
  }
  // Must stay declared before the view: members are built in this order and destroyed in reverse,
  // so the image exists whenever the view's pointer to it is in use.
  QImage image;
  ZvImage view;
};

// The 2000 x 1000 image in a 690 x 520 frame with the tool (0: as it starts), fitted first
// and then at scale.
struct WideView : ViewWindow {
  // The fit comes first so that the second call zooms from the whole image and ends centred. At
  // scale 1.0 the offsets are (690 - 2000) / 2 = -655 and (520 - 1000) / 2 = -240, which leaves
  // room to pan both ways.
  explicit WideView(double scale, int tool = 0) : ViewWindow(2000, 1000, 690, 520) {
    if (tool) view.setToolMode(tool);
    view.setScale(0);
    view.setScale(scale);
  }
};

// --- fit and centring -----------------------------------------------------------

struct FitCase {
  // The expected fit is the smaller of fw / iw and fh / ih, but at most 1.
  int iw, ih, fw, fh;
  double fit;
  QPoint offset;
  QRect viewRect;  // inclusive corners
};
// googletest finds this overload through the argument's namespace and prints a failing case with
// it instead of as raw bytes.
void PrintTo(const FitCase& c, std::ostream* os) {
  *os << "image" << c.iw << "x" << c.ih << "_frame" << c.fw << "x" << c.fh;
}

class FitTest : public ::testing::TestWithParam<FitCase> {};

TEST_P(FitTest, FitScaleCentresAndReportsTheVisibleArea) {
  const FitCase& c = GetParam();
  ViewWindow w(c.iw, c.ih, c.fw, c.fh);
  w.view.setScale(0);
  EXPECT_NEAR(w.view.fitScale(), c.fit, 1e-9);
  EXPECT_NEAR(w.view.scale(), c.fit, 1e-9);
  EXPECT_EQ(w.view.offset(), c.offset);
  EXPECT_EQ(w.view.getViewRect(), c.viewRect);
}

// An odd leftover loses its half: (690 - 201) / 2 = 244 and (520 - 101) / 2 = 209. The far corner
// is the last covered widget pixel mapped back: for the wide image 689 / 0.345 = 1997.1 gives 1997
// and 344 / 0.345 = 997.1 gives 997, so the last image columns and rows are not reported although
// the whole image is fitted.
INSTANTIATE_TEST_SUITE_P(
    Frames, FitTest,
    ::testing::Values(
        // Small images are never enlarged; the leftover is split with integer division.
        FitCase{200, 100, 690, 520, 1.0, {245, 210}, QRect(QPoint(0, 0), QPoint(199, 99))},
        FitCase{201, 101, 690, 520, 1.0, {244, 209}, QRect(QPoint(0, 0), QPoint(200, 100))},
        FitCase{690, 520, 690, 520, 1.0, {0, 0}, QRect(QPoint(0, 0), QPoint(689, 519))},
        // Wide image: fills the width, centred vertically (345 of 520 rows).
        FitCase{2000, 1000, 690, 520, 0.345, {0, 87}, QRect(QPoint(0, 0), QPoint(1997, 997))},
        // Tall image: fills the height, 173 columns centred.
        FitCase{1000, 3000, 690, 520, 520.0 / 3000, {258, 0}, QRect(QPoint(0, 0), QPoint(992, 2994))}),
    zvtest::ParamName());

// --- setScale --------------------------------------------------------------------

struct ScaleCase {
  double request;
  double scale;
  QPoint offset;
  QRect viewRect;
  int emitted;  // viewRectChanged signals of the call
  int dec;      // decimation of the last one
};
void PrintTo(const ScaleCase& c, std::ostream* os) { *os << "request" << c.request; }

class SetScaleTest : public ::testing::TestWithParam<ScaleCase> {};

// The spy is attached after the fit, so it counts the signals of the requested change alone. The
// last signal must agree with what getViewRect returns afterwards, since a listener may rely on
// either.
TEST_P(SetScaleTest, ClampsToFitAndFourAndKeepsTheCentre) {
  const ScaleCase& c = GetParam();
  ViewWindow w(2000, 1000, 690, 520);
  w.view.setScale(0);  // fit 0.345, the whole image
  QSignalSpy spy(&w.view, &ZvImage::viewRectChanged);
  w.view.setScale(c.request);
  EXPECT_NEAR(w.view.scale(), c.scale, 1e-9);
  EXPECT_EQ(w.view.offset(), c.offset);
  EXPECT_EQ(w.view.getViewRect(), c.viewRect);
  ASSERT_EQ(spy.count(), c.emitted);
  // Without a signal there is no last entry to read, which is why the count is asserted first and
  // the arguments are looked at conditionally.
  if (c.emitted > 0) {
    EXPECT_EQ(spy.last().at(0).toRect(), c.viewRect);
    EXPECT_EQ(spy.last().at(1).toInt(), c.dec);
  }
}

// The rectangles follow from the offsets. At 400 % the left edge is 3655 / 4 = 913.75, rounded to
// 914, and the right edge (689 + 3655) / 4 = 1086. At 50 % the top is 0, not negative, because the
// image starts 10 pixels below the frame's edge. The decimation is the whole part of 1 / scale: 1
// / 0.345 = 2.9 gives 2.
INSTANTIATE_TEST_SUITE_P(
    Requests, SetScaleTest,
    ::testing::Values(
        // Within 0.001 of the current scale: nothing at all.
        ScaleCase{0.3455, 0.345, {0, 87}, QRect(QPoint(0, 0), QPoint(1997, 997)), 0, 0},
        // Below the fit: the fit (already there, but still announced).
        ScaleCase{0.1, 0.345, {0, 87}, QRect(QPoint(0, 0), QPoint(1997, 997)), 2, 2},
        // 100 %: the image centre (999, 499) stays at the frame centre.
        ScaleCase{1.0, 1.0, {-655, -240}, QRect(QPoint(655, 240), QPoint(1344, 759)), 2, 1},
        ScaleCase{0.5, 0.5, {-155, 10}, QRect(QPoint(310, 0), QPoint(1688, 998)), 2, 2},
        ScaleCase{10.0, 4.0, {-3655, -1735}, QRect(QPoint(914, 434), QPoint(1086, 564)), 2, 1}), zvtest::ParamName());

// The fit is the smaller of 690 / 3000 = 0.23 and 520 / 2000 = 0.26. Zero has to reach it from a
// larger zoom as well as from the start.
TEST(SetScale, ZeroGivesTheFitAndRepeatedRequestsAreIgnored) {
  ViewWindow w(3000, 2000, 690, 520);
  w.view.setScale(2.0);
  ASSERT_NEAR(w.view.scale(), 2.0, 1e-12);
  w.view.setScale(0);
  EXPECT_NEAR(w.view.scale(), w.view.fitScale(), 1e-12);
  EXPECT_NEAR(w.view.fitScale(), 0.23, 1e-12);
  w.view.setScale(10);
  EXPECT_EQ(w.view.scale(), 4.0);
  QSignalSpy spy(&w.view, &ZvImage::viewRectChanged);
  // Both requests are 0.0009 from the current 4.0 and so inside the tolerance of 0.001. The lower
  // one matters most: clamping alone would not stop it, and the view would drift to 3.9991.
  w.view.setScale(4.0009);
  w.view.setScale(3.9991);
  EXPECT_EQ(spy.count(), 0);
  EXPECT_EQ(w.view.scale(), 4.0);
}

// --- decimation and the zoom steps ----------------------------------------------

struct DecCase {
  double scale;
  int dec;
};

class DecimationTest : public ::testing::TestWithParam<DecCase> {};

TEST_P(DecimationTest, IntegerPartOfTheInverseAtLeastOne) {
  EXPECT_EQ(ZvImage::decimationForScale(GetParam().scale), GetParam().dec) << GetParam().scale;
}

INSTANTIATE_TEST_SUITE_P(Scales, DecimationTest,
                         ::testing::Values(DecCase{4.0, 1}, DecCase{1.0, 1}, DecCase{0.51, 1}, DecCase{0.5, 2},
                                           DecCase{0.4, 2}, DecCase{0.34, 2}, DecCase{0.33, 3}, DecCase{0.3, 3},
                                           DecCase{0.25, 4}, DecCase{0.2, 5}, DecCase{0.1, 10},
                                           DecCase{0.0, 1}, DecCase{-1.0, 1}), zvtest::ParamName());

// One step multiplies or divides by about the square root of 2, so two steps double or halve the
// zoom. A step that would jump over 100 % stops there: 0.97580735 leads to 1.0 and not to 1.38.
TEST(ZoomSteps, InStopsAtOneAndFourOutStopsAtOneAndTheFitAndNeverStall) {
  ViewWindow w(2000, 1000, 690, 520);
  w.view.setScale(0);
  const std::vector<double> in = {0.345,      0.48790368, 0.68999999, 0.97580735, 1.0,
                                  1.41421356, 1.99999999, 2.82842711, 3.99999997, 4.0};
  std::vector<double> reached = {w.view.scale()};
  // The limit of 12 steps ends the loop if the zoom stalls. The size check below then fails,
  // instead of the test hanging. The loop stops early only at the maximum itself, so the step from
  // 3.99999997 has to arrive at exactly 4.0.
  for (int i = 0; i < 12 && w.view.scale() < ZvImage::kMaxScale; ++i) {
    w.view.setScale(ZvImage::zoomInScale(w.view.scale()));
    reached.push_back(w.view.scale());
  }
  ASSERT_EQ(reached.size(), in.size());
  for (size_t i = 0; i < in.size(); ++i)
    EXPECT_NEAR(reached[i], in[i], 1e-7) << i;
  EXPECT_EQ(ZvImage::zoomInScale(4.0), 4.0);

  // 1.0000000067 is within the tolerance of 100 %: the next step goes on to 70.7 %
  // instead of asking for 100 % again, which setScale would ignore for ever.
  const std::vector<double> out = {4.0,        2.82842713, 2.00000001, 1.41421357, 1.00000001,
                                   0.70710678, 0.50000000, 0.35355339, 0.345};
  reached = {w.view.scale()};
  // Runs down to the fit in the same bounded way. The last full step would lead from 0.35355339 to
  // 0.25, below the fit of 0.345, and is cut short there.
  for (int i = 0; i < 12 && w.view.scale() > w.view.fitScale(); ++i) {
    w.view.setScale(ZvImage::zoomOutScale(w.view.scale(), w.view.fitScale()));
    reached.push_back(w.view.scale());
  }
  ASSERT_EQ(reached.size(), out.size());
  for (size_t i = 0; i < out.size(); ++i)
    EXPECT_NEAR(reached[i], out[i], 1e-7) << i;
  EXPECT_EQ(ZvImage::zoomOutScale(0.345, 0.345), 0.345);
}

// --- the visible rectangle while panning ------------------------------------------

struct PanCase {
  // A positive pan moves the image right and down, so it raises the offsets and uncovers more of
  // the left and top.
  double scale;
  QPoint pan;  // image pixels
  QPoint offset;
  QRect viewRect;
};
void PrintTo(const PanCase& c, std::ostream* os) {
  *os << "scale" << c.scale << "_pan" << c.pan.x() << "_" << c.pan.y();
}

class PanTest : public ::testing::TestWithParam<PanCase> {};

// The pan is given in image pixels, multiplied by the scale and rounded, then the offsets are
// clamped. Where the image is larger than the frame they stay between frame size minus scaled
// image size and 0.
TEST_P(PanTest, OffsetsStayWithinTheImageAndTheRectangleFollows) {
  const PanCase& c = GetParam();
  WideView w(c.scale);
  QSignalSpy spy(&w.view, &ZvImage::viewRectChanged);
  w.view.updateOrigPositionWithOffset(c.pan);
  EXPECT_EQ(w.view.offset(), c.offset);
  EXPECT_EQ(w.view.getViewRect(), c.viewRect);
  // One pan gives one signal, also when clamping cuts the movement short, while a change of scale
  // gives two.
  ASSERT_EQ(spy.count(), 1);
  EXPECT_EQ(spy.at(0).at(0).toRect(), c.viewRect);
  EXPECT_EQ(spy.at(0).at(1).toInt(), ZvImage::decimationForScale(c.scale));
}

// The limits at 100 % are 690 - 2000 = -1310 and 520 - 1000 = -480, at 400 % 690 - 8000 = -7310
// and 520 - 4000 = -3480. In the last but one row the right edge is (689 + 7310) / 4 = 1999.75,
// which would round to 2000, one past the last column.
INSTANTIATE_TEST_SUITE_P(
    Positions, PanTest,
    ::testing::Values(
        PanCase{1.0, {100, 50}, {-555, -190}, QRect(QPoint(555, 190), QPoint(1244, 709))},
        PanCase{1.0, {10000, 10000}, {0, 0}, QRect(QPoint(0, 0), QPoint(689, 519))},
        PanCase{1.0, {-10000, -10000}, {-1310, -480}, QRect(QPoint(1310, 480), QPoint(1999, 999))},
        // At 50 % the image is lower than the frame: it stays centred vertically.
        PanCase{0.5, {3, 400}, {-153, 10}, QRect(QPoint(306, 0), QPoint(1684, 998))},
        PanCase{0.5, {10000, 0}, {0, 10}, QRect(QPoint(0, 0), QPoint(1378, 998))},
        // Halves go up: -1 image pixel at 50 % is -0.5 widget pixels, which rounds to 0.
        PanCase{0.5, {-1, 0}, {-155, 10}, QRect(QPoint(310, 0), QPoint(1688, 998))},
        PanCase{0.5, {1, 0}, {-154, 10}, QRect(QPoint(308, 0), QPoint(1686, 998))},
        // At 400 % the far corner rounds one pixel past the image; the rectangle stays inside.
        PanCase{4.0, {-10000, -10000}, {-7310, -3480}, QRect(QPoint(1828, 870), QPoint(1999, 999))},
        PanCase{4.0, {10000, 10000}, {0, 0}, QRect(QPoint(0, 0), QPoint(172, 130))}), zvtest::ParamName());

// --- the wheel ----------------------------------------------------------------------

struct AnchorCase {
  double from, to;
  QPoint anchor;  // widget point
};
void PrintTo(const AnchorCase& c, std::ostream* os) {
  *os << "from" << c.from << "_to" << c.to << "_at" << c.anchor.x() << "_" << c.anchor.y();
}

class ScaleAtTest : public ::testing::TestWithParam<AnchorCase> {};

// Compares the image point under the anchor before and after the zoom. Scale and offsets have to
// change together: with the old offsets the same widget point would show another part of the
// image.
TEST_P(ScaleAtTest, TheImagePointUnderTheAnchorStaysPut) {
  const AnchorCase& c = GetParam();
  WideView w(c.from);
  // Moves the view off centre, so that a zoom about the image's centre cannot pass for one about
  // the anchor. The shift also keeps the anchors of these cases away from the edges, where
  // clamping the offsets would rightly move the point.
  w.view.updateOrigPositionWithOffset(QPoint(-300, -200));
  const QPoint under = w.view.widgetToImage(c.anchor);
  w.view.setScaleAt(c.to, c.anchor);
  EXPECT_NEAR(w.view.scale(), c.to, 1e-9);
  // Rounding of the offsets moves the point by less than one image pixel either way.
  const QPoint after = w.view.widgetToImage(c.anchor);
  EXPECT_LE(std::abs(after.x() - under.x()), 1) << under << " became " << after;
  EXPECT_LE(std::abs(after.y() - under.y()), 1) << under << " became " << after;
}

// Second row: at 100 % the offset after the pan is -655 - 300 = -955, so column 600 shows image
// column 1555. At 200 % that column lies at 3110, and the offset has to become 600 - 3110 = -2510,
// which is within the limit of 690 - 4000 = -3310.
INSTANTIATE_TEST_SUITE_P(Anchors, ScaleAtTest,
                         ::testing::Values(AnchorCase{1.0, 1.41421356, {100, 80}},
                                           AnchorCase{1.0, 2.0, {600, 450}},
                                           AnchorCase{2.0, 1.0, {345, 260}},
                                           AnchorCase{4.0, 2.0, {10, 500}}),
                         zvtest::ParamName());

// The anchor must not open a way round the limits: 9.0 ends at the maximum and 0.01 at the fit of
// 0.345.
TEST(ScaleAt, ClampsToTheFitAndFourLikeSetScale) {
  ViewWindow w(2000, 1000, 690, 520);
  w.view.setScale(1.0);
  w.view.setScaleAt(9.0, QPoint(10, 10));
  EXPECT_DOUBLE_EQ(w.view.scale(), ZvImage::kMaxScale);
  w.view.setScaleAt(0.01, QPoint(10, 10));
  EXPECT_DOUBLE_EQ(w.view.scale(), w.view.fitScale());
}

// Angles are in Qt's wheel units, eighths of a degree, with 120 to a notch of a common mouse
// wheel.
struct WheelZoomCase {
  const char* label;
  std::vector<int> angles;  // one Ctrl+wheel event each
  std::vector<int> steps;   // the wheelZoom signals they give
};

class WheelZoomTest : public ::testing::TestWithParam<WheelZoomCase> {};

// The view adds up the angles and emits whole notches, keeping the rest for the next event. With
// 60, 30, 30, 60 the sum reaches 120 at the third event and gives one step, and the last 60 stays
// pending. With 60, -60, -120 the first two cancel and the third is a full notch out.
TEST_P(WheelZoomTest, CtrlWheelAsksForWholeNotchesAboutThePointer) {
  const WheelZoomCase& c = GetParam();
  ViewWindow w(2000, 1000, 690, 520);
  w.view.setScale(1.0);
  // Has to be switched on. A view that was not told to navigate ignores the wheel, as a later test
  // shows.
  w.view.setWheelNavigation(true);
  const QPoint offset = w.view.offset();
  QSignalSpy spy(&w.view, &ZvImage::wheelZoom);
  const QPoint pointer(120, 90);
  for (int angle : c.angles)
    EXPECT_TRUE(zvtest::sendWheel(&w.view, pointer, QPoint(0, angle), Qt::ControlModifier));
  ASSERT_EQ(spy.count(), int(c.steps.size()));
  for (int i = 0; i < spy.count(); ++i) {
    EXPECT_EQ(spy.at(i).at(0).toInt(), c.steps[i]);
    EXPECT_EQ(spy.at(i).at(1).toPoint(), pointer);
  }
  // The window zooms; the view alone neither zooms nor pans.
  EXPECT_DOUBLE_EQ(w.view.scale(), 1.0);
  EXPECT_EQ(w.view.offset(), offset);
}

INSTANTIATE_TEST_SUITE_P(
    Turns, WheelZoomTest,
    ::testing::Values(WheelZoomCase{"oneNotchIn", {120}, {1}}, WheelZoomCase{"oneNotchOut", {-120}, {-1}},
                      WheelZoomCase{"twoNotchesAtOnce", {240}, {2}},
                      // Fine wheels send parts of a notch: a step once they add up to one.
                      WheelZoomCase{"halfNotches", {60, 30, 30, 60}, {1}},
                      WheelZoomCase{"backAndForth", {60, -60, -120}, {-1}}),
    zvtest::ParamName());

// Shifts are in widget pixels and signed like the offsets: turning the wheel down is a negative
// angle and moves the image up.
struct WheelPanCase {
  const char* label;
  int imageWidth, imageHeight;
  QPoint angle;
  Qt::KeyboardModifiers modifiers;
  QPoint shift;  // widget pixels the offsets move
};

class WheelPanTest : public ::testing::TestWithParam<WheelPanCase> {};

// Ten notches up ask for 10 x 60 = 600 pixels, but the top offset of -240 can rise only to 0,
// hence 240 in the row past the edge. The small image fits into the frame at 100 %, so there is
// nothing to scroll, yet the event still counts as handled.
TEST_P(WheelPanTest, PlainWheelScrollsOnlyAnImageLargerThanTheView) {
  const WheelPanCase& c = GetParam();
  ViewWindow w(c.imageWidth, c.imageHeight, 690, 520);
  w.view.setScale(0);
  w.view.setScale(1.0);  // the large image's offsets are (-655, -240)
  w.view.setWheelNavigation(true);
  const QPoint before = w.view.offset();
  QSignalSpy zoom(&w.view, &ZvImage::wheelZoom);
  QSignalSpy settled(&w.view, &ZvImage::viewChanged);
  EXPECT_TRUE(zvtest::sendWheel(&w.view, QPoint(300, 200), c.angle, c.modifiers)) << "the wheel stays in the view";
  EXPECT_EQ(w.view.offset(), before + c.shift);
  EXPECT_EQ(zoom.count(), 0);
  if (c.shift.isNull()) {
    // Nothing moved, so no preview may follow. The signal would come with a delay, which is why
    // the test has to wait for its absence instead of just looking at the count.
    EXPECT_FALSE(settled.wait(400));
  } else {
    // One preview once the wheel rests, for where it stopped.
    ASSERT_TRUE(settled.wait(5000));
    EXPECT_EQ(settled.count(), 1);
  }
}

// A notch is three lines of 20 widget pixels (Qt's default of three lines a notch).
INSTANTIATE_TEST_SUITE_P(
    Turns, WheelPanTest,
    ::testing::Values(WheelPanCase{"down", 2000, 1000, {0, -120}, Qt::NoModifier, {0, -60}},
                      WheelPanCase{"up", 2000, 1000, {0, 120}, Qt::NoModifier, {0, 60}},
                      WheelPanCase{"sideways", 2000, 1000, {-120, 0}, Qt::NoModifier, {-60, 0}},
                      WheelPanCase{"shiftTurnsSideways", 2000, 1000, {0, -120}, Qt::ShiftModifier, {-60, 0}},
                      // At the top edge a wheel up has nowhere to go.
                      WheelPanCase{"pastTheEdge", 2000, 1000, {0, 1200}, Qt::NoModifier, {0, 240}},
                      WheelPanCase{"smallImage", 300, 200, {0, -120}, Qt::NoModifier, {0, 0}}),
    zvtest::ParamName());

// With the navigation off both kinds of turn come back unaccepted, so that a surrounding scroll
// area could still use them. Nothing may be emitted or moved on the way.
TEST(Wheel, WithoutWheelNavigationTheViewLeavesTheWheelToItsParent) {
  ViewWindow w(2000, 1000, 690, 520);
  w.view.setScale(1.0);
  const QPoint before = w.view.offset();
  QSignalSpy zoom(&w.view, &ZvImage::wheelZoom);
  EXPECT_FALSE(zvtest::sendWheel(&w.view, QPoint(300, 200), QPoint(0, 120), Qt::ControlModifier));
  EXPECT_FALSE(zvtest::sendWheel(&w.view, QPoint(300, 200), QPoint(0, -120)));
  EXPECT_EQ(w.view.offset(), before);
  EXPECT_EQ(zoom.count(), 0);
}

// --- mapping ----------------------------------------------------------------------

struct MapCase {
  QPoint widget;
  QPoint image;
};

class WidgetToImageTest : public ::testing::TestWithParam<MapCase> {};

// The image position is (widget - offset) / scale, with halves going up for negative values too.
// Rounding halves away from zero would turn -0.5 into -1 and make the pixel at the image's edge
// wider than its neighbours.
TEST_P(WidgetToImageTest, HalvesRoundTowardPositiveInfinity) {
  // 200 x 100 at 400 %: 800 x 400 in 690 x 520, offset (-55, 60) once centred.
  ViewWindow w(200, 100, 690, 520);
  w.view.setScale(4.0);
  ASSERT_EQ(w.view.offset(), QPoint(-55, 60));
  EXPECT_EQ(w.view.widgetToImage(GetParam().widget), GetParam().image) << GetParam().widget;
}

INSTANTIATE_TEST_SUITE_P(Points, WidgetToImageTest,
                         ::testing::Values(MapCase{{-55, 60}, {0, 0}}, MapCase{{-53, 62}, {1, 1}},   // +0.5 -> 1
                                           MapCase{{-57, 58}, {0, 0}},                               // -0.5 -> 0
                                           MapCase{{-59, 54}, {-1, -1}},                             // -1.0, -1.5
                                           MapCase{{-54, 61}, {0, 0}}, MapCase{{345, 260}, {100, 50}},
                                           MapCase{{-52, 63}, {1, 1}}), zvtest::ParamName());

// The opposite direction uses the same rounding. At 150 % image point (3, 5) lies at 4.5 and 7.5,
// which become 5 and 8, so the result is (195 + 5, 185 + 8) = (200, 193). Point (-1, -3) gives
// -1.5 and -4.5, rounded up to -1 and -4.
TEST(ImageToWidget, ScaledPositionRoundedThenOffset) {
  ViewWindow w(200, 100, 690, 520);
  w.view.setScale(0.5);  // below the fit of 1.0: stays 1.0
  EXPECT_EQ(w.view.scale(), 1.0);
  w.view.setScale(1.5);  // 300 x 150 centred at (195, 185)
  ASSERT_EQ(w.view.offset(), QPoint(195, 185));
  const struct {
    QPoint image, widget;
  } cases[] = {{{0, 0}, {195, 185}}, {{1, 1}, {197, 187}}, {{3, 5}, {200, 193}}, {{-1, -3}, {194, 181}}};
  for (const auto& c : cases)
    EXPECT_EQ(w.view.imageToWidget(c.image), c.widget) << c.image;
}

// --- select tool ------------------------------------------------------------------

struct SelectCase {
  QPoint press, move;
  QRect selection;  // image coordinates, null when none
};

class SelectTest : public ::testing::TestWithParam<SelectCase> {};

// The press announces an empty rectangle to drop the old selection, the release announces the
// outcome. Moves in between announce nothing, so the count ends at 2 even if the outcome is empty.
TEST_P(SelectTest, DragSelectsTheImageRectangleFromThePressPoint) {
  const SelectCase& c = GetParam();
  ViewWindow w(200, 100, 690, 520);  // scale 1, image at (245, 210)
  w.view.setToolMode(ZvImage::SelectTool);
  QSignalSpy roi(&w.view, &ZvImage::setRoi);
  sendMouse(&w.view, QEvent::MouseButtonPress, c.press, Qt::LeftButton);
  ASSERT_EQ(roi.count(), 1);
  EXPECT_TRUE(roi.at(0).at(0).toRect().isNull());
  sendMouse(&w.view, QEvent::MouseMove, c.move, Qt::LeftButton);
  sendMouse(&w.view, QEvent::MouseButtonRelease, c.move, Qt::LeftButton);
  EXPECT_EQ(w.view.selection(), c.selection);
  ASSERT_EQ(roi.count(), 2);
  EXPECT_EQ(roi.at(1).at(0).toRect(), c.selection);
}

// Both end points belong to the selection: columns 255 to 258 are image columns 10 to 13, a width
// of 4, the smallest that is kept. A drag that starts or ends outside is cut to the image, so row
// 400, image row 190, becomes 99. One that misses the image leaves nothing.
INSTANTIATE_TEST_SUITE_P(
    Drags, SelectTest,
    ::testing::Values(
        SelectCase{{255, 220}, {258, 223}, QRect(10, 10, 4, 4)},
        SelectCase{{258, 223}, {255, 220}, QRect(10, 10, 4, 4)},  // direction does not matter
        SelectCase{{255, 220}, {257, 269}, QRect()},              // 3 x 50: too narrow
        SelectCase{{255, 220}, {304, 222}, QRect()},              // 50 x 3: too low
        SelectCase{{200, 200}, {300, 400}, QRect(QPoint(0, 0), QPoint(55, 99))},  // clipped to the image
        SelectCase{{10, 10}, {100, 100}, QRect()}),
    zvtest::ParamName());                              // outside the image

TEST(SelectTool, ANewPressClearsTheSelectionAndMovesExtendFromThePressPoint) {
  ViewWindow w(200, 100, 690, 520);
  w.view.setToolMode(ZvImage::SelectTool);
  // The rectangle spans the press and the last position, whatever lay between: 320 - 245 = 75 and
  // 260 - 210 = 50.
  dragThrough(&w.view, {255, 220}, {{300, 250}, {320, 260}});
  EXPECT_EQ(w.view.selection(), QRect(QPoint(10, 10), QPoint(75, 50)));
  QSignalSpy roi(&w.view, &ZvImage::setRoi);
  // Press and release at one point cover a single pixel, below the smallest size, so a plain click
  // removes a selection.
  sendMouse(&w.view, QEvent::MouseButtonPress, {400, 280}, Qt::LeftButton);
  EXPECT_TRUE(w.view.selection().isNull());
  ASSERT_EQ(roi.count(), 1);
  EXPECT_TRUE(roi.at(0).at(0).toRect().isNull());
  sendMouse(&w.view, QEvent::MouseButtonRelease, {400, 280}, Qt::LeftButton);
  // The right button neither clears nor selects.
  dragThrough(&w.view, {255, 220}, {{320, 260}}, Qt::LeftButton);
  const QRect kept = w.view.selection();
  // A fresh spy, so that the signals of the left button's drags above do not count against the
  // right button.
  QSignalSpy none(&w.view, &ZvImage::setRoi);
  dragThrough(&w.view, {260, 230}, {{300, 300}}, Qt::RightButton);
  EXPECT_EQ(w.view.selection(), kept);
  EXPECT_EQ(none.count(), 0);
}

// --- hand tool --------------------------------------------------------------------

struct HandCase {
  // An empty path means press and release at the same point without a move in between.
  std::vector<QPoint> path;  // moves after the press at (300, 300); release at the last
  int small;                 // smallMouseMovement signals
  QPoint offsetChange;
};

class HandTest : public ::testing::TestWithParam<HandCase> {};

// The announcements frame the drag, true at the press and false at the release. The image pans
// during a small drag too, so a receiver of the small movement signal finds the offsets already
// changed.
TEST_P(HandTest, PressAndReleaseAreAnnouncedAndSmallDragsReported) {
  const HandCase& c = GetParam();
  WideView w(1.0, ZvImage::HandTool);  // centred, room to pan every way
  const QPoint before = w.view.offset();
  QSignalSpy pressed(&w.view, &ZvImage::mousePressedOnImage);
  QSignalSpy small(&w.view, &ZvImage::smallMouseMovement);
  dragThrough(&w.view, {300, 300}, c.path, Qt::LeftButton);
  ASSERT_EQ(pressed.count(), 2);
  EXPECT_TRUE(pressed.at(0).at(0).toBool());
  EXPECT_FALSE(pressed.at(1).at(0).toBool());
  EXPECT_EQ(small.count(), c.small);
  EXPECT_EQ(w.view.offset() - before, c.offsetChange);
}

// A drag is small if the mouse moved at all and was released less than 5 pixels from the press in
// both directions. What counts is where it ends: going 4 pixels away and back is still reported,
// although the offsets are unchanged.
INSTANTIATE_TEST_SUITE_P(
    Drags, HandTest,
    ::testing::Values(HandCase{{}, 0, {0, 0}},                              // no movement at all
                      HandCase{{{304, 300}, {300, 300}}, 1, {0, 0}},        // 4 pixels and back
                      HandCase{{{304, 304}}, 1, {4, 4}},                    // ends 4 away
                      HandCase{{{296, 296}}, 1, {-4, -4}},
                      HandCase{{{305, 300}}, 0, {5, 0}},                    // ends 5 away
                      HandCase{{{300, 295}}, 0, {0, -5}},
                      HandCase{{{330, 310}, {360, 320}}, 0, {60, 20}}), zvtest::ParamName());

TEST(HandTool, RightButtonDoesNothing) {
  WideView w(1.0, ZvImage::HandTool);  // centred, room to pan every way
  const QPoint before = w.view.offset();
  QSignalSpy pressed(&w.view, &ZvImage::mousePressedOnImage);
  QSignalSpy small(&w.view, &ZvImage::smallMouseMovement);
  QSignalSpy rect(&w.view, &ZvImage::viewRectChanged);
  // The path contains a short move and a long one, so it would show up as a pan if the button were
  // not checked.
  dragThrough(&w.view, {300, 300}, {{302, 300}, {340, 330}}, Qt::RightButton);
  EXPECT_EQ(pressed.count(), 0);
  EXPECT_EQ(small.count(), 0);
  EXPECT_EQ(rect.count(), 0);
  EXPECT_EQ(w.view.offset(), before);
}

// The expected change is in widget pixels, so it should equal the sum of the steps: the image
// point under the hand stays under it.
struct HandScaleCase {
  double scale;
  std::vector<QPoint> steps;  // relative moves, one event each
  QPoint offsetChange;
};
void PrintTo(const HandScaleCase& c, std::ostream* os) {
  *os << "scale" << c.scale << "_" << c.steps.size() << "moves";
}

class HandPanTest : public ::testing::TestWithParam<HandScaleCase> {};

// The events carry absolute positions, from which the view has to work out the distances itself.
// Since it pans by whole image pixels, a remainder from one move must be carried to the next.
TEST_P(HandPanTest, TheImageFollowsTheMouse) {
  const HandScaleCase& c = GetParam();
  WideView w(c.scale, ZvImage::HandTool);
  const QPoint before = w.view.offset();
  QPoint p(300, 260);
  sendMouse(&w.view, QEvent::MouseButtonPress, p, Qt::LeftButton);
  for (const QPoint& s : c.steps) {
    p += s;
    sendMouse(&w.view, QEvent::MouseMove, p, Qt::LeftButton);
  }
  sendMouse(&w.view, QEvent::MouseButtonRelease, p, Qt::LeftButton);
  EXPECT_EQ(w.view.offset() - before, c.offsetChange);
}

// At 400 % a one-pixel move is a quarter of an image pixel. Rounded by itself it would be 0 and
// the image would not move at all. At 150 % it is two thirds, rounded by itself 1 image pixel or
// 1.5 widget pixels, and six moves would run to at least 9 instead of 6.
INSTANTIATE_TEST_SUITE_P(
    Scales, HandPanTest,
    ::testing::Values(
        HandScaleCase{1.0, {{7, -3}, {7, -3}}, {14, -6}},
        // 50 %: 3 widget pixels are 6 image pixels, which are 3 widget pixels again.
        HandScaleCase{0.5, {{3, 0}, {3, 0}}, {6, 0}},
        // 400 %: eight one-pixel moves still pan by two image pixels (8 widget pixels).
        HandScaleCase{4.0, {{1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}}, {8, 8}},
        HandScaleCase{4.0, {{-1, 0}, {-1, 0}, {-1, 0}, {-1, 0}}, {-4, 0}},
        // 150 %: one pixel at a time must not run ahead of the mouse.
        HandScaleCase{1.5, {{1, 0}, {1, 0}, {1, 0}, {1, 0}, {1, 0}, {1, 0}}, {6, 0}}), zvtest::ParamName());

// --- line and flood-fill tools ----------------------------------------------------

TEST(LineTool, StrokeFromPressThroughMovesToTheEndMarker) {
  // No tool is chosen here: the view starts with the line tool, and the test relies on that.
  ViewWindow w(200, 100, 690, 520);  // scale 1, image at (245, 210)
  w.view.setBrushWidth(7);
  w.view.setBrushValue(200);
  QSignalSpy line(&w.view, &ZvImage::drawAlphaLine);
  dragThrough(&w.view, {255, 220}, {{260, 221}, {270, 230}});
  // Changes the marker at the end of the next stroke from -1 to -2. The first stroke is already
  // complete and keeps its -1.
  w.view.setAutoComp(true);
  // A Shift press draws a line to the end of the previous stroke instead of a dot, so that point
  // has to survive the release. Here (300, 250) is image point (55, 40).
  sendMouse(&w.view, QEvent::MouseButtonPress, {300, 250}, Qt::LeftButton, Qt::ShiftModifier);
  sendMouse(&w.view, QEvent::MouseButtonRelease, {300, 250}, Qt::LeftButton);
  // A press gives a line of no length, the first dot. The release repeats the last point with a
  // negative width, so a receiver must look at the sign of the width before drawing.
  const struct {
    QPoint p0, p1;
    int width, value;
  } expected[] = {{{10, 10}, {10, 10}, 7, 200}, {{10, 10}, {15, 11}, 7, 200}, {{15, 11}, {25, 20}, 7, 200},
                  {{25, 20}, {25, 20}, -1, 200},  // end of stroke
                  {{25, 20}, {55, 40}, 7, 200},   // Shift: from the last line point
                  {{55, 40}, {55, 40}, -2, 200}};  // end of stroke with auto-compute
  ASSERT_EQ(line.count(), static_cast<int>(std::size(expected)));
  for (int i = 0; i < line.count(); ++i) {
    EXPECT_EQ(line.at(i).at(0).toPoint(), expected[i].p0) << i;
    EXPECT_EQ(line.at(i).at(1).toPoint(), expected[i].p1) << i;
    EXPECT_EQ(line.at(i).at(2).toInt(), expected[i].width) << i;
    EXPECT_EQ(line.at(i).at(3).toInt(), expected[i].value) << i;
  }
}

// The corners are tested from both sides. Widget (444, 309) is (199, 99), the last pixel, while
// 445 is column 200 and 244 is column -1, both outside. With the right button ignored too, three
// fills remain.
TEST(FloodTool, OnlyPointsInsideTheImageFill) {
  ViewWindow w(200, 100, 690, 520);
  w.view.setToolMode(ZvImage::FloodTool);
  w.view.setBrushValue(9);
  QSignalSpy flood(&w.view, &ZvImage::drawAlphaFlood);
  const QPoint presses[] = {{245, 210}, {444, 309}, {445, 309}, {244, 210}, {300, 250}};
  for (const QPoint& p : presses)
    dragThrough(&w.view, p, {});
  dragThrough(&w.view, {300, 250}, {}, Qt::RightButton);
  ASSERT_EQ(flood.count(), 3);
  EXPECT_EQ(flood.at(0).at(0).toPoint(), QPoint(0, 0));
  EXPECT_EQ(flood.at(1).at(0).toPoint(), QPoint(199, 99));
  EXPECT_EQ(flood.at(2).at(0).toPoint(), QPoint(55, 40));
  EXPECT_EQ(flood.at(2).at(1).toInt(), 9);
}

// --- resize and painting ----------------------------------------------------------

TEST(Resize, GrowingRefitsAShrunkViewAndRecentres) {
  // The frame is half the image in both directions, so the fit is 0.5 and no space is left over.
  ViewWindow w(1380, 1040, 690, 520);
  w.view.setScale(0);
  EXPECT_NEAR(w.view.scale(), 0.5, 1e-12);
  // Now the fit is limited by 1 and no longer by the frame. The width matches exactly and the
  // spare height is split: (1300 - 1040) / 2 = 130.
  w.view.resize(1380, 1300);
  EXPECT_NEAR(w.view.scale(), 1.0, 1e-12);
  EXPECT_EQ(w.view.offset(), QPoint(0, 130));
  // The fit for this size would be about 0.507, but a zoom that is still allowed is kept, and the
  // image covers the whole smaller frame.
  w.view.resize(700, 600);  // shrinking keeps the zoom and clamps the offsets
  EXPECT_NEAR(w.view.scale(), 1.0, 1e-12);
  EXPECT_EQ(w.view.getViewRect().size(), QSize(700, 600));
}

TEST(Paint, ImageAtItsOffsetSelectionOutlinedBackgroundElsewhere) {
  QImage image(200, 100, QImage::Format_ARGB32);
  image.fill(Qt::red);
  // Blue right half on a red left half, so a picture drawn at a wrong offset or scale shows the
  // wrong colour at the sampled points.
  for (int y = 0; y < 100; ++y)
    for (int x = 100; x < 200; ++x)
      image.setPixel(x, y, qRgb(0, 0, 255));
  ZvImage view(&image);
  view.resize(690, 520);
  view.show();
  view.setScale(2.0);  // 400 x 200 at (145, 160)
  ASSERT_EQ(view.offset(), QPoint(145, 160));
  view.setToolMode(ZvImage::SelectTool);
  // At 200 % the press is at ((165 - 145) / 2, (180 - 160) / 2) = (10, 10) and the end at (40,
  // 40).
  dragThrough(&view, {165, 180}, {{225, 240}});  // image (10, 10) to (40, 40)
  ASSERT_EQ(view.selection(), QRect(QPoint(10, 10), QPoint(40, 40)));

  // The pixels below are addressed by widget position, which matches the grabbed image on a screen
  // with a pixel ratio of 1.
  const QImage shot = view.grab().toImage();
  const QColor background = view.palette().color(QPalette::Light);
  // Points 2 pixels inside two opposite corners check the extent: (147, 162) is image pixel (1, 1)
  // and (543, 358) is (199, 99). Those inside the selection show that it is outlined and not
  // filled.
  const struct {
    QPoint at;
    QColor colour;
  } pixels[] = {{{195, 210}, Qt::red},     {{495, 300}, Qt::blue},   {{147, 162}, Qt::red},
                {{543, 358}, Qt::blue},    {{100, 100}, background}, {{600, 400}, background},
                {{200, 220}, Qt::red}};  // inside the selection
  for (const auto& p : pixels)
    EXPECT_EQ(shot.pixelColor(p.at).rgb(), p.colour.rgb()) << p.at;
  // The outline on the selection's left edge is black or white, never the image.
  for (int y = 185; y < 235; ++y) {
    // The left edge lies at 145 + 2 x 10 = 165. The rows stay clear of the corners near 180 and
    // 240, and either colour is accepted, so the test does not depend on where a dash begins.
    const QRgb c = shot.pixel(165, y);
    EXPECT_TRUE(c == qRgb(0, 0, 0) || c == qRgb(255, 255, 255)) << y;
  }
}

TEST(Resize, FitBeforeLayoutIsRedoneWhenTheViewGetsItsSize) {
  QImage image = solidImage(2000, 1000, Qt::gray);
  {
    // A frame without size still gives a usable scale and no visible area.
    QWidget holder;
    ZvImage bare(&image, &holder);
    // As a child of a widget that is not shown, the view can be held at a size of zero, which the
    // next line makes sure of.
    bare.resize(0, 0);
    ASSERT_EQ(bare.size(), QSize(0, 0));
    bare.setScale(0);
    // A fit computed from the empty frame would be 0, and mapping back to the image divides by the
    // scale.
    EXPECT_GT(bare.scale(), 0.0);
    EXPECT_TRUE(bare.getViewRect().isNull());
    EXPECT_GE(ZvImage::decimationForScale(bare.scale()), 1);
  }
  ImageView container(&image);
  ZvImage* view = container.imageView();
  // The window zooms to fit right after construction, before any layout.
  view->setScale(0);
  // The view still has a size smaller than its final one, so this fit is too small and has to be
  // replaced later.
  EXPECT_LT(view->scale(), 0.345);
  QSignalSpy spy(view, &ZvImage::viewRectChanged);
  // Showing runs the layout, which resizes the view. The resize has to redo the fit, or the image
  // would stay at the scale of the early frame.
  container.show();
  ASSERT_EQ(view->size(), QSize(690, 520));
  EXPECT_NEAR(view->scale(), 0.345, 1e-12);
  EXPECT_EQ(view->offset(), QPoint(0, 87));
  // How many resizes the layout causes is left open. What listeners were told last must describe
  // the final geometry, with decimation 2 for 0.345.
  ASSERT_GE(spy.count(), 1);
  EXPECT_EQ(spy.last().at(0).toRect(), QRect(QPoint(0, 0), QPoint(1997, 997)));
  EXPECT_EQ(spy.last().at(1).toInt(), 2);
}

TEST(SetImage, ReleasedImageShowsNothingAndANewOneIsFitted) {
  QImage large = solidImage(2000, 1000, Qt::gray);
  QImage small = solidImage(200, 100, Qt::red);
  ZvImage view(&large);
  view.resize(690, 520);
  view.show();
  view.setScale(0);
  QSignalSpy spy(&view, &ZvImage::viewRectChanged);
  // The view holds a bare pointer, so this call lets an owner take the image back. The empty
  // rectangle is announced to make listeners forget the old area.
  view.setImage(nullptr);
  EXPECT_TRUE(view.getViewRect().isNull());
  ASSERT_GE(spy.count(), 1);
  EXPECT_TRUE(spy.last().at(0).toRect().isNull());
  const QImage shot = view.grab().toImage();  // paints the background only
  EXPECT_EQ(shot.pixelColor(345, 260).rgb(), view.palette().color(QPalette::Light).rgb());
  // The new image is fitted without a call to setScale. Keeping the 0.345 of the large image would
  // show the small one shrunken.
  view.setImage(&small);
  EXPECT_EQ(view.scale(), 1.0);
  EXPECT_EQ(view.offset(), QPoint(245, 210));
  EXPECT_EQ(view.getViewRect(), QRect(0, 0, 200, 100));
}

// --- container --------------------------------------------------------------------

TEST(ImageViewContainer, HoldsTheNamedViewInAMarginlessLayout) {
  QImage image = solidImage(300, 200, Qt::gray);
  ImageView container(&image);
  EXPECT_EQ(container.objectName(), "ImageView");
  // Both objects are looked up by name, so renaming them breaks such lookups while the code still
  // compiles.
  ZvImage* view = container.findChild<ZvImage*>("previewImage_p");
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view, container.imageView());
  EXPECT_EQ(container.minimumSize(), QSize(690, 520));
  // The view may be smaller than the container's minimum. It fills the container through its
  // expanding policy and the margins of 0, not through its own minimum.
  EXPECT_EQ(view->minimumSize(), QSize(667, 469));
  auto* layout = container.findChild<QLayout*>("verticalLayout");
  ASSERT_NE(layout, nullptr);
  EXPECT_EQ(layout->spacing(), 1);
  EXPECT_EQ(layout->contentsMargins(), QMargins(0, 0, 0, 0));
  EXPECT_EQ(container.sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
  EXPECT_EQ(view->sizePolicy().verticalPolicy(), QSizePolicy::Expanding);
  container.show();
  // Laid out at its minimum the view gets the whole container.
  EXPECT_EQ(view->size(), container.size());
  // Computed from the actual size, in case the window is shown larger than its minimum. At 690 x
  // 520 it is (195, 160), with the image unscaled.
  EXPECT_EQ(view->offset(), QPoint((container.width() - 300) / 2, (container.height() - 200) / 2));
}

}  // namespace
