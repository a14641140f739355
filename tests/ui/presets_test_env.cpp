// Creates the QApplication once for the preset tests and records message boxes.
#include "presets_test_env.h"
#include "qapp_test_environment.h"

#include <QFile>

namespace {

[[maybe_unused]] ::testing::Environment* const g_env =
    ::testing::AddGlobalTestEnvironment(new QApplicationEnvironment("zvui_presets_test"));

}  // namespace

BoxRecorder::BoxRecorder() {
  m_previous = zvui::setBoxHandler([this](const zvui::BoxRequest& r) {
    boxes.push_back(r);
    if (answers.empty())
      return QMessageBox::Ok;
    QMessageBox::StandardButton b = answers.front();
    answers.erase(answers.begin());
    return b;
  });
}

BoxRecorder::~BoxRecorder() { zvui::setBoxHandler(std::move(m_previous)); }

bool writeText(const QString& path, const QByteArray& text) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
}

QByteArray readText(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
