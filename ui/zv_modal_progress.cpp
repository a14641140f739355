// The modal progress dialog of long engine runs.
#include "ui/zv_modal_progress.h"

#include <QCoreApplication>
#include <QProgressDialog>
#include <QPushButton>

#include "ui/zv_screen.h"

ZvModalProgress::ZvModalProgress(Texts texts, Behaviour behaviour) : m_texts(texts), m_behaviour(behaviour) {}

ZvModalProgress::~ZvModalProgress() = default;

int ZvModalProgress::report(int done, int total) {
  if (m_dialog && m_dialog->wasCanceled()) {
    m_dialog.reset();
    return 0;
  }
  if (done >= total) {
    if (m_dialog)
      m_dialog.reset();
    else if (m_behaviour.rangeAfterEarlyEnd)
      m_rangePending = true;
    return 1;
  }
  if (!m_dialog) {
    auto text = [this](const char* source) {
      return m_texts.context ? QCoreApplication::translate(m_texts.context, source) : QString::fromLatin1(source);
    };
    m_dialog = std::make_unique<QProgressDialog>(nullptr, Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    m_dialog->setWindowTitle(text(m_texts.title));
    m_dialog->setLabelText(text(m_texts.label));
    if (m_texts.cancel)
      m_dialog->setCancelButtonText(text(m_texts.cancel));
    // Cancel is the box's only button, so the dialog would make it the default one and
    // Return would stop the run; only Esc and a click on it may.
    if (auto* cancel = m_dialog->findChild<QPushButton*>()) {
      cancel->setAutoDefault(false);
      cancel->setDefault(false);
    }
    m_dialog->setFixedWidth(480);
    m_dialog->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_dialog->setRange(0, total);
    m_dialog->setMinimumDuration(0);
    m_dialog->setModal(true);
    m_dialog->show();
    // Without a screen nothing stacks, and the platform would only say so on standard error.
    if (zvHasScreen())
      m_dialog->raise();
  }
  if (m_rangePending) {
    m_dialog->setRange(0, total);
    m_rangePending = false;
  } else {
    m_dialog->setValue(done);
  }
  if (m_behaviour.processEvents)
    QCoreApplication::processEvents();
  return 1;
}
