// Application style: the dark palette in every colour group.
#include "tests/support/param_names.h"
#include "ui/zv_style.h"

#include <QApplication>
#include <gtest/gtest.h>

namespace {

// Checks the colours ZvStyle hands out by two routes, polish() over a palette that already exists
// and standardPalette(), role by role. A separate test installs the style in the running
// application, reads the palette back and then restores the earlier look.
struct RoleCase {
  QPalette::ColorRole role;
  QColor colour;
};

class StylePalette : public ::testing::TestWithParam<RoleCase> {};

TEST_P(StylePalette, EveryGroupCarriesTheColour) {
  const RoleCase& c = GetParam();
  ZvStyle style;
  QPalette polished;  // whatever it held before
  // A colour of its own beforehand shows that polish() overwrites Base instead of only filling
  // gaps.
  polished.setColor(QPalette::Base, Qt::red);
  style.polish(polished);
  const QPalette standard = style.standardPalette();
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    EXPECT_EQ(polished.color(group, c.role), c.colour) << group;
    EXPECT_EQ(standard.color(group, c.role), c.colour) << group;
  }
}

INSTANTIATE_TEST_SUITE_P(Roles, StylePalette,
                         ::testing::Values(RoleCase{QPalette::Base, QColor(88, 88, 88)},
                                           RoleCase{QPalette::Light, QColor(88, 88, 88)},
                                           RoleCase{QPalette::Highlight, QColor(66, 128, 255)},
                                           RoleCase{QPalette::Window, QColor(50, 50, 50)},
                                           RoleCase{QPalette::Button, QColor(50, 50, 50)}), zvtest::ParamName());

TEST(StyleInstall, ApplicationTakesThePalette) {
  QStyle* previous = QApplication::style();
  // The name is copied now because setStyle deletes the application's previous style, after which
  // the pointer must not be used.
  const QString previousName = previous ? previous->name() : QString();
  // The application takes ownership of the new style.
  QApplication::setStyle(new ZvStyle);
  EXPECT_EQ(QApplication::palette().color(QPalette::Active, QPalette::Highlight), QColor(66, 128, 255));
  EXPECT_EQ(QApplication::palette().color(QPalette::Disabled, QPalette::Window), QColor(50, 50, 50));
  // Text colours derived from the button colour stay readable on the dark window.
  EXPECT_GT(QApplication::palette().color(QPalette::WindowText).lightness(), 128);
  QApplication::setStyle(previousName);
  // Sets the palette back as well, so that tests running later in this process do not inherit the
  // dark colours.
  QApplication::setPalette(QApplication::style()->standardPalette());
}

}  // namespace
