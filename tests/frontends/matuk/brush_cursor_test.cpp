// The brush cursor: its size at a zoom (103 pixels at zoom 1 with radius 49; the 10-pixel
// cross alone below 10 screen pixels) and its picture (transparent ground, a black centre
// line over a white border, the circle where the disc ends).
#include <gtest/gtest.h>

#include <QImage>

#include "frontends/matuk/brush_cursor.h"
#include "tests/support/param_names.h"

namespace {

struct OutlineCase {
  const char* name;
  int radius;
  double scale;
  int side, diameter;
};

class BrushOutlineSize : public ::testing::TestWithParam<OutlineCase> {};

TEST_P(BrushOutlineSize, FromRadiusAndZoom) {
  const matuk::BrushOutline o = matuk::brushOutline(GetParam().radius, GetParam().scale);
  EXPECT_EQ(o.side, GetParam().side);
  EXPECT_EQ(o.diameter, GetParam().diameter);
}

INSTANTIATE_TEST_SUITE_P(Cases, BrushOutlineSize,
                         ::testing::Values(OutlineCase{"largest_brush_zoom_1", 49, 1.0, 103, 99},
                                           OutlineCase{"largest_brush_zoom_quarter", 49, 0.25, 28, 24},
                                           OutlineCase{"just_ten", 2, 2.0, 14, 10},
                                           OutlineCase{"nine_cross_only", 4, 1.0, 10, 0},
                                           OutlineCase{"single_pixel_zoom_4", 0, 4.0, 10, 0},
                                           OutlineCase{"zoom_4_radius_3", 3, 4.0, 32, 28}),
                         zvtest::ParamName());

int alphaAt(const QImage& img, int x, int y) { return qAlpha(img.pixel(x, y)); }

TEST(BrushCursor, CircleAndCross) {
  const QImage c = matuk::makeBrushCursor(103, 10, 99);
  ASSERT_EQ(c.size(), QSize(103, 103));
  const int m = 51;
  EXPECT_EQ(alphaAt(c, 0, 0), 0) << "transparent ground";
  EXPECT_EQ(alphaAt(c, m + 20, m + 20), 0) << "inside the disc";
  EXPECT_GT(alphaAt(c, m, m), 200);
  EXPECT_LT(qGray(c.pixel(m, m)), 80) << "black line at the centre";
  int whiteBorder = 0;  // opaque light pixels along the arm beside the black line
  for (int x = m - 4; x <= m - 2; ++x)
    for (int y = m - 2; y <= m + 2; ++y) whiteBorder += alphaAt(c, x, y) > 100 && qGray(c.pixel(x, y)) > 150;
  EXPECT_GE(whiteBorder, 2);
  EXPECT_GT(alphaAt(c, m - 5, m), 100) << "cross arm";
  EXPECT_EQ(alphaAt(c, m - 8, m), 0) << "beyond the 10-pixel cross";
  EXPECT_GT(alphaAt(c, m - 49, m), 100) << "the circle on the disc's edge";
}

TEST(BrushCursor, CrossAlone) {
  const QImage c = matuk::makeBrushCursor(10, 10, 0);
  int opaque = 0;
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) opaque += alphaAt(c, x, y) > 100;
  EXPECT_GT(opaque, 20);
  EXPECT_EQ(alphaAt(c, 0, 0), 0);
  EXPECT_EQ(alphaAt(c, 9, 9), 0);
  EXPECT_GT(alphaAt(c, 5, 5), 200);
}

}  // namespace
