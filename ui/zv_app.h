// The program's application object: holding Space in the main window shows the
// original image (press clicks "Original", release clicks "Preview"). A failure thrown
// out of an event handler is kept and ends the event loop, so that start-up can answer
// it instead of letting it unwind through the toolkit.
#pragma once

#include <exception>

#include <QApplication>

class QAbstractButton;

// What the application needs of the main window for the Space key.
class ZvSpaceToggleWindow {
public:
  virtual ~ZvSpaceToggleWindow() = default;
  virtual bool spaceToggleAllowed() const = 0;
  virtual QAbstractButton* originalButton() const = 0;
  virtual QAbstractButton* previewButton() const = 0;
  // Told after the button click of a Space press (true) or release (false).
  virtual void setSpaceHeld(bool held) { (void)held; }
};

class ZVApp : public QApplication {
public:
  ZVApp(int& argc, char** argv);
  ~ZVApp() override;

  void setMainWindow(ZvSpaceToggleWindow* window) { m_mainWindow = window; }
  ZvSpaceToggleWindow* mainWindow() const { return m_mainWindow; }

  bool notify(QObject* receiver, QEvent* event) override;

  // The failure caught in an event handler, if any; rethrown by start-up.
  std::exception_ptr pendingFailure() const { return m_failure; }
  void rethrowPendingFailure();

private:
  ZvSpaceToggleWindow* m_mainWindow = nullptr;
  std::exception_ptr m_failure;
};
