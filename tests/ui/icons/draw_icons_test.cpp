// The programs' pictures in the resources that come with the program library: every name
// a window, panel, preset list or start-up asks for is there, at its size, and draws
// something (an opaque middle or ink somewhere) on a clear ground.
#include <gtest/gtest.h>

#include <utility>

#include <QColor>
#include <QImage>
#include <QString>

#include "tests/support/param_names.h"

namespace {

struct PictureCase {
  const char* name;
  int width, height;
};

class Picture : public ::testing::TestWithParam<PictureCase> {};

TEST_P(Picture, IsThereAtItsSizeAndDrawsOnAClearGround) {
  const PictureCase& c = GetParam();
  const QImage picture(QStringLiteral(":/resources/") + QString::fromLatin1(c.name));
  ASSERT_FALSE(picture.isNull()) << c.name << " is missing";
  EXPECT_EQ(picture.width(), c.width);
  EXPECT_EQ(picture.height(), c.height);
  int inked = 0, clear = 0;
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x) {
      const int alpha = qAlpha(picture.pixel(x, y));
      inked += alpha > 200;
      clear += alpha == 0;
    }
  const int area = picture.width() * picture.height();
  EXPECT_GT(inked, area / 12) << "too little drawn";
  // Pictures sit on buttons: the ground shows through, except the program's mark.
  if (QString::fromLatin1(c.name).endsWith(QLatin1String("_icon.png")))
    EXPECT_GT(inked, area / 2);
  else
    EXPECT_GT(clear, area / 8) << "no clear ground";
}

INSTANTIATE_TEST_SUITE_P(
    Framework, Picture,
    ::testing::Values(PictureCase{"Original.png", 16, 16}, PictureCase{"Preview.png", 16, 16},
                      PictureCase{"menu.png", 16, 16}, PictureCase{"ok.png", 16, 16},
                      PictureCase{"cancel.png", 16, 16}, PictureCase{"resetall.png", 16, 16},
                      PictureCase{"tumbling_dice.png", 16, 16}, PictureCase{"document.png", 16, 16},
                      PictureCase{"presetAdd.png", 16, 16}, PictureCase{"presetDelete.png", 16, 16},
                      PictureCase{"presetImport.png", 16, 16}, PictureCase{"presetExport.png", 16, 16},
                      PictureCase{"warning.png", 16, 16}, PictureCase{"camera.png", 20, 16},
                      PictureCase{"camera_undo.png", 20, 16}, PictureCase{"camera_redo.png", 20, 16},
                      PictureCase{"myApp_icon.png", 64, 64}, PictureCase{"zoomin.png", 20, 20},
                      PictureCase{"zoomout.png", 20, 20}, PictureCase{"zoomfit.png", 18, 18},
                      PictureCase{"zoom11.png", 18, 18}, PictureCase{"undo.png", 24, 24},
                      PictureCase{"redo.png", 24, 24}, PictureCase{"zvlogo.png", 60, 24}),
    zvtest::ParamName());

INSTANTIATE_TEST_SUITE_P(
    Masking, Picture,
    ::testing::Values(PictureCase{"brush_red.png", 24, 24}, PictureCase{"drink_green.png", 24, 24},
                      PictureCase{"set_blue.png", 24, 24}, PictureCase{"fillcursor_red.png", 20, 20},
                      PictureCase{"selection.png", 24, 24}, PictureCase{"hand_point.png", 24, 24},
                      PictureCase{"compute.png", 20, 24}, PictureCase{"matuk_icon.png", 64, 64}),
    zvtest::ParamName());

// The two view pictures and the undo pair must tell themselves apart.
TEST(Pictures, PairsDiffer) {
  for (const auto& [a, b] : {std::pair{"Original.png", "Preview.png"}, std::pair{"camera_undo.png", "camera_redo.png"},
                             std::pair{"presetImport.png", "presetExport.png"}, std::pair{"undo.png", "redo.png"}}) {
    const QImage first(QStringLiteral(":/resources/") + QLatin1String(a));
    const QImage second(QStringLiteral(":/resources/") + QLatin1String(b));
    EXPECT_NE(first, second) << a << " and " << b;
  }
}

}  // namespace
