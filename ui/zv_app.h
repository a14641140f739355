// The program's application object: the Space key goes to the main window wherever the
// keyboard focus is (the filter programs show the original while it is held, the masking
// program pans with it). A failure thrown out of an event handler is kept and ends the
// event loop, so that start-up can answer it instead of letting it unwind through the toolkit.
#pragma once

#include <exception>
#include <utility>

#include <QApplication>

class QAbstractButton;

// What the application needs of the main window for the Space key: a press (true) or
// release (false); true means handled, and the event then reaches no widget.
class ZvSpaceKeyWindow {
public:
  virtual ~ZvSpaceKeyWindow() = default;
  virtual bool spaceKey(bool pressed, bool autoRepeat) = 0;
};

// The filter programs' Space key: press clicks "Original", release clicks "Preview",
// while the window allows it.
class ZvSpaceToggleWindow : public ZvSpaceKeyWindow {
public:
  bool spaceKey(bool pressed, bool autoRepeat) override;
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

  void setMainWindow(ZvSpaceKeyWindow* window) { m_mainWindow = window; }
  ZvSpaceKeyWindow* mainWindow() const { return m_mainWindow; }

  bool notify(QObject* receiver, QEvent* event) override;

  // The failure caught in an event handler, if any; rethrown by start-up.
  std::exception_ptr pendingFailure() const { return m_failure; }
  void rethrowPendingFailure();
  // Keeps a failure for start-up (the first one wins) and ends the event loop.
  void endLoopWithFailure(std::exception_ptr failure);

private:
  ZvSpaceKeyWindow* m_mainWindow = nullptr;
  std::exception_ptr m_failure;
};

// Runs a slot's work so that a failure never unwinds through the toolkit's signal frames:
// they are built without exception support and skip their clean-ups (a click's guard
// pointer, for one, is never released). Under the program's application object the failure
// ends the event loop for start-up to answer; under any other it propagates as thrown.
template <class Work>
void runSlotGuarded(Work&& work) {
  try {
    std::forward<Work>(work)();
  } catch (...) {
    auto* app = dynamic_cast<ZVApp*>(QCoreApplication::instance());
    if (!app)
      throw;
    app->endLoopWithFailure(std::current_exception());
  }
}
