// A slot that fails under the program's application object ends the event loop and leaves
// its failure for start-up, without the exception passing through the toolkit's frames.
#include <stdexcept>

#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include "tests/support/app_test_env.h"
#include "ui/zv_app.h"

namespace {

TEST(SlotGuard, FailureInAClickEndsTheLoopAndIsKept) {
  QPushButton button;
  int clicks = 0;
  QObject::connect(&button, &QPushButton::clicked, [&clicks] {
    runSlotGuarded([&clicks] {
      if (++clicks == 1)
        throw std::runtime_error("engine failed");
    });
  });
  QTimer::singleShot(0, [&button] { button.click(); });
  EXPECT_EQ(testApp().exec(), -1);
  ASSERT_TRUE(testApp().pendingFailure());
  EXPECT_THROW(
      {
        try {
          testApp().rethrowPendingFailure();
        } catch (const std::runtime_error& e) {
          EXPECT_STREQ(e.what(), "engine failed");
          throw;
        }
      },
      std::runtime_error);
  EXPECT_FALSE(testApp().pendingFailure());
  // The button is still usable: a later click runs the slot normally.
  button.click();
  EXPECT_EQ(clicks, 2);
  EXPECT_FALSE(testApp().pendingFailure());
}

TEST(SlotGuard, FirstFailureWins) {
  QTimer::singleShot(0, [] {
    runSlotGuarded([] { throw std::runtime_error("first"); });
    runSlotGuarded([] { throw std::logic_error("second"); });
  });
  EXPECT_EQ(testApp().exec(), -1);
  EXPECT_THROW(testApp().rethrowPendingFailure(), std::runtime_error);
}

TEST(SlotGuard, WorkThatSucceedsLeavesNoFailure) {
  bool ran = false;
  runSlotGuarded([&ran] { ran = true; });
  EXPECT_TRUE(ran);
  EXPECT_FALSE(testApp().pendingFailure());
}

}  // namespace
