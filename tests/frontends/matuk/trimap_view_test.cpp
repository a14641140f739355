// The masking program's trimap view and navigator: the cursor of each tool (the brush
// outline following radius and zoom, the fill buckets of the three classes), a brush
// stroke that leaves the widget, the Shift-click before any stroke, the navigator's
// smaller box on a dark ground (thumbnails, an empty image, the drag that pans the view)
// and the Space key reaching the main window from any widget.
#include <QCursor>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <vector>

#include "tests/support/app_test_env.h"
#include "frontends/matuk/trimap_view.h"
#include "rqdll/src/matuk/zvimatuk20.h"
#include "tests/support/param_names.h"
#include "ui/zv_app.h"
#include "ui/zv_image_view.h"
#include "view_test_app.h"

namespace {

using TrimapView = matuk::ZvImage;

struct ViewWindow {
  ViewWindow(int imageWidth, int imageHeight, int frameWidth, int frameHeight)
      : image(solidImage(imageWidth, imageHeight, Qt::darkGray)), view(&image) {
    view.resize(frameWidth, frameHeight);
    view.show();
  }
  QImage image;
  TrimapView view;
};

// --- cursors -------------------------------------------------------------------------

struct CursorCase {
  const char* name;
  int mode, trimapClass, radius;
  double scale;
  Qt::CursorShape shape;
  int side;        // of the cursor picture (0: no picture)
  QPoint hotSpot;
  QRgb tint;       // the fill cursors' paint: the class's colour dominates
};

class ToolCursor : public ::testing::TestWithParam<CursorCase> {};

int dominantChannel(const QImage& picture) {
  long sums[3] = {0, 0, 0};
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x) {
      const QRgb p = picture.pixel(x, y);
      if (qAlpha(p) < 200) continue;
      sums[0] += qRed(p) - (qGreen(p) + qBlue(p)) / 2;
      sums[1] += qGreen(p) - (qRed(p) + qBlue(p)) / 2;
      sums[2] += qBlue(p) - (qRed(p) + qGreen(p)) / 2;
    }
  return int(std::max_element(sums, sums + 3) - sums);
}

