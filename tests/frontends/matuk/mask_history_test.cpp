// The mask undo ring: its capacity (6 undo steps in a row), redo dropped by a new state,
// byte-exact round trips with rows that are not a multiple of 4 wide, and the changed
// rectangle found from the row a stroke ended on.
#include <gtest/gtest.h>

#include <QImage>

#include <cstdint>
#include <vector>

#include "frontends/matuk/mask_history.h"
#include "tests/support/param_names.h"

namespace {

using matuk::MaskHistory;

QImage plane(int w, int h, std::uint8_t fill) {
  QImage img(w, h, QImage::Format_Grayscale8);
  img.fill(fill);
  return img;
}

std::vector<std::uint8_t> bytes(const QImage& img) {
  std::vector<std::uint8_t> out;
  for (int y = 0; y < img.height(); ++y) out.insert(out.end(), img.constScanLine(y), img.constScanLine(y) + img.width());
  return out;
}

TEST(MaskHistory, FirstPushOffersNothing) {
  QImage mask = plane(16, 8, 3);
  MaskHistory ring(16, 8);
  ring.push(mask);
  EXPECT_EQ(ring.status(), 0);
  EXPECT_FALSE(ring.undo(mask));
  EXPECT_FALSE(ring.redo(mask));
  EXPECT_EQ(bytes(mask), bytes(plane(16, 8, 3)));
}

TEST(MaskHistory, EightPushesKeepSixUndoSteps) {
  QImage mask = plane(13, 5, 0);
  MaskHistory ring(13, 5);
  for (int k = 0; k < 8; ++k) {
    mask.fill(k * 10);
    ring.push(mask);
  }
  EXPECT_EQ(ring.status(), 1);
  for (int k = 6; k >= 1; --k) {
    ASSERT_TRUE(ring.undo(mask)) << k;
    EXPECT_EQ(mask.constScanLine(4)[12], k * 10);
  }
  EXPECT_EQ(ring.status(), 2);
  EXPECT_FALSE(ring.undo(mask)) << "the first state is gone";
  EXPECT_EQ(mask.constScanLine(0)[0], 10);
}

TEST(MaskHistory, PushAfterUndoDropsRedo) {
  QImage mask = plane(9, 9, 1);
  MaskHistory ring(9, 9);
  ring.push(mask);
  mask.fill(2);
  ring.push(mask);
  mask.fill(3);
  ring.push(mask);
  ASSERT_TRUE(ring.undo(mask));
  EXPECT_EQ(ring.status(), 3);
  mask.fill(9);
  ring.push(mask);
  EXPECT_EQ(ring.status(), 1);
  EXPECT_FALSE(ring.redo(mask));
  EXPECT_EQ(mask.constScanLine(8)[8], 9);
}

// Rows of 13 bytes (stored in 16) in a plane whose own rows are padded: two undos and two
// redos give back exactly the plane shown before.
TEST(MaskHistory, UndoRedoRoundTripIsByteExact) {
  QImage mask = plane(13, 7, 0);
  MaskHistory ring(13, 7);
  EXPECT_EQ(ring.rowStride(), 16);
  std::uint8_t v = 1;
  for (int state = 0; state < 3; ++state) {
    for (int y = 0; y < 7; ++y)
      for (int x = 0; x < 13; ++x) mask.scanLine(y)[x] = v += 37;
    ring.push(mask);
  }
  const std::vector<std::uint8_t> shown = bytes(mask);
  ASSERT_TRUE(ring.undo(mask));
  ASSERT_TRUE(ring.undo(mask));
  EXPECT_NE(bytes(mask), shown);
  ASSERT_TRUE(ring.redo(mask));
  ASSERT_TRUE(ring.redo(mask));
  EXPECT_EQ(bytes(mask), shown);
  EXPECT_FALSE(ring.redo(mask));
}

TEST(MaskHistory, ResetForgetsEveryState) {
  QImage mask = plane(4, 4, 0);
  MaskHistory ring(4, 4);
  ring.push(mask);
  ring.push(mask);
  EXPECT_EQ(ring.status(), 1);
  ring.reset();
  EXPECT_EQ(ring.status(), 0);
}

// A plane of another size is neither stored nor loaded.
TEST(MaskHistory, PlaneOfAnotherSizeIsLeftAlone) {
  QImage mask = plane(8, 8, 5), other = plane(9, 8, 7);
  MaskHistory ring(8, 8);
  ring.push(mask);
  ring.push(other);
  ASSERT_TRUE(ring.undo(other));
  EXPECT_EQ(bytes(other), bytes(plane(9, 8, 7)));
  QRect box;
  EXPECT_TRUE(ring.changedBox(box, other, {2, 2}).isNull());
}

// ---- the changed rectangle ----

struct BoxCase {
  const char* name;
  QRect changed;   // pixels set to 200 after the push
  QPoint hint;
  QRect expected;  // null: none found
};

class ChangedBox : public ::testing::TestWithParam<BoxCase> {};

TEST_P(ChangedBox, FromTheHintRow) {
  const BoxCase& c = GetParam();
  QImage mask = plane(40, 30, 0);
  MaskHistory ring(40, 30);
  ring.push(mask);
  for (int y = c.changed.top(); y <= c.changed.bottom(); ++y)
    for (int x = c.changed.left(); x <= c.changed.right(); ++x) mask.scanLine(y)[x] = 200;
  QRect out(1, 2, 3, 4);
  const QRect box = ring.changedBox(out, mask, c.hint);
  EXPECT_EQ(box, c.expected);
  EXPECT_EQ(out, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ChangedBox,
    ::testing::Values(BoxCase{"stroke_around_the_hint", QRect(QPoint(5, 10), QPoint(20, 14)), {12, 12},
                              QRect(QPoint(5, 10), QPoint(20, 14))},
                      BoxCase{"hint_row_unchanged", QRect(QPoint(5, 10), QPoint(20, 14)), {12, 20}, QRect()},
                      BoxCase{"touches_the_top_row", QRect(QPoint(0, 0), QPoint(6, 3)), {2, 1},
                              QRect(QPoint(0, 0), QPoint(6, 3))},
                      BoxCase{"reaches_the_last_row", QRect(QPoint(30, 25), QPoint(39, 29)), {35, 29},
                              QRect(QPoint(30, 25), QPoint(39, 29))},
                      // A hint far outside is clamped to the nearest edge pixel (39, 29).
                      BoxCase{"hint_outside_clamped", QRect(QPoint(30, 25), QPoint(39, 29)), {500, 900},
                              QRect(QPoint(30, 25), QPoint(39, 29))},
                      // Clamped to column 0, left of the change: the left edge is the column
                      // after the hint (no difference up to it), the rows are found.
                      BoxCase{"hint_left_of_the_change", QRect(QPoint(25, 5), QPoint(30, 8)), {-7, 6},
                              QRect(QPoint(1, 5), QPoint(30, 8))},
                      BoxCase{"single_pixel", QRect(QPoint(17, 17), QPoint(17, 17)), {17, 17},
                              QRect(QPoint(17, 17), QPoint(17, 17))},
                      BoxCase{"nothing_changed", QRect(QPoint(1, 1), QPoint(0, 0)), {3, 3}, QRect()}),
    zvtest::ParamName());

// Changes not connected to the hint row through changed rows are not found.
TEST(MaskHistory, SeparateChangesAreNotFound) {
  QImage mask = plane(20, 20, 0);
  MaskHistory ring(20, 20);
  ring.push(mask);
  mask.scanLine(3)[3] = 9;     // apart from the stroke
  for (int y = 10; y <= 12; ++y) mask.scanLine(y)[15] = 9;
  QRect out;
  EXPECT_EQ(ring.changedBox(out, mask, {15, 11}), QRect(QPoint(15, 10), QPoint(15, 12)));
}

}  // namespace
