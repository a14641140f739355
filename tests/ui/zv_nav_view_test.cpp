// The navigator: thumbnail sizes, the visible and region-of-interest rectangles in
// thumbnail coordinates, the drag that pans, and the view following the drag.
#include <QLabel>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <vector>

#include "tests/support/param_names.h"
#include "ui/zv_image.h"
#include "ui/zv_nav_view.h"
#include "view_test_app.h"

namespace {

// Checks the navigator's geometry, drawing and mouse handling, alone and wired to a real image
// view. Image coordinates become thumbnail coordinates by multiplying with one scale and
// truncating, and mouse travel goes back the other way by dividing. A left drag emits moveOrig for
// each move and panningCompleted on release. In the last test those offsets pan the view, whose
// viewRectChanged signal then moves the navigator's red rectangle. Images are handed over by
// pointer and declared before the widgets, so they outlive them.
struct ThumbCase {
  int iw, ih;
  double t;
  QSize thumb;
};

class ThumbTest : public ::testing::TestWithParam<ThumbCase> {};

TEST_P(ThumbTest, ThumbnailFitsTwoFortyByOneEighty) {
  const ThumbCase& c = GetParam();
  const QImage image = solidImage(c.iw, c.ih, Qt::darkCyan);
  NavView nav(&image);
  EXPECT_NEAR(nav.thumbScale(), c.t, 1e-12);
  // The side that sets the scale takes its full length, and the other is truncated plus one. For
  // 6000x4000 the width decides: 240 / 6000 = 0.04, and 4000 * 0.04 = 160 becomes 161. For
  // 1000x2000 the height decides, giving 91 by 180. At 2400x1800 both ratios are 0.1 and the width
  // counts as deciding, hence 181.
  EXPECT_EQ(nav.thumbSize(), c.thumb);
  // Until a view reports its area, the whole thumbnail counts as visible and there is no region of
  // interest.
  EXPECT_EQ(nav.visibleRect(), QRect(QPoint(0, 0), c.thumb));
  EXPECT_TRUE(nav.roiRect().isNull());
  // The device-independent size is compared so that the result does not depend on the screen's
  // pixel ratio.
  EXPECT_EQ(nav.label()->pixmap().deviceIndependentSize().toSize(), c.thumb);
}

INSTANTIATE_TEST_SUITE_P(Images, ThumbTest,
                         ::testing::Values(ThumbCase{6000, 4000, 0.04, {240, 161}},
                                           ThumbCase{1000, 2000, 0.09, {91, 180}},
                                           ThumbCase{2400, 1800, 0.1, {240, 181}},
                                           // Small images are enlarged.
                                           ThumbCase{100, 50, 2.4, {240, 121}},
                                           ThumbCase{50, 100, 1.8, {91, 180}}), zvtest::ParamName());

TEST(NavViewLayout, NamedFramedAndSized) {
  const QImage image = solidImage(600, 400, Qt::gray);
  NavView nav(&image);
  EXPECT_EQ(nav.objectName(), "NavView");
  EXPECT_EQ(nav.size(), QSize(240, 180));
  EXPECT_EQ(nav.minimumSize(), QSize(240, 180));
  EXPECT_EQ(nav.frameShape(), QFrame::StyledPanel);
  EXPECT_EQ(nav.frameShadow(), QFrame::Sunken);
  // The label is also looked up by its object name, so renaming it breaks this check.
  ASSERT_EQ(nav.label(), nav.findChild<QLabel*>("navViewLabel"));
  EXPECT_EQ(nav.label()->geometry(), QRect(0, 0, 240, 180));
  EXPECT_EQ(nav.label()->minimumSize(), QSize(138, 130));
  EXPECT_EQ(nav.label()->alignment(), Qt::AlignCenter);
}

// Both rectangles are given by their corner points, which QRect treats as inclusive.
struct RectCase {
  QRect image;  // image coordinates
  QRect thumb;  // thumbnail coordinates
};

class NavRectTest : public ::testing::TestWithParam<RectCase> {};

TEST_P(NavRectTest, CornersScaledAndTruncated) {
  const QImage image = solidImage(6000, 4000, Qt::gray);  // t = 0.04
  NavView nav(&image);
  // Each corner is scaled by itself, not the origin and the size. With t = 0.04, left 655 gives
  // 26.2 and so 26, top 240 gives 9.6 and so 9, right 1344 gives 53.76 and so 53, and bottom 759
  // gives 30.36 and so 30.
  nav.displayImageRect(GetParam().image, 3);
  EXPECT_EQ(nav.visibleRect(), GetParam().thumb);
  // The region of interest goes through the same conversion as the visible area, so one expected
  // rectangle serves both.
  nav.setRoi(GetParam().image);
  EXPECT_EQ(nav.roiRect(), GetParam().thumb);
}

INSTANTIATE_TEST_SUITE_P(Rects, NavRectTest,
                         ::testing::Values(RectCase{QRect(QPoint(655, 240), QPoint(1344, 759)),
                                                    QRect(QPoint(26, 9), QPoint(53, 30))},
                                           RectCase{QRect(QPoint(0, 0), QPoint(5999, 3999)),
                                                    QRect(QPoint(0, 0), QPoint(239, 159))},
                                           RectCase{QRect(QPoint(24, 49), QPoint(25, 50)),
                                                    QRect(QPoint(0, 1), QPoint(1, 2))},
                                           // No selection stays no rectangle, not one pixel.
                                           RectCase{QRect(), QRect()}), zvtest::ParamName());

TEST(NavViewDrawing, RedVisibleRectangleInsetWhiteRegionOfInterest) {
  const QImage image = solidImage(6000, 4000, Qt::blue);
  NavView nav(&image);
  nav.displayImageRect(QRect(QPoint(1000, 1000), QPoint(2999, 2499)), 1);  // thumb (40,40)-(119,99)
  nav.setRoi(QRect(QPoint(3500, 2500), QPoint(4999, 3499)));               // thumb (140,100)-(199,139)
  // The rectangles are drawn into the label's pixmap itself, so they can be read back without
  // showing the widget.
  const QImage shown = nav.label()->pixmap().toImage();
  // Red is expected at 40 and 41 across but not at 39 or 42, which pins both the pen's width and
  // the inset. The white outline is not inset: its lower edge is at 140, top 100 plus height 40,
  // one past the inclusive bottom of 139. Blue at (80, 70) and (170, 120) shows that neither
  // rectangle is filled.
  const struct {
    QPoint at;
    QRgb colour;
  } pixels[] = {// The 2-pixel pen straddles the inset rectangle's edges (41 and 119 across).
                {{40, 60}, qRgb(255, 0, 0)},       {{41, 60}, qRgb(255, 0, 0)},  {{80, 41}, qRgb(255, 0, 0)},
                {{119, 60}, qRgb(255, 0, 0)},      {{39, 60}, qRgb(0, 0, 255)},  {{42, 60}, qRgb(0, 0, 255)},
                {{80, 70}, qRgb(0, 0, 255)},       {{140, 120}, qRgb(255, 255, 255)},
                {{170, 140}, qRgb(255, 255, 255)}, {{170, 120}, qRgb(0, 0, 255)}, {{10, 10}, qRgb(0, 0, 255)}};
  // The mask drops the alpha byte, which may differ with the format the pixmap converts to.
  for (const auto& p : pixels)
    EXPECT_EQ(shown.pixel(p.at) & 0xffffffu, p.colour & 0xffffffu) << p.at;
}

// Each move has one expected offset, in image pixels and measured from the previous mouse
// position.
struct DragCase {
  int iw, ih;
  std::vector<QPoint> moves;  // after a press at (100, 80)
  std::vector<QPoint> offsets;
};
// GoogleTest finds this function through the parameter's namespace, so it has to stay beside
// DragCase. The text uses only letters, digits and underscores, which are the characters a test
// name may hold.
void PrintTo(const DragCase& c, std::ostream* os) {
  *os << "image" << c.iw << "x" << c.ih << "_" << c.moves.size() << "moves";
}

class NavDragTest : public ::testing::TestWithParam<DragCase> {};

TEST_P(NavDragTest, EachMoveAsksForTheOppositeImageOffsetTruncated) {
  const DragCase& c = GetParam();
  const QImage image = solidImage(c.iw, c.ih, Qt::gray);
  NavView nav(&image);
  nav.show();
  QSignalSpy move(&nav, &NavView::moveOrig);
  QSignalSpy done(&nav, &NavView::panningCompleted);
  // The press sets the point the first move is measured from. At t = 0.04, going from (100, 80) to
  // (110, 80) asks for -10 / 0.04 = -250 across, and going on to (110, 75) asks for 125 down,
  // counted from the last move and not from the press.
  sendMouse(&nav, QEvent::MouseButtonPress, {100, 80}, Qt::LeftButton);
  QPoint last(100, 80);
  for (const QPoint& p : c.moves) {
    sendMouse(&nav, QEvent::MouseMove, p, Qt::LeftButton);
    last = p;
  }
  // Moves alone never end the pan. The release does, even when the mouse has not moved in between.
  EXPECT_EQ(done.count(), 0);
  sendMouse(&nav, QEvent::MouseButtonRelease, last, Qt::LeftButton);
  EXPECT_EQ(done.count(), 1);
  // Moves that truncate to a zero offset are still signalled, as the enlarged 100x50 image shows.
  // The count must match before the offsets are indexed.
  ASSERT_EQ(move.count(), static_cast<int>(c.offsets.size()));
  for (int i = 0; i < move.count(); ++i)
    EXPECT_EQ(move.at(i).at(0).toPoint(), c.offsets[i]) << i;
}

INSTANTIATE_TEST_SUITE_P(Drags, NavDragTest,
                         ::testing::Values(DragCase{6000, 4000, {{110, 80}, {110, 75}}, {{-250, 0}, {0, 125}}},
                                           // 1 / 0.09 = 11.1: truncated toward zero either way.
                                           DragCase{1000, 2000, {{101, 81}, {100, 80}}, {{-11, -11}, {11, 11}}},
                                           DragCase{6000, 4000, {}, {}},
                                           // An enlarged thumbnail: one pixel is less than one image pixel.
                                           DragCase{100, 50, {{101, 80}, {103, 80}}, {{0, 0}, {0, 0}}}),
                         zvtest::ParamName());

TEST(NavViewDrag, RightButtonDoesNothing) {
  const QImage image = solidImage(6000, 4000, Qt::gray);
  NavView nav(&image);
  nav.show();
  QSignalSpy move(&nav, &NavView::moveOrig);
  QSignalSpy done(&nav, &NavView::panningCompleted);
  // The whole right-button gesture has to pass without either signal.
  dragThrough(&nav, {100, 80}, {{120, 90}, {130, 95}}, Qt::RightButton);
  EXPECT_EQ(move.count(), 0);
  EXPECT_EQ(done.count(), 0);
  // A left release without a left press ends no pan.
  sendMouse(&nav, QEvent::MouseButtonRelease, {130, 95}, Qt::LeftButton);
  EXPECT_EQ(done.count(), 0);
}

TEST(NavViewWithView, DraggingTheRectanglePansTheViewAndTheRectangleFollows) {
  const QImage image = solidImage(6000, 4000, Qt::gray);
  ZvImage view(&image);
  view.resize(690, 520);
  view.show();
  NavView nav(&image);
  nav.show();
  // The two connections close a loop: the drag moves the view, and the view's new area comes back
  // to the navigator. Both must exist before the first setScale() for the rectangle to be up to
  // date.
  QObject::connect(&nav, &NavView::moveOrig, &view, &ZvImage::updateOrigPositionWithOffset);
  QObject::connect(&view, &ZvImage::viewRectChanged, &nav, &NavView::displayImageRect);
  view.setScale(0);
  // The last pixel (5999, 3999) scales to 239.96 and 159.96, so the rectangle ends at (239, 159),
  // one row short of the 161-row thumbnail.
  EXPECT_EQ(nav.visibleRect(), QRect(QPoint(0, 0), QPoint(239, 159)));
  view.setScale(1.0);
  // The baselines are taken after the change to full scale, because that changes both the offset
  // and the rectangle.
  const QPoint start = view.offset();
  const QRect startRect = nav.visibleRect();

  // The offsets are totals since the press, unlike the single signals: (90, 70) lies 10 pixels
  // left of and above the start, hence 250 both ways.
  const struct {
    QPoint to;
    QPoint offset;  // relative to the start
  } steps[] = {{{110, 80}, {-250, 0}}, {{110, 90}, {-250, -250}}, {{90, 70}, {250, 250}}};
  sendMouse(&nav, QEvent::MouseButtonPress, {100, 80}, Qt::LeftButton);
  for (const auto& s : steps) {
    sendMouse(&nav, QEvent::MouseMove, s.to, Qt::LeftButton);
    EXPECT_EQ(view.offset() - start, s.offset) << s.to;
    // The visible area moves the other way by as many image pixels, and the red
    // rectangle by the same thumbnail pixels as the mouse.
    const QRect r = view.getViewRect();
    // The expected rectangle is rebuilt from the view's own area with the same truncation, corner
    // by corner.
    EXPECT_EQ(nav.visibleRect(), QRect(QPoint(int(r.left() * 0.04), int(r.top() * 0.04)),
                                       QPoint(int(r.right() * 0.04), int(r.bottom() * 0.04))));
    // This equality is exact because each step is a whole number of thumbnail pixels: 250 image
    // pixels are 10 of them, so truncation cuts the same fraction before and after.
    EXPECT_EQ(nav.visibleRect().topLeft() - startRect.topLeft(), s.to - QPoint(100, 80)) << s.to;
  }
  sendMouse(&nav, QEvent::MouseButtonRelease, {90, 70}, Qt::LeftButton);

  // Dragging past the image's edge stops the view at the edge.
  dragThrough(&nav, {100, 80}, {{0, 0}});
  // Going from (100, 80) to (0, 0) asks for 2500 and 2000 image pixels more, which is further than
  // the image reaches, so the offset stops at zero.
  EXPECT_EQ(view.offset(), QPoint(0, 0));
  EXPECT_EQ(nav.visibleRect().topLeft(), QPoint(0, 0));
}

}  // namespace
