// Creates the QApplication once for the preset tests and records message boxes.
#include "presets_test_env.h"
#include "qapp_test_environment.h"

#include "tests/support/text_file.h"

namespace {

// Registers the application environment during static initialisation, so the QApplication exists
// before the first test runs, and swaps the message box handler for a recorder that plays back
// queued answers.
[[maybe_unused]] ::testing::Environment* const g_env =
    ::testing::AddGlobalTestEnvironment(new QApplicationEnvironment("zvui_presets_test"));

}  // namespace

BoxRecorder::BoxRecorder() {
  // The handler captures this, so the recorder must outlive its use as handler.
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

bool writeText(const QString& path, const QByteArray& text) { return zvtest::writeTextFile(path, text); }

QByteArray readText(const QString& path) { return zvtest::readTextFile(path); }
