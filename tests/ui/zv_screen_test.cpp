// A program without a screen: the platform's notices of every window it shows are dropped
// (a window shown, raised and held to a size on the offscreen platform says nothing), and
// every other message, the same text at another level among them, still goes through.
#include <QWidget>
#include <gtest/gtest.h>

#include <vector>

#include "qapp_test_environment.h"
#include "ui/zv_screen.h"

namespace {

[[maybe_unused]] ::testing::Environment* const g_env =
    ::testing::AddGlobalTestEnvironment(new QApplicationEnvironment("zvui_screen_test"));

std::vector<QString>& seen() {
  static std::vector<QString> messages;
  return messages;
}

void remember(QtMsgType, const QMessageLogContext&, const QString& text) { seen().push_back(text); }

bool wasSeen(const char* text) {
  for (const QString& s : seen())
    if (s == QLatin1String(text)) return true;
  return false;
}

TEST(NoScreen, ThePlatformsWindowNoticesAreDroppedAndNothingElse) {
  ASSERT_FALSE(zvHasScreen()) << "runs on the offscreen platform";
  const QtMessageHandler before = qInstallMessageHandler(&remember);
  zvDropNoScreenNotices();
  {
    QWidget window;
    window.show();
    window.raise();
    window.setMinimumSize(120, 80);
    window.setMaximumSize(640, 480);
  }
  qWarning("This plugin does not support raise()");
  qWarning("This plugin does not support propagateSizeHints()");
  qWarning("This plugin does not support lower()");
  qWarning("Cannot open the file");
  qDebug("This plugin does not support raise()");
  qInstallMessageHandler(before);  // the filter goes with the handler it passed to

  EXPECT_FALSE(wasSeen("This plugin does not support propagateSizeHints()"));
  EXPECT_TRUE(wasSeen("This plugin does not support lower()"));
  EXPECT_TRUE(wasSeen("Cannot open the file"));
  int raises = 0;
  for (const QString& s : seen()) raises += s == QLatin1String("This plugin does not support raise()");
  EXPECT_EQ(raises, 1) << "the debug line alone";
}

}  // namespace
