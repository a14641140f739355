// The application object: the Space shortcut of the whole program and the guard that
// keeps failures of event handlers out of the toolkit's event loop.
#include "ui/zv_app.h"

#include <QAbstractButton>
#include <QKeyEvent>

ZVApp::ZVApp(int& argc, char** argv) : QApplication(argc, argv) {}

ZVApp::~ZVApp() = default;

bool ZVApp::notify(QObject* receiver, QEvent* event) {
  try {
    if (m_mainWindow && m_mainWindow->spaceToggleAllowed() &&
        (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)) {
      auto* key = static_cast<QKeyEvent*>(event);
      if (key->key() == Qt::Key_Space) {
        // Held keys repeat press/release pairs: only the real press and release switch.
        QAbstractButton* button =
            event->type() == QEvent::KeyPress ? m_mainWindow->originalButton() : m_mainWindow->previewButton();
        if (button && !key->isAutoRepeat()) {
          button->click();
          m_mainWindow->setSpaceHeld(event->type() == QEvent::KeyPress);
        }
        return true;
      }
    }
    return QApplication::notify(receiver, event);
  } catch (...) {
    // The first failure wins; the loop ends so that start-up answers it.
    if (!m_failure)
      m_failure = std::current_exception();
    exit(-1);
    return true;
  }
}

void ZVApp::rethrowPendingFailure() {
  if (m_failure) {
    std::exception_ptr failure = m_failure;
    m_failure = nullptr;
    std::rethrow_exception(failure);
  }
}
