// The view and the navigator on a screen scaled by 2: the geometry, the gestures
// (sent through the window, so positions go through the scaling) and the navigator's
// rectangles stay those of an unscaled screen; only the pixmaps get denser.
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

#include "tests/support/param_names.h"
#include "ui/zv_image.h"
#include "ui/zv_nav_view.h"
#include "view_test_app.h"

namespace {

struct ScaledCase {
  int iw, ih;
  double scale;  // 0: fit
  double expectScale;
  QPoint offset;
  QRect viewRect;
};
void PrintTo(const ScaledCase& c, std::ostream* os) { *os << "image" << c.iw << "x" << c.ih << "_scale" << c.scale; }

class ScaledScreenTest : public ::testing::TestWithParam<ScaledCase> {};

TEST_P(ScaledScreenTest, GeometryIsInDeviceIndependentPixels) {
  const ScaledCase& c = GetParam();
  const QImage image = solidImage(c.iw, c.ih, Qt::gray);
  ZvImage view(&image);
  view.resize(690, 520);
  view.show();
  // Checks the premise first. On an unscaled screen the expected numbers would be the same, so the
  // test would pass without proving anything.
  ASSERT_EQ(view.devicePixelRatioF(), 2.0);
  view.setScale(0);
  view.setScale(c.scale);
  EXPECT_NEAR(view.scale(), c.expectScale, 1e-9);
  EXPECT_EQ(view.offset(), c.offset);
  EXPECT_EQ(view.getViewRect(), c.viewRect);
}

// Offsets halve what the image leaves free of the 690 x 520 frame: at scale 1.0, (690 - 2000) / 2
// = -655 and (520 - 1000) / 2 = -240. The visible area then ends at 655 + 689 = 1344. Counted in
// physical pixels the frame would be twice as large and every row would fail.
INSTANTIATE_TEST_SUITE_P(Frames, ScaledScreenTest,
                         ::testing::Values(ScaledCase{200, 100, 0, 1.0, {245, 210}, QRect(0, 0, 200, 100)},
                                           ScaledCase{2000, 1000, 0, 0.345, {0, 87},
                                                      QRect(QPoint(0, 0), QPoint(1997, 997))},
                                           ScaledCase{2000, 1000, 1.0, 1.0, {-655, -240},
                                                      QRect(QPoint(655, 240), QPoint(1344, 759))}),
                         zvtest::ParamName());

TEST(ScaledScreen, GesturesThroughTheWindowUseWidgetPixels) {
  const QImage image = solidImage(2000, 1000, Qt::gray);
  ZvImage view(&image);
  view.resize(690, 520);
  view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  QWindow* window = view.windowHandle();
  ASSERT_NE(window, nullptr);
  view.setScale(0);
  view.setScale(1.0);
  view.setToolMode(ZvImage::HandTool);
  QSignalSpy small(&view, &ZvImage::smallMouseMovement);

  const QPoint before = view.offset();
  // The drag ends (60, 20) from the press and the offsets must move by just that. A position that
  // missed the conversion or got it twice would give half or double the distance.
  QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, {300, 300});
  QTest::mouseMove(window, {330, 310});
  QTest::mouseMove(window, {360, 320});
  QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, {360, 320});
  EXPECT_EQ(view.offset() - before, QPoint(60, 20));
  EXPECT_EQ(small.count(), 0);

  QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, {300, 300});
  QTest::mouseMove(window, {304, 303});
  QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, {304, 303});
  EXPECT_EQ(small.count(), 1);

  // The two hand drags have moved the offsets, so the expected corner is asked of the view instead
  // of being written as a number. At scale 1.0 the widget columns 255 to 258 are 4 image columns
  // with both ends counted, and the rows likewise.
  view.setToolMode(ZvImage::SelectTool);
  QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, {258, 223});
  QTest::mouseMove(window, {255, 220});
  QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, {255, 220});
  const QPoint corner = view.widgetToImage({255, 220});
  EXPECT_EQ(view.selection(), QRect(corner, QSize(4, 4)));
}

TEST(ScaledScreen, NavigatorRectanglesInThumbnailPixelsOnADenserPixmap) {
  const QImage image = solidImage(6000, 4000, Qt::blue);
  NavView nav(&image);
  nav.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&nav));
  EXPECT_NEAR(nav.thumbScale(), 0.04, 1e-12);
  EXPECT_EQ(nav.thumbSize(), QSize(240, 161));
  // The pixmap's size is in physical pixels, 2 x 240 by 2 x 161. Its ratio of 2 makes the label
  // show it at the thumbnail's own size.
  const QPixmap shown = nav.label()->pixmap();
  EXPECT_EQ(shown.size(), QSize(480, 322));
  EXPECT_EQ(shown.devicePixelRatio(), 2.0);

  QSignalSpy move(&nav, &NavView::moveOrig);
  QWindow* window = nav.windowHandle();
  // Ten thumbnail pixels to the right are 10 / 0.04 = 250 image pixels. The sign is turned because
  // moving the visible area right shifts the image left.
  QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, {100, 80});
  QTest::mouseMove(window, {110, 80});
  QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, {110, 80});
  ASSERT_EQ(move.count(), 1);
  EXPECT_EQ(move.at(0).at(0).toPoint(), QPoint(-250, 0));
}

}  // namespace
