// Progress display driven by the engine's progress callback.
#include "ui/zv_progress.h"

#include <QCoreApplication>
#include <QProgressBar>
#include <QWidget>

// Shows, updates and hides a progress bar and its label from done/total reports; either widget may
// be null, and m_shown lets one object serve pass after pass.
ZvProgressDisplay::ZvProgressDisplay(QProgressBar* bar, QWidget* label) : m_bar(bar), m_label(label) {}

void ZvProgressDisplay::showProgress(int done, int total) {
  if (!m_shown) {
    if (m_bar) {
      m_bar->setRange(0, total);
      m_bar->show();
    }
    if (m_label)
      m_label->show();
    m_shown = true;
  }
  if (m_bar)
    m_bar->setValue(done);
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  // With a total of 0 the first report already hides both.
  if (done >= total) {
    if (m_bar)
      m_bar->hide();
    if (m_label)
      m_label->hide();
    m_shown = false;
  }
}
