// The application object: the Space key of the whole program and the guard that keeps
// failures of event handlers out of the toolkit's event loop.
#include "ui/zv_app.h"

#include <QAbstractButton>
#include <QKeyEvent>

bool ZvSpaceToggleWindow::spaceKey(bool pressed, bool autoRepeat) {
  if (!spaceToggleAllowed())
    return false;
  // Held keys repeat press/release pairs: only the real press and release switch.
  QAbstractButton* button = pressed ? originalButton() : previewButton();
  if (button && !autoRepeat) {
    button->click();
    setSpaceHeld(pressed);
  }
  return true;
}

ZVApp::ZVApp(int& argc, char** argv) : QApplication(argc, argv) {}

ZVApp::~ZVApp() = default;

bool ZVApp::notify(QObject* receiver, QEvent* event) {
  try {
    if (m_mainWindow && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)) {
      auto* key = static_cast<QKeyEvent*>(event);
      if (key->key() == Qt::Key_Space &&
          m_mainWindow->spaceKey(event->type() == QEvent::KeyPress, key->isAutoRepeat()))
        return true;
    }
    return QApplication::notify(receiver, event);
  } catch (...) {
    endLoopWithFailure(std::current_exception());
    return true;
  }
}

void ZVApp::endLoopWithFailure(std::exception_ptr failure) {
  // The first failure wins; the loop ends so that start-up answers it.
  if (!m_failure)
    m_failure = std::move(failure);
  exit(-1);
}

void ZVApp::rethrowPendingFailure() {
  if (m_failure) {
    std::exception_ptr failure = m_failure;
    m_failure = nullptr;
    std::rethrow_exception(failure);
  }
}
