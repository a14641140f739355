// The QApplication of the image view tests (offscreen platform, optionally with a
// scaled screen) and mouse helpers.
#include "view_test_app.h"
#include "qapp_test_environment.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

namespace {

#ifdef ZV_VIEW_TEST_SCALE_FACTOR
// A scaled screen, as on a high-density display.
constexpr const char* kScaleFactor = ZV_VIEW_TEST_SCALE_FACTOR;
#else
constexpr const char* kScaleFactor = nullptr;
#endif

[[maybe_unused]] ::testing::Environment* const g_env =
    ::testing::AddGlobalTestEnvironment(new QApplicationEnvironment("zvui_view_tests", kScaleFactor));

}  // namespace

void sendMouse(QWidget* widget, QEvent::Type type, const QPoint& pos, Qt::MouseButton button,
               Qt::KeyboardModifiers modifiers) {
  // A move carries the held button in buttons(); a release no longer holds it.
  Qt::MouseButtons held = button;
  if (type == QEvent::MouseButtonRelease)
    held = Qt::NoButton;
  const QMouseEvent::Type t = type;
  QMouseEvent event(t, QPointF(pos), QPointF(widget->mapToGlobal(pos)),
                    type == QEvent::MouseMove ? Qt::NoButton : button, held, modifiers);
  QApplication::sendEvent(widget, &event);
}

void dragThrough(QWidget* widget, const QPoint& from, const std::vector<QPoint>& path, Qt::MouseButton button) {
  sendMouse(widget, QEvent::MouseButtonPress, from, button);
  QPoint last = from;
  for (const QPoint& p : path) {
    sendMouse(widget, QEvent::MouseMove, p, button);
    last = p;
  }
  sendMouse(widget, QEvent::MouseButtonRelease, last, button);
}

QImage solidImage(int width, int height, QColor colour) {
  QImage image(width, height, QImage::Format_ARGB32);
  image.fill(colour);
  return image;
}
