// Shared pieces of the preset tests: one offscreen QApplication, a temporary folder
// per test and a recorder for message boxes.
#pragma once

#include <memory>
#include <vector>

#include <QString>
#include <QTemporaryDir>

#include "ui/zv_dialogs.h"

// Records every message box and answers with the queued buttons (Ok when none).
class BoxRecorder {
public:
  BoxRecorder();
  ~BoxRecorder();
  std::vector<zvui::BoxRequest> boxes;
  std::vector<QMessageBox::StandardButton> answers;

private:
  zvui::BoxHandler m_previous;
};

// Writes text to path (UTF-8); true on success.
bool writeText(const QString& path, const QByteArray& text);
QByteArray readText(const QString& path);