TEST_P(ToolCursor, FollowsModeClassRadiusAndZoom) {
  const CursorCase& c = GetParam();
  ViewWindow w(2000, 2000, 1000, 1000);  // fit 0.5
  w.view.setScale(c.scale);
  ASSERT_NEAR(w.view.scale(), c.scale, 1e-12);
  w.view.setBrushRadius(c.radius);
  w.view.setTrimapClass(c.trimapClass);
  w.view.setToolMode(c.mode);
  w.view.setToolCursor(c.mode);
  const QCursor cursor = w.view.cursor();
  EXPECT_EQ(cursor.shape(), c.shape);
  if (c.side == 0) return;
  const QPixmap picture = cursor.pixmap();
  ASSERT_FALSE(picture.isNull());
  EXPECT_EQ(picture.size(), QSize(c.side, c.side));
  EXPECT_EQ(cursor.hotSpot(), c.hotSpot);
  if (c.tint != 0) {
    EXPECT_EQ(dominantChannel(picture.toImage()), c.tint == qRgb(255, 0, 0) ? 0 : c.tint == qRgb(0, 255, 0) ? 1 : 2);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Modes, ToolCursor,
    ::testing::Values(
        CursorCase{"brush_size_100_zoom_1", 1, 2, 49, 1.0, Qt::BitmapCursor, 103, {51, 51}, 0},
        CursorCase{"brush_size_100_zoom_4", 1, 2, 49, 4.0, Qt::BitmapCursor, 400, {200, 200}, 0},
        CursorCase{"brush_size_9_zoom_half_cross_alone", 1, 0, 4, 0.5, Qt::BitmapCursor, 10, {5, 5}, 0},
        CursorCase{"fill_cut_red", 2, TRIMAP_CLASS_CUT, 3, 1.0, Qt::BitmapCursor, 20, {9, 19}, qRgb(255, 0, 0)},
        CursorCase{"fill_keep_green", 2, TRIMAP_CLASS_KEEP, 3, 1.0, Qt::BitmapCursor, 20, {9, 19}, qRgb(0, 255, 0)},
        CursorCase{"fill_compute_blue", 2, TRIMAP_CLASS_COMPUTE, 3, 1.0, Qt::BitmapCursor, 20, {9, 19},
                   qRgb(0, 0, 255)},
        CursorCase{"select_cross", 3, 0, 3, 1.0, Qt::CrossCursor, 0, {}, 0},
        CursorCase{"hand_open", 4, 0, 3, 1.0, Qt::OpenHandCursor, 0, {}, 0},
        CursorCase{"no_tool_none", 0, 0, 3, 1.0, Qt::ArrowCursor, 0, {}, 0}),
    zvtest::ParamName());

// The brush outline is made again when the radius or the zoom changes in brush mode, and
// only then.
TEST(BrushCursor, RemadeForRadiusAndZoomOnlyInBrushMode) {
  ViewWindow w(2000, 2000, 1000, 1000);
  w.view.setScale(1.0);
  w.view.setBrushRadius(49);
  w.view.setToolCursor(TrimapView::LineTool);
  EXPECT_EQ(w.view.cursor().pixmap().width(), 103);
  w.view.setBrushRadius(14);  // size 30
  EXPECT_EQ(w.view.cursor().pixmap().width(), 33);
  w.view.setScale(2.0);
  EXPECT_EQ(w.view.cursor().pixmap().width(), 62);
  w.view.setScale(0);  // fit 0.5
  EXPECT_EQ(w.view.cursor().pixmap().width(), 18);

  w.view.setToolMode(TrimapView::FloodTool);
  w.view.setToolCursor(TrimapView::FloodTool);
  w.view.setBrushRadius(49);
  w.view.setScale(1.0);
  EXPECT_EQ(w.view.cursor().pixmap().size(), QSize(20, 20)) << "the fill cursor stays";
}

// --- brush strokes ----------------------------------------------------------------------

struct StrokeCase {
  const char* name;
  bool olvex;
  int endWidth;
};

class BrushStroke : public ::testing::TestWithParam<StrokeCase> {};

// A Shift-click before any stroke draws from the top-left pixel; a drag that leaves the
// widget keeps sending segments towards points outside the image (the engine clips them),
// and its release outside still ends the stroke.
TEST_P(BrushStroke, LeavesTheWidgetAndStillEnds) {
  ViewWindow w(400, 300, 400, 300);  // scale 1, no border
  w.view.setBrushRadius(5);
  w.view.setTrimapClass(TRIMAP_CLASS_KEEP);
  w.view.setAutoComp(GetParam().olvex);
  QSignalSpy line(&w.view, &TrimapView::drawAlphaLine);
  sendMouse(&w.view, QEvent::MouseButtonPress, {120, 80}, Qt::LeftButton, Qt::ShiftModifier);
  sendMouse(&w.view, QEvent::MouseButtonRelease, {120, 80}, Qt::LeftButton);
  dragThrough(&w.view, {390, 290}, {{420, 295}, {460, 330}, {-40, -25}});
  const struct {
    QPoint p0, p1;
    int width;
  } expected[] = {{{0, 0}, {120, 80}, 5},
                  {{120, 80}, {120, 80}, GetParam().endWidth},
                  {{390, 290}, {390, 290}, 5},
                  {{390, 290}, {420, 295}, 5},
                  {{420, 295}, {460, 330}, 5},
                  {{460, 330}, {-40, -25}, 5},
                  {{-40, -25}, {-40, -25}, GetParam().endWidth}};
  ASSERT_EQ(line.count(), int(std::size(expected)));
  for (int i = 0; i < line.count(); ++i) {
    EXPECT_EQ(line.at(i).at(0).toPoint(), expected[i].p0) << i;
    EXPECT_EQ(line.at(i).at(1).toPoint(), expected[i].p1) << i;
    EXPECT_EQ(line.at(i).at(2).toInt(), expected[i].width) << i;
    EXPECT_EQ(line.at(i).at(3).toInt(), TRIMAP_CLASS_KEEP) << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Ends, BrushStroke,
                         ::testing::Values(StrokeCase{"plain_brush", false, -1}, StrokeCase{"olvex_brush", true, -2}),
                         zvtest::ParamName());

// --- container ----------------------------------------------------------------------------

TEST(TrimapContainer, HoldsTheTrimapViewOnADarkGround) {
  const QImage image = solidImage(300, 200, Qt::gray);
  auto* view = new TrimapView(&image);
  ImageView container(view);
  EXPECT_EQ(container.imageView(), view);
  EXPECT_EQ(view->parent(), &container);
  EXPECT_EQ(container.objectName(), "ImageView");
  EXPECT_EQ(view->objectName(), "previewImage_p");
  EXPECT_EQ(container.minimumSize(), QSize(690, 520));
  EXPECT_EQ(view->minimumSize(), QSize(667, 469));
  EXPECT_EQ(view->backgroundRole(), QPalette::Dark);
  EXPECT_TRUE(view->autoFillBackground());
}

// --- navigator ------------------------------------------------------------------------------

struct ThumbCase {
  const char* name;
  int width, height;
  QSize thumb;
  double scale;
};

class MaskingNavigator : public ::testing::TestWithParam<ThumbCase> {};

TEST_P(MaskingNavigator, ThumbnailFitsOneFiftyTwoByOneForty) {
  const ThumbCase& c = GetParam();
  const QImage image = c.width > 0 ? solidImage(c.width, c.height, Qt::gray) : QImage();
  NavView nav(&image, matuk::navigatorLayout());
  EXPECT_EQ(nav.thumbSize(), c.thumb);
  EXPECT_NEAR(nav.thumbScale(), c.scale, 1e-12);
  EXPECT_EQ(nav.size(), QSize(154, 142));
  EXPECT_EQ(nav.minimumSize(), QSize(152, 140));
  EXPECT_EQ(nav.sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
  EXPECT_EQ(nav.label()->geometry(), QRect(0, 0, 152, 140));
  EXPECT_EQ(nav.label()->backgroundRole(), QPalette::Dark);
  EXPECT_TRUE(nav.label()->autoFillBackground());
  // Releasing a drag only ends it; every offset is a whole number of image pixels.
  QSignalSpy done(&nav, &NavView::panningCompleted);
  QSignalSpy move(&nav, &NavView::moveOrig);
  dragThrough(&nav, {70, 60}, {{80, 64}});
  EXPECT_EQ(done.count(), 0);
  ASSERT_EQ(move.count(), 1);
  EXPECT_EQ(move.at(0).at(0).toPoint(), QPoint(int(-10 / c.scale), int(-4 / c.scale)));
}

INSTANTIATE_TEST_SUITE_P(Images, MaskingNavigator,
                         ::testing::Values(ThumbCase{"wide", 3040, 1000, {152, 51}, 0.05},
                                           ThumbCase{"tall", 1000, 2800, {51, 140}, 0.05},
                                           ThumbCase{"small", 70, 50, {152, 109}, 152.0 / 70},
                                           // No size to divide by: a blank box at scale 1.
                                           ThumbCase{"empty", 0, 0, {152, 140}, 1.0}),
                         zvtest::ParamName());

// Dragging the red rectangle right moves the visible area right by the drag divided by
// the thumbnail scale, truncated.
TEST(MaskingNavigatorWithView, DragRightMovesTheVisibleAreaRight) {
  const QImage image = solidImage(1216, 1000, Qt::gray);  // thumbnail scale 0.125
  TrimapView view(&image);
  view.resize(690, 520);
  view.show();
  NavView nav(&image, matuk::navigatorLayout());
  QObject::connect(&nav, &NavView::moveOrig, &view, &TrimapView::updateOrigPositionWithOffset);
  QObject::connect(&view, &TrimapView::viewRectChanged, &nav, &NavView::displayImageRect);
  view.setScale(0);
  view.setScale(1.0);  // the middle of the image: room to move every way
  const QRect start = view.getViewRect();
  sendMouse(&nav, QEvent::MouseButtonPress, {60, 40}, Qt::LeftButton);
  const struct {
    QPoint to;
    QPoint shift;  // of the visible area since the start
  } steps[] = {{{63, 40}, {24, 0}}, {{70, 41}, {80, 8}}, {{69, 39}, {72, -8}}};
  for (const auto& s : steps) {
    sendMouse(&nav, QEvent::MouseMove, s.to, Qt::LeftButton);
    EXPECT_EQ(view.getViewRect().topLeft() - start.topLeft(), s.shift) << s.to;
    EXPECT_EQ(view.getViewRect().size(), start.size());
  }
  sendMouse(&nav, QEvent::MouseButtonRelease, {69, 39}, Qt::LeftButton);
  const QRect r = view.getViewRect();
  EXPECT_EQ(nav.visibleRect(), QRect(QPoint(r.left() / 8, r.top() / 8), QPoint(r.right() / 8, r.bottom() / 8)));
}

// --- the Space key --------------------------------------------------------------------------

// A main window that takes the Space key when it accepts it and records what it got.
struct SpaceWindow : ZvSpaceKeyWindow {
  bool accept = true;
  std::vector<std::pair<bool, bool>> got;  // pressed, auto-repeat
  bool spaceKey(bool pressed, bool autoRepeat) override {
    got.emplace_back(pressed, autoRepeat);
    return accept;
  }
};

struct SpaceCase {
  const char* name;
  bool accept;
  bool reachesWidget;
};

class SpaceKey : public ::testing::TestWithParam<SpaceCase> {};

// Space goes to the window wherever the focus is; when the window takes it, the focused
// widget never sees it.
TEST_P(SpaceKey, ReachesTheWindowFromAnyWidget) {
  SpaceWindow window;
  window.accept = GetParam().accept;
  testApp().setMainWindow(&window);
  QLineEdit entry;
  entry.show();
  entry.setFocus();
  QTest::keyPress(&entry, Qt::Key_Space);
  QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), true);
  QApplication::sendEvent(&entry, &repeat);
  QTest::keyRelease(&entry, Qt::Key_Space);
  QTest::keyClick(&entry, Qt::Key_A);
  testApp().setMainWindow(nullptr);
  const std::vector<std::pair<bool, bool>> expected{{true, false}, {true, true}, {false, false}};
  EXPECT_EQ(window.got, expected);
  EXPECT_EQ(entry.text(), GetParam().reachesWidget ? QStringLiteral("  a") : QStringLiteral("a"));
}

INSTANTIATE_TEST_SUITE_P(Windows, SpaceKey,
                         ::testing::Values(SpaceCase{"taken", true, false}, SpaceCase{"declined", false, true}),
                         zvtest::ParamName());

}  // namespace
