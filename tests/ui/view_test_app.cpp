// The QApplication of the image view tests (offscreen platform, optionally with a
// scaled screen) and mouse helpers.
#include "view_test_app.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

class QtEnvironment : public ::testing::Environment {
public:
  void SetUp() override {
    if (!QApplication::instance()) {
#ifdef ZV_VIEW_TEST_SCALE_FACTOR
      // A scaled screen, as on a high-density display.
      qputenv("QT_SCALE_FACTOR", ZV_VIEW_TEST_SCALE_FACTOR);
#endif
      static int argc = 1;
      static char name[] = "zvui_view_tests";
      static char* argv[] = {name, nullptr};
      m_app = new QApplication(argc, argv);
    }
  }
  void TearDown() override {
    delete m_app;
    m_app = nullptr;
  }

private:
  QApplication* m_app = nullptr;
};

[[maybe_unused]] ::testing::Environment* const g_env = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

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

void dragThrough(QWidget* widget, const QPoint& from, std::initializer_list<QPoint> path, Qt::MouseButton button) {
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
